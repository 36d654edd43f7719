// The one owner of Windows handles: each handle released once, by the right
// function, and the "none" value of each kind never released.
#include "common/unique_handle_win.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qom {
namespace {

// Handles are small numbers here; every release is written down.
std::vector<int> g_closed;

struct CountingTraits {
  using Handle = int;
  static Handle None() { return -1; }
  static bool Close(Handle handle) {
    g_closed.push_back(handle);
    return handle != 13;  // 13 stands for a handle whose release fails
  }
};
using Counted = UniqueHandle<CountingTraits>;

class UniqueHandleTest : public testing::Test {
 protected:
  void SetUp() override { g_closed.clear(); }
};

TEST_F(UniqueHandleTest, ReleasesOnceWhateverTheOwnerGoesThrough) {
  {
    Counted owner(1);
    Counted moved(std::move(owner));
    EXPECT_FALSE(owner.Valid());
    EXPECT_EQ(moved.Get(), 1);
    Counted assigned(2);
    assigned = std::move(moved);  // 2 goes now, 1 is handed over
    EXPECT_EQ(g_closed, std::vector<int>{2});
    Counted& same = assigned;
    assigned = std::move(same);  // a move onto itself keeps the handle
    EXPECT_EQ(assigned.Get(), 1);
    EXPECT_EQ(g_closed, std::vector<int>{2});
  }
  EXPECT_EQ(g_closed, (std::vector<int>{2, 1}));
}

TEST_F(UniqueHandleTest, ResetPutAndReleaseHandOverWhatTheySay) {
  {
    Counted owner(1);
    EXPECT_TRUE(owner.Reset(2));
    EXPECT_EQ(g_closed, std::vector<int>{1});
    int* slot = owner.Put();  // 2 goes before the slot is filled
    EXPECT_EQ(*slot, -1);
    *slot = 3;
    EXPECT_EQ(owner.Release(), 3);  // given up, not released
    EXPECT_FALSE(owner.Valid());
    EXPECT_TRUE(owner.Reset());  // nothing held: nothing to release
    owner.Reset(13);
    EXPECT_FALSE(owner.Reset());  // the failed release is told
  }
  EXPECT_EQ(g_closed, (std::vector<int>{1, 2, 13}));
}

TEST_F(UniqueHandleTest, NeverReleasesTheNoneValue) {
  {
    Counted empty;
    Counted none(-1);
    Counted moved(std::move(none));
    EXPECT_FALSE(empty.Valid());
    EXPECT_FALSE(moved);
  }
  EXPECT_TRUE(g_closed.empty());
}

// What each creating call returns when it fails is what its owner takes
// for "none": INVALID_HANDLE_VALUE for files and searches, nullptr for the rest.
TEST(UniqueHandleKinds, FailedCreationsLeaveTheOwnerEmpty) {
  const std::wstring missing = L"C:\\no such folder\\no such file.txt";
  EXPECT_FALSE(FileHandle(CreateFileW(missing.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)));
  WIN32_FIND_DATAW entry;
  EXPECT_FALSE(FindHandle(FindFirstFileW(missing.c_str(), &entry)));
  EXPECT_FALSE(KernelHandle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, 0xFFFFFFF0)));
  RegistryKey key;
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\QomNoSuchKey\\Inner", 0, KEY_READ, key.Put()),
            ERROR_SUCCESS);
  EXPECT_FALSE(key);
  EXPECT_FALSE(GdiObject<HFONT>(CreateFontIndirectW(nullptr)));
  EXPECT_FALSE(Menu(LoadMenuW(GetModuleHandleW(nullptr), L"QomNoSuchMenu")));
  EXPECT_FALSE(Bstr(SysAllocString(nullptr)));
  EXPECT_EQ(FileHandle().Get(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(KernelHandle().Get(), nullptr);
}

TEST(UniqueHandleKinds, KernelObjectIsClosedWithItsOwner) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  { const KernelHandle owner(event); }
  DWORD flags = 0;
  EXPECT_FALSE(GetHandleInformation(event, &flags));
}

TEST(UniqueHandleKinds, FileIsClosedWithItsOwner) {
  wchar_t folder[MAX_PATH] = {};
  ASSERT_GT(GetTempPathW(MAX_PATH, folder), 0u);
  const std::wstring path = std::wstring(folder) + L"qom_unique_handle_test.tmp";
  auto openAlone = [&] {
    return FileHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr));
  };
  {
    const FileHandle first = openAlone();
    ASSERT_TRUE(first);
    EXPECT_FALSE(openAlone());  // held without sharing
  }
  EXPECT_TRUE(openAlone());
  DeleteFileW(path.c_str());
}

TEST(UniqueHandleKinds, RegistryKeyIsClosedWithItsOwner) {
  HKEY raw = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &raw), ERROR_SUCCESS);
  { const RegistryKey owner(raw); }
  DWORD subkeys = 0;
  EXPECT_NE(RegQueryInfoKeyW(raw, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
}

TEST(UniqueHandleKinds, GdiObjectsAndMenusAreDeletedWithTheirOwners) {
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  HDC memory = CreateCompatibleDC(nullptr);
  HMENU menu = CreatePopupMenu();
  ASSERT_NE(GetObjectType(brush), 0u);
  ASSERT_NE(GetObjectType(memory), 0u);
  ASSERT_TRUE(IsMenu(menu));
  {
    const GdiObject<HBRUSH> brushOwner(brush);
    const MemoryDc memoryOwner(memory);
    const Menu menuOwner(menu);
  }
  EXPECT_EQ(GetObjectType(brush), 0u);
  EXPECT_EQ(GetObjectType(memory), 0u);
  EXPECT_FALSE(IsMenu(menu));
}

}  // namespace
}  // namespace qom
