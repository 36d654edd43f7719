/*
 * Builds the bytes of a task file and of one-section INI files in memory, and writes one of each
 * into the data folder of a copy. The builders touch no disk, so their result can also be compared
 * with a file that the program wrote.
 */
#include "support/data_files.h"

#include <windows.h>

#include "audio_fixtures_win.h"
#include "common/gbk_literals.h"
#include "common/gbk_win.h"

namespace qom::e2e {
namespace {

// The lowest byte goes first: 258 becomes 02 01 00 00, and -1 becomes FF FF FF FF.
void PutInt32(std::vector<uint8_t>& bytes, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void PutRecord(std::vector<uint8_t>& bytes, uint8_t kind, const std::string& text) {
  bytes.push_back(kind);
  PutInt32(bytes, -1);  // image
  PutInt32(bytes, -1);  // state image
  PutInt32(bytes, 0);   // indent
  PutInt32(bytes, 0);   // value
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.push_back(0);
  bytes.push_back(0);  // empty spare text
}

}  // namespace

std::vector<uint8_t> TaskFileBytes(const std::vector<TaskCells>& tasks) {
  std::vector<uint8_t> bytes;
  for (const TaskCells& cells : tasks) {
    // The first cell opens the row with kind 0 and the others follow with kind 1, so cell order
    // matters.
    for (size_t column = 0; column < cells.size(); ++column) PutRecord(bytes, column == 0 ? 0 : 1, cells[column]);
  }
  return bytes;
}

std::vector<uint8_t> IniFileBytes(const std::string& section,
                                  const std::vector<std::pair<std::string, std::string>>& keys) {
  std::string text = "[" + section + "]\r\n";
  for (const auto& [key, value] : keys) text += key + "=" + value + "\r\n";
  return BytesOf(text);
}

std::vector<uint8_t> BytesOf(const std::string& text) { return {text.begin(), text.end()}; }

bool WriteOneTickedTask(const std::string& copyFolder, const TaskCells& task) {
  const std::string data = copyFolder + "\\QOMdata";
  // The copy may have its folder already, with the settings it starts with.
  const bool folder = CreateDirectoryW(WidenGbk(data).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
  // Stops at the first failure, so false can leave the folder or the first file behind.
  return folder &&
         test::WriteWholeFile(data + "\\qomin2.ebb", TaskFileBytes({task})) &&
         test::WriteWholeFile(data + "\\qomin3.ini", IniFileBytes("列表框单选", {{"0", "1"}}));
}

}  // namespace qom::e2e
