// A live graph of one quantity of a run against another, drawn with
// QPainter. The axes follow the series' running bounds; the samples are
// reduced to the plot's pixel columns (TColumnReduction) before drawing, so
// a redraw draws at most four points a column however long the run. New
// samples are added to the reduction while the plot's width and X bounds
// stay; otherwise it is built anew from the kept samples (at most the
// series' capacity).
#pragma once

#include <QWidget>
#include <cstdint>

#include "app/ColumnReduction.h"
#include "run/LiveSeries.h"

namespace DravikApp {

class TGraphWidget : public QWidget {
  Q_OBJECT
 public:
  TGraphWidget(const DravikRun::TLiveSeries& live, char decimalSeparator, QWidget* parent);

  /// The quantities on the axes (TLiveQuantity values).
  void SetQuantities(int x, int y);
  int XQuantity() const { return x_; }
  int YQuantity() const { return y_; }
  /// Schedules a repaint, which takes in the samples added since the last.
  void Refresh();
  /// A new run has begun: its samples replace the last run's.
  void Restart() { stale_ = true; }

  /// The points drawn by the latest paint (for tests and the benchmark).
  int PathPoints() const { return points_; }
  /// How often the reduction was built from the first sample.
  int Rebuilds() const { return rebuilds_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  /// Brings the reduction up to date for a plot `columns` pixels wide over
  /// x0..x1.
  void Reduce(double x0, double x1, int columns);
  QString Number(long double value) const;

  const DravikRun::TLiveSeries& live_;
  char separator_;
  int x_ = DravikRun::LiveTime;
  int y_ = DravikRun::LiveTemperature;
  TColumnReduction reduction_;
  bool stale_ = true;      ///< the reduction must be built anew
  std::size_t taken_ = 0;  ///< samples in the reduction
  std::int32_t stride_ = 1;
  int points_ = 0;
  int rebuilds_ = 0;
};

}  // namespace DravikApp
