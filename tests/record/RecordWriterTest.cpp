#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "record/RecordWriter.h"
#include "tests/record/RecordTestSupport.h"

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
      {"missing folder", dir.File("none/x.rec"), true, "не удалось создать временный файл рядом с"},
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

// The rows live in a file without a name, or where the file system lacks
// those in a named temporary file beside the final name, until Commit; the
// committed file is an ordinary one, readable by others as the umask
// allows, not the owner-only file a temporary file starts as.
TEST(RecordWriter, FileAppearsWholeAtCommit) {
  for (const TTempFile kind : {TTempFile::Unnamed, TTempFile::Named}) {
    SCOPED_TRACE(kind == TTempFile::Unnamed ? "unnamed" : "named");
    TTempDir dir;
    const std::string name = dir.File("run.rec");
    const mode_t mask = ::umask(022);
    {
      TRecordWriter writer(name, false, kind);
      for (int r = 0; r < 1000; ++r) writer.Append(RowOf(r));  // past one buffer
      if (kind == TTempFile::Unnamed) {
        EXPECT_EQ(writer.TempName(), "");
        EXPECT_EQ(dir.Names(), std::vector<std::string>{});
      } else {
        EXPECT_EQ(dir.Names(), std::vector<std::string>{
                                   writer.TempName().substr(writer.TempName().rfind('/') + 1)});
      }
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
}

// What a signal handler calls before it ends the process: the named
// temporary file of the writer at work goes, and nothing else; once the
// file has its name there is nothing left to remove.
TEST(RecordWriter, TemporaryFileRemovedNowForASignalHandler) {
  TTempDir dir;
  const std::string name = dir.File("run.rec");
  {
    TRecordWriter writer(name, false, TTempFile::Named);
    writer.Append(RowOf(1));
    ASSERT_EQ(dir.Names().size(), 1u);
    DravikBase::RemoveTemporaryFilesNow();
    EXPECT_TRUE(dir.Names().empty());
  }
  {
    TRecordWriter writer(name, false, TTempFile::Named);
    writer.Append(RowOf(1));
    writer.Commit();
  }
  DravikBase::RemoveTemporaryFilesNow();
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"run.rec"});
}

// --force keeps the permission bits of the file it replaces, also through
// a link, whichever kind of temporary file the rows went to.
TEST(RecordWriter, ReplacedFileKeepsItsPermissions) {
  for (const TTempFile kind : {TTempFile::Unnamed, TTempFile::Named}) {
    for (const mode_t mode : {0600u, 0640u, 0755u}) {
      SCOPED_TRACE(std::to_string(mode) + (kind == TTempFile::Unnamed ? " unnamed" : " named"));
      TTempDir dir;
      const std::string target = dir.File("target.rec");
      DravikRecordTest::WriteText(target, "old");
      ASSERT_EQ(::chmod(target.c_str(), mode), 0);
      ASSERT_EQ(::symlink("target.rec", dir.File("link.rec").c_str()), 0);
      for (const char* through : {"target.rec", "link.rec"}) {
        TRecordWriter writer(dir.File(through), true, kind);
        writer.Append(RowOf(1));
        writer.Commit();
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode) << through;
        EXPECT_EQ(info.st_size, 150) << through;
      }
    }
  }
}

// A file that appears under the name during the run is not overwritten
// without --force, and the rows are not thrown away for it: they take a free
// name beside it. With --force, it is replaced.
TEST(RecordWriter, FileThatAppearedMeanwhile) {
  for (const TTempFile kind : {TTempFile::Unnamed, TTempFile::Named}) {
    SCOPED_TRACE(kind == TTempFile::Unnamed ? "unnamed" : "named");
    TTempDir dir;
    const std::string name = dir.File("run.rec");
    WriteText(dir.File("run.rec.1"), "taken too");
    {
      TRecordWriter writer(name, false, kind);
      writer.Append(RowOf(1));
      WriteText(name, "theirs");
      const TCommitted committed = writer.Commit();
      EXPECT_FALSE(committed.AsAsked);
      EXPECT_EQ(committed.Name, dir.File("run.rec.2"));
    }
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"run.rec", "run.rec.1", "run.rec.2"}));
    EXPECT_EQ(ReadBytes(name), "theirs");
    EXPECT_EQ(ReadBytes(dir.File("run.rec.1")), "taken too");
    EXPECT_EQ(ReadBytes(dir.File("run.rec.2")).size(), std::size_t(DravikPlot::RowBytes));

    TRecordWriter writer(name, true, kind);
    writer.Append(RowOf(1));
    EXPECT_TRUE(writer.Commit().AsAsked);
    EXPECT_EQ(ReadBytes(name).size(), std::size_t(DravikPlot::RowBytes));
    EXPECT_EQ(dir.Names().size(), 3u);
  }
}

// What a name is: its type and, for a link, where it leads; for a device,
// which one.
std::string Describe(const std::string& name) {
  struct stat info {};
  if (::lstat(name.c_str(), &info) != 0) return "nothing";
  if (S_ISLNK(info.st_mode)) {
    char to[4096];
    const ssize_t n = ::readlink(name.c_str(), to, sizeof to);
    return "link to " + std::string(to, n < 0 ? 0 : std::size_t(n));
  }
  if (S_ISCHR(info.st_mode)) return "device " + std::to_string(info.st_rdev);
  return "mode " + std::to_string(info.st_mode & S_IFMT) + ", size " + std::to_string(info.st_size);
}

// Only a regular file is ever replaced: a folder, a device, a FIFO, a socket
// and a link leading to one of them or nowhere are refused before anything
// is created, with or without replace, and stay as they were.
TEST(RecordWriter, RefusesWhatIsNoRegularFile) {
  TTempDir dir;
  ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, dir.File("socket").c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // A device node of our own where we may make one (as root, as in CI);
  // elsewhere the system's null device, which we then cannot replace anyway.
  std::string device = dir.File("nulldev");
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) device = "/dev/null";
  ASSERT_EQ(::symlink(device.c_str(), dir.File("device.rec").c_str()), 0);
  ASSERT_EQ(::symlink("fifo", dir.File("fifo.rec").c_str()), 0);
  ASSERT_EQ(::symlink("folder", dir.File("folder.rec").c_str()), 0);
  ASSERT_EQ(::symlink("missing.rec", dir.File("dangling.rec").c_str()), 0);
  ASSERT_EQ(::symlink("loop.rec", dir.File("loop.rec").c_str()), 0);
  const std::vector<std::string> names = dir.Names();

  const struct {
    const char* name;
    std::string file;
    const char* message;
  } cases[] = {
      {"folder", dir.File("folder"), "— это папка"},
      {"FIFO", dir.File("fifo"), "— это канал (FIFO); запись идёт только в обычный файл"},
      {"socket", dir.File("socket"), "— это сокет"},
      {"device", device, "— это устройство"},
      {"link to a device", dir.File("device.rec"), ", а это устройство"},
      {"link to a FIFO", dir.File("fifo.rec"), ", а это канал (FIFO)"},
      {"link to a folder", dir.File("folder.rec"), ", а это папка"},
      {"dangling link", dir.File("dangling.rec"), "символьная ссылка на несуществующий файл"},
      {"link loop", dir.File("loop.rec"), "символьная ссылка, по которой не пройти"},
  };
  for (const auto& c : cases) {
    for (const bool replace : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (replace ? ", replace" : ""));
      const std::string before = Describe(c.file);
      try {
        TRecordWriter writer(c.file, replace);
        ADD_FAILURE() << "accepted";
      } catch (const EOutputRefused& error) {
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
      }
      EXPECT_EQ(Describe(c.file), before);
      EXPECT_EQ(dir.Names(), names);
    }
  }
  ::close(sock);
}

// Through a symbolic link the file it leads to is written, in its own
// folder; the link stays a link. Without replace, an existing target is
// kept as a regular file would be.
TEST(RecordWriter, WritesThroughALinkAndKeepsTheLink) {
  for (const TTempFile kind : {TTempFile::Unnamed, TTempFile::Named}) {
    SCOPED_TRACE(kind == TTempFile::Unnamed ? "unnamed" : "named");
    TTempDir dir;
    ASSERT_EQ(::mkdir(dir.File("data").c_str(), 0755), 0);
    WriteText(dir.File("data/target.txt"), "old");
    ASSERT_EQ(::symlink("data/target.txt", dir.File("link.rec").c_str()), 0);
    try {
      TRecordWriter writer(dir.File("link.rec"), false, kind);
      ADD_FAILURE() << "accepted";
    } catch (const EOutputRefused& error) {
      ADD_FAILURE() << error.what();
    } catch (const EWriteError& error) {
      EXPECT_NE(std::string(error.what()).find("уже существует; --force перезапишет его"),
                std::string::npos);
    }
    EXPECT_EQ(ReadBytes(dir.File("data/target.txt")), "old");

    TRecordWriter writer(dir.File("link.rec"), true, kind);
    writer.Append(RowOf(1));
    writer.Commit();
    EXPECT_EQ(Describe(dir.File("link.rec")), "link to data/target.txt");
    EXPECT_EQ(ReadBytes(dir.File("data/target.txt")).size(), std::size_t(DravikPlot::RowBytes));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"data", "link.rec"}));
    EXPECT_EQ(std::filesystem::directory_iterator(dir.File("data"))->path().filename(),
              "target.txt");
  }
}

// Replacing is decided again at the end: what took the name meanwhile and
// is no regular file is left alone, and the rows go beside it.
TEST(RecordWriter, NoFileThatAppearedMeanwhileIsReplaced) {
  for (const TTempFile kind : {TTempFile::Unnamed, TTempFile::Named}) {
    SCOPED_TRACE(kind == TTempFile::Unnamed ? "unnamed" : "named");
    TTempDir dir;
    const std::string name = dir.File("run.rec");
    TRecordWriter writer(name, true, kind);
    writer.Append(RowOf(1));
    ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0);
    const TCommitted committed = writer.Commit();
    EXPECT_FALSE(committed.AsAsked);
    EXPECT_EQ(committed.Name, dir.File("run.rec.1"));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"run.rec", "run.rec.1"}));
    struct stat info {};
    ASSERT_EQ(::lstat(name.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
  }
}

}  // namespace
