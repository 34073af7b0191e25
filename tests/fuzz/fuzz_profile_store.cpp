// The profile store over arbitrary file contents: every key the file seems
// to hold is read as text and number, then a write (plain and in
// a batch) must read back as written, and a key of another section must keep
// its value.
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "quorvel/platform/profile.h"

using namespace quorvel;

namespace {

const std::string& iniPath() {
    static const std::string path =
        (fuzz::scratchFolder() / ("quorvel-fuzz-profile-" + std::to_string(getpid()) + ".ini")).string();
    return path;
}

// The (section, key) pairs the file seems to hold: "[name]" lines and the
// "key=" lines below them, as a reader of the file would see them.
using Pairs = std::vector<std::pair<std::string, std::string>>;
void pairsIn(std::string_view text, Pairs& pairs) {
    std::string section;
    std::size_t start = 0;
    while (start < text.size() && pairs.size() < 32) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.front() == '[') {
            const std::size_t close = line.find(']');
            section = line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1);
        } else if (const std::size_t eq = line.find('='); eq != std::string_view::npos) {
            pairs.emplace_back(section, line.substr(0, eq));
        }
        start = end + 1;
    }
}

// A word the store must accept as a section or key name: letters and digits.
std::string word(fuzz::Input& in, const char* fallback) {
    std::string out;
    const unsigned length = in.number(1) % 16;
    for (unsigned i = 0; i < length; ++i) {
        const char c = char(in.number(1));
        if (std::isalnum(static_cast<unsigned char>(c))) out += c;
    }
    return out.empty() ? fallback : out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    // A few leading bytes choose the write; the rest is the file.
    const std::string section = word(in, "main");
    const std::string key = word(in, "lastchip");
    const int number = int(in.number(4));
    const std::string_view contents = in.rest();
    {
        std::ofstream(iniPath(), std::ios::binary | std::ios::trunc) << contents;
    }

    platform::ProfileStore store(iniPath());
    Pairs pairs{{"main", "lastchip"}, {"MODULES", "Modules"}};
    pairsIn(contents, pairs);
    for (const auto& [s, k] : pairs) {
        (void)store.getString(s, k, "def");
        (void)store.getInt(s, k, -1);
    }

    const std::string other = section + "x";
    const std::string before = store.getString(other, key, "<none>");
    if (store.writeInt(section, key, number)) {
        if (store.getInt(section, key, number ^ 1) != number) fuzz::fail("writeInt does not read back");
        if (store.getString(other, key, "<none>") != before) fuzz::fail("a write changed another section");
    }
    store.beginBatch();
    const bool wrote = store.writeString(section, key, "  batch value ");
    if (store.commitBatch() && wrote && store.getString(section, key) != "batch value")
        fuzz::fail("a committed batch does not read back");

    std::error_code ignored;
    std::filesystem::remove(iniPath(), ignored);
    return 0;
}
