// What each dmain result means and what the user can do about it: one table
// for the program's message boxes and the CLI's lines. A failure text keeps
// its first line ("Error Write 105", "Chip not blanked at 000000") and gains
// one line from here.
#pragma once

#include <cstdint>
#include <string>

#include "quorvel/module_abi.h"

namespace quorvel::host {

struct ResultMeaning {
    int code;
    const char* meaning;
    const char* whatToDo;  // "" when there is nothing to add
};

inline constexpr ResultMeaning kResultMeanings[] = {
    {QV_NOT_BLANK, "the chip is not blank", ""},
    {QV_NO_CHIP, "no chip is chosen", "choose the chip in the chip list"},
    {QV_NOT_IMPLEMENTED, "the module has no such command for this chip", ""},
    {QV_NOT_INSERTED, "no chip answers in the socket", "check that the chip sits in the socket the right way round"},
    {QV_PROGRAM_FAILED, "a byte did not program", ""},
    {QV_ERASE_FAILED, "the chip did not come out blank", "it may be worn or protected; try another chip"},
};

// nullptr for a code without a row.
const ResultMeaning* resultMeaning(int code);

// "error 10D: the chip did not come out blank; it may be worn ..."; empty for
// a code without a row.
std::string resultMeaningLine(int code);

// What clears a chip that is not blank: "erase it first" for a part the
// module can erase, "erase it under a UV lamp" otherwise, and "or use a blank chip".
std::string eraseAdvice(bool electricallyErasable);

// The line after "Error Write 105 / Address:... byte:..": the address, the
// chip's byte and the expected one, what the bits say and what to do.
std::string programFailedLine(std::uint32_t address, std::uint8_t chip, std::uint8_t expected, std::uint8_t erased,
                              bool electricallyErasable);

// The line after "Chip not blanked at %06X": the byte found there.
std::string notBlankLine(std::uint32_t address, std::uint8_t found, std::uint8_t erased, bool electricallyErasable);

} // namespace quorvel::host
