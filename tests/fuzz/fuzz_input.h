// Small helpers shared by the fuzz harnesses: splitting the fuzzer's bytes
// into a few numbers and a body, and a quiet message-box service (a harness
// must not print a line per input, nor keep every text in memory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "quorvel/platform/message_box.h"

namespace quorvel::fuzz {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    // The next n bytes as a little-endian number (missing bytes read 0).
    std::uint32_t number(unsigned n) {
        std::uint32_t value = 0;
        for (unsigned i = 0; i < n; ++i) {
            const std::uint32_t byte = m_pos < m_size ? m_data[m_pos++] : 0;
            value |= byte << (8 * i);
        }
        return value;
    }
    std::string_view rest() const {
        return {reinterpret_cast<const char*>(m_data) + m_pos, m_size - m_pos};
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

class QuietMessageBoxes final : public platform::MessageBoxService {
public:
    int show(std::string_view, unsigned flags) override {
        ++shown;
        return platform::firstButton(flags);
    }
    unsigned shown = 0;
};

// Where the file harnesses put their files: memory when the system offers
// it (every store write syncs its file, which costs milliseconds on a disk).
inline std::filesystem::path scratchFolder() {
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error)) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

// A property a harness checks failed: abort so that libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz property failed: %s\n", what);
    std::abort();
}

} // namespace quorvel::fuzz
