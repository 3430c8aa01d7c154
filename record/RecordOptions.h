// The command line of the run recorder: one option per control of the start
// and model panels, with the values the window opens with as defaults, plus
// the recording's own settings.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ParameterTable.h"
#include "base/WindowRoles.h"
#include "record/OptionTable.h"

namespace DravikRecord {

using DravikBase::TControl;

/// Whole rows the plotting tab's reader can count: its value counts are
/// 32-bit, so (2^31 - 1) / 15 rows.
inline constexpr std::int64_t MaxRecordRows = 2147483647 / 15;

/// One recording: the controls as the headless window serves them to the run
/// controller, and the recording's own settings.
struct TRecordOptions {
  /// The panels' values; edit texts' numbers are written with the separator
  /// the run converts with.
  DravikBase::TPanelValues Panels;

  std::int32_t Cycles = 1000;  ///< cycles to run, at least 1
  std::int32_t Every = 1;      ///< one row at every multiple of Every
  std::string Output;
  /// The added quantities' text table beside the record; none when empty.
  std::string Table;
  /// Seed of the random generator; drawn from a clock when absent.
  std::optional<std::uint64_t> Seed;
  bool Force = false;  ///< replace an existing output file
  /// End the recording, with no file, when a molecule leaves the vessel.
  bool StopOnEscape = false;
  /// End the recording, with no file, at any warning of the run's watchdog
  /// (a runaway, an escape) or of the Start (a first step far too long).
  bool StopOnWarning = false;
  /// A CSV copy of the record, written once the record has its name.
  std::string Csv;
  /// A run-record file to turn into CSV at Output, instead of a run.
  std::string ToCsv;
  /// The CSV's field separator: ';', ',' or a tab; 0 for the locale's.
  char CsvSeparator = 0;
  /// A spreadsheet book (.xlsx) of the record, and of the added quantities
  /// with Table, written as the record is.
  std::string Xlsx;
  /// A run-record file to turn into a book at Output, instead of a run.
  std::string ToXlsx;
  bool Help = false;
};

/// The controls as the window opens and the recording defaults; numbers
/// with the given decimal separator. Output is empty.
TRecordOptions DefaultOptions(char separator);

/// Parses the arguments that follow the program name. Number texts convert
/// as at Start, with the locale's separator; a point is accepted as well and
/// rewritten to that separator, so the run reads the value the user meant.
/// Throws EUsageError naming the option at fault. With -h or --help anywhere,
/// nothing else is looked at and Help is set.
TRecordOptions ParseOptions(const std::vector<std::string>& args, char separator);

/// What no single option can check: that an output is named (missingOutput
/// is the message when none is), and that there are rows to write and not
/// more than the plotting tab reads. Throws EUsageError.
void CheckRecording(const TRecordOptions& options, std::string_view missingOutput);

using TRecordOption = TOption<TRecordOptions>;

/// An option per control of the panels that has one, in the parameter
/// table's order. Their lines of --help are PanelOptionsHelp's, under the
/// group boxes.
std::vector<TRecordOption> PanelOptions();

// The run's options, which dravik-lammps takes too; each command describes
// them in its own words.
TRecordOption OutputOption(std::string_view value, std::vector<std::string> help);
/// An option that names a file, kept in `member`; an empty name is refused
/// as "--name: пустое имя файла".
TRecordOption FileOption(std::string_view name, char shortName, std::string_view value,
                         std::vector<std::string> help, std::string TRecordOptions::*member);
TRecordOption CyclesOption(std::vector<std::string> help);
TRecordOption EveryOption(std::vector<std::string> help);
TRecordOption SeedOption(std::vector<std::string> help);
TRecordOption ForceOption(std::vector<std::string> help);
TRecordOption StopOnEscapeOption(std::vector<std::string> help);
TRecordOption StopOnWarningOption(std::vector<std::string> help);

/// The value of a real option's text as ParseOptions reads it: with the
/// locale's separator, or with a point. Throws EUsageError naming --option.
long double RealValue(std::string_view option, const std::string& text, char separator);

/// The part of --help for the panels' options: a heading per group box, and
/// every option with its panel caption and its default.
std::string PanelOptionsHelp(char separator);

/// The text of --help: every option with its panel caption and its default.
std::string HelpText(char separator);

}  // namespace DravikRecord
