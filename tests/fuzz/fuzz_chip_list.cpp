// The chip list reader over arbitrary file text: parse, every lookup the host
// makes afterwards, option filling for every chip. Properties: the counts
// match the lookups, names stay within their 15 characters, and lookups past
// the ends give nothing.
#include <cstring>

#include "fuzz_input.h"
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    host::ChipList list;
    list.buildModuleDefaults(g_options);
    list.parse({reinterpret_cast<const char*>(data), size});

    if (list.chipAt(0) || list.chipAt(list.chipCount() + 1)) fuzz::fail("chipAt past the ends");
    if (list.algDefAt(0) || (list.algDefCount() < 255 && list.algDefAt(list.algDefCount() + 1)))
        fuzz::fail("algDefAt past the ends");
    if (list.algDefAt(host::kModuleDefaultsAlgDef) != &list.moduleDefaults()) fuzz::fail("algDefAt(256)");

    for (unsigned n = 1; n <= list.chipCount(); ++n) {
        const host::ChipEntry* chip = list.chipAt(n);
        if (!chip) fuzz::fail("chipAt inside the list");
        checkName(chip->name);
        checkName(chip->mfr);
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
    return 0;
}
