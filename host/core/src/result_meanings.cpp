#include "quorvel/host/result_meanings.h"

#include <cstdio>

#include "quorvel/host/write_check.h"

namespace quorvel::host {

const ResultMeaning* resultMeaning(int code) {
    for (const ResultMeaning& row : kResultMeanings)
        if (row.code == code) return &row;
    return nullptr;
}

std::string resultMeaningLine(int code) {
    const ResultMeaning* row = resultMeaning(code);
    if (!row) return {};
    char number[16];
    std::snprintf(number, sizeof number, "%X", unsigned(code));
    std::string line = std::string("error ") + number + ": " + row->meaning;
    if (*row->whatToDo) line += "; " + std::string(row->whatToDo);
    return line;
}

std::string eraseAdvice(bool electricallyErasable) {
    return electricallyErasable ? "erase it first, or use a blank chip" : "erase it under a UV lamp, or use a blank chip";
}

std::string programFailedLine(std::uint32_t address, std::uint8_t chip, std::uint8_t expected, std::uint8_t erased,
                              bool electricallyErasable) {
    char where[80];
    std::snprintf(where, sizeof where, "at %08X the chip holds %02X where %02X is expected: ", address, chip,
                  expected);
    if (!byteTakes(chip, expected, erased))
        return where + std::string("a bit cannot be programmed ") + unprogrammableDirection(erased) +
               ": the chip is not blank, or it is worn; " + eraseAdvice(electricallyErasable);
    return where + std::string("a bit did not take its programmed value: the chip is worn or protected, or the "
                               "algorithm or its voltages do not suit it; try another chip");
}

std::string notBlankLine(std::uint32_t address, std::uint8_t found, std::uint8_t erased, bool electricallyErasable) {
    char where[80];
    std::snprintf(where, sizeof where, "at %06X the chip holds %02X where a blank chip holds %02X: ", address, found,
                  erased);
    return where + eraseAdvice(electricallyErasable);
}

} // namespace quorvel::host
