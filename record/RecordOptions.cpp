#include "record/RecordOptions.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

#include "base/ParameterTable.h"
#include "base/TextConvert.h"

using DravikBase::TControl;

namespace DravikRecord {

namespace {

using DravikBase::TParameter;
using TKind = DravikBase::TParameterKind;

/// A control's option: a row of the parameter table with an option name.
using TPanelOption = TParameter;

/// The row whose option is --name; none when no control has that option.
const TPanelOption* FindPanelOption(std::string_view name) {
  for (const TPanelOption& row : DravikBase::ParameterTable)
    if (!row.Option.Name.empty() && row.Option.Name == name) return &row;
  return nullptr;
}

/// A caption without the blanks that frame a group's caption.
std::string_view Trimmed(std::string_view caption) {
  while (!caption.empty() && caption.front() == ' ') caption.remove_prefix(1);
  while (!caption.empty() && caption.back() == ' ') caption.remove_suffix(1);
  return caption;
}

/// What --help calls a control: its caption on the panel, or the option's
/// own words for a control without one.
std::string HelpCaption(const TPanelOption& option) {
  return std::string(Trimmed(option.Caption.empty() ? option.Option.Caption : option.Caption));
}

/// Characters of a UTF-8 text: the bytes that do not continue a sequence.
std::size_t Utf8Length(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string WithSeparator(std::string_view text, char from, char to) {
  std::string out(text);
  std::replace(out.begin(), out.end(), from, to);
  return out;
}

/// The served text of a real: as typed when it converts with the locale's
/// separator, else with a point read as that separator.
std::string RealText(std::string_view option, const std::string& text, char separator) {
  try {
    DravikBase::TextToReal(text, separator);
    return text;
  } catch (const DravikBase::EConvertError& error) {
    if (separator != '.') {
      try {
        DravikBase::TextToReal(text, '.');
        return WithSeparator(text, '.', separator);
      } catch (const DravikBase::EConvertError&) {
      }
    }
    throw EUsageError("--" + std::string(option) + ": " + error.what());
  }
}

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

std::uint64_t SeedValue(const std::string& text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) {
    throw EUsageError("--seed: «" + text + "» — не целое число от 0 до 18446744073709551615");
  }
  return value;
}

}  // namespace

long double RealValue(std::string_view option, const std::string& text, char separator) {
  return DravikBase::TextToReal(RealText(option, text, separator), separator);
}

TRecordOptions DefaultOptions(char separator) {
  // Every control as the window opens, the display group's too: the run
  // reads it at every Start, though a recording draws no frames.
  TRecordOptions options;
  options.Panels = DravikBase::OpeningValues(separator);
  return options;
}

TRecordOptions ParseOptions(const std::vector<std::string>& args, char separator,
                            std::string_view missingOutput) {
  TRecordOptions options = DefaultOptions(separator);
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      options.Help = true;
      return options;
    }
  }

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string name;
    std::optional<std::string> inlineValue;
    if (arg == "-o") {
      name = "output";
    } else if (arg == "-f") {
      name = "force";
    } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      const std::size_t equals = arg.find('=');
      name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      if (equals != std::string::npos) inlineValue = arg.substr(equals + 1);
    } else {
      throw EUsageError("лишний аргумент «" + arg + "» (список параметров: --help)");
    }

    const TPanelOption* panel = FindPanelOption(name);
    const bool isFlag = name == "force" || name == "stop-on-escape" || name == "stop-on-warning" ||
                        (panel != nullptr && panel->Kind == TKind::Check);
    const bool known = panel != nullptr || name == "force" || name == "stop-on-escape" ||
                       name == "stop-on-warning" || name == "cycles" || name == "every" ||
                       name == "output" || name == "seed";
    if (!known) throw EUsageError("неизвестный параметр «" + arg + "» (список параметров: --help)");
    if (isFlag) {
      if (inlineValue) throw EUsageError("параметр --" + name + " не принимает значения");
    } else if (!inlineValue) {
      if (i + 1 >= args.size()) throw EUsageError("параметру --" + name + " нужно значение");
      inlineValue = args[++i];
    }

    if (name == "force") {
      options.Force = true;
    } else if (name == "stop-on-escape") {
      options.StopOnEscape = true;
    } else if (name == "stop-on-warning") {
      options.StopOnWarning = true;
    } else if (name == "cycles") {
      options.Cycles = CountValue(name, *inlineValue);
    } else if (name == "every") {
      options.Every = CountValue(name, *inlineValue);
    } else if (name == "output") {
      if (inlineValue->empty()) throw EUsageError("--output: пустое имя файла");
      options.Output = *inlineValue;
    } else if (name == "seed") {
      options.Seed = SeedValue(*inlineValue);
    } else {
      switch (panel->Kind) {
        case TKind::Real:
          options.Panels.Edits[panel->Control] = RealText(name, *inlineValue, separator);
          break;
        case TKind::Int:
          try {
            DravikBase::TextToInt(*inlineValue);
          } catch (const DravikBase::EConvertError& error) {
            throw EUsageError("--" + name + ": " + error.what());
          }
          options.Panels.Edits[panel->Control] = *inlineValue;
          break;
        case TKind::Choice:
          options.Panels.Items[panel->Control] = ChoiceIndex(*panel, *inlineValue);
          break;
        case TKind::Check:
          options.Panels.Checks[panel->Control] = true;
          break;
        case TKind::Color:
          break;  // no colour box has an option
      }
    }
  }

  if (options.Output.empty()) throw EUsageError(std::string(missingOutput));
  const std::int64_t rows = options.Cycles / options.Every;
  if (rows == 0) {
    throw EUsageError("--every " + std::to_string(options.Every) + " больше, чем --cycles " +
                      std::to_string(options.Cycles) + ": не будет ни одной строки");
  }
  if (rows > MaxRecordRows) {
    throw EUsageError("строк получится " + std::to_string(rows) + ", а вкладка построения " +
                      "прочтёт не больше " + std::to_string(MaxRecordRows) + "; увеличьте --every");
  }
  return options;
}

namespace {

constexpr std::size_t Column = 28;

/// A line of --help: the option at the margin, its text in the column.
void HelpLine(std::ostream& out, const std::string& left, std::string_view caption) {
  const std::size_t length = Utf8Length(left);
  out << "  " << left << std::string(length < Column ? Column - length : 1, ' ') << caption << "\n";
}

/// A further line of an option's text, in the column.
void HelpMore(std::ostream& out, std::string_view text) {
  out << std::string(Column + 2, ' ') << text << "\n";
}

}  // namespace

std::string PanelOptionsHelp(char separator) {
  const TRecordOptions defaults = DefaultOptions(separator);
  std::ostringstream out;
  const auto line = [&out](const std::string& left, std::string_view caption) {
    HelpLine(out, left, caption);
  };
  const auto more = [&out](std::string_view text) { HelpMore(out, text); };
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
        const auto selected = static_cast<std::size_t>(option.Opening.Index);
        line(name + " ВИД",
             caption + " (по умолчанию " + std::string(option.Option.Words[selected]) + "):");
        for (std::size_t i = 0; i < static_cast<std::size_t>(option.ItemCount()); ++i) {
          std::string item =
              "  " + std::string(option.Option.Words[i]) + " (" + std::to_string(i) + ")";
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

std::string HelpText(char separator) {
  std::ostringstream out;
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
  const auto line = [&out](const std::string& left, std::string_view caption) {
    HelpLine(out, left, caption);
  };
  const auto more = [&out](std::string_view text) { HelpMore(out, text); };

  const TRecordOptions run;
  out << "\nЗапись:\n";
  line("-o, --output ФАЙЛ", "файл записи, обязателен");
  line("--cycles N", "сколько циклов считать (по умолчанию " + std::to_string(run.Cycles) + ")");
  line("--every K", "строка на каждые K циклов (по умолчанию " + std::to_string(run.Every) + ")");
  line("--seed S", "зерно генератора случайных чисел, 0..2^64-1; с тем же");
  more("S файл повторяется байт в байт (по умолчанию от часов)");
  line("-f, --force", "перезаписать существующий файл");
  line("--stop-on-escape", "когда молекула покинет сосуд, остановить расчёт без");
  more("файла (по умолчанию — сообщение с номером цикла, и");
  more("расчёт идёт дальше)");
  line("--stop-on-warning", "при любом предупреждении остановить расчёт без");
  more("файла: молекула сместилась за шаг больше чем на пятую часть r0");
  more("(расчёт идёт вразнос), покинула сосуд, или первый шаг");
  more("будет много длиннее базового (по умолчанию — сообщение,");
  more("и расчёт идёт дальше)");
  line("-h, --help", "эта справка");
  out << "\n"
         "Строки пишутся в файл без имени в папке ФАЙЛа (где файловая система\n"
         "такого не умеет, во временный «ФАЙЛ.XXXXXX.part» рядом), и он получает\n"
         "своё имя, только когда записан весь; при ошибке расчёта или записи\n"
         "(например, диск заполнен) файла нет. Прерывание (Ctrl-C, SIGTERM)\n"
         "заканчивает расчёт в конце цикла и сохраняет файл со всеми строками до\n"
         "него (во время расстановки и первого цикла — сразу и без файла); второе\n"
         "прерывание бросает запись, и файла нет. --force заменяет только обычный\n"
         "файл и сохраняет его права доступа; символьная ссылка остаётся ссылкой,\n"
         "а заменяется файл, на который она указывает. Блок молекул, который не\n"
         "помещается в сосуд, и «Буква П» меньше чем из 3 молекул отвергаются.\n"
         "Шаг по времени и шаг подсчета поверхности — только больше нуля.\n"
         "Ошибка вычислений (например, деление на ноль в показателе) прерывает\n"
         "расчёт, как и в окне программы. Прогресс выводится в стандартный поток\n"
         "ошибок, когда это терминал; в конце там же — число строк и зерно.\n";
  return out.str();
}

}  // namespace DravikRecord
