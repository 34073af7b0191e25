// A narrow bar beside the hex editor that pictures the whole image from top
// to bottom: each pixel row is blank (every byte the empty value), data, or
// marked (any marked byte, in the highlight colour), and a frame shows the
// rows in view. A click or a drag moves the editor's view there. It paints
// from an ImageSummary that follows the editor's changes, so painting costs
// the strip's height and a byte edit costs O(1).
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

#include "quorvel/image/image_observer.h"
#include "quorvel/hexedit/image_summary.h"

namespace quorvel::hexedit {

class CHexEditBase;

class COverviewStrip : public QWidget, public image::ImageObserver {
    Q_OBJECT

public:
    static constexpr int kWidth = 14;

    // Observes the editor's image from now on.
    COverviewStrip(CHexEditBase* editor, QWidget* parent = nullptr);
    ~COverviewStrip() override;

    // Where the empty value comes from (the bound module's); asked at every
    // new image and recount. Without one, 0xFF.
    void setEmptyValueSource(std::function<std::uint8_t()> source);
    // Counts the whole image again, after writes through the editor's buffer
    // pointer (device commands, buffer operations).
    void recount();

    const ImageSummary& summary() const { return m_summary; }
    // The pixel rows [first, last] framed as the editor's view; none (-1)
    // without an image.
    ImageSummary::Rows viewRows() const;
    QColor colourOf(StripKind kind) const;
    QColor frameColour() const;

    // ImageObserver
    void imageReplaced() override;
    void byteChanged(std::uint32_t offset, std::uint8_t before, std::uint8_t after) override;
    void markChanged(std::uint32_t offset, bool before, bool after) override;
    void rangeChanged(std::uint32_t first, std::uint32_t count) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the picture depends on besides the summary: the editor's view
    // and colours.
    struct ViewKey {
        std::uint32_t topRow = 0, rowBytes = 0, visibleRows = 0, length = 0;
        std::uint32_t back = 0, text = 0, mark = 0;
        bool operator==(const ViewKey&) const = default;
    };
    ViewKey viewKey() const;
    ImageView imageView() const;
    std::uint8_t emptyValue() const;
    void scrollEditorTo(int y);

    QPointer<CHexEditBase> m_editor;
    ImageSummary m_summary;
    std::function<std::uint8_t()> m_emptyValueSource;
    std::vector<StripKind> m_kinds; // scratch of paintEvent, kept to avoid allocating
    ViewKey m_paintedKey;
    bool m_viewCheckPending = false;
};

} // namespace quorvel::hexedit
