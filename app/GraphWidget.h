// A live graph of one quantity of a run against another, drawn with
// QPainter. The axes follow the series' running bounds, widened to round
// ticks; the samples are reduced to the plot's pixel columns
// (TColumnReduction) before drawing, so a redraw draws at most four points a
// column however long the run. New samples are added to the reduction while
// the plot's width and X bounds stay; otherwise it is built anew from the
// kept samples (at most the series' capacity).
//
// The axes carry their quantities' names and units, the legend names the
// series and has a "?" that asks for the guide's section on the views, and
// the context menu saves the graph as a PNG for a worksheet.
#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

#include "app/ColumnReduction.h"
#include "run/LiveSeries.h"

namespace DravikApp {

class TGraphWidget : public QWidget {
  Q_OBJECT
 public:
  /// The guide's section on the graphs (docs/experiments.md).
  static const QString GuideAnchor;

  TGraphWidget(const DravikRun::TLiveSeries& live, char decimalSeparator, QWidget* parent);

  /// The quantities on the axes (TLiveQuantity values).
  void SetQuantities(int x, int y);
  int XQuantity() const { return x_; }
  int YQuantity() const { return y_; }
  /// Schedules a repaint, which takes in the samples added since the last.
  void Refresh();
  /// A new run has begun: its samples replace the last run's.
  void Restart() { stale_ = true; }

  /// The graph as a worksheet takes it: the same drawing on white, at the
  /// widget's size.
  QImage WorksheetPicture();

  /// The points drawn by the latest paint (for tests and the benchmark).
  int PathPoints() const { return points_; }
  /// How often the reduction was built from the first sample.
  int Rebuilds() const { return rebuilds_; }
  /// Where the latest paint put each of its texts, each as wide and high as
  /// its font sets it (for tests: nothing is cut off).
  const std::vector<QRect>& TextBoxes() const { return texts_; }
  /// The "?" of the legend, in the widget.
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
  /// Brings the reduction up to date for a plot `columns` pixels wide over
  /// x0..x1.
  void Reduce(double x0, double x1, int columns);
  /// Draws text in box and keeps the box for TextBoxes.
  void Text(QPainter& painter, const QRect& box, int flags, const QString& text);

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
  std::vector<QRect> texts_;
  QRect guideBox_;
};

}  // namespace DravikApp
