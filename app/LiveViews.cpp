#include "app/LiveViews.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/GraphWidget.h"
#include "app/SpeedHistogram.h"
#include "app/WindowPlacement.h"
#include "app/Worksheet.h"
#include "base/TextConvert.h"
#include "model/DravikCore.h"
#include "run/Indicators.h"

namespace DravikApp {

using namespace DravikRun;

namespace {

/// The rows of the counts: caption and what the value label shows.
enum TCountRow {
  RowEnergyError,
  RowWindowPressure,
  RowLargest,
  RowCondensed,
  RowRest,
  RowCondensedT,
  RowRestT,
  RowRuleLiquid,
  RowRuleGas,
  RowRuleLiquidT,
  RowRuleGasT,
  RowMeasured,
  CountRows
};

const char* const CountCaptions[CountRows] = {
    "Погрешность к <Ek>", "Давление за окно",      "Наибольший кластер", "В кластерах",
    "Вне кластеров",      "T в кластерах",         "T вне кластеров",    "Жидкость по правилу",
    "Газ по правилу",     "T жидкости по правилу", "T газа по правилу",  "Замер в цикле",
};

/// The quantity each row shows (its unit follows the number); none for the
/// cycle of the measurement.
constexpr int CountQuantities[CountRows] = {
    LiveEnergyError, LiveWindowPressure,       LiveLargestCluster,  LiveCondensedCount,
    LiveRestCount,   LiveCondensedTemperature, LiveRestTemperature, LiveLiquidCount,
    LiveGasCount,    LiveLiquidTemperature,    LiveGasTemperature,  -1,
};

/// The graphs as the window first shows them: temperatures by the rule and
/// by clusters, and the added pressure.
constexpr int OpeningY[TLiveViews::Graphs] = {LiveTemperature, LiveLargestCluster,
                                              LiveWindowPressure};

}  // namespace

const QString TLiveViews::CountsGuideAnchor = "what-the-rule-counts-and-what-the-clusters-show";

TLiveViews::TLiveViews(char decimalSeparator, QWidget* parent)
    : QWidget(parent, Qt::Window), separator_(decimalSeparator) {
  setObjectName("LiveViews");
  // The desktop adds the program's name: "Графики — Dravik".
  setWindowTitle("Графики");
  // Read from the back of a classroom: larger than the main window's type.
  setFont(ViewFont(ViewTextPixels));
  ExecSaveDialog = [](QFileDialog& dialog) { dialog.exec(); };
  ShowError = [this](const QString& message) { QMessageBox::critical(this, "Dravik", message); };
  catchUp_.setSingleShot(true);
  connect(&catchUp_, &QTimer::timeout, this, &TLiveViews::CatchUp);
  // Everything scrolls, for a screen with little room for the window.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("LiveViewsScroll");
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll_);
  auto* content = new QWidget(scroll_);
  content->setObjectName("LiveViewsContent");
  scroll_->setWidget(content);
  auto* layout = new QBoxLayout(QBoxLayout::LeftToRight, content);
  columns_ = layout;
  auto* graphs = new QWidget(this);
  CreateGraphs(graphs);
  layout->addWidget(graphs, 3);

  auto* right = new QVBoxLayout;
  right_ = right;
  partBox_ = new QComboBox(this);
  partBox_->setObjectName("LiveViewsPartBox");
  for (int part = 0; part < TSpeedHistogramView::Parts; ++part)
    partBox_->addItem(TSpeedHistogramView::PartName(part));
  histogram_ = new TSpeedHistogramView(live_, separator_, this);
  histogram_->setObjectName("LiveViewsHistogram");
  connect(partBox_, &QComboBox::currentIndexChanged, histogram_, &TSpeedHistogramView::SetPart);
  connect(histogram_, &TSpeedHistogramView::guideRequested, this, &TLiveViews::guideRequested);
  connect(histogram_, &TSpeedHistogramView::saveRequested, this,
          [this] { SavePicture(histogram_->WorksheetPicture()); });
  auto* heading = new QLabel("Распределение скоростей", this);
  heading->setFont(ViewFont(HeadingPixels, true));
  right->addWidget(heading);
  right->addWidget(partBox_);
  right->addWidget(histogram_, 1);
  counts_ = CreateCounts();
  right->addWidget(counts_);
  layout->addLayout(right, 2);
  resize(1100, 960);
  clock_.start();
}

void TLiveViews::CreateGraphs(QWidget* column) {
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  graphColumn_ = layout;
  auto* axis = new QHBoxLayout;
  axis->addWidget(new QLabel("Ось X:", column));
  xBox_ = new QComboBox(column);
  xBox_->setObjectName("LiveViewsXBox");
  for (int q = 0; q < LiveQuantities; ++q) xBox_->addItem(LiveQuantityLabel(q).Name);
  axis->addWidget(xBox_, 1);
  layout->addLayout(axis);
  for (int i = 0; i < Graphs; ++i) {
    yBoxes_[i] = new QComboBox(column);
    yBoxes_[i]->setObjectName(QString("LiveViewsYBox%1").arg(i + 1));
    for (int q = 0; q < LiveQuantities; ++q) yBoxes_[i]->addItem(LiveQuantityLabel(q).Name);
    yBoxes_[i]->setCurrentIndex(OpeningY[i]);
    graphs_[i] = new TGraphWidget(live_, separator_, column);
    graphs_[i]->setObjectName(QString("LiveViewsGraph%1").arg(i + 1));
    graphs_[i]->SetQuantities(LiveTime, OpeningY[i]);
    connect(graphs_[i], &TGraphWidget::guideRequested, this, &TLiveViews::guideRequested);
    connect(graphs_[i], &TGraphWidget::saveRequested, this,
            [this, i] { SavePicture(graphs_[i]->WorksheetPicture()); });
    layout->addWidget(yBoxes_[i]);
    layout->addWidget(graphs_[i], 1);
    connect(yBoxes_[i], &QComboBox::currentIndexChanged, this,
            [this, i](int y) { graphs_[i]->SetQuantities(xBox_->currentIndex(), y); });
  }
  connect(xBox_, &QComboBox::currentIndexChanged, this, [this](int x) {
    for (int i = 0; i < Graphs; ++i) graphs_[i]->SetQuantities(x, yBoxes_[i]->currentIndex());
  });
}

QWidget* TLiveViews::CreateCounts() {
  auto* box = new QGroupBox("Фазы: правило и кластеры", this);
  auto* grid = new QGridLayout(box);
  int row = 0;
  // What the two counts mean, in the guide.
  auto* guide = new QLabel("<a href=\"#\">Что значат эти числа?</a>", box);
  guide->setObjectName("LiveViewsCountsGuide");
  guide->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  connect(guide, &QLabel::linkActivated, this, [this] { emit guideRequested(CountsGuideAnchor); });
  grid->addWidget(guide, row++, 0, 1, 2);
  grid->addWidget(new QLabel("Связь ближе, r0", box), row, 0);
  linkBox_ = new QDoubleSpinBox(box);
  linkBox_->setObjectName("LiveViewsLinkBox");
  linkBox_->setRange(1.0, 3.0);
  linkBox_->setSingleStep(0.1);
  linkBox_->setDecimals(2);
  // Typed and shown with the window's decimal separator.
  linkBox_->setLocale(separator_ == ',' ? QLocale(QLocale::Russian) : QLocale::c());
  linkBox_->setValue(static_cast<double>(DravikCore::DefaultLinkDistance));
  grid->addWidget(linkBox_, row++, 1);
  grid->addWidget(new QLabel("Кластер не меньше, молекул", box), row, 0);
  sizeBox_ = new QSpinBox(box);
  sizeBox_->setObjectName("LiveViewsSizeBox");
  sizeBox_->setRange(2, 1000);
  sizeBox_->setValue(DravikCore::DefaultMinClusterSize);
  grid->addWidget(sizeBox_, row++, 1);
  connect(linkBox_, &QDoubleSpinBox::valueChanged, this, &TLiveViews::ClusterRuleChanged);
  connect(sizeBox_, &QSpinBox::valueChanged, this, &TLiveViews::ClusterRuleChanged);
  for (int i = 0; i < CountRows; ++i) {
    grid->addWidget(new QLabel(CountCaptions[i], box), row, 0);
    values_[i] = new QLabel("—", box);
    values_[i]->setObjectName(QString("LiveViewsValue%1").arg(i + 1));
    values_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(values_[i], row++, 1);
  }
  return box;
}

void TLiveViews::Open() {
  if (!isVisible()) {
    // In the screen's free space beside the main window, whole where it
    // fits (on a 1920 x 1080 screen), else as a column that scrolls, with
    // the first graph and the counts in view (on a 1366 x 768 one).
    if (QWidget* main = parentWidget()) {
      const QRect screen = main->screen() ? main->screen()->availableGeometry() : QRect();
      const QRect frame = main->frameGeometry();
      const QRect client = main->geometry();
      const QMargins decorations(client.left() - frame.left(), client.top() - frame.top(),
                                 frame.right() - client.right(), frame.bottom() - client.bottom());
      if (screen.isValid()) {
        const TViewsPlacement place = PlaceViews(screen, frame, decorations, QSize(1000, 900));
        SetCompact(place.Compact);
        if (!place.Geometry.isNull()) setGeometry(place.Geometry);
      }
    }
    show();
  }
  raise();
  activateWindow();
}

void TLiveViews::SetCompact(bool compact) {
  if (compact == compact_) return;
  compact_ = compact;
  // Compact: the counts right below the first graph (the axis, the first
  // selector and the graph are the column's first three items), the other
  // graphs and the speeds further down; each view keeps a height to read.
  right_->removeWidget(counts_);
  graphColumn_->removeWidget(counts_);
  if (compact) {
    graphColumn_->insertWidget(3, counts_);
    columns_->setDirection(QBoxLayout::TopToBottom);
  } else {
    right_->addWidget(counts_);
    columns_->setDirection(QBoxLayout::LeftToRight);
  }
  // The selectors' long names would hold the column wider than the free
  // space: they shorten, with the whole name in the open list.
  for (QComboBox* box : findChildren<QComboBox*>()) {
    box->setSizeAdjustPolicy(compact ? QComboBox::AdjustToMinimumContentsLengthWithIcon
                                     : QComboBox::AdjustToContentsOnFirstShow);
    box->setMinimumContentsLength(compact ? 16 : 0);
  }
  const int margin = compact ? 4 : 9;
  columns_->setContentsMargins(margin, margin, margin, margin);
  // The column is as narrow as the free space (342 pixels beside the main
  // window on a 1366-pixel screen, less its scroll bar): the views give up
  // their usual least width there.
  const int least = compact ? 220 : 0;
  const int narrowest = compact ? 300 : 360;
  for (TGraphWidget* graph : graphs_) graph->setMinimumSize(narrowest, std::max(least, 200));
  histogram_->setMinimumSize(narrowest, std::max(least, 300));
  scroll_->setHorizontalScrollBarPolicy(compact ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void TLiveViews::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  live_.SetMeasuring(true);
  // A run that is paused or has ended still shows its last state.
  MeasureLastCycle();
  Redraw();
}

void TLiveViews::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  live_.SetMeasuring(false);
  catchUp_.stop();
}

void TLiveViews::RunSetUp() {
  if (!attached_) return;
  live_.RunSetUp();
  for (TGraphWidget* graph : graphs_) graph->Restart();
  nextRedraw_ = 0;
  redrawnCycle_ = -1;
  catchUp_.stop();
  if (isVisible()) Redraw();
}

void TLiveViews::CycleDone() {
  if (!attached_) return;
  const qint64 start = clock_.nsecsElapsed();
  live_.CycleDone();
  if (isVisible()) {
    if (start >= nextRedraw_) {
      RedrawInRun();
    } else if (!catchUp_.isActive()) {
      // Should the run pause (or a cycle take long) before the next redraw
      // is due, the views catch up with the cycle last done.
      catchUp_.start(static_cast<int>((nextRedraw_ - start) / 1000000) + 1);
    }
  }
  cycleNanoseconds_ += clock_.nsecsElapsed() - start;
}

void TLiveViews::CatchUp() {
  // Only between two cycles: during a cycle's model work the molecules are
  // being moved, and the next CycleDone redraws anyway.
  if (!isVisible() || live_.LastCycle() == redrawnCycle_ || !StateIsLastCycle()) return;
  if (clock_.nsecsElapsed() < nextRedraw_) {
    catchUp_.start(static_cast<int>((nextRedraw_ - clock_.nsecsElapsed()) / 1000000) + 1);
    return;
  }
  const qint64 start = clock_.nsecsElapsed();
  RedrawInRun();
  cycleNanoseconds_ += clock_.nsecsElapsed() - start;
}

bool TLiveViews::StateIsLastCycle() const {
  // The run advances its counter at the very end of a cycle: between the
  // cycle's observers and that moment (its event pass, a pause) the counter
  // is the cycle done. A Stop in that event pass ends the observed run
  // there too.
  return live_.LastCycle() > 0 && DravikCore::CurrentCycles == live_.LastCycle() &&
         !DravikCore::Atoms.empty();
}

void TLiveViews::MeasureLastCycle() {
  if (live_.Measuring() && StateIsLastCycle() && live_.MeasuredCycle() != live_.LastCycle())
    live_.Measure();
}

void TLiveViews::RedrawInRun() {
  // Painted here rather than in the next event pass, so that the time it
  // takes is known: the next redraw is spaced from the end of this one.
  const qint64 start = clock_.nsecsElapsed();
  MeasureLastCycle();
  Redraw();
  repaint();
  const qint64 end = clock_.nsecsElapsed();
  nextRedraw_ =
      end + std::max<qint64>(qint64{RedrawMilliseconds} * 1000000, (end - start) * RedrawSpacing);
}

void TLiveViews::RunEnded() {
  catchUp_.stop();
  if (!attached_ || !isVisible()) return;
  MeasureLastCycle();
  Redraw();
}

void TLiveViews::ClusterRuleChanged() {
  live_.SetClusterRule(linkBox_->value(), sizeBox_->value());
  if (isVisible() && live_.LastCycle() > 0 && !DravikCore::Atoms.empty()) {
    live_.Measure();
    Redraw();
  }
}

void TLiveViews::Redraw() {
  ++redraws_;
  redrawnCycle_ = live_.LastCycle();
  for (TGraphWidget* graph : graphs_) graph->Refresh();
  histogram_->Refresh();
  ShowCounts();
}

QString TLiveViews::Number(long double value, int quantity) const {
  if (!std::isfinite(value)) return "—";
  QString text = QString::fromStdString(DravikBase::ShortRealToText(value, 4, separator_));
  const QString unit = LiveQuantityLabel(quantity).Unit;
  return unit.isEmpty() ? text : text + " " + unit;
}

void TLiveViews::ShowCounts() {
  const auto& latest = live_.Latest();
  for (int row = 0; row < CountRows; ++row) {
    if (CountQuantities[row] >= 0)
      values_[row]->setText(Number(latest[CountQuantities[row]], CountQuantities[row]));
  }
  values_[RowMeasured]->setText(
      live_.MeasuredCycle() == 0 ? "—" : QString::number(live_.MeasuredCycle()));
}

void TLiveViews::SavePicture(const QImage& picture) {
  QFileDialog dialog(this);
  // Qt's own dialog, as the main window's: it asks before a file is replaced.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setWindowTitle("Сохранить рисунок");
  dialog.setNameFilter("Рисунки PNG (*.png)");
  dialog.setDefaultSuffix("png");
  dialog.setResult(QDialog::Rejected);
  ExecSaveDialog(dialog);
  if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  try {
    WritePngFile(picture, dialog.selectedFiles().constFirst());
  } catch (const std::exception& error) {
    ShowError(QString::fromUtf8(error.what()));
  }
}

}  // namespace DravikApp
