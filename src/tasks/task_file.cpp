#include "tasks/task_file.h"

#include <cstdint>

namespace qom {
namespace {

constexpr size_t kFixedPart = 17;
constexpr char kRowRecord = 0;
constexpr char kColumnRecord = 1;
constexpr int32_t kNoImage = -1;

void AppendInt32(std::string& out, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((u >> shift) & 0xFF));
}

int32_t ReadInt32(std::string_view bytes, size_t at) {
  uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  return static_cast<int32_t>(u);
}

// The whole cell text is stored: the list reads a cell with room for 259
// bytes, but a cut there could split a double-byte character.
void AppendRecord(std::string& out, char kind, int32_t value, const std::string& text) {
  out.push_back(kind);
  AppendInt32(out, kNoImage);  // image
  AppendInt32(out, kNoImage);  // state image: the check box is not kept here
  AppendInt32(out, 0);         // indent
  AppendInt32(out, value);
  out += text;
  out.push_back('\0');
  out.push_back('\0');  // empty spare text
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
  size_t column = 0;  // column records since the last row record
  size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < kFixedPart) break;  // fixed part cut short
    const size_t textStart = at + kFixedPart;
    const size_t textEnd = bytes.find('\0', textStart);
    if (textEnd == std::string_view::npos) break;
    const size_t spareEnd = bytes.find('\0', textEnd + 1);
    if (spareEnd == std::string_view::npos) break;
    const std::string_view text = bytes.substr(textStart, textEnd - textStart);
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
    at = spareEnd + 1;
  }
  return rows;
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
