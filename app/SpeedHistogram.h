// The speed distribution of the latest measurement: a histogram of the
// speeds of all molecules or of one part of them (the rule's liquid or gas,
// the clusters or the rest), in molecules per speed interval, with the
// two-dimensional Maxwell-Boltzmann law at the kinetic temperature of all
// molecules drawn as the count it expects in each interval, and the
// Kolmogorov-Smirnov distance of the part from it.
#pragma once

#include <QWidget>
#include <vector>

#include "model/SpeedDistribution.h"
#include "run/LiveSeries.h"

namespace DravikApp {

class TSpeedHistogramView : public QWidget {
  Q_OBJECT
 public:
  /// Which molecules the histogram counts.
  enum TPart { All, RuleLiquid, RuleGas, InClusters, OutsideClusters, Parts };
  static QString PartName(int part);
  /// The guide's section on the speed distribution (docs/experiments.md).
  static const QString GuideAnchor;

  TSpeedHistogramView(const DravikRun::TLiveSeries& live, char decimalSeparator, QWidget* parent);

  void SetPart(int part);
  int Part() const { return part_; }
  /// Takes in the latest measurement and repaints.
  void Refresh();

  const DravikCore::TSpeedHistogram& Histogram() const { return histogram_; }
  /// The part's statistics against the law at the whole's temperature.
  const DravikCore::TSpeedStats& PartStats() const { return stats_; }
  /// kT/m of all molecules, at which the law is drawn.
  long double LawKTOverM() const { return lawKTOverM_; }
  /// The heading as the latest paint wrote it ("Газ по правилу: 75 молекул").
  const QString& Heading() const { return heading_; }

  /// The histogram as a worksheet takes it: the same drawing on white.
  QImage WorksheetPicture();
  /// Where the latest paint put each of its texts (for tests).
  const std::vector<QRect>& TextBoxes() const { return texts_; }
  QRect GuideBox() const { return guideBox_; }

 signals:
  void guideRequested(const QString& anchor);
  void saveRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void Paint(QPainter& painter, const QColor& background);
  void Text(QPainter& painter, const QRect& box, int flags, const QString& text);

  const DravikRun::TLiveSeries& live_;
  char separator_;
  int part_ = All;
  std::vector<long double> speeds_;
  DravikCore::TSpeedHistogram histogram_;
  DravikCore::TSpeedStats stats_;
  long double lawKTOverM_ = 0;
  /// The law's temperature in kelvin, for the legend.
  long double lawTemperature_ = 0;
  QString heading_;
  std::vector<QRect> texts_;
  QRect guideBox_;
};

}  // namespace DravikApp
