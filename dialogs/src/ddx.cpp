#include "quorvel/dialogs/ddx.h"

#include <QCheckBox>
#include <QLineEdit>
#include <cstdio>

#include "quorvel/module_abi.h"
#include "quorvel/platform/message_box.h"

namespace quorvel::dialogs {
namespace {

bool refuse(QLineEdit* edit, const std::string& message) {
    platform::messageBox(message, QV_MB_OK | QV_MB_ICONWARNING);
    edit->setFocus();
    edit->selectAll();
    return false;
}

}  // namespace

std::string enterIntegerBetween(std::uint32_t low, std::uint32_t high) {
    char text[64];
    std::snprintf(text, sizeof text, "Please enter an integer between %u and %u.", unsigned(low), unsigned(high));
    return text;
}

std::optional<std::uint32_t> parseUnsignedDecimal(const QString& text) {
    const QString digits = text.trimmed();
    if (digits.isEmpty()) return std::nullopt;
    std::uint64_t value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    return std::uint32_t(value);
}

bool ddxTextUInt(QLineEdit* edit, std::uint32_t& value, bool save) {
    if (!save) {
        edit->setText(QString::number(value));
        return true;
    }
    const auto parsed = parseUnsignedDecimal(edit->text());
    if (!parsed) return refuse(edit, kEnterUnsignedInteger);
    value = *parsed;
    return true;
}

std::optional<std::uint32_t> parseDecimalOrHex(const QString& text) {
    QString digits = text.trimmed();
    bool hex = false;
    if (digits.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        digits = digits.mid(2);
        hex = true;
    } else if (digits.endsWith(u'h', Qt::CaseInsensitive)) {
        digits.chop(1);
        hex = true;
    }
    if (digits.isEmpty() || digits.size() > 8 + (hex ? 0 : 2)) return std::nullopt;
    // Digits alone are decimal; a letter a-f makes the number hex.
    if (!hex) {
        if (const auto decimal = parseUnsignedDecimal(digits)) return decimal;
        hex = true;
    }
    std::uint64_t value = 0;
    for (QChar c : digits) {
        const int d = c.isDigit() ? c.unicode() - u'0' : (c.toLower() >= u'a' && c.toLower() <= u'f') ? c.toLower().unicode() - u'a' + 10 : -1;
        if (d < 0) return std::nullopt;
        value = value * 16 + std::uint64_t(d);
    }
    if (value > 0xFFFFFFFFull) return std::nullopt;
    return std::uint32_t(value);
}

bool ddxTextNumber(QLineEdit* edit, std::uint32_t& value, bool save) {
    if (!save) {
        edit->setText(QString::number(value));
        return true;
    }
    const auto parsed = parseDecimalOrHex(edit->text());
    if (!parsed) return refuse(edit, kEnterNumber);
    value = *parsed;
    return true;
}

bool ddvMinMaxUInt(QLineEdit* edit, std::uint32_t value, std::uint32_t low, std::uint32_t high, bool save) {
    if (!save || (value >= low && value <= high)) return true;
    return refuse(edit, enterIntegerBetween(low, high));
}

void ddxText(QLineEdit* edit, std::string& value, bool save) {
    if (save)
        value = edit->text().toStdString();
    else
        edit->setText(QString::fromStdString(value));
}

void ddxText(QLineEdit* edit, QString& value, bool save) {
    if (save)
        value = edit->text();
    else
        edit->setText(value);
}

void ddxCheck(QAbstractButton* box, int& value, bool save) {
    auto* check = qobject_cast<QCheckBox*>(box);
    if (save) {
        value = check ? int(check->checkState() == Qt::Checked ? 1 : check->checkState() == Qt::PartiallyChecked ? 2 : 0)
                      : int(box->isChecked());
    } else if (check && value == 2) {
        check->setTristate(true);
        check->setCheckState(Qt::PartiallyChecked);
    } else {
        box->setChecked(value != 0);
    }
}

void ddxCheck(QAbstractButton* box, std::uint8_t& value, bool save) {
    int state = value;
    ddxCheck(box, state, save);
    if (save) value = std::uint8_t(state);
}

}  // namespace quorvel::dialogs
