/*
 * Turns command-line arguments into TRecordOptions and writes the help for them. Options are rows
 * of a table, and a row's Set handler checks the text and stores it in the options; PanelOptions
 * derives rows from the parameter table, and RecordOptionTable adds the recording's own.
 * ParseOptions starts from the defaults, lets ParseArguments apply the rows, then checks the
 * options against each other, which must wait until they have been read. The help is built from
 * the same tables, so names and defaults follow them. Unusable input ends in EUsageError.
 */
#include "record/RecordOptions.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>
#include <tuple>
#include <utility>

#include "base/ParameterTable.h"
#include "base/TextConvert.h"
#include "record/AddedTable.h"
#include "record/CsvExport.h"
#include "record/XlsxExport.h"

using DravikBase::TControl;

namespace DravikRecord {

namespace {

using DravikBase::TParameter;
using TKind = DravikBase::TParameterKind;

/// A control's option: a row of the parameter table with an option name.
using TPanelOption = TParameter;

/// A caption without the blanks that frame a group's caption.
std::string_view Trimmed(std::string_view caption) {
  while (!caption.empty() && caption.front() == ' ') caption.remove_prefix(1);
  while (!caption.empty() && caption.back() == ' ') caption.remove_suffix(1);
  // The result is a view into the caller's text and lives no longer than that text. A caption of
  // blanks alone gives an empty view, since both loops test for empty before they look at a
  // character.
  return caption;
}

/// What --help calls a control: its caption on the panel, or the option's
/// own words for a control without one.
std::string HelpCaption(const TPanelOption& option) {
  return std::string(Trimmed(option.Caption.empty() ? option.Option.Caption : option.Caption));
}

std::string WithSeparator(std::string_view text, char from, char to) {
  std::string out(text);
  std::replace(out.begin(), out.end(), from, to);
  return out;
}

/// The served text of a real: as typed when it converts with the locale's
/// separator, else with a point read as that separator.
std::string RealText(std::string_view option, const std::string& text, char separator) {
  // The conversion serves only as a test; its number is dropped, because the controls keep their
  // values as text. With a comma as separator, "0,5" passes here and is returned unchanged.
  try {
    DravikBase::TextToReal(text, separator);
    return text;
  } catch (const DravikBase::EConvertError& error) {
    // With a point as the locale's separator a second try would only repeat the first. Otherwise
    // "0.5", refused with a comma, converts here and is returned as "0,5", the form later
    // conversions with that separator can read.
    if (separator != '.') {
      try {
        DravikBase::TextToReal(text, '.');
        return WithSeparator(text, '.', separator);
      } catch (const DravikBase::EConvertError&) {
      }
    }
    // When both tries fail, the message is that of the first one, made with the locale's
    // separator; the inner catch drops its own error on purpose so that control arrives here.
    throw EUsageError("--" + std::string(option) + ": " + error.what());
  }
}

// Accepts an item's word or its zero-based number, so the second item can be given as its word or
// as 1. The comparison is of exact text: "01" matches no number. The index returned is always
// below ItemCount; any other text is refused with a message that lists the words and numbers to
// choose from.
int ChoiceIndex(const TPanelOption& option, const std::string& text) {
  const auto count = static_cast<std::size_t>(option.ItemCount());
  for (std::size_t i = 0; i < count; ++i) {
    if (text == option.Option.Words[i] || text == std::to_string(i)) return static_cast<int>(i);
  }
  std::string names;
  for (std::size_t i = 0; i < count; ++i) {
    names.append(i ? ", " : "").append(option.Option.Words[i]);
    names.append(" (").append(std::to_string(i)).append(")");
  }
  throw EUsageError("--" + std::string(option.Option.Name) + ": «" + text +
                    "» — не из списка: " + names);
}

// Reads a count of at least 1. The lower bound matters beyond the message: CheckRecording and
// ParseOptions divide Cycles by Every, so a zero let through here for --every would become a
// division by zero there.
std::int32_t CountValue(std::string_view option, const std::string& text) {
  std::int32_t value = 0;
  try {
    value = DravikBase::TextToInt(text);
  } catch (const DravikBase::EConvertError& error) {
    throw EUsageError("--" + std::string(option) + ": " + error.what());
  }
  if (value < 1) {
    throw EUsageError("--" + std::string(option) + ": нужно целое число не меньше 1, а не «" +
                      text + "»");
  }
  return value;
}

// Reads an unsigned 64-bit seed in plain decimal, whatever the locale.
std::uint64_t SeedValue(const std::string& text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars skips no blanks and takes no sign for an unsigned value, so " 5", "+5" and "-1"
  // fail at the first character. "12x" converts but stops before the end, which the pointer test
  // catches, and 18446744073709551616, one above the largest value, sets ec to out of range.
  if (text.empty() || ec != std::errc() || ptr != end) {
    throw EUsageError("--seed: «" + text + "» — не целое число от 0 до 18446744073709551615");
  }
  return value;
}

}  // namespace

// Converts in two steps: RealText settles which decimal separator the text uses and reports bad
// input under the option's name, then its result is read with the locale's separator. The second
// conversion repeats one that has already succeeded, directly or with the point replaced.
long double RealValue(std::string_view option, const std::string& text, char separator) {
  return DravikBase::TextToReal(RealText(option, text, separator), separator);
}

TRecordOptions DefaultOptions(char separator) {
  // Every control as the window opens, the display group's too: the run
  // reads it at every Start, though a recording draws no frames.
  TRecordOptions options;
  // The handlers store reals as text with this separator, so the opening values must be made with
  // the same one. ParseOptions passes a single separator to both.
  options.Panels = DravikBase::OpeningValues(separator);
  return options;
}

namespace {

/// A base time step (--time-step) or a surface grid step (--grid-step) of
/// zero or below is refused, by both command lines. The window runs with
/// either and shows what comes of it; a recording of such a run holds
/// negative times, pressures of -0 or a surface of zero in every row, and a
/// deck a step of zero, which no one asks for on purpose. -0 is refused
/// with 0.
void RefuseStepOfZeroOrBelow(const TPanelOption& control, const std::string& stored,
                             const std::string& text, char separator) {
  // Only these two controls fall under the rule; for others the pointer stays null, which doubles
  // as the signal to return below.
  const char* what = control.Control == TControl::ViewStartDeltaTimeEdit ? "шаг по времени"
                     : control.Control == TControl::ViewConstQEdit ? "шаг подсчета поверхности"
                                                                   : nullptr;
  // The test reads the stored form, which matches the separator, while the message quotes the text
  // as typed. Asking for "greater than 0" is what catches -0, which compares equal to 0.
  if (what == nullptr || DravikBase::TextToReal(stored, separator) > 0) return;
  throw EUsageError("--" + std::string(control.Option.Name) + ": " + what +
                    " должен быть больше нуля, а не «" + text + "»");
}

}  // namespace

// Builds one row for each control that has an option name and is not a colour box. Help is left
// unset in these rows, as PanelOptionsHelp describes the controls under their group headings.
std::vector<TRecordOption> PanelOptions() {
  std::vector<TRecordOption> rows;
  for (const TPanelOption& panel : DravikBase::ParameterTable) {
    if (panel.Option.Name.empty() || panel.Kind == TKind::Color) continue;
    // The handlers keep this pointer after the function has returned. It must therefore point at
    // the element of ParameterTable itself, which is why the loop takes its elements by reference
    // and not by copy.
    const TPanelOption* control = &panel;
    TRecordOption row{.Name = panel.Option.Name};
    switch (panel.Kind) {
      case TKind::Real:
        row.Kind = TValueKind::Real;
        row.Set = [control](TRecordOptions& options, const std::string& text, char separator) {
          // Both checks come before the assignment, so a refused value leaves the control's
          // earlier text in place.
          const std::string stored = RealText(control->Option.Name, text, separator);
          RefuseStepOfZeroOrBelow(*control, stored, text, separator);
          options.Panels.Edits[control->Control] = stored;
        };
        break;
      case TKind::Int:
        row.Kind = TValueKind::Int;
        row.Set = [control](TRecordOptions& options, const std::string& text, char) {
          try {
            // Only a test that the text is an integer; the number is dropped and the text is
            // stored as typed. No range is checked here.
            DravikBase::TextToInt(text);
          } catch (const DravikBase::EConvertError& error) {
            throw EUsageError("--" + std::string(control->Option.Name) + ": " + error.what());
          }
          options.Panels.Edits[control->Control] = text;
        };
        break;
      case TKind::Choice:
        row.Kind = TValueKind::Choice;
        row.Set = [control](TRecordOptions& options, const std::string& text, char) {
          // Choices are stored as an index and not as text, so a word and its number lead to the
          // same state.
          options.Panels.Items[control->Control] = ChoiceIndex(*control, text);
        };
        break;
      case TKind::Check:
        // Kind keeps its default for a check box and the text is ignored: the presence of the
        // option is what ticks the control.
        row.Set = [control](TRecordOptions& options, const std::string&, char) {
          options.Panels.Checks[control->Control] = true;
        };
        break;
      case TKind::Color:
        break;  // no colour box has an option
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// A row of its own, outside the table below, so that the value's name and the help lines can be
// chosen by the caller while the option's name, short form and target stay fixed.
TRecordOption OutputOption(std::string_view value, std::vector<std::string> help) {
  return FileOption("output", 'o', value, std::move(help), &TRecordOptions::Output);
}

// Makes a row for an option that names a file. The pointer to member says which field of
// TRecordOptions receives the name, so one handler serves the output, the CSV and xlsx files and
// the records to convert. The handler captures the name as a view, so its text must outlive the
// row; a string literal does.
TRecordOption FileOption(std::string_view name, char shortName, std::string_view value,
                         std::vector<std::string> help, std::string TRecordOptions::*member) {
  return {.Name = name,
          .Short = shortName,
          .Kind = TValueKind::Text,
          .Value = value,
          .Help = std::move(help),
          .Set = [name, member](TRecordOptions& options, const std::string& text, char) {
            // An empty string in these fields means that the option was not given. An empty name
            // must be refused here, or the later checks would take it for an absent option.
            if (text.empty()) throw EUsageError("--" + std::string(name) + ": пустое имя файла");
            options.*member = text;
          }};
}

// The value goes through CountValue, so Cycles set from the command line is at least 1.
// EveryOption relies on the same check.
TRecordOption CyclesOption(std::vector<std::string> help) {
  return {.Name = "cycles",
          .Kind = TValueKind::Count,
          .Value = "N",
          .Help = std::move(help),
          .Set = [](TRecordOptions& options, const std::string& text, char) {
            options.Cycles = CountValue("cycles", text);
          }};
}

TRecordOption EveryOption(std::vector<std::string> help) {
  return {.Name = "every",
          .Kind = TValueKind::Count,
          .Value = "K",
          .Help = std::move(help),
          .Set = [](TRecordOptions& options, const std::string& text, char) {
            options.Every = CountValue("every", text);
          }};
}

TRecordOption SeedOption(std::vector<std::string> help) {
  return {.Name = "seed",
          .Kind = TValueKind::Seed,
          .Value = "S",
          .Help = std::move(help),
          .Set = [](TRecordOptions& options, const std::string& text, char) {
            options.Seed = SeedValue(text);
          }};
}

// A flag: no Kind or Value is set, and the handler ignores its text argument. The two stop options
// below follow the same pattern.
TRecordOption ForceOption(std::vector<std::string> help) {
  return {.Name = "force",
          .Short = 'f',
          .Help = std::move(help),
          .Set = [](TRecordOptions& options, const std::string&, char) { options.Force = true; }};
}

TRecordOption StopOnEscapeOption(std::vector<std::string> help) {
  return {.Name = "stop-on-escape",
          .Help = std::move(help),
          .Set = [](TRecordOptions& options, const std::string&, char) {
            options.StopOnEscape = true;
          }};
}

TRecordOption StopOnWarningOption(std::vector<std::string> help) {
  return {.Name = "stop-on-warning",
          .Help = std::move(help),
          .Set = [](TRecordOptions& options, const std::string&, char) {
            options.StopOnWarning = true;
          }};
}

namespace {

/// dravik-record's options: the panels', then the recording's in the order
/// of --help.
std::vector<TRecordOption> RecordOptionTable() {
  // Default-constructed only to quote its numbers in the help. DefaultOptions starts from the same
  // construction and changes nothing but Panels, so the defaults shown for --cycles and --every
  // are those a run gets.
  const TRecordOptions run;
  std::vector<TRecordOption> table = PanelOptions();
  std::vector<TRecordOption> own = {
      OutputOption("ФАЙЛ", {"файл записи, обязателен"}),
      CyclesOption({"сколько циклов считать (по умолчанию " + std::to_string(run.Cycles) + ")"}),
      EveryOption({"строка на каждые K циклов (по умолчанию " + std::to_string(run.Every) + ")"}),
      SeedOption({"зерно генератора случайных чисел, 0..2^64-1; с тем же",
                  "S файл повторяется байт в байт (по умолчанию от часов)"}),
      ForceOption({"перезаписать существующий файл"}),
      FileOption("csv", 0, "CSV",
                 {"записать и таблицу CSV для электронных таблиц: заголовок из",
                  "названий столбцов, значения с разделителями локали"},
                 &TRecordOptions::Csv),
      FileOption(
          "to-csv", 0, "ЗАПИСЬ",
          {"не считать, а переписать готовый файл записи ЗАПИСЬ", "в таблицу CSV --output ФАЙЛ"},
          &TRecordOptions::ToCsv),
      {.Name = "csv-separator",
       .Kind = TValueKind::Text,
       .Value = "РАЗД",
       .Help = {"разделитель полей CSV: «;», «,» или tab (по умолчанию",
                "«;» при десятичной запятой, «,» при точке); с «,» числа", "пишутся с точкой"},
       .Set =
           [](TRecordOptions& options, const std::string& text, char) {
             // Zero marks a text that is no known separator. It also stands for "not given" when
             // ParseOptions looks at the field later, so it must not pass as a valid choice.
             options.CsvSeparator = CsvFieldSeparator(text);
             if (options.CsvSeparator == 0)
               throw EUsageError("--csv-separator: «" + text + "» — не «;», не «,» и не tab");
           }},
      FileOption("xlsx", 0, "XLSX",
                 {"записать и книгу xlsx для электронных таблиц: числа — числа",
                  "в любой локали (округлённые до double), столбцы с единицами,",
                  "лист добавленных величин (при --table ФАЙЛ) и график",
                  "температуры от подведенной энергии"},
                 &TRecordOptions::Xlsx),
      FileOption(
          "to-xlsx", 0, "ЗАПИСЬ",
          {"не считать, а переписать готовый файл записи ЗАПИСЬ", "в книгу xlsx --output ФАЙЛ"},
          &TRecordOptions::ToXlsx),
      TableOption({"ещё и таблица добавленных величин (строка на строку",
                   "записи): погрешность к <Ek>, давление за окно, кластеры,",
                   "расстояние КС до Максвелла"}),
      StopOnEscapeOption({"когда молекула покинет сосуд, остановить расчёт без",
                          "файла (по умолчанию — сообщение с номером цикла, и",
                          "расчёт идёт дальше)"}),
      StopOnWarningOption({"при любом предупреждении остановить расчёт без",
                           "файла: расчёт идёт вразнос (молекула сместилась за шаг",
                           "больше чем на 15 % r0 или погрешность энергии больше 5 %),",
                           "шаг по времени стал меньше миллионной доли базового,",
                           "молекула покинула сосуд, или первый шаг будет много длиннее",
                           "базового (по умолчанию — сообщение, и расчёт идёт дальше)"}),
      HelpOption<TRecordOptions>(),
  };
  // Panel rows come first, then the recording's. Moving them spares a copy of the help strings and
  // handlers; own is not used afterwards.
  std::move(own.begin(), own.end(), std::back_inserter(table));
  return table;
}

}  // namespace

// Reads the arguments over the defaults, then refuses combinations that make no sense together.
// The order of the checks decides which message the user sees when several apply.
TRecordOptions ParseOptions(const std::vector<std::string>& args, char separator) {
  TRecordOptions options = DefaultOptions(separator);
  // The names given are kept because the options alone cannot tell a typed value from an equal
  // default. The table is a temporary that ends with this statement, so the views must refer to
  // text that outlives it.
  const std::vector<std::string_view> given =
      ParseArguments(RecordOptionTable(), args, separator, options);
  // Asking for help ends the work before the combination checks; otherwise --help alone would be
  // refused for lacking --output.
  if (options.Help) return options;
  // Runs for a conversion too, since --output names the file it writes.
  CheckRecording(options, "не указан файл записи: --output ФАЙЛ");
  // The loop below accepts the names of both conversions, so this check is what refuses the two
  // together.
  if (!options.ToCsv.empty() && !options.ToXlsx.empty())
    throw EUsageError("--to-csv и --to-xlsx: за один раз — что-то одно");
  // The loop would refuse this pair as well, but with its general message; checking it first tells
  // the user that the table already goes to --output. The xlsx pair below works likewise.
  if (!options.ToCsv.empty() && !options.Csv.empty())
    throw EUsageError("--to-csv пишет таблицу в --output; --csv с ним не нужен");
  if (!options.ToXlsx.empty() && !options.Xlsx.empty())
    throw EUsageError("--to-xlsx пишет книгу в --output; --xlsx с ним не нужен");
  // Converting a record runs nothing: an option of a run would be ignored
  // without a word.
  for (const auto& [option, what, own] :
       {std::tuple{&options.ToCsv, "--to-csv только переводит запись в CSV", "csv-separator"},
        std::tuple{&options.ToXlsx, "--to-xlsx только переводит запись в книгу xlsx", ""}}) {
    if (option->empty()) continue;
    // The test goes by name, not by value: --to-csv with --cycles is refused even if the number
    // equals the default, while --to-csv with --csv-separator passes. An option added for
    // conversions must be let through here.
    for (const std::string_view name : given) {
      if (name != "to-csv" && name != "to-xlsx" && name != "output" && name != "force" &&
          name != own)
        throw EUsageError(std::string(what) + "; --" + std::string(name) + " с ним не действует");
    }
  }
  if (options.CsvSeparator != 0 && options.Csv.empty() && options.ToCsv.empty())
    throw EUsageError("--csv-separator действует только с --csv или --to-csv");
  if (!options.Csv.empty() && options.Csv == options.Output)
    throw EUsageError("--csv и --output называют один файл");
  // Concerns a run only: with --to-xlsx the Xlsx field is empty and the number of rows comes from
  // the record instead. Taking the help's limit of 1048575 rows, 2097152 cycles with --every 2
  // would give 1048576, one too many.
  if (!options.Xlsx.empty() && options.Cycles / options.Every > MaxXlsxRows) {
    throw EUsageError("строк получится " + std::to_string(options.Cycles / options.Every) +
                      ", а в листе книги xlsx их помещается не больше " +
                      std::to_string(MaxXlsxRows) + "; увеличьте --every");
  }
  return options;
}

// Checks what a recording needs whatever its other outputs: a file name and a usable number of
// rows. The caller supplies the message for a missing name. Every must not be zero, which
// CountValue ensures for a value from the command line.
void CheckRecording(const TRecordOptions& options, std::string_view missingOutput) {
  if (options.Output.empty()) throw EUsageError(std::string(missingOutput));
  // Whole division, as a row is written only when a full group of Every cycles is complete: 100
  // cycles with --every 30 give 3 rows, at cycles 30, 60 and 90.
  const std::int64_t rows = options.Cycles / options.Every;
  // With both counts at least 1, this happens exactly when Every is greater than Cycles, as the
  // message says.
  if (rows == 0) {
    throw EUsageError("--every " + std::to_string(options.Every) + " больше, чем --cycles " +
                      std::to_string(options.Cycles) + ": не будет ни одной строки");
  }
  if (rows > MaxRecordRows) {
    throw EUsageError("строк получится " + std::to_string(rows) + ", а вкладка построения " +
                      "прочтёт не больше " + std::to_string(MaxRecordRows) + "; увеличьте --every");
  }
}

// Describes the panel options group by group. It walks ParameterTable and not the rows of
// PanelOptions, because those carry no group, caption or opening value.
std::string PanelOptionsHelp(char separator) {
  const TRecordOptions defaults = DefaultOptions(separator);
  std::ostringstream out;
  const auto line = [&out](const std::string& left, std::string_view caption) {
    HelpLine(out, left, caption);
  };
  const auto more = [&out](std::string_view text) { HelpMore(out, text); };
  // Empty at first, so the first named option prints its group's heading. Later a heading appears
  // whenever the group differs from that of the option before, so a group's controls must stand
  // together in the table or its heading would be repeated.
  std::optional<DravikBase::TGroupBox> box;
  for (const TPanelOption& option : DravikBase::ParameterTable) {
    if (option.Option.Name.empty()) continue;
    if (option.Box != box) {
      box = option.Box;
      out << "\n" << Trimmed(DravikBase::GroupBoxCaption(*box)) << ":\n";
    }
    const std::string name = "--" + std::string(option.Option.Name);
    const std::string caption = HelpCaption(option);
    switch (option.Kind) {
      case TKind::Real:
      case TKind::Int:
        line(name + (option.Kind == TKind::Real ? " ЧИСЛО" : " ЦЕЛОЕ"),
             caption + " (по умолчанию " + defaults.Panels.EditText(option.Control) + ")");
        break;
      case TKind::Choice: {
        // The opening index is used directly on the list of words, so it must be a valid item of
        // the control.
        const auto selected = static_cast<std::size_t>(option.Opening.Index);
        line(name + " ВИД",
             caption + " (по умолчанию " + std::string(option.Option.Words[selected]) + "):");
        for (std::size_t i = 0; i < static_cast<std::size_t>(option.ItemCount()); ++i) {
          std::string item =
              "  " + std::string(option.Option.Words[i]) + " (" + std::to_string(i) + ")";
          // Pads the item to 18 characters so that the captions line up: a five-letter word with
          // number 0 takes 2 + 5 + 4 = 11 and gets 7 blanks. An item of 18 or more still gets one
          // blank to keep it apart from its caption. The size is in bytes, which equals columns
          // for ASCII words.
          item.append(item.size() < 18 ? 18 - item.size() : 1, ' ');
          more(item + std::string(option.Items[i]));
        }
        break;
      }
      case TKind::Check:
        line(name, caption + " (по умолчанию " + (option.Opening.Checked ? "да" : "нет") + ")");
        break;
      case TKind::Color:
        break;  // no colour box has an option
    }
  }

  return out.str();
}

// Joins the usage, the panel options, the recording options and the closing notes into one text.
// The separator appears in it because both the sentence on decimals and the default values depend
// on the locale.
std::string HelpText(char separator) {
  std::ostringstream out;
  // The figures in this prose, such as the 15 values of a row and their order, are plain text.
  // They do not follow the constants of the code and have to be edited along with them.
  out << "Использование: dravik-record --output ФАЙЛ [параметры]\n"
         "\n"
         "Считает демонстрацию без окна, той же моделью и тем же циклом, что и\n"
         "программа, и записывает файл записи расчёта для вкладки «Построение»:\n"
         "строку из 15 значений (10-байтовые вещественные) на каждые K циклов,\n"
         "начиная с цикла K. Столбцы: время, ср. скорость, кв. скорость, давление,\n"
         "дисперсия, температура, частота, кол-во жидкости, кол-во газа, T жидкости,\n"
         "T газа, полная E, подведенная E, потенциальная E, кинетическая E (энергии\n"
         "на молекулу в единицах U0), каждый как его показатель в окне.\n"
         "\n"
         "Числа пишутся с десятичным разделителем локали («"
      << separator
      << "») или с точкой.\n"
         "По умолчанию — значения, с которыми открывается окно программы.\n";

  out << PanelOptionsHelp(separator);
  out << "\nЗапись:\n";
  // Uses the table that ParseOptions reads with, so a new row there reaches the parser and this
  // call together.
  OptionsHelp(out, RecordOptionTable());
  // These notes restate rules kept elsewhere, among them the ban on run options during a
  // conversion, the step limits and the sheet's 1048575 rows. A change to ParseOptions,
  // RefuseStepOfZeroOrBelow or MaxXlsxRows needs a matching change here.
  out << "\n"
         "Каждый выходной файл (запись, CSV, таблица) создаётся до первого\n"
         "цикла без имени в своей папке (где файловая система такого не умеет,\n"
         "временным «ФАЙЛ.XXXXXX.part» рядом), строки пишутся в него по мере\n"
         "расчёта, и он получает своё имя, только когда записан весь. Имя,\n"
         "длиннее допустимого в папке, и два выхода, которые на деле один файл\n"
         "(то же имя, «./», ссылка, жёсткая ссылка), отвергаются до расчёта.\n"
         "Ошибка до первой строки не оставляет файла. Диск заполнен: расчёт\n"
         "заканчивается, и каждый файл сохраняет строки, записанные целиком.\n"
         "Прерывание (Ctrl-C, SIGTERM) заканчивает расчёт в конце цикла и\n"
         "сохраняет файлы со всеми строками до него (во время расстановки и\n"
         "первого цикла — сразу и без файла); второе прерывание бросает запись,\n"
         "и файлов нет. Файл, появившийся на месте выхода во время расчёта, не\n"
         "заменяется без --force; выход тогда записывается рядом, в «ФАЙЛ.1».\n"
         "--force заменяет только обычный файл и сохраняет его права доступа;\n"
         "символьная ссылка остаётся ссылкой, а заменяется файл, на который она\n"
         "указывает. Блок молекул, который не помещается в сосуд, и «Буква П»\n"
         "меньше чем из 3 молекул отвергаются. Шаг по времени и шаг подсчета\n"
         "поверхности — только больше нуля. Ошибка вычислений (например, деление\n"
         "на ноль в показателе) прерывает расчёт, как и в окне программы, и\n"
         "строки до неё сохраняются. Прогресс выводится в стандартный поток\n"
         "ошибок, когда это терминал; в конце там же — число строк и зерно.\n"
         "\n"
         "С --to-csv ЗАПИСЬ читается только обычный файл записи (хотя бы одна\n"
         "строка, время конечно и не убывает) и только то, что в нём было при\n"
         "открытии; параметров расчёта программа тогда не принимает.\n"
         "\n"
         "Таблица CSV пишется так, как её открывает электронная таблица в локали:\n"
         "при десятичной запятой поля разделяет «;», при точке — «,» (другой\n"
         "разделитель: --csv-separator РАЗД); каждое значение — кратчайшей\n"
         "записью, которая читается обратно в то же 80-битное число.\n"
         "\n"
         "Книга xlsx (--xlsx XLSX, --to-xlsx ЗАПИСЬ) открывается числами в любой\n"
         "электронной таблице и любой локали: значения в ней округлены до double\n"
         "и записаны 16 значащими цифрами; значение без такого числа (нет числа,\n"
         "бесконечность, по модулю больше 1,797693134862315e308) оставляет\n"
         "ячейку пустой. В листе помещается не больше 1048575 строк. Для\n"
         "--to-xlsx ЗАПИСЬ правила те же, что для --to-csv ЗАПИСЬ.\n";
  return out.str();
}

}  // namespace DravikRecord
