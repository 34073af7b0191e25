// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvel::testing {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(std::string_view name) const { return m_path + "/" + std::string(name); }

    // Writes text to <folder>/name (creating sub-folders) and returns the path.
    std::string write(std::string_view name, std::string_view text) const {
        const std::string target = file(name);
        std::filesystem::create_directories(std::filesystem::path(target).parent_path());
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out << text;
        return target;
    }
    // <folder>/name becomes a symbolic link to target (so dlopen sees the
    // same library instance as a direct load of target).
    std::string link(std::string_view name, const std::string& target) const {
        const std::string where = file(name);
        std::filesystem::create_directories(std::filesystem::path(where).parent_path());
        std::filesystem::create_symlink(target, where);
        return where;
    }
    std::string read(std::string_view name) const {
        std::ifstream in(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string m_path;
};

} // namespace quorvel::testing
