// Data exchange between dialog controls and variables, with the classic
// validation messages. A refused value is reported through the message-box
// service, the control gets the focus with its text selected, and the call
// returns false so that the dialog stays open.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

class QAbstractButton;
class QLineEdit;

namespace quorvel::dialogs {

inline constexpr const char* kEnterUnsignedInteger = "Please enter an unsigned integer.";
// "Please enter an integer between %u and %u."
std::string enterIntegerBetween(std::uint32_t low, std::uint32_t high);

// Unsigned decimal: optional blanks around the digits, nothing else, at most 32 bits.
std::optional<std::uint32_t> parseUnsignedDecimal(const QString& text);

bool ddxTextUInt(QLineEdit* edit, std::uint32_t& value, bool save);
inline constexpr const char* kEnterNumber = "Please enter a number: decimal (170) or hex (AA, 0xAA, AAh).";
// Decimal digits, or hex as AA, 0xAA or AAh (any case); blanks around allowed, at most 32 bits.
std::optional<std::uint32_t> parseDecimalOrHex(const QString& text);
// ddxTextUInt that takes parseDecimalOrHex's forms and shows a value as decimal.
bool ddxTextNumber(QLineEdit* edit, std::uint32_t& value, bool save);
bool ddvMinMaxUInt(QLineEdit* edit, std::uint32_t value, std::uint32_t low, std::uint32_t high, bool save);
void ddxText(QLineEdit* edit, std::string& value, bool save);
void ddxText(QLineEdit* edit, QString& value, bool save);
// A check box as 0 or 1 (2 for a third state).
void ddxCheck(QAbstractButton* box, int& value, bool save);
void ddxCheck(QAbstractButton* box, std::uint8_t& value, bool save);

}  // namespace quorvel::dialogs
