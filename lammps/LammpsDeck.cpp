#include "lammps/LammpsDeck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "base/FloatErrors.h"
#include "base/TextConvert.h"
#include "lammps/LammpsData.h"
#include "lammps/LammpsScript.h"
#include "lammps/LammpsUnits.h"
#include "model/DravikCore.h"
#include "record/HeadlessWindow.h"
#include "record/RecordWriter.h"
#include "record/Recorder.h"
#include "run/RunController.h"

namespace DravikLammps {

using DravikRecord::ClockSeed;
using DravikRecord::ERecordError;
using DravikRecord::EWriteError;
using DravikRecord::OutputTarget;
using DravikRecord::THeadlessWindow;

namespace {

/// One file of the deck, written to a temporary file beside its target and
/// renamed over it only when the whole deck is written. The target is
/// checked as the recorder checks its output: nothing there or a regular
/// file (through a symbolic link, the file it leads to), an existing one
/// only with replace.
class TDeckFile {
 public:
  TDeckFile(std::string name, bool replace) : name_(std::move(name)) {
    try {
      target_ = OutputTarget(name_, replace);
    } catch (const EWriteError& error) {
      throw ERecordError(error.what());
    }
    struct stat info {};
    if (::stat(target_.c_str(), &info) == 0) {
      // The replaced file's permission bits, as the recorder keeps them.
      mode_ = info.st_mode & 0777;
      replaces_ = true;
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode_ = 0666 & ~mask;
    }
  }
  ~TDeckFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty() && !renamed_) ::unlink(temp_.c_str());
  }
  TDeckFile(const TDeckFile&) = delete;
  TDeckFile& operator=(const TDeckFile&) = delete;

  const std::string& Name() const { return name_; }

  /// Writes the whole text to the temporary file and flushes it to the disk
  /// with the permissions the file will have.
  void Write(const std::string& text) {
    temp_ = target_ + ".XXXXXX";
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0) {
      temp_.clear();
      Fail("не создать файл рядом с", name_, errno);
    }
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail("не записать", temp_, errno);
      done += static_cast<std::size_t>(n);
    }
    if (::fchmod(fd_, mode_) != 0) Fail("не изменить права", temp_, errno);
    if (::fsync(fd_) != 0) Fail("не записать", temp_, errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail("не записать", temp_, errno);
  }

  /// Puts the written file under its name. The file it replaces stays under
  /// the temporary name, so that Undo can put it back, until Keep. Returns
  /// the system's error, 0 on success.
  int Rename() {
    if (replaces_) {
      if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
        exchanged_ = true;
        renamed_ = true;
        return 0;
      }
      // A file system that cannot exchange two names: a plain replace, which
      // Undo cannot take back.
      if (errno != EINVAL && errno != ENOSYS) return errno;
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return errno;
    renamed_ = true;
    return 0;
  }
  /// After Rename: drops the file replaced.
  void Keep() {
    if (exchanged_) ::unlink(temp_.c_str());
  }
  /// After Rename: puts back what was there before. False when it cannot.
  bool Undo() {
    if (exchanged_) {
      return ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) ==
                 0 &&
             ::unlink(temp_.c_str()) == 0;
    }
    return !replaces_ && ::unlink(target_.c_str()) == 0;
  }

  [[noreturn]] static void Fail(const std::string& what, const std::string& name, int error) {
    throw ERecordError(what + " «" + name + "»: " + std::strerror(error));
  }

 private:
  std::string name_;
  std::string target_;
  std::string temp_;
  mode_t mode_ = 0;
  bool replaces_ = false;
  int fd_ = -1;
  bool renamed_ = false;
  bool exchanged_ = false;
};

/// Gives the deck's files their names: all of them, or, when one cannot be
/// renamed, none (those already renamed are put back as they were).
void CommitDeck(const std::vector<TDeckFile*>& files) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    const int error = files[i]->Rename();
    if (error == 0) continue;
    std::string undone;
    for (std::size_t k = i; k-- > 0;) {
      undone += files[k]->Undo() ? "; «" + files[k]->Name() + "» возвращён прежним"
                                 : "; «" + files[k]->Name() + "» уже заменён, прежний не вернуть";
    }
    throw ERecordError("не переименовать в «" + files[i]->Name() + "»: " + std::strerror(error) +
                       undone);
  }
  for (TDeckFile* file : files) file->Keep();
}

}  // namespace

TLammpsDeckSummary WriteLammpsDeck(const TLammpsOptions& options, char separator) {
  using namespace DravikCore;
  TLammpsDeckSummary deck;
  deck.Seed = options.Run.Seed ? *options.Run.Seed : ClockSeed();
  deck.Steps = options.Run.Cycles - 1;
  const std::filesystem::path folder(options.Run.Output);
  try {
    // The intake as at Start, from the options as the headless window serves
    // them; then the start as the set-up makes it.
    THeadlessWindow window(options.Run, separator, deck.Seed);
    DravikRun::TRunController controller(window);
    controller.ReadParameters();
    // The rule of the program's Start; LAMMPS, too, keeps no molecule outside
    // its box.
    if (const std::string problem = BlockPlacementProblem(); !problem.empty()) {
      throw ERecordError(problem);
    }
    const TLatticeBlock block = StartLatticeBlock();
    const TUnits units = ModelUnits();
    deck.Molecules = block.Count;
    deck.DataFile = block.Count <= LammpsDataMaxMolecules;
    if (deck.DataFile) {
      SeedRandom(deck.Seed);
      InitAtoms();
    }
    deck.Cutoff =
        options.Cutoff ? *options.Cutoff : std::ceil(ConstL / units.Length * std::sqrt(2.0L)) + 1;
    const TNotCarried notes = NotCarriedOf(options.Run);
    deck.NotCarried = notes.User;

    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
      throw ERecordError("не создать папку «" + folder.string() + "»: " + error.message());
    }
    // Both names are checked before anything is written: a data file
    // without a deck's data is still checked, since the script's
    // -var start data would read it as this deck's start and it goes.
    const std::filesystem::path dataName = folder / LammpsDataName;
    TDeckFile data(dataName.string(), options.Run.Force);
    TDeckFile script((folder / LammpsScriptName).string(), options.Run.Force);
    if (deck.DataFile) data.Write(DataFileText(units, deck.Seed));
    script.Write(ScriptText(options, block, units, deck, notes.Script));
    if (deck.DataFile) {
      CommitDeck({&data, &script});
    } else {
      CommitDeck({&script});
      std::filesystem::remove(dataName, error);
      if (error) {
        throw ERecordError("не удалить прежний «" + dataName.string() + "»: " + error.message());
      }
    }
  } catch (const DravikBase::EFloatError& error) {
    throw ERecordError(std::string("старт не построен: «") + error.what() + "»");
  } catch (const DravikBase::EOutOfMemory& error) {
    throw ERecordError(error.what());
  } catch (const DravikBase::EConvertError& error) {
    throw ERecordError(error.what());
  }
  return deck;
}

}  // namespace DravikLammps
