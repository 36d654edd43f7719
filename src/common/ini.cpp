#include "common/ini.h"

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

// Arguments reach the profile functions as C strings.
std::string_view CutAtZeroByte(std::string_view s) { return s.substr(0, s.find('\0')); }

// Section and key names match without regard to the case of ASCII letters.
std::string Fold(std::string_view s) { return AsciiLower(s); }

// The same in a buffer used again, where a key list folds name after name.
void FoldInPlace(std::string& s) {
  for (size_t i = 0; i < s.size(); i += GbkCharLength(s, i)) s[i] = AsciiLowerChar(s[i]);
}

// The same folding, byte by byte as it happens: a letter is folded only
// where a character starts. Folding twice folds nothing more, so a folded
// name hashes and compares as the name it came from.
template <typename Visit>
void ForEachFoldedByte(std::string_view s, Visit visit) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = GbkCharLength(s, i);
    const char c = s[i];
    visit(AsciiLowerChar(c));
    if (n == 2) visit(s[i + 1]);
    i += n;
  }
}

// FNV-1a over the folded bytes, its high bits then mixed into the low ones
// that pick a slot (names like "17" and "18" differ only in low bits).
uint32_t FoldedHash(std::string_view s) {
  uint64_t h = 14695981039346656037ULL;
  ForEachFoldedByte(s, [&](char c) { h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL; });
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  return static_cast<uint32_t>(h);
}

bool FoldsTo(std::string_view name, std::string_view folded) {
  if (name.size() != folded.size()) return false;
  size_t i = 0;
  bool same = true;
  ForEachFoldedByte(name, [&](char c) { same = same && c == folded[i++]; });
  return same;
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

std::vector<RawLine> SplitLines(std::string_view bytes) {
  std::vector<RawLine> lines;
  for (size_t start = 0; start < bytes.size();) {
    lines.push_back(LineAt(bytes, start));
    start += lines.back().text.size() + lines.back().ending.size();
  }
  return lines;
}

// The value as the read function hands it out: one pair of matching quotes
// around it is removed, then it is cut to what fits the caller's buffer. The
// buffer is counted in characters first and then in bytes, and a character
// that does not fit whole is left out, as the conversion back to the code
// page does.
std::string_view ValueAsRead(std::string_view v) {
  constexpr size_t kRoom = kIniValueLimit + 1;
  if (v.size() <= kIniValueLimit) {
    // Fits whole, in characters and in bytes: only the quotes can go, and
    // they are single bytes, so the last character must start at the last
    // byte.
    size_t last = 0;  // start of the last character
    size_t chars = 0;
    for (size_t i = 0; i < v.size(); i += GbkCharLength(v, i), ++chars) last = i;
    const bool quoted = chars >= 2 && (v[0] == '\'' || v[0] == '"') && last == v.size() - 1 && v.back() == v[0];
    return quoted ? v.substr(1, v.size() - 2) : v;
  }
  std::vector<size_t> starts;  // offset of every character, then the end
  for (size_t i = 0; i < v.size(); i += GbkCharLength(v, i)) starts.push_back(i);
  starts.push_back(v.size());
  const size_t chars = starts.size() - 1;

  const bool quoted = chars >= 2 && (v[0] == '\'' || v[0] == '"') &&
                      starts[chars] - starts[chars - 1] == 1 && v.back() == v[0];
  const size_t first = quoted ? 1 : 0;
  const size_t remaining = chars - first;
  size_t count = remaining < kRoom - 1 ? remaining : kRoom - 1;
  // The closing quote is dropped only when the whole value fitted, and then
  // the last character copied goes, whatever it is.
  if (quoted && kRoom >= remaining) --count;

  size_t last = first + count;
  while (last > first && starts[last] - starts[first] > kIniValueLimit) --last;
  return v.substr(starts[first], starts[last] - starts[first]);
}

}  // namespace

IniDocument::IniDocument(std::string_view bytes, IniSectionNames knownSections) {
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

std::vector<IniTextLine> IniDocument::DecodeLines(std::string_view bytes) const {
  if (_encoding != IniEncoding::Gbk) return DecodeUnicodeIniLines(_encoding, bytes);
  std::vector<IniTextLine> lines;
  for (const RawLine& raw : SplitLines(bytes)) lines.push_back({std::string(raw.text), std::string(raw.ending), {}, {}});
  return lines;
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
  ReserveKeys(_sections.back(), counts[0]);
  _lineCounts = std::move(counts);
}

// A name with a character GBK lacks is no name that can be asked for.
void IniDocument::AppendLine(Line line) {
  if (line.kind == LineKind::Header) {
    if (!line.nameLost) _firstSection.emplace(Fold(line.Name()), _sections.size());
    Section section;
    if (_sections.size() < _lineCounts.size()) {
      section.lines.reserve(_lineCounts[_sections.size()]);
      ReserveKeys(section, _lineCounts[_sections.size()]);
    }
    section.lines.push_back(std::move(line));
    _sections.push_back(std::move(section));
    return;
  }
  _sections.back().lines.push_back(std::move(line));
}

// Room for this many keys with the index at most half full.
void IniDocument::ReserveKeys(Section& section, size_t keys) {
  if (keys <= section.keySlots.size() / 2) return;
  size_t size = 16;
  while (size / 2 < keys) size *= 2;
  if (size <= section.keySlots.size()) return;
  std::vector<KeySlot> slots(size);
  for (const KeySlot& slot : section.keySlots) {
    if (slot.line == kNoLine) continue;
    size_t at = slot.hash & (size - 1);
    while (slots[at].line != kNoLine) at = (at + 1) & (size - 1);
    slots[at] = slot;
  }
  section.keySlots = std::move(slots);
}

size_t IniDocument::FindKey(const Section& section, std::string_view foldedName) {
  if (section.keySlots.empty()) return kNoLine;
  const size_t mask = section.keySlots.size() - 1;
  const uint32_t hash = FoldedHash(foldedName);
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const KeySlot& slot = section.keySlots[at];
    if (slot.line == kNoLine) return kNoLine;
    if (slot.hash == hash && FoldsTo(section.lines[slot.line].Name(), foldedName)) return slot.line;
  }
}

// The key line becomes the one its name finds, unless an earlier line has
// the name.
void IniDocument::IndexKey(Section& section, size_t line) {
  Line& key = section.lines[line];
  ReserveKeys(section, section.keyCount + 1);
  const size_t mask = section.keySlots.size() - 1;
  const uint32_t hash = FoldedHash(key.Name());
  size_t at = hash & mask;
  for (; section.keySlots[at].line != kNoLine; at = (at + 1) & mask) {
    const KeySlot& slot = section.keySlots[at];
    if (slot.hash == hash && FoldsTo(key.Name(), Fold(section.lines[slot.line].Name()))) return;
  }
  section.keySlots[at] = {hash, static_cast<uint32_t>(line)};
  ++section.keyCount;
  key.firstOfName = true;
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
  if (at == kNoLine) return {};
  const Line& line = found->lines[at];
  return line.hasValue ? std::string(ValueAsRead(line.Value())) : std::string();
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
    visit(folded, line.hasValue ? ValueAsRead(line.Value()) : std::string_view());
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

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  section = CutAtZeroByte(section);
  key = CutAtZeroByte(key);
  value = TrimProfileBlanksLeft(CutAtZeroByte(value));
  const std::string foldedSection = Fold(TrimProfileBlanks(section));
  const std::string foldedKey = Fold(TrimProfileBlanks(key));
  if (foldedSection.empty() || foldedKey.empty()) return false;

  const auto s = _firstSection.find(foldedSection);
  // A key that is there already, with this value: nothing to write (looked
  // at first, since a save mostly writes what the file holds).
  Line* existing = nullptr;
  if (s != _firstSection.end()) {
    Section& found = _sections[s->second];
    const size_t at = FindKey(found, foldedKey);
    if (at != kNoLine) existing = &found.lines[at];
  }
  if (existing != nullptr && existing->hasValue && existing->Value() == value) return false;

  // When a line we wrote does not read back as meant (a name holding '=' or
  // a line break, a value ending in a lead byte that takes the CR with it),
  // the model is rebuilt from the bytes, which are right either way.
  bool readsBack = true;
  if (existing != nullptr) {
    // In place, under the name as the file spells it.
    Line& line = *existing;
    line = MakeLine(std::string(line.Name()) + "=" + std::string(value), std::move(line.ending));
    line.firstOfName = true;  // the same name, or the model is rebuilt below
    readsBack = ReadsBackAs(line.text, line.ending, false, foldedKey);
    _tail.clear();
    if (!readsBack) Reparse();
    return true;
  }

  // New lines are written as the profile functions write them: the name
  // without leading blanks, '=', the value, CR LF.
  Line keyLine = MakeLine(std::string(TrimProfileBlanksLeft(key)) + "=" + std::string(value), "\r\n");
  readsBack = ReadsBackAs(keyLine.text, keyLine.ending, false, foldedKey);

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

namespace {

// The program's INI helpers drop leading characters with codes 1 to 32
// (blanks and control characters) from every name.
std::string_view StripLeadingControls(std::string_view s) {
  s = CutAtZeroByte(s);
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) >= 1 && static_cast<unsigned char>(s[i]) <= 32) ++i;
  return s.substr(i);
}

// A missing file is an empty one; an unreadable one gives an empty document
// too, and the caller keeps its hands off the file.
FileRead LoadDocument(FileSystem& fs, const std::string& file, IniDocument& doc, IniSectionNames knownSections) {
  std::string bytes;
  const FileRead read = fs.ReadFileBytes(file, bytes);
  if (read != FileRead::Read) bytes.clear();
  doc = IniDocument(bytes, knownSections);
  return read;
}

}  // namespace

FileRead IniLoad(FileSystem& fs, std::string_view file, IniDocument& doc, IniSectionNames knownSections) {
  doc = IniDocument();
  file = StripLeadingControls(file);
  if (file.empty()) return FileRead::Missing;
  return LoadDocument(fs, std::string(file), doc, knownSections);
}

std::string IniRead(FileSystem& fs, std::string_view file, std::string_view section,
                    std::string_view key) {
  return IniReadAll(fs, file, {IniKey{std::string(section), std::string(key)}})[0];
}

std::vector<std::string> IniReadAll(FileSystem& fs, std::string_view file, const std::vector<IniKey>& keys,
                                    FileRead* read, IniSectionNames knownSections) {
  std::vector<std::string> values(keys.size());
  if (read != nullptr) *read = FileRead::Missing;
  file = StripLeadingControls(file);
  if (file.empty()) return values;
  IniDocument doc;
  bool loaded = false;
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string_view section = StripLeadingControls(keys[i].section);
    const std::string_view key = StripLeadingControls(keys[i].key);
    if (section.empty() || key.empty()) continue;  // the file is not even opened
    if (!loaded) {
      const FileRead outcome = LoadDocument(fs, std::string(file), doc, knownSections);
      if (read != nullptr) *read = outcome;
      loaded = true;
    }
    values[i] = doc.Get(section, key);
  }
  return values;
}

bool IniWrite(FileSystem& fs, std::string_view file, std::string_view section,
              std::string_view key, std::string_view value) {
  return IniWriteAll(fs, file, {IniEntry{std::string(section), std::string(key), std::string(value)}});
}

bool IniWriteAll(FileSystem& fs, std::string_view file, const std::vector<IniEntry>& entries,
                 IniSectionNames knownSections) {
  file = StripLeadingControls(file);
  if (file.empty()) return false;
  const std::string path(file);
  IniDocument doc;
  bool loaded = false;
  bool changed = false;
  bool allWritten = true;
  for (const IniEntry& e : entries) {
    const std::string_view section = StripLeadingControls(e.section);
    const std::string_view key = StripLeadingControls(e.key);
    if (section.empty() || key.empty()) {
      allWritten = false;
      continue;
    }
    if (!loaded) {
      if (LoadDocument(fs, path, doc, knownSections) == FileRead::Unreadable) return false;
      loaded = true;
    }
    changed = doc.Set(section, key, e.value) || changed;
  }
  if (!changed) return allWritten;
  return fs.ReplaceFileAtomically(path, doc.Serialize()) && allWritten;
}

}  // namespace qom
