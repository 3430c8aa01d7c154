#include "app/Glyphs.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <array>
#include <functional>

namespace DravikApp {

namespace {

using TPaint = std::function<void(QPainter&)>;

QImage Paint(int width, int height, const TPaint& paint) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  paint(painter);
  painter.end();
  return image;
}

/// The greyed form: every pixel turned to a light grey of its brightness,
/// with its transparency kept. Qt would derive one itself, but doing it here
/// keeps the look the same on every style.
QImage Greyed(const QImage& source) {
  QImage image = source.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = line[x];
      const int grey = (qRed(p) * 11 + qGreen(p) * 16 + qBlue(p) * 5) / 32;
      const int light = 128 + grey / 2;
      line[x] = qRgba(light, light, light, qAlpha(p));
    }
  }
  return image;
}

QIcon Glyph(const TPaint& paint) {
  const QImage normal = Paint(GlyphSize, GlyphSize, paint);
  QIcon icon;
  icon.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
  icon.addPixmap(QPixmap::fromImage(Greyed(normal)), QIcon::Disabled);
  return icon;
}

QPen Stroke(const QColor& colour, qreal width) {
  return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

/// An arc of a circle around `centre` from `startDeg` sweeping `spanDeg`
/// (counter-clockwise positive), ending in an arrow head.
void Arrow(QPainter& p, QPointF centre, qreal radius, qreal startDeg, qreal spanDeg,
           const QColor& colour) {
  const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
  p.setPen(Stroke(colour, 2.0));
  p.setBrush(Qt::NoBrush);
  QPainterPath arc;
  arc.arcMoveTo(box, startDeg);
  arc.arcTo(box, startDeg, spanDeg);
  p.drawPath(arc);

  // Head: a small triangle at the end of the arc, pointing along it.
  const qreal endDeg = startDeg + spanDeg;
  const qreal rad = qDegreesToRadians(endDeg);
  const QPointF tip(centre.x() + radius * qCos(rad), centre.y() - radius * qSin(rad));
  const qreal dir = spanDeg > 0 ? 1.0 : -1.0;
  // Tangent of the arc at its end, in screen coordinates (y down).
  const QPointF tangent(-qSin(rad) * dir, -qCos(rad) * dir);
  const QPointF normal(-tangent.y(), tangent.x());
  const qreal len = 4.5;
  QPolygonF head;
  head << tip + tangent * len * 0.8 << tip - tangent * len * 0.4 + normal * len * 0.75
       << tip - tangent * len * 0.4 - normal * len * 0.75;
  p.setPen(Stroke(colour, 1.0));
  p.setBrush(colour);
  p.drawPolygon(head);
}

void Molecule(QPainter& p, QPointF centre, qreal radius, const QColor& colour) {
  QRadialGradient shade(centre - QPointF(radius / 3, radius / 3), radius * 1.3);
  shade.setColorAt(0.0, colour.lighter(180));
  shade.setColorAt(0.6, colour);
  shade.setColorAt(1.0, colour.darker(160));
  p.setPen(Qt::NoPen);
  p.setBrush(shade);
  p.drawEllipse(centre, radius, radius);
}

}  // namespace

QIcon TickGlyph() {
  return Glyph([](QPainter& p) {
    p.setPen(Stroke(QColor(0, 128, 0), 3.0));
    QPolygonF tick;
    tick << QPointF(3.5, 9.5) << QPointF(7.5, 13.5) << QPointF(14.5, 4.5);
    p.drawPolyline(tick);
  });
}

QIcon NoGlyph() {
  return Glyph([](QPainter& p) {
    const QColor red(200, 0, 0);
    p.setPen(Stroke(red, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(9, 9), 6.5, 6.5);
    p.drawLine(QPointF(4.5, 13.5), QPointF(13.5, 4.5));
  });
}

QIcon CancelGlyph() {
  return Glyph([](QPainter& p) {
    p.setPen(Stroke(QColor(200, 0, 0), 2.6));
    p.drawLine(QPointF(4.5, 4.5), QPointF(13.5, 13.5));
    p.drawLine(QPointF(4.5, 13.5), QPointF(13.5, 4.5));
  });
}

QIcon RetryGlyph() {
  return Glyph([](QPainter& p) { Arrow(p, QPointF(9, 9.5), 5.5, 120, -290, QColor(0, 70, 200)); });
}

QIcon DefaultsGlyph() {
  return Glyph([](QPainter& p) {
    const QColor green(0, 140, 0);
    Arrow(p, QPointF(9, 9), 6, 160, -130, green);
    Arrow(p, QPointF(9, 9), 6, -20, -130, green);
  });
}

QIcon PlotGlyph() {
  return Glyph([](QPainter& p) {
    p.setPen(Stroke(QColor(64, 64, 64), 1.2));
    p.drawLine(QPointF(3, 2), QPointF(3, 15));
    p.drawLine(QPointF(3, 15), QPointF(16, 15));
    p.setPen(Stroke(QColor(0, 0, 255), 1.8));
    QPolygonF curve;
    curve << QPointF(4, 13) << QPointF(7, 8) << QPointF(10, 10) << QPointF(13, 4) << QPointF(16, 5);
    p.drawPolyline(curve);
  });
}

QIcon KindGlyph(DravikBase::TBitBtnKind kind) {
  switch (kind) {
    case DravikBase::TBitBtnKind::bkYes:
      return TickGlyph();
    case DravikBase::TBitBtnKind::bkCancel:
      return CancelGlyph();
    case DravikBase::TBitBtnKind::bkNo:
      return NoGlyph();
    case DravikBase::TBitBtnKind::bkRetry:
      return RetryGlyph();
  }
  return {};
}

namespace {

/// The window icon's drawing on a 32 by 32 grid: flat discs without shading,
/// outlined in black, in colours of the 16-colour palette. The painter may
/// scale it to another size.
void PaintWindowIcon(QPainter& p) {
  p.setPen(QPen(Qt::black, 1));
  const struct {
    int x, y;
    Qt::GlobalColor colour;
  } discs[] = {{4, 14, Qt::blue}, {13, 14, Qt::blue}, {8, 21, Qt::blue}, {17, 21, Qt::blue},
               {8, 7, Qt::blue},  {22, 4, Qt::red},   {23, 15, Qt::red}};
  for (const auto& d : discs) {
    p.setBrush(d.colour);
    p.drawEllipse(d.x, d.y, 8, 8);
  }
}

}  // namespace

QIcon WindowIcon() {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  PaintWindowIcon(p);
  p.end();
  return QIcon(QPixmap::fromImage(image.convertToFormat(QImage::Format_Indexed8)));
}

QImage WindowIconImage(int side) {
  return Paint(side, side, [side](QPainter& p) {
    p.scale(side / 32.0, side / 32.0);
    PaintWindowIcon(p);
  });
}

QPixmap LogoPicture() {
  const QImage image = Paint(300, 162, [](QPainter& p) {
    // A drop of liquid: a small triangular lattice block, slightly shaken.
    const qreal r = 9;
    const qreal dx = 2 * r + 1;
    const qreal dy = dx * 0.866;
    const QColor liquid(30, 80, 210);
    const std::array<int, 5> rowLength{4, 5, 6, 5, 4};
    const std::array<qreal, 12> jitter{0.8,  -1.1, 0.4, 1.3,  -0.6, 0.9,
                                       -1.2, 0.3,  1.0, -0.4, 0.7,  -0.9};
    int k = 0;
    for (int row = 0; row < static_cast<int>(rowLength.size()); ++row) {
      const int n = rowLength[row];
      const qreal left = 70 - (n - 4) * dx / 2;
      for (int i = 0; i < n; ++i, ++k) {
        Molecule(p, QPointF(left + i * dx + jitter[k % 12], 42 + row * dy + jitter[(k + 5) % 12]),
                 r, liquid);
      }
    }
    // Gas: a few molecules flying off, with short traces behind them.
    const QColor gas(210, 30, 30);
    const struct {
      qreal x, y, vx, vy;
    } flying[] = {
        {165, 30, 1.0, -0.4}, {150, 128, 0.9, 0.5}, {25, 140, -0.7, 0.6}, {205, 72, 1.0, 0.1}};
    for (const auto& m : flying) {
      p.setPen(QPen(QColor(210, 30, 30, 90), 2, Qt::DashLine, Qt::RoundCap));
      p.drawLine(QPointF(m.x - m.vx * 26, m.y - m.vy * 26),
                 QPointF(m.x - m.vx * 11, m.y - m.vy * 11));
      Molecule(p, QPointF(m.x, m.y), r, gas);
    }
    // The program's name along the bottom right.
    QFont font("Liberation Serif");
    font.setPixelSize(34);
    font.setBold(true);
    font.setItalic(true);
    p.setFont(font);
    p.setPen(QColor(20, 40, 110));
    p.drawText(QRectF(150, 100, 146, 56), Qt::AlignRight | Qt::AlignVCenter, "Dravik");
  });
  return QPixmap::fromImage(image);
}

}  // namespace DravikApp
