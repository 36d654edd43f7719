// The Task Scheduler definition that starts the program at every logon.
#pragma once

#include <string>
#include <string_view>

namespace qom {

// Task XML (GBK text) that runs exePath with workingDirectory as its
// current folder when any user logs on, elevated without a prompt. Empty
// when a text holds a character that XML cannot carry.
std::string StartupTaskXml(std::string_view exePath, std::string_view workingDirectory);

}  // namespace qom
