#include "quorvel/hexedit/qt_convert.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>

namespace quorvel::hexedit {

namespace {
constexpr std::uint8_t kFixedPitch = 1, kModernFamily = 0x30; // LOGFONT pitch and family bits
}

QFont fontFromLogFont(const host::LogFont& lf)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!lf.lfFaceName.empty() && lf.lfFaceName != "System") {
        font.setFamily(QString::fromStdString(lf.lfFaceName));
        font.setStyleHint(QFont::Monospace);
    }
    if (lf.lfHeight < 0) {
        font.setPixelSize(-lf.lfHeight);
    } else if (lf.lfHeight > 0) {
        // A cell height: take the pixel size whose line height comes closest.
        int px = lf.lfHeight;
        for (; px > 1; --px) {
            QFont probe = font;
            probe.setPixelSize(px);
            if (QFontMetrics(probe).height() <= lf.lfHeight) break;
        }
        font.setPixelSize(px);
    }
    if (lf.lfWeight > 0) font.setWeight(QFont::Weight(std::clamp(int(lf.lfWeight), 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    if ((lf.lfPitchAndFamily & 3) == kFixedPitch) font.setFixedPitch(true);
    return font;
}

host::LogFont logFontFromFont(const QFont& font)
{
    host::LogFont lf;
    const QFontInfo info(font);
    lf.lfHeight = -info.pixelSize();
    lf.lfWeight = int(font.weight());
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfUnderline = font.underline() ? 1 : 0;
    lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
    lf.lfPitchAndFamily = info.fixedPitch() ? std::uint8_t(kFixedPitch | kModernFamily) : 0;
    lf.lfFaceName = font.family().left(int(host::kMaxFaceName)).toStdString();
    return lf;
}

} // namespace quorvel::hexedit
