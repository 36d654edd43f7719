// A folder's entries, listed once, for the start-up's existence answers.
#pragma once

#include <memory>
#include <string>

#include "program/path_existence.h"

namespace qom {

// Null when the folder cannot be listed for another reason than not being there.
std::unique_ptr<FolderNames> ListFolderNames(const std::string& folder);

}  // namespace qom
