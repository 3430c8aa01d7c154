#include "lammps/LammpsOptions.h"

#include <cmath>
#include <iterator>
#include <sstream>
#include <utility>

#include "lammps/LammpsDeck.h"

namespace DravikLammps {

namespace {

/// The cut-off: a real as the recorder reads its reals, and positive.
long double CutoffValue(const std::string& text, char separator) {
  const long double value = DravikRecord::RealValue("cutoff", text, separator);
  if (!(value > 0) || !std::isfinite(value)) {
    throw EUsageError("--cutoff: нужно положительное число (в единицах r0), а не «" + text + "»");
  }
  return value;
}

}  // namespace

namespace {

using TLammpsOption = DravikRecord::TOption<TLammpsOptions>;

/// One of the recorder's options, taken into the deck's run.
TLammpsOption RunOption(DravikRecord::TRecordOption row) {
  return DravikRecord::WithinPart(&TLammpsOptions::Run, std::move(row));
}

/// dravik-lammps's options: the panels', then the experiment's in the order
/// of --help. The recorder's --stop-on-escape and --stop-on-warning are
/// taken, and change nothing in a deck; --help does not list them.
std::vector<TLammpsOption> LammpsOptionTable() {
  std::vector<TLammpsOption> table;
  for (DravikRecord::TRecordOption& row : DravikRecord::PanelOptions())
    table.push_back(RunOption(std::move(row)));
  std::vector<TLammpsOption> own = {
      RunOption(DravikRecord::OutputOption("ПАПКА", {"папка, обязательна (создаётся)"})),
      RunOption(DravikRecord::CyclesOption({"циклов программы; LAMMPS делает N - 1 шагов",
                                            "(первый цикл программы идёт с шагом 0)"})),
      RunOption(DravikRecord::EveryOption({"строка энергий LAMMPS каждые K шагов"})),
      RunOption(DravikRecord::SeedOption({"зерно старта (по умолчанию от часов)"})),
      {.Name = "cutoff",
       .Kind = DravikRecord::TValueKind::Real,
       .Value = "R",
       .Help = {"обрезка lj/cut в единицах r0 (по умолчанию", "за диагональю сосуда: без обрезки)"},
       .Set = [](TLammpsOptions& options, const std::string& text,
                 char separator) { options.Cutoff = CutoffValue(text, separator); }},
      RunOption(DravikRecord::ForceOption({"перезаписать файлы в папке"})),
      RunOption(DravikRecord::StopOnEscapeOption({})),
      RunOption(DravikRecord::StopOnWarningOption({})),
      DravikRecord::HelpOption<TLammpsOptions>(),
  };
  std::move(own.begin(), own.end(), std::back_inserter(table));
  return table;
}

}  // namespace

TLammpsOptions ParseLammpsOptions(const std::vector<std::string>& args, char separator) {
  TLammpsOptions options;
  options.Run = DravikRecord::DefaultOptions(separator);
  DravikRecord::ParseArguments(LammpsOptionTable(), args, separator, options);
  if (!options.Help) DravikRecord::CheckRecording(options.Run, "не указана папка: -o ПАПКА");
  // The deck keeps the fixed square vessel: the movable lid has no
  // counterpart in it, and a deck without it would be another experiment.
  if (!options.Help && options.Run.Panels.Checked(DravikBase::TControl::ViewStartLidCheckBox)) {
    throw DravikRecord::EUsageError(
        "--lid: подвижная крышка в колоду LAMMPS не переносится (колода моделирует закрытый "
        "квадратный сосуд); уберите --lid");
  }
  return options;
}

std::string LammpsHelpText(char separator) {
  std::ostringstream out;
  out << "Использование: dravik-lammps -o ПАПКА [параметры]\n"
         "\n"
         "Пишет в ПАПКУ тот же опыт для LAMMPS: входной файл "
      << LammpsScriptName << " и файл данных\n"
      << LammpsDataName
      << " со стартом программы (положения и скорости молекул при\n"
         "том же зерне). Единицы LJ: sigma = r0, epsilon = U0/4, масса M; пара lj/cut,\n"
         "двумерный сосуд с упругими стенками, схема Верле с базовым шагом, вывод\n"
         "энергий. Больше "
      << LammpsDataMaxMolecules
      << " молекул программа не расставляет сама: блок и скорости\n"
         "по тому же правилу строит LAMMPS. Что не переносится (нагрев стенками,\n"
         "другие шаги и схемы, жидкость и газ, поверхность), сказано в файле.\n"
         "\n"
         "Запуск: cd ПАПКА && lmp -in "
      << LammpsScriptName << "  или  mpirun -np 8 lmp -in " << LammpsScriptName << "\n";
  out << DravikRecord::PanelOptionsHelp(separator);
  out << "\nОпыт:\n";
  DravikRecord::OptionsHelp(out, LammpsOptionTable());
  return out.str();
}

}  // namespace DravikLammps
