// The enabled-flag file: each row's check-box flag under the row's index.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/file_system.h"
#include "tasks/task_row.h"

namespace qom {

// The flag that a number read from the file gives: the list keeps a row's
// state image in four bits, so below -1 is -1 and above 14 wraps.
int32_t FlagFromFileValue(int32_t value);

// Writes every row's flag under the key of its index, in one replacement of
// the file; keys of rows that no longer exist stay. A table of no rows
// leaves the file alone.
bool SaveEnabledFlags(FileSystem& fs, const std::string& path, const TaskRows& rows);

// The file's bytes after the same writes (the bytes of a missing file are
// empty); the same bytes when nothing changed.
std::string UpdateEnabledFlags(std::string_view fileBytes, const TaskRows& rows);
// The same from each row's flag alone, in row order.
std::string UpdateEnabledFlags(std::string_view fileBytes, std::span<const int32_t> flags);

// Sets every row's flag from the file; a missing file, key or number is 0,
// and so is every flag when the file is there but cannot be read, which the
// result tells (a table of no rows does not look at the file: Missing).
FileRead LoadEnabledFlags(FileSystem& fs, const std::string& path, TaskRows& rows);

}  // namespace qom
