// A shown, focused editor for input tests: real key and mouse events on the
// real widget, the autoscroll timer ticked by hand, and a context menu that
// records its items and is then answered with a real click or Escape.
#pragma once

#include "editor_fixture.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace quorvel::hexedit::test {

struct ManualTimers final : EditorTimers {
    std::map<int, int> running; // id -> period
    std::map<int, int> starts;  // id -> how often it was (re)started
    void setTimer(int id, int periodMs) override
    {
        running[id] = periodMs;
        ++starts[id];
    }
    void killTimer(int id) override { running.erase(id); }
};

struct MenuItem {
    std::string text;
    bool enabled;
};

class RecordingEditor : public CHexEditBase {
public:
    std::vector<MenuItem> items;
    int prepared = 0;
    QString choose; // the item to click; empty: close with Escape

protected:
    void PrepareContextMenu(QMenu* menu) override
    {
        ++prepared;
        items.clear();
        for (QAction* a : menu->actions()) items.push_back({a->text().toStdString(), a->isEnabled()});
        const QString pick = choose;
        QTimer::singleShot(0, menu, [menu, pick] {
            for (QAction* a : menu->actions())
                if (a->text() == pick) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    return;
                }
            QTest::keyClick(menu, Qt::Key_Escape);
        });
    }
};

struct InputBed {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    RecordingEditor* editor = new RecordingEditor;
    ManualTimers timers;
    int cw = 0, lh = 0;

    // 16 bytes a row, 10 whole rows, wide enough for every byte.
    explicit InputBed(std::uint32_t length = 1000, int rows = 10)
    {
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(13);
        editor->SetEditorFont(font, false);
        QFontMetrics fm(font);
        cw = fm.horizontalAdvance(QLatin1Char('0'));
        lh = fm.height();
        editor->Create(QStringLiteral("name"), kHesMultiline, QRect(), window.get(), 0xE900);
        editor->setTimers(&timers);
        editor->SetBytesPerRow(16, false, false);
        const int frame = 2 * editor->frameWidth();
        // Room for the vertical bar too, so the 16 bytes never need the horizontal one.
        editor->setGeometry(0, 0, 70 * cw + frame, rows * lh + 10 + frame);
        window->resize(70 * cw + frame + 40, rows * lh + 10 + frame + 40);
        window->show();
        fillCounting(length);
        focus();
    }
    ~InputBed() { editor->setTimers(nullptr); }

    void fillCounting(std::uint32_t n)
    {
        std::vector<std::uint8_t> bytes(n);
        std::iota(bytes.begin(), bytes.end(), std::uint8_t(0));
        editor->SetData(bytes.data(), n, true);
        settle();
    }
    void fill(std::uint32_t n, std::uint8_t value)
    {
        std::vector<std::uint8_t> bytes(n, value);
        editor->SetData(bytes.data(), n, true);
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

    QWidget* view() const { return editor->viewport(); }
    const HexLayout& layout() const { return editor->layout(); }

    // The middle of a byte's high or low digit, in viewport coordinates.
    QPoint digitPoint(std::uint32_t offset, bool high) const
    {
        const HexLayout& l = layout();
        const std::uint32_t row = offset / l.rowBytes - l.topRow;
        const int col = int(offset % l.rowBytes);
        return QPoint(hexColumnX(l, std::uint32_t(col)) + (high ? 0 : cw) + cw / 4,
                      l.dataRect.top + int(row) * l.lineHeight + l.lineHeight / 2);
    }

    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(editor, k, m); }
    void type(const char* text)
    {
        for (const char* c = text; *c; ++c) QTest::keyClick(editor, *c);
    }
    void press(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mousePress(view(), Qt::LeftButton, m, p);
    }
    void release(QPoint p) { QTest::mouseRelease(view(), Qt::LeftButton, {}, p); }
    // A move with the left button held (QTest's own mouseMove carries no buttons).
    void dragTo(QPoint p)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(view()->mapToGlobal(p)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view(), &move);
    }
    void tick(int n = 1)
    {
        for (int i = 0; i < n; ++i) editor->OnTimer(CHexEditBase::kAutoScrollTimer);
    }
};

} // namespace quorvel::hexedit::test
