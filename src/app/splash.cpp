// SPDX-License-Identifier: MIT
#include "app/splash.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace kve {

QPixmap drawSplash(const QSize& size, const QString& version)
{
    // At least 320×200. Every position and font size below is a fraction of the resulting
    // rectangle, so the picture scales. At 640×400, d = 400·0.42 = 168 and the dial centre is
    // (473.6, 208).
    QPixmap pixmap(size.expandedTo(QSize(320, 200)));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = pixmap.rect();

    QLinearGradient sky(r.topLeft(), r.bottomRight());
    sky.setColorAt(0.0, QColor(18, 52, 96));
    sky.setColorAt(1.0, QColor(44, 122, 170));
    p.fillRect(r, sky);

    // A gauge dial: the thing the tool is about.
    const qreal d = qMin(r.width(), r.height()) * 0.42;
    const QPointF c(r.width() * 0.74, r.height() * 0.52);
    QRadialGradient glow(c, d);
    glow.setColorAt(0.0, QColor(255, 255, 255, 60));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(glow);
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, d, d);
    p.setPen(QPen(QColor(255, 255, 255, 200), d * 0.04));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock. The arc starts
    // at −30°, sweeps 240° and ends at 210°, leaving a 60° gap at the bottom. Its radius is 0.7·d.
    p.drawArc(QRectF(c.x() - d * 0.7, c.y() - d * 0.7, d * 1.4, d * 1.4), -30 * 16, 240 * 16);
    p.setPen(QPen(QColor(255, 196, 64), d * 0.05, Qt::SolidLine, Qt::RoundCap));
    // The needle points up and right from the centre; for d = 168 its tip is 75.6 px right and
    // 58.8 px up.
    p.drawLine(c, c + QPointF(d * 0.45, -d * 0.35));

    p.setPen(Qt::white);
    QFont title("DejaVu Sans");
    // The title is 11% of the height, so 44 px at a height of 400.
    title.setPixelSize(int(r.height() * 0.11));
    title.setBold(true);
    p.setFont(title);
    // The three texts share a left margin of 6% and the left 60% of the width, in bands starting
    // at 25%, 45% and 56% of the height.
    p.drawText(QRectF(r.width() * 0.06, r.height() * 0.25, r.width() * 0.6, r.height() * 0.2),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("КВЕ 20 MB"));
    QFont sub("DejaVu Sans");
    sub.setPixelSize(int(r.height() * 0.05));
    p.setFont(sub);
    p.drawText(QRectF(r.width() * 0.06, r.height() * 0.45, r.width() * 0.6, r.height() * 0.1),
               Qt::AlignLeft | Qt::AlignVCenter,
               QCoreApplication::translate("kve::Splash", "Варнек100 · сервис и настройка"));
    p.setPen(QColor(220, 230, 240));
    p.drawText(QRectF(r.width() * 0.06, r.height() * 0.56, r.width() * 0.6, r.height() * 0.1),
               Qt::AlignLeft | Qt::AlignVCenter,
               QCoreApplication::translate("kve::Splash", "kveconf, версия ") + version);
    p.setPen(QPen(QColor(255, 255, 255, 120), 2));
    p.setBrush(Qt::NoBrush);
    // The frame is inset by 1 px so the 2 px pen is not half clipped at the edge.
    p.drawRect(r.adjusted(1, 1, -1, -1));
    return pixmap;
}

QPixmap drawPageBackground(const QSize& size)
{
    // expandedTo(1, 1) keeps an empty size from making a null pixmap, which QPainter cannot paint
    // on.
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    QPainter p(&pixmap);
    QLinearGradient g(QPointF(0, 0), QPointF(pixmap.width(), pixmap.height()));
    g.setColorAt(0.0, Qt::white);
    g.setColorAt(1.0, QColor(230, 230, 250)); // lavender
    p.fillRect(pixmap.rect(), g);
    return pixmap;
}

} // namespace kve
