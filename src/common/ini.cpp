#include "common/ini.h"

#include <utility>

#include "common/text.h"

// The profile functions decode the whole file from the ANSI code page before
// they look at it, so every scan below steps over double-byte characters
// whole: a lead byte takes the next byte with it, whatever that byte is
// (that is also what the decoder does with a broken pair). A ']' or an ASCII
// letter that is the second byte of a character is neither.
//
// This file holds no Chinese literal and needs nothing from text.cpp, so the
// fuzzer (clang, which cannot compile GBK literals) builds it on its own.

namespace qom {
namespace {

// The profile functions' blanks: tab, line feed, vertical tab, form feed,
// carriage return, the DOS end-of-file mark and the space. The full-width
// blank is not one of them.
bool IsProfileBlank(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 0x09 && u <= 0x0D) || u == 0x1A || u == 0x20;
}

std::string_view TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsProfileBlank(s[i])) ++i;
  return s.substr(i);
}

std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  size_t end = 0;  // end of the last character that is not a blank
  for (size_t i = 0; i < s.size();) {
    const size_t n = GbkCharLength(s, i);
    if (n == 2 || !IsProfileBlank(s[i])) end = i + n;
    i += n;
  }
  return s.substr(0, end);
}

// Names and values read from the file end at a zero character.
std::string_view CutAtZeroChar(std::string_view s) {
  for (size_t i = 0; i < s.size(); i += GbkCharLength(s, i)) {
    if (s[i] == '\0') return s.substr(0, i);
  }
  return s;
}

// Arguments reach the profile functions as C strings.
std::string_view CutAtZeroByte(std::string_view s) { return s.substr(0, s.find('\0')); }

// Section and key names match without regard to the case of ASCII letters.
std::string Fold(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i < out.size(); i += GbkCharLength(out, i)) {
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
  }
  return out;
}

struct RawLine {
  std::string_view text;
  std::string_view ending;
};

std::vector<RawLine> SplitLines(std::string_view bytes) {
  std::vector<RawLine> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      const size_t n = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
      lines.push_back({bytes.substr(start, i - start), bytes.substr(i, n)});
      i += n;
      start = i;
    } else {
      i += GbkCharLength(bytes, i);
    }
  }
  if (start < bytes.size()) lines.push_back({bytes.substr(start), {}});
  return lines;
}

// The value as the read function hands it out: one pair of matching quotes
// around it is removed, then it is cut to what fits the caller's buffer. The
// buffer is counted in characters first and then in bytes, and a character
// that does not fit whole is left out, as the conversion back to the code
// page does.
std::string ValueAsRead(std::string_view v) {
  constexpr size_t kRoom = kIniValueLimit + 1;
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
  return std::string(v.substr(starts[first], starts[last] - starts[first]));
}

}  // namespace

IniDocument::IniDocument(std::string_view bytes) { Parse(bytes); }

void IniDocument::Parse(std::string_view bytes) {
  _bom.clear();
  _sections.clear();
  _firstSection.clear();
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {  // a UTF-8 mark is kept but is no part of a line
    _bom = std::string(bytes.substr(0, 3));
    bytes.remove_prefix(3);
  }
  _sections.emplace_back();
  for (const RawLine& raw : SplitLines(bytes)) AddLine(MakeLine(std::string(raw.text), std::string(raw.ending)));
}

namespace {

// What one line is to the profile functions.
struct LineMeaning {
  bool blank = true;
  bool header = false;
  std::string_view name;
  std::string_view value;
  bool hasValue = false;
};

LineMeaning Classify(std::string_view text) {
  LineMeaning m;
  const std::string_view t = Trim(text);
  if (t.empty()) return m;
  m.blank = false;
  if (t[0] == '[') {
    size_t close = std::string_view::npos;  // the last ']' of the line
    for (size_t i = 1; i < t.size(); i += GbkCharLength(t, i)) {
      if (t[i] == ']') close = i;
    }
    if (close != std::string_view::npos) {
      m.header = true;
      m.name = CutAtZeroChar(Trim(t.substr(1, close - 1)));
      return m;
    }
  }
  for (size_t i = 0; i < t.size(); i += GbkCharLength(t, i)) {
    if (t[i] == '=') {
      m.name = CutAtZeroChar(Trim(t.substr(0, i)));
      m.value = CutAtZeroChar(TrimLeft(t.substr(i + 1)));
      m.hasValue = true;
      return m;
    }
  }
  m.name = CutAtZeroChar(t);
  return m;
}

}  // namespace

IniDocument::Line IniDocument::MakeLine(std::string text, std::string ending) {
  const LineMeaning m = Classify(text);
  Line line;
  line.kind = m.header ? LineKind::Header : m.blank ? LineKind::Blank : LineKind::Key;
  line.name = std::string(m.name);
  line.value = std::string(m.value);
  line.hasValue = m.hasValue;
  line.text = std::move(text);
  line.ending = std::move(ending);
  return line;
}

void IniDocument::AddLine(Line line) {
  if (line.kind == LineKind::Header) {
    _firstSection.emplace(Fold(line.name), _sections.size());
    Section section;
    section.lines.push_back(std::move(line));
    _sections.push_back(std::move(section));
    return;
  }
  Section& section = _sections.back();
  if (line.kind == LineKind::Key) section.firstKey.emplace(Fold(line.name), section.lines.size());
  section.lines.push_back(std::move(line));
}

void IniDocument::Reparse() {
  const std::string bytes = Serialize();
  Parse(bytes);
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
      out += l.text;
      out += l.ending;
    }
  }
  return out;
}

std::string IniDocument::Get(std::string_view section, std::string_view key) const {
  const std::string_view sectionName = Trim(CutAtZeroByte(section));
  const std::string_view keyName = Trim(CutAtZeroByte(key));
  if (sectionName.empty() || keyName.empty()) return {};
  const auto s = _firstSection.find(Fold(sectionName));
  if (s == _firstSection.end()) return {};
  const Section& found = _sections[s->second];
  const auto k = found.firstKey.find(Fold(keyName));
  if (k == found.firstKey.end()) return {};
  const Line& line = found.lines[k->second];
  return line.hasValue ? ValueAsRead(line.value) : std::string();
}

namespace {

// Whether a line that we wrote reads back as exactly this one line with this
// meaning. It may not: a name can hold '=' or line breaks, a value can end in
// a lead byte that takes the line break with it.
bool ReadsBackAs(std::string_view text, std::string_view ending, bool header,
                 std::string_view foldedName) {
  const std::string bytes = std::string(text) + std::string(ending);
  const std::vector<RawLine> lines = SplitLines(bytes);
  if (lines.size() != 1 || lines[0].text != text || lines[0].ending != ending) return false;
  const LineMeaning m = Classify(text);
  return !m.blank && m.header == header && Fold(m.name) == foldedName;
}

}  // namespace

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
bool IniDocument::Terminate(Line& line) {
  if (!line.ending.empty()) return true;
  line.ending = "\r\n";
  return line.kind == LineKind::Blank ||
         ReadsBackAs(line.text, line.ending, line.kind == LineKind::Header, Fold(line.name));
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  section = CutAtZeroByte(section);
  key = CutAtZeroByte(key);
  value = TrimLeft(CutAtZeroByte(value));
  const std::string foldedSection = Fold(Trim(section));
  const std::string foldedKey = Fold(Trim(key));
  if (foldedSection.empty() || foldedKey.empty()) return false;

  // New lines are written as the profile functions write them: the name
  // without leading blanks, '=', the value, CR LF.
  Line keyLine = MakeLine(std::string(TrimLeft(key)) + "=" + std::string(value), "\r\n");
  // When a line we wrote does not read back as meant (a name holding '=' or
  // a line break, a value ending in a lead byte that takes the CR with it),
  // the model is rebuilt from the bytes, which are right either way.
  bool readsBack = ReadsBackAs(keyLine.text, keyLine.ending, false, foldedKey);

  const auto s = _firstSection.find(foldedSection);
  if (s == _firstSection.end()) {
    // A new section at the end of the file, with no blank line before it.
    for (auto it = _sections.rbegin(); it != _sections.rend(); ++it) {
      if (it->lines.empty()) continue;
      readsBack = Terminate(it->lines.back()) && readsBack;
      break;
    }
    Line header = MakeLine("[" + std::string(TrimLeft(section)) + "]", "\r\n");
    readsBack = ReadsBackAs(header.text, header.ending, true, foldedSection) && readsBack;
    AddLine(std::move(header));
    AddLine(std::move(keyLine));
  } else {
    Section& found = _sections[s->second];
    const auto k = found.firstKey.find(foldedKey);
    if (k != found.firstKey.end()) {
      // In place, under the name as the file spells it.
      Line& line = found.lines[k->second];
      if (line.hasValue && line.value == value) return false;
      line = MakeLine(line.name + "=" + std::string(value), std::move(line.ending));
      readsBack = ReadsBackAs(line.text, line.ending, false, foldedKey);
    } else {
      const size_t at = KeyInsertPoint(found);
      if (at > 0) readsBack = Terminate(found.lines[at - 1]) && readsBack;
      found.firstKey.emplace(foldedKey, at);
      found.lines.insert(found.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(keyLine));
    }
  }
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

IniDocument LoadDocument(FileSystem& fs, const std::string& file) {
  std::string bytes;
  if (!fs.ReadWholeFile(file, bytes)) bytes.clear();  // missing: an empty file
  return IniDocument(bytes);
}

}  // namespace

std::string IniRead(FileSystem& fs, std::string_view file, std::string_view section,
                    std::string_view key) {
  return IniReadAll(fs, file, {IniKey{std::string(section), std::string(key)}})[0];
}

std::vector<std::string> IniReadAll(FileSystem& fs, std::string_view file, const std::vector<IniKey>& keys) {
  std::vector<std::string> values(keys.size());
  file = StripLeadingControls(file);
  if (file.empty()) return values;
  IniDocument doc;
  bool loaded = false;
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string_view section = StripLeadingControls(keys[i].section);
    const std::string_view key = StripLeadingControls(keys[i].key);
    if (section.empty() || key.empty()) continue;  // the file is not even opened
    if (!loaded) {
      doc = LoadDocument(fs, std::string(file));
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

bool IniWriteAll(FileSystem& fs, std::string_view file, const std::vector<IniEntry>& entries) {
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
      doc = LoadDocument(fs, path);
      loaded = true;
    }
    changed = doc.Set(section, key, e.value) || changed;
  }
  if (!changed) return allWritten;
  return fs.ReplaceFileAtomically(path, doc.Serialize()) && allWritten;
}

}  // namespace qom
