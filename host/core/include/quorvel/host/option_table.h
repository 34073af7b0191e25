// A module's table of advanced options as the Advanced Options dialog and
// the CLI's --alg and --set edit it: which entries can be edited, the
// algorithm entry, and choosing an algorithm group.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "quorvel/module_abi.h"

namespace quorvel::host {

class ChipList;

// wralg when the chip's row names no algorithm group.
inline constexpr std::uint8_t kNoAlgorithm = 255;

// The entry's name, without the padding after it.
std::string optionName(const OptionDescriptor& entry);
// The entry that holds the algorithm group ("WrAlg", any case): it is
// chosen from the chip list's groups, never typed.
bool isAlgorithmOption(const OptionDescriptor& entry);
// An upper-case kind letter: the user may change the value.
bool isEditableOption(const OptionDescriptor& entry);
// Entries before the one whose kind is 0.
std::size_t optionCount(const OptionDescriptor* table);
// The entry of that name (any case); the last of several; nullptr for none.
OptionDescriptor* findOption(OptionDescriptor* table, std::string_view name);

// The 0-based index of the chip list's algorithm group of that name (any
// case), or nullopt.
std::optional<std::uint8_t> algorithmIndex(const ChipList& chips, std::string_view name);
// Makes group wralg current: cb.wralg and every option value from the
// group's definition, replacing what was set before.
void chooseAlgorithm(ControlBlock& cb, const ChipList& chips, std::uint8_t wralg);

} // namespace quorvel::host
