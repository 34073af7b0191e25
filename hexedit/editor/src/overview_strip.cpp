#include "quorvel/hexedit/overview_strip.h"

#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "quorvel/hexedit/hex_edit_base.h"
#include "quorvel/hexedit/qt_convert.h"

namespace quorvel::hexedit {

namespace {

QColor mix(const QColor& a, const QColor& b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

} // namespace

COverviewStrip::COverviewStrip(CHexEditBase* editor, QWidget* parent) : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("overview"));
    setFixedWidth(kWidth);
    setFocusPolicy(Qt::NoFocus); // the keys stay with the editor
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    editor->image().addObserver(this);
    // The editor repaints after every scroll, layout or colour change; the
    // frame follows once that paint has laid it out.
    editor->viewport()->installEventFilter(this);
    m_summary.rebuild(imageView(), emptyValue());
}

COverviewStrip::~COverviewStrip()
{
    if (m_editor) m_editor->image().removeObserver(this);
}

void COverviewStrip::setEmptyValueSource(std::function<std::uint8_t()> source)
{
    m_emptyValueSource = std::move(source);
    recount();
}

std::uint8_t COverviewStrip::emptyValue() const { return m_emptyValueSource ? m_emptyValueSource() : 0xFF; }

ImageView COverviewStrip::imageView() const
{
    if (!m_editor || m_editor->length() == 0) return {};
    return {m_editor->GetBuffer(), m_editor->markBitmap().data(), m_editor->length()};
}

void COverviewStrip::recount()
{
    m_summary.rebuild(imageView(), emptyValue());
    update();
}

void COverviewStrip::imageReplaced() { recount(); }

void COverviewStrip::byteChanged(std::uint32_t offset, std::uint8_t before, std::uint8_t after)
{
    if (m_summary.byteChanged(offset, before, after)) update();
}

void COverviewStrip::markChanged(std::uint32_t offset, bool before, bool after)
{
    if (m_summary.markChanged(offset, before, after)) update();
}

void COverviewStrip::rangeChanged(std::uint32_t first, std::uint32_t count)
{
    m_summary.recount(imageView(), first, count);
    update();
}

COverviewStrip::ViewKey COverviewStrip::viewKey() const
{
    if (!m_editor) return {};
    const HexLayout& l = m_editor->layout();
    return {l.topRow, l.rowBytes, std::uint32_t(std::max(l.visibleRows, 0)), m_editor->length(),
            m_editor->backgroundColour(), m_editor->hexTextColour(), m_editor->markTextColour()};
}

ImageSummary::Rows COverviewStrip::viewRows() const
{
    const ViewKey v = viewKey();
    if (v.length == 0 || v.length != m_summary.length()) return {-1, -1};
    const std::uint64_t first = std::uint64_t(v.topRow) * std::max(v.rowBytes, 1u);
    if (first >= v.length) return {-1, -1};
    const std::uint64_t end = first + std::uint64_t(std::max(v.visibleRows, 1u)) * std::max(v.rowBytes, 1u);
    return m_summary.rowsShowing(std::uint32_t(first), std::uint32_t(std::min<std::uint64_t>(end, v.length)),
                                 height());
}

QColor COverviewStrip::colourOf(StripKind kind) const
{
    if (!m_editor) return palette().color(QPalette::Window);
    const QColor back = colorFromRef(m_editor->backgroundColour());
    switch (kind) {
    case StripKind::Blank: return back;
    case StripKind::Data: return mix(back, colorFromRef(m_editor->hexTextColour()));
    case StripKind::Marked: return colorFromRef(m_editor->markTextColour());
    }
    return back;
}

QColor COverviewStrip::frameColour() const
{
    return m_editor ? m_editor->selectionBackground(true) : palette().color(QPalette::Highlight);
}

void COverviewStrip::paintEvent(QPaintEvent*)
{
    m_paintedKey = viewKey();
    QPainter p(this);
    const int h = height(), w = width();
    p.fillRect(rect(), colourOf(StripKind::Blank));
    // Runs of rows of one kind are one rectangle each.
    m_summary.rowKinds(h, m_kinds);
    for (int y = 0; y < h;) {
        const StripKind kind = m_kinds[std::size_t(y)];
        int end = y + 1;
        while (end < h && m_kinds[std::size_t(end)] == kind) ++end;
        if (kind != StripKind::Blank) p.fillRect(1, y, w - 1, end - y, colourOf(kind));
        y = end;
    }
    p.fillRect(0, 0, 1, h, palette().color(QPalette::Mid)); // the edge against the editor

    ImageSummary::Rows rows = viewRows();
    if (rows.first < 0) return;
    // At least a few pixels high, so that the view can be found on a large image.
    constexpr int kMinFrame = 4;
    if (rows.last - rows.first + 1 < kMinFrame) {
        const int middle = (rows.first + rows.last) / 2;
        rows.first = std::clamp(middle - kMinFrame / 2, 0, std::max(h - kMinFrame, 0));
        rows.last = std::min(rows.first + kMinFrame - 1, h - 1);
    }
    p.setPen(frameColour()); // an outline only: the rows inside keep their colours
    p.drawRect(QRect(1, rows.first, w - 2, rows.last - rows.first));
}

void COverviewStrip::scrollEditorTo(int y)
{
    if (!m_editor || m_editor->length() == 0 || height() <= 0) return;
    const ImageSummary::Span bytes = m_summary.rowBytes(std::clamp(y, 0, height() - 1), height());
    if (bytes.end <= bytes.first) return;
    if (m_editor->layoutDirty()) m_editor->RecalcLayout();
    // The middle of the row's bytes goes to the middle of the view.
    const HexLayout& l = m_editor->layout();
    const std::uint32_t row = (bytes.first + (bytes.end - bytes.first) / 2) / std::max(l.rowBytes, 1u);
    const std::uint32_t half = std::uint32_t(std::max(l.fullRows, 0)) / 2;
    m_editor->SetTopRow(row > half ? row - half : 0, true);
    update();
}

void COverviewStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    scrollEditorTo(event->position().toPoint().y());
    event->accept();
}

void COverviewStrip::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    scrollEditorTo(event->position().toPoint().y());
    event->accept();
}

bool COverviewStrip::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !m_viewCheckPending) {
        m_viewCheckPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_viewCheckPending = false;
                if (viewKey() != m_paintedKey) update();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvel::hexedit
