#include "record/RecordOptions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <sstream>
#include <string_view>

#include "base/TextConvert.h"

using DravikBase::TControl;

namespace DravikRecord {

namespace {

enum class TKind { Real, Int, Choice, Flag };

/// An option that stands for one control of the parameter panels.
struct TPanelOption {
  std::string_view Name;     ///< without the leading "--"
  TControl Control;
  TKind Kind;
  std::string_view Caption;  ///< the control's caption on its panel
  /// The text the window opens with (decimal comma), or for a choice the
  /// selected index, for a flag "0" or "1".
  std::string_view Default;
  /// The items of a radio group, in index order: the option's word for
  /// each, and the item's caption.
  std::array<std::string_view, 3> Choices{};
  std::array<std::string_view, 3> ChoiceCaptions{};
};

// In the order of the panels: the start parameters, then the model.
constexpr TPanelOption PanelOptions[] = {
    {"start-ek", TControl::ViewStartFullEkEdit, TKind::Real, "Начальная Ек", "2e-1"},
    {"delta-ek", TControl::ViewStartDeltaEkEdit, TKind::Real, "Изменение Ек", "0"},
    {"max-el", TControl::ViewStartMaxElEdit, TKind::Real, "Подведенная Ек", "0"},
    {"time-step", TControl::ViewStartDeltaTimeEdit, TKind::Real, "Шаг по времени", "1e-13"},
    {"step-policy", TControl::ViewStartStepKindGroup, TKind::Choice, "Шаг по времени", "0",
     {"base", "adaptive", "heuristic"},
     {"Базовый", "Адаптивный", "Эвристический с параметром"}},
    {"step-param", TControl::ViewStartStepKindEdit, TKind::Real,
     "параметр эвристического шага", "1"},
    {"limit-step", TControl::ViewStartDeltaTimeCheckBox, TKind::Flag,
     "Ограничить максимальный шаг базовым шагом", "0"},
    {"shape", TControl::ViewStartFormKindGroup, TKind::Choice, "Форма расположения", "1",
     {"rectangle", "letter-p"}, {"Прямоугольник", "Буква П"}},
    {"scheme", TControl::ViewStartMethodKindGroup, TKind::Choice, "Алгоритм решения уравнений",
     "0", {"verlet", "runge-kutta", "euler"},
     {"Верле (2 порядок)", "Рунге-Кутты (2 порядок)", "Эйлера (1 порядок)"}},
    {"size", TControl::ViewConstLEdit, TKind::Real, "Линейный размер сосуда", "3e-6"},
    {"r0", TControl::ViewConstR0Edit, TKind::Real, "Равновесное расстояние", "4e-8"},
    {"lattice", TControl::ViewConstCEdit, TKind::Real, "Коэффициент равновесности", "1,125"},
    {"grid-step", TControl::ViewConstQEdit, TKind::Real, "Шаг подсчета поверхности", "1e-7"},
    {"mass", TControl::ViewConstMEdit, TKind::Real, "Масса одной молекулы", "2,1587e-22"},
    {"u0", TControl::ViewConstU0Edit, TKind::Real, "Потенциал взаимодействия", "2,7613e-14"},
    {"boltzmann", TControl::ViewConstKEdit, TKind::Real, "Постоянная Больцмана", "1,3806e-16"},
    {"molecules", TControl::ViewConstNEdit, TKind::Int, "Количество молекул", "1000"},
};

/// Where a number's digits are grouped: the start panel's first, the model
/// panel's from here on.
constexpr std::string_view FirstModelOption = "size";

/// Texts of the start panel that are no options: the display group, which a
/// recording never shows. The run reads them all the same.
const std::pair<TControl, int> DisplayItems[] = {
    {TControl::ViewSystemBackColorEdit, 0},
    {TControl::ViewSystemPhase1ColorEdit, 0},
    {TControl::ViewSystemPhase2ColorEdit, 0},
    {TControl::ViewSystemSquareColorEdit, 0},
};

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
  for (std::size_t i = 0; i < option.Choices.size() && !option.Choices[i].empty(); ++i) {
    if (text == option.Choices[i] || text == std::to_string(i)) return static_cast<int>(i);
  }
  std::string names;
  for (std::size_t i = 0; i < option.Choices.size() && !option.Choices[i].empty(); ++i) {
    names.append(i ? ", " : "").append(option.Choices[i]);
    names.append(" (").append(std::to_string(i)).append(")");
  }
  throw EUsageError("--" + std::string(option.Name) + ": «" + text +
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

const TPanelOption* FindPanelOption(std::string_view name) {
  for (const TPanelOption& option : PanelOptions)
    if (option.Name == name) return &option;
  return nullptr;
}

}  // namespace

TRecordOptions DefaultOptions(char separator) {
  TRecordOptions options;
  for (const TPanelOption& option : PanelOptions) {
    switch (option.Kind) {
      case TKind::Real:
      case TKind::Int:
        options.Edits[option.Control] = WithSeparator(option.Default, ',', separator);
        break;
      case TKind::Choice:
        options.Items[option.Control] = option.Default[0] - '0';
        break;
      case TKind::Flag:
        options.Checks[option.Control] = option.Default == "1";
        break;
    }
  }
  // The display group as the window opens: the run takes it over at every
  // Start and draws every frame with it, though no one sees the frames.
  options.Edits[TControl::ViewSystemRdEdit] = std::string("2");
  for (const auto& [box, index] : DisplayItems) options.Items[box] = index;
  options.Checks[TControl::ViewStartSquareCheckBox] = true;
  options.Checks[TControl::ViewStartCenterCheckBox] = true;
  return options;
}

TRecordOptions ParseOptions(const std::vector<std::string>& args, char separator) {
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
    const bool isFlag = name == "force" || (panel != nullptr && panel->Kind == TKind::Flag);
    const bool known = panel != nullptr || name == "force" || name == "cycles" ||
                       name == "every" || name == "output" || name == "seed";
    if (!known) throw EUsageError("неизвестный параметр «" + arg + "» (список параметров: --help)");
    if (isFlag) {
      if (inlineValue) throw EUsageError("параметр --" + name + " не принимает значения");
    } else if (!inlineValue) {
      if (i + 1 >= args.size()) throw EUsageError("параметру --" + name + " нужно значение");
      inlineValue = args[++i];
    }

    if (name == "force") {
      options.Force = true;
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
          options.Edits[panel->Control] = RealText(name, *inlineValue, separator);
          break;
        case TKind::Int:
          try {
            DravikBase::TextToInt(*inlineValue);
          } catch (const DravikBase::EConvertError& error) {
            throw EUsageError("--" + name + ": " + error.what());
          }
          options.Edits[panel->Control] = *inlineValue;
          break;
        case TKind::Choice:
          options.Items[panel->Control] = ChoiceIndex(*panel, *inlineValue);
          break;
        case TKind::Flag:
          options.Checks[panel->Control] = true;
          break;
      }
    }
  }

  if (options.Output.empty()) throw EUsageError("не указан файл записи: --output ФАЙЛ");
  const std::int64_t rows = options.Cycles / options.Every;
  if (rows == 0) {
    throw EUsageError("--every " + std::to_string(options.Every) + " больше, чем --cycles " +
                      std::to_string(options.Cycles) + ": не будет ни одной строки");
  }
  if (rows > MaxRecordRows) {
    throw EUsageError("строк получится " + std::to_string(rows) + ", а вкладка построения " +
                      "прочтёт не больше " + std::to_string(MaxRecordRows) +
                      "; увеличьте --every");
  }
  return options;
}

std::string HelpText(char separator) {
  const TRecordOptions defaults = DefaultOptions(separator);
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

  constexpr std::size_t Column = 28;
  const auto line = [&out](const std::string& left, std::string_view caption) {
    const std::size_t length = Utf8Length(left);
    out << "  " << left << std::string(length < Column ? Column - length : 1, ' ') << caption
        << "\n";
  };
  const auto more = [&out](std::string_view text) {
    out << std::string(Column + 2, ' ') << text << "\n";
  };

  out << "\nНачальные параметры:\n";
  for (const TPanelOption& option : PanelOptions) {
    if (option.Name == FirstModelOption) out << "\nПараметры модели:\n";
    const std::string name = "--" + std::string(option.Name);
    switch (option.Kind) {
      case TKind::Real:
      case TKind::Int:
        line(name + (option.Kind == TKind::Real ? " ЧИСЛО" : " ЦЕЛОЕ"),
             std::string(option.Caption) + " (по умолчанию " + defaults.Edits.at(option.Control) +
                 ")");
        break;
      case TKind::Choice: {
        const auto selected = static_cast<std::size_t>(option.Default[0] - '0');
        line(name + " ВИД", std::string(option.Caption) + " (по умолчанию " +
                                std::string(option.Choices[selected]) + "):");
        for (std::size_t i = 0; i < option.Choices.size() && !option.Choices[i].empty(); ++i) {
          std::string item = "  " + std::string(option.Choices[i]) + " (" + std::to_string(i) + ")";
          item.append(item.size() < 18 ? 18 - item.size() : 1, ' ');
          more(item + std::string(option.ChoiceCaptions[i]));
        }
        break;
      }
      case TKind::Flag:
        line(name, std::string(option.Caption) + " (по умолчанию нет)");
        break;
    }
  }

  const TRecordOptions run;
  out << "\nЗапись:\n";
  line("-o, --output ФАЙЛ", "файл записи, обязателен");
  line("--cycles N", "сколько циклов считать (по умолчанию " + std::to_string(run.Cycles) + ")");
  line("--every K", "строка на каждые K циклов (по умолчанию " + std::to_string(run.Every) + ")");
  line("--seed S", "зерно генератора случайных чисел, 0..2^64-1; с тем же");
  more("S файл повторяется байт в байт (по умолчанию от часов)");
  line("-f, --force", "перезаписать существующий файл");
  line("-h, --help", "эта справка");
  out << "\n"
         "Строки пишутся в файл без имени в папке ФАЙЛа (где файловая система\n"
         "такого не умеет, во временный «ФАЙЛ.XXXXXX.part» рядом), и он получает\n"
         "своё имя, только когда записан весь; при ошибке или прерывании (Ctrl-C)\n"
         "файла нет. --force заменяет только обычный файл; символьная ссылка\n"
         "остаётся ссылкой, а заменяется файл, на который она указывает.\n"
         "Шаг по времени и шаг подсчета поверхности — только больше нуля.\n"
         "Ошибка вычислений (например, деление на ноль в показателе) прерывает\n"
         "расчёт, как и в окне программы. Прогресс выводится в стандартный поток\n"
         "ошибок, когда это терминал; в конце там же — число строк и зерно.\n";
  return out.str();
}

}  // namespace DravikRecord
