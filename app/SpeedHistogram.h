// The speed distribution of the latest measurement: a histogram of the
// speeds of all molecules or of one part of them (the rule's liquid or gas,
// the clusters or the rest), with the two-dimensional Maxwell-Boltzmann
// density at the kinetic temperature of all molecules and the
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

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString Number(long double value, int digits) const;

  const DravikRun::TLiveSeries& live_;
  char separator_;
  int part_ = All;
  std::vector<long double> speeds_;
  DravikCore::TSpeedHistogram histogram_;
  DravikCore::TSpeedStats stats_;
  long double lawKTOverM_ = 0;
};

}  // namespace DravikApp
