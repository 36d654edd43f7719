#include "common/ini.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "common/ini_blanks.h"
#include "common/text.h"

// The profile functions decode the whole file from the ANSI code page before
// they look at it, so every scan below steps over double-byte characters
// whole: a lead byte takes the next byte with it, whatever that byte is
// (that is also what the decoder does with a broken pair). A ']' or an ASCII
// letter that is the second byte of a character is neither.
//
// A file in UTF-16 or UTF-8 is brought into that same GBK text line by line,
// and each line keeps its own bytes until it is rewritten, so a character
// that GBK lacks (in a comment, say) survives every write.
//
// This file holds no Chinese literal, so the fuzzer (clang, which cannot
// compile GBK literals) builds it with the other parsers.

namespace qom {
namespace {

// Section and key names match without regard to the case of ASCII letters.
std::string Fold(std::string_view s) { return AsciiLower(s); }

// The same in a buffer used again, where a key list folds name after name.
void FoldInPlace(std::string& s) {
  for (size_t i = 0; i < s.size(); i += GbkCharLength(s, i)) s[i] = AsciiLowerChar(s[i]);
}

struct RawLine {
  std::string_view text;
  std::string_view ending;
};

// The line that starts at start (before the end of bytes): up to the first
// line break that is no part of a character, and that break (none at the
// end of the bytes).
RawLine LineAt(std::string_view bytes, size_t start) {
  for (size_t i = start; i < bytes.size(); i += GbkCharLength(bytes, i)) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      const size_t n = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
      return {bytes.substr(start, i - start), bytes.substr(i, n)};
    }
  }
  return {bytes.substr(start), {}};
}

}  // namespace

IniDocument::IniDocument(std::string_view bytes, IniSectionNames knownSections)
    : _knownSections(knownSections.begin(), knownSections.end()) {
  Parse(DetectIniForm(bytes, knownSections));
}

void IniDocument::Parse(const IniForm& form) {
  _encoding = form.encoding;
  // The mark is kept but is no part of a line.
  _bom = std::string(form.mark);
  _tail = std::string(form.tail);
  _sections.clear();
  _firstSection.clear();
  _lineCounts.clear();
  const std::string_view bytes = form.body;
  _sections.emplace_back();
  if (_encoding == IniEncoding::Gbk) {
    ReserveLines(bytes);
    // Each line straight from the bytes: the text is the line as it stands.
    for (size_t start = 0; start < bytes.size();) {
      const RawLine raw = LineAt(bytes, start);
      start += raw.text.size() + raw.ending.size();
      AddLine(MakeLine(std::string(raw.text), std::string(raw.ending)));
    }
  } else {
    for (IniTextLine& decoded : DecodeLines(bytes)) {
      Line line = MakeLine(std::move(decoded.text), std::move(decoded.ending), decoded.lost);
      line.original = std::move(decoded.original);
      line.hasOriginal = true;
      AddLine(std::move(line));
    }
  }
  _lineCounts.clear();
}

// Only a file in a Unicode encoding has its lines decoded: a GBK file's
// lines are its bytes.
std::vector<IniTextLine> IniDocument::DecodeLines(std::string_view bytes) const {
  return DecodeUnicodeIniLines(_encoding, bytes);
}

std::string IniDocument::Encode(std::string_view gbk) const { return EncodeIniText(_encoding, gbk); }

IniDocument::Line IniDocument::MakeLine(std::string text, std::string ending, const std::vector<size_t>& lost) {
  const IniLineMeaning m = ClassifyIniLine(text);
  Line line;
  if (!m.name.empty()) {
    const size_t from = static_cast<size_t>(m.name.data() - text.data());
    for (size_t at : lost) line.nameLost = line.nameLost || (at >= from && at < from + m.name.size());
  }
  line.kind = m.header ? LineKind::Header : m.blank ? LineKind::Blank : LineKind::Key;
  // Offsets rather than views: a short text's bytes move with the string.
  line.nameAt = m.name.empty() ? 0 : static_cast<size_t>(m.name.data() - text.data());
  line.nameSize = m.name.size();
  line.valueAt = m.value.empty() ? 0 : static_cast<size_t>(m.value.data() - text.data());
  line.valueSize = m.value.size();
  line.hasValue = m.hasValue;
  line.text = std::move(text);
  line.ending = std::move(ending);
  return line;
}

// Room for each section's lines and keys in a GBK file, so that a section
// of a table's worth of keys is not moved or rehashed while it grows: the
// lines are counted in a first pass, where only a line that starts with '['
// can be a header.
void IniDocument::ReserveLines(std::string_view bytes) {
  std::vector<size_t> counts{0};
  for (size_t start = 0; start < bytes.size();) {
    const RawLine raw = LineAt(bytes, start);
    start += raw.text.size() + raw.ending.size();
    const std::string_view t = TrimProfileBlanksLeft(raw.text);
    if (!t.empty() && t[0] == '[' && ClassifyIniLine(raw.text).header) counts.push_back(0);
    ++counts.back();
  }
  _sections.reserve(counts.size());
  _sections.back().lines.reserve(counts[0]);
  _sections.back().keys.Reserve(counts[0]);
  _lineCounts = std::move(counts);
}

// A name with a character GBK lacks is no name that can be asked for.
void IniDocument::AppendLine(Line line) {
  if (line.kind == LineKind::Header) {
    if (!line.nameLost) _firstSection.emplace(Fold(line.Name()), _sections.size());
    Section section;
    if (_sections.size() < _lineCounts.size()) {
      section.lines.reserve(_lineCounts[_sections.size()]);
      section.keys.Reserve(_lineCounts[_sections.size()]);
    }
    section.lines.push_back(std::move(line));
    _sections.push_back(std::move(section));
    return;
  }
  _sections.back().lines.push_back(std::move(line));
}

size_t IniDocument::FindKey(const Section& section, std::string_view foldedName) {
  return section.keys.Find(foldedName, [&](size_t line) { return section.lines[line].Name(); });
}

// The key line becomes the one its name finds, unless an earlier line has
// the name.
void IniDocument::IndexKey(Section& section, size_t line) {
  Line& key = section.lines[line];
  if (section.keys.Add(key.Name(), line, [&](size_t l) { return section.lines[l].Name(); })) key.firstOfName = true;
}

// A line after the last one, indexed at once.
void IniDocument::AddLine(Line line) {
  const bool key = line.kind == LineKind::Key && !line.nameLost;
  AppendLine(std::move(line));
  if (key) IndexKey(_sections.back(), _sections.back().lines.size() - 1);
}

// In the encoding it has: a UTF-8 file without a mark is not told again.
void IniDocument::Reparse() {
  const std::string bytes = Serialize();
  Parse(IniFormOf(bytes, _encoding, _bom.size()));
}

std::string IniDocument::Serialize() const {
  size_t size = _bom.size();
  for (const Section& s : _sections) {
    for (const Line& l : s.lines) size += l.text.size() + l.ending.size();
  }
  std::string out;
  out.reserve(size);
  out += _bom;
  for (const Section& s : _sections) {
    for (const Line& l : s.lines) {
      if (_encoding == IniEncoding::Gbk) {
        out += l.text;
        out += l.ending;
      } else {
        out += l.hasOriginal ? l.original : Encode(l.text);
        // Line breaks are ASCII: in UTF-16 each byte takes a zero after it.
        for (char c : l.ending) {
          out += c;
          if (_encoding == IniEncoding::Utf16Le) out += '\0';
        }
      }
    }
  }
  out += _tail;
  return out;
}

// The section that a read of this name finds, if any.
const IniDocument::Section* IniDocument::FindSection(std::string_view section) const {
  const std::string_view sectionName = TrimProfileBlanks(CutAtZeroByte(section));
  if (sectionName.empty()) return nullptr;
  const auto s = _firstSection.find(Fold(sectionName));
  return s == _firstSection.end() ? nullptr : &_sections[s->second];
}

std::string IniDocument::Get(std::string_view section, std::string_view key) const {
  const std::string_view keyName = TrimProfileBlanks(CutAtZeroByte(key));
  if (keyName.empty()) return {};
  const Section* found = FindSection(section);
  if (found == nullptr) return {};
  const size_t at = FindKey(*found, Fold(keyName));
  if (at == IniKeyIndex::kNoLine) return {};
  const Line& line = found->lines[at];
  return line.hasValue ? std::string(IniValueAsRead(line.Value())) : std::string();
}

void IniDocument::ForEachKey(std::string_view section,
                             const std::function<void(std::string_view foldedName, std::string_view value)>& visit) const {
  const Section* found = FindSection(section);
  if (found == nullptr) return;
  std::string folded;
  for (const Line& line : found->lines) {
    if (!line.firstOfName) continue;
    // A name that Get() would trim or cut differently (empty, holding a
    // zero byte as a trail byte, ending in a blank once cut at a zero
    // character) finds nothing when asked for as it stands.
    const std::string_view name = line.Name();
    if (name.empty() || name.find('\0') != std::string_view::npos || TrimProfileBlanks(name).size() != name.size()) continue;
    folded = name;  // the buffer is used again: no copy per key
    FoldInPlace(folded);
    visit(folded, line.hasValue ? IniValueAsRead(line.Value()) : std::string_view());
  }
}

// Whether a line that we wrote reads back as exactly this one line with this
// meaning. It may not: a name can hold '=' or line breaks, a value can end in
// a lead byte that takes the line break with it, or hold bytes that are no
// GBK character and so do not survive a Unicode file.
bool IniDocument::ReadsBackAs(std::string_view text, std::string_view ending, bool header,
                              std::string_view foldedName) const {
  std::string bytes;
  bytes.reserve(text.size() + ending.size());
  bytes.append(text).append(ending);
  if (_encoding == IniEncoding::Gbk) {
    // What DecodeLines would give, without the copies: GBK bytes are the
    // text itself, so it reads back as one line when the first line of the
    // bytes is all of them and is the text with this break.
    if (bytes.empty()) return false;
    const RawLine line = LineAt(bytes, 0);
    if (line.text.size() + line.ending.size() != bytes.size() || line.text != text || line.ending != ending) return false;
  } else {
    const std::vector<IniTextLine> lines = DecodeLines(Encode(bytes));
    if (lines.size() != 1 || lines[0].text != text || lines[0].ending != ending || !lines[0].lost.empty()) return false;
  }
  const IniLineMeaning m = ClassifyIniLine(text);
  return !m.blank && m.header == header && Fold(m.name) == foldedName;
}

// A new key goes after the section's last line that is not blank (its
// header at least), so blank lines that part it from the next section stay
// where they are.
size_t IniDocument::KeyInsertPoint(const Section& section) {
  size_t at = section.lines.size();
  while (at > 0 && section.lines[at - 1].kind == LineKind::Blank) --at;
  return at;
}

// A line that ends the file without a line break gets one before a line is
// put after it. Returns false when that changes how the line reads.
bool IniDocument::Terminate(Line& line) const {
  if (!line.ending.empty()) return true;
  line.ending = "\r\n";
  // In a Unicode file no character can take the line break with it.
  return line.kind == LineKind::Blank || _encoding != IniEncoding::Gbk ||
         ReadsBackAs(line.text, line.ending, line.kind == LineKind::Header, Fold(line.Name()));
}

IniDocument::WriteNames IniDocument::NamesOfWrite(std::string_view section, std::string_view key,
                                                  std::string_view value) {
  WriteNames names;
  names.section = CutAtZeroByte(section);
  names.key = CutAtZeroByte(key);
  names.value = TrimProfileBlanksLeft(CutAtZeroByte(value));
  names.foldedSection = Fold(TrimProfileBlanks(names.section));
  names.foldedKey = Fold(TrimProfileBlanks(names.key));
  return names;
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  const WriteNames names = NamesOfWrite(section, key, value);
  value = names.value;
  const std::string& foldedKey = names.foldedKey;
  if (names.foldedSection.empty() || foldedKey.empty()) return false;

  const auto s = _firstSection.find(names.foldedSection);
  // A key that is there already, with this value: nothing to write (looked
  // at first, since a save mostly writes what the file holds).
  Line* existing = nullptr;
  if (s != _firstSection.end()) {
    Section& found = _sections[s->second];
    const size_t at = FindKey(found, foldedKey);
    if (at != IniKeyIndex::kNoLine) existing = &found.lines[at];
  }
  if (existing != nullptr && existing->hasValue && existing->Value() == value) return false;

  if (existing != nullptr) {
    // In place, under the name as the file spells it. When a line we wrote
    // does not read back as meant (a name holding '=' or a line break, a
    // value ending in a lead byte that takes the CR with it), the model is
    // rebuilt from the bytes, which are right either way.
    Line& line = *existing;
    line = MakeLine(std::string(line.Name()) + "=" + std::string(value), std::move(line.ending));
    line.firstOfName = true;  // the same name, or the model is rebuilt below
    const bool readsBack = ReadsBackAs(line.text, line.ending, false, foldedKey);
    _tail.clear();
    if (!readsBack) Reparse();
    return true;
  }
  return AddNewKey(names);
}

bool IniDocument::AddKey(std::string_view section, std::string_view key, std::string_view value) {
  const WriteNames names = NamesOfWrite(section, key, value);
  if (names.foldedSection.empty() || names.foldedKey.empty()) return false;
  return AddNewKey(names);
}

bool IniDocument::AddNewKey(const WriteNames& names) {
  const std::string_view section = names.section;
  const std::string_view key = names.key;
  const std::string_view value = names.value;
  const std::string& foldedSection = names.foldedSection;
  const std::string& foldedKey = names.foldedKey;
  const auto s = _firstSection.find(foldedSection);

  // New lines are written as the profile functions write them: the name
  // without leading blanks, '=', the value, CR LF. As above, lines that do
  // not read back as meant have the model rebuilt from the bytes.
  Line keyLine = MakeLine(std::string(TrimProfileBlanksLeft(key)) + "=" + std::string(value), "\r\n");
  bool readsBack = ReadsBackAs(keyLine.text, keyLine.ending, false, foldedKey);

  if (s == _firstSection.end()) {
    // A new section at the end of the file, with no blank line before it.
    for (auto it = _sections.rbegin(); it != _sections.rend(); ++it) {
      if (it->lines.empty()) continue;
      readsBack = Terminate(it->lines.back()) && readsBack;
      break;
    }
    Line header = MakeLine("[" + std::string(TrimProfileBlanksLeft(section)) + "]", "\r\n");
    readsBack = ReadsBackAs(header.text, header.ending, true, foldedSection) && readsBack;
    AddLine(std::move(header));
    AddLine(std::move(keyLine));
  } else {
    Section& found = _sections[s->second];
    const size_t at = KeyInsertPoint(found);
    if (at > 0) readsBack = Terminate(found.lines[at - 1]) && readsBack;
    // Only blank lines follow, none of them indexed, so no indexed line
    // moves.
    found.lines.insert(found.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(keyLine));
    if (found.lines[at].kind == LineKind::Key) IndexKey(found, at);
  }
  _tail.clear();
  if (!readsBack) Reparse();
  return true;
}

void IniDocument::ForEachLine(const std::function<void(size_t number, const IniLineInfo& line)>& visit) const {
  size_t number = 0;
  for (const Section& section : _sections) {
    for (const Line& line : section.lines) {
      IniLineInfo info;
      info.kind = line.kind;
      info.text = line.text;
      info.ending = line.ending;
      info.name = line.Name();
      info.value = line.Value();
      info.hasValue = line.hasValue;
      visit(number++, info);
    }
  }
}

// The section's index built again, after lines before its keys went.
void IniDocument::IndexKeys(Section& section) {
  section.keys.Clear();
  for (size_t i = 0; i < section.lines.size(); ++i) {
    Line& line = section.lines[i];
    line.firstOfName = false;
    if (line.kind == LineKind::Key && !line.nameLost) IndexKey(section, i);
  }
}

bool IniDocument::RemoveLines(std::vector<size_t> numbers) {
  // A GBK file that the lines left would tell UTF-8 gets these bytes back.
  const bool mayTurnUtf8 = _encoding == IniEncoding::Gbk && !_knownSections.empty();
  const std::string before = mayTurnUtf8 ? Serialize() : std::string();
  std::sort(numbers.begin(), numbers.end());
  bool removed = false;
  bool rebuild = false;  // the lines left do not read as the model says
  size_t first = 0;  // number of the section's first line
  auto next = numbers.begin();
  for (Section& section : _sections) {
    const size_t end = first + section.lines.size();
    while (next != numbers.end() && *next < first) ++next;
    if (next != numbers.end() && *next < end) {
      std::vector<Line> kept;
      kept.reserve(section.lines.size());
      for (size_t i = 0; i < section.lines.size(); ++i) {
        if (next != numbers.end() && *next == first + i) {
          // A header that goes joins its lines to the section before.
          rebuild = rebuild || section.lines[i].kind == LineKind::Header;
          while (next != numbers.end() && *next == first + i) ++next;
          continue;
        }
        kept.push_back(std::move(section.lines[i]));
      }
      section.lines = std::move(kept);
      if (!rebuild) IndexKeys(section);
      removed = true;
    }
    first = end;
  }
  if (!removed) return false;
  // A line ending in a lone CR now followed by an empty line ending in LF
  // would be one line break: "\r" "\n".
  const Line* previous = nullptr;
  for (const Section& section : _sections) {
    for (const Line& line : section.lines) {
      if (previous != nullptr && previous->ending == "\r" && line.text.empty() && !line.ending.empty() &&
          line.ending[0] == '\n') {
        rebuild = true;
      }
      previous = &line;
    }
  }
  _tail.clear();
  if (rebuild) Reparse();
  return KeepEncodingAfterRemoval(before);
}

// The bytes left by a removal must still be read in the file's encoding.
// Only a file without a mark is told by its bytes; a line that a removal
// brings to the top is in the part before the first header (a header never
// starts with a mark), and the rebuild has joined the sections by now.
bool IniDocument::KeepEncodingAfterRemoval(const std::string& before) {
  if (!_bom.empty()) return true;
  const std::vector<Line>& top = _sections[0].lines;
  if (_encoding == IniEncoding::Gbk && !top.empty() && !DetectIniForm(top[0].text, {}).mark.empty()) {
    _sections[0].lines.insert(_sections[0].lines.begin(), MakeLine("", "\r\n"));
    Reparse();
  }
  if (_knownSections.empty()) return true;
  const std::vector<std::string_view> known(_knownSections.begin(), _knownSections.end());
  if (DetectIniForm(Serialize(), known).encoding == _encoding) return true;
  if (_encoding != IniEncoding::Gbk) {
    _bom = std::string(kUtf8Mark);  // its sections no longer tell it UTF-8
    return true;
  }
  Parse(IniFormOf(before, _encoding, 0));
  return false;
}

}  // namespace qom
