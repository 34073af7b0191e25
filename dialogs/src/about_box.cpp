#include "quorvel/dialogs/about_box.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "quorvel/hexedit/qt_convert.h"
#include "quorvel/module_abi.h"
#include "quorvel/platform/message_box.h"
#include "quorvel/platform/text_case.h"

namespace quorvel::dialogs {
namespace {

constexpr int kModuleCreditLine = 25;

const CreditLines kCreditTable = {
    "BITMAP1\b",
    "Quorvel v0.38 \r",
    "",
    "(C) 2026 the Quorvel developers ",
    "Host, hex editor and dialogs ",
    "by the Quorvel team ",
    "quorvel@example.org ",
    "",
    "",
    "",
    "Credits:\t",
    "Ada Lindqvist: programmer board ",
    "ada.lindqvist@example.org ",
    "",
    "Tomas Brenner: chip algorithms ",
    "tomas.brenner@example.org ",
    "",
    "Mira Okafor: port drivers ",
    "mira.okafor@example.org ",
    "",
    "",
    "* * * * * * * * * \t",
    "",
    "Module in use:\t",
    "",
    "",
    "",
};

struct LineStyle {
    int height;  // cell height in pixels
    int weight;
    bool underline;
    std::uint32_t colour;  // 0x00BBGGRR
};

LineStyle styleFor(char marker) {
    switch (marker) {
    case '\t': return {17, 700, false, 0x00FFFF00};
    case '\n': return {21, 700, true, 0x000000FF};
    case '\r': return {19, 700, false, 0x0000FFFF};
    default: return {15, 100, false, 0x00FFFFFF};
    }
}

// Breaks a word wider than the area into pieces that fit.
void appendBrokenWord(QStringList& rows, const QString& word, const QFontMetrics& fm, int width) {
    QString piece;
    for (const QChar c : word) {
        if (!piece.isEmpty() && fm.horizontalAdvance(piece + c) > width) {
            rows << piece;
            piece.clear();
        }
        piece += c;
    }
    if (!piece.isEmpty()) rows << piece;
}

// A widget that shows the scroller's canvas.
class CreditsView : public QWidget {
public:
    explicit CreditsView(const QImage& canvas) : m_canvas(canvas) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, m_canvas);
    }

private:
    const QImage& m_canvas;
};

}  // namespace

CreditStyle creditStyle(char marker) {
    const LineStyle style = styleFor(marker);
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Weight(style.weight));
    font.setUnderline(style.underline);
    font.setItalic(false);
    // The heights are cell heights, as the editor's stored font heights are.
    font.setPixelSize(hexedit::pixelSizeForCellHeight(font, style.height));
    return {style.height, font, hexedit::colorFromRef(style.colour)};
}

QStringList creditRows(const QString& text, const QFont& font, int width) {
    const QFontMetrics fm(font);
    if (fm.horizontalAdvance(text) <= width) return {text};
    QStringList rows;
    QString row;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = row.isEmpty() ? word : row + QLatin1Char(' ') + word;
        if (fm.horizontalAdvance(longer) <= width) {
            row = longer;
            continue;
        }
        if (!row.isEmpty()) rows << row;
        row.clear();
        if (fm.horizontalAdvance(word) <= width) {
            row = word;
        } else {
            appendBrokenWord(rows, word, fm, width);
            row = rows.takeLast();
        }
    }
    if (!row.isEmpty()) rows << row;
    return rows;
}

CreditLines creditLines(const char* moduleCredit) {
    CreditLines lines = kCreditTable;
    lines[kModuleCreditLine] = moduleCredit ? moduleCredit : "";
    return lines;
}

QImage findBitmapResource(const std::string& name) {
    if (platform::equalsNoCase(name, "BITMAP1")) return chipLogo();
    return {};
}

CAboutBox::CAboutBox(const char* moduleCredit, BitmapLookup lookup)
    : TemplateDialog(nullptr, QStringLiteral("About Quorvel"), 198, 98),
      m_lines(creditLines(moduleCredit)),
      m_lookup(std::move(lookup)) {
    m_credits = place(new CreditsView(m_canvas), kCreditsControl, 7, 7, 184, 63);
    addButton(1, QStringLiteral("OK"), 73, 77, 50, 14, true);
    m_timer.setObjectName(QString::number(kTimerId));
    m_timer.setInterval(kTimerPeriodMs);
    connect(&m_timer, &QTimer::timeout, this, &CAboutBox::timerTick);
}

void CAboutBox::onInitDialog() {
    TemplateDialog::onInitDialog();
    m_lineHeight = 15;
    m_pictureShowing = false;
    m_picture = QImage();
    m_nextLine = 0;
    m_ticks = 1;
    m_scrolled = 0;
    m_firstPaint = true;
    m_currentLine.clear();
    m_canvas = QImage(m_credits->size(), QImage::Format_RGB32);
    m_canvas.fill(Qt::black);
    m_timer.start();
}

void CAboutBox::timerTick() {
    if (m_canvas.isNull()) return;
    if (!m_pictureShowing) {
        if (m_ticks % m_lineHeight == 0) {
            m_ticks = 1;
            m_currentLine = m_lines[size_t(m_nextLine)];
            m_currentRows.clear();
            if (m_currentLine.size() > 1 && m_currentLine.back() != '\b')
                m_currentRows = creditRows(QString::fromStdString(m_currentLine.substr(0, m_currentLine.size() - 1)),
                                           creditStyle(m_currentLine.back()).font, m_canvas.width());
            m_nextLine = (m_nextLine + 1) % kCreditLineCount;
            m_scrolled = 0;
        } else {
            ++m_ticks;
        }
    }
    // Scroll the area's contents up by one pixel.
    const int rowBytes = int(m_canvas.bytesPerLine());
    for (int y = 0; y + 1 < m_canvas.height(); ++y)
        std::memcpy(m_canvas.scanLine(y), m_canvas.constScanLine(y + 1), size_t(rowBytes));
    ++m_scrolled;
    paintCredits();
    m_credits->update();
}

bool CAboutBox::loadPicture(const std::string& name) {
    m_picture = m_lookup ? m_lookup(name) : QImage();
    if (m_picture.isNull()) {
        m_timer.stop();
        char text[512];
        std::snprintf(text, sizeof text,
                      "Could not find bitmap resource \"%s\". Be sure to assign the bitmap a QUOTED resource name",
                      name.c_str());
        platform::messageBox(text, QV_MB_OK);
        return false;
    }
    m_pictureLeft = m_canvas.width() / 2 - m_picture.width() / 2;
    m_pictureBase = m_canvas.height();
    m_pictureShowing = true;
    return true;
}

void CAboutBox::paintCredits() {
    QPainter painter(&m_canvas);
    CreditStyle style{};
    const bool textLine = !m_currentLine.empty() && m_currentLine.back() != '\b';
    if (!m_currentLine.empty()) {
        if (!textLine) {
            if (!m_pictureShowing && !loadPicture(m_currentLine.substr(0, m_currentLine.size() - 1))) return;
        } else {
            style = creditStyle(m_currentLine.back());
            // A line wider than the area takes as many rows as it needs.
            m_lineHeight = style.height * int(std::max<qsizetype>(m_currentRows.size(), 1));
        }
    }

    const QRect area = m_canvas.rect();
    if (m_firstPaint) {
        painter.fillRect(area, Qt::black);
        m_firstPaint = false;
    } else {
        painter.fillRect(QRect(area.left(), area.bottom(), area.width(), 1), Qt::black);
    }
    QRect work = area;
    work.setTop(area.bottom() + 1 - m_scrolled);

    if (m_pictureShowing) {
        // The picture's top rows rise into view, one more row per tick.
        const int rows = std::min(m_scrolled, m_picture.height());
        painter.drawImage(QRect(m_pictureLeft, m_pictureBase - m_scrolled, m_picture.width(), rows), m_picture,
                          QRect(0, 0, m_picture.width() - 1, rows));
        if (m_scrolled > m_picture.height()) {
            m_picture = QImage();
            m_pictureShowing = false;
            m_scrolled = 0;
            m_currentLine.clear();
            m_ticks = 1;
        }
    } else if (textLine) {
        painter.setFont(style.font);
        painter.setPen(style.colour);
        for (qsizetype row = 0; row < m_currentRows.size(); ++row)
            painter.drawText(QRect(work.left(), work.top() + int(row) * style.height, work.width(), style.height),
                             Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, m_currentRows[row]);
    }
}

void CAboutBox::accept() {
    m_timer.stop();
    TemplateDialog::accept();
}

void CAboutBox::done(int result) {
    m_timer.stop();
    TemplateDialog::done(result);
}

void runAboutBox(const char* moduleCredit) {
    CAboutBox box(moduleCredit);
    box.exec();
}

}  // namespace quorvel::dialogs
