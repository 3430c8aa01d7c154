// The manual page and --help name the same options.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "record/RecordOptions.h"

namespace {

/// Every long option ("--name") in `text`, with the manual's escaped
/// hyphens ("\-") read as hyphens.
std::set<std::string> LongOptions(std::string text) {
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  std::set<std::string> names;
  const std::regex option(R"(--[a-z0-9][a-z0-9-]*)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
       it != std::sregex_iterator(); ++it)
    names.insert(it->str());
  return names;
}

TEST(ManualTest, TheManualPageAndTheHelpNameTheSameOptions) {
  std::ifstream file(DRAVIK_RECORD_MANUAL);
  ASSERT_TRUE(file) << DRAVIK_RECORD_MANUAL;
  std::ostringstream manual;
  manual << file.rdbuf();

  const std::set<std::string> inHelp = LongOptions(DravikRecord::HelpText('.'));
  const std::set<std::string> inManual = LongOptions(manual.str());
  ASSERT_GT(inHelp.size(), 20u);
  for (const auto& name : inHelp)
    EXPECT_TRUE(inManual.count(name)) << name << " is missing from the manual";
  for (const auto& name : inManual) EXPECT_TRUE(inHelp.count(name)) << name << " is not in --help";
}

}  // namespace
