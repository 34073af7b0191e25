#include "quorvel/host/chip_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "quorvel/host/cfg_tokenizer.h"
#include "quorvel/platform/file_lookup.h"
#include "quorvel/platform/message_box.h"
#include "quorvel/platform/text_case.h"

namespace quorvel::host {

namespace {

std::string cutName(std::string_view s) { return std::string(s.substr(0, kMaxCfgName)); }

bool isSectionKey(std::string_view key) {
    return platform::equalsNoCase(key, "chip") || platform::equalsNoCase(key, "algdef");
}

// The whole file; false when it is not a regular file that can be read.
bool readTextFile(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    std::string raw;
    if (ok) raw.reserve(std::size_t(st.st_size));
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        raw.append(buffer, std::size_t(n));
    }
    ::close(fd);
    if (ok) text = std::move(raw);
    return ok;
}

// The text as a text-mode read gives it: CR LF becomes LF.
std::string withLineFeeds(std::string_view raw) {
    std::string text;
    text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')) text.push_back(raw[i]);
    return text;
}

// One parsing run over the text of a file.
class Parser {
public:
    Parser(std::string_view text, std::vector<ChipEntry>& chips, std::vector<AlgDef>& algDefs,
           std::vector<RefusedChip>& refused)
        : m_text(text), m_tokens(text), m_chips(chips), m_algDefs(algDefs), m_refused(refused) {}

    void run() {
        std::string_view key;
        while (m_tokens.readCfgToken(CfgMode::Key, key)) {
            if (platform::equalsNoCase(key, "chip")) {
                const unsigned line = lineAt(m_tokens.tokenStart());
                const bool goOn = chipSection();
                refuseLastChipIfBad(line);
                if (!goOn) return;
            } else if (platform::equalsNoCase(key, "algdef")) {
                if (!algDefSection()) return;
            } else {
                return;
            }
        }
    }

private:
    // Sections come in text order, so the count goes on from the last one:
    // a list of thousands of chips is not counted from its start each time.
    unsigned lineAt(std::size_t pos) {
        if (pos > m_countedTo) {
            m_line += unsigned(std::count(m_text.begin() + std::ptrdiff_t(m_countedTo),
                                          m_text.begin() + std::ptrdiff_t(pos), '\n'));
            m_countedTo = pos;
        }
        return m_line;
    }

    // A chip with a size or voltage the board cannot work with never reaches
    // the list: an image of 0 or 4 GB bytes, or a wrapped voltage, would.
    void refuseLastChipIfBad(unsigned line) {
        if (m_chips.empty() || m_problem.empty()) {
            m_problem.clear();
            return;
        }
        m_refused.push_back({line, m_chips.back().name, std::move(m_problem)});
        m_problem.clear();
        m_chips.pop_back();
    }

    // The first problem of the section being read; later keys may not hide it.
    void problem(std::string_view key, std::string_view value, std::string_view what) {
        if (!m_problem.empty()) return;
        constexpr std::size_t kShown = 24;
        std::string shown(value.substr(0, kShown));
        while (!shown.empty() && (shown.back() == ' ' || shown.back() == '\t')) shown.pop_back();
        if (value.size() > kShown) shown += "...";
        m_problem = std::string(key) + "=" + shown + " " + std::string(what);
    }

    bool readEquals() {
        std::string_view token;
        return m_tokens.readCfgToken(CfgMode::Key, token) && token == "=";
    }

    std::string_view readValue() {
        std::string_view value;
        m_tokens.readCfgToken(CfgMode::Value, value);
        return value;
    }

    // The next key of a section; false at the end of the text or at the
    // next section, whose key is then read again by run().
    bool nextKey(std::string_view& key, bool& sectionEnded) {
        sectionEnded = false;
        if (!m_tokens.readCfgToken(CfgMode::Key, key)) return false;
        if (isSectionKey(key)) {
            m_tokens.setPosition(m_tokens.tokenStart());
            sectionEnded = true;
            return false;
        }
        return true;
    }

    // True when the section ended at the next section; false ends parsing.
    bool chipSection() {
        m_chips.emplace_back();
        const std::size_t index = m_chips.size() - 1;
        if (!readEquals()) return false;
        m_chips[index].name = cutName(readValue());
        std::string_view key;
        bool sectionEnded = false;
        while (nextKey(key, sectionEnded)) {
            if (!readEquals()) return false;
            applyChipKey(m_chips[index], key, readValue());
        }
        return sectionEnded;
    }

    void applyChipKey(ChipEntry& chip, std::string_view key, std::string_view value) {
        if (platform::equalsNoCase(key, "mfr")) {
            chip.mfr = cutName(value);
        } else if (platform::equalsNoCase(key, "size")) {
            applySize(chip, key, value);
        } else if (platform::equalsNoCase(key, "vcc")) {
            chip.vcc = readVoltage(key, value);
        } else if (platform::equalsNoCase(key, "vpp")) {
            chip.vpp = readVoltage(key, value);
        } else if (platform::equalsNoCase(key, "vid")) {
            chip.vid = readVoltage(key, value);
        } else if (platform::equalsNoCase(key, "alguse")) {
            applyAlgUse(chip, value);
        } else if (platform::equalsNoCase(key, "id")) {
            chip.id = readIdentifier(value);
        } else if (platform::equalsNoCase(key, "pvcc")) {
            chip.pvcc = readVoltage(key, value);
        } else if (platform::equalsNoCase(key, "note")) {
            chip.note = std::string(value);
        } else if (platform::equalsNoCase(key, "lock")) {
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
            chip.lock = cutName(value);
        }
    }

    // Up to 8 hex digits, with or without "0x", blanks around them allowed;
    // anything else leaves the chip without an identifier.
    static std::optional<std::uint32_t> readIdentifier(std::string_view value) {
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) value.remove_prefix(2);
        if (value.empty() || value.size() > 8) return std::nullopt;
        std::uint32_t id = 0;
        for (const char c : value) {
            int digit = -1;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            if (digit < 0) return std::nullopt;
            id = id << 4 | std::uint32_t(digit);
        }
        return id;
    }

    // Tenths of a volt in 16 bits; a value that does not fit is refused.
    std::uint16_t readVoltage(std::string_view key, std::string_view value) {
        const CfgNumber n = readCfgNumber(value);
        if (n.negative) problem(key, value, "is negative");
        else if (n.overflow || n.value > 0xFFFF) problem(key, value, "does not fit in 16 bits");
        return std::uint16_t(n.value);
    }

    // 32K, 1M, 65536x16 (words of 16 bits), or a plain number of bytes;
    // counted in 64 bits so that nothing wraps before it is checked.
    void applySize(ChipEntry& chip, std::string_view key, std::string_view value) {
        const CfgNumber n = readCfgNumber(value);
        const char suffix = n.suffix < value.size() ? value[n.suffix] : '\0';
        std::uint64_t bytes = n.value;
        bool overflow = n.overflow;
        switch (suffix) {
        case 'K': case 'k': bytes *= 1024u; break;
        case 'M': case 'm': bytes *= 1048576u; break;
        case 'X': case 'x': {
            const CfgNumber width = readCfgNumber(value.substr(n.suffix + 1));
            if (width.negative || width.overflow || width.value > 0xFF) overflow = true;
            chip.width = std::uint8_t(width.value);
            bytes *= std::uint64_t((chip.width + 7) / 8);
            break;
        }
        default: break;
        }
        chip.size = std::uint32_t(bytes);
        if (n.negative) problem(key, value, "is negative");
        else if (overflow || bytes > 0xFFFFFFFFull) problem(key, value, "does not fit in 32 bits");
        else if (bytes == 0) problem(key, value, "gives a chip of 0 bytes");
        else if (bytes > kBoardAddressLimit)
            problem(key, value, "is larger than the board can address (1M)");
    }

    // One-digit numbers with one separator between them: "1,3" gives 1 and 3.
    static void applyAlgUse(ChipEntry& chip, std::string_view value) {
        std::size_t at = 0;
        chip.alguse[0] = std::uint8_t(readCfgDecimal(value));
        for (std::size_t i = 1; i < kMaxAlgUse && at + 2 < value.size(); ++i) {
            at += 2;
            chip.alguse[i] = std::uint8_t(readCfgDecimal(value.substr(at)));
        }
    }

    bool algDefSection() {
        m_algDefs.emplace_back();
        AlgDef& def = m_algDefs.back(); // no other definition is added while it is filled
        if (!readEquals()) return false;
        def.name = cutName(readValue());
        std::string_view key;
        bool sectionEnded = false;
        while (nextKey(key, sectionEnded)) {
            def.params.push_back({cutName(key), 0});
            if (!readEquals()) return false;
            const std::string_view value = readValue();
            const CfgNumber n = readCfgNumber(value);
            const char suffix = n.suffix < value.size() ? value[n.suffix] : '\0';
            std::uint32_t v = n.value;
            if (suffix == 'K' || suffix == 'k') v *= 1024u;
            if (suffix == 'M' || suffix == 'm') v *= 1048576u;
            def.params.back().value = std::int32_t(v);
        }
        return sectionEnded;
    }

    std::string_view m_text;
    CfgTokenizer m_tokens;
    std::vector<ChipEntry>& m_chips;
    std::vector<AlgDef>& m_algDefs;
    std::vector<RefusedChip>& m_refused;
    std::string m_problem; // of the chip section being read
    std::size_t m_countedTo = 0; // lineAt: line feeds counted up to here
    unsigned m_line = 1;
};

} // namespace

const CfgKeyValue* AlgDef::find(std::string_view wanted) const {
    for (auto it = params.rbegin(); it != params.rend(); ++it)
        if (platform::equalsNoCase(it->name, wanted)) return &*it;
    return nullptr;
}

bool ChipList::load(const std::string& moduledir, const std::string& name) {
    std::string text;
    const std::string path = platform::findFile(moduledir, name + ".cfg");
    if (!readTextFile(path, text)) {
        platform::messageBox("Check ModuleDirectry in *.ini file (" + moduledir + ")");
        return false;
    }
    parse(text);
    if (!m_refused.empty()) platform::messageBox(refusalText(path, m_refused), QV_MB_OK | QV_MB_ICONWARNING);
    return true;
}

void ChipList::parse(std::string_view text) {
    m_chips.clear();
    m_algDefs.clear();
    m_refused.clear();
    const std::string lines = withLineFeeds(text);
    Parser(lines, m_chips, m_algDefs, m_refused).run();
}

std::string refusalText(const std::string& path, const std::vector<RefusedChip>& refused) {
    constexpr std::size_t kListed = 8;
    std::string text = path + ": " + std::to_string(refused.size()) +
                       (refused.size() == 1 ? " chip was left out:" : " chips were left out:");
    for (std::size_t i = 0; i < refused.size() && i < kListed; ++i)
        text += "\r\nline " + std::to_string(refused[i].line) + ", chip " + refused[i].name + ": " +
                refused[i].reason;
    if (refused.size() > kListed) text += "\r\nand " + std::to_string(refused.size() - kListed) + " more";
    return text;
}

const ChipEntry* ChipList::chipAt(unsigned n) const {
    if (n == 0 || n > m_chips.size()) return nullptr;
    return &m_chips[n - 1];
}

const AlgDef* ChipList::algDefAt(unsigned n) const {
    if (n == kModuleDefaultsAlgDef) return &m_defaults;
    if (n == 0 || n > m_algDefs.size()) return nullptr;
    return &m_algDefs[n - 1];
}

void ChipList::buildModuleDefaults(const OptionDescriptor* table) {
    m_defaults.params.clear();
    if (!table) return;
    for (const OptionDescriptor* entry = table; entry->kind != 0; ++entry)
        m_defaults.params.push_back(
            {cutName(std::string_view(entry->name, strnlen(entry->name, sizeof entry->name))),
             entry->def});
}

bool isGenericRow(const ChipEntry& chip) { return platform::equalsNoCase(chip.mfr, "generic"); }

std::uint8_t wralgFor(const ChipEntry& chip) { return std::uint8_t(chip.alguse[0] - 1); }

void fillOptionValues(OptionDescriptor* table, const ChipList& list, std::uint8_t wralg) {
    if (!table || list.algDefCount() == 0) return;
    const AlgDef* def = list.algDefAt(unsigned(wralg) + 1);
    for (OptionDescriptor* entry = table; entry->kind != 0; ++entry) {
        const std::string_view name(entry->name, strnlen(entry->name, sizeof entry->name));
        if (platform::equalsNoCase(name, "WrAlg")) {
            entry->value = wralg;
            continue;
        }
        const CfgKeyValue* pair = def ? def->find(name) : nullptr;
        entry->value = pair ? pair->value : entry->def;
    }
}

std::string identifierText(std::uint32_t id) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", id);
    return text;
}

bool chipNameContains(const ChipEntry& chip, std::string_view text) {
    const auto found = std::search(chip.name.begin(), chip.name.end(), text.begin(), text.end(),
                                   [](char a, char b) { return platform::asciiLower(a) == platform::asciiLower(b); });
    return text.empty() || found != chip.name.end();
}

} // namespace quorvel::host
