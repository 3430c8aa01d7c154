#include "app/GraphWidget.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace DravikApp {

using DravikRun::TSeries;

namespace {

constexpr int MarginLeft = 70, MarginRight = 12, MarginTop = 20, MarginBottom = 34;

/// Axis bounds of a series: its running least and largest values, widened
/// when they coincide.
void Bounds(const TSeries& series, double& low, double& high) {
  if (!series.Any) {
    low = 0;
    high = 1;
    return;
  }
  low = static_cast<double>(series.Min);
  high = static_cast<double>(series.Max);
  if (!(high > low)) {
    const double pad = low == 0 ? 1 : std::fabs(low) * 0.05;
    low -= pad;
    high += pad;
  }
}

}  // namespace

TGraphWidget::TGraphWidget(const DravikRun::TLiveSeries& live, char decimalSeparator,
                           QWidget* parent)
    : QWidget(parent), live_(live), separator_(decimalSeparator) {
  setMinimumSize(320, 160);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGraphWidget::SetQuantities(int x, int y) {
  x_ = x;
  y_ = y;
  stale_ = true;
  update();
}

void TGraphWidget::Reduce(double x0, double x1, int columns) {
  const auto& xs = live_.Series(x_).Values;
  const auto& ys = live_.Series(y_).Values;
  const std::size_t count = std::min(xs.size(), ys.size());
  // A thinned history, a new run, other quantities, another width or X
  // bounds: the reduced columns are no longer those of the plot.
  if (stale_ || live_.Stride() != stride_ || count < taken_ || !reduction_.Fits(x0, x1, columns)) {
    reduction_.Reset(x0, x1, columns);
    taken_ = 0;
    stride_ = live_.Stride();
    stale_ = false;
    ++rebuilds_;
  }
  for (std::size_t i = taken_; i < count; ++i)
    reduction_.Add(static_cast<double>(xs[i]), static_cast<double>(ys[i]));
  taken_ = count;
}

void TGraphWidget::Refresh() { update(); }

QString TGraphWidget::Number(long double value) const {
  QString text = QString::number(static_cast<double>(value), 'g', 4);
  if (separator_ != '.') text.replace('.', QChar(separator_));
  return text;
}

void TGraphWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  const QRect plot(MarginLeft, MarginTop, width() - MarginLeft - MarginRight,
                   height() - MarginTop - MarginBottom);
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(QRect(MarginLeft, 2, plot.width(), MarginTop - 2), Qt::AlignLeft,
                   QString::fromUtf8(DravikRun::LiveQuantityName(y_).data()));
  painter.drawText(QRect(MarginLeft, height() - 16, plot.width(), 16), Qt::AlignRight,
                   QString::fromUtf8(DravikRun::LiveQuantityName(x_).data()));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(plot.adjusted(0, 0, -1, -1));
  if (plot.width() < 2 || plot.height() < 2) return;

  double x0, x1, y0, y1;
  Bounds(live_.Series(x_), x0, x1);
  Bounds(live_.Series(y_), y0, y1);
  // Ticks: the bounds and three values between, labelled in the window's
  // number format.
  painter.setPen(palette().color(QPalette::Text));
  for (int i = 0; i <= 4; ++i) {
    const int px = plot.left() + plot.width() * i / 4;
    const int py = plot.bottom() - plot.height() * i / 4;
    painter.drawLine(px, plot.bottom(), px, plot.bottom() + 4);
    painter.drawLine(plot.left() - 4, py, plot.left(), py);
    const Qt::Alignment ha = i == 0 ? Qt::AlignLeft : i == 4 ? Qt::AlignRight : Qt::AlignHCenter;
    painter.drawText(QRect(px - 60 +
                               (i == 0   ? 60
                                : i == 4 ? -60
                                         : 0),
                           plot.bottom() + 4, 120, 14),
                     ha, Number(x0 + (x1 - x0) * i / 4));
    painter.drawText(QRect(0, py - 7, MarginLeft - 6, 14), Qt::AlignRight | Qt::AlignVCenter,
                     Number(y0 + (y1 - y0) * i / 4));
  }
  // The samples reduced to the plot's columns, mapped onto the plot.
  Reduce(x0, x1, plot.width());
  const double sx = plot.width() / (x1 - x0), sy = -plot.height() / (y1 - y0);
  painter.setClipRect(plot);
  // A line with more points than the plot has columns zigzags up and down
  // each column: stroked with antialiasing, its outline costs tens of
  // milliseconds and looks the same as a plain one-pixel line, which is
  // drawn pixel by pixel. A sparse line keeps its smooth look.
  const std::size_t points = reduction_.Points();
  const bool dense = points > static_cast<std::size_t>(plot.width());
  painter.setRenderHint(QPainter::Antialiasing, !dense);
  painter.setPen(dense ? QPen(QColor(0, 70, 170), 0) : QPen(QColor(0, 70, 170), 1.5));
  points_ = 0;
  QPolygonF line;
  for (const auto& piece : reduction_.Pieces()) {
    line.resize(static_cast<qsizetype>(piece.size()));
    for (std::size_t i = 0; i < piece.size(); ++i)
      line[static_cast<qsizetype>(i)] =
          QPointF(plot.left() + (piece[i].X - x0) * sx, plot.bottom() + (piece[i].Y - y0) * sy);
    if (line.size() == 1) {
      painter.drawPoint(line[0]);
    } else {
      painter.drawPolyline(line);
    }
    points_ += static_cast<int>(line.size());
  }
}

}  // namespace DravikApp
