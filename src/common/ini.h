// INI files read and written on bytes, with the meaning that the Windows
// profile functions (GetPrivateProfileStringA / WritePrivateProfileStringA)
// give them, but without their detour through the system code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/file_system.h"
#include "common/ini_key_index.h"
#include "common/ini_text.h"
#include "common/ini_value.h"

namespace qom {

enum class IniLineKind { Blank, Header, Key };

// One line of a document as the profile functions read it. The views point
// into the document and last until it changes.
struct IniLineInfo {
  IniLineKind kind = IniLineKind::Blank;
  std::string_view text;    // without the line break, in GBK
  std::string_view ending;  // "\r\n", "\n", "\r" or empty on an unterminated last line
  std::string_view name;    // a section or key name, trimmed, as the file spells it
  std::string_view value;   // key lines: the text after '=', trimmed
  bool hasValue = false;    // a key line holds an '='
};

// One INI file in memory. Serialize() gives back every byte that no change
// touched: comments, blank lines, unknown lines, line endings, stale keys.
// A file that starts with a UTF-16 LE or a UTF-8 byte-order mark (an editor
// saved it so) is read into the same GBK text that the same file in GBK
// gives, and what Set() writes goes into it in that encoding; a file
// without a mark is GBK, or UTF-8 when its sections tell so (knownSections,
// see DetectIniForm), and is written back without a mark (but see
// RemoveLines).
class IniDocument {
 public:
  // An empty file: the part before the first header is there, empty, as
  // in a document read from no bytes.
  IniDocument() { _sections.emplace_back(); }
  explicit IniDocument(std::string_view bytes, IniSectionNames knownSections = {});

  // The value GetPrivateProfileStringA gives with room for 10240 bytes and an
  // empty default: empty when the section or the key is missing.
  std::string Get(std::string_view section, std::string_view key) const;

  // What WritePrivateProfileStringA does to the file. Returns whether the
  // bytes changed (writing a key's current value changes nothing).
  bool Set(std::string_view section, std::string_view key, std::string_view value);

  // Every key of the section that Get() finds when asked for by its name,
  // handed to visit with what Get() gives for it: a table's worth of keys
  // read in one pass, with no copy of each. The name is folded to lower
  // case (ASCII letters); the views last until visit returns; the order is none in
  // particular.
  void ForEachKey(std::string_view section,
                  const std::function<void(std::string_view foldedName, std::string_view value)>& visit) const;

  // Every line in file order, numbered from 0, for a file whose keys are
  // not known in advance.
  void ForEachLine(const std::function<void(size_t number, const IniLineInfo& line)>& visit) const;

  // Removes the lines of these numbers (as ForEachLine numbers them; a
  // number of no line is passed over). The lines that stay keep their
  // bytes, and what the rest reads as is what the bytes left read as, in
  // the file's encoding: a GBK line left first that starts as a byte-order
  // mark gets a blank line before it, a UTF-8 file without a mark whose
  // sections no longer tell it so gets the mark, and a removal after which
  // a GBK file would be told UTF-8 is not made. Returns whether lines went.
  bool RemoveLines(std::vector<size_t> numbers);

  // A new key line written as Set() writes one (after the section's last
  // line that is not blank, or in a new section at the end of the file),
  // even when the section holds the name already: Get() still finds the
  // first. False, and nothing written, when a name is empty.
  bool AddKey(std::string_view section, std::string_view key, std::string_view value);

  std::string Serialize() const;
  IniEncoding Encoding() const { return _encoding; }

 private:
  using LineKind = IniLineKind;
  struct Line {
    std::string text;    // without the line break, in GBK
    std::string ending;  // "\r\n", "\n", "\r" or empty on an unterminated last line
    LineKind kind = LineKind::Blank;
    // Where in text the section or key name (trimmed, as written in the
    // file) and a key's value (the text after '=', trimmed) are.
    size_t nameAt = 0, nameSize = 0, valueAt = 0, valueSize = 0;
    bool hasValue = false;
    // Files in a Unicode encoding: the text's bytes as the file holds them,
    // until a Set() rewrites the line. A character that GBK lacks is "?" in
    // text; a name holding one matches no name asked for.
    std::string original;
    bool hasOriginal = false;
    bool nameLost = false;
    bool firstOfName = false;  // key lines: the one that Get() finds for its name

    std::string_view Name() const { return std::string_view(text).substr(nameAt, nameSize); }
    std::string_view Value() const { return std::string_view(text).substr(valueAt, valueSize); }
  };
  struct Section {
    std::vector<Line> lines;  // lines[0] is the header, except in the part before the first header
    IniKeyIndex keys;  // the first key line of each folded name
  };

  // The names of a write, as it takes them.
  struct WriteNames {
    std::string_view section, key, value;
    std::string foldedSection, foldedKey;
  };
  static WriteNames NamesOfWrite(std::string_view section, std::string_view key, std::string_view value);
  bool AddNewKey(const WriteNames& names);
  static void IndexKeys(Section& section);
  static Line MakeLine(std::string text, std::string ending, const std::vector<size_t>& lost = {});
  static size_t KeyInsertPoint(const Section& section);
  bool Terminate(Line& line) const;
  bool ReadsBackAs(std::string_view text, std::string_view ending, bool header, std::string_view foldedName) const;
  std::vector<IniTextLine> DecodeLines(std::string_view bytes) const;
  std::string Encode(std::string_view gbk) const;
  void Parse(const IniForm& form);
  void ReserveLines(std::string_view bytes);
  void AppendLine(Line line);
  void AddLine(Line line);
  static void IndexKey(Section& section, size_t line);
  static size_t FindKey(const Section& section, std::string_view foldedName);
  const Section* FindSection(std::string_view section) const;
  void Reparse();
  bool KeepEncodingAfterRemoval(const std::string& before);

  IniEncoding _encoding = IniEncoding::Gbk;
  std::string _bom;
  std::string _tail;  // UTF-16: an odd last byte, no character; dropped by the first change
  std::vector<Section> _sections;  // _sections[0]: the lines before the first header
  std::unordered_map<std::string, size_t> _firstSection;  // folded section name -> section
  std::vector<size_t> _lineCounts;  // while a file is parsed: how many lines each section has
  std::vector<std::string> _knownSections;  // by which a file without a mark was told UTF-8 or GBK
};

// INI read: leading characters with codes 1 to 32 are removed from the file
// name, the section and the key; if one of them is then empty, or the file,
// section or key is missing, the result is the empty text.
std::string IniRead(FileSystem& fs, std::string_view file, std::string_view section,
                    std::string_view key);

// The whole file as IniRead reads it, for a caller that asks for many keys
// at once: the same rule for the file's name; a missing or unreadable file
// (which the result tells) gives an empty document, and an empty name reads
// nothing (Missing). knownSections are the sections the program keeps in
// the file, by which one saved as UTF-8 without a mark is read as such;
// the same below.
FileRead IniLoad(FileSystem& fs, std::string_view file, IniDocument& doc, IniSectionNames knownSections = {});

// INI write, with the same name rules as IniRead: nothing is touched when a
// name is empty. The file and the section are created when missing; a file
// that is there but cannot be read is left alone (false), since replacing
// it would lose what it holds. Returns whether the file holds the value
// afterwards.
bool IniWrite(FileSystem& fs, std::string_view file, std::string_view section,
              std::string_view key, std::string_view value);

struct IniKey {
  std::string section;
  std::string key;
};

// Many INI reads from one file, read once: per key what IniRead gives. When
// read is given, it tells whether the file was read, missing or there but
// unreadable (a file not opened, since no key had a name, counts as missing).
std::vector<std::string> IniReadAll(FileSystem& fs, std::string_view file, const std::vector<IniKey>& keys,
                                    FileRead* read = nullptr, IniSectionNames knownSections = {});

struct IniEntry {
  std::string section;
  std::string key;
  std::string value;
};

// Many INI writes to one file: it is read once and replaced once, and ends up
// with the bytes that the same IniWrite calls one after another would give.
bool IniWriteAll(FileSystem& fs, std::string_view file, const std::vector<IniEntry>& entries,
                 IniSectionNames knownSections = {});

}  // namespace qom
