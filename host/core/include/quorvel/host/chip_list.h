// The chip list and the write-algorithm list of one module, read from the
// file <moduledir>/<NAME>.cfg each time a module is bound.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvel/module_abi.h"

namespace quorvel::host {

inline constexpr std::size_t kMaxCfgName = 15;
inline constexpr std::size_t kMaxAlgUse = 9;

// The most bytes a chip of the board can have: 20 address lines, A0-A15 on
// latches 0x9 and 0x1 and A16-A19 on latch 0xB bits 0-3 (the 27C080).
inline constexpr std::uint32_t kBoardAddressLimit = 1u << 20;

struct ChipEntry {
    std::string name; // at most 15 characters
    std::string mfr;  // at most 15 characters: the maker, shown beside the name
    std::uint32_t size = 0;
    std::uint16_t vcc = 50; // tenths of a volt
    std::uint16_t vpp = 120;
    std::uint16_t vid = 120;
    std::uint8_t width = 8; // bits per word
    // The identifier as Read ID shows it ("id=008C001E", hex digits); the
    // identifier check before Write, Erase and Lock compares against it.
    std::optional<std::uint32_t> id;
    std::array<std::uint8_t, kMaxAlgUse> alguse{}; // the first one is the chip's algorithm
    // The maker's Vcc while programming (pvcc=65), when the board may not
    // reach it; 0 when the row says nothing.
    std::uint16_t pvcc = 0;
    // One line the user reads when the chip is chosen (note=...): what the
    // row does not do for some parts of its name.
    std::string note;
    // lock=: what Lock does on the part; empty when the row gives none. A
    // module that offers Lock by row (QV_SUPPORTED_BY_ROW) offers it only
    // for rows with one. "readout": a locked chip may read all FF.
    std::string lock;
};

// A row for a kind of part rather than one maker's (mfr=generic): it takes
// the identifier of any maker's part of its size that the list names.
bool isGenericRow(const ChipEntry& chip);

// A line of a chip list that could not be taken. Either the whole chip row
// is left out (its size, a voltage, its identifier or its algorithm is not
// one the board can work with, its name is taken, or one of its lines is
// broken), or only that line is skipped and the rest loads.
struct RefusedChip {
    enum class Section { None, Chip, AlgDef };
    unsigned line = 0; // from 1: of the chip's "chip" key when the row is left out
    std::string name;  // of the chip or algdef the line belongs to
    std::string reason; // "size=-1 is negative"
    bool rowLeftOut = true; // false: only the line was skipped
    Section section = Section::Chip;
};

struct CfgKeyValue {
    std::string name; // at most 15 characters
    std::int32_t value = 0;
};

struct AlgDef {
    std::string name;                // at most 15 characters
    std::vector<CfgKeyValue> params; // in file order
    // The value a name has in this definition: the last pair of that name in
    // the file wins. Names compare without regard to case. nullptr when absent.
    const CfgKeyValue* find(std::string_view name) const;
};

class ChipList {
public:
    // Reads <moduledir>/<name>.cfg (falling back to a case-insensitive match
    // of the file name). When it cannot be opened (missing, not a regular
    // file) shows "Check ModuleDirectry in *.ini file (<moduledir>)", keeps
    // both lists as they were and returns false. Refused rows are told in
    // one message that names the file and each row (refusalText()).
    bool load(const std::string& moduledir, const std::string& name);

    // Replaces both lists by what the text defines (CR LF counts as LF).
    // Every line that cannot be taken is in refused(), and the rest loads:
    // a line without "=" or without a key, a key no chip row has (skipped),
    // a NUL byte, a chip row with a bad size, voltage or identifier, a
    // name already taken (the first row stays) or an alguse past the
    // algdefs, an algorithm value out of its bounds (cfg_keys.h: the
    // module's default is used). module names the module whose bounds
    // apply. The module defaults are not touched.
    void parse(std::string_view text, std::string_view module = {});

    // What the last parse could not take, in file order.
    const std::vector<RefusedChip>& refused() const { return m_refused; }

    // 1-based, in file order; nullptr for 0 or past the end.
    const ChipEntry* chipAt(unsigned n) const;
    // 1-based, in file order; 256 is the module defaults; nullptr otherwise.
    const AlgDef* algDefAt(unsigned n) const;
    unsigned chipCount() const { return unsigned(m_chips.size()); }
    unsigned algDefCount() const { return unsigned(m_algDefs.size()); }
    const std::vector<ChipEntry>& chips() const { return m_chips; }
    const std::vector<AlgDef>& algDefs() const { return m_algDefs; }

    // The module defaults (algorithm 256): one pair per option of the table
    // (name and def), up to the entry whose first byte is 0. A null table
    // leaves it empty.
    void buildModuleDefaults(const OptionDescriptor* table);
    const AlgDef& moduleDefaults() const { return m_defaults; }

private:
    std::vector<ChipEntry> m_chips;
    std::vector<AlgDef> m_algDefs;
    std::vector<RefusedChip> m_refused;
    AlgDef m_defaults;
};

// The one message for the rows of a file that were left out: the file, then
// one line per row ("line 12, chip 27C999: size=4095M is larger than the
// board can address (1M)"), the first few of many and a count of the rest.
std::string refusalText(const std::string& path, const std::vector<RefusedChip>& refused);

inline constexpr unsigned kModuleDefaultsAlgDef = 256;

// An identifier as Read ID shows it and id= writes it: eight hex digits.
std::string identifierText(std::uint32_t id);

// Finding a part among many: text occurs anywhere in the chip's name, without
// regard to case (ASCII); an empty text matches every chip.
bool chipNameContains(const ChipEntry& chip, std::string_view text);

// The algorithm number handed to the module: the first alguse number minus 1,
// modulo 256 (255, the module defaults, for a chip without alguse).
std::uint8_t wralgFor(const ChipEntry& chip);

// Fills value of every option entry from algorithm wralg (0-based, 255 the
// module defaults): "WrAlg" gets wralg, every other entry the definition's
// value for its name or its def. Does nothing without a table or when the
// chip list defines no algorithm. A wralg past the last definition gives
// every entry its def.
void fillOptionValues(OptionDescriptor* table, const ChipList& list, std::uint8_t wralg);

} // namespace quorvel::host
