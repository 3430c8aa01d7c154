// The program as a user runs it: exit statuses, messages, and Ctrl-C.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "tests/record/RecordTestSupport.h"
#include "tests/support/ProcessFiles.h"

extern char** environ;

namespace {

using DravikRecordTest::ReadBytes;
using DravikRecordTest::TTempDir;

using DravikRecordTest::TProcess;

TEST(CommandLine, ExitStatusesAndMessages) {
  TTempDir dir;
  const std::string name = dir.File("run.rec");
  const std::string errors = dir.File("stderr.txt");
  const std::vector<std::string> small = {"-o", name,      "--molecules", "20",     "--cycles",
                                          "30", "--every", "3",           "--seed", "11"};
  const struct {
    const char* name;
    std::vector<std::string> extra;
    int status;
    std::string message;
  } cases[] = {
      {"records", {}, 0, "«" + name + "»: строк 10, циклов 30, зерно 11"},
      {"will not overwrite", {}, 1, "уже существует; --force перезапишет его"},
      {"overwrites when asked", {"--force"}, 0, "строк 10"},
      {"unknown option", {"--speed", "2"}, 2, "неизвестный параметр «--speed»"},
      {"bad number", {"--r0", "4e-8m"}, 2, "--r0: '4e-8m' is not a valid floating point value"},
      {"arithmetic error", {"--force", "--boltzmann", "0"}, 1, "«Floating point division by zero»"},
      {"escape reported, run goes on",
       {"--force", "--time-step", "2e-11"},
       0,
       "dravik-record: Молекула покинула сосуд в цикле 3. "},
      {"escape ends the run when asked",
       {"--force", "--time-step", "2e-11", "--stop-on-escape"},
       1,
       "в цикле 3; расчёт остановлен (--stop-on-escape); файл не записан"},
      {"a block that cannot be placed",
       {"--force", "--shape", "letter-p", "--molecules", "2"},
       2,
       "dravik-record: Форма «Буква П» требует не меньше 3 молекул, а задано 2.\n"},
      {"a lid of no mass",
       {"--force", "--lid", "--lid-mass", "0"},
       2,
       "dravik-record: Масса крышки должна быть больше нуля"},
      {"a lid pulled up",
       {"--force", "--lid", "--lid-pressure", "-0.1"},
       2,
       "dravik-record: Давление на крышку не может быть отрицательным"},
      {"a lid's bad fields are not read without it", {"--force", "--lid-mass", "0"}, 0, "строк 10"},
      {"runaway reported before the escape",
       {"--force", "--time-step", "2e-11"},
       0,
       "dravik-record: В цикле 2 молекула сместилась за один шаг больше чем на 0"},
      {"any warning ends the run when asked",
       {"--force", "--time-step", "2e-11", "--stop-on-warning"},
       1,
       "в цикле 2; расчёт остановлен (--stop-on-warning); файл не записан"},
      // After the first step the user let through, the heuristic step
      // divides by the kinetic energy of the runaway: the model time stops.
      {"a collapsed step reported",
       {"--force", "--molecules", "100", "--step-policy", "heuristic", "--step-param", "0.1",
        "--start-ek", "0.2"},
       0,
       "dravik-record: В цикле 5 шаг по времени стал меньше миллионной доли базового: время "
       "расчёта почти не идёт."},
      {"a collapsed step ends the run when asked",
       {"--force", "--step-policy", "heuristic", "--start-ek", "1e7", "--stop-on-warning"},
       1,
       "dravik-record: шаг по времени стал меньше миллионной доли базового в цикле 1; расчёт "
       "остановлен (--stop-on-warning); файл не записан\n"},
      {"an energy drift reported",
       {"--force", "--molecules", "100", "--time-step", "2e-13", "--cycles", "120"},
       0,
       " погрешность энергии превысила 5 % средней кинетической энергии"},
      {"an energy drift ends the run when asked",
       {"--force", "--molecules", "100", "--time-step", "2e-13", "--cycles", "120",
        "--stop-on-warning"},
       1,
       "расчёт пошёл вразнос (погрешность энергии больше допустимой) в цикле"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = small;
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(TProcess(args, errors).Wait(), c.status);
    const std::string text = ReadBytes(errors);
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    // Not a terminal: no progress line.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find("dravik-record: "), 0u);
  }
  EXPECT_EQ(ReadBytes(name).size(), 40u * 150u) << "the last run kept: 120 cycles";
}

/// What the program writes to standard output when the shell runs it with
/// the arguments, behind an `env` command line that sets its environment.
std::string Output(const std::string& environment, const std::string& arguments) {
  const std::string command =
      environment + " '" + std::string(DRAVIK_RECORD_EXE) + "' " + arguments + " 2>/dev/null";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// The recorder takes its decimal separator where the window takes it: from
// the numeric locale the environment names, whether or not the C library
// has that locale installed (when the program finds it through Qt).
TEST(CommandLine, NumbersFollowTheLocalesSeparator) {
  const struct {
    const char* locale;
    const char* separatorShown;
    const char* defaultShown;
  } cases[] = {
      {"ru_RU.UTF-8", "локали («,»)", "(по умолчанию 1,125)"},
      {"C", "локали («.»)", "(по умолчанию 1.125)"},
  };
  for (const auto& c : cases) {
#ifndef DRAVIK_QT_LOCALE
    // Without Qt only the C library knows locales, and only those installed.
    const bool installed = std::setlocale(LC_NUMERIC, c.locale) != nullptr;
    std::setlocale(LC_NUMERIC, "C");
    if (!installed) continue;
#endif
    SCOPED_TRACE(c.locale);
    const std::string help =
        Output(std::string("env -u LC_ALL -u LANG LC_NUMERIC=") + c.locale, "--help");
    EXPECT_NE(help.find(c.separatorShown), std::string::npos) << help;
    EXPECT_NE(help.find(c.defaultShown), std::string::npos);
  }
}

/// Waits until the process has rows on disk in a file of dir other than
/// the standard error file (the temporary file may have no name), or until
/// a minute has passed; true when it has.
bool WaitUntilWriting(const TProcess& process, const TTempDir& dir) {
  return DravikTestSupport::WaitUntilWriting(process.Pid(), dir.Path(), dir.File("stderr.txt"));
}

// Ctrl-C in the middle of a long run: the run stops at the end of its
// cycle, and the file takes its name with every row so far, the same rows
// as a run of the same seed that ends there. The status still tells of the
// interruption.
TEST(CommandLine, InterruptKeepsTheRowsSoFar) {
  TTempDir dir;
  const std::string name = dir.File("long.rec");
  const std::string errors = dir.File("stderr.txt");
  const std::vector<std::string> run = {"--molecules", "200", "--every", "1", "--seed", "5"};
  std::vector<std::string> args = {"-o", name, "--cycles", "100000000"};
  args.insert(args.end(), run.begin(), run.end());
  TProcess process(args, errors);
  // Wait until rows are being written, so the signal arrives mid-run.
  ASSERT_TRUE(WaitUntilWriting(process, dir));
  process.Signal(SIGINT);
  EXPECT_EQ(process.Wait(), 128 + SIGINT);
  const std::string rows = ReadBytes(name);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.size() % 150, 0u);
  const std::size_t count = rows.size() / 150;
  const std::string text = ReadBytes(errors);
  EXPECT_NE(text.find("прервано; пройдено циклов: " + std::to_string(count) + "; файл «" + name +
                      "» записан: строк " + std::to_string(count) + ", последняя — цикла " +
                      std::to_string(count) + ", зерно 5\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"long.rec", "stderr.txt"}));

  const std::string whole = dir.File("whole.rec");
  args = {"-o", whole, "--cycles", std::to_string(count)};
  args.insert(args.end(), run.begin(), run.end());
  ASSERT_EQ(TProcess(args, errors).Wait(), 0);
  EXPECT_TRUE(ReadBytes(whole) == rows);
}

// A second signal while the first lets the cycle end abandons the recording:
// the process ends at once and leaves nothing. The two signals are sent one
// right after the other, so the second always comes within the cycle that
// the first lets end (cycles of 3000 molecules take a tenth of a second or
// more), however the first falls in its cycle.
TEST(CommandLine, ASecondSignalLeavesNothing) {
  TTempDir dir;
  const std::string errors = dir.File("stderr.txt");
  TProcess process({"-o", dir.File("big.rec"), "--molecules", "3000", "--size", "1e-5", "--cycles",
                    "1000000", "--seed", "5"},
                   errors);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // past the first cycles
  process.Signal(SIGINT);
  process.Signal(SIGTERM);
  // Either may be handled first (each thread of the process can take one),
  // and the status names the second.
  const int status = process.Wait();
  EXPECT_TRUE(status == 128 + SIGTERM || status == 128 + SIGINT) << status;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"stderr.txt"});
  EXPECT_EQ(ReadBytes(errors), "dravik-record: прервано повторно; файл не записан\n");
}

// A first SIGINT or SIGTERM in the middle of a set-up of 20 000 molecules
// (seconds of pair passes) ends the process with its status and no file,
// without waiting for the set-up or a cycle to end.
TEST(CommandLine, ASignalDuringALongSetUpEndsTheRecorder) {
  for (int signal : {SIGINT, SIGTERM}) {
    TTempDir dir;
    const std::string name = dir.File("big.rec");
    TProcess process({"-o", name, "--molecules", "20000", "--size", "1e-5", "--cycles", "3"},
                     dir.File("stderr.txt"));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    process.Signal(signal);
    EXPECT_EQ(process.Wait(), 128 + signal);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"stderr.txt"});
    EXPECT_NE(ReadBytes(dir.File("stderr.txt")).find("прервано; пройдено циклов: 0"),
              std::string::npos);
  }
}

// Sixty million molecules need some 37 GB; under an address-space limit of
// 4 GiB the run is refused before anything is allocated, with status 1 and
// no file, however much memory the machine has free. A sanitizer's runtime
// reserves terabytes of address space for its shadow memory and cannot start
// under such a limit: there the machine's free memory has to refuse the run.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::optional<rlim_t> HugeRunAddressSpace = std::nullopt;
#else
constexpr std::optional<rlim_t> HugeRunAddressSpace = rlim_t{4} << 30;
#endif

TEST(CommandLine, ARunTheMachineCannotHoldIsRefusedUpFront) {
  TTempDir dir;
  TProcess process({"-o", dir.File("huge.rec"), "--molecules", "60000000", "--size", "1e-3",
                    "--grid-step", "1e-6", "--cycles", "1"},
                   dir.File("stderr.txt"), HugeRunAddressSpace);
  EXPECT_EQ(process.Wait(), 1);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"stderr.txt"});
  EXPECT_NE(ReadBytes(dir.File("stderr.txt")).find("Out of memory"), std::string::npos);
}

// A kill that no handler sees leaves nothing either: the rows were in a file
// without a name, which goes with the process.
TEST(CommandLine, KillLeavesNoFile) {
  TTempDir dir;
  const std::string name = dir.File("long.rec");
  TProcess process({"-o", name, "--molecules", "200", "--cycles", "100000000", "--every", "1"},
                   dir.File("stderr.txt"));
  ASSERT_TRUE(WaitUntilWriting(process, dir));
  process.Signal(SIGKILL);
  EXPECT_EQ(process.Wait(), 1000 + SIGKILL);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"stderr.txt"});
}

std::string Kind(const std::string& name) {
  struct stat info {};
  if (::lstat(name.c_str(), &info) != 0) return "nothing";
  if (S_ISLNK(info.st_mode)) return "link to " + std::filesystem::read_symlink(name).string();
  if (S_ISCHR(info.st_mode)) return "device " + std::to_string(info.st_rdev);
  if (S_ISFIFO(info.st_mode)) return "fifo";
  return "file of " + std::to_string(info.st_size) + " bytes";
}

// -o at what is no regular file: refused before the first cycle with exit
// status 2, and left as it was, --force or not; through a link to a regular
// file --force writes that file and the link stays.
TEST(CommandLine, OutputThatIsNoRegularFile) {
  TTempDir dir;
  // A device node of our own where we may make one (as root, as in CI);
  // elsewhere a link to the system's null device, which we could not replace.
  const std::string device = dir.File("nulldev");
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    ASSERT_EQ(::symlink("/dev/null", device.c_str()), 0);
  }
  ASSERT_EQ(::mkfifo(dir.File("fifo1").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("missing.rec", dir.File("dangling.rec").c_str()), 0);
  ASSERT_EQ(::symlink("target.txt", dir.File("link.rec").c_str()), 0);
  DravikRecordTest::WriteText(dir.File("target.txt"), "old");
  const std::string errors = dir.File("stderr.txt");

  const struct {
    const char* file;
    bool force;
    int status;
    const char* message;
    std::string after;  // the kind of file then, "" for unchanged
  } cases[] = {
      {"nulldev", true, 2, "устройство; запись идёт только в обычный файл", ""},
      {"fifo1", true, 2, "— это канал (FIFO); запись идёт только в обычный файл", ""},
      {"fifo1", false, 2, "— это канал (FIFO)", ""},
      {"dangling.rec", false, 2, "— символьная ссылка на несуществующий файл", ""},
      {"dangling.rec", true, 2, "— символьная ссылка на несуществующий файл", ""},
      {"link.rec", false, 1, "уже существует; --force перезапишет его", ""},
      {"link.rec", true, 0, "строк 10, циклов 30", "link to target.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.force ? " --force" : ""));
    const std::string before = Kind(dir.File(c.file));
    std::vector<std::string> args = {
        "-o", dir.File(c.file), "--molecules", "20", "--cycles", "30", "--every", "3"};
    if (c.force) args.push_back("--force");
    EXPECT_EQ(TProcess(args, errors).Wait(), c.status);
    const std::string text = ReadBytes(errors);
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_EQ(Kind(dir.File(c.file)), c.after.empty() ? before : c.after);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"dangling.rec", "fifo1", "link.rec", "nulldev",
                                                     "stderr.txt", "target.txt"}));
  }
  EXPECT_EQ(ReadBytes(dir.File("target.txt")).size(), 10u * 150u);
}

// A base time step or a surface grid step of zero or below would record
// negative times, pressures of -0 or a zero surface: refused, no file.
TEST(CommandLine, StepsOfZeroOrBelowAreRefused) {
  TTempDir dir;
  const std::string errors = dir.File("stderr.txt");
  const struct {
    const char* option;
    const char* value;
  } cases[] = {
      {"--time-step", "0"}, {"--time-step", "-1e-13"}, {"--time-step", "-0"},
      {"--grid-step", "0"}, {"--grid-step", "-1e-7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.value);
    EXPECT_EQ(TProcess({"-o", dir.File("run.rec"), "--molecules", "20", "--cycles", "30", c.option,
                        c.value},
                       errors)
                  .Wait(),
              2);
    const std::string text = ReadBytes(errors);
    EXPECT_NE(text.find(std::string("dravik-record: ") + c.option + ": "), std::string::npos)
        << text;
    EXPECT_NE(text.find(std::string("должен быть больше нуля, а не «") + c.value + "»"),
              std::string::npos)
        << text;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"stderr.txt"});
  }
  // The smallest positive steps are steps.
  EXPECT_EQ(TProcess({"-o", dir.File("run.rec"), "--molecules", "20", "--cycles", "3",
                      "--time-step", "1e-20", "--grid-step", "1e-9"},
                     errors)
                .Wait(),
            0);
}

}  // namespace
