// Each command's manual page and its --help name the same options.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "lammps/LammpsDeck.h"
#include "record/RecordOptions.h"

namespace {

/// Every long option ("--name") in `text`, with the manual's escaped
/// hyphens ("\-") read as hyphens.
std::set<std::string> LongOptions(std::string text) {
  // The manual writes "\-\-to\-csv" for "--to-csv"; until the backslashes are gone, the pattern
  // below finds no two hyphens side by side.
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  std::set<std::string> names;
  // A letter or digit must follow the two hyphens, so a bare "--" is no option. The match stops at
  // "=" or a blank: "--every=10" gives "--every".
  const std::regex option(R"(--[a-z0-9][a-z0-9-]*)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
       it != std::sregex_iterator(); ++it)
    names.insert(it->str());
  return names;
}

struct TManualCase {
  const char* Name;
  const char* Manual;
  std::string (*Help)(char separator);
};

// GoogleTest finds this overload through the argument's namespace and prints the name in place of
// the struct's raw bytes.
void PrintTo(const TManualCase& command, std::ostream* out) { *out << command.Name; }

class ManualTest : public testing::TestWithParam<TManualCase> {};

TEST_P(ManualTest, TheManualPageAndTheHelpNameTheSameOptions) {
  const TManualCase& command = GetParam();
  std::ifstream file(command.Manual);
  // Fatal, since an unopened page would read as empty and report each option of the help as
  // missing.
  ASSERT_TRUE(file) << command.Manual;
  std::ostringstream manual;
  manual << file.rdbuf();

  const std::set<std::string> inHelp = LongOptions(command.Help('.'));
  const std::set<std::string> inManual = LongOptions(manual.str());
  // Two empty sets would agree with each other, so a floor on the count keeps the comparison from
  // passing on nothing.
  ASSERT_GT(inHelp.size(), 20u);
  for (const auto& name : inHelp)
    EXPECT_TRUE(inManual.count(name)) << name << " is missing from " << command.Manual;
  for (const auto& name : inManual) EXPECT_TRUE(inHelp.count(name)) << name << " is not in --help";
}

// The last argument turns Name into the test's suffix, so each Name must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Commands, ManualTest,
    testing::Values(TManualCase{"DravikRecord", DRAVIK_RECORD_MANUAL, DravikRecord::HelpText},
                    TManualCase{"DravikLammps", DRAVIK_LAMMPS_MANUAL,
                                DravikLammps::LammpsHelpText}),
    [](const testing::TestParamInfo<TManualCase>& info) { return std::string(info.param.Name); });

}  // namespace
