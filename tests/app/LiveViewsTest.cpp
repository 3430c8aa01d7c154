// The live views: opened from the run-time panel while a run goes, they show
// graphs, the speed distribution and the cluster count of the model's state;
// hidden, they measure nothing, and a user who never opens them sees the
// window as before.
#include <QComboBox>
#include <QLabel>

#include "app/GraphWidget.h"
#include "app/LiveViews.h"
#include "app/SpeedHistogram.h"
#include "model/DravikCore.h"
#include "model/PhaseClusters.h"
#include "tests/app/AppTestSupport.h"

namespace DravikAppTest {
namespace {

using DravikApp::TLiveViews;
using DravikRun::TLiveSeries;

class LiveViewsTest : public TFormTest {
 protected:
  void SetUp() override {
    TFormTest::SetUp();
    SetText("ViewConstNEdit", "200");
    Find<TRadioGroup>("ViewStartFormKindGroup")->SetItemIndex(0);
  }
  TLiveViews* Views() const { return form->LiveViews(); }
  int Cycles() const { return Text("ViewCurrentCyclesLabel").toInt(); }
};

TEST_F(LiveViewsTest, TheButtonBesidePauseOpensTheViewsWhileTheRunGoes) {
  // Before any run: the views are closed and the button waits on the hidden
  // run-time panel beside Pause.
  EXPECT_FALSE(Views()->isVisible());
  auto* button = Find<TBitBtn>("ViewViewsButton");
  EXPECT_EQ(button->parentWidget()->objectName(), "ViewMainPanel");
  EXPECT_EQ(button->geometry(), QRect(216, 8, 80, 30));
  EXPECT_EQ(button->text(), "Графики…");
  // Not Pause's no-entry glyph: this button stops nothing.
  EXPECT_NE(button->icon().pixmap(18).toImage(),
            Find<TBitBtn>("ViewPauseButton")->icon().pixmap(18).toImage());

  struct {
    int opened = 0;             // the cycle the button was clicked in
    bool sameClusters = false;  // the count shown is that of the model's state
    int measuredAt = 0;
  } seen;
  TEventScript script([&] {
    const int cycle = Cycles();
    if (cycle < 3) return true;
    if (seen.opened == 0) {
      Click("ViewViewsButton");
      seen.opened = cycle;
      return true;
    }
    const TLiveSeries& live = Views()->Series();
    if (live.MeasuredCycle() == DravikCore::CurrentCycles && seen.measuredAt == 0) {
      seen.measuredAt = live.MeasuredCycle();
      seen.sameClusters = live.Clusters().Largest == DravikCore::CountClusters().Largest &&
                          live.Latest()[DravikRun::LiveLargestCluster] == live.Clusters().Largest;
    }
    if (cycle < seen.opened + 40) return true;
    Click("ViewStartButton");
    return false;
  });
  Click("ViewStartButton");
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  ASSERT_GT(seen.opened, 0);
  EXPECT_TRUE(Views()->isVisible());
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(seen.sameClusters);
  EXPECT_GT(seen.measuredAt, seen.opened - 1);

  const TLiveSeries& live = Views()->Series();
  // The series hold every cycle from the run's first, before the views were
  // opened too.
  EXPECT_EQ(live.Samples(), static_cast<std::size_t>(DravikCore::CurrentCycles - 1));
  EXPECT_EQ(live.Series(DravikRun::LiveTime).Values.front(), 1e-13L);
  // The run's end redrew every view from the last state.
  for (int i = 0; i < TLiveViews::Graphs; ++i) EXPECT_GT(Views()->Graph(i)->PathPoints(), 0) << i;
  EXPECT_EQ(Views()->Histogram()->Histogram().Total, DravikCore::ConstN);
  EXPECT_EQ(Find<QLabel>("LiveViewsValue3")->text(),
            QString::number(live.Clusters().Largest));  // "Наибольший кластер"
  EXPECT_TRUE(Find<QLabel>("LiveViewsValue1")->text().endsWith(" %"));
  // The redraws were spaced, not one per cycle.
  EXPECT_LT(Views()->Redraws(), 40);

  // A graph of another quantity is drawn from the series at once: every
  // sample, as there are fewer than the plot has columns.
  Find<QComboBox>("LiveViewsYBox1")->setCurrentIndex(DravikRun::LiveKineticEnergy);
  EXPECT_EQ(Views()->Graph(0)->YQuantity(), DravikRun::LiveKineticEnergy);
  Views()->Graph(0)->repaint();
  EXPECT_EQ(Views()->Graph(0)->PathPoints(), static_cast<int>(live.Samples()));
  // The rule's gas as a part of the histogram: none in so short a run.
  Find<QComboBox>("LiveViewsPartBox")->setCurrentIndex(DravikApp::TSpeedHistogramView::RuleGas);
  EXPECT_EQ(Views()->Histogram()->Histogram().Total, DravikCore::CurrentPhase2Count);
}

TEST_F(LiveViewsTest, HiddenViewsKeepTheSeriesButMeasureNothing) {
  Views()->Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Views()));
  Views()->hide();
  TEventScript script([&] {
    if (Cycles() < 30) return true;
    Click("ViewStartButton");
    return false;
  });
  Click("ViewStartButton");
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  const TLiveSeries& live = Views()->Series();
  EXPECT_EQ(live.MeasuredCycle(), 0);
  EXPECT_TRUE(live.Speeds().empty());
  EXPECT_EQ(live.Samples(), 30u);
  EXPECT_FALSE(live.Series(DravikRun::LiveLargestCluster).Any);
  EXPECT_TRUE(live.Series(DravikRun::LiveWindowPressure).Any);
}

}  // namespace
}  // namespace DravikAppTest
