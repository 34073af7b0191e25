// Painting a full-screen editor (1920 x 1200) over a 1 MB image against a
// 1 KB image (16 rows) and an 8 KB one (a full screen of rows): only the rows
// in view are drawn, so the size of the image does not matter (target: at
// most 5 ms, within 1.5x of the small image).
#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <vector>

#include "quorvel/hexedit/hex_edit_base.h"

using quorvel::hexedit::CHexEditBase;

namespace {

void paintEditor(benchmark::State& state, std::uint32_t length, bool marks)
{
    QWidget window;
    window.resize(1920, 1200);
    auto* editor = new CHexEditBase(&window);
    editor->Create(QStringLiteral("name"), quorvel::hexedit::kHesMultiline, QRect(0, 0, 1920, 1200), &window, 0xE900);
    std::vector<std::uint8_t> bytes(length);
    for (std::uint32_t i = 0; i < length; ++i) bytes[i] = std::uint8_t(i * 7);
    editor->SetData(length ? bytes.data() : nullptr, length, false);
    editor->SetAddressDigits(6, false);
    editor->ShowAddress(true, false);
    editor->ShowAscii(true, false);
    editor->SetBytesPerRow(16, true, false);
    if (marks)
        for (std::uint32_t i = 0; i < length; i += 3) editor->SetMark(i, true, false);
    editor->SetSelection(40, 900, false, false);
    editor->SetTopRow(length / 64 / 2, false); // somewhere in the middle
    window.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();

    for (auto _ : state) editor->viewport()->repaint();
    state.counters["rows"] = double(editor->layout().visibleRows);
    state.counters["bytesPerRow"] = double(editor->layout().rowBytes);
}

void BM_PaintEmpty(benchmark::State& state) { paintEditor(state, 0, false); }
void BM_Paint1KB(benchmark::State& state) { paintEditor(state, 1024, false); }
void BM_PaintScreenful8KB(benchmark::State& state) { paintEditor(state, 8 * 1024, false); }
void BM_Paint1MB(benchmark::State& state) { paintEditor(state, 1024 * 1024, false); }
void BM_Paint1MBEveryThirdMarked(benchmark::State& state) { paintEditor(state, 1024 * 1024, true); }

BENCHMARK(BM_PaintEmpty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paint1KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintScreenful8KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paint1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paint1MBEveryThirdMarked)->Unit(benchmark::kMillisecond);

} // namespace
