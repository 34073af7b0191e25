// Every example of the README works as printed: each ini block is read by
// the profile store and holds only keys that the program, the drivers or the
// virtual board understand, in a form they understand; each shell block's
// quorvel-cli commands (and its script) run on the virtual board.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "cli_runner.h"
#include "quorvel/image/image_formats.h"
#include "quorvel/platform/diagnostics.h"
#include "quorvel/platform/profile.h"
#include "quorvel/sim/board.h"

namespace quorvel::testing {
namespace {

struct Block {
    std::string language;
    std::string text;
    int line;  // of the opening fence
};

// Fenced blocks, also indented ones in list items (the fence's indentation
// is taken off each line).
std::vector<Block> fencedBlocks(const std::string& markdown) {
    std::vector<Block> blocks;
    std::istringstream in(markdown);
    std::string line;
    int number = 0;
    Block* open = nullptr;
    std::size_t indent = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::size_t first = line.find_first_not_of(' ');
        const bool fence = first != std::string::npos && line.compare(first, 3, "```") == 0;
        if (fence && !open) {
            blocks.push_back({line.substr(first + 3), "", number});
            open = &blocks.back();
            indent = first;
        } else if (fence) {
            open = nullptr;
        } else if (open) {
            open->text += (line.size() >= indent ? line.substr(indent) : std::string()) + "\n";
        }
    }
    return blocks;
}

std::string readme() {
    std::ifstream in(QUORVEL_README);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool decimal(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The keys of the sections the program and the drivers read (section
// "board": the keys its parser asks for, found below), with what their
// values must look like.
using ValueCheck = std::function<bool(const std::string&)>;
const std::map<std::string, std::map<std::string, ValueCheck>>& knownKeys() {
    static const ValueCheck anyText = [](const std::string&) { return true; };
    static const ValueCheck number = [](const std::string& v) { return decimal(v); };
    static const std::map<std::string, std::map<std::string, ValueCheck>> keys = {
        {"main",
         {{"lastmodule", anyText}, {"lastchip", anyText}, {"moduledir", anyText}, {"driver", anyText},
          {"port", number}, {"adrcol", number}, {"hexcol", number}, {"asciicol", number}, {"nucol", number},
          {"hlcol", number}}},
        {"options",
         {{"forcewr", number}, {"checkwr", number}, {"testins", number}, {"conformation", number},
          {"markclear", number}, {"realtime", number}}},
        {"port",
         {{"access", [](const std::string& v) { return v == "ppdev" || v == "direct" || v == "sim"; }},
          {"device", anyText}}},
    };
    return keys;
}

class CollectedLines final : public platform::DiagnosticSink {
public:
    CollectedLines() { platform::setDiagnosticSink(this); }
    ~CollectedLines() override { platform::setDiagnosticSink(nullptr); }
    void tell(std::string_view text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

// What each fault key of section "board" must do to the parsed board.
const std::map<std::string, std::function<bool(const sim::BoardConfig&)>> kBoardEffects = {
    {"chip", [](const sim::BoardConfig& c) { return c.chip == "none" || sim::makeChipModel(c.chip) != nullptr; }},
    {"store", [](const sim::BoardConfig& c) { return !c.store.empty(); }},
    {"stuck", [](const sim::BoardConfig& c) { return !c.faults.stuckHigh.empty(); }},
    {"weak", [](const sim::BoardConfig& c) { return !c.faults.pulsesNeeded.empty(); }},
    {"nopoll", [](const sim::BoardConfig& c) { return !c.faults.noDataPolling.empty(); }},
    {"noerase", [](const sim::BoardConfig& c) { return c.faults.neverErases; }},
    {"erasepasses", [](const sim::BoardConfig& c) { return c.faults.erasePasses > 1; }},
    {"attached", [](const sim::BoardConfig& c) { return !c.attached; }},
    {"unstable", [](const sim::BoardConfig& c) { return !c.faults.unstable.empty(); }},
    {"next", [](const sim::BoardConfig& c) { return !c.next.empty(); }},
};

void checkIniBlock(const Block& block, std::set<std::string>& boardKeysShown) {
    TempFolder folder;
    const platform::ProfileStore ini(folder.write("quorvel.ini", block.text));
    std::istringstream in(block.text);
    std::string section;
    for (std::string line; std::getline(in, line);) {
        line = trim(line);
        if (line.empty() || line[0] == ';') continue;
        SCOPED_TRACE(line);
        if (line[0] == '[') {
            ASSERT_EQ(line.back(), ']');
            section = lower(line.substr(1, line.size() - 2));
            continue;
        }
        const std::size_t eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << "neither a section, a key nor a comment";
        const std::string key = lower(trim(line.substr(0, eq)));
        const std::string value = ini.getString(section, key);
        EXPECT_EQ(value.find(';'), std::string::npos) << "a comment after a value is part of the value";
        if (section == "modules") {
            EXPECT_TRUE(decimal(key)) << "modules are listed under 1, 2, 3, ...";
        } else if (section == "board") {
            // The keys the board's parser asks for are the ones it understands.
            std::set<std::string> asked;
            CollectedLines said;
            const sim::BoardConfig config = sim::parseBoardConfig(
                [&](const std::string& k) {
                    asked.insert(k);
                    return k == key ? value : std::string();
                },
                folder.path());
            EXPECT_TRUE(asked.count(key)) << "the virtual board does not read " << key;
            EXPECT_TRUE(said.lines.empty()) << said.lines.front();
            const auto effect = kBoardEffects.find(key);
            ASSERT_NE(effect, kBoardEffects.end()) << "no effect known for " << key;
            EXPECT_TRUE(effect->second(config)) << "the example has no effect";
            boardKeysShown.insert(key);
        } else {
            const auto keys = knownKeys().find(section);
            ASSERT_NE(keys, knownKeys().end()) << "no such section: " << section;
            const auto check = keys->second.find(key);
            ASSERT_NE(check, keys->second.end()) << "no such key in [" << section << "]";
            EXPECT_TRUE(check->second(value)) << "value not understood: " << value;
        }
    }
}

// A folder set up as the README's examples assume: the virtual board with a
// 27C256, and firmware.hex for it.
void exampleFolder(const TempFolder& folder, bool withIni) {
    if (withIni) {
        ASSERT_EQ(runProgram(QUORVEL_CLI, folder.path(), {"init", "--virtual", "27C256"}).status, 0);
    }
    std::vector<std::uint8_t> image(32768);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = std::uint8_t(i * 7 + 3);
    ASSERT_TRUE(image::saveImage(folder.file("firmware.hex"), image, image::ImageFormat::IntelHex).ok);
    // The ROM set examples: two 27C256 images, byte by byte in turn.
    std::vector<std::uint8_t> set(2 * image.size());
    for (std::size_t i = 0; i < set.size(); ++i) set[i] = std::uint8_t(i * 5 + 1);
    ASSERT_TRUE(image::saveImage(folder.file("game.bin"), set, image::ImageFormat::Raw).ok);
}

CliResult runShell(const std::string& folder, const std::string& command) {
    const std::string cli = QUORVEL_CLI;
    return runProgram("/bin/sh", folder, {"-c", command},
                      {"PATH=" + cli.substr(0, cli.find_last_of('/')) + ":/usr/bin:/bin",
                       "QUORVEL_CLI_VIRTUAL_CLOCK=1"});
}

TEST(Readme, EveryIniExampleIsUnderstood) {
    std::set<std::string> boardKeysShown;
    int blocks = 0;
    for (const Block& block : fencedBlocks(readme())) {
        if (block.language != "ini") continue;
        SCOPED_TRACE("README.md:" + std::to_string(block.line));
        checkIniBlock(block, boardKeysShown);
        ++blocks;
    }
    EXPECT_GE(blocks, 3);
    // Every fault key of the board has its example.
    for (const char* key : {"stuck", "weak", "nopoll", "noerase", "erasepasses", "attached", "unstable", "next"})
        EXPECT_TRUE(boardKeysShown.count(key)) << key;
}

// The shell blocks run as a reader runs them: top to bottom, in one folder,
// each example on what the ones before it left on the virtual chip.
TEST(Readme, EveryCommandLineExampleRunsOnTheVirtualBoardInOrderInOneFolder) {
    int commands = 0;
    int scripts = 0;
    TempFolder folder;
    exampleFolder(folder, true);
    for (const Block& block : fencedBlocks(readme())) {
        if (block.language != "sh") continue;
        SCOPED_TRACE("README.md:" + std::to_string(block.line));
        if (block.text.rfind("#!", 0) == 0) {
            // A script: run whole, with Enter pressed for each question.
            folder.write("example.sh", block.text);
            const CliResult r = runShell(folder.path(), "printf '\\n\\n\\n\\n' | sh ./example.sh");
            EXPECT_EQ(r.status, 0) << r.out << r.err;
            ++scripts;
            continue;
        }
        std::istringstream in(block.text);
        for (std::string line; std::getline(in, line);) {
            const std::size_t comment = line.find(" #");
            line = trim(comment == std::string::npos ? line : line.substr(0, comment));
            if (line.rfind("quorvel-cli ", 0) != 0) continue;  // the program, the build: not here
            SCOPED_TRACE(line);
            const CliResult r = runShell(folder.path(), line);
            EXPECT_EQ(r.status, 0) << r.out << r.err;
            ++commands;
        }
    }
    EXPECT_GE(commands, 12);
    EXPECT_GE(scripts, 1);
}

}  // namespace
}  // namespace quorvel::testing
