/*
 * Selects molecule speeds from the live series, bins them and draws them as bars with the Maxwell
 * curve over them. Refresh pulls the data into the speeds, statistics and histogram and asks for a
 * repaint; Paint draws from those members without selecting or binning again. The widget and the
 * worksheet image share Paint, which also rewrites the heading, the text boxes and the guide box,
 * so these are valid only after a first paint. The live series is held by reference and must
 * outlive the view.
 */
#include "app/SpeedHistogram.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "app/Worksheet.h"
#include "base/TextConvert.h"
#include "model/DravikCore.h"
#include "plot/AxisTicks.h"

namespace DravikApp {

using DravikPlot::RoundTicks;
using DravikPlot::TAxisTicks;

const QString TSpeedHistogramView::GuideAnchor = "распределение-скоростей";

namespace {
constexpr int Bins = 40;
constexpr int Pad = 6, TickLength = 5;
const QColor BarColour(120, 160, 220), LawColour(200, 30, 30);
}  // namespace

QString TSpeedHistogramView::PartName(int part) {
  switch (part) {
    case RuleLiquid:
      return "Жидкость по правилу";
    case RuleGas:
      return "Газ по правилу";
    case InClusters:
      return "В кластерах";
    case OutsideClusters:
      return "Вне кластеров";
    default:
      return "Все молекулы";
  }
}

TSpeedHistogramView::TSpeedHistogramView(const DravikRun::TLiveSeries& live, char decimalSeparator,
                                         QWidget* parent)
    : QWidget(parent), live_(live), separator_(decimalSeparator) {
  setMinimumSize(360, 300);
  // Qt no longer clears the widget before a paint, so Paint has to fill the whole area itself,
  // which it does first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setToolTip("Правая кнопка мыши: сохранить рисунок");
}

// A value outside the named parts selects all molecules, here as in PartName, through the default
// branches.
void TSpeedHistogramView::SetPart(int part) {
  part_ = part;
  Refresh();
}

void TSpeedHistogramView::Refresh() {
  const auto& all = live_.MoleculeSpeeds();
  const auto& gas = live_.RuleGas();
  const auto& condensed = live_.Clusters().InCondensed;
  speeds_.clear();
  // Entry 0 is passed over. The same index k reads the speeds, the gas marks and the cluster
  // marks, so for the part chosen the marks must reach as far as the speeds.
  for (std::size_t k = 1; k < all.size(); ++k) {
    if (!std::isfinite(all[k])) continue;
    bool in = true;
    switch (part_) {
      case RuleLiquid:
        in = gas[k] == 0;
        break;
      case RuleGas:
        in = gas[k] != 0;
        break;
      case InClusters:
        in = condensed[k] != 0;
        break;
      case OutsideClusters:
        in = condensed[k] == 0;
        break;
      default:
        break;
    }
    if (in) speeds_.push_back(all[k]);
  }
  // One range and one law for every part, those of all molecules, so that a
  // part shows where its speeds lie against the whole.
  lawKTOverM_ = live_.SpeedStats().KTOverM;
  // kT/m back to kelvin with the run's constants; no temperature without them.
  lawTemperature_ =
      DravikCore::ConstK > 0 ? lawKTOverM_ * DravikCore::ConstM / DravikCore::ConstK : 0;
  if (!std::isfinite(lawTemperature_)) lawTemperature_ = 0;
  // Takes the last speed as the fastest, which relies on Speeds() being in ascending order; with
  // no speeds it is 0.
  const long double fastest = live_.Speeds().empty() ? 0 : live_.Speeds().back();
  stats_ = DravikCore::SpeedStatistics(speeds_, lawKTOverM_);
  histogram_ =
      DravikCore::SpeedHistogram(speeds_, DravikCore::HistogramTop(lawKTOverM_, fastest), Bins);
  update();
}

void TSpeedHistogramView::Text(QPainter& painter, const QRect& box, int flags,
                               const QString& text) {
  // Qt returns the rectangle the text really took, which can be smaller than the box or reach
  // beyond it; that one is recorded.
  QRect drawn;
  painter.drawText(box, flags, text, &drawn);
  texts_.push_back(drawn);
}

void TSpeedHistogramView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter, palette().color(QPalette::Base));
}

QImage TSpeedHistogramView::WorksheetPicture() {
  const qreal ratio = devicePixelRatioF();
  // The image is sized in device pixels, and the ratio set below lets Paint go on in the widget's
  // logical ones: 360 by 300 at ratio 2 gives 720 by 600 pixels.
  QImage image(size() * ratio, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  QPainter painter(&image);
  painter.setFont(font());
  Paint(painter, Qt::white);
  return image;
}

void TSpeedHistogramView::Paint(QPainter& painter, const QColor& background) {
  texts_.clear();
  const int w = width(), h = height();
  painter.fillRect(QRect(0, 0, w, h), background);
  // Ink and grid follow the background passed in, not the palette, so the worksheet's white
  // picture gets black text even under a dark theme.
  const bool dark = background.lightness() < 128;
  const QColor ink = dark ? QColor(Qt::white) : QColor(Qt::black);
  const QColor grid = dark ? QColor(80, 80, 80) : QColor(215, 215, 215);
  QFont numbers = font(), names = font(), heading = font();
  // QFontInfo gives pixels even for a font set in points, where QFont::pixelSize() would return
  // -1.
  names.setPixelSize(QFontInfo(numbers).pixelSize() + 1);
  names.setBold(true);
  heading.setPixelSize(QFontInfo(numbers).pixelSize() + 3);
  heading.setBold(true);
  const QFontMetrics nm(numbers), tm(names), hm(heading);
  const QString count = QString::fromStdString(
      DravikBase::CountText(histogram_.Total, "молекула", "молекулы", "молекул"));
  heading_ = PartName(part_) + ": " + count;

  // The heading with the "?" of the guide at its right.
  painter.setPen(ink);
  // A square as high as the names' font, centred on the heading's line. With a width of 360 and a
  // font height of 16 it starts at 338, and the heading gets 326 pixels from 6, which leaves a gap
  // of 6 before it.
  guideBox_ = QRect(w - Pad - tm.height(), Pad / 2 + (hm.height() - tm.height()) / 2, tm.height(),
                    tm.height());
  painter.setFont(heading);
  Text(painter, QRect(Pad, Pad / 2, guideBox_.left() - 2 * Pad, hm.height()),
       Qt::AlignLeft | Qt::AlignVCenter,
       hm.elidedText(heading_, Qt::ElideRight, guideBox_.left() - 2 * Pad));
  painter.setFont(names);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.drawEllipse(QRectF(guideBox_).adjusted(0.5, 0.5, -0.5, -0.5));
  painter.setRenderHint(QPainter::Antialiasing, false);
  Text(painter, guideBox_, Qt::AlignCenter, "?");
  // Leaves before anything is scaled by the counts. The guide box is already set, so its "?" still
  // answers clicks on an empty histogram.
  if (histogram_.Total == 0) {
    Text(painter, QRect(0, 0, w, h), Qt::AlignCenter,
         live_.MeasuredCycle() == 0 ? "Нет измерения" : "Нет таких молекул");
    return;
  }

  // The statistics, then the legend: the bars and the law's curve.
  painter.setFont(numbers);
  int top = Pad / 2 + hm.height() + 2;
  const auto fixed = [this](long double value) {
    return QString::fromStdString(DravikBase::FixedToText(value, 3, separator_));
  };
  for (const QString& line :
       {"Расстояние КС от закона: " + fixed(stats_.KsDistance),
        "Дисперсия скоростей / (kT/m): " + fixed(stats_.VarianceRatio) + " (у закона " +
            fixed(DravikCore::MaxwellVarianceRatio()) + ")"}) {
    Text(painter, QRect(Pad, top, w - 2 * Pad, nm.height()), Qt::AlignLeft | Qt::AlignVCenter,
         nm.elidedText(line, Qt::ElideRight, w - 2 * Pad));
    top += nm.height() + 2;
  }
  const int swatch = 24;
  const QString barsText = "молекулы в интервале скорости";
  const QString lawText =
      "закон Максвелла при T = " +
      QString::fromStdString(DravikBase::ShortRealToText(lawTemperature_, 4, separator_)) + " К";
  painter.fillRect(QRect(Pad, top + nm.height() / 2 - 5, swatch, 10), BarColour);
  Text(painter, QRect(Pad + swatch + 6, top, w - 2 * Pad - swatch - 6, nm.height()),
       Qt::AlignLeft | Qt::AlignVCenter,
       nm.elidedText(barsText, Qt::ElideRight, w - 2 * Pad - swatch - 6));
  top += nm.height() + 2;
  painter.setPen(QPen(LawColour, 2));
  painter.drawLine(Pad, top + nm.height() / 2, Pad + swatch, top + nm.height() / 2);
  painter.setPen(ink);
  Text(painter, QRect(Pad + swatch + 6, top, w - 2 * Pad - swatch - 6, nm.height()),
       Qt::AlignLeft | Qt::AlignVCenter,
       nm.elidedText(lawText, Qt::ElideRight, w - 2 * Pad - swatch - 6));
  top += nm.height() + 2;

  // The plot: molecules per interval upwards, speed across.
  const int bins = static_cast<int>(histogram_.Counts.size());
  const long double width = histogram_.BinWidth();
  // What the law expects in an interval: the whole count times its density
  // at the interval's middle times the width.
  const auto expected = [&](long double u) {
    // For example, 1000 molecules, a density of 0.002 and a width of 20 give 40 expected in the
    // interval.
    return histogram_.Total * DravikCore::MaxwellSpeedDensity(u, lawKTOverM_) * width;
  };
  // The two-dimensional law has its maximum at the square root of kT/m. Taking the larger of that
  // and the tallest bar keeps both the curve and the bars within the axis.
  long double peak = expected(std::sqrt(lawKTOverM_));
  for (std::int32_t c : histogram_.Counts) peak = std::max<long double>(peak, c);
  const int plotTop = top + nm.height() / 2 + 2;
  // The lowest label of the vertical axis is centred on the plot's bottom edge and hangs half a
  // line below it; the speeds' numbers start under that and under their own ticks.
  const int numbersTop = std::max(TickLength + 2, nm.height() / 2 + 2);
  const int plotBottom = h - 1 - (numbersTop + nm.height() + 2 + tm.height() + Pad / 2);
  const int plotHeight = plotBottom - plotTop;
  // Asks for about one tick per two lines of text: a height of 150 with lines of 15 asks for 5.
  const TAxisTicks yTicks =
      RoundTicks(0, peak, std::clamp(plotHeight / (2 * nm.height()), 2, 8), true, true);
  QStringList yTexts;
  int widest = 0;
  for (long double v : yTicks.Values) {
    yTexts << QString::fromStdString(DravikPlot::TickLabel(yTicks, v, separator_));
    widest = std::max(widest, nm.horizontalAdvance(yTexts.back()));
  }
  const int plotLeft = Pad + tm.height() + Pad + widest + 2 + TickLength;
  // The speeds' ticks lie inside the bins' range; the last label may reach
  // half its width beyond the plot.
  const int gap = 2 * nm.horizontalAdvance('0');
  int rightMargin = Pad + 3 * nm.horizontalAdvance('0');
  TAxisTicks xTicks;
  QStringList xTexts;
  // Margin and ticks depend on each other: the margin sets the plot's width, the width sets the
  // ticks, and the last label may need a wider margin. The margin only grows, and the passes end
  // once it suffices. If the third pass still widens it, the plot keeps the ticks of that pass.
  for (int pass = 0; pass < 3; ++pass) {
    const int plotWidth = w - plotLeft - rightMargin;
    int most = std::clamp(plotWidth / (6 * nm.horizontalAdvance('0') + gap), 2, 10);
    // Asks for one tick fewer until neighbouring labels keep their gap. It stops at 2 whether they
    // fit or not, so the loop ends.
    for (;; --most) {
      xTicks = RoundTicks(0, histogram_.Top, most, false, false);
      xTexts.clear();
      for (long double v : xTicks.Values)
        xTexts << QString::fromStdString(DravikPlot::TickLabel(xTicks, v, separator_));
      const int n = static_cast<int>(xTexts.size());
      bool fits = true;
      for (int i = 1; i < n && fits; ++i) {
        // Labels are centred on their ticks, so two neighbours need half of each width plus the
        // gap: widths of 20 and 30 with a gap of 14 need 39 pixels.
        const long double apart =
            (xTicks.Values[i] - xTicks.Values[i - 1]) / histogram_.Top * plotWidth;
        fits = apart >=
               (nm.horizontalAdvance(xTexts[i - 1]) + nm.horizontalAdvance(xTexts[i])) / 2 + gap;
      }
      if (fits || most <= 2) break;
    }
    const long double lastAt =
        xTicks.Values.empty() ? 0 : xTicks.Values.back() / histogram_.Top * plotWidth;
    // How far the last label passes the plot's right edge. A tick at 270 of 280 with a label 31
    // wide reaches 286, so beyond is 6 and the margin needed is 12.
    const int beyond =
        xTexts.isEmpty()
            ? 0
            : static_cast<int>(lastAt) + (nm.horizontalAdvance(xTexts.back()) + 1) / 2 - plotWidth;
    const int needed = Pad + std::max(0, beyond);
    if (needed <= rightMargin) break;
    rightMargin = needed;
  }
  const QRect plot(plotLeft, plotTop, w - plotLeft - rightMargin, plotHeight);

  // The axes' names.
  painter.setFont(names);
  // The titles come after the ticks because they take the power chosen there, and are cut to the
  // plot's final size.
  const QString xTitle = tm.elidedText(AxisTitleText({"Скорость", "см/с", false}, xTicks.Power),
                                       Qt::ElideRight, plot.width());
  Text(painter, QRect(plot.left(), h - Pad / 2 - tm.height(), plot.width(), tm.height()),
       Qt::AlignHCenter | Qt::AlignVCenter, xTitle);
  const QString yTitle =
      tm.elidedText(AxisTitleText({"Молекул в интервале", "", true}, yTicks.Power), Qt::ElideRight,
                    plot.height());
  const QRect yTitleBox(Pad, plot.top(), tm.height(), plot.height());
  DrawUpwardText(painter, yTitleBox, yTitle);
  {
    // This text does not go through Text, so its box is recorded by hand: turned upwards, its
    // length becomes the height.
    const int length = tm.horizontalAdvance(yTitle);
    texts_.push_back(
        QRect(yTitleBox.left(), yTitleBox.center().y() - length / 2, tm.height(), length));
  }
  // The curve below divides by the width less one, so a plot one pixel wide must not get there.
  if (plot.width() < 2 || plot.height() < 2) return;

  painter.setFont(numbers);
  const long double yHigh = yTicks.High;
  // Zero falls on the plot's bottom row and yHigh on its top row. Ticks, bars and curve share this
  // scale, which ends at the ticks' upper limit and not at the peak.
  const auto py = [&](long double v) {
    return plot.bottom() -
           static_cast<int>(std::lround(static_cast<double>(v / yHigh * (plot.height() - 1))));
  };
  const auto px = [&](long double u) {
    return plot.left() + static_cast<int>(std::lround(
                             static_cast<double>(u / histogram_.Top * (plot.width() - 1))));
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
    painter.drawLine(x, plot.bottom(), x, plot.bottom() + TickLength);
    Text(painter,
         QRect(x - textWidth / 2 - 1, plot.bottom() + numbersTop, textWidth + 2, nm.height()),
         Qt::AlignCenter, text);
  }

  // The bars.
  painter.setPen(Qt::NoPen);
  painter.setBrush(BarColour);
  for (int i = 0; i < bins; ++i) {
    // Both edges come from px, so rounding does not add up from bar to bar. An interval 7 pixels
    // wide gives a bar of 6 and a gap of 1; a very narrow one still gets 1 pixel.
    const int left = px(width * i), right = px(width * (i + 1));
    const int top = py(histogram_.Counts[i]);
    painter.drawRect(left, top, std::max(1, right - left - 1), plot.bottom() - top);
  }
  // The law's expectation, sampled at every pixel column.
  QPainterPath law;
  for (int x = 0; x < plot.width(); ++x) {
    const long double u = histogram_.Top * x / (plot.width() - 1);
    // Kept as a fraction of a pixel, unlike py, so that the antialiased curve shows no steps.
    const double y = plot.bottom() - (plot.height() - 1) * static_cast<double>(expected(u) / yHigh);
    if (x == 0)
      law.moveTo(plot.left() + x, y);
    else
      law.lineTo(plot.left() + x, y);
  }
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  // Keeps the curve's two-pixel pen from spilling over the plot's edges.
  painter.setClipRect(plot);
  painter.setPen(QPen(LawColour, 2));
  painter.drawPath(law);
  painter.setClipping(false);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(ink);
  // Drawn last, over bars and curve, and with the brush already off, or it would fill the plot. An
  // outline reaches one pixel past its rectangle at the right and bottom, hence the adjustment.
  painter.drawRect(plot.adjusted(0, 0, -1, -1));
}

void TSpeedHistogramView::mousePressEvent(QMouseEvent* event) {
  // Tests against the box of the latest paint; before the first one it is empty and no click hits
  // it.
  if (event->button() == Qt::LeftButton && guideBox_.contains(event->position().toPoint())) {
    emit guideRequested(GuideAnchor);
    return;
  }
  QWidget::mousePressEvent(event);
}

void TSpeedHistogramView::contextMenuEvent(QContextMenuEvent* event) {
  // popup returns at once, so the menu must outlive this handler; it deletes itself when closed.
  auto* menu = new QMenu(this);
  menu->setObjectName("HistogramMenu");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  connect(menu->addAction("Сохранить рисунок…"), &QAction::triggered, this,
          &TSpeedHistogramView::saveRequested);
  menu->popup(event->globalPos());
}

}  // namespace DravikApp
