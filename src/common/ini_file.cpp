// The INI file functions: each call reads the file, and a write replaces it
// whole.
#include "common/ini.h"

#include "common/ini_blanks.h"

namespace qom {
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
