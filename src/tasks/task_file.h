// The task file: the task table as a flat run of list-view item records.
#pragma once

#include <string>
#include <string_view>

#include "common/file_system.h"
#include "tasks/task_row.h"

namespace qom {

// Per row one row record and one column record for each further column:
// a 17-byte fixed part (kind, image, state image, indent, value) and two
// zero-terminated texts (the cell text, an empty spare text).
std::string EncodeTaskFile(const TaskRows& rows);

// Rebuilds the rows from the records. Bad data loses only what it damages:
// column records before the first row record, column records beyond the
// seventh, and a last record cut short are ignored. Rows come back not
// enabled; their flags live in the enabled-flag file.
TaskRows DecodeTaskFile(std::string_view bytes);

// Whether the bytes are a whole run of task rows: records back to back up to
// the end, each row one row record and six column records. An empty file
// is whole. Anything else (garbage, a file cut short, another program's
// file) still loads as DecodeTaskFile says, but is damaged: the caller keeps
// a copy before replacing it.
bool IsWholeTaskFile(std::string_view bytes);

// Replaces the file in one step; on failure the old file stays as it was.
bool SaveTaskFile(FileSystem& fs, const TaskRows& rows, const std::string& path);

// A missing or unreadable file gives an empty table.
TaskRows LoadTaskFile(FileSystem& fs, const std::string& path);

}  // namespace qom
