#include "app/SpeedHistogram.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "base/TextConvert.h"

namespace DravikApp {

namespace {
constexpr int Bins = 40;
constexpr int MarginLeft = 12, MarginRight = 12, MarginTop = 40, MarginBottom = 30;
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
  setMinimumSize(300, 240);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSpeedHistogramView::SetPart(int part) {
  part_ = part;
  Refresh();
}

void TSpeedHistogramView::Refresh() {
  const auto& all = live_.MoleculeSpeeds();
  const auto& gas = live_.RuleGas();
  const auto& condensed = live_.Clusters().InCondensed;
  speeds_.clear();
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
  const long double fastest = live_.Speeds().empty() ? 0 : live_.Speeds().back();
  stats_ = DravikCore::SpeedStatistics(speeds_, lawKTOverM_);
  histogram_ =
      DravikCore::SpeedHistogram(speeds_, DravikCore::HistogramTop(lawKTOverM_, fastest), Bins);
  update();
}

QString TSpeedHistogramView::Number(long double value, int digits) const {
  QString text = QString::number(static_cast<double>(value), 'f', digits);
  if (separator_ != '.') text.replace('.', QChar(separator_));
  return text;
}

void TSpeedHistogramView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  painter.setPen(palette().color(QPalette::Text));
  if (histogram_.Total == 0) {
    painter.drawText(rect(), Qt::AlignCenter, "Нет измерения");
    return;
  }
  painter.drawText(QRect(MarginLeft, 2, width() - MarginLeft - MarginRight, 18), Qt::AlignLeft,
                   QString("%1: %2")
                       .arg(PartName(part_))
                       .arg(QString::fromStdString(DravikBase::CountText(
                           histogram_.Total, "молекула", "молекулы", "молекул"))));
  painter.drawText(QRect(MarginLeft, 20, width() - MarginLeft - MarginRight, 18), Qt::AlignLeft,
                   QString("Расстояние КС %1, дисперсия/(kT/m) %2")
                       .arg(Number(stats_.KsDistance, 3), Number(stats_.VarianceRatio, 3)));
  const QRect plot(MarginLeft, MarginTop, width() - MarginLeft - MarginRight,
                   height() - MarginTop - MarginBottom);
  // The density's scale: the tallest bar or the law's peak at u = sqrt(kT/m).
  long double peak = DravikCore::MaxwellSpeedDensity(std::sqrt(lawKTOverM_), lawKTOverM_);
  for (std::size_t i = 0; i < histogram_.Counts.size(); ++i)
    peak = std::max(peak, histogram_.Density(i));
  if (!(peak > 0)) peak = 1;
  const int bins = static_cast<int>(histogram_.Counts.size());
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(120, 160, 220));
  for (int i = 0; i < bins; ++i) {
    const int left = plot.left() + plot.width() * i / bins;
    const int right = plot.left() + plot.width() * (i + 1) / bins;
    const int height = static_cast<int>(plot.height() * (histogram_.Density(i) / peak));
    painter.drawRect(left, plot.bottom() - height, right - left - 1, height);
  }
  // The law's density at the whole's temperature.
  QPainterPath law;
  for (int px = 0; px <= plot.width(); ++px) {
    const long double u = histogram_.Top * px / plot.width();
    const double py =
        plot.bottom() -
        plot.height() * static_cast<double>(DravikCore::MaxwellSpeedDensity(u, lawKTOverM_) / peak);
    if (px == 0)
      law.moveTo(plot.left() + px, py);
    else
      law.lineTo(plot.left() + px, py);
  }
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(200, 30, 30), 2));
  painter.drawPath(law);
  painter.setPen(palette().color(QPalette::Text));
  painter.drawLine(plot.bottomLeft(), plot.bottomRight());
  painter.drawText(QRect(plot.left(), plot.bottom() + 4, plot.width(), 16), Qt::AlignLeft, "0");
  painter.drawText(QRect(plot.left(), plot.bottom() + 4, plot.width(), 16), Qt::AlignRight,
                   QString("%1 см/с").arg(Number(histogram_.Top, 0)));
  painter.drawText(QRect(plot.left(), plot.bottom() + 4, plot.width(), 16), Qt::AlignHCenter,
                   "скорость");
}

}  // namespace DravikApp
