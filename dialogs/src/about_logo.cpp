// The about box's logo "BITMAP1": a UV-erasable EPROM in its DIP package,
// seen from above, with the quartz window over the die. 80 x 85, 256 colours.
#include <QPainter>
#include <QPainterPath>

#include "quorvel/dialogs/about_box.h"

namespace quorvel::dialogs {

QImage chipLogo() {
    constexpr int kWidth = 80, kHeight = 85;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Fourteen pins on each side.
    const QColor pin(190, 190, 198), pinShade(120, 120, 130);
    for (int i = 0; i < 14; ++i) {
        const int y = 6 + i * 5 + 1;
        p.fillRect(QRect(7, y, 11, 3), pin);
        p.fillRect(QRect(62, y, 11, 3), pin);
        p.fillRect(QRect(7, y + 2, 11, 1), pinShade);
        p.fillRect(QRect(62, y + 2, 11, 1), pinShade);
    }

    // The ceramic body with its notch.
    const QRectF body(17.5, 2.5, 45, 80);
    QPainterPath bodyPath;
    bodyPath.addRoundedRect(body, 3, 3);
    QPainterPath notch;
    notch.addEllipse(QPointF(40, 2.5), 5, 5);
    p.setPen(QPen(QColor(70, 70, 78), 1));
    p.setBrush(QColor(44, 44, 52));
    p.drawPath(bodyPath.subtracted(notch));
    p.setBrush(QColor(230, 230, 230));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(24, 10), 1.8, 1.8);  // pin-1 dot

    // The quartz window and the die under it.
    p.setPen(QPen(QColor(150, 160, 175), 1.5));
    p.setBrush(QColor(70, 95, 130));
    p.drawEllipse(QPointF(40, 44), 15, 15);
    p.setPen(QPen(QColor(120, 90, 20), 1));
    p.setBrush(QColor(212, 170, 60));
    p.drawRect(QRectF(32, 36, 16, 16));
    p.setPen(QPen(QColor(150, 115, 30), 1));
    for (int i = 0; i < 3; ++i) p.drawLine(QPointF(34.5, 39.5 + 4.5 * i), QPointF(45.5, 39.5 + 4.5 * i));
    p.setPen(QPen(QColor(230, 230, 240, 160), 1));
    p.drawArc(QRectF(29, 33, 22, 22), 100 * 16, 60 * 16);  // a glint on the glass

    // A printed part label under the window.
    p.setPen(QColor(200, 200, 205));
    QFont label(QStringLiteral("DejaVu Sans Mono"));
    label.setPixelSize(8);
    label.setBold(true);
    p.setFont(label);
    p.drawText(QRectF(17.5, 64, 45, 10), Qt::AlignCenter, QStringLiteral("QV27"));
    p.end();
    return image.convertToFormat(QImage::Format_Indexed8);
}

}  // namespace quorvel::dialogs
