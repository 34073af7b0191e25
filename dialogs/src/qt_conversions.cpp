#include "quorvel/dialogs/qt_conversions.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <algorithm>
#include <cmath>

namespace quorvel::dialogs {
namespace {

constexpr std::uint8_t kFixedPitch = 0x01, kFamilyModern = 0x30;

}  // namespace

QFont fontFromLogFont(const host::LogFont& lf) {
    QFont font;
    if (lf.lfFaceName.empty() || lf.lfFaceName == "System") {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    } else {
        font = QFont(QString::fromStdString(lf.lfFaceName));
        if ((lf.lfPitchAndFamily & 0x3) == kFixedPitch || (lf.lfPitchAndFamily & 0xF0) == kFamilyModern) {
            font.setStyleHint(QFont::Monospace);
            font.setFixedPitch(true);
        }
    }
    if (lf.lfHeight != 0) font.setPixelSize(std::abs(lf.lfHeight));
    font.setWeight(lf.lfWeight == 0 ? QFont::Normal : QFont::Weight(std::clamp(lf.lfWeight, 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    return font;
}

host::LogFont logFontFromFont(const QFont& font) {
    host::LogFont lf;
    lf.lfHeight = font.pixelSize() > 0 ? -font.pixelSize() : -int(std::lround(font.pointSizeF() * 96.0 / 72.0));
    lf.lfWeight = font.weight();
    lf.lfItalic = font.italic();
    lf.lfUnderline = font.underline();
    lf.lfStrikeOut = font.strikeOut();
    lf.lfPitchAndFamily = QFontInfo(font).fixedPitch() ? kFixedPitch | kFamilyModern : 0;
    std::string face = font.family().toStdString();
    if (face.size() > host::kMaxFaceName) face.resize(host::kMaxFaceName);
    lf.lfFaceName = face;
    return lf;
}

QColor colorFromColorRef(std::uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

std::uint32_t colorRefFromColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return std::uint32_t(rgb.red()) | std::uint32_t(rgb.green()) << 8 | std::uint32_t(rgb.blue()) << 16;
}

}  // namespace quorvel::dialogs
