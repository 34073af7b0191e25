#include "quorvel/host/chip_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "quorvel/host/option_table.h"
#include "quorvel/host/cfg_keys.h"
#include "quorvel/host/cfg_tokenizer.h"
#include "quorvel/platform/file_lookup.h"
#include "quorvel/platform/message_box.h"
#include "quorvel/platform/text_case.h"

namespace quorvel::host {

namespace {

std::string cutName(std::string_view s) { return std::string(s.substr(0, kMaxCfgName)); }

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

// A NUL byte of the text: read as a blank, told with its line.
struct NulByte {
    std::size_t pos;
    unsigned line;
    bool told = false;
};

// "chip B", "chip " or "algdef" alone: a line meant as the start of a row
// that is not one. The lines after it belong to no row.
bool startsLikeSection(std::string_view key) {
    for (const std::string_view word : {std::string_view("chip"), std::string_view("algdef")}) {
        if (key.size() < word.size() || !platform::equalsNoCase(key.substr(0, word.size()), word)) continue;
        if (key.size() == word.size()) return true;
        const auto next = static_cast<unsigned char>(key[word.size()]);
        if (!std::isalnum(next) && next != '_') return true;
    }
    return false;
}

std::string shownText(std::string_view text) {
    constexpr std::size_t kShown = 24;
    std::string shown(text.substr(0, kShown));
    while (!shown.empty() && std::isspace(static_cast<unsigned char>(shown.back()))) shown.pop_back();
    if (text.size() > kShown) shown += "...";
    return shown;
}

std::string keyValue(std::string_view key, std::string_view value) {
    return shownText(key) + "=" + shownText(value);
}

// One parsing run over the text of a file: one key, "=" and value at a
// time, each applied to the row it stands in.
class Parser {
public:
    using Section = RefusedChip::Section;

    Parser(std::string_view text, std::string_view module, std::vector<NulByte>& nuls,
           std::vector<ChipEntry>& chips, std::vector<AlgDef>& algDefs, std::vector<RefusedChip>& refused)
        : m_text(text), m_module(module), m_tokens(text), m_nuls(nuls), m_chips(chips), m_algDefs(algDefs),
          m_refused(refused) {}

    void run() {
        std::string_view key;
        while (readKey(key)) {
            const std::size_t at = m_tokens.tokenStart();
            if (!readEquals()) break; // readKey left the position on a "="
            const std::string_view value = readValue();
            if (platform::equalsNoCase(key, "chip")) {
                endSection(at);
                beginChip(at, value);
            } else if (platform::equalsNoCase(key, "algdef")) {
                endSection(at);
                beginAlgDef(value);
            } else if (startsLikeSection(key)) {
                const bool blank = key.back() == ' ' || key.back() == '\t';
                brokenSection(at, "\"" + std::string(key.substr(0, 24)) + "=" + shownText(value) + "\"" +
                                      (blank ? " has a blank before its \"=\"" : " names no row") +
                                      ": no row starts here");
            } else if (m_section == Section::Chip) {
                applyChipKey(at, key, value);
            } else if (m_section == Section::AlgDef) {
                applyAlgValue(at, key, value);
            } else if (!m_broken) {
                tell(at, keyValue(key, value) +
                             (isChipRowKey(key) ? " stands before the first row" : " is not a chip list key"));
            }
        }
        endSection(m_text.size());
        checkAlgUse();
        for (NulByte& nul : m_nuls)
            if (!nul.told) m_refused.push_back({nul.line, "", "a NUL byte, read as a blank", false, Section::None});
        std::stable_sort(m_refused.begin(), m_refused.end(),
                         [](const RefusedChip& a, const RefusedChip& b) { return a.line < b.line; });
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

    // A row owns the whole lines from its "chip" key's line on.
    std::size_t lineStart(std::size_t pos) const {
        if (pos >= m_text.size()) return m_text.size();
        const std::size_t lineFeed = pos == 0 ? std::string_view::npos : m_text.rfind('\n', pos - 1);
        return lineFeed == std::string_view::npos ? 0 : lineFeed + 1;
    }

    // A line skipped inside the row it stands in (or outside every row).
    void tell(std::size_t at, std::string reason) {
        const unsigned line = lineAt(at);
        if (m_section == Section::Chip && !m_chips.empty()) {
            m_refused.push_back({line, m_chips.back().name, std::move(reason), false, Section::Chip});
        } else if (m_section == Section::AlgDef && !m_algDefs.empty()) {
            m_refused.push_back({line, m_algDefs.back().name, std::move(reason), false, Section::AlgDef});
        } else {
            m_refused.push_back({line, "", std::move(reason), false, Section::None});
        }
    }

    // The first problem of the chip row being read; it leaves the row out.
    void problem(std::string text) {
        if (m_problem.empty()) m_problem = std::move(text);
    }
    void problem(std::string_view key, std::string_view value, std::string_view what) {
        problem(keyValue(key, value) + " " + std::string(what));
    }

    // A line that holds no "=": in a chip row it leaves the row out (the
    // line may have been its size or Vpp), elsewhere it is skipped.
    void badLine(std::size_t from, std::size_t to, std::string_view what) {
        const std::string_view text = m_text.substr(from, to - from);
        std::string trimmed = shownText(text);
        if (startsLikeSection(trimmed)) {
            brokenSection(from, "\"" + trimmed + "\" " + std::string(what) + ": no row starts here");
        } else if (m_section == Section::Chip && !m_chips.empty()) {
            problem("\"" + trimmed + "\" on line " + std::to_string(lineAt(from)) + " " + std::string(what));
        } else {
            tell(from, "\"" + trimmed + "\" " + std::string(what));
        }
    }

    // The lines after a broken row start belong to no row: they are
    // skipped with it, never added to the row before.
    void brokenSection(std::size_t at, std::string reason) {
        endSection(at);
        tell(at, std::move(reason) + "; the lines up to the next row are skipped");
        m_broken = true;
    }

    // The next key, ending on its "="; a line with no "=" or no key is told
    // and passed over. False at the end of the text.
    bool readKey(std::string_view& key) {
        for (;;) {
            if (!m_tokens.readCfgToken(CfgMode::Key, key)) return false;
            const std::size_t start = m_tokens.tokenStart();
            const std::size_t lineEnd = std::min(m_text.find('\n', start), m_text.size());
            if (key == "=") {
                badLine(start, lineEnd, "has no key before its \"=\"");
                m_tokens.setPosition(lineEnd);
                continue;
            }
            if (lineEnd < m_tokens.position() || m_tokens.position() >= m_text.size()) {
                badLine(start, lineEnd, "has no \"=\"");
                m_tokens.setPosition(lineEnd);
                continue;
            }
            return true;
        }
    }

    bool readEquals() {
        std::string_view token;
        return m_tokens.readCfgToken(CfgMode::Key, token) && token == "=";
    }

    // The rest of the line; empty when the line ends at the "=" (the next
    // line is a key of its own, not this key's value).
    std::string_view readValue() {
        for (std::size_t at = m_tokens.position(); at < m_text.size() && m_text[at] != '\n'; ++at) {
            const auto c = static_cast<unsigned char>(m_text[at]);
            if (c > 32 && c < 128) {
                std::string_view value;
                m_tokens.readCfgToken(CfgMode::Value, value);
                return value;
            }
        }
        return {};
    }

    void beginChip(std::size_t at, std::string_view name) {
        m_chips.emplace_back();
        m_chips.back().name = cutName(name);
        m_chipStart = lineStart(at);
        m_chipLine = lineAt(at);
        m_algUseText.clear();
        m_section = Section::Chip;
        m_broken = false;
    }

    void beginAlgDef(std::string_view name) {
        m_algDefs.emplace_back();
        m_algDefs.back().name = cutName(name);
        m_section = Section::AlgDef;
        m_broken = false;
    }

    // Ends the row being read at position end (the next row's key).
    void endSection(std::size_t end) {
        if (m_section == Section::Chip) endChip(end);
        if (m_section == Section::AlgDef) endAlgDef();
        m_section = Section::None;
    }

    void endChip(std::size_t end) {
        end = lineStart(end);
        // Rows come in text order: the NULs before this one are passed for good.
        while (m_nextNul < m_nuls.size() && m_nuls[m_nextNul].pos < m_chipStart) ++m_nextNul;
        for (; m_nextNul < m_nuls.size() && m_nuls[m_nextNul].pos < end; ++m_nextNul) {
            m_nuls[m_nextNul].told = true;
            problem("line " + std::to_string(m_nuls[m_nextNul].line) + " holds a NUL byte");
        }
        std::string lower = platform::lowerCase(m_chips.back().name);
        if (m_problem.empty()) {
            if (const auto earlier = m_nameLines.find(lower); earlier != m_nameLines.end())
                problem("the name is taken by the row on line " + std::to_string(earlier->second));
        }
        if (!m_problem.empty()) {
            m_refused.push_back({m_chipLine, m_chips.back().name, std::move(m_problem), true, Section::Chip});
            m_problem.clear();
            m_chips.pop_back();
            return;
        }
        m_nameLines.emplace(std::move(lower), m_chipLine);
        m_accepted.push_back({m_chips.size() - 1, m_chipLine, std::move(m_algUseText)});
    }

    void applyChipKey(std::size_t at, std::string_view key, std::string_view value) {
        ChipEntry& chip = m_chips.back();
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
            m_algUseText = "alguse=" + shownText(value);
        } else if (platform::equalsNoCase(key, "id")) {
            chip.id = readIdentifier(value);
            if (!chip.id) problem(key, value, "is not eight hex digits");
        } else if (platform::equalsNoCase(key, "pvcc")) {
            chip.pvcc = readVoltage(key, value);
        } else if (platform::equalsNoCase(key, "note")) {
            chip.note = std::string(value);
        } else if (platform::equalsNoCase(key, "lock")) {
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
            chip.lock = cutName(value);
        } else if (!isChipRowKey(key)) {
            tell(at, keyValue(key, value) + " is not a chip list key (skipped)");
        }
    }

    // Eight hex digits, with or without "0x", blanks around them allowed.
    static std::optional<std::uint32_t> readIdentifier(std::string_view value) {
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) value.remove_prefix(2);
        if (value.size() != 8) return std::nullopt;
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

    // A value out of its bounds is told and left out: the module's own
    // default, which lies within them, is used.
    void applyAlgValue(std::size_t at, std::string_view key, std::string_view value) {
        const CfgNumber n = readCfgNumber(value);
        const char suffix = n.suffix < value.size() ? value[n.suffix] : '\0';
        std::uint64_t v = n.value;
        if (suffix == 'K' || suffix == 'k') v *= 1024u;
        if (suffix == 'M' || suffix == 'm') v *= 1048576u;
        if (const AlgValueBound* bound = algValueBound(m_module, key)) {
            const std::string shown = keyValue(key, value);
            const char* used = "; the module's default is used";
            if (n.negative) return tell(at, shown + " is negative" + used);
            if (n.overflow || v > std::uint64_t(bound->max))
                return tell(at, shown + " is more than " + std::to_string(bound->max) + " (" +
                                    std::string(bound->why) + ")" + used);
        }
        m_algDefs.back().params.push_back({cutName(key), std::int32_t(std::uint32_t(v))});
        if (platform::equalsNoCase(key, "Tpw") || platform::equalsNoCase(key, "Nmul")) m_overprogramLine = lineAt(at);
    }

    // Tpw x Nmul is one pulse: when it is too long, Nmul is left out.
    void endAlgDef() {
        AlgDef& def = m_algDefs.back();
        const CfgKeyValue* tpw = def.find("Tpw");
        const CfgKeyValue* nmul = def.find("Nmul");
        if (!tpw || !nmul || std::int64_t(tpw->value) * nmul->value <= kMaxOverprogramUs) return;
        const std::string reason = "Nmul=" + std::to_string(nmul->value) + " with Tpw=" +
                                   std::to_string(tpw->value) + " is an overprogram pulse of more than " +
                                   std::to_string(kMaxOverprogramUs / 1000) +
                                   " ms; the module's default is used";
        std::erase_if(def.params, [](const CfgKeyValue& pair) { return platform::equalsNoCase(pair.name, "Nmul"); });
        m_refused.push_back({m_overprogramLine, def.name, reason, false, Section::AlgDef});
    }

    // An alguse names an algdef by number; there must be one.
    void checkAlgUse() {
        std::vector<bool> leftOut(m_chips.size(), false);
        for (const Accepted& row : m_accepted) {
            const ChipEntry& chip = m_chips[row.index];
            // Only the first number is the chip's algorithm; the others are not used.
            const std::uint8_t* past = &chip.alguse[0];
            if (*past == 0 || *past <= m_algDefs.size()) continue;
            const std::string count = std::to_string(m_algDefs.size());
            m_refused.push_back({row.line, chip.name,
                                 row.algUse + " names algorithm " + std::to_string(*past) + ", the list has " +
                                     count + (m_algDefs.size() == 1 ? " algdef" : " algdefs"),
                                 true, Section::Chip});
            leftOut[row.index] = true;
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_chips.size(); ++i) {
            if (leftOut[i]) continue;
            if (kept != i) m_chips[kept] = std::move(m_chips[i]);
            ++kept;
        }
        m_chips.resize(kept);
    }

    struct Accepted {
        std::size_t index; // in m_chips
        unsigned line;
        std::string algUse; // as written, to tell it
    };

    std::string_view m_text;
    std::string_view m_module;
    CfgTokenizer m_tokens;
    std::vector<NulByte>& m_nuls;
    std::size_t m_nextNul = 0; // the first NUL no row has looked at
    std::vector<ChipEntry>& m_chips;
    std::vector<AlgDef>& m_algDefs;
    std::vector<RefusedChip>& m_refused;
    Section m_section = Section::None;
    bool m_broken = false;         // after a line that looked like a row start and was none
    std::string m_problem;         // of the chip row being read
    std::size_t m_chipStart = 0;   // where its "chip" key starts
    unsigned m_chipLine = 0;
    std::string m_algUseText;
    unsigned m_overprogramLine = 0; // the later of Tpw and Nmul in the algdef being read
    std::unordered_map<std::string, unsigned> m_nameLines; // lower-case name of each row kept: its line
    std::vector<Accepted> m_accepted;
    std::size_t m_countedTo = 0;   // lineAt: line feeds counted up to here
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
    parse(text, name);
    if (!m_refused.empty()) platform::messageBox(refusalText(path, m_refused), QV_MB_OK | QV_MB_ICONWARNING);
    return true;
}

void ChipList::parse(std::string_view text, std::string_view module) {
    m_chips.clear();
    m_algDefs.clear();
    m_refused.clear();
    std::string lines = withLineFeeds(text);
    std::vector<NulByte> nuls;
    unsigned line = 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == '\n') ++line;
        if (lines[i] != '\0') continue;
        nuls.push_back({i, line});
        lines[i] = ' ';
    }
    Parser(lines, module, nuls, m_chips, m_algDefs, m_refused).run();
}

std::string refusalText(const std::string& path, const std::vector<RefusedChip>& refused) {
    constexpr std::size_t kListed = 8;
    const auto rows = std::size_t(std::count_if(refused.begin(), refused.end(),
                                                [](const RefusedChip& r) { return r.rowLeftOut; }));
    const std::size_t lines = refused.size() - rows;
    std::string text = path + ": ";
    if (rows) text += std::to_string(rows) + (rows == 1 ? " chip was left out" : " chips were left out");
    if (rows && lines) text += ", ";
    if (lines) text += std::to_string(lines) + (lines == 1 ? " line was skipped" : " lines were skipped");
    text += ":";
    for (std::size_t i = 0; i < refused.size() && i < kListed; ++i) {
        const RefusedChip& r = refused[i];
        text += "\r\nline " + std::to_string(r.line);
        if (r.section == RefusedChip::Section::Chip) text += ", chip " + r.name;
        if (r.section == RefusedChip::Section::AlgDef) text += ", algdef " + r.name;
        text += ": " + r.reason;
    }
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
        if (isAlgorithmOption(*entry)) {
            entry->value = wralg;
            continue;
        }
        const CfgKeyValue* pair = def ? def->find(optionName(*entry)) : nullptr;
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
