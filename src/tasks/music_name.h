// The name of a task's music as the user knows it. The sound library keeps
// each imported file under the time of its import followed by the file's
// own name ("20260105074512上课铃.mp3"); what the window tells the user
// leaves that stamp out.
#pragma once

#include <string>
#include <string_view>

namespace qom {

// The file name of path; for a file directly in a folder ending in
// "QOMdata\sound" (any letter case) whose name is 14 digits followed by a
// name of its own (not a bare extension), that name alone.
std::string ChosenMusicName(std::string_view path);

}  // namespace qom
