#include "app/GraphWidget.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "app/Worksheet.h"
#include "plot/AxisTicks.h"

namespace DravikApp {

using DravikPlot::RoundTicks;
using DravikPlot::TAxisTicks;
using DravikRun::TSeries;

const QString TGraphWidget::GuideAnchor = "графики";

namespace {

/// Gaps of the layout: around the edges, the tick marks' length.
constexpr int Pad = 6, TickLength = 5;
const QColor SeriesColour(0, 70, 170);

/// The fonts of a graph: the numbers in the widget's own, the names a
/// little larger and bold.
QFont TitleFont(const QFont& font) {
  QFont title = font;
  title.setPixelSize(QFontInfo(font).pixelSize() + 1);
  title.setBold(true);
  return title;
}

}  // namespace

TGraphWidget::TGraphWidget(const DravikRun::TLiveSeries& live, char decimalSeparator,
                           QWidget* parent)
    : QWidget(parent), live_(live), separator_(decimalSeparator) {
  setMinimumSize(360, 200);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setToolTip("Правая кнопка мыши: сохранить рисунок");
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

void TGraphWidget::Text(QPainter& painter, const QRect& box, int flags, const QString& text) {
  QRect drawn;
  painter.drawText(box, flags, text, &drawn);
  texts_.push_back(drawn);
}

void TGraphWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter, palette().color(QPalette::Base));
}

QImage TGraphWidget::WorksheetPicture() {
  const qreal ratio = devicePixelRatioF();
  QImage image(size() * ratio, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  QPainter painter(&image);
  painter.setFont(font());
  Paint(painter, Qt::white);
  return image;
}

void TGraphWidget::Paint(QPainter& painter, const QColor& background) {
  texts_.clear();
  const int w = width(), h = height();
  painter.fillRect(QRect(0, 0, w, h), background);
  const bool dark = background.lightness() < 128;
  const QColor ink = dark ? QColor(Qt::white) : QColor(Qt::black);
  const QColor grid = dark ? QColor(80, 80, 80) : QColor(215, 215, 215);
  const QFont numbers = font(), names = TitleFont(font());
  const QFontMetrics nm(numbers), tm(names);
  const TQuantityLabel xLabel = LiveQuantityLabel(x_), yLabel = LiveQuantityLabel(y_);

  // From the top: the legend, half a number's height for the top label;
  // from the bottom: the tick marks, the numbers, the X axis's name.
  const int legendHeight = tm.height() + Pad;
  const int plotTop = legendHeight + nm.height() / 2 + 2;
  const int numbersTop = std::max(TickLength + 2, nm.height() / 2 + 2);
  const int plotBottom = h - 1 - (numbersTop + nm.height() + 2 + tm.height() + Pad / 2);
  const int plotHeight = plotBottom - plotTop;

  const auto bounds = [](const TSeries& series, long double& low, long double& high) {
    low = series.Any ? series.Min : 0;
    high = series.Any ? series.Max : 1;
  };
  long double xLow, xHigh, yLow, yHigh;
  bounds(live_.Series(x_), xLow, xHigh);
  bounds(live_.Series(y_), yLow, yHigh);

  // The Y ticks, two numbers' heights apart at least; their widest label
  // sets the left margin, after the Y axis's name.
  const TAxisTicks yTicks = RoundTicks(
      yLow, yHigh, std::clamp(plotHeight / (2 * nm.height()), 2, 10), yLabel.Count, true);
  QStringList yTexts;
  int widest = 0;
  for (long double v : yTicks.Values) {
    yTexts << QString::fromStdString(DravikPlot::TickLabel(yTicks, v, separator_));
    widest = std::max(widest, nm.horizontalAdvance(yTexts.back()));
  }
  const int plotLeft = Pad + tm.height() + Pad + widest + 2 + TickLength;

  // The X ticks: as many as fit with a blank of two digits between labels,
  // the last label's half beyond the plot setting the right margin.
  const int gap = 2 * nm.horizontalAdvance('0');
  int rightMargin = Pad + 3 * nm.horizontalAdvance('0');
  TAxisTicks xTicks;
  QStringList xTexts;
  for (int pass = 0; pass < 3; ++pass) {
    const int plotWidth = w - plotLeft - rightMargin;
    int most = std::clamp(plotWidth / (6 * nm.horizontalAdvance('0') + gap), 2, 12);
    for (;; --most) {
      xTicks = RoundTicks(xLow, xHigh, most, xLabel.Count, true);
      xTexts.clear();
      for (long double v : xTicks.Values)
        xTexts << QString::fromStdString(DravikPlot::TickLabel(xTicks, v, separator_));
      const int n = static_cast<int>(xTexts.size());
      bool fits = true;
      for (int i = 1; i < n && fits; ++i) {
        const int apart = plotWidth / (n - 1);
        fits = apart >=
               (nm.horizontalAdvance(xTexts[i - 1]) + nm.horizontalAdvance(xTexts[i])) / 2 + gap;
      }
      if (fits || most <= 2) break;
    }
    const int needed = Pad + (nm.horizontalAdvance(xTexts.back()) + 1) / 2;
    if (needed <= rightMargin) break;
    rightMargin = needed;
  }
  const QRect plot(plotLeft, plotTop, w - plotLeft - rightMargin, plotHeight);

  // The legend: the series' line and name, and the "?" of the guide.
  painter.setFont(names);
  painter.setPen(QPen(SeriesColour, 2));
  const int legendMiddle = Pad / 2 + tm.height() / 2;
  painter.drawLine(plot.left(), legendMiddle, plot.left() + 28, legendMiddle);
  painter.setPen(ink);
  guideBox_ = QRect(w - Pad - tm.height(), Pad / 2, tm.height(), tm.height());
  const int legendLeft = plot.left() + 36;
  Text(painter, QRect(legendLeft, Pad / 2, guideBox_.left() - Pad - legendLeft, tm.height()),
       Qt::AlignLeft | Qt::AlignVCenter,
       tm.elidedText(AxisTitleText(yLabel), Qt::ElideRight, guideBox_.left() - Pad - legendLeft));
  painter.setPen(QPen(ink, 1));
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.drawEllipse(QRectF(guideBox_).adjusted(0.5, 0.5, -0.5, -0.5));
  painter.setRenderHint(QPainter::Antialiasing, false);
  Text(painter, guideBox_, Qt::AlignCenter, "?");

  // The axes' names: X under its numbers, Y upwards beside its numbers.
  const QString xTitle =
      tm.elidedText(AxisTitleText(xLabel, xTicks.Power), Qt::ElideRight, plot.width());
  Text(painter, QRect(plot.left(), h - Pad / 2 - tm.height(), plot.width(), tm.height()),
       Qt::AlignHCenter | Qt::AlignVCenter, xTitle);
  // Where the Y axis is too short for its full name, it keeps the power of
  // ten and the unit, which its numbers need; the legend names the series.
  QString yTitle = AxisTitleText(yLabel, yTicks.Power);
  if (tm.horizontalAdvance(yTitle) > plot.height() && yTitle.startsWith(yLabel.Name + ", "))
    yTitle = yTitle.mid(yLabel.Name.size() + 2);
  yTitle = tm.elidedText(yTitle, Qt::ElideRight, plot.height());
  const QRect yTitleBox(Pad, plot.top(), tm.height(), plot.height());
  DrawUpwardText(painter, yTitleBox, yTitle);
  {
    const int length = tm.horizontalAdvance(yTitle);
    texts_.push_back(
        QRect(yTitleBox.left(), yTitleBox.center().y() - length / 2, tm.height(), length));
  }

  if (plot.width() < 2 || plot.height() < 2) return;
  // The grid and the numbers at the ticks.
  painter.setFont(numbers);
  const long double x0 = xTicks.Low, x1 = xTicks.High, y0 = yTicks.Low, y1 = yTicks.High;
  const auto px = [&](long double v) {
    return plot.left() + static_cast<int>(std::lround(
                             static_cast<double>((v - x0) / (x1 - x0) * (plot.width() - 1))));
  };
  const auto py = [&](long double v) {
    return plot.bottom() - static_cast<int>(std::lround(
                               static_cast<double>((v - y0) / (y1 - y0) * (plot.height() - 1))));
  };
  for (std::size_t i = 0; i < yTicks.Values.size(); ++i) {
    const int y = py(yTicks.Values[i]);
    painter.setPen(grid);
    painter.drawLine(plot.left(), y, plot.right(), y);
    painter.setPen(ink);
    painter.drawLine(plot.left() - TickLength, y, plot.left(), y);
    Text(painter,
         QRect(plot.left() - TickLength - 2 - widest, y - nm.height() / 2, widest, nm.height()),
         Qt::AlignRight | Qt::AlignVCenter, yTexts[static_cast<qsizetype>(i)]);
  }
  for (std::size_t i = 0; i < xTicks.Values.size(); ++i) {
    const int x = px(xTicks.Values[i]);
    const QString& text = xTexts[static_cast<qsizetype>(i)];
    const int textWidth = nm.horizontalAdvance(text);
    painter.setPen(grid);
    painter.drawLine(x, plot.top(), x, plot.bottom());
    painter.setPen(ink);
    painter.drawLine(x, plot.bottom(), x, plot.bottom() + TickLength);
    Text(painter,
         QRect(x - textWidth / 2 - 1, plot.bottom() + numbersTop, textWidth + 2, nm.height()),
         Qt::AlignCenter, text);
  }
  painter.setPen(ink);
  painter.drawRect(plot.adjusted(0, 0, -1, -1));

  // The samples reduced to the plot's columns, mapped onto the plot.
  const double dx0 = static_cast<double>(x0), dx1 = static_cast<double>(x1);
  const double dy0 = static_cast<double>(y0), dy1 = static_cast<double>(y1);
  Reduce(dx0, dx1, plot.width());
  const double sx = (plot.width() - 1) / (dx1 - dx0), sy = -(plot.height() - 1) / (dy1 - dy0);
  painter.setClipRect(plot);
  // A line with more points than the plot has columns zigzags up and down
  // each column: stroked with antialiasing, its outline costs tens of
  // milliseconds and looks the same as a plain one-pixel line, which is
  // drawn pixel by pixel. A sparse line keeps its smooth look.
  const std::size_t points = reduction_.Points();
  const bool dense = points > static_cast<std::size_t>(plot.width());
  painter.setRenderHint(QPainter::Antialiasing, !dense);
  painter.setPen(dense ? QPen(SeriesColour, 0) : QPen(SeriesColour, 2));
  points_ = 0;
  QPolygonF line;
  for (const auto& piece : reduction_.Pieces()) {
    line.resize(static_cast<qsizetype>(piece.size()));
    for (std::size_t i = 0; i < piece.size(); ++i)
      line[static_cast<qsizetype>(i)] =
          QPointF(plot.left() + (piece[i].X - dx0) * sx, plot.bottom() + (piece[i].Y - dy0) * sy);
    if (line.size() == 1) {
      painter.drawPoint(line[0]);
    } else {
      painter.drawPolyline(line);
    }
    points_ += static_cast<int>(line.size());
  }
  painter.setClipping(false);
}

void TGraphWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && guideBox_.contains(event->position().toPoint())) {
    emit guideRequested(GuideAnchor);
    return;
  }
  QWidget::mousePressEvent(event);
}

void TGraphWidget::contextMenuEvent(QContextMenuEvent* event) {
  auto* menu = new QMenu(this);
  menu->setObjectName("GraphMenu");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  connect(menu->addAction("Сохранить рисунок…"), &QAction::triggered, this,
          &TGraphWidget::saveRequested);
  menu->popup(event->globalPos());
}

}  // namespace DravikApp
