// The chip list reader over arbitrary file text: parse, every lookup the host
// makes afterwards, option filling for every chip, and the same text read
// from a file by load() (found without regard to the case of its name).
// Properties: the counts match the lookups, names stay within their 15
// characters, lookups past the ends give nothing, no chip is larger than the
// board can address, every refused row has its line and reason, and load()
// builds what parse() builds. What loads is sound: every algorithm value the
// bounds table knows lies within its bounds (for the common rows and for a
// module's own), no overprogram pulse is too long, every chip's algorithm
// exists, and no two chips share a name.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <fstream>

#include "fuzz_input.h"
#include "quorvel/host/cfg_keys.h"
#include "quorvel/host/chip_list.h"

using namespace quorvel;

namespace {

// An option table like a module's, with the special "WrAlg" entry.
OptionDescriptor g_options[] = {
    {'D', "Tpw", 100, 100, 0}, {'D', "Retry", 25, 25, 0}, {'H', "Adr1", 0x5555, 0x5555, 0},
    {'d', "WrAlg", 0, 0, 0},   {'D', "Vpp", 125, 125, 0}, {0, "", 0, 0, 0},
};

void checkName(const std::string& name) {
    if (name.size() > host::kMaxCfgName) fuzz::fail("name longer than 15 characters");
}

const std::string& cfgFolder() {
    static const std::string folder = [] {
        const std::string path = (fuzz::scratchFolder() / ("quorvel-fuzz-cfg-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

bool sameLists(const host::ChipList& a, const host::ChipList& b) {
    if (a.chipCount() != b.chipCount() || a.algDefCount() != b.algDefCount()) return false;
    for (unsigned n = 1; n <= a.chipCount(); ++n) {
        const host::ChipEntry &x = *a.chipAt(n), &y = *b.chipAt(n);
        if (x.name != y.name || x.mfr != y.mfr || x.size != y.size || x.vcc != y.vcc || x.vpp != y.vpp ||
            x.vid != y.vid || x.width != y.width || x.alguse != y.alguse)
            return false;
    }
    for (unsigned n = 1; n <= a.algDefCount(); ++n) {
        const host::AlgDef &x = *a.algDefAt(n), &y = *b.algDefAt(n);
        if (x.name != y.name || x.params.size() != y.params.size()) return false;
        for (std::size_t i = 0; i < x.params.size(); ++i)
            if (x.params[i].name != y.params[i].name || x.params[i].value != y.params[i].value) return false;
    }
    return true;
}

std::string lowerCase(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// What a parse for module let through.
void checkLoaded(const host::ChipList& list, std::string_view module, std::size_t lines) {
    std::set<std::string> names;
    for (const host::ChipEntry& chip : list.chips()) {
        if (chip.alguse[0] > list.algDefCount()) fuzz::fail("a chip whose algorithm is past the algdefs");
        if (!names.insert(lowerCase(chip.name)).second) fuzz::fail("two chips of one name");
    }
    for (const host::AlgDef& alg : list.algDefs()) {
        for (const host::CfgKeyValue& pair : alg.params) {
            const host::AlgValueBound* bound = host::algValueBound(module, pair.name);
            if (bound && (pair.value < 0 || pair.value > bound->max)) fuzz::fail("an algorithm value past its bound");
        }
        const host::CfgKeyValue* tpw = alg.find("Tpw");
        const host::CfgKeyValue* nmul = alg.find("Nmul");
        if (tpw && nmul && std::int64_t(tpw->value) * nmul->value > host::kMaxOverprogramUs)
            fuzz::fail("an overprogram pulse past its bound");
    }
    unsigned last = 0;
    for (const host::RefusedChip& row : list.refused()) {
        if (row.line == 0 || row.line > lines || row.reason.empty()) fuzz::fail("a refusal without its line or reason");
        if (row.line < last) fuzz::fail("refusals out of file order");
        last = row.line;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t lines = 1 + std::size_t(std::count(text.begin(), text.end(), '\n'));
    host::ChipList list;
    list.buildModuleDefaults(g_options);
    list.parse(text);
    checkLoaded(list, "", lines);
    for (const char* module : {"UVEPROM", "JEDECFLASH", "FLASHVPP", "MCUPROG"}) {
        host::ChipList forModule;
        forModule.parse(text, module);
        checkLoaded(forModule, module, lines);
    }

    if (list.chipAt(0) || list.chipAt(list.chipCount() + 1)) fuzz::fail("chipAt past the ends");
    if (list.algDefAt(0) || (list.algDefCount() < 255 && list.algDefAt(list.algDefCount() + 1)))
        fuzz::fail("algDefAt past the ends");
    if (list.algDefAt(host::kModuleDefaultsAlgDef) != &list.moduleDefaults()) fuzz::fail("algDefAt(256)");

    for (unsigned n = 1; n <= list.chipCount(); ++n) {
        const host::ChipEntry* chip = list.chipAt(n);
        if (!chip) fuzz::fail("chipAt inside the list");
        checkName(chip->name);
        checkName(chip->mfr);
        if (chip->size > host::kBoardAddressLimit) fuzz::fail("a chip larger than the board can address");
        OptionDescriptor table[sizeof g_options / sizeof g_options[0]];
        std::memcpy(table, g_options, sizeof table);
        host::fillOptionValues(table, list, host::wralgFor(*chip));
    }
    for (unsigned n = 1; n <= list.algDefCount(); ++n) {
        const host::AlgDef* alg = list.algDefAt(n);
        if (!alg) fuzz::fail("algDefAt inside the list");
        checkName(alg->name);
        for (const host::CfgKeyValue& pair : alg->params) checkName(pair.name);
        if (!alg->params.empty() && !alg->find(alg->params.front().name)) fuzz::fail("find of a present name");
    }

    std::ofstream(cfgFolder() + "/FUZZ.cfg", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    host::ChipList loaded;
    if (!loaded.load(cfgFolder(), "fuzz")) fuzz::fail("load() did not find FUZZ.cfg as fuzz");
    if (!sameLists(list, loaded)) fuzz::fail("load() and parse() built different lists");
    if (loaded.refused().size() != list.refused().size()) fuzz::fail("load() and parse() refused different rows");
    for (const host::RefusedChip& row : list.refused()) {
        if (row.line == 0 || row.reason.empty()) fuzz::fail("a refused row without its line or reason");
        checkName(row.name);
    }
    return 0;
}
