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

size_t RecordSize(const std::string& text) { return kFixedPart + text.size() + 2; }

// The whole cell text is stored, however long: a cut at a fixed length
// could split a double-byte character. Writes RecordSize(text) bytes at
// `at`, into a buffer sized for the whole file beforehand.
char* PutRecord(char* at, char kind, int32_t value, const std::string& text) {
  at[0] = kind;
  PutInt32(at + 1, kNoImage);  // image
  PutInt32(at + 5, kNoImage);  // state image: the check box is not kept here
  PutInt32(at + 9, 0);         // indent
  PutInt32(at + 13, value);
  at += kFixedPart;
  text.copy(at, text.size());
  at += text.size();
  *at++ = '\0';  // the text's zero, then an empty spare text
  *at++ = '\0';
  return at;
}

// Where the record at `at` has its text's zero and where it ends (past its
// spare text); npos for both when the data ends inside it.
struct RecordBounds {
  size_t textEnd = std::string_view::npos;
  size_t end = std::string_view::npos;
};

RecordBounds FindRecord(std::string_view bytes, size_t at) {
  if (bytes.size() - at < kFixedPart) return {};  // fixed part cut short
  const size_t textEnd = bytes.find('\0', at + kFixedPart);
  if (textEnd == std::string_view::npos) return {};
  const size_t spareEnd = bytes.find('\0', textEnd + 1);
  if (spareEnd == std::string_view::npos) return {};
  return {textEnd, spareEnd + 1};
}

}  // namespace

std::string EncodeTaskFile(const TaskRows& rows) {
  size_t size = 0;
  for (const TaskRow& row : rows) {
    for (const std::string& cell : row.cells) size += RecordSize(cell);
  }
  std::string out(size, '\0');
  char* at = out.data();
  for (const TaskRow& row : rows) {
    at = PutRecord(at, kRowRecord, row.value, row.cells[0]);
    for (size_t c = 1; c < row.cells.size(); ++c) at = PutRecord(at, kColumnRecord, 0, row.cells[c]);
  }
  return out;
}

TaskRows DecodeTaskFile(std::string_view bytes) {
  TaskRows rows;
  rows.reserve(bytes.size() / (kFixedPart + 2) / kColumnCount);  // a well-formed file's row count at most
  size_t column = 0;  // column records since the last row record
  size_t at = 0;
  while (at < bytes.size()) {
    const RecordBounds record = FindRecord(bytes, at);
    if (record.end == std::string_view::npos) break;
    const size_t textStart = at + kFixedPart;
    const std::string_view text = bytes.substr(textStart, record.textEnd - textStart);
    if (bytes[at] == kRowRecord) {
      TaskRow& row = rows.emplace_back();  // not enabled: state image 1
      row.value = ReadInt32(bytes, at + 13);
      row.cells[0].assign(text);
      column = 0;
    } else {
      ++column;
      if (!rows.empty() && column < static_cast<size_t>(kColumnCount)) rows.back().cells[column].assign(text);
    }
    at = record.end;
  }
  return rows;
}

bool IsWholeTaskFile(std::string_view bytes) {
  size_t records = 0;
  for (size_t at = 0; at < bytes.size(); ++records) {
    // Every seventh record, from the first, starts a row; no other does.
    if ((bytes[at] == kRowRecord) != (records % kColumnCount == 0)) return false;
    at = FindRecord(bytes, at).end;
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
