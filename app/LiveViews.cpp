#include "app/LiveViews.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/GraphWidget.h"
#include "app/SpeedHistogram.h"
#include "app/WindowPlacement.h"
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

/// The graphs as the window first shows them: temperatures by the rule and
/// by clusters, and the added pressure.
constexpr int OpeningY[TLiveViews::Graphs] = {LiveTemperature, LiveLargestCluster,
                                              LiveWindowPressure};

}  // namespace

TLiveViews::TLiveViews(char decimalSeparator, QWidget* parent)
    : QWidget(parent, Qt::Window), separator_(decimalSeparator) {
  setObjectName("LiveViews");
  // The desktop adds the program's name: "Графики — Dravik".
  setWindowTitle("Графики");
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
  right->addWidget(new QLabel("Распределение скоростей", this));
  right->addWidget(partBox_);
  right->addWidget(histogram_, 1);
  counts_ = CreateCounts();
  right->addWidget(counts_);
  layout->addLayout(right, 2);
  resize(1000, 900);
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
  for (int q = 0; q < LiveQuantities; ++q)
    xBox_->addItem(QString::fromUtf8(LiveQuantityName(q).data(), LiveQuantityName(q).size()));
  axis->addWidget(xBox_, 1);
  layout->addLayout(axis);
  for (int i = 0; i < Graphs; ++i) {
    yBoxes_[i] = new QComboBox(column);
    yBoxes_[i]->setObjectName(QString("LiveViewsYBox%1").arg(i + 1));
    for (int q = 0; q < LiveQuantities; ++q)
      yBoxes_[i]->addItem(
          QString::fromUtf8(LiveQuantityName(q).data(), LiveQuantityName(q).size()));
    yBoxes_[i]->setCurrentIndex(OpeningY[i]);
    graphs_[i] = new TGraphWidget(live_, separator_, column);
    graphs_[i]->setObjectName(QString("LiveViewsGraph%1").arg(i + 1));
    graphs_[i]->SetQuantities(LiveTime, OpeningY[i]);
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
  const int least = compact ? 220 : 0;
  for (TGraphWidget* graph : graphs_) graph->setMinimumHeight(least);
  histogram_->setMinimumHeight(least);
  scroll_->setHorizontalScrollBarPolicy(compact ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void TLiveViews::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  live_.SetMeasuring(true);
  // A run that is paused or has ended still shows its last state.
  if (live_.Samples() > 0 && !DravikCore::Atoms.empty()) live_.Measure();
  Redraw();
}

void TLiveViews::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  live_.SetMeasuring(false);
}

void TLiveViews::RunSetUp() {
  if (!attached_) return;
  live_.RunSetUp();
  for (TGraphWidget* graph : graphs_) graph->Restart();
  nextRedraw_ = 0;
  if (isVisible()) Redraw();
}

void TLiveViews::CycleDone() {
  if (!attached_) return;
  const qint64 start = clock_.nsecsElapsed();
  live_.CycleDone();
  if (isVisible() && start >= nextRedraw_) RedrawInRun();
  cycleNanoseconds_ += clock_.nsecsElapsed() - start;
}

void TLiveViews::RedrawInRun() {
  // Painted here rather than in the next event pass, so that the time it
  // takes is known: the next redraw is spaced from the end of this one.
  const qint64 start = clock_.nsecsElapsed();
  Redraw();
  repaint();
  const qint64 end = clock_.nsecsElapsed();
  nextRedraw_ =
      end + std::max<qint64>(qint64{RedrawMilliseconds} * 1000000, (end - start) * RedrawSpacing);
}

void TLiveViews::RunEnded() {
  if (attached_ && isVisible()) Redraw();
}

void TLiveViews::ClusterRuleChanged() {
  live_.SetClusterRule(linkBox_->value(), sizeBox_->value());
  if (isVisible() && live_.Samples() > 0 && !DravikCore::Atoms.empty()) {
    live_.Measure();
    Redraw();
  }
}

void TLiveViews::Redraw() {
  ++redraws_;
  for (TGraphWidget* graph : graphs_) graph->Refresh();
  histogram_->Refresh();
  ShowCounts();
}

QString TLiveViews::Number(long double value) const {
  if (!std::isfinite(value)) return "—";
  QString text = QString::number(static_cast<double>(value), 'g', 6);
  if (separator_ != '.') text.replace('.', QChar(separator_));
  return text;
}

void TLiveViews::ShowCounts() {
  const auto& latest = live_.Latest();
  values_[RowEnergyError]->setText(Number(latest[LiveEnergyError]) + " %");
  values_[RowWindowPressure]->setText(Number(latest[LiveWindowPressure]));
  values_[RowLargest]->setText(Number(latest[LiveLargestCluster]));
  values_[RowCondensed]->setText(Number(latest[LiveCondensedCount]));
  values_[RowRest]->setText(Number(latest[LiveRestCount]));
  values_[RowCondensedT]->setText(Number(latest[LiveCondensedTemperature]));
  values_[RowRestT]->setText(Number(latest[LiveRestTemperature]));
  values_[RowRuleLiquid]->setText(Number(latest[LiveLiquidCount]));
  values_[RowRuleGas]->setText(Number(latest[LiveGasCount]));
  values_[RowRuleLiquidT]->setText(Number(latest[LiveLiquidTemperature]));
  values_[RowRuleGasT]->setText(Number(latest[LiveGasTemperature]));
  values_[RowMeasured]->setText(
      live_.MeasuredCycle() == 0 ? "—" : QString::number(live_.MeasuredCycle()));
}

}  // namespace DravikApp
