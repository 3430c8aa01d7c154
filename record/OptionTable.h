// A command line as a table of options: each row names an option, says what
// value it takes and how --help describes it, and sets its part of the
// options. The parser and the option lines of --help both follow the table,
// so an option cannot be taken and left unlisted, or listed and refused.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace DravikRecord {

/// A command line that cannot be run; what() is the message for the user.
class EUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// What an option takes after it. A switch takes nothing; a row of any other
/// kind takes the next argument, or the text after "=", and its setter reads
/// it as the kind says.
enum class TValueKind {
  None,    ///< a switch: given or not
  Text,    ///< a file or folder name
  Count,   ///< a whole number from 1
  Seed,    ///< a whole number from 0 to 2^64 - 1
  Real,    ///< a number, with the locale's separator or a point
  Int,     ///< a whole number
  Choice,  ///< one of a radio group's words, or its index
};

/// One option of a command whose options are a TOptions.
template <class TOptions>
struct TOption {
  std::string_view Name{};  ///< without the leading "--"
  char Short = 0;           ///< the letter of its one-letter form ("-o"); 0 for none
  TValueKind Kind = TValueKind::None;
  std::string_view Value{};  ///< what --help calls the value ("ФАЙЛ"); empty for a switch
  /// The lines of --help beside the option; none for an option listed
  /// elsewhere (the panels' options, under their group boxes) or not at all.
  std::vector<std::string> Help{};
  /// Takes the option in: the value's text (empty for a switch) and the
  /// locale's decimal separator. Throws EUsageError naming the option.
  std::function<void(TOptions&, const std::string& value, char separator)> Set{};
};

/// The name of the option that asks for --help.
inline constexpr std::string_view HelpOptionName = "help";

/// -h, --help: sets the Help member of the options.
template <class TOptions>
TOption<TOptions> HelpOption() {
  return {.Name = HelpOptionName,
          .Short = 'h',
          .Help = {"эта справка"},
          .Set = [](TOptions& options, const std::string&, char) { options.Help = true; }};
}

/// A row of TPart's options taken in by the `part` member of TOptions: how
/// one command takes in the options it shares with another.
template <class TOptions, class TPart>
TOption<TOptions> WithinPart(TPart TOptions::*part, TOption<TPart> row) {
  auto set = std::move(row.Set);
  return {.Name = row.Name,
          .Short = row.Short,
          .Kind = row.Kind,
          .Value = row.Value,
          .Help = std::move(row.Help),
          .Set = [part, set = std::move(set)](TOptions& options, const std::string& value,
                                              char separator) {
            set(options.*part, value, separator);
          }};
}

/// The row of --name; none when no row has that name.
template <class TOptions>
const TOption<TOptions>* FindOption(const std::vector<TOption<TOptions>>& table,
                                    std::string_view name) {
  const auto row =
      std::find_if(table.begin(), table.end(), [name](const TOption<TOptions>& option) {
        return !option.Name.empty() && option.Name == name;
      });
  return row == table.end() ? nullptr : &*row;
}

/// The row of -letter; none when no row has that letter.
template <class TOptions>
const TOption<TOptions>* FindShortOption(const std::vector<TOption<TOptions>>& table, char letter) {
  const auto row =
      std::find_if(table.begin(), table.end(),
                   [letter](const TOption<TOptions>& option) { return option.Short == letter; });
  return row == table.end() ? nullptr : &*row;
}

/// Takes the arguments that follow the program name into `options`, row by
/// row of `table`: "-x", "--name VALUE" or "--name=VALUE". With -h or --help
/// anywhere, nothing else is looked at: only the help row is taken in.
/// Returns the names of the options given, in their order. Throws
/// EUsageError naming the argument or the option at fault.
template <class TOptions>
std::vector<std::string_view> ParseArguments(const std::vector<TOption<TOptions>>& table,
                                             const std::vector<std::string>& args, char separator,
                                             TOptions& options) {
  std::vector<std::string_view> given;
  const TOption<TOptions>* help = FindOption(table, HelpOptionName);
  for (const std::string& arg : args) {
    if (help != nullptr &&
        (arg == "--" + std::string(help->Name) || arg == std::string{'-', help->Short})) {
      help->Set(options, {}, separator);
      return {help->Name};
    }
  }

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const TOption<TOptions>* row = nullptr;
    std::optional<std::string> value;
    if (arg.size() == 2 && arg[0] == '-' && arg[1] != '-') {
      row = FindShortOption(table, arg[1]);
    } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      const std::size_t equals = arg.find('=');
      const std::string name =
          arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      if (equals != std::string::npos) value = arg.substr(equals + 1);
      row = FindOption(table, name);
      // "--help=..." asks for no help: it is no option at all.
      if (row == nullptr || row == help)
        throw EUsageError("неизвестный параметр «" + arg + "» (список параметров: --help)");
    }
    if (row == nullptr)
      throw EUsageError("лишний аргумент «" + arg + "» (список параметров: --help)");

    const std::string name(row->Name);
    if (row->Kind == TValueKind::None) {
      if (value) throw EUsageError("параметр --" + name + " не принимает значения");
    } else if (!value) {
      if (i + 1 >= args.size()) throw EUsageError("параметру --" + name + " нужно значение");
      value = args[++i];
    }
    row->Set(options, value.value_or(std::string()), separator);
    given.push_back(row->Name);
  }
  return given;
}

/// A line of --help: the option at the margin, its text in the column.
void HelpLine(std::ostream& out, const std::string& left, std::string_view text);

/// A further line of an option's text, in the column.
void HelpMore(std::ostream& out, std::string_view text);

/// The --help lines of the rows that have some, in the table's order.
template <class TOptions>
void OptionsHelp(std::ostream& out, const std::vector<TOption<TOptions>>& table) {
  for (const TOption<TOptions>& row : table) {
    if (row.Help.empty()) continue;
    std::string left = row.Short != 0 ? std::string{'-', row.Short, ',', ' '} : std::string();
    left.append("--").append(row.Name);
    if (!row.Value.empty()) left.append(" ").append(row.Value);
    HelpLine(out, left, row.Help.front());
    for (std::size_t i = 1; i < row.Help.size(); ++i) HelpMore(out, row.Help[i]);
  }
}

}  // namespace DravikRecord
