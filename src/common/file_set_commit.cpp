#include "common/file_set_commit.h"

#include <algorithm>

#include "common/ini.h"
#include "common/text.h"

// No Chinese literal here (the record's section is written as bytes), so
// the fuzz build compiles this file.

namespace qom {
namespace {

constexpr std::string_view kRecordSection = "\xb1\xa3\xb4\xe6";  // 保存
constexpr int32_t kMostRecordNames = 64;

std::string NewPath(const std::string& path) { return path + kNewFileSuffix; }

// Windows compares names without regard to the case of ASCII letters.
bool Holds(const std::vector<std::string>& names, std::string_view name) {
  return std::any_of(names.begin(), names.end(), [name](const std::string& n) { return EqualsAsciiNoCase(n, name); });
}

// A name of a file in the folder, as Windows allows it: never a path
// elsewhere, no character a name cannot hold, no blank or dot at its end,
// whole GBK characters (a trail byte may be any of 0x40-0xFE but 0x7F).
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name.back() == ' ' || name.back() == '.' || name.front() == ' ') return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (IsGbkLeadByte(c)) {
      const auto trail = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
      if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
      ++i;
      continue;
    }
    if (c < 32 || c >= 0x80 || std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

void RemoveAll(FileSystem& fs, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) fs.RemoveFile(path);
}

}  // namespace

std::string CommitRecordBytes(const std::vector<std::string>& names) {
  std::string bytes = "[" + std::string(kRecordSection) + "]\r\n";
  for (size_t i = 0; i < names.size(); ++i) bytes += IntToText(static_cast<int32_t>(i + 1)) + "=" + names[i] + "\r\n";
  return bytes;
}

std::vector<std::string> CommitRecordNames(std::string_view bytes) {
  const IniDocument record(bytes);
  std::vector<std::string> names;
  for (int32_t i = 1; i <= kMostRecordNames; ++i) {
    std::string name = record.Get(kRecordSection, IntToText(i));
    if (name.empty()) break;
    if (IsPlainFileName(name)) names.push_back(std::move(name));
  }
  return names;
}

std::vector<std::string> ReplaceFilesTogether(FileSystem& fs, const std::string& recordPath,
                                              const std::vector<FileContent>& files) {
  std::vector<std::string> all;
  for (const FileContent& file : files) all.push_back(file.path);
  if (files.empty()) return {};
  // A record left by an earlier save (a move failed) names new files that
  // this save supersedes: every file it leaves out already holds what it
  // should.
  if (!fs.RemoveFile(recordPath)) return all;
  if (files.size() == 1) return fs.ReplaceFileAtomically(files[0].path, files[0].bytes) ? std::vector<std::string>{} : all;
  // A refused file would fail its move after the record: nothing starts.
  for (const FileContent& file : files) {
    if (!fs.MayReplace(file.path)) return all;
  }
  std::vector<std::string> written;
  std::vector<std::string> names;
  for (const FileContent& file : files) {
    written.push_back(NewPath(file.path));
    if (!fs.WriteNewFile(written.back(), file.bytes)) {
      RemoveAll(fs, written);
      return all;
    }
    names.push_back(std::string(FileNameOf(file.path)));
  }
  if (!fs.ReplaceFileAtomically(recordPath, CommitRecordBytes(names))) {
    RemoveAll(fs, written);
    return all;
  }
  // From here on the new files count: a move that fails is done at the
  // next start, which finds the record.
  std::vector<std::string> failed;
  for (const FileContent& file : files) {
    if (!fs.MoveReplacing(NewPath(file.path), file.path)) failed.push_back(file.path);
  }
  if (failed.empty()) fs.RemoveFile(recordPath);  // one left behind names no new file
  return failed;
}

InterruptedCommit FinishInterruptedCommit(FileSystem& fs, const std::string& recordPath,
                                          const std::vector<std::string>& ownPaths) {
  InterruptedCommit result;
  std::string bytes;
  const FileRead read = fs.ReadFileBytes(recordPath, bytes);
  if (read == FileRead::Unreadable) {
    result.recordFound = true;
    result.recordUnreadable = true;
    return result;
  }
  result.recordFound = read == FileRead::Read;
  const std::vector<std::string> named = result.recordFound ? CommitRecordNames(bytes) : std::vector<std::string>{};
  const std::vector<std::string> present = fs.FileNamesIn(std::string(FolderOfFile(recordPath)));
  bool moved = true;
  for (const std::string& path : ownPaths) {
    const std::string name(FileNameOf(path));
    const bool hasNew = Holds(present, name + kNewFileSuffix);
    if (Holds(named, name)) {
      // Moved before the crash, or now.
      if (!hasNew || fs.MoveReplacing(NewPath(path), path)) {
        result.completed.push_back(path);
      } else {
        result.failed.push_back(path);
        moved = false;
      }
    } else if (hasNew) {
      (fs.RemoveFile(NewPath(path)) ? result.discarded : result.failed).push_back(NewPath(path));
    }
  }
  if (result.recordFound && moved && !fs.RemoveFile(recordPath)) result.failed.push_back(recordPath);
  return result;
}

}  // namespace qom
