// Module names are upper-cased when read from the ini file while installed
// files are usually lower case, so names inside a folder are looked up
// without regard to case when the exact name is not there.
#pragma once

#include <string>

namespace quorvel::platform {

// dir + "/" + name when that exists; else the entry of dir whose name equals
// name without regard to (ASCII) case, the first in byte order when several
// do; else dir + "/" + name, which then fails to open.
std::string findFile(const std::string& dir, const std::string& name);

// Joins a folder and a name with one "/" between them (just name when dir is empty).
std::string joinPath(const std::string& dir, const std::string& name);

} // namespace quorvel::platform
