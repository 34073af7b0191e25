// The caret's blink: ticked by hand, checked both in the editor's state and
// in the pixels of a grabbed image.
#include "input_fixture.h"
#include "quorvel/hexedit/qt_convert.h"

#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QStyleHints>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace quorvel::hexedit;
using quorvel::hexedit::test::InputBed;

namespace {

constexpr int kBlink = CHexEditBase::kCaretBlinkTimer;
constexpr std::uint32_t kHexBack = 0xBED2B4; // the editor's default hex background, 0x00BBGGRR

// Collects what the viewport is asked to repaint.
struct PaintRecorder : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

struct CaretBlink : ::testing::Test {
    int savedFlash = QGuiApplication::styleHints()->cursorFlashTime();
    std::optional<InputBed> bed;

    // The flash time is read when the caret is placed, so it is set first.
    void start(int flashMs)
    {
        QGuiApplication::styleHints()->setCursorFlashTime(flashMs);
        bed.emplace(1000);
        bed->editor->SetCaret(20, true);
        InputBed::settle();
    }
    void TearDown() override
    {
        bed.reset();
        QGuiApplication::styleHints()->setCursorFlashTime(savedFlash);
    }

    CHexEditBase& editor() { return *bed->editor; }
    bool blinkRunning() const { return bed->timers.running.count(kBlink) == 1; }
    int blinkStarts() { return bed->timers.starts[kBlink]; }
    void tick() { editor().OnTimer(kBlink); }

    // The caret inverts the hex background under it; nothing else in the
    // hex column has that colour.
    int invertedPixels(const QRect& r)
    {
        const QImage img = bed->view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor back = colorFromRef(kHexBack);
        const QColor inv(255 - back.red(), 255 - back.green(), 255 - back.blue());
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor p = img.pixelColor(x, y);
                if (std::abs(p.red() - inv.red()) < 24 && std::abs(p.green() - inv.green()) < 24 &&
                    std::abs(p.blue() - inv.blue()) < 24)
                    ++n;
            }
        return n;
    }
    QRect caretQRect()
    {
        const PixelRect r = editor().caretRect();
        return QRect(r.left, r.top, r.width(), r.height());
    }
    // Drawn: most of the caret's block inverted. Not drawn: none of it.
    void expectDrawn(bool drawn, const char* when)
    {
        const QRect r = caretQRect();
        ASSERT_FALSE(r.isEmpty()) << when;
        EXPECT_EQ(editor().caretDrawn(), drawn) << when;
        const int n = invertedPixels(r);
        if (drawn)
            EXPECT_GT(n, r.width() * r.height() / 2) << when;
        else
            EXPECT_EQ(n, 0) << when;
    }
};

TEST_F(CaretBlink, TogglesOnEachTickWhileFocused)
{
    start(800);
    ASSERT_TRUE(editor().hasFocus());
    ASSERT_TRUE(blinkRunning());
    EXPECT_EQ(bed->timers.running[kBlink], 400) << "half of the full on+off cycle";
    EXPECT_NE(kBlink, CHexEditBase::kAutoScrollTimer);
    expectDrawn(true, "placed");
    for (int i = 1; i <= 4; ++i) {
        tick();
        expectDrawn(i % 2 == 0, i % 2 ? "odd tick" : "even tick");
        EXPECT_TRUE(editor().caretShown()) << "blinking does not destroy the caret";
        EXPECT_EQ(editor().caret(), 20u);
    }
}

TEST_F(CaretBlink, ATickRepaintsOnlyTheCaretsBlock)
{
    start(1000);
    PaintRecorder recorder;
    bed->view()->installEventFilter(&recorder);
    for (int i = 0; i < 2; ++i) {
        recorder.painted = QRegion();
        tick();
        InputBed::settle();
        const QRect painted = recorder.painted.boundingRect();
        EXPECT_TRUE(painted.contains(caretQRect())) << "tick " << i;
        EXPECT_LE(painted.width(), caretQRect().width() + 2) << "tick " << i;
        EXPECT_LE(painted.height(), caretQRect().height() + 2) << "tick " << i;
    }
    bed->view()->removeEventFilter(&recorder);
}

struct CaretAction {
    const char* name;
    std::function<void(InputBed&)> run;
    std::uint32_t caretAfter;
};

TEST_F(CaretBlink, KeyPressOrCaretMoveShowsItAtOnceAndRestartsTheCycle)
{
    const CaretAction actions[] = {
        {"typing a digit", [](InputBed& b) { b.type("4"); }, 20},
        {"arrow key", [](InputBed& b) { b.key(Qt::Key_Down); }, 36},
        {"key that moves nothing", [](InputBed& b) { b.key(Qt::Key_Escape); }, 20},
        {"click", [](InputBed& b) { b.press(b.digitPoint(50, true)); b.release(b.digitPoint(50, true)); }, 50},
        {"SetCaret", [](InputBed& b) { b.editor->SetCaret(21, false); }, 21},
        {"Ctrl+C", [](InputBed& b) { b.key(Qt::Key_C, Qt::ControlModifier); }, 20},
    };
    start(1000);
    for (const CaretAction& a : actions) {
        SCOPED_TRACE(a.name);
        editor().SetCaret(20, true);
        tick();
        expectDrawn(false, "off before the action");
        const int startsBefore = blinkStarts();
        a.run(*bed);
        EXPECT_EQ(editor().caret(), a.caretAfter);
        expectDrawn(true, "right after the action");
        EXPECT_GT(blinkStarts(), startsBefore) << "the cycle starts again";
        EXPECT_TRUE(blinkRunning());
        tick();
        expectDrawn(false, "the first tick of the new cycle");
    }
}

TEST_F(CaretBlink, WithoutFocusItStaysHiddenAndTheTimerIsStopped)
{
    start(1000);
    tick(); // lose the focus in the "off" half
    QWidget other(bed->window.get());
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    other.setFocus();
    InputBed::settle();
    ASSERT_FALSE(editor().hasFocus());
    EXPECT_FALSE(editor().caretShown());
    EXPECT_FALSE(editor().caretDrawn());
    EXPECT_FALSE(blinkRunning());

    const QRect where = caretQRect();
    for (int i = 0; i < 3; ++i) {
        tick(); // a stray tick changes nothing
        EXPECT_FALSE(editor().caretDrawn());
        EXPECT_EQ(invertedPixels(where), 0) << "tick " << i;
    }
    editor().SetCaret(30, true); // moves without the focus show nothing
    EXPECT_FALSE(editor().caretShown());
    EXPECT_FALSE(blinkRunning());

    // Focus back: on at once, blinking again.
    bed->focus();
    ASSERT_TRUE(editor().hasFocus());
    expectDrawn(true, "focus back");
    EXPECT_TRUE(blinkRunning());
}

TEST_F(CaretBlink, ACaretScrolledOutOfViewStopsTheTimer)
{
    start(1000);
    editor().SetTopRow(30, true);
    EXPECT_FALSE(editor().caretShown());
    EXPECT_FALSE(blinkRunning());
    editor().SetTopRow(0, true);
    InputBed::settle();
    expectDrawn(true, "scrolled back in");
    EXPECT_TRUE(blinkRunning());
}

// (Qt reads a negative flash time as "the platform's default", so 0 is the
// only steady setting that reaches the editor.)
TEST_F(CaretBlink, FlashTimeOfZeroKeepsItOn)
{
    start(0);
    EXPECT_FALSE(blinkRunning());
    for (int i = 0; i < 3; ++i) tick();
    expectDrawn(true, "after ticks");
    bed->key(Qt::Key_Right);
    expectDrawn(true, "after a key");
    EXPECT_FALSE(blinkRunning());
}

TEST_F(CaretBlink, TurningBlinkingOffAtRunTimeLeavesTheCaretOn)
{
    start(1000);
    tick();
    expectDrawn(false, "off half");
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    bed->key(Qt::Key_Right);
    expectDrawn(true, "after the key");
    EXPECT_FALSE(blinkRunning());
}

} // namespace
