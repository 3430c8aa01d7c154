// The live views: opened from the run-time panel while a run goes, they show
// graphs, the speed distribution and the cluster count of the model's state;
// hidden, they measure nothing, and a user who never opens them sees the
// window as before.
#include <QComboBox>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <utility>
#include <vector>

#include "app/GraphWidget.h"
#include "app/LiveViews.h"
#include "app/SpeedHistogram.h"
#include "app/Worksheet.h"
#include "base/TextConvert.h"
#include "model/DravikCore.h"
#include "model/PhaseClusters.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TempDir.h"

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

/// Every text of a view lies inside it, whole, and no two overlap.
void ExpectTextsFit(const std::vector<QRect>& boxes, const QSize& size) {
  ASSERT_FALSE(boxes.empty());
  const QRect inside(QPoint(0, 0), size);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_TRUE(inside.contains(boxes[i])) << i << ": " << boxes[i].x() << "," << boxes[i].y()
                                           << " " << boxes[i].width() << "x" << boxes[i].height();
    for (std::size_t j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " and " << j;
  }
}

// The axes' numbers of a graph fit in it, whatever the values: times far
// below and above the usual, counts in the billions or hardly moving, a
// constant; at the least size the window gives a graph and at a wide one.
TEST(LiveGraph, EveryLabelFitsForExtremeValues) {
  const struct {
    const char* name;
    std::vector<std::pair<long double, std::int32_t>> samples;  // time, liquid count
  } cases[] = {
      {"tiny times, counts in the billions", {{1e-300L, 0}, {3.3e-299L, 2000000000}}},
      {"huge times of both signs", {{-9.87e301L, 4839}, {1.2345e300L, 4840}}},
      {"a temperature-like range", {{21262.4L, 998}, {21263.1L, 1000}}},
      {"constants", {{7, 5}, {7, 5}}},
      {"one sample", {{-2.5e-13L, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TLiveSeries live;
    live.RunSetUp();
    for (const auto& [time, count] : c.samples) {
      DravikCore::CurrentTime = time;
      DravikCore::CurrentPhase1Count = count;
      ++DravikCore::CurrentCycles;
      live.CycleDone();
    }
    DravikApp::TGraphWidget graph(live, ',', nullptr);
    graph.setFont(DravikApp::ViewFont(DravikApp::ViewTextPixels));
    graph.SetQuantities(DravikRun::LiveLiquidCount, DravikRun::LiveTime);
    for (const QSize size : {graph.minimumSize(), QSize(1000, 320)}) {
      graph.resize(size);
      graph.grab();
      ExpectTextsFit(graph.TextBoxes(), size);
      EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(graph.GuideBox()));
    }
  }
}

class LiveViewsPauseTest : public LiveViewsTest {
 protected:
  /// The right button over the widget, as the platform delivers it to its
  /// window, and the menu's first item chosen with the left button.
  QString ChooseFromContextMenu(QWidget* widget) {
    QTest::mouseClick(widget->window()->windowHandle(), Qt::RightButton, {},
                      widget->mapTo(widget->window(), widget->rect().center()));
    QMenu* menu = nullptr;
    for (int i = 0; i < 100 && menu == nullptr; ++i) {
      QTest::qWait(10);
      menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    if (menu == nullptr || menu->actions().isEmpty()) return {};
    const QString text = menu->actions().constFirst()->text();
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {},
                      menu->actionGeometry(menu->actions().constFirst()).center());
    return text;
  }
  DravikTestSupport::TTempDir dir;
};

// A run paused between two of the views' redraws: the views catch up with
// the paused cycle, so the cycle they measured is the one the window shows,
// and each part of the histogram counts what the table beside it says.
// There the user saves a graph from its menu and asks for the guide.
TEST_F(LiveViewsPauseTest, APauseShowsItsOwnCycleAndAGraphIsSavedFromItsMenu) {
  Views()->Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Views()));
  Click("ViewPauseAtCheckBox");
  Find<QSpinBox>("ViewPauseAtEdit")->setValue(57);
  const QString path = QString::fromStdString(dir.File("graph.png"));
  QStringList titles, anchors;
  Views()->ExecSaveDialog = [&](QFileDialog& dialog) {
    titles << dialog.windowTitle();
    dialog.selectFile(path);
    static_cast<QDialog&>(dialog).accept();
  };
  QStringList viewErrors;
  Views()->ShowError = [&](const QString& message) { viewErrors << message; };
  QObject::connect(Views(), &TLiveViews::guideRequested,
                   [&](const QString& anchor) { anchors << anchor; });

  struct {
    int pausedAt = 0, measuredAt = 0, waited = 0;
    QString shownMeasured, menuItem, pageAfterGuide;
    std::vector<std::pair<int, QString>> partCounts;  // histogram total, table text
    QStringList headings;
    QImage saved, expected;
  } seen;
  TEventScript script([&] {
    if (!form->RunController().Paused()) return true;
    // The views catch up once their spacing since the last redraw is over.
    if (Views()->Series().MeasuredCycle() != Cycles() && ++seen.waited < 200) {
      QTest::qWait(5);
      return true;
    }
    seen.pausedAt = Cycles();
    seen.measuredAt = Views()->Series().MeasuredCycle();
    seen.shownMeasured = Find<QLabel>("LiveViewsValue12")->text();  // "Замер в цикле"
    // Each part against its row of the table: all, the rule's liquid and
    // gas, in clusters and outside.
    const char* const rows[] = {nullptr, "LiveViewsValue8", "LiveViewsValue9", "LiveViewsValue4",
                                "LiveViewsValue5"};
    auto* parts = Find<QComboBox>("LiveViewsPartBox");
    for (int part = 0; part < DravikApp::TSpeedHistogramView::Parts; ++part) {
      parts->setCurrentIndex(part);
      Views()->Histogram()->grab();
      const int total = Views()->Histogram()->Histogram().Total;
      seen.partCounts.emplace_back(total, rows[part] ? Find<QLabel>(rows[part])->text()
                                                     : QString::number(DravikCore::ConstN));
      seen.headings << Views()->Histogram()->Heading();
      ExpectTextsFit(Views()->Histogram()->TextBoxes(), Views()->Histogram()->size());
    }
    for (int i = 0; i < TLiveViews::Graphs; ++i)
      ExpectTextsFit(Views()->Graph(i)->TextBoxes(), Views()->Graph(i)->size());
    DravikApp::TGraphWidget* graph = Views()->Graph(0);
    seen.menuItem = ChooseFromContextMenu(graph);
    seen.expected = graph->WorksheetPicture();
    const QRect guide = graph->GuideBox();
    QTest::mouseClick(Views()->windowHandle(), Qt::LeftButton, {},
                      graph->mapTo(Views(), guide.center()));
    // The main window turned to the guide; back to the picture to stop.
    auto* pages = Find<DravikApp::TPageControl>("PageControl");
    seen.pageAfterGuide = pages->ActivePage()->objectName();
    pages->SetActivePageIndex(0);
    Click("ViewStartButton");
    return false;
  });
  Click("ViewStartButton");
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  EXPECT_TRUE(viewErrors.isEmpty()) << viewErrors.join("; ").toStdString();
  EXPECT_EQ(seen.pausedAt, 57);
  EXPECT_EQ(seen.measuredAt, 57);
  EXPECT_EQ(seen.shownMeasured, "57");
  ASSERT_EQ(seen.partCounts.size(), 5u);
  for (std::size_t part = 0; part < seen.partCounts.size(); ++part) {
    SCOPED_TRACE(part);
    EXPECT_EQ(QString::number(seen.partCounts[part].first), seen.partCounts[part].second);
    EXPECT_EQ(seen.headings[static_cast<qsizetype>(part)],
              DravikApp::TSpeedHistogramView::PartName(static_cast<int>(part)) + ": " +
                  QString::fromStdString(DravikBase::CountText(seen.partCounts[part].first,
                                                               "молекула", "молекулы", "молекул")));
  }
  // The graph's menu saved its worksheet picture through the dialog.
  EXPECT_EQ(seen.menuItem, "Сохранить рисунок…");
  EXPECT_EQ(titles, QStringList{"Сохранить рисунок"});
  QImageReader reader(path, "png");
  const QImage saved = reader.read();
  ASSERT_FALSE(saved.isNull()) << reader.errorString().toStdString();
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
            seen.expected.convertToFormat(QImage::Format_RGB32));
  // The "?" of the legend asks for the guide's section on the graphs.
  EXPECT_EQ(anchors, QStringList{DravikApp::TGraphWidget::GuideAnchor});
  EXPECT_EQ(seen.pageAfterGuide, "InfoSheet");
}

}  // namespace
}  // namespace DravikAppTest
