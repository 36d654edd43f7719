// The INI codec against the Windows profile functions: every case runs on a
// real file through GetPrivateProfileStringA / WritePrivateProfileStringA
// and through the codec, and both must give the same reads and the same
// file. Run it with the ANSI code page 936.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "common/ini.h"
#include "common/text.h"
#include "support/memory_file_system.h"

namespace qom {
namespace {

using fakes::MemoryFileSystem;

// A file that cannot be opened gives the same empty string as an empty file, so the test asks
// FileExists before it compares contents. Binary mode keeps CR LF pairs as they are on the disk,
// which the byte comparison depends on.
std::string ReadFileBytes(const std::string& path) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Binary mode stops the C runtime from turning LF into CR LF, which would spoil the cases about
// line ends. The length comes from size(), so the zero bytes of UTF-16 text are written too. The
// ASSERT macros need a function that returns void.
void WriteFileBytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
}

// The program's INI rules in front of the profile functions: leading codes 1
// to 32 removed from every name, and nothing done when one is then empty.
std::string StripLeading(const std::string& s) {
  // Code 0 and the bytes above 32 end the loop, so GBK characters are left whole: " \ts" becomes
  // "s" and "\x01k" becomes "k". Trailing blanks stay, and it is up to the profile functions what
  // "s  " matches.
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) >= 1 && static_cast<unsigned char>(s[i]) <= 32) ++i;
  return s.substr(i);
}

// Reads one value as the program would: all three names are stripped first, and an empty one gives
// an empty string without a call to Windows. A missing key gives the empty default, so here it
// looks the same as a key with an empty value.
std::string ProfileRead(const std::string& file, const std::string& section, const std::string& key) {
  const std::string f = StripLeading(file), s = StripLeading(section), k = StripLeading(key);
  if (f.empty() || s.empty() || k.empty()) return {};
  // The size counts the terminating zero, so at most 10239 bytes of a value come back; the
  // long-value cases are built around this limit.
  std::string buffer(10240, '\0');
  GetPrivateProfileStringA(s.c_str(), k.c_str(), "", buffer.data(), 10240, f.c_str());
  // Going through c_str() ends the result at the first zero byte; returning the buffer itself
  // would give a string of 10240 bytes each time.
  return buffer.c_str();
}

// An empty name returns before the call, so a missing file is not created. The value pointer is
// never null, which matters because Windows takes a null value as a request to delete the key. The
// result is not checked here: a failed write shows up as a difference between the two files.
void ProfileWrite(const std::string& file, const std::string& section, const std::string& key,
                  const std::string& value) {
  const std::string f = StripLeading(file), s = StripLeading(section), k = StripLeading(key);
  if (f.empty() || s.empty() || k.empty()) return;
  WritePrivateProfileStringA(s.c_str(), k.c_str(), value.c_str(), f.c_str());
}

// One step of a case. The names are held unstripped, because ProfileRead and ProfileWrite strip
// them on the Windows side and the codec has to do the same by itself. The value counts for writes
// only.
struct Op {
  bool write;
  std::string section;
  std::string key;
  std::string value;
};
Op Read(std::string section, std::string key) { return {false, std::move(section), std::move(key), {}}; }
Op Write(std::string section, std::string key, std::string value) {
  return {true, std::move(section), std::move(key), std::move(value)};
}

// The profile functions rewrite the whole file in their own form (no blank
// lines, no blanks around names and values, CR LF, the bracketed text of a
// header line only) whenever they change it; the codec changes only the
// lines it writes. So the files are the same byte for byte when the file was
// in that form already, and otherwise the same once both are brought into it.
enum class FileCheck { SameBytes, SameInNormalForm };

// One row of the table in Cases(). It stays an aggregate so that a row can leave out the last
// field and get the strict byte comparison. The text in "what" also goes into the test's name and
// from there into the names of its files.
struct DiffCase {
  const char* what;
  std::optional<std::string> before;  // nullopt: no file
  std::vector<Op> ops;
  FileCheck check = FileCheck::SameBytes;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's description instead of
// a dump of the object's bytes.
void PrintTo(const DiffCase& c, std::ostream* os) { *os << c.what; }

// No case may use this section: NormalForm needs the key it adds to be new, so that the profile
// functions change the file and rewrite it.
const std::string kNormalSection = "zz normal form";

// Repeat("中", 6000) is 12000 bytes in GBK, and as 10239 is odd, the read limit then falls in the
// middle of a character.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Longer than the 10239 bytes a read can return; cases that need a length right at the limit cut
// it with substr.
const std::string kLong(12000, 'x');

// The file as an editor saves it: UTF-16 LE or UTF-8, with the mark.
std::string Utf16(const std::string& gbk) {
  const std::wstring wide = WidenGbk(gbk);
  // FF FE is the little-endian byte order mark, so each unit below goes out low byte first: 列 is
  // U+5217 and becomes 17 52.
  std::string bytes = "\xFF\xFE";
  for (wchar_t unit : wide) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>((unit >> 8) & 0xFF));
  }
  return bytes;
}

std::string Utf8(const std::string& gbk) {
  const std::wstring wide = WidenGbk(gbk);
  // Three bytes for each UTF-16 unit are always enough: a single unit needs at most three in
  // UTF-8, and a surrogate pair needs four for its two units.
  std::string bytes(wide.size() * 3, '\0');
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(),
                                    static_cast<int>(bytes.size()), nullptr, nullptr);
  // The call returns 0 on failure and also for an empty text; the result is then the mark alone.
  bytes.resize(static_cast<size_t>(n > 0 ? n : 0));
  return "\xEF\xBB\xBF" + bytes;
}

// Both texts are already in the profile functions' own form, so cases that write to them can still
// compare byte for byte.
const std::string kFlags = "[列表框单选]\r\n0=1\r\n1=0\r\n";
const std::string kBoxes = "[选择框]\r\n选择框1定时关机=假\r\n选择框开机启动=真\r\n";

// The steps of a row run in order, so a Read after a Write checks what that write left behind. A
// row marked SameInNormalForm must really end in different bytes on the two sides, since the test
// checks that as well.
std::vector<DiffCase> Cases() {
  using C = FileCheck;
  // Some names are chosen for their GBK bytes. 丄 is 81 41 and 乤 is 81 61, so folding case byte by
  // byte would take them for the same key. 乚 is 81 5D, and 5D alone is ']', so a bytewise search
  // would end the section name inside the character.
  return {
      // Reads.
      {"plain read", "[s]\r\nk=v\r\n", {Read("s", "k")}},
      {"GBK names", "[列表框单选]\r\n0=1\r\n1=0\r\n", {Read("列表框单选", "0"), Read("列表框单选", "1")}},
      {"ASCII case of names ignored", "[Sec]\r\nKey=v\r\n", {Read("sEC", "kEY"), Read("SEC", "key")}},
      {"full-width letters keep their case", "[Ａ]\r\nｋ=1\r\n", {Read("ａ", "ｋ"), Read("Ａ", "Ｋ"), Read("Ａ", "ｋ")}},
      {"trail bytes are not letters", "[s]\r\n丄=1\r\n", {Read("s", "乤"), Read("s", "丄")}},
      {"blanks around names and values", "  [ s ]  \r\n\t k \t=\t v \x0b\r\n", {Read("s", "k")}},
      {"trailing blanks of looked-up names", "[s]\r\nk=v\r\n", {Read("s  ", "k\t")}},
      {"leading blanks of looked-up names", "[s]\r\nk=v\r\n", {Read(" \ts", "\x01k")}},
      {"full-width blank is kept", "[s]\r\nk=\xA1\xA1v\xA1\xA1\r\n", {Read("s", "k")}},
      {"comment lines", "[s]\r\n;k=1\r\n; j=2\r\n", {Read("s", "k"), Read("s", "j"), Read("s", ";k")}},
      {"missing file", std::nullopt, {Read("s", "k")}},
      {"missing section", "[s]\r\nk=1\r\n", {Read("t", "k")}},
      {"missing key", "[s]\r\nk=1\r\n", {Read("s", "j")}},
      {"key without '='", "[s]\r\nk\r\nk=2\r\n", {Read("s", "k")}},
      {"keys before any section", "k=1\r\n[s]\r\n", {Read("s", "k")}},
      {"first section and first key win", "[s]\r\nk=1\r\nK=2\r\n[S]\r\nj=3\r\n", {Read("s", "k"), Read("s", "j")}},
      {"quotes", "[s]\r\na=\"x y\"\r\nb='z'\r\nc=\"w\r\nd=\"\"\r\ne=\"'\r\n",
       {Read("s", "a"), Read("s", "b"), Read("s", "c"), Read("s", "d"), Read("s", "e")}},
      {"LF and lone CR line ends", "[s]\nk=1\rj=2\n\r[t]\rx=3", {Read("s", "k"), Read("s", "j"), Read("t", "x")}},
      {"section names", "[a]b] ;x\r\nk=1\r\n[ c d ]\r\nk=2\r\n[e\r\nk=3\r\n",
       {Read("a]b", "k"), Read("c d", "k"), Read("e", "k"), Read("c d", "[e")}},
      {"']' as second byte of a character", "[乚]\r\nk=1\r\n[s]\r\n[乚=2\r\n", {Read("乚", "k"), Read("s", "[乚")}},
      {"value longer than 10239 bytes", "[s]\r\nk=" + kLong + "\r\n", {Read("s", "k")}},
      {"GBK value longer than 10239 bytes", "[s]\r\nk=" + Repeat("中", 6000) + "\r\n", {Read("s", "k")}},
      {"quoted value longer than 10239", "[s]\r\nk=\"" + kLong + "\"\r\n", {Read("s", "k")}},
      {"value of exactly 10239 bytes", "[s]\r\nk=" + kLong.substr(0, 10239) + "\r\n", {Read("s", "k")}},
      {"quoted value of 10240 characters", "[s]\r\nk=\"" + kLong.substr(0, 10239) + "\"\r\n", {Read("s", "k")}},
      {"UTF-8 mark", "\xEF\xBB\xBF[s]\r\nk=1\r\n", {Read("s", "k")}},
      {"empty section or key", "k=1\r\n[]\r\n=2\r\n[s]\r\n=3\r\n", {Read("", "k"), Read("s", ""), Read(" ", "k")}},

      // Writes.
      {"new file", std::nullopt, {Write("s", "k", "v"), Read("s", "k")}},
      {"new key in a section", "[s]\r\na=1\r\n[t]\r\nb=2\r\n", {Write("s", "k", "v")}},
      {"new key before trailing blank lines", "[s]\r\na=1\r\n\r\n\r\n[t]\r\nb=2\r\n", {Write("s", "k", "v")},
       C::SameInNormalForm},
      {"new key at the end of the file", "[s]\r\na=1\r\n", {Write("s", "k", "v")}},
      {"new key after blank lines at the end", "[s]\r\na=1\r\n\r\n", {Write("s", "k", "v")}, C::SameInNormalForm},
      {"new key in an empty section", "[s]\r\n[t]\r\n", {Write("s", "k", "v")}},
      {"new key after a comment", "[s]\r\na=1\r\n;c\r\n[t]\r\n", {Write("s", "k", "v")}},
      {"new section", "[s]\r\na=1\r\n", {Write("t", "k", "v")}},
      {"new section after blank lines", "[s]\r\na=1\r\n\r\n", {Write("t", "k", "v")}, C::SameInNormalForm},
      {"no line break at the end", "[s]\r\na=1", {Write("s", "k", "v")}},
      {"replace a value", "[s]\r\nk=1\r\nj=2\r\n", {Write("s", "k", "22"), Read("s", "k")}},
      {"replace keeps the key's spelling", "[Sec]\r\nKey=1\r\n", {Write("sEC", "kEY", "2")}},
      {"replace in an untidy file", "; c\r\n[s]\n  k = 1  \n\nj=2\n", {Write("s", "k", "3"), Read("s", "k")},
       C::SameInNormalForm},
      {"same value leaves the file alone", "; c\r\n[s]\n  k = 1  \n\n", {Write("s", "k", "1")}},
      {"key without '=' gets a value", "[s]\r\nk\r\n", {Write("s", "k", "1")}},
      {"comment is not a key", "[s]\r\n;k=1\r\n", {Write("s", "k", "2")}},
      {"first of two sections", "[s]\r\na=1\r\n[S]\r\nb=2\r\n", {Write("s", "b", "3"), Read("s", "b")}},
      {"value blanks", std::nullopt, {Write("s", "a", "  v  "), Read("s", "a")}},
      {"value blanks, then another write", std::nullopt,
       {Write("s", "a", "  v  "), Write("s", "b", "\t"), Read("s", "a"), Read("s", "b")}, C::SameInNormalForm},
      {"names with trailing blanks", std::nullopt, {Write("s ", "k ", "1"), Read("s", "k")}},
      {"names with trailing blanks, then another write", std::nullopt,
       {Write("s ", "k ", "1"), Write("s", "k", "2"), Read("s", "k")}, C::SameInNormalForm},
      {"GBK names written", std::nullopt,
       {Write("选择框", "选择框1定时关机", "假"), Write("选择框", "选择框开机启动", "真"), Read("选择框", "选择框开机启动")}},
      {"flags saved, then fewer rows saved", std::nullopt,
       {Write("列表框单选", "0", "1"), Write("列表框单选", "1", "0"), Write("列表框单选", "2", "1"),
        Write("列表框单选", "0", "0"), Write("列表框单选", "1", "1"), Read("列表框单选", "2")}},
      {"value with a line break", std::nullopt, {Write("s", "k", "a\r\nb=c"), Read("s", "b"), Write("s", "b", "d")}},
      {"key holding '='", "[s]\r\n", {Write("s", "a=b", "1"), Read("s", "a"), Read("s", "a=b")}},
      {"key looking like a section", "[s]\r\nk=1\r\n", {Write("s", "[x]", "1"), Write("x", "y", "2")},
       C::SameInNormalForm},
      {"long value written and read", std::nullopt, {Write("s", "k", kLong), Read("s", "k")}},
      {"empty section or key writes nothing", std::nullopt, {Write("", "k", "1"), Write("s", "", "1"), Write("\x01", "k", "1")}},
      {"empty names leave a file alone", "[s]\r\n", {Write("", "k", "1"), Write("s", " ", "1")}},
      {"UTF-8 mark kept", "\xEF\xBB\xBF[s]\r\nk=1\r\n", {Write("s", "j", "2")}},

      // Files an editor saved in a Unicode form.
      {"UTF-16 flags read", Utf16(kFlags), {Read("列表框单选", "0"), Read("列表框单选", "1"), Read("列表框单选", "2")}},
      {"UTF-16 check boxes read", Utf16(kBoxes), {Read("选择框", "选择框1定时关机"), Read("选择框", "选择框开机启动")}},
      {"UTF-16 untidy file read", Utf16("; 注释\n  [ 选择框 ]  \n\t选择框开机启动 = \"真\" \r\rx=\xA1\xA1y"),
       {Read("选择框", "选择框开机启动"), Read("选择框", "x")}},
      {"UTF-16 flags written", Utf16(kFlags),
       {Write("列表框单选", "1", "1"), Write("列表框单选", "2", "1"), Read("列表框单选", "1")}},
      {"UTF-16 new section", Utf16(kFlags), {Write("选择框", "选择框开机启动", "假"), Read("选择框", "选择框开机启动")}},
      {"UTF-16 mark alone", "\xFF\xFE", {Write("列表框单选", "0", "1"), Read("列表框单选", "0")}},
      {"UTF-16 untidy file written", Utf16("; 注释\r\n[选择框]\n 选择框开机启动 = 假 \n\n"),
       {Write("选择框", "选择框开机启动", "真")}, C::SameInNormalForm},
      {"UTF-8 flags read", Utf8(kFlags), {Read("列表框单选", "0"), Read("列表框单选", "1")}},
      {"UTF-8 check boxes read", Utf8(kBoxes), {Read("选择框", "选择框1定时关机"), Read("选择框", "选择框开机启动")}},
      {"UTF-8 flags written", Utf8(kFlags), {Write("列表框单选", "1", "1"), Write("列表框单选", "2", "1")}},
      {"UTF-8 new section", Utf8(kFlags), {Write("选择框", "选择框开机启动", "假")}},
  };
}

// Gives each case real files in a temporary folder. Paths have to come from NewFile, which records
// them in _files: TearDown deletes only what is listed there.
class IniDifferentialTest : public testing::TestWithParam<DiffCase> {
 protected:
  void SetUp() override {
    // The "A" functions read their bytes in the ANSI code page, so under another one the GBK names
    // would mean other characters. A failed ASSERT in SetUp keeps the test body from running.
    ASSERT_EQ(GetACP(), 936u) << "run with the Chinese code page (LANG=zh_CN.UTF-8 under Wine)";
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    // GetTempPathA returns a path that ends in a backslash, so none is added. The process id keeps
    // test programs running side by side out of each other's folder.
    _folder = std::string(temp) + "qom-ini-diff-" + std::to_string(GetCurrentProcessId());
    // All cases of one process use the same folder name, so finding the folder there already is
    // not an error.
    ASSERT_TRUE(CreateDirectoryA(_folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  }
  void TearDown() override {
    // The files go first, because RemoveDirectoryA removes only an empty folder.
    for (const std::string& f : _files) DeleteFileA(f.c_str());
    RemoveDirectoryA(_folder.c_str());
  }
  std::string NewFile(const std::string& name) {
    _files.push_back(_folder + "\\" + name);
    // A file left by an earlier run with the same process id would otherwise be taken for the
    // case's own, above all where the case starts without a file.
    DeleteFileA(_files.back().c_str());
    return _files.back();
  }
  // The file as the profile functions write it: they rewrite the whole file
  // when a key is added, so one is added to both sides.
  std::string NormalForm(const std::string& name, const std::string& bytes) {
    const std::string path = NewFile(name);
    WriteFileBytes(path, bytes);
    // The added section stays in the returned text. It does no harm, as both sides of the
    // comparison get the same one.
    ProfileWrite(path, kNormalSection, "k", "1");
    return ReadFileBytes(path);
  }

  std::string _folder;
  std::vector<std::string> _files;
};

TEST_P(IniDifferentialTest, CodecMatchesTheProfileFunctions) {
  const DiffCase& c = GetParam();
  // A file name per case: the profile functions keep recently used files.
  std::string tag = testing::UnitTest::GetInstance()->current_test_info()->name();
  // The full name is like "CodecMatchesTheProfileFunctions/0_plain_read"; the part after the slash
  // is the tag, here giving the file "0_plain_read.ini".
  tag = tag.substr(tag.find('/') + 1);
  const std::string osPath = NewFile(tag + ".ini");
  if (c.before) WriteFileBytes(osPath, *c.before);

  // The file's folder is there, as on the disk.
  const std::string folder(FolderOfFile(osPath));
  MemoryFileSystem fs{folder};
  if (c.before) fs.files[osPath] = *c.before;
  std::vector<std::string> osReads, codecReads;
  std::vector<IniEntry> writes;
  // Each step runs on both sides before the next one, and both get the same raw names. The writes
  // are also collected in order for the batch check at the end.
  for (const Op& op : c.ops) {
    if (op.write) {
      ProfileWrite(osPath, op.section, op.key, op.value);
      IniWrite(fs, osPath, op.section, op.key, op.value);
      writes.push_back({op.section, op.key, op.value});
    } else {
      osReads.push_back(ProfileRead(osPath, op.section, op.key));
      codecReads.push_back(IniRead(fs, osPath, op.section, op.key));
    }
  }
  EXPECT_EQ(codecReads, osReads);

  const bool osHasFile = FileExists(osPath);
  // Either both sides have the file or neither does, which also covers writes that must not create
  // one. This has to be an ASSERT, because the at() below throws when the codec made no file.
  ASSERT_EQ(fs.files.count(osPath) > 0, osHasFile) << osPath;
  if (!osHasFile) return;
  const std::string osBytes = ReadFileBytes(osPath);
  const std::string& codecBytes = fs.files.at(osPath);
  if (c.check == FileCheck::SameBytes) {
    EXPECT_EQ(codecBytes, osBytes);
  } else {
    // Keeps the weaker comparison to the cases that need it: once the bytes agree, the row has to
    // go back to SameBytes.
    EXPECT_NE(codecBytes, osBytes) << "the case can check the bytes";
    // The two copies get names of their own, so neither overwrites the other or the case's file,
    // and the profile functions cannot answer from a file they still hold.
    EXPECT_EQ(NormalForm(tag + "-codec.ini", codecBytes), NormalForm(tag + "-os.ini", osBytes));
  }

  // All the writes of a case at once give the file of the writes one by one.
  MemoryFileSystem batch{folder};
  if (c.before) batch.files[osPath] = *c.before;
  // For a case with reads only the list is empty, and the batch must then leave the contents as
  // they were.
  IniWriteAll(batch, osPath, writes);
  EXPECT_EQ(batch.files[osPath], codecBytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniDifferentialTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<DiffCase>& info) {
                           // GoogleTest allows only letters, digits and underscores here. Each run
                           // of other characters becomes one underscore, and none is put at the
                           // start: "key without '='" gives "key_without_", and "']' as second
                           // byte of a character" begins with "as_second".
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p) {
                             const char ch = *p;
                             const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
                             if (plain) name += ch;
                             else if (!name.empty() && name.back() != '_') name += '_';
                           }
                           // The index keeps names unique even if two descriptions come out the
                           // same, and with them the file names made from the tag.
                           return std::to_string(info.index) + "_" + name;
                         });

}  // namespace
}  // namespace qom
