// A live graph of one quantity of a run against another, drawn with
// QPainter. New samples are appended to a cached path in the quantities' own
// units; the axes follow the series' running bounds, so a redraw maps the
// path onto the widget without going through the history again. The path
// is built anew only when the history was thinned or a run began.
#pragma once

#include <QPainterPath>
#include <QWidget>
#include <cstdint>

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
  /// Takes in the samples added since the last call and repaints.
  void Refresh();

  /// The points of the cached path so far (for tests and the benchmark).
  int PathPoints() const { return points_; }
  /// How often the path was built from the first sample.
  int Rebuilds() const { return rebuilds_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Rebuild();
  void Append(std::size_t from);
  QString Number(long double value) const;

  const DravikRun::TLiveSeries& live_;
  char separator_;
  int x_ = DravikRun::LiveTime;
  int y_ = DravikRun::LiveTemperature;
  QPainterPath path_;
  std::size_t taken_ = 0;  ///< samples in the path
  std::int32_t stride_ = 1;
  bool penDown_ = false;  ///< whether the last sample taken was a point
  int points_ = 0;
  int rebuilds_ = 0;
};

}  // namespace DravikApp
