#include "program/start_at_boot.h"

#include <string>

#include "common/text.h"
#include "program/startup_task_xml.h"

namespace qom {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Windows compares file names without regard to case, which also covers the
// letters that GBK holds as two bytes: full-width Latin, Greek, Cyrillic and
// the Roman numerals. A trail byte may look like an ASCII letter, so it is
// only folded together with its lead byte. Unlike AsciiLower, which INI and
// data-file names need, this also folds those double-byte letters, since an
// executable's folder may be named with them.
std::string FoldCase(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsGbkLeadByte(c) && i + 1 < text.size()) {
      auto trail = static_cast<unsigned char>(text[++i]);
      if (c == 0xA3 && trail >= 0xE1 && trail <= 0xFA) trail -= 0x20;       // ａ-ｚ
      else if (c == 0xA6 && trail >= 0xC1 && trail <= 0xD8) trail -= 0x20;  // α-ω
      else if (c == 0xA7 && trail >= 0xD1 && trail <= 0xF1) trail -= 0x30;  // а-я
      else if (c == 0xA2 && trail >= 0xA1 && trail <= 0xAA) trail += 0x50;  // ⅰ-ⅹ
      folded += static_cast<char>(c);
      folded += static_cast<char>(trail);
    } else {
      folded += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
    }
  }
  return folded;
}

}  // namespace

// A quoted program path ends at its closing quote. An unquoted one may
// itself hold blanks (Windows tries the longer readings too), so it names
// the executable when the line is that path, alone or followed by a blank
// and the arguments.
bool RunValueNamesExecutable(std::string_view commandLine, std::string_view exePath) {
  const std::string exe = FoldCase(TrimBlanks(exePath));
  if (exe.empty()) return false;
  std::string_view line = TrimBlanks(commandLine);
  if (!line.empty() && line.front() == '"') {
    line.remove_prefix(1);
    const size_t close = line.find('"');
    if (close == std::string_view::npos) return false;  // a torn line runs nothing
    const std::string_view rest = line.substr(close + 1);
    if (!rest.empty() && !IsBlank(rest.front())) return false;
    return FoldCase(line.substr(0, close)) == exe;
  }
  const std::string folded = FoldCase(line);
  if (folded.size() < exe.size() || folded.compare(0, exe.size(), exe) != 0) return false;
  return folded.size() == exe.size() || IsBlank(folded[exe.size()]);
}

// Runs at start-up after the check boxes are restored, and after every
// click on the box. Nothing is reported: when the program lacks the rights,
// the box still shows the user's choice.
void SyncStartAtBoot(bool boxTicked, StartupRegistration& registration,
                     std::string_view exePath, std::string_view runDirectory) {
  // Windows blocks Run entries of programs that require elevation, so a
  // value left by an earlier version of this copy can only fail: it goes in
  // every case. A value that starts a copy in another folder is that
  // copy's, and stays.
  registration.DeleteLegacyRunValue(exePath);

  if (!boxTicked) {
    registration.DeleteTask();
    return;
  }
  // An existing task is not compared with ours: a copy of the program in
  // another folder keeps its registration until the box is cleared.
  if (registration.TaskExists()) return;

  const std::string xml = StartupTaskXml(exePath, runDirectory);
  if (!xml.empty()) registration.CreateTask(xml);
}

}  // namespace qom
