// Enter and Esc: the default and cancel roles of the buttons, which follow
// the buttons' kinds, and a focused button answering Enter itself.
#include "tests/app/AppTestSupport.h"

namespace DravikAppTest {
namespace {

using DravikBase::TBitBtnKind;

class KeyboardTest : public TFormTest {
 protected:
  void Press(Qt::Key key, QWidget* focus = nullptr) {
    if (focus != nullptr) focus->setFocus();
    QWidget* target =
        QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : form.get();
    QTest::keyClick(target, key);
  }

  bool Idle() const {
    // On its own tab, which need not be the one shown.
    return Text("ViewStartButton") == "Старт" && !Find("ViewStartPanel")->isHidden() &&
           Find("ViewMainPanel")->isHidden();
  }
};

TEST(BitBtnKindTest, EachKindGivesItsGlyphAndRole) {
  const struct {
    TBitBtnKind kind;
    bool isDefault, isCancel;
  } kinds[] = {{TBitBtnKind::bkYes, true, false},
               {TBitBtnKind::bkCancel, false, true},
               {TBitBtnKind::bkNo, false, true},
               {TBitBtnKind::bkRetry, false, false}};
  for (const auto& row : kinds) {
    SCOPED_TRACE(static_cast<int>(row.kind));
    TBitBtn button("Кнопка", QIcon(), nullptr);
    button.SetKind(row.kind);
    EXPECT_EQ(button.Kind(), row.kind);
    EXPECT_EQ(button.IsDefault(), row.isDefault);
    EXPECT_EQ(button.IsCancel(), row.isCancel);
    EXPECT_FALSE(button.icon().isNull());
    // Setting the kind it has changes nothing, not even the caption.
    button.setText("Своя надпись");
    button.SetKind(row.kind);
    EXPECT_EQ(button.text(), "Своя надпись");
  }
}

TEST(BitBtnKindTest, AnotherKindReplacesGlyphCaptionAndRole) {
  TBitBtn button("Старт", QIcon(), nullptr);
  button.SetDefault(true);
  button.SetKind(TBitBtnKind::bkCancel);
  EXPECT_FALSE(button.IsDefault());
  EXPECT_TRUE(button.IsCancel());
  const qint64 cancelGlyph = button.icon().pixmap(18).cacheKey();
  button.SetKind(TBitBtnKind::bkYes);
  EXPECT_TRUE(button.IsDefault());
  EXPECT_FALSE(button.IsCancel());
  EXPECT_NE(button.icon().pixmap(18).cacheKey(), cancelGlyph);
}

TEST_F(KeyboardTest, RolesOfTheButtonsWhenTheWindowOpens) {
  EXPECT_TRUE(Find<TBitBtn>("ViewStartButton")->IsDefault());
  EXPECT_FALSE(Find<TBitBtn>("ViewStartButton")->IsCancel());
  EXPECT_FALSE(Find<TBitBtn>("ViewPauseButton")->IsDefault());
  EXPECT_TRUE(Find<TBitBtn>("ViewPauseButton")->IsCancel());
  EXPECT_TRUE(Find<TBitBtn>("PlotStartButton")->IsDefault());
  // No kind has been set before the first Start.
  EXPECT_FALSE(Find<TBitBtn>("ViewStartButton")->Kind().has_value());
  EXPECT_FALSE(Find<TBitBtn>("ViewPauseButton")->Kind().has_value());
}

TEST_F(KeyboardTest, EnterStartsEscPausesThenEscStops) {
  // A run that fails in its first cycle (a base step of 0 fails the
  // collision frequency), so that the running layout stays with no run loop
  // to hold the test.
  SetText("ViewStartDeltaTimeEdit", "0");
  Press(Qt::Key_Return, Find("ViewConstNEdit"));
  ASSERT_EQ(errors, QStringList{"Invalid floating point operation"});
  EXPECT_EQ(Text("ViewStartButton"), "Стоп");
  EXPECT_TRUE(Shown("ViewMainPanel"));

  // "Стоп" is no default button: Enter in no button does nothing.
  form->setFocus();
  Press(Qt::Key_Return);
  EXPECT_EQ(Text("ViewStartButton"), "Стоп");
  EXPECT_EQ(Text("ViewPauseButton"), "Пауза");

  // Both are cancel buttons now; Esc pauses.
  Press(Qt::Key_Escape);
  EXPECT_EQ(Text("ViewPauseButton"), "Продолжить");
  EXPECT_TRUE(form->RunController().Paused());
  EXPECT_TRUE(form->RunController().Running());

  // "Продолжить" has no role: "Стоп" is the one cancel button left.
  Press(Qt::Key_Escape);
  EXPECT_TRUE(Idle());
  EXPECT_FALSE(form->RunController().Running());
  EXPECT_FALSE(form->RunController().Paused());

  // Idle: the Pause button is hidden and nothing answers Esc.
  Press(Qt::Key_Escape, Find("ViewConstLEdit"));
  EXPECT_TRUE(Idle());
  EXPECT_EQ(errors.size(), 1);
}

TEST_F(KeyboardTest, AFocusedButtonAnswersEnterItself) {
  SetText("ViewConstCEdit", "x");
  Press(Qt::Key_Enter, Find("ViewConstDefaultButton"));
  EXPECT_EQ(Text("ViewConstCEdit"), "1,3");
  EXPECT_TRUE(Idle());
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(KeyboardTest, EnterOnThePlottingTabBuildsWhileItsSettingsAreShown) {
  auto* pages = Find<DravikApp::TPageControl>("PageControl");
  pages->SetActivePageIndex(1);
  Press(Qt::Key_Return, Find("PlotOYComboBox"));
  EXPECT_TRUE(Shown("PlotMainPanel"));
  EXPECT_FALSE(Shown("PlotStartPanel"));
  // With the plot shown the tab has no default button, and the Start button
  // of the hidden demonstration tab does not answer.
  Press(Qt::Key_Return);
  EXPECT_TRUE(Shown("PlotMainPanel"));
  EXPECT_TRUE(Idle());
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(KeyboardTest, EnterOnATabWithoutButtonsDoesNothing) {
  Find<DravikApp::TPageControl>("PageControl")->SetActivePageIndex(5);
  Press(Qt::Key_Return, Find("VersionMemo"));
  Press(Qt::Key_Escape);
  EXPECT_TRUE(Idle());
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(KeyboardTest, TabEntersARadioGroupAtItsCheckedItem) {
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  // The focus order runs ... form group, step group, limiter check box ...
  auto* group = Find<TRadioGroup>("ViewStartStepKindGroup");
  QWidget* before = Find<TRadioGroup>("ViewStartFormKindGroup")->Item(1);  // its checked item
  QWidget* after = Find("ViewStartDeltaTimeCheckBox");
  const struct {
    const char* name;
    int checked, landsOn;
  } rows[] = {{"last item checked", 2, 2}, {"middle item checked", 1, 1}, {"none checked", -1, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    group->SetItemIndex(row.checked);
    Press(Qt::Key_Tab, before);
    EXPECT_EQ(QApplication::focusWidget(), group->Item(row.landsOn)) << "Tab";
    Press(Qt::Key_Backtab, after);
    EXPECT_EQ(QApplication::focusWidget(), group->Item(row.landsOn)) << "Shift+Tab";
  }

  // An arrow key moves the check and the focus; the group is then entered
  // at the new item. A mouse press that checks nothing does not move it.
  group->SetItemIndex(2);
  Press(Qt::Key_Up, group->Item(2));
  ASSERT_EQ(group->ItemIndex(), 1);
  group->Item(0)->setFocus(Qt::MouseFocusReason);
  Press(Qt::Key_Tab, before);
  EXPECT_EQ(QApplication::focusWidget(), group->Item(1));
}

TEST_F(KeyboardTest, TabReachesTheLidsControlsAfterTheModelsFields) {
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  // The lid's box and its two fields close the model's group; Tab visits
  // them in their order and then leaves for the display's group.
  const char* const chain[] = {"ViewConstCEdit", "ViewStartLidCheckBox", "ViewStartLidMassEdit",
                               "ViewStartLidPressureEdit", "ViewSystemRdEdit"};
  Find("ViewStartLidCheckBox")->setFocus();
  Press(Qt::Key_Space);
  ASSERT_TRUE(Find<QCheckBox>("ViewStartLidCheckBox")->isChecked());
  for (std::size_t i = 0; i + 1 < std::size(chain); ++i) {
    Press(Qt::Key_Tab, Find(chain[i]));
    EXPECT_EQ(QApplication::focusWidget(), Find(chain[i + 1])) << chain[i];
  }
}

// Ctrl+Q, as the platform delivers it, closes the program as closing the
// window does (whose ending of a run from the run's loop the recording tests
// show).
TEST_F(KeyboardTest, CtrlQClosesTheProgram) {
  // A shortcut goes to the active window, as on a desktop.
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QTest::keyClick(form->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(form->Terminated());
}

}  // namespace
}  // namespace DravikAppTest
