// A run recorded from the window: the recorder's file byte for byte, its
// rows kept at Stop and at the window's closing, nothing left by a kill, the
// plotting tab offering it; the checkpoint that pauses a run; and the
// pictures saved as PNG through the save dialog and the pictures' menus.
#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFileDialog>
#include <QMenu>
#include <QSpinBox>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "model/DravikCore.h"
#include "plot/RunRecord.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/ProcessFiles.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace DravikAppTest {
namespace {

using DravikTestSupport::TTempDir;

std::string ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class RecordingTest : public TFormTest {
 protected:
  void SetUp() override {
    TFormTest::SetUp();
    form->ExecSaveDialog = [](QFileDialog& dialog) {
      ADD_FAILURE() << "a save dialog the test did not expect: "
                    << dialog.windowTitle().toStdString();
    };
    // Every Start seeds with the same count, as the recorder's --seed does.
    form->ClockCounterHook = [] { return std::uint64_t{1}; };
  }

  /// Accepts `path` in the next save dialogs (or cancels them when empty),
  /// keeping what each was titled.
  void AnswerSaveDialogs(const QString& path) {
    form->ExecSaveDialog = [path, this](QFileDialog& dialog) {
      dialogTitles << dialog.windowTitle();
      if (path.isEmpty()) {
        dialog.reject();
      } else {
        dialog.selectFile(path);
        static_cast<QDialog&>(dialog).accept();  // as its Save button does
      }
    };
  }

  void ChooseRecordFile(const std::string& path, int every) {
    AnswerSaveDialogs(QString::fromStdString(path));
    Click("ViewRecordFileButton");
    Find<QSpinBox>("ViewRecordEveryEdit")->setValue(every);
  }

  /// True in the event pass at the end of cycle `cycle` or a later one, not
  /// while a model pass runs (a Stop there would undo its cycle).
  bool EndOfCycle(int cycle) const {
    return DravikCore::CurrentCycles >= cycle && !form->ModelWorkRunning();
  }

  /// Starts a run and presses Stop in the event pass of cycle stopAt.
  void RunUntil(int stopAt) {
    // The count of the run before would stop this one in its set-up.
    DravikCore::CurrentCycles = 0;
    TEventScript script([&] {
      if (!EndOfCycle(stopAt)) return true;
      Click("ViewStartButton");
      return false;
    });
    Click("ViewStartButton");
  }

  /// The right button pressed and released over the widget, as the platform
  /// delivers it, and the first item of the context menu that opens chosen
  /// with the left button.
  void ChooseFromContextMenu(QWidget* widget) {
    const QPoint at = widget->mapTo(form.get(), widget->rect().center());
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, at);
    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
    ASSERT_FALSE(menu->actions().isEmpty());
    menuTexts << menu->actions().constFirst()->text();
    const QRect item = menu->actionGeometry(menu->actions().constFirst());
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, item.center());
  }

  TTempDir dir;
  QStringList dialogTitles;
  QStringList menuTexts;
};

int Recorder(const std::string& arguments) {
  const std::string command =
      "'" + std::string(DRAVIK_RECORD_EXE) + "' " + arguments + " 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The opening values, a row every third cycle, stopped at cycle 31: the
// file is the recorder's of the same seed and cycles, and the plotting tab
// has it as its current file and plots it.
TEST_F(RecordingTest, AWindowRunIsTheRecordersRunByteForByteAndThePlotTabOffersIt) {
  const std::string path = dir.File("lesson.rec");
  ChooseRecordFile(path, 3);
  EXPECT_TRUE(Find<QCheckBox>("ViewRecordCheckBox")->isChecked());
  EXPECT_EQ(dialogTitles, QStringList{"Записывать расчёт в файл"});
  RunUntil(31);
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  const std::string window = ReadBytes(path);
  EXPECT_EQ(window.size(), 10u * DravikPlot::RowBytes) << "rows of cycles 3, 6, ..., 30";

  ASSERT_EQ(Recorder("-o '" + dir.File("recorder.rec") + "' --cycles 31 --every 3 --seed 1"), 0);
  EXPECT_TRUE(window == ReadBytes(dir.File("recorder.rec"))) << "the files differ";

  EXPECT_EQ(form->PlotFileName(), QString::fromStdString(path));
  Click("PlotSheetTab");
  Click("PlotStartButton");
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  EXPECT_TRUE(Shown("PlotMainPanel"));
  EXPECT_EQ(Text("PlotMaxXLabel"), "3E-12") << "the time of cycle 30";
}

// After a recorded run the strip's "xlsx…" saves the record as a book,
// which openpyxl reads back: the header with units and every row.
TEST_F(RecordingTest, TheLastRecordIsSavedAsABook) {
  EXPECT_FALSE(Find("ViewRecordExportButton")->isEnabled()) << "nothing recorded yet";
  ChooseRecordFile(dir.File("lesson.rec"), 3);
  RunUntil(31);
  ASSERT_TRUE(Find("ViewRecordExportButton")->isEnabled());
  AnswerSaveDialogs(QString::fromStdString(dir.File("lesson.xlsx")));
  Click("ViewRecordExportButton");
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  EXPECT_EQ(dialogTitles.back(), "Сохранить запись как книгу xlsx");

  const std::string command =
      "/usr/bin/python3 '" + std::string(DRAVIK_READ_XLSX) + "' '" + dir.File("lesson.xlsx") + "'";
  std::string cells;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
      cells.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0);
  }
  EXPECT_NE(cells.find("Запись\t1\t6\tТемпература, К\n"), std::string::npos) << cells;
  // The times of cycles 3 to 30, ten rows.
  EXPECT_NE(cells.find("Запись\t2\t1\t3e-13\n"), std::string::npos);
  EXPECT_NE(cells.find("Запись\t11\t1\t3e-12\n"), std::string::npos);
  EXPECT_EQ(cells.find("Запись\t12\t"), std::string::npos);
}

// Stop and the window's closing each end the run and give the file its name
// with every row so far.
TEST_F(RecordingTest, EveryEndOfARunKeepsTheRowsSoFar) {
  ChooseRecordFile(dir.File("stop.rec"), 1);
  RunUntil(4);
  EXPECT_EQ(ReadBytes(dir.File("stop.rec")).size(), 4u * DravikPlot::RowBytes);

  // Closing the window ends the program from the run's loop; the file is
  // named on the way out.
  ChooseRecordFile(dir.File("closed.rec"), 1);
  DravikCore::CurrentCycles = 0;
  int closedAt = 0;
  TEventScript closer([&] {
    if (!EndOfCycle(3)) return true;
    closedAt = DravikCore::CurrentCycles;
    form->windowHandle()->close();
    return false;
  });
  EXPECT_THROW(form->ViewStartButtonClick(), TProgramEnded);
  EXPECT_EQ(closedAt, 3);
  EXPECT_EQ(ReadBytes(dir.File("closed.rec")).size(), 3u * DravikPlot::RowBytes);
  EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

// A disk that fills during a recorded run ends the run with a message that
// says what is kept, and the file holds the rows that reached the disk
// whole, under its name: on a small file system of its own, where the
// system lets us mount one (as root, as in CI).
TEST_F(RecordingTest, AFullDiskEndsTheRunAndKeepsTheWholeRows) {
  const std::string folder = dir.File("small");
  std::filesystem::create_directory(folder);
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k") != 0)
    GTEST_SKIP() << "no file system of our own here";
  const std::string name = folder + "/full.rec";
  SetText("ViewConstNEdit", "100");
  ChooseRecordFile(name, 1);
  DravikCore::CurrentCycles = 0;
  // The run ends by itself; a Stop far later is only a guard.
  TEventScript guard([&] {
    if (!EndOfCycle(100000)) return true;
    Click("ViewStartButton");
    return false;
  });
  Click("ViewStartButton");
  const std::string bytes = ReadBytes(name);
  ::umount2(folder.c_str(), MNT_DETACH);
  EXPECT_LT(DravikCore::CurrentCycles, 100000);
  ASSERT_EQ(errors.size(), 1) << errors.join("; ").toStdString();
  EXPECT_TRUE(errors[0].contains("No space left on device")) << errors[0].toStdString();
  const std::size_t rows = bytes.size() / DravikPlot::RowBytes;
  EXPECT_GT(rows, 0u);
  EXPECT_EQ(bytes.size(), rows * DravikPlot::RowBytes);
  EXPECT_TRUE(errors[0].contains(QString("строки, записанные целиком до этого (%1)").arg(rows)))
      << errors[0].toStdString();
}

// A file taken by a record is not replaced by the next run without asking;
// "no" starts nothing and keeps the file.
TEST_F(RecordingTest, TheNextRunAsksBeforeItReplacesARecordedFile) {
  ChooseRecordFile(dir.File("lesson.rec"), 1);
  RunUntil(2);
  const std::string first = ReadBytes(dir.File("lesson.rec"));
  ASSERT_EQ(first.size(), 2u * DravikPlot::RowBytes);

  confirmAnswer = false;
  Click("ViewStartButton");
  ASSERT_EQ(questions.size(), 1);
  EXPECT_TRUE(questions[0].contains("уже есть. Заменить его записью нового расчёта?"));
  EXPECT_FALSE(form->RunController().Running());
  EXPECT_EQ(ReadBytes(dir.File("lesson.rec")), first);

  confirmAnswer = true;
  RunUntil(3);
  EXPECT_EQ(ReadBytes(dir.File("lesson.rec")).size(), 3u * DravikPlot::RowBytes);
}

// Only a regular file or a free name takes a record: a link that leads
// nowhere is refused when it is chosen, and the recording stays off.
TEST_F(RecordingTest, AFileThatIsNoRegularFileIsRefusedWhenChosen) {
  ASSERT_EQ(::symlink(dir.File("gone/lesson.rec").c_str(), dir.File("link.rec").c_str()), 0);
  AnswerSaveDialogs(QString::fromStdString(dir.File("link.rec")));
  Click("ViewRecordCheckBox");  // on without a file: the dialog opens
  EXPECT_EQ(dialogTitles, QStringList{"Записывать расчёт в файл"});
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains("символьная ссылка")) << errors[0].toStdString();
  EXPECT_FALSE(Find<QCheckBox>("ViewRecordCheckBox")->isChecked());
}

// The checkpoint pauses the run at the end of its cycle as Pause does, in
// every run until it is switched off.
TEST_F(RecordingTest, ACheckpointPausesTheRunAtItsCycle) {
  Click("ViewPauseAtCheckBox");
  Find<QSpinBox>("ViewPauseAtEdit")->setValue(5);
  int pausedAt = 0;
  QString caption;
  TEventScript script([&] {
    if (!form->RunController().Paused()) return true;
    pausedAt = DravikCore::CurrentCycles;
    caption = Text("ViewPauseButton");
    Click("ViewStartButton");
    return false;
  });
  Click("ViewStartButton");
  EXPECT_EQ(pausedAt, 5);
  EXPECT_EQ(caption, "Продолжить");
}

// The frame and the plot saved as PNG: the frame from the picture's context
// menu, pixel for pixel; the plot from its button, with its labels.
TEST_F(RecordingTest, PicturesAreSavedAsPng) {
  Click("ViewPauseAtCheckBox");
  Find<QSpinBox>("ViewPauseAtEdit")->setValue(2);
  DravikCore::CurrentCycles = 0;
  const QString framePath = QString::fromStdString(dir.File("frame.png"));
  AnswerSaveDialogs(framePath);
  QImage shown;
  TEventScript script([&] {
    if (!form->RunController().Paused()) return true;
    auto* screen = Find<DravikApp::TImage>("ViewMainScreen");
    shown = screen->Image();
    ChooseFromContextMenu(screen);
    Click("ViewStartButton");
    return false;
  });
  Click("ViewStartButton");
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  EXPECT_EQ(menuTexts, QStringList{"Сохранить кадр в PNG…"});
  EXPECT_EQ(dialogTitles, QStringList{"Сохранить кадр"});
  const QImage saved(framePath);
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
            shown.convertToFormat(QImage::Format_RGB32));

  // No plot yet: said so, nothing written.
  const QString plotPath = QString::fromStdString(dir.File("plot.png"));
  AnswerSaveDialogs(plotPath);
  Click("PlotSheetTab");
  Click("PlotSaveButton");
  ASSERT_EQ(errors.size(), 1);
  EXPECT_FALSE(QFile::exists(plotPath));
  errors.clear();

  Click("ViewSheetTab");
  ChooseRecordFile(dir.File("run.rec"), 1);
  Find<QCheckBox>("ViewPauseAtCheckBox")->setChecked(false);
  RunUntil(5);
  Click("PlotSheetTab");
  Click("PlotStartButton");
  Click("PlotMainPanel");  // back to the settings, where the button is
  AnswerSaveDialogs(plotPath);
  Click("PlotSaveButton");
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  const QImage plot(plotPath);
  ASSERT_FALSE(plot.isNull());
  EXPECT_GE(plot.width(), DravikPlot::PlotWidth);
  EXPECT_GE(plot.height(), DravikPlot::PlotHeight);
}

// ---- A kill leaves nothing -------------------------------------------------------

/// Where the child run below records to; set only in the child.
constexpr const char* ChildFolderVariable = "DRAVIK_TEST_RECORD_FOLDER";

// Not a test of its own (hence disabled): the window of a separate process,
// recording a run that never ends, for the test below to kill.
TEST_F(RecordingTest, DISABLED_ChildRecordsUntilKilled) {
  const char* folder = std::getenv(ChildFolderVariable);
  if (folder == nullptr) GTEST_SKIP() << "run by KillLeavesNoFile";
  SetText("ViewConstNEdit", "20");
  Find<TRadioGroup>("ViewStartFormKindGroup")->SetItemIndex(0);
  ChooseRecordFile(std::string(folder) + "/killed.rec", 1);
  Click("ViewStartButton");
}

TEST(RecordingKill, KillLeavesNoFile) {
  TTempDir dir;
  const std::string variable = std::string(ChildFolderVariable) + "=" + dir.Path().string();
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  env.push_back(const_cast<char*>(variable.c_str()));
  env.push_back(nullptr);
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=RecordingTest.DISABLED_ChildRecordsUntilKilled";
  std::string disabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, env.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  const bool writing = DravikTestSupport::WaitUntilWriting(pid, dir.Path());
  ::kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(writing) << "the child never wrote a row";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_TRUE(dir.Names().empty());
}

}  // namespace
}  // namespace DravikAppTest
