#include "app/LiveViews.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/GraphWidget.h"
#include "app/SpeedHistogram.h"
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
  auto* layout = new QHBoxLayout(this);
  auto* graphs = new QWidget(this);
  CreateGraphs(graphs);
  layout->addWidget(graphs, 3);

  auto* right = new QVBoxLayout;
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
  right->addWidget(CreateCounts());
  layout->addLayout(right, 2);
  resize(1000, 900);
  clock_.start();
}

void TLiveViews::CreateGraphs(QWidget* column) {
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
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
    // Beside the main window where the screen has room (1024 pixels of the
    // main window and this one side by side on a 1920-pixel screen),
    // otherwise where the platform puts it.
    if (QWidget* main = parentWidget()) {
      const QRect screen = main->screen() ? main->screen()->availableGeometry() : QRect();
      const QRect frame = main->frameGeometry();
      if (screen.isValid() && frame.right() + 1 + 600 <= screen.right())
        setGeometry(frame.right() + 8, frame.top() + 30,
                    std::min(width(), screen.right() - frame.right() - 16),
                    std::min(height(), screen.height() - 60));
    }
    show();
  }
  raise();
  activateWindow();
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
