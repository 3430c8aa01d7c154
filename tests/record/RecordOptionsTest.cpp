/*
 * Feeds command lines to ParseOptions and checks where each value lands: in the panel maps, keyed
 * by control, or in the run's own fields. The defaults go further, through a THeadlessWindow and a
 * TRunController into the model's globals, which have to be reset before each pass. Faulty lines
 * must throw EUsageError with a text that names the fault. The options found in the help text are
 * then parsed in turn, which ties help, parser and panel controls together.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "model/DravikCore.h"
#include "record/HeadlessWindow.h"
#include "record/RecordOptions.h"
#include "run/RunController.h"

namespace {

using namespace DravikRecord;
using DravikBase::TControl;

// A line with no output file is refused, so one is supplied here. It goes in front, where it
// cannot come between a case's option and its value.
std::vector<std::string> WithOutput(std::vector<std::string> args) {
  args.insert(args.begin(), {"-o", "out.rec"});
  return args;
}

// Without options the run takes in what the window opens with, in either
// locale: the defaults' decimal commas follow the locale's separator.
TEST(RecordOptions, DefaultsAreTheOpeningWindowsValues) {
  for (char separator : {',', '.'}) {
    SCOPED_TRACE(std::string("separator ") + separator);
    // The model's values are globals that outlive a pass; without the reset, the second separator
    // could pass on what the first one left behind.
    DravikCore::ResetModel();
    const TRecordOptions options = ParseOptions(WithOutput({}), separator);
    THeadlessWindow window(options, separator, 1);
    // This call carries the window's texts into the DravikCore globals checked below. The
    // controller is a temporary, gone at the end of the statement, while the window is still
    // needed for the checks on its controls.
    DravikRun::TRunController(window).ReadParameters();
    using namespace DravikCore;
    // The L suffix matters: the comparisons are exact, and where long double is wider than double,
    // 3e-6 and 3e-6L are different numbers. A default that passed through a double on its way
    // would fail here.
    EXPECT_EQ(ConstL, 3e-6L);
    EXPECT_EQ(ConstR0, 4e-8L);
    EXPECT_EQ(ConstC, 1.125L);
    EXPECT_EQ(ConstQ, 1e-7L);
    EXPECT_EQ(ConstM, 2.1587e-22L);
    EXPECT_EQ(ConstU0, 2.7613e-14L);
    EXPECT_EQ(ConstK, 1.3806e-16L);
    EXPECT_EQ(ConstN, 1000);
    EXPECT_EQ(SquareCount, 30);
    EXPECT_EQ(StartStepKindParam, 1.0L);
    EXPECT_EQ(StartDeltaTime, 1e-13L);
    EXPECT_EQ(StartFullEk, 0.2L);
    EXPECT_EQ(StartDeltaEk, 0.0L);
    EXPECT_EQ(StartMaxEl, 0.0L);
    EXPECT_EQ(StartFormKind, 1);                                         // "Буква П"
    EXPECT_EQ(StartStepKind, 0);                                         // "Базовый"
    EXPECT_EQ(window.ItemIndex(TControl::ViewStartMethodKindGroup), 0);  // Verlet
    EXPECT_FALSE(window.Checked(TControl::ViewStartDeltaTimeCheckBox));
    EXPECT_EQ(options.Cycles, 1000);
    EXPECT_EQ(options.Every, 1);
    // An absent seed is kept apart from any number, so that it cannot be mistaken for a given seed
    // of 0.
    EXPECT_FALSE(options.Seed.has_value());
    EXPECT_FALSE(options.Force);
  }
}

// One string stands for three kinds of value; which panel map holds the control decides how it is
// compared.
struct TParseCase {
  const char* name;
  std::vector<std::string> args;
  char separator;
  TControl control;
  std::string text;  // an edit's text, or a choice's index, or "1" for a ticked box
};

// A point is turned into the locale's separator before the text is stored, so "0.01" becomes
// "0,01" under a comma. Blanks around a number stay, and "-0.5" after an option is its value, not
// another option.
TEST(RecordOptions, ValuesReachTheirControls) {
  const TParseCase cases[] = {
      {"comma in a comma locale",
       {"--delta-ek", "0,01"},
       ',',
       TControl::ViewStartDeltaEkEdit,
       "0,01"},
      {"point in a comma locale",
       {"--delta-ek", "0.01"},
       ',',
       TControl::ViewStartDeltaEkEdit,
       "0,01"},
      {"point in a point locale", {"--max-el=1.5"}, '.', TControl::ViewStartMaxElEdit, "1.5"},
      {"negative value", {"--delta-ek", "-0.5"}, '.', TControl::ViewStartDeltaEkEdit, "-0.5"},
      {"blanks kept", {"--size", " 3e-6 "}, '.', TControl::ViewConstLEdit, " 3e-6 "},
      {"integer", {"--molecules", "60"}, ',', TControl::ViewConstNEdit, "60"},
      {"last one wins", {"--r0", "1", "--r0", "2"}, '.', TControl::ViewConstR0Edit, "2"},
      {"choice by word", {"--shape", "rectangle"}, '.', TControl::ViewStartFormKindGroup, "0"},
      {"choice by index", {"--scheme", "2"}, '.', TControl::ViewStartMethodKindGroup, "2"},
      {"runge-kutta", {"--scheme=runge-kutta"}, '.', TControl::ViewStartMethodKindGroup, "1"},
      {"heuristic", {"--step-policy", "heuristic"}, '.', TControl::ViewStartStepKindGroup, "2"},
      {"limiter", {"--limit-step"}, '.', TControl::ViewStartDeltaTimeCheckBox, "1"},
  };
  for (const TParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TRecordOptions options = ParseOptions(WithOutput(c.args), c.separator);
    // The maps are tried in turn: edits, items, then checks. A control found in none of them makes
    // the last at() throw, which fails the test.
    if (options.Panels.Edits.count(c.control)) {
      EXPECT_EQ(options.Panels.Edits.at(c.control), c.text);
    } else if (options.Panels.Items.count(c.control)) {
      EXPECT_EQ(std::to_string(options.Panels.Items.at(c.control)), c.text);
    } else {
      EXPECT_EQ(options.Panels.Checks.at(c.control) ? "1" : "0", c.text);
    }
  }

  // These options fill fields of the result rather than panel maps, so they are checked apart. The
  // seed is 2^64 - 1, the largest a 64-bit unsigned number holds; reading it as a signed or
  // floating value would not give it back.
  const TRecordOptions run = ParseOptions({"--cycles", "20000", "--every=10", "--output", "x.rec",
                                           "--seed", "18446744073709551615", "-f"},
                                          ',');
  EXPECT_EQ(run.Cycles, 20000);
  EXPECT_EQ(run.Every, 10);
  EXPECT_EQ(run.Output, "x.rec");
  EXPECT_EQ(run.Seed, 18446744073709551615u);
  EXPECT_TRUE(run.Force);
}

// Separators are not symmetric: a comma is refused in a point locale, while a point is taken in
// either. A refused number is quoted as typed, so "1.3.1" keeps its points under a comma. Limits
// are tried from just outside: 0 cycles, a seed of 2^64, and 11 for --every with 10 cycles. Short
// options do not combine, so "-fo" is refused whole.
TEST(RecordOptions, BadCommandLinesAreRefusedByName) {
  const struct {
    std::vector<std::string> args;
    char separator;
    const char* message;
  } cases[] = {
      {{"-o", "a", "--heat", "1"}, '.', "неизвестный параметр «--heat»"},
      {{"-o", "a", "extra"}, '.', "лишний аргумент «extra»"},
      {{"-o", "a", "--cycles"}, '.', "параметру --cycles нужно значение"},
      {{"-o", "a", "--force=yes"}, '.', "параметр --force не принимает значения"},
      {{"-o", "a", "--lattice", "1,3"},
       '.',
       "--lattice: '1,3' is not a valid floating point value"},
      {{"-o", "a", "--lattice", "1.3.1"},
       ',',
       "--lattice: '1.3.1' is not a valid floating point value"},
      {{"-o", "a", "--u0", "1e5000"}, '.', "--u0: '1e5000' is not a valid floating point value"},
      {{"-o", "a", "--molecules", "1.5"}, '.', "--molecules: '1.5' is not a valid integer value"},
      {{"-o", "a", "--shape", "circle"}, '.', "--shape: «circle» — не из списка"},
      {{"-o", "a", "--scheme", "3"}, '.', "--scheme: «3» — не из списка"},
      {{"-o", "a", "--cycles", "0"}, '.', "--cycles: нужно целое число не меньше 1"},
      {{"-o", "a", "--every", "x"}, '.', "--every: 'x' is not a valid integer value"},
      {{"-o", "a", "--seed", "-1"}, '.', "--seed: «-1» — не целое число"},
      {{"-o", "a", "--seed", "18446744073709551616"}, '.', "--seed: «18446744073709551616»"},
      {{"-o", "a", "--cycles", "10", "--every", "11"}, '.', "--every 11 больше, чем --cycles 10"},
      {{"-o", "a", "--cycles", "2147483647"}, '.', "прочтёт не больше 143165576"},
      {{"--cycles", "10"}, '.', "не указан файл записи"},
      {{"--output="}, '.', "--output: пустое имя файла"},
      {{"-o", "a", "-x"}, '.', "лишний аргумент «-x»"},
      {{"-o", "a", "-fo"}, '.', "лишний аргумент «-fo»"},
      {{"-o", "a", "--help=1"}, '.', "неизвестный параметр «--help=1»"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Reaching the line after the call means the bad line was accepted. That failure is not fatal,
    // so the remaining cases still run; an exception of another type is not caught here and ends
    // the test.
    try {
      ParseOptions(c.args, c.separator);
      ADD_FAILURE() << "accepted";
    } catch (const EUsageError& error) {
      // A case gives only the telling part of its message, hence a search and not an equality.
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
  // -h or --help anywhere is all that is read, faults or none.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--heat", "-h"}, {"--cycles", "0", "--help", "extra"}})
    EXPECT_TRUE(ParseOptions(args, '.').Help) << args.front();
  // The largest row count the reader can count is accepted.
  EXPECT_NO_THROW(ParseOptions({"-o", "a", "--cycles", std::to_string(MaxRecordRows)}, '.'));
}

// Help and parser list the same options: every option the help names is
// accepted, and every panel control is reachable through one.
TEST(RecordOptions, HelpNamesEveryOptionAndItsDefault) {
  // The help, the defaults and the parser below must share one separator, as the texts of their
  // numbers are compared.
  const std::string help = HelpText(',');
  // Group 1 is the option's name, group 2 the placeholder for its value with the blank before it,
  // which is why the kinds below are compared with a leading blank. A flag has no placeholder and
  // leaves group 2 empty.
  const std::regex option(
      R"((?:^|\s)(--[a-z0-9-]+)( ЧИСЛО| ЦЕЛОЕ| ВИД| N| K| S| ФАЙЛ| CSV| XLSX| ЗАПИСЬ| РАЗД)?)");
  std::set<TControl> reached;
  std::set<std::string> named;
  const TRecordOptions defaults = DefaultOptions(',');
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
       it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1];
    const std::string kind = (*it)[2];
    // Help ends the reading of a line whatever else is on it, so trying it here would prove
    // nothing about the other options. It is also left out of the count below.
    if (name == "--help") continue;
    named.insert(name);
    // A choice is tried with its first two items, one of which is not the
    // default; every other value with a text no default has.
    for (const char* value : {"0", "1"}) {
      // The output comes first so that the line is complete; when the option tried is --output
      // itself, the later value wins.
      std::vector<std::string> args = {"-o", "a", name};
      if (kind == " ВИД")
        args.push_back(value);
      else if (kind == " РАЗД")  // a separator, for a CSV
        args.insert(args.end(), {";", "--csv", "b"});
      else if (!kind.empty())
        args.push_back("2");
      TRecordOptions parsed;
      // Fatal, because after a refusal there would be no parsed values to compare; the name shows
      // which option the parser does not take.
      ASSERT_NO_THROW(parsed = ParseOptions(args, ',')) << name;
      // Only a control whose value differs from its default counts as reached. A choice that opens
      // on item 1 is caught by the pass with "0", and one that opens on item 0 by the pass with
      // "1".
      for (const auto& [control, text] : parsed.Panels.Edits)
        if (text != defaults.Panels.Edits.at(control)) reached.insert(control);
      for (const auto& [control, index] : parsed.Panels.Items)
        if (index != defaults.Panels.Items.at(control)) reached.insert(control);
      for (const auto& [control, checked] : parsed.Panels.Checks)
        if (checked != defaults.Panels.Checks.at(control)) reached.insert(control);
    }
  }
  // 20 panel controls; output, cycles, every, seed, force, csv, to-csv,
  // csv-separator, xlsx, to-xlsx, table, stop-on-escape, stop-on-warning.
  EXPECT_EQ(named.size(), 33u);
  // Every edit, group and box of the start and model panels (all but the
  // display group) has its option.
  EXPECT_EQ(reached.size(), 20u);
  // The help shows a default as it would be typed: a number with the locale's comma, a choice by
  // its word and not its index. The text is the field's own, so 0.2 appears as 2e-1.
  for (const char* shown : {"(по умолчанию 1,125)", "(по умолчанию 2,7613e-14)",
                            "(по умолчанию 2e-1)", "(по умолчанию letter-p)", "(по умолчанию base)",
                            "(по умолчанию verlet)", "(по умолчанию 1000)"}) {
    EXPECT_NE(help.find(shown), std::string::npos) << shown;
  }
}

}  // namespace
