// The recorder's outputs against the worst a user can name: two names for one
// file, names a folder cannot take, folders that take nothing, a full disk, a
// file that appears at a name during the run, and signals; and --to-csv
// against inputs that are no run record. Each as a user meets it: the real
// program, real files, real signals.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "plot/RunRecord.h"
#include "tests/record/RecordTestSupport.h"
#include "tests/support/ProcessFiles.h"

namespace {

using DravikRecordTest::ReadBytes;
using DravikRecordTest::TProcess;
using DravikRecordTest::TTempDir;
using DravikRecordTest::WriteText;

/// A run that would take long: a refusal must come before it.
const std::vector<std::string> LongRun = {"--molecules", "20",     "--cycles",
                                          "2000000",     "--seed", "3"};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

/// A small file system of its own at folder, where the system lets us mount
/// one (as root, as in CI); false elsewhere.
bool MountSmall(const std::string& folder, const char* options) {
  std::filesystem::create_directory(folder);
  return ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options) == 0;
}

/// Unmounts on every way out.
struct TMounted {
  std::string Folder;
  ~TMounted() {
    if (!Folder.empty()) ::umount2(Folder.c_str(), MNT_DETACH);
  }
};

// Two names for one file, however spelt, are refused before the run, with
// or without --force, and the file stays as it was: the record's and the
// table's, the CSV's, and --to-csv's input and output.
TEST(OutputSafety, TwoNamesForOneFileAreRefusedBeforeTheRun) {
  TTempDir dir;
  const std::string x = dir.File("x.rec");
  WriteText(x, "precious");
  ASSERT_EQ(::symlink("x.rec", dir.File("l").c_str()), 0);
  ASSERT_EQ(::link(x.c_str(), dir.File("h").c_str()), 0);
  const std::string fresh = dir.File("new.rec");
  const std::string dotted = dir.File("") + "./x.rec";
  const struct {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"--table on the record, no --force", With({"-o", fresh, "--table", fresh}, LongRun)},
      {"--table on the record", With({"-o", x, "--table", x, "-f"}, LongRun)},
      {"--csv through ./", With({"-o", x, "--csv", dotted, "-f"}, LongRun)},
      {"--csv through a link", With({"-o", x, "--csv", dir.File("l"), "-f"}, LongRun)},
      {"--table through a hard link", With({"-o", x, "--table", dir.File("h"), "-f"}, LongRun)},
      {"--csv on --table",
       With({"-o", fresh, "--csv", dir.File("l"), "--table", x, "-f"}, LongRun)},
      {"--to-csv on itself", {"--to-csv", x, "-o", x, "-f"}},
      {"--to-csv through ./", {"--to-csv", x, "-o", dotted, "-f"}},
      {"--to-csv through a link", {"--to-csv", dir.File("l"), "-o", x, "-f"}},
  };
  const std::string errors = dir.File("stderr.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TProcess(c.args, errors).Wait(), 2);
    const std::string text = ReadBytes(errors);
    EXPECT_NE(text.find("называют один"), std::string::npos) << text;
    EXPECT_EQ(ReadBytes(x), "precious");
    EXPECT_FALSE(std::filesystem::exists(fresh));
  }
}

// A name longer than its folder takes is refused before the run, and so is a
// folder that takes no file (missing, or on a read-only file system); a
// legal name of 250 bytes is written whole, though a temporary suffix would
// not fit beside it.
TEST(OutputSafety, NamesAndFoldersThatCannotBeWrittenAreRefusedBeforeTheRun) {
  TTempDir dir;
  const std::string errors = dir.File("stderr.txt");
  std::string cyrillic;
  for (int i = 0; i < 125; ++i) cyrillic += "ж";  // 250 bytes
  const std::string record = dir.File("run.rec");
  struct TCase {
    std::string name;
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  std::vector<TCase> cases = {
      {"-o of 300 bytes", With({"-o", dir.File(std::string(300, 'a'))}, LongRun), 2,
       "слишком длинное: 300 байт"},
      {"--csv of 256 bytes",
       With({"-o", record, "--csv", dir.File(std::string(256, 'b'))}, LongRun), 2,
       "слишком длинное: 256 байт"},
      {"--table in a missing folder",
       With({"-o", record, "--table", dir.File("none/t.tab")}, LongRun), 1,
       "не удалось создать временный файл рядом с"},
  };
  TMounted readOnly;
  if (MountSmall(dir.File("ro"), "ro,size=64k")) {
    readOnly.Folder = dir.File("ro");
    cases.push_back({"--table on a read-only file system",
                     With({"-o", record, "--table", dir.File("ro/t.tab")}, LongRun), 1,
                     "Read-only file system"});
  } else {
    std::printf("no read-only file system of our own here: that case is left out\n");
  }
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TProcess(c.args, errors).Wait(), c.status);
    const std::string text = ReadBytes(errors);
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(record)) << "no run behind a refused output";
  }

  const std::string longRecord = dir.File(cyrillic);
  const std::string longCsv = dir.File(cyrillic.substr(0, 246) + ".csv");
  ASSERT_EQ(
      TProcess({"-o", longRecord, "--csv", longCsv, "--molecules", "20", "--cycles", "30"}, errors)
          .Wait(),
      0)
      << ReadBytes(errors);
  EXPECT_EQ(ReadBytes(longRecord).size(), 30u * DravikPlot::RowBytes);
  EXPECT_EQ(std::filesystem::file_size(longCsv) > 0, true);
  // Again with --force, which names the file through a temporary name.
  ASSERT_EQ(
      TProcess({"-o", longRecord, "-f", "--molecules", "20", "--cycles", "20"}, errors).Wait(), 0)
      << ReadBytes(errors);
  EXPECT_EQ(ReadBytes(longRecord).size(), 20u * DravikPlot::RowBytes);
}

/// Whether text is whole lines of its kind (or none: the disk may fill
/// before a file beside the record has written its first block).
bool WholeLines(const std::string& text, const std::string& end) {
  return text.empty() || (text.size() >= end.size() &&
                          text.compare(text.size() - end.size(), end.size(), end) == 0);
}

// A disk that fills during the run ends it, and every output keeps its whole
// rows under its own name, with a message that says so: on a small file
// system of its own where one can be mounted, and always under a file size
// limit.
TEST(OutputSafety, AFullDiskKeepsTheWholeRowsUnderTheirNames) {
  TTempDir dir;
  TMounted small;
  std::string folder = dir.File("");
  std::optional<rlim_t> limit;
  if (MountSmall(dir.File("small"), "size=96k")) {
    small.Folder = dir.File("small");
    folder = small.Folder + "/";
  } else {
    std::printf("no file system of our own here: a file size limit stands for the full disk\n");
    limit = 40000;
  }
  const std::string errors = dir.File("stderr.txt");
  TProcess process(
      With({"-o", folder + "run.rec", "--csv", folder + "run.csv", "--table", folder + "run.tab"},
           LongRun),
      errors, limit, RLIMIT_FSIZE);
  EXPECT_EQ(process.Wait(), 1);
  const std::string text = ReadBytes(errors);
  EXPECT_NE(text.find(limit ? "File too large" : "No space left on device"), std::string::npos)
      << text;
  EXPECT_NE(text.find("строки, записанные целиком до этого"), std::string::npos) << text;
  const std::string record = ReadBytes(folder + "run.rec");
  EXPECT_GT(record.size(), 0u);
  EXPECT_EQ(record.size() % DravikPlot::RowBytes, 0u);
  EXPECT_TRUE(WholeLines(ReadBytes(folder + "run.csv"), "\r\n"));
  EXPECT_TRUE(WholeLines(ReadBytes(folder + "run.tab"), "\n"));
  // The record's line says how many rows it holds.
  const std::string rows = "строк " + std::to_string(record.size() / DravikPlot::RowBytes);
  EXPECT_NE(text.find("«" + folder + "run.rec»: " + rows), std::string::npos) << text;
}

// A file that appears at an output's name during the run is never replaced
// without --force; the output is not lost for it either, but takes a free
// name beside it, and the program says so and fails.
TEST(OutputSafety, AFileThatAppearsAtANameDuringTheRunIsKept) {
  TTempDir dir;
  const std::string errors = dir.File("stderr.txt");
  const std::string table = dir.File("t.tab");
  TProcess process(
      {"-o", dir.File("run.rec"), "--table", table, "--molecules", "200", "--cycles", "100000000"},
      errors);
  ASSERT_TRUE(DravikTestSupport::WaitUntilWriting(process.Pid(), dir.Path(), errors));
  WriteText(table, "precious\n");
  process.Signal(SIGINT);
  EXPECT_EQ(process.Wait(), 128 + SIGINT);
  EXPECT_EQ(ReadBytes(table), "precious\n");
  const std::string aside = ReadBytes(dir.File("t.tab.1"));
  EXPECT_EQ(aside.rfind("cycle\t", 0), 0u) << "the table, whole, beside it";
  const std::string text = ReadBytes(errors);
  EXPECT_NE(
      text.find("во время расчёта появился другой файл; он оставлен как есть, а записано в «" +
                dir.File("t.tab.1") + "»"),
      std::string::npos)
      << text;
}

// A second signal abandons the recording: none of its outputs is left
// behind, under any name.
TEST(OutputSafety, ASecondSignalLeavesNoOutputBehind) {
  TTempDir dir;
  const std::string errors = dir.File("stderr.txt");
  TProcess process(
      {"-o", dir.File("big.rec"), "--csv", dir.File("big.csv"), "--table", dir.File("big.tab"),
       "--molecules", "3000", "--size", "1e-5", "--cycles", "1000000", "--seed", "5"},
      errors);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // past the first cycles
  process.Signal(SIGINT);
  process.Signal(SIGTERM);
  const int status = process.Wait();
  EXPECT_TRUE(status == 128 + SIGTERM || status == 128 + SIGINT) << status;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"stderr.txt"});
}

// --to-csv reads only a regular file that is a run record, and only as much
// of it as it held when opened; it takes no option of a run.
TEST(OutputSafety, ToCsvRefusesWhatIsNoRunRecord) {
  TTempDir dir;
  const std::string errors = dir.File("stderr.txt");
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
  // The start of a PNG: its "times" are garbage.
  std::string png = "\x89PNG\r\n\x1a\n";
  for (int i = 0; png.size() < 3 * DravikPlot::RowBytes; ++i) png += static_cast<char>(i * 37);
  WriteText(dir.File("picture.png"), png);
  WriteText(dir.File("empty.rec"), "");
  WriteText(dir.File("short.rec"), std::string(100, '\0'));
  // Two rows whose time goes back.
  std::string backwards;
  for (const long double time : {2.0L, 1.0L})
    for (int c = 0; c < DravikPlot::RecordColumns; ++c) {
      const auto bytes = DravikPlot::EncodeExtended(time);
      backwards.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
  WriteText(dir.File("backwards.rec"), backwards);
  WriteText(dir.File("good.rec"), backwards.substr(DravikPlot::RowBytes));
  const std::string csv = dir.File("out.csv");
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"a device", {"--to-csv", "/dev/zero", "-o", csv}, "— это устройство"},
      {"a FIFO", {"--to-csv", dir.File("fifo"), "-o", csv}, "— это канал (FIFO)"},
      {"a PNG", {"--to-csv", dir.File("picture.png"), "-o", csv}, "не файл записи расчёта"},
      {"an empty file", {"--to-csv", dir.File("empty.rec"), "-o", csv}, "меньше одной строки"},
      {"less than a row", {"--to-csv", dir.File("short.rec"), "-o", csv}, "меньше одной строки"},
      {"time going back",
       {"--to-csv", dir.File("backwards.rec"), "-o", csv},
       "время в строке 2 меньше, чем в предыдущей"},
      {"with --table",
       {"--to-csv", dir.File("good.rec"), "-o", csv, "--table", dir.File("t.tab")},
       "--table с ним не действует"},
      {"with --cycles",
       {"--to-csv", dir.File("good.rec"), "-o", csv, "--cycles", "5"},
       "--cycles с ним не действует"},
      {"with --molecules",
       {"--to-csv", dir.File("good.rec"), "-o", csv, "--molecules", "5"},
       "--molecules с ним не действует"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TProcess(c.args, errors).Wait(), 2);
    const std::string text = ReadBytes(errors);
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(csv));
    EXPECT_FALSE(std::filesystem::exists(dir.File("t.tab")));
  }
  EXPECT_EQ(TProcess({"--to-csv", dir.File("good.rec"), "-o", csv}, errors).Wait(), 0);
  EXPECT_NE(ReadBytes(errors).find("строк 1"), std::string::npos);
}

// The LAMMPS exporter's two files are two: a link from one name to the
// other is refused, and the data file keeps its content.
TEST(OutputSafety, LammpsDeckRefusesAScriptLinkedToItsData) {
  TTempDir dir;
  const std::string folder = dir.File("deck");
  std::filesystem::create_directory(folder);
  WriteText(folder + "/data.dravik", "data");
  ASSERT_EQ(::symlink("data.dravik", (folder + "/in.dravik").c_str()), 0);
  const std::string output = dir.File("output.txt");
  const std::string command = std::string("LC_ALL=C '") + DRAVIK_LAMMPS_EXE + "' -o '" + folder +
                              "' -f --molecules 20 > '" + output + "' 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_NE(ReadBytes(output).find("называют один и тот же файл"), std::string::npos)
      << ReadBytes(output);
  EXPECT_EQ(ReadBytes(folder + "/data.dravik"), "data");
}

}  // namespace
