#include "app/GraphWidget.h"

#include <QPainter>
#include <QPen>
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
  Rebuild();
  update();
}

void TGraphWidget::Rebuild() {
  path_ = QPainterPath();
  taken_ = 0;
  penDown_ = false;
  points_ = 0;
  stride_ = live_.Stride();
  ++rebuilds_;
  Append(0);
}

void TGraphWidget::Append(std::size_t from) {
  const auto& xs = live_.Series(x_).Values;
  const auto& ys = live_.Series(y_).Values;
  const std::size_t count = std::min(xs.size(), ys.size());
  for (std::size_t i = from; i < count; ++i) {
    const double x = static_cast<double>(xs[i]), y = static_cast<double>(ys[i]);
    // A sample with no number breaks the line.
    if (!std::isfinite(x) || !std::isfinite(y)) {
      penDown_ = false;
      continue;
    }
    if (penDown_) {
      path_.lineTo(x, y);
    } else {
      path_.moveTo(x, y);
      penDown_ = true;
    }
    ++points_;
  }
  taken_ = count;
}

void TGraphWidget::Refresh() {
  // A thinned history or a new run: the path's samples are no longer those
  // of the series.
  if (live_.Stride() != stride_ || live_.Samples() < taken_) {
    Rebuild();
  } else {
    Append(taken_);
  }
  update();
}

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
  // The cached path in the quantities' units, mapped onto the plot.
  QTransform map;
  map.translate(plot.left(), plot.bottom());
  map.scale(plot.width() / (x1 - x0), -plot.height() / (y1 - y0));
  map.translate(-x0, -y0);
  painter.setClipRect(plot);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(QColor(0, 70, 170), 1.5);
  pen.setCosmetic(true);
  painter.setPen(pen);
  painter.setTransform(map);
  painter.drawPath(path_);
}

}  // namespace DravikApp
