// What the three data files must hold, byte for byte, for a given task
// table and window, written out from their formats rather than by the
// program's own code, so that a fault there cannot hide itself here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qom::e2e {

// One task as the seven cells of the task list: enabled (always empty),
// ID, start, end, loop count, music path, volume. GBK texts.
using TaskCells = std::vector<std::string>;

// QOMdata\qomin2.ebb: per task one row record and six column records, each
// a 17-byte fixed part (kind, image -1, state image -1, indent 0, value 0)
// and the cell text and an empty spare text, both zero-terminated.
std::vector<uint8_t> TaskFileBytes(const std::vector<TaskCells>& tasks);

// An INI file of one section written key after key into an empty file.
std::vector<uint8_t> IniFileBytes(const std::string& section,
                                  const std::vector<std::pair<std::string, std::string>>& keys);

std::vector<uint8_t> BytesOf(const std::string& text);

// The data folder of a copy (its folder, GBK) as its user left it on
// closing: one ticked task of these cells. False when the folder or a file
// could not be made.
bool WriteOneTickedTask(const std::string& copyFolder, const TaskCells& task);

}  // namespace qom::e2e
