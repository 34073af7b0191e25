#include "chip_store.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace quorvel::sim {

std::string chipStateFile(const std::string& folder, std::string_view part) {
    std::string name;
    for (char c : part) {
        const bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
        name += plain ? c : '_';
    }
    if (name.empty() || name[0] == '.') name.insert(name.begin(), '_');
    return folder + "/" + name + ".bin";
}

std::optional<std::vector<std::uint8_t>> readChipState(const std::string& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return std::nullopt;
    std::vector<std::uint8_t> state;
    std::uint8_t buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) state.insert(state.end(), buffer, buffer + n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return state;
}

bool writeChipState(const std::string& folder, const std::string& file, const std::vector<std::uint8_t>& state,
                    std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    const std::string temporary = file + ".tmp" + std::to_string(::getpid());
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(state.data(), 1, state.size(), f) == state.size();
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(fileno(f)) == 0 && ok;
    if (!ok) error = std::strerror(errno);
    ok = std::fclose(f) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), file.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

} // namespace quorvel::sim
