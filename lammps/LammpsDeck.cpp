#include "lammps/LammpsDeck.h"

#include <cmath>
#include <filesystem>

#include "base/AtomicFile.h"
#include "base/FloatErrors.h"
#include "base/TextConvert.h"
#include "lammps/LammpsData.h"
#include "lammps/LammpsScript.h"
#include "lammps/LammpsUnits.h"
#include "model/DravikCore.h"
#include "record/HeadlessWindow.h"
#include "record/Recorder.h"
#include "run/RunController.h"

namespace DravikLammps {

using DravikRecord::ClockSeed;
using DravikRecord::ERecordError;
using DravikRecord::THeadlessWindow;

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
    const std::filesystem::path scriptName = folder / LammpsScriptName;
    // A link from one name to the other would have the script written over
    // the data.
    DravikBase::CheckDistinct({{"данные", dataName.string()}, {"сценарий", scriptName.string()}});
    DravikBase::TAtomicFile data(dataName.string(), options.Run.Force);
    DravikBase::TAtomicFile script(scriptName.string(), options.Run.Force);
    if (deck.DataFile) data.Write(DataFileText(units, deck.Seed));
    script.Write(ScriptText(options, block, units, deck, notes.Script));
    if (deck.DataFile) {
      DravikBase::RenameTogether({&data, &script});
    } else {
      DravikBase::RenameTogether({&script});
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
  } catch (const DravikBase::EFileError& error) {
    throw ERecordError(error.what());
  }
  return deck;
}

}  // namespace DravikLammps
