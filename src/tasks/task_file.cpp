#include "tasks/task_file.h"

#include <cstdint>

namespace qom {
namespace {

constexpr size_t kFixedPart = 17;
constexpr char kRowRecord = 0;
constexpr char kColumnRecord = 1;
constexpr int32_t kNoImage = -1;

void PutInt32(char* at, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

int32_t ReadInt32(std::string_view bytes, size_t at) {
  uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  return static_cast<int32_t>(u);
}

// The whole cell text is stored, however long: a cut at a fixed length
// could split a double-byte character.
void AppendRecord(std::string& out, char kind, int32_t value, const std::string& text) {
  char fixed[kFixedPart];
  fixed[0] = kind;
  PutInt32(fixed + 1, kNoImage);  // image
  PutInt32(fixed + 5, kNoImage);  // state image: the check box is not kept here
  PutInt32(fixed + 9, 0);         // indent
  PutInt32(fixed + 13, value);
  out.append(fixed, kFixedPart);
  out += text;
  out.append("\0\0", 2);  // the text's zero, then an empty spare text
}

// Where the record at `at` ends (past its spare text), or npos when the
// data ends inside it.
size_t RecordEnd(std::string_view bytes, size_t at) {
  if (bytes.size() - at < kFixedPart) return std::string_view::npos;  // fixed part cut short
  const size_t textEnd = bytes.find('\0', at + kFixedPart);
  if (textEnd == std::string_view::npos) return textEnd;
  const size_t spareEnd = bytes.find('\0', textEnd + 1);
  return spareEnd == std::string_view::npos ? spareEnd : spareEnd + 1;
}

}  // namespace

std::string EncodeTaskFile(const TaskRows& rows) {
  size_t size = 0;
  for (const TaskRow& row : rows) {
    for (const std::string& cell : row.cells) size += kFixedPart + cell.size() + 2;
  }
  std::string out;
  out.reserve(size);
  for (const TaskRow& row : rows) {
    AppendRecord(out, kRowRecord, row.value, row.cells[0]);
    for (size_t c = 1; c < row.cells.size(); ++c) AppendRecord(out, kColumnRecord, 0, row.cells[c]);
  }
  return out;
}

TaskRows DecodeTaskFile(std::string_view bytes) {
  TaskRows rows;
  rows.reserve(bytes.size() / (kFixedPart + 2) / kColumnCount);  // a well-formed file's row count at most
  size_t column = 0;  // column records since the last row record
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t end = RecordEnd(bytes, at);
    if (end == std::string_view::npos) break;
    const size_t textStart = at + kFixedPart;
    const std::string_view text = bytes.substr(textStart, bytes.find('\0', textStart) - textStart);
    if (bytes[at] == kRowRecord) {
      TaskRow row;  // not enabled: state image 1
      row.value = ReadInt32(bytes, at + 13);
      row.cells[0] = std::string(text);
      rows.push_back(std::move(row));
      column = 0;
    } else {
      ++column;
      if (!rows.empty() && column < static_cast<size_t>(kColumnCount)) {
        rows.back().cells[column] = std::string(text);
      }
    }
    at = end;
  }
  return rows;
}

bool IsWholeTaskFile(std::string_view bytes) {
  size_t records = 0;
  for (size_t at = 0; at < bytes.size(); ++records) {
    // Every seventh record, from the first, starts a row; no other does.
    if ((bytes[at] == kRowRecord) != (records % kColumnCount == 0)) return false;
    at = RecordEnd(bytes, at);
    if (at == std::string_view::npos) return false;
  }
  return records % kColumnCount == 0;
}

bool SaveTaskFile(FileSystem& fs, const TaskRows& rows, const std::string& path) {
  return fs.ReplaceFileAtomically(path, EncodeTaskFile(rows));
}

TaskRows LoadTaskFile(FileSystem& fs, const std::string& path) {
  std::string bytes;
  if (path.empty() || !fs.ReadWholeFile(path, bytes)) return {};
  return DecodeTaskFile(bytes);
}

}  // namespace qom
