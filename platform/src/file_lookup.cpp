#include "quorvel/platform/file_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "quorvel/platform/text_case.h"

namespace quorvel::platform {

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string findFile(const std::string& dir, const std::string& name) {
    const std::string exact = joinPath(dir, name);
    struct stat st {};
    if (::stat(exact.c_str(), &st) == 0) return exact;

    DIR* folder = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!folder) return exact;
    std::vector<std::string> matches;
    while (const dirent* entry = ::readdir(folder)) {
        if (equalsNoCase(entry->d_name, name)) matches.emplace_back(entry->d_name);
    }
    ::closedir(folder);
    if (matches.empty()) return exact;
    // readdir's order is arbitrary; pick the same one every time.
    return joinPath(dir, *std::min_element(matches.begin(), matches.end()));
}

} // namespace quorvel::platform
