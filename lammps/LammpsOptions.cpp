#include "lammps/LammpsOptions.h"

#include <cmath>
#include <sstream>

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

TLammpsOptions ParseLammpsOptions(const std::vector<std::string>& args, char separator) {
  TLammpsOptions options;
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      options.Help = true;
      return options;
    }
    if (arg == "--cutoff") {
      if (i + 1 >= args.size()) throw EUsageError("параметру --cutoff нужно значение");
      options.Cutoff = CutoffValue(args[++i], separator);
    } else if (arg.rfind("--cutoff=", 0) == 0) {
      options.Cutoff = CutoffValue(arg.substr(9), separator);
    } else {
      rest.push_back(arg);
    }
  }
  options.Run = DravikRecord::ParseOptions(rest, separator, "не указана папка: -o ПАПКА");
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
  out << "\nОпыт:\n"
         "  -o, --output ПАПКА          папка, обязательна (создаётся)\n"
         "  --cycles N                  циклов программы; LAMMPS делает N - 1 шагов\n"
         "                              (первый цикл программы идёт с шагом 0)\n"
         "  --every K                   строка энергий LAMMPS каждые K шагов\n"
         "  --seed S                    зерно старта (по умолчанию от часов)\n"
         "  --cutoff R                  обрезка lj/cut в единицах r0 (по умолчанию\n"
         "                              за диагональю сосуда: без обрезки)\n"
         "  -f, --force                 перезаписать файлы в папке\n"
         "  -h, --help                  эта справка\n";
  return out.str();
}

}  // namespace DravikLammps
