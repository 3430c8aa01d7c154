// The program ended from outside while it records a run, as a user meets it:
// the real dravik on an X server of its own (Xvfb), the recording switched on
// and the run started by the X server's own clicks and keys (xdotool), then
// a real signal sent with kill, or the X server killed under the window. The
// rows recorded so far must be on disk under the chosen name, every one of
// them whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/DravikMain.h"
#include "tests/support/ProcessFiles.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

using DravikTestSupport::TTempDir;

constexpr std::size_t RowBytes = 15 * 10;

/// A child process, killed at the end if it is still there.
class TChild {
 public:
  /// Starts `argv` with the environment of this process plus `extra`;
  /// standard output and error go to `log` (or nowhere), and the descriptor
  /// `passFd`, when given, becomes the child's descriptor 3.
  TChild(const std::vector<std::string>& argv, const std::vector<std::string>& extra,
         const std::string& log = "/dev/null", int passFd = -1) {
    // The extra variables replace those of the same name.
    std::vector<std::string> env = extra;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('=') + 1);
      bool replaced = false;
      for (const std::string& x : extra) replaced = replaced || x.starts_with(name);
      if (!replaced) env.push_back(entry);
    }
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (passFd >= 0) posix_spawn_file_actions_adddup2(&actions, passFd, 3);
    if (::posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~TChild() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;

  pid_t Pid() const { return pid_; }
  /// Waits up to `seconds` for the child's end; true when it has ended, its
  /// status then in Status().
  bool Wait(double seconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    while (!ended_) {
      const pid_t got = ::waitpid(pid_, &status_, WNOHANG);
      if (got == pid_) {
        ended_ = true;
        break;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  int Status() const { return status_; }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
};

/// The standard output of a command, or empty when it failed.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    if (::pclose(pipe) != 0) return {};
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

class EndSignalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An X server of its own, on a free display it names itself.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    server =
        std::make_unique<TChild>(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0",
                                                          "1280x1024x24", "-nolisten", "tcp"},
                                 std::vector<std::string>{}, dir.File("xvfb.log"), pipeEnds[1]);
    ::close(pipeEnds[1]);
    ASSERT_GT(server->Pid(), 0);
    std::string number;
    char c = 0;
    while (::read(pipeEnds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(pipeEnds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb named no display";
    display = ":" + number;
    xdo = "env DISPLAY=" + display + " xdotool ";
  }

  /// Starts dravik on the server and waits for its window.
  void StartProgram() {
    program = std::make_unique<TChild>(
        std::vector<std::string>{DRAVIK_EXE},
        std::vector<std::string>{"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
                                 "HOME=" + dir.Path().string()},
        dir.File("dravik.log"));
    ASSERT_GT(program->Pid(), 0);
    window = Output("timeout 60 " + xdo + "search --sync --onlyvisible --name '^Dravik$'");
    ASSERT_FALSE(window.empty()) << "the window never showed";
  }

  /// The middle of a control of the window, in the window's coordinates:
  /// the layout is fixed, so a window built here has it too.
  QPoint Middle(const char* name) {
    QWidget* widget = layout.findChild<QWidget*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget == nullptr ? QPoint() : widget->mapTo(&layout, widget->rect().center());
  }
  bool Click(const char* name) {
    const QPoint at = Middle(name);
    return std::system((xdo + "mousemove --window " + window + " " + std::to_string(at.x()) + " " +
                        std::to_string(at.y()) + " click 1")
                           .c_str()) == 0;
  }
  /// Replaces the text of an edit of the window by typing.
  bool Type(const char* name, const std::string& text) {
    return Click(name) && std::system((xdo + "key ctrl+a type " + text).c_str()) == 0;
  }

  /// Switches the recording on to `file`: the check box, then the file in
  /// the save dialog it opens.
  void ChooseRecording(const std::string& file) {
    ASSERT_TRUE(Click("ViewRecordCheckBox"));
    const std::string dialog =
        Output("timeout 30 " + xdo + "search --sync --onlyvisible --name 'Записывать'");
    ASSERT_FALSE(dialog.empty()) << "the save dialog never showed";
    ASSERT_EQ(std::system((xdo + "windowfocus --sync " + dialog + " type " + file).c_str()), 0);
    ASSERT_EQ(std::system((xdo + "key Return").c_str()), 0);
    // The dialog gone: the choice is taken.
    for (int i = 0; i < 300 && !Output(xdo + "search --onlyvisible --name 'Записывать'").empty();
         ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

  /// Starts a recorded run and returns once rows are on disk and a second
  /// has passed.
  void StartRecordedRun() {
    ASSERT_TRUE(Click("ViewStartButton"));
    ASSERT_TRUE(DravikTestSupport::WaitUntilWriting(program->Pid(), dir.Path()))
        << "no row was written";
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }

  /// The rows of the run-record file, after checking that it holds whole
  /// rows and nothing else is left in the folder.
  std::uintmax_t WholeRows(const std::string& file) {
    EXPECT_TRUE(std::filesystem::exists(file)) << "the recording was lost";
    if (!std::filesystem::exists(file)) return 0;
    const std::uintmax_t size = std::filesystem::file_size(file);
    EXPECT_EQ(size % RowBytes, 0u) << size << " bytes";
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "run.rec" || name.ends_with(".log") || name.starts_with("."))
          << "left behind: " << name;
    }
    return size / RowBytes;
  }

  TTempDir dir;
  std::unique_ptr<TChild> server;
  std::unique_ptr<TChild> program;
  std::string display, xdo, window;
  DravikApp::TMainForm layout{','};
};

class EndSignalBySignalTest : public EndSignalTest, public ::testing::WithParamInterface<int> {};

// SIGTERM, SIGHUP and SIGINT in the middle of a recorded run: the run ends
// as Stop ends it, the file takes its name with every row so far, and the
// program ends with status 128 + signal.
TEST_P(EndSignalBySignalTest, TheRecordingIsKept) {
  const int signal = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  const std::string file = dir.File("run.rec");
  ASSERT_NO_FATAL_FAILURE(ChooseRecording(file));
  ASSERT_NO_FATAL_FAILURE(StartRecordedRun());
  ASSERT_EQ(::kill(program->Pid(), signal), 0);
  ASSERT_TRUE(program->Wait(30)) << "the program did not end";
  EXPECT_TRUE(WIFEXITED(program->Status()) && WEXITSTATUS(program->Status()) == 128 + signal)
      << "status " << program->Status();
  const std::uintmax_t rows = WholeRows(file);
  EXPECT_GT(rows, 0u);
  std::printf("signal %d: %ju whole rows kept\n", signal, rows);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalBySignalTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

// The X server killed under a recorded run: Qt ends the process on the
// broken connection, and the rows so far are named on the way out.
TEST_F(EndSignalTest, ALostDisplayKeepsTheWholeRows) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  const std::string file = dir.File("run.rec");
  ASSERT_NO_FATAL_FAILURE(ChooseRecording(file));
  ASSERT_NO_FATAL_FAILURE(StartRecordedRun());
  ASSERT_EQ(::kill(server->Pid(), SIGKILL), 0);
  ASSERT_TRUE(program->Wait(30)) << "the program did not end";
  EXPECT_TRUE(WIFEXITED(program->Status())) << "status " << program->Status();
  const std::uintmax_t rows = WholeRows(file);
  EXPECT_GT(rows, 0u);
  std::printf("display lost: %ju whole rows kept\n", rows);
}

// A signal during a long set-up (twenty thousand molecules) ends the
// program at once, without waiting for the set-up; there is no row yet, so
// nothing is left.
TEST_F(EndSignalTest, ASignalDuringTheSetUpEndsAtOnce) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_TRUE(Type("ViewConstNEdit", "20000"));
  ASSERT_TRUE(Type("ViewConstLEdit", "1e-5"));  // a vessel the block fits in
  ASSERT_NO_FATAL_FAILURE(ChooseRecording(dir.File("run.rec")));
  ASSERT_TRUE(Click("ViewStartButton"));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const auto sent = std::chrono::steady_clock::now();
  ASSERT_EQ(::kill(program->Pid(), SIGTERM), 0);
  ASSERT_TRUE(program->Wait(30)) << "the program did not end";
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
  std::printf("ended %.2f s after the signal\n", seconds);
  EXPECT_TRUE(WIFEXITED(program->Status()) && WEXITSTATUS(program->Status()) == 128 + SIGTERM)
      << "status " << program->Status();
  EXPECT_LT(seconds, 2.0);
  EXPECT_FALSE(std::filesystem::exists(dir.File("run.rec")));
}

}  // namespace

int main(int argc, char* argv[]) {
  // This process only builds a window to read its fixed layout from.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
