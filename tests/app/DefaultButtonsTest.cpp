// The three "По умолчанию" buttons: what each sets, and what it leaves alone.
#include "tests/app/AppTestSupport.h"

namespace DravikAppTest {
namespace {

// Checks the three default buttons by filling the controls with values that no button writes,
// clicking one button through the window, and reading the controls back by object name. The name
// arrays let the filling step and the later checks walk the same groups of controls, while radio
// groups, check boxes and colour lists are read by index or state. The fixture builds a new window
// for each test, so nothing carries over between tests. Within one test the order matters: fill
// first, then click, then compare.
const char* const ConstEdits[] = {"ViewConstLEdit", "ViewConstR0Edit", "ViewConstCEdit",
                                  "ViewConstQEdit", "ViewConstMEdit",  "ViewConstU0Edit",
                                  "ViewConstKEdit", "ViewConstNEdit"};
const char* const StartEdits[] = {"ViewStartFullEkEdit", "ViewStartDeltaEkEdit",
                                  "ViewStartMaxElEdit", "ViewStartDeltaTimeEdit",
                                  "ViewStartStepKindEdit"};
const char* const ColorBoxes[] = {"ViewSystemBackColorEdit", "ViewSystemPhase1ColorEdit",
                                  "ViewSystemPhase2ColorEdit", "ViewSystemSquareColorEdit"};
const char* const Groups[] = {"ViewStartFormKindGroup", "ViewStartStepKindGroup",
                              "ViewStartMethodKindGroup"};
const char* const CheckBoxes[] = {"ViewStartDeltaTimeCheckBox", "ViewStartSquareCheckBox",
                                  "ViewStartCenterCheckBox"};

class DefaultsTest : public TFormTest {
 protected:
  /// Every control of the three group boxes away from both its opening and
  /// its default value.
  void Scramble() {
    // No button's expected text is "x", so an edit still reading "x" after a click was not
    // written, and one that changed was.
    for (const char* edit : ConstEdits) SetText(edit, "x");
    for (const char* edit : StartEdits) SetText(edit, "x");
    SetText("ViewSystemRdEdit", "x");
    // Index -1 leaves the group with no choice; the start defaults are 1, 1 and 0, so any of these
    // found later must come from the button.
    for (const char* group : Groups) Find<TRadioGroup>(group)->SetItemIndex(-1);
    // Check boxes have only two states, so the first two are set opposite to the start defaults,
    // which clear the time box and check the area box.
    Find<QCheckBox>("ViewStartDeltaTimeCheckBox")->setChecked(true);
    Find<QCheckBox>("ViewStartSquareCheckBox")->setChecked(false);
    Find<QCheckBox>("ViewStartCenterCheckBox")->setChecked(false);
    // None of the four boxes is left at entry 0, the one the display defaults select; 21 is the
    // last of the 22 entries.
    Find<TDropDownBox>("ViewSystemBackColorEdit")->SetItemIndex(5);
    Find<TDropDownBox>("ViewSystemPhase1ColorEdit")->SetItemIndex(21);
    // Typed over: no entry selected.
    Find<TDropDownBox>("ViewSystemPhase2ColorEdit")->setEditText("Малиновый");
    Find<TDropDownBox>("ViewSystemSquareColorEdit")->SetItemIndex(1);
  }

  // The parameter is a reference to an array of exactly five names, so StartEdits fits and the
  // eight-name ConstEdits would not compile.
  void ExpectUntouched(const char* const (&names)[5]) {
    for (const char* name : names) EXPECT_EQ(Text(name), "x") << name;
  }
};

TEST_F(DefaultsTest, ModelDefaultsSetTheEightModelTextsOnly) {
  Scramble();
  Click("ViewConstDefaultButton");
  // Fractions carry a comma because the fixture builds the window with ',' as its decimal
  // separator.
  const std::pair<const char*, const char*> expected[] = {
      {"ViewConstLEdit", "3e-6"},       {"ViewConstR0Edit", "4e-8"},
      {"ViewConstCEdit", "1,3"},        {"ViewConstQEdit", "1e-7"},
      {"ViewConstMEdit", "2,1587e-22"}, {"ViewConstU0Edit", "2,7613e-14"},
      {"ViewConstKEdit", "1,3806e-16"}, {"ViewConstNEdit", "1000"}};
  for (const auto& [edit, text] : expected) EXPECT_EQ(Text(edit), text) << edit;
  ExpectUntouched(StartEdits);
  EXPECT_EQ(Text("ViewSystemRdEdit"), "x");
  EXPECT_EQ(Find<TRadioGroup>("ViewStartStepKindGroup")->ItemIndex(), -1);
  EXPECT_FALSE(Find<QCheckBox>("ViewStartSquareCheckBox")->isChecked());
}

TEST_F(DefaultsTest, StartDefaultsIncludeTheAreaBoxButNotTheCentreBox) {
  // Both states are needed: with the box cleared alone, a button that clears it would pass
  // unnoticed, and with it checked alone, one that checks it would.
  for (const bool centre : {false, true}) {
    SCOPED_TRACE(centre ? "centre box checked" : "centre box cleared");
    Scramble();
    // This has to follow Scramble, which clears the box on every pass.
    Find<QCheckBox>("ViewStartCenterCheckBox")->setChecked(centre);
    Click("ViewStartDefaultButton");
    const std::pair<const char*, const char*> texts[] = {{"ViewStartFullEkEdit", "1e-2"},
                                                         {"ViewStartDeltaEkEdit", "0"},
                                                         {"ViewStartMaxElEdit", "0"},
                                                         {"ViewStartDeltaTimeEdit", "1e-13"},
                                                         {"ViewStartStepKindEdit", "1"}};
    for (const auto& [edit, text] : texts) EXPECT_EQ(Text(edit), text) << edit;
    EXPECT_EQ(Find<TRadioGroup>("ViewStartFormKindGroup")->ItemIndex(), 1);
    EXPECT_EQ(Find<TRadioGroup>("ViewStartStepKindGroup")->ItemIndex(), 1);
    EXPECT_EQ(Find<TRadioGroup>("ViewStartMethodKindGroup")->ItemIndex(), 0);
    EXPECT_FALSE(Find<QCheckBox>("ViewStartDeltaTimeCheckBox")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("ViewStartSquareCheckBox")->isChecked());
    EXPECT_EQ(Find<QCheckBox>("ViewStartCenterCheckBox")->isChecked(), centre);
    // The other groups are not touched.
    EXPECT_EQ(Text("ViewConstCEdit"), "x");
    EXPECT_EQ(Text("ViewSystemRdEdit"), "x");
    EXPECT_EQ(Find<TDropDownBox>("ViewSystemBackColorEdit")->ItemIndex(), 5);
  }
}

TEST_F(DefaultsTest, DisplayDefaultsSelectEntryZeroAndLeaveBothCheckBoxes) {
  Scramble();
  Click("ViewSystemDefaultButton");
  EXPECT_EQ(Text("ViewSystemRdEdit"), "2");
  // Index and caption are both compared, so text typed into the second phase's box by Scramble
  // cannot survive behind a correct index.
  for (const char* box : ColorBoxes) {
    EXPECT_EQ(Find<TDropDownBox>(box)->ItemIndex(), 0) << box;
    EXPECT_EQ(Find<TDropDownBox>(box)->currentText(), "По умолчанию") << box;
  }
  // These three states are the ones Scramble left, not defaults.
  EXPECT_FALSE(Find<QCheckBox>("ViewStartSquareCheckBox")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("ViewStartCenterCheckBox")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("ViewStartDeltaTimeCheckBox")->isChecked());
  ExpectUntouched(StartEdits);
  EXPECT_EQ(Text("ViewConstLEdit"), "x");
}

// The buttons are pressed in turn on an unscrambled window and read only afterwards, so a later
// button overwriting an earlier one's result would show here.
TEST_F(DefaultsTest, OpeningValuesAndDefaultsDifferInThreePlaces) {
  Click("ViewConstDefaultButton");
  Click("ViewStartDefaultButton");
  Click("ViewSystemDefaultButton");
  EXPECT_EQ(Text("ViewConstCEdit"), "1,3");
  EXPECT_EQ(Text("ViewStartFullEkEdit"), "1e-2");
  EXPECT_EQ(Find<TRadioGroup>("ViewStartStepKindGroup")->ItemIndex(), 1);
  // Ties index 1 to its caption, so reordering the group's items fails even though the index still
  // matches.
  EXPECT_EQ(Find<TRadioGroup>("ViewStartStepKindGroup")->Item(1)->text(), "Адаптивный");
}

TEST_F(DefaultsTest, DefaultButtonsHaveNeitherKeyboardRole) {
  for (const char* name :
       {"ViewStartDefaultButton", "ViewConstDefaultButton", "ViewSystemDefaultButton"}) {
    auto* button = Find<TBitBtn>(name);
    EXPECT_FALSE(button->IsDefault()) << name;
    EXPECT_FALSE(button->IsCancel()) << name;
    EXPECT_FALSE(button->icon().isNull()) << name;
  }
}

/// A typed-over colour box or axis selector reports no entry; picking an
/// entry again selects it.
TEST_F(DefaultsTest, TypingOverADropDownListSelectsNoEntry) {
  auto* box = Find<TDropDownBox>("ViewSystemBackColorEdit");
  ASSERT_EQ(box->count(), 22);
  EXPECT_EQ(box->itemText(21), "Фоновый");
  box->setFocus();
  // Selecting everything makes the typed keys replace the current caption instead of being
  // inserted into it.
  box->lineEdit()->selectAll();
  QTest::keyClicks(box->lineEdit(), "olive drab");
  // QComboBox keeps its own current index while its text is edited, so ItemIndex must not simply
  // report that stale selection.
  EXPECT_EQ(box->ItemIndex(), -1);
  EXPECT_EQ(box->count(), 22);  // typed text never becomes an entry
  box->SetItemIndex(3);
  EXPECT_EQ(box->ItemIndex(), 3);
  EXPECT_EQ(box->currentText(), "Зеленый");
}

}  // namespace
}  // namespace DravikAppTest
