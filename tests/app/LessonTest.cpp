// The window for a lesson: the presentation scale, the notes over the
// picture (a long set-up's progress, the molecule count the shape took, why
// the run paused, that it records), and where the live views open.
#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/PresentationScale.h"
#include "app/WindowPlacement.h"
#include "model/DravikCore.h"
#include "run/RunController.h"
#include "tests/app/AppTestSupport.h"

namespace {

using namespace DravikAppTest;
using DravikApp::ParseStartOptions;
using DravikApp::PlaceViews;

// --- The scale on the command line ------------------------------------------

TEST(ScaleOptionTest, GoodScalesAreTakenAndOthersRefused) {
  const struct {
    std::vector<const char*> arguments;
    double scale;  // 0: no scale given; -1: refused
  } cases[] = {
      {{"dravik"}, 0},
      {{"dravik", "--scale", "1"}, 1},
      {{"dravik", "--scale", "1.25"}, 1.25},
      {{"dravik", "--scale", "1,5"}, 1.5},
      {{"dravik", "--scale=2"}, 2},
      {{"dravik", "--scale", "150%"}, 1.5},
      {{"dravik", "-platform", "offscreen", "--scale", "2.0"}, 2},
      {{"dravik", "--scale", "3"}, -1},
      {{"dravik", "--scale", "0"}, -1},
      {{"dravik", "--scale", "1.3"}, -1},
      {{"dravik", "--scale", "-1"}, -1},
      {{"dravik", "--scale", "1.5x"}, -1},
      {{"dravik", "--scale", "1..5"}, -1},
      {{"dravik", "--scale="}, -1},
      {{"dravik", "--scale"}, -1},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const char* a : c.arguments) line += std::string(a) + " ";
    SCOPED_TRACE(line);
    const auto options =
        ParseStartOptions(static_cast<int>(c.arguments.size()), c.arguments.data());
    if (c.scale < 0) {
      EXPECT_FALSE(options.Error.isEmpty());
      EXPECT_TRUE(options.Error.contains("1, 1.25, 1.5")) << options.Error.toStdString();
    } else {
      EXPECT_TRUE(options.Error.isEmpty()) << options.Error.toStdString();
      EXPECT_EQ(options.Scale.value_or(0), c.scale);
    }
  }
}

#ifdef DRAVIK_EXE
/// The real program with its settings in `config`; its standard error and
/// exit status once it has ended, or after it was ended by SIGTERM.
struct TRun {
  int status = -1;
  QString errors;
};

TRun RunDravik(const QString& config, const QStringList& arguments, int msUntilTerm = -1,
               const std::function<bool()>& readyToEnd = {}) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_CONFIG_HOME", config);
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.remove("QT_SCALE_FACTOR");
  process.setProcessEnvironment(environment);
  process.start(DRAVIK_EXE, arguments);
  EXPECT_TRUE(process.waitForStarted(10000));
  if (msUntilTerm >= 0) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < msUntilTerm && !(readyToEnd && readyToEnd()))
      process.waitForFinished(50);
    process.terminate();
  }
  EXPECT_TRUE(process.waitForFinished(20000));
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

/// The scale in the settings file, read as the text it is.
QString KeptScale(const QString& config) {
  QFile file(config + "/dravik/dravik.conf");
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
  const bool inSection = lines.contains("[presentation]");
  for (const QString& line : lines)
    if (inSection && line.startsWith("scale=")) return line.mid(6).trimmed();
  return {};
}

// The real program: a refused scale ends it at once with status 2 and a
// message naming the scales; a good one is kept for the next starts.
TEST(ScaleOptionTest, TheProgramRefusesABadScaleAndKeepsAGoodOne) {
  QTemporaryDir config;
  ASSERT_TRUE(config.isValid());
  for (const char* bad : {"3", "abc", "0.5"}) {
    SCOPED_TRACE(bad);
    const TRun run = RunDravik(config.path(), {"--scale", bad});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.errors.contains(QString("«") + bad + "» не предусмотрен"))
        << run.errors.toStdString();
    EXPECT_TRUE(KeptScale(config.path()).isEmpty());
  }
  EXPECT_EQ(RunDravik(config.path(), {"--scale"}).status, 2);

  // Kept as soon as the program starts, before its window; then ended from
  // outside.
  const TRun good = RunDravik(config.path(), {"--scale", "1,5"}, 15000,
                              [&] { return KeptScale(config.path()) == "1.5"; });
  EXPECT_FALSE(good.errors.contains("масштаб")) << good.errors.toStdString();
  EXPECT_EQ(KeptScale(config.path()), "1.5");
}
#endif

// --- The scale in the window -------------------------------------------------

class LessonTest : public TFormTest {
 protected:
  int Cycles() const { return Text("ViewCurrentCyclesLabel").toInt(); }
  bool Idle() const {
    return Text("ViewStartButton") == "Старт" && !form->RunController().Running();
  }
};

// The choice beside the tabs, made by clicks in its menu: kept for the next
// start, said so on the button; the window itself stays as it is.
TEST_F(LessonTest, TheScaleChosenInTheWindowIsKeptForTheNextStart) {
  auto* button = Find<QToolButton>("ScaleButton");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "Масштаб 1×");
  // In the tab row, right of the last tab and inside the window.
  auto* pages = Find<DravikApp::TPageControl>("PageControl");
  EXPECT_GT(button->x(), pages->TabButton(6)->geometry().right());
  EXPECT_LE(button->geometry().right(), pages->width());
  for (const double scale : {1.5, 2.0, 1.0}) {
    SCOPED_TRACE(scale);
    QMenu* menu = button->menu();
    QAction* choice = nullptr;
    for (QAction* action : menu->actions())
      if (action->text() == DravikApp::ScaleCaption(scale)) choice = action;
    ASSERT_NE(choice, nullptr);
    QTimer::singleShot(200, form.get(), [menu, choice] {
      ASSERT_TRUE(menu->isVisible());
      QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {},
                        menu->actionGeometry(choice).center());
    });
    Click("ScaleButton");
    EXPECT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 2000));
    EXPECT_EQ(DravikApp::StoredScale(), scale);
    EXPECT_EQ(button->text().contains("со следующего запуска"), scale != 1.0)
        << button->text().toStdString();
  }
  EXPECT_EQ(form->size(), QSize(1024, 749));
}

// --- The notes over the picture ----------------------------------------------

// A plain run at the scale 1 has none of the notes: what is on the screen
// is the frame, pixel for pixel.
TEST_F(LessonTest, APlainRunShowsTheFrameAloneAtScaleOne) {
  ASSERT_EQ(form->devicePixelRatio(), 1.0);
  QImage shown, frame;
  std::vector<std::string> notes;
  TEventScript script([&] {
    if (Cycles() < 20) return true;
    for (const char* name : {"ViewWorkProgressLabel", "ViewCountNoticeLabel",
                             "ViewPauseReasonLabel", "ViewRecordingSignLabel"})
      if (Find(name)->isVisible()) notes.push_back(name);
    auto* screen = Find<DravikApp::TImage>("ViewMainScreen");
    frame = screen->Image().convertToFormat(QImage::Format_RGB32);
    // The picture as the window shows it, over whatever lies on it.
    shown = form->grab(QRect(screen->mapTo(form.get(), QPoint(0, 0)), screen->size()))
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
    Click("ViewStartButton");
    return false;
  });
  Click("ViewStartButton");
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  EXPECT_TRUE(notes.empty()) << notes.front();
  ASSERT_EQ(frame.size(), QSize(700, 700));
  EXPECT_EQ(shown, frame);
}

// The count the shape takes: said over the picture, in a note that goes at
// a click, for a count the shape does not hold; nothing for one it does.
TEST_F(LessonTest, ACountTheShapeDoesNotHoldIsSaid) {
  const struct {
    const char* count;
    int shape;  // 0 rectangle, 1 the letter П
    const char* note;
  } cases[] = {
      {"1000", 1, ""},
      {"5000", 1, "Молекул 4840, а не 5000: буква П складывается только из 10·b² молекул"},
      {"1000", 0, "Молекул 968, а не 1000: прямоугольник складывается только из 2·n² молекул"},
      {"968", 0, ""},
  };
  SetText("ViewConstLEdit", "1e-5");  // a vessel that holds 5000
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.count) + (c.shape ? " П" : " прямоугольник"));
    SetText("ViewConstNEdit", c.count);
    Find<TRadioGroup>("ViewStartFormKindGroup")->SetItemIndex(c.shape);
    bool shown = false;
    QString text;
    TEventScript script([&] {
      // The first event pass after the set-up, at the end of cycle 1.
      if (!form->RunController().Running() || form->ModelWorkRunning()) return true;
      shown = Shown("ViewCountNoticeLabel");
      text = Text("ViewCountNoticeLabel");
      if (shown) ClickAt(Find("ViewCountNoticeLabel"));  // a click puts it away
      EXPECT_FALSE(Shown("ViewCountNoticeLabel"));
      Click("ViewStartButton");
      return false;
    });
    Click("ViewStartButton");
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_EQ(shown, *c.note != '\0');
    if (shown) {
      EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.note))) << text.toStdString();
      EXPECT_TRUE(text.contains("Ближайшие возможные числа")) << text.toStdString();
    }
  }
}

// "Пауза на цикле" pauses the run and says so beside the picture until
// "Продолжить"; a pause by the button needs no note. A recorded run shows
// that it records while it goes.
TEST_F(LessonTest, ThePauseAtACycleAndTheRecordingAreShown) {
  QTemporaryDir dir;
  form->ExecSaveDialog = [&dir](QFileDialog& dialog) {
    dialog.selectFile(dir.filePath("lesson.rec"));
    static_cast<QDialog&>(dialog).accept();
  };
  Click("ViewRecordFileButton");
  ASSERT_TRUE(Find<QCheckBox>("ViewRecordCheckBox")->isChecked());
  Click("ViewPauseAtCheckBox");
  Find<QSpinBox>("ViewPauseAtEdit")->setValue(5);
  struct {
    bool recordingSign = false, noteWhilePaused = false, noteAfterContinue = true;
    bool noteAfterButtonPause = true;
    QString note;
  } seen;
  int step = 0;
  TEventScript script([&] {
    switch (step) {
      case 0:  // running, recorded
        if (Cycles() < 2) return true;
        seen.recordingSign = Shown("ViewRecordingSignLabel");
        ++step;
        return true;
      case 1:  // paused at the end of cycle 5
        if (!form->RunController().Paused()) return true;
        seen.noteWhilePaused = Shown("ViewPauseReasonLabel");
        seen.note = Text("ViewPauseReasonLabel");
        Click("ViewPauseButton");  // "Продолжить"
        seen.noteAfterContinue = Shown("ViewPauseReasonLabel");
        Click("ViewPauseButton");  // paused by the button
        seen.noteAfterButtonPause = Shown("ViewPauseReasonLabel");
        Click("ViewStartButton");
        return false;
    }
    return false;
  });
  Click("ViewStartButton");
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  EXPECT_TRUE(seen.recordingSign);
  EXPECT_TRUE(seen.noteWhilePaused);
  EXPECT_TRUE(seen.note.startsWith("Пауза на цикле 5,")) << seen.note.toStdString();
  EXPECT_FALSE(seen.noteAfterContinue);
  EXPECT_FALSE(seen.noteAfterButtonPause);
  EXPECT_FALSE(Shown("ViewRecordingSignLabel"));
  EXPECT_TRUE(Idle());
}

// Twenty thousand molecules (20250 in the letter П) take many seconds
// before the first frame. The picture says what is being prepared and how far it has come, and the
// tabs work meanwhile; Stop ends it.
TEST_F(LessonTest, ALongSetUpShowsItsProgressAndTheTabsWork) {
  SetText("ViewConstNEdit", "20000");
  SetText("ViewConstLEdit", "1e-5");
  auto* pages = Find<DravikApp::TPageControl>("PageControl");
  std::vector<int> percents;
  QString firstText;
  int pageDuringWork = -1, pageBack = -1;
  bool workRunning = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, form.get(), [&] {
    if (!form->ModelWorkRunning() || !Shown("ViewWorkProgressLabel")) return;
    const QString text = Text("ViewWorkProgressLabel");
    if (firstText.isEmpty()) firstText = text;
    percents.push_back(text.section('\n', 1).section(' ', 0, 0).toInt());
  });
  poll.start(100);
  QTimer::singleShot(1500, form.get(), [&] {
    // The plotting tab and back, while the set-up goes on.
    ClickAt(pages->TabButton(1));
    pageDuringWork = pages->ActivePageIndex();
    ClickAt(pages->TabButton(0));
    pageBack = pages->ActivePageIndex();
    workRunning = form->ModelWorkRunning();
  });
  QTimer::singleShot(3500, form.get(), [&] { Click("ViewStartButton"); });
  Click("ViewStartButton");
  poll.stop();
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  EXPECT_TRUE(workRunning);
  EXPECT_EQ(pageDuringWork, 1);
  EXPECT_EQ(pageBack, 0);
  EXPECT_TRUE(firstText.startsWith("Подготовка расчёта, 20250 молекул: "))
      << firstText.toStdString();
  ASSERT_GE(percents.size(), 5u);
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_GT(percents.back(), percents.front());
  EXPECT_LE(percents.back(), 100);
  EXPECT_FALSE(Shown("ViewWorkProgressLabel"));
  EXPECT_TRUE(Idle());
}

// --- Where the views open ------------------------------------------------------

TEST(ViewsPlacementTest, BesideTheMainWindowWholeOrAsAColumn) {
  const QRect main(-4, -4, 1024, 749);  // no window manager: the frame is the window
  const QMargins none;
  const QSize preferred(1000, 900);
  // A laptop: a column beside the picture, as high as the screen.
  const auto laptop = PlaceViews(QRect(0, 0, 1366, 768), main, none, preferred);
  EXPECT_TRUE(laptop.Compact);
  EXPECT_GT(laptop.Geometry.left(), main.right());
  EXPECT_GE(laptop.Geometry.width(), DravikApp::CompactViewsWidth);
  EXPECT_EQ(laptop.Geometry.right(), 1365);
  EXPECT_EQ(laptop.Geometry.height(), 768);
  // A full-HD screen: the two columns side by side with the main window.
  const auto wide = PlaceViews(QRect(0, 0, 1920, 1080), main, none, preferred);
  EXPECT_FALSE(wide.Compact);
  EXPECT_GT(wide.Geometry.left(), main.right());
  EXPECT_LE(wide.Geometry.right(), 1919);
  EXPECT_GE(wide.Geometry.width(), DravikApp::WideViewsWidth);
  EXPECT_EQ(wide.Geometry.height(), 900);
  // With a title bar: the frames stay on the screen and apart.
  const QMargins bar(2, 28, 2, 2);
  const auto framed = PlaceViews(QRect(0, 0, 1366, 740), QRect(-4, -4, 1028, 779), bar, preferred);
  EXPECT_TRUE(framed.Compact);
  EXPECT_GE(framed.Geometry.top() - bar.top(), 0);
  EXPECT_LE(framed.Geometry.bottom() + bar.bottom(), 739);
  EXPECT_GT(framed.Geometry.left() - bar.left(), 1023);
  // A screen narrower than the main window: left to the platform.
  EXPECT_TRUE(PlaceViews(QRect(0, 0, 800, 600), main, none, preferred).Geometry.isNull());
}

}  // namespace
