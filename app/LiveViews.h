// The live views: a window of its own beside the main window, with graphs of
// the run's quantities, the speed distribution and the phase count by
// clusters next to the rule's, and the two added indicators. It follows the
// runs as an observer of the run controller; while it is hidden it only
// keeps the cheap series, and measures nothing. Everything one redraw shows
// is of one cycle: the cycle last done, measured afresh where needed, also
// when the run pauses between two redraws.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "run/LiveSeries.h"
#include "run/RunObserver.h"

class QBoxLayout;
class QComboBox;
class QDoubleSpinBox;
class QFileDialog;
class QLabel;
class QScrollArea;
class QSpinBox;
class QVBoxLayout;

namespace DravikApp {

class TGraphWidget;
class TSpeedHistogramView;

class TLiveViews : public QWidget, public DravikRun::IRunObserver {
  Q_OBJECT
 public:
  static constexpr int Graphs = 3;
  /// Least time from the end of one redraw while a run goes to the start
  /// of the next, in milliseconds.
  static constexpr int RedrawMilliseconds = 250;
  /// A redraw while a run goes waits at least this many times as long as
  /// the last one took, so the views take at most a twentieth of the run's
  /// time on a slow display too.
  static constexpr int RedrawSpacing = 19;

  /// A window of its own (parent: the main window, which it stays beside and
  /// closes with), numbers written with the decimal separator.
  TLiveViews(char decimalSeparator, QWidget* parent);

  /// The guide's section on the cluster count (docs/experiments.md).
  static const QString CountsGuideAnchor;

  /// Shows the window beside the main window, or raises it when shown.
  void Open();

  /// Runs the save dialog of a picture (exec, or a test's answer).
  std::function<void(QFileDialog& dialog)> ExecSaveDialog;
  /// Tells the user that a picture could not be saved.
  std::function<void(const QString& message)> ShowError;

  /// One narrow column that scrolls, the first graph and the counts at its
  /// top (for a screen with little room beside the main window), or the
  /// graphs beside the speeds and the counts.
  void SetCompact(bool compact);
  bool Compact() const { return compact_; }

  /// Whether the views follow the runs at all; a detached view does nothing
  /// per cycle (for the benchmark's comparison).
  void SetAttached(bool attached) { attached_ = attached; }

  const DravikRun::TLiveSeries& Series() const { return live_; }
  TGraphWidget* Graph(int i) const { return graphs_[i]; }
  TSpeedHistogramView* Histogram() const { return histogram_; }
  /// Redraws done so far (each one of every view).
  int Redraws() const { return redraws_; }
  /// Time the views took in the cycles of the runs so far (the series, the
  /// measurements and the redraws), in nanoseconds: for the benchmark.
  qint64 CycleNanoseconds() const { return cycleNanoseconds_; }

  /// Saves the picture through the save dialog as a PNG file; a failure is
  /// shown, never thrown.
  void SavePicture(const QImage& picture);

  // IRunObserver
  void RunSetUp() override;
  void CycleDone() override;
  void RunEnded() override;

 signals:
  /// The user asked for the guide's section with this anchor.
  void guideRequested(const QString& anchor);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void CreateGraphs(QWidget* column);
  QWidget* CreateCounts();
  void Redraw();
  /// True between two cycles of a run (or after it), when the model's state
  /// is that of the cycle last done and no model work is under way.
  bool StateIsLastCycle() const;
  /// Measures the state of the cycle last done unless that is measured.
  void MeasureLastCycle();
  /// A redraw that waited for the spacing: done once due, when the run
  /// has not redrawn meanwhile (a pause, or a slow cycle).
  void CatchUp();
  /// A redraw while a run goes, painted at once and timed for the spacing
  /// of the next.
  void RedrawInRun();
  void ShowCounts();
  void ClusterRuleChanged();
  QString Number(long double value, int quantity) const;

  char separator_;
  DravikRun::TLiveSeries live_;
  bool attached_ = true;
  QElapsedTimer clock_;
  /// When the next redraw in a run may start, on clock_ (nanoseconds).
  qint64 nextRedraw_ = 0;
  int redraws_ = 0;
  /// The cycle whose samples the latest redraw showed.
  std::int64_t redrawnCycle_ = -1;
  QTimer catchUp_;
  qint64 cycleNanoseconds_ = 0;
  QComboBox* xBox_ = nullptr;
  std::array<QComboBox*, Graphs> yBoxes_{};
  std::array<TGraphWidget*, Graphs> graphs_{};
  QComboBox* partBox_ = nullptr;
  TSpeedHistogramView* histogram_ = nullptr;
  QDoubleSpinBox* linkBox_ = nullptr;
  QSpinBox* sizeBox_ = nullptr;
  /// The value labels of the counts, by name.
  std::array<QLabel*, 12> values_{};
  // The arrangement, which SetCompact changes.
  QScrollArea* scroll_ = nullptr;
  QBoxLayout* columns_ = nullptr;
  QVBoxLayout* graphColumn_ = nullptr;
  QVBoxLayout* right_ = nullptr;
  QWidget* counts_ = nullptr;
  bool compact_ = false;
};

}  // namespace DravikApp
