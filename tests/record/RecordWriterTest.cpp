#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/record/RecordTestSupport.h"
#include "record/RecordWriter.h"

namespace {

using namespace DravikRecord;
using DravikRecordTest::ReadBytes;
using DravikRecordTest::TTempDir;
using DravikRecordTest::WriteText;

TRecordRow RowOf(long double v) {
  TRecordRow row;
  row.fill(v);
  return row;
}

TEST(RecordWriter, RefusesBeforeWritingAnything) {
  TTempDir dir;
  WriteText(dir.File("taken.rec"), "old");
  const struct {
    const char* name;
    std::string file;
    bool replace;
    const char* message;
  } cases[] = {
      {"existing file", dir.File("taken.rec"), false, "уже существует; --force перезапишет его"},
      {"folder", dir.File(""), true, "— это папка"},
      {"missing folder", dir.File("none/x.rec"), true,
       "не удалось создать временный файл рядом с"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      TRecordWriter writer(c.file, c.replace);
      ADD_FAILURE() << "created " << writer.TempName();
    } catch (const EWriteError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"taken.rec"});
    EXPECT_EQ(ReadBytes(dir.File("taken.rec")), "old");
  }
}

// The rows live in a temporary file beside the final name until Commit;
// the committed file is an ordinary one, readable by others as the umask
// allows, not the owner-only file a temporary file starts as.
TEST(RecordWriter, FileAppearsWholeAtCommit) {
  TTempDir dir;
  const std::string name = dir.File("run.rec");
  const mode_t mask = ::umask(022);
  {
    TRecordWriter writer(name, false);
    for (int r = 0; r < 1000; ++r) writer.Append(RowOf(r));  // past one buffer
    EXPECT_EQ(dir.Names(), std::vector<std::string>{
                               writer.TempName().substr(writer.TempName().rfind('/') + 1)});
    writer.Commit();
    EXPECT_EQ(writer.Rows(), 1000);
  }
  ::umask(mask);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"run.rec"});
  struct stat info {};
  ASSERT_EQ(::stat(name.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);

  std::int32_t rows = 0;
  const auto columns = DravikRecordTest::ReadColumns(name, rows);
  ASSERT_EQ(rows, 1000);
  EXPECT_EQ(columns[0][1], 0);
  EXPECT_EQ(columns[14][1000], 999);
}

// A file that appears under the name during the run is not overwritten
// without --force; with it, it is replaced.
TEST(RecordWriter, FileThatAppearedMeanwhile) {
  TTempDir dir;
  const std::string name = dir.File("run.rec");
  {
    TRecordWriter writer(name, false);
    writer.Append(RowOf(1));
    WriteText(name, "theirs");
    try {
      writer.Commit();
      ADD_FAILURE() << "committed";
    } catch (const EWriteError& error) {
      EXPECT_NE(std::string(error.what()).find("появился во время расчёта"), std::string::npos);
    }
  }
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"run.rec"});
  EXPECT_EQ(ReadBytes(name), "theirs");

  TRecordWriter writer(name, true);
  writer.Append(RowOf(1));
  writer.Commit();
  EXPECT_EQ(ReadBytes(name).size(), std::size_t(DravikPlot::RowBytes));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"run.rec"});
}

}  // namespace
