// A shown editor in a top-level window, laid out with a known font.
#pragma once

#include "quorvel/hexedit/hex_edit_base.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QWidget>

#include <memory>
#include <vector>

namespace quorvel::hexedit::test {

struct ShownEditor {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    CHexEditBase* editor = new CHexEditBase;
    int cw = 0, lh = 0;

    ShownEditor()
    {
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(13);
        editor->SetEditorFont(font, false);
        QFontMetrics fm(font);
        cw = fm.horizontalAdvance(QLatin1Char('0'));
        lh = quorvel::hexedit::glyphLineHeight(font);
        editor->Create(QStringLiteral("name"), kHesMultiline, QRect(), window.get(), 0xE900);
    }

    // Sizes the window so that the editor's viewport is w x h pixels.
    void setViewportSize(int w, int h)
    {
        const int frame = 2 * editor->frameWidth();
        editor->setGeometry(0, 0, w + frame, h + frame);
        window->resize(w + frame + 40, h + frame + 40);
        window->show();
        settle();
    }

    void focus()
    {
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        editor->setFocus(Qt::OtherFocusReason);
        settle();
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }

    void fill(std::uint32_t n, std::uint8_t value)
    {
        std::vector<std::uint8_t> bytes(n, value);
        editor->SetData(bytes.data(), n, true);
        settle();
    }
};

} // namespace quorvel::hexedit::test
