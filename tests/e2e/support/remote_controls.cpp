/*
 * Reads rows, cell texts and rectangles from list and tab controls owned by another process.
 * Windows does not carry the structures behind these messages across processes, so each request is
 * written into a RemoteBlock allocated in the target, the message goes out through Ask with that
 * block's address, and the answer is read back from the block. ReadListRows shares one block among
 * its cells, while a rectangle query takes its own. Failures leave missing rows, empty or
 * placeholder text, or an all-zero rectangle.
 */
#include "support/remote_controls.h"

#include <commctrl.h>

#include "common/gbk_win.h"
#include "tasks/task_row.h"

namespace qom::e2e {
namespace {

// A block of memory in the process that owns a window; one owner.
class RemoteBlock {
 public:
  RemoteBlock(HWND window, size_t size) : _size(size) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    _process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (_process) _address = VirtualAllocEx(_process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  ~RemoteBlock() {
    // The memory goes first because freeing it still needs the process handle; MEM_RELEASE demands
    // a size of 0.
    if (_address) VirtualFreeEx(_process, _address, 0, MEM_RELEASE);
    if (_process) CloseHandle(_process);
  }
  RemoteBlock(const RemoteBlock&) = delete;
  RemoteBlock& operator=(const RemoteBlock&) = delete;

  explicit operator bool() const { return _address != nullptr; }
  char* Address() const { return static_cast<char*>(_address); }
  bool Write(size_t offset, const void* data, size_t size) const {
    return offset + size <= _size && WriteProcessMemory(_process, Address() + offset, data, size, nullptr);
  }
  bool Read(size_t offset, void* data, size_t size) const {
    return offset + size <= _size && ReadProcessMemory(_process, Address() + offset, data, size, nullptr);
  }

 private:
  HANDLE _process = nullptr;
  void* _address = nullptr;
  size_t _size;
};

constexpr int kTextRoom = 4096;  // characters

std::string CellText(HWND list, const RemoteBlock& block, int row, int column) {
  LVITEMW item{};
  item.iSubItem = column;
  item.cchTextMax = kTextRoom;
  // The text room starts right behind the LVITEMW in the same block. This pointer is an address in
  // the target and must not be dereferenced here.
  item.pszText = reinterpret_cast<LPWSTR>(block.Address() + sizeof(LVITEMW));
  if (!block.Write(0, &item, sizeof item)) return "<unreadable>";
  const LRESULT length = Ask(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(block.Address()));
  std::wstring text(kTextRoom, L'\0');
  if (!block.Read(sizeof(LVITEMW), text.data(), kTextRoom * sizeof(wchar_t))) return "<unreadable>";
  // The control answers with the text length, so the buffer is cut there; a timed-out Ask gives 0
  // and thus an empty text.
  text.resize(static_cast<size_t>(length < 0 ? 0 : length));
  return NarrowToGbk(text);
}

RECT ToScreen(HWND window, RECT rect) {
  MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

RECT RemoteRect(HWND window, UINT message, WPARAM wParam, RECT request) {
  RemoteBlock block(window, sizeof(RECT));
  RECT rect{};
  if (!block || !block.Write(0, &request, sizeof request)) return rect;
  // A refused or timed-out request returns the zero rectangle, not mapped to the screen.
  if (!Ask(window, message, wParam, reinterpret_cast<LPARAM>(block.Address()))) return rect;
  block.Read(0, &rect, sizeof rect);
  return ToScreen(window, rect);
}

}  // namespace

LRESULT Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  // Callers cannot tell a timeout from a real answer of 0.
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, 5000, &result)) return 0;
  return static_cast<LRESULT>(result);
}

std::vector<ListRow> ReadListRows(HWND list) {
  std::vector<ListRow> rows;
  RemoteBlock block(list, sizeof(LVITEMW) + kTextRoom * sizeof(wchar_t));
  if (!block) return rows;
  HWND header = reinterpret_cast<HWND>(Ask(list, LVM_GETHEADER, 0, 0));
  const int columns = static_cast<int>(Ask(header, HDM_GETITEMCOUNT, 0, 0));
  const int count = static_cast<int>(Ask(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    ListRow data;
    const auto state = static_cast<UINT>(Ask(list, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK | LVIS_SELECTED));
    // The state image index sits in bits 12 to 15: a ticked row has 0x2000 there, which gives 2.
    data.stateImage = static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12);
    data.selected = (state & LVIS_SELECTED) != 0;
    for (int column = 0; column < columns; ++column) {
      if (column < kColumnCount) {
        data.cells.push_back(CellText(list, block, row, column));
      } else if (column == kDaysColumnIndex) {
        data.days = CellText(list, block, row, column);
      }
    }
    rows.push_back(std::move(data));
  }
  return rows;
}

RECT ListRowRect(HWND list, int row, int portion) {
  RECT request{};
  request.left = portion;
  return RemoteRect(list, LVM_GETITEMRECT, row, request);
}

RECT ListCellRect(HWND list, int row, int column) {
  RECT request{};
  // The message takes the column in top and the wanted portion in left, then overwrites both with
  // the result.
  request.top = column;
  request.left = LVIR_BOUNDS;
  return RemoteRect(list, LVM_GETSUBITEMRECT, row, request);
}

RECT TabRect(HWND tab, int index) { return RemoteRect(tab, TCM_GETITEMRECT, index, RECT{}); }

}  // namespace qom::e2e
