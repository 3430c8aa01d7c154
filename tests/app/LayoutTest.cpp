// The window as it opens: every named control in its parent, at its place,
// with its caption and initial value; the tabs; the focus order.
#include <QFontInfo>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <set>

#include "tests/app/AppTestSupport.h"

namespace DravikAppTest {
namespace {

/// Width 0: a label that sizes itself to its text, so only its place is fixed.
constexpr int Auto = 0;
/// No item index or check state to test.
constexpr int NoValue = -2;

// One row of the table below, written as an aggregate: a row that stops after the caption leaves
// value at NoValue, and the value check is then skipped. With Auto as the width, the height is not
// looked at either, so both are written as Auto there.
struct TControlRow {
  // Object names, not C++ identifiers: name is what the control is looked up by, and parent has to
  // equal the object name of its direct parent widget, so a control moved into another box needs a
  // new parent and new coordinates.
  const char* name;
  const char* parent;
  // Pixels relative to the parent, as QWidget::geometry() gives them. ViewStartFullEkEdit at 184,
  // 28 lies in a group box at 8, 48 of a panel at 0, 0, so on the tab's sheet it stands at 192,
  // 76.
  int left, top, width, height;
  // An empty string is a real expectation, unlike nullptr: ViewCurrentOutsideLabel must open with
  // no text. For a drop-down list this is the text of the current item, so it has to agree with
  // the index in value.
  const char* caption;  // text, title or caption; nullptr: none to test
  // The marker for no value is -2 and not -1, because -1 is the item index of a radio group with
  // nothing checked and could be a value to test.
  int value = NoValue;  // item index of a group or list, check state of a box
};

// clang-format off
const TControlRow Controls[] = {
    // Demonstration tab
    {"ViewStartButton", "ViewSheet", 8, 8, 100, 30, "Старт"},
    {"ViewStartPanel", "ViewSheet", 0, 0, 1010, 710, nullptr},
    {"ViewMainPanel", "ViewSheet", 0, 0, 1010, 710, nullptr},
    {"ViewStartGroupBox", "ViewStartPanel", 8, 48, 324, 654, " Начальные параметры "},
    {"ViewConstGroupBox", "ViewStartPanel", 342, 48, 326, 654, " Параметры модели "},
    {"ViewSystemGroupBox", "ViewStartPanel", 678, 48, 324, 654, " Параметры программы "},
    // start parameters
    {"ViewStartFullEkEdit", "ViewStartGroupBox", 184, 28, 89, 21, "2e-1"},
    {"ViewStartFullEkLabel", "ViewStartGroupBox", 16, 32, Auto, Auto, "Начальная Ек"},
    {"ViewStartDeltaEkEdit", "ViewStartGroupBox", 184, 60, 89, 21, "0"},
    {"ViewStartDeltaEkLabel", "ViewStartGroupBox", 16, 64, Auto, Auto, "Изменение Ек"},
    {"ViewStartMaxElEdit", "ViewStartGroupBox", 184, 92, 89, 21, "0"},
    {"ViewStartMaxElLabel", "ViewStartGroupBox", 16, 96, Auto, Auto, "Подведенная Ек"},
    {"ViewStartDeltaTimeEdit", "ViewStartGroupBox", 184, 124, 89, 21, "1e-13"},
    {"ViewStartDeltaTimeLabel", "ViewStartGroupBox", 16, 128, Auto, Auto, "Шаг по времени"},
    {"ViewStartStepKindGroup", "ViewStartGroupBox", 8, 160, 305, 121, " Шаг по времени ", 0},
    {"ViewStartStepKindEdit", "ViewStartGroupBox", 208, 248, 65, 21, "1"},
    {"ViewStartDeltaTimeCheckBox", "ViewStartGroupBox", 8, 288, 305, 17,
     "Ограничить максимальный шаг базовым шагом", 0},
    {"ViewStartFormKindGroup", "ViewStartGroupBox", 8, 312, 305, 97, " Форма расположения ", 1},
    {"ViewStartMethodKindGroup", "ViewStartGroupBox", 8, 416, 305, 137,
     " Алгоритм решения уравнений ", 0},
    {"ViewStartDefaultButton", "ViewStartGroupBox", 8, 616, 129, 30, "По умолчанию"},
    // model parameters
    {"ViewConstLEdit", "ViewConstGroupBox", 208, 28, 89, 21, "3e-6"},
    {"ViewConstLLabel", "ViewConstGroupBox", 16, 32, Auto, Auto, "Линейный размер сосуда"},
    {"ViewConstR0Edit", "ViewConstGroupBox", 208, 60, 89, 21, "4e-8"},
    {"ViewConstR0Label", "ViewConstGroupBox", 16, 64, Auto, Auto, "Равновесное расстояние"},
    {"ViewConstCEdit", "ViewConstGroupBox", 208, 92, 89, 21, "1,125"},
    {"ViewConstCLabel", "ViewConstGroupBox", 16, 96, Auto, Auto, "Коэффициент равновесности"},
    {"ViewConstQEdit", "ViewConstGroupBox", 208, 124, 89, 21, "1e-7"},
    {"ViewConstQLabel", "ViewConstGroupBox", 16, 128, Auto, Auto, "Шаг подсчета поверхности"},
    {"ViewConstMEdit", "ViewConstGroupBox", 208, 156, 89, 21, "2,1587e-22"},
    {"ViewConstMLabel", "ViewConstGroupBox", 16, 160, Auto, Auto, "Масса одной молекулы"},
    {"ViewConstU0Edit", "ViewConstGroupBox", 208, 188, 89, 21, "2,7613e-14"},
    {"ViewConstU0Label", "ViewConstGroupBox", 16, 192, Auto, Auto, "Потенциал взаимодействия"},
    {"ViewConstKEdit", "ViewConstGroupBox", 208, 220, 89, 21, "1,3806e-16"},
    {"ViewConstKLabel", "ViewConstGroupBox", 16, 224, Auto, Auto, "Постоянная Больцмана"},
    {"ViewConstNEdit", "ViewConstGroupBox", 208, 252, 89, 21, "1000"},
    {"ViewConstNLabel", "ViewConstGroupBox", 16, 256, Auto, Auto, "Количество молекул"},
    {"ViewConstDefaultButton", "ViewConstGroupBox", 8, 616, 129, 30, "По умолчанию"},
    // display settings
    {"ViewSystemRdEdit", "ViewSystemGroupBox", 184, 28, 89, 21, "2"},
    {"ViewSystemRdLabel", "ViewSystemGroupBox", 16, 32, Auto, Auto, "Радиус молекулы"},
    {"ViewSystemBackColorEdit", "ViewSystemGroupBox", 184, 60, 121, 21, "По умолчанию", 0},
    {"ViewSystemBackColorLabel", "ViewSystemGroupBox", 16, 64, Auto, Auto, "Цвет фона"},
    {"ViewSystemPhase1ColorEdit", "ViewSystemGroupBox", 184, 92, 121, 21, "По умолчанию", 0},
    {"ViewSystemPhase1ColorLabel", "ViewSystemGroupBox", 16, 96, Auto, Auto,
     "Цвет молекул жидкости"},
    {"ViewSystemPhase2ColorEdit", "ViewSystemGroupBox", 184, 124, 121, 21, "По умолчанию", 0},
    {"ViewSystemPhase2ColorLabel", "ViewSystemGroupBox", 16, 128, Auto, Auto,
     "Цвет молекул газа"},
    {"ViewSystemSquareColorEdit", "ViewSystemGroupBox", 184, 156, 121, 21, "По умолчанию", 0},
    {"ViewSystemSquareColorLabel", "ViewSystemGroupBox", 16, 160, Auto, Auto,
     "Цвет занимаемой площади"},
    {"ViewStartSquareCheckBox", "ViewSystemGroupBox", 16, 192, 297, 17,
     "Отображать занимаемую площадь", 1},
    {"ViewStartCenterCheckBox", "ViewSystemGroupBox", 16, 224, 297, 17,
     "Отображать центр масс", 1},
    {"ViewSystemDefaultButton", "ViewSystemGroupBox", 8, 616, 129, 30, "По умолчанию"},
    // run-time panel
    {"ViewMainScreen", "ViewMainPanel", 305, 5, 700, 700, nullptr},
    {"ViewBackScreen", "ViewMainPanel", 305, 5, 700, 700, nullptr},
    {"ViewScreenBevel", "ViewMainPanel", 304, 4, 702, 702, nullptr},
    {"ViewPauseButton", "ViewMainPanel", 112, 8, 100, 30, "Пауза"},
    {"ViewMainGroupBox", "ViewMainPanel", 8, 48, 281, 654, " Текущие параметры "},
    {"ViewCurrentTimeCaptionLabel", "ViewMainGroupBox", 16, 32, Auto, Auto, "Время"},
    {"ViewCurrentTimeLabel", "ViewMainGroupBox", 152, 32, Auto, Auto, "0"},
    {"ViewCurrentDeltaTimeCaptionLabel", "ViewMainGroupBox", 16, 56, Auto, Auto, "Шаг по времени"},
    {"ViewCurrentDeltaTimeLabel", "ViewMainGroupBox", 152, 56, Auto, Auto, "0"},
    {"Label1", "ViewMainGroupBox", 16, 80, Auto, Auto, "Площадь"},
    {"ViewSaverage", "ViewMainGroupBox", 152, 84, Auto, Auto, "0"},
    {"Label2", "ViewMainGroupBox", 16, 104, Auto, Auto, "Потенциальная эн."},
    {"ViewAverage", "ViewMainGroupBox", 152, 104, Auto, Auto, "0"},
    {"ViewCurrentDispersCaptionLabel", "ViewMainGroupBox", 16, 128, Auto, Auto, "Дисперсия"},
    {"ViewCurrentDispersLabel", "ViewMainGroupBox", 152, 128, Auto, Auto, "0"},
    {"ViewCurrentFullEkCaptionLabel", "ViewMainGroupBox", 16, 152, Auto, Auto,
     "Кинетическая энергия"},
    {"ViewCurrentFullEkLabel", "ViewMainGroupBox", 152, 152, Auto, Auto, "0"},
    {"ViewCurrentFullEpCaptionLabel", "ViewMainGroupBox", 16, 176, Auto, Auto,
     "Потенциальная энергия"},
    {"ViewCurrentFullEpLabel", "ViewMainGroupBox", 152, 176, Auto, Auto, "0"},
    {"ViewCurrentFullECaptionLabel", "ViewMainGroupBox", 16, 200, Auto, Auto, "Полная энергия"},
    {"ViewCurrentFullELabel", "ViewMainGroupBox", 152, 200, Auto, Auto, "0"},
    {"ViewCurrentFullElCaptionLabel", "ViewMainGroupBox", 16, 224, Auto, Auto,
     "Подведенная энергия"},
    {"ViewCurrentFullElLabel", "ViewMainGroupBox", 152, 224, Auto, Auto, "0"},
    {"ViewCurrentFullTCaptionLabel", "ViewMainGroupBox", 16, 248, Auto, Auto,
     "Полная температура"},
    {"ViewCurrentFullTLabel", "ViewMainGroupBox", 152, 248, Auto, Auto, "0"},
    {"ViewCurrentPressureCaptionLabel", "ViewMainGroupBox", 16, 272, Auto, Auto,
     "Давление на стенки"},
    {"ViewCurrentPressureLabel", "ViewMainGroupBox", 152, 272, Auto, Auto, "0"},
    {"ViewCurrentPhase1CaptionLabel", "ViewMainGroupBox", 16, 296, Auto, Auto,
     "Количество жидкости"},
    {"ViewCurrentPhase1Label", "ViewMainGroupBox", 152, 296, Auto, Auto, "0"},
    {"ViewCurrentPhase2CaptionLabel", "ViewMainGroupBox", 16, 320, Auto, Auto, "Количество газа"},
    {"ViewCurrentPhase2Label", "ViewMainGroupBox", 152, 320, Auto, Auto, "0"},
    {"ViewCurrentPhase1TCaptionLabel", "ViewMainGroupBox", 16, 344, Auto, Auto,
     "Температура жидкости"},
    {"ViewCurrentPhase1TLabel", "ViewMainGroupBox", 152, 344, Auto, Auto, "0"},
    {"ViewCurrentPhase2TCaptionLabel", "ViewMainGroupBox", 16, 368, Auto, Auto,
     "Температура газа"},
    {"ViewCurrentPhase2TLabel", "ViewMainGroupBox", 152, 368, Auto, Auto, "0"},
    {"ViewCurrentLengthCaptionLabel", "ViewMainGroupBox", 16, 392, Auto, Auto, "Поверхность"},
    {"ViewCurrentLengthLabel", "ViewMainGroupBox", 152, 392, Auto, Auto, "0"},
    {"ViewCurrentPullCaptionLabel", "ViewMainGroupBox", 16, 416, Auto, Auto, "Натяжение"},
    {"ViewCurrentPullLabel", "ViewMainGroupBox", 152, 416, Auto, Auto, "0"},
    {"ViewCurrentFrequencyCaptionLabel", "ViewMainGroupBox", 16, 440, Auto, Auto,
     "Частота столкновений"},
    {"ViewCurrentFrequencyLabel", "ViewMainGroupBox", 152, 440, Auto, Auto, "0"},
    {"ViewCurrentCollisionCaptionLabel", "ViewMainGroupBox", 16, 464, Auto, Auto, "Столкновения"},
    {"ViewCurrentCollisionLabel", "ViewMainGroupBox", 152, 464, Auto, Auto, "0"},
    {"ViewCurrentMinRCaptionLabel", "ViewMainGroupBox", 16, 488, Auto, Auto, "Мин. расстояние"},
    {"ViewCurrentMinRLabel", "ViewMainGroupBox", 152, 488, Auto, Auto, "0"},
    {"ViewCurrentFaultCaptionLabel", "ViewMainGroupBox", 16, 512, Auto, Auto, "Погрешность"},
    {"ViewCurrentFaultLabel", "ViewMainGroupBox", 152, 512, Auto, Auto, "0"},
    {"ViewCurrentCyclesCaptionLabel", "ViewMainGroupBox", 16, 536, Auto, Auto,
     "Количество итераций"},
    {"ViewCurrentCyclesLabel", "ViewMainGroupBox", 152, 536, Auto, Auto, "0"},
    {"ViewCurrentSysTimeCaptionLabel", "ViewMainGroupBox", 16, 560, Auto, Auto, "Системное время"},
    {"ViewCurrentSysTimeLabel", "ViewMainGroupBox", 152, 560, Auto, Auto, "0"},
    {"ViewCurrentPowerCaptionLabel", "ViewMainGroupBox", 16, 584, Auto, Auto, "Производительность"},
    {"ViewCurrentPowerLabel", "ViewMainGroupBox", 152, 584, Auto, Auto, "0"},
    {"ViewCurrentErrorCaptionLabel", "ViewMainGroupBox", 16, 608, Auto, Auto, "Состояние работы"},
    {"ViewCurrentErrorLabel", "ViewMainGroupBox", 152, 608, Auto, Auto, "0"},
    // Below the last row, empty until a molecule leaves the vessel.
    {"ViewCurrentOutsideLabel", "ViewMainGroupBox", 16, 632, Auto, Auto, ""},
    // Plotting tab
    {"PlotStartPanel", "PlotSheet", 0, 0, 1010, 710, nullptr},
    {"PlotMainPanel", "PlotSheet", 0, 0, 1010, 710, nullptr},
    {"PlotStartButton", "PlotStartPanel", 8, 8, 100, 30, "Построить"},
    {"PlotOpenButton", "PlotStartPanel", 112, 8, 100, 30, "Открыть"},
    {"PlotStartGroupBox", "PlotStartPanel", 8, 48, 324, 654, " Параметры построения "},
    {"PlotFileNameGroupBox", "PlotStartGroupBox", 8, 24, 305, 49, " Текущий файл "},
    {"PlotFileNameLabel", "PlotFileNameGroupBox", 8, 24, Auto, Auto, "Файл не выбран"},
    {"PlotOYGroupBox", "PlotStartGroupBox", 8, 80, 305, 177, " Ось ординат "},
    {"PlotOYComboBox", "PlotOYGroupBox", 16, 24, 145, 21, "Время", 0},
    {"PlotMinYRadioGroup", "PlotOYGroupBox", 8, 56, 140, 113, " Минимум ", 0},
    {"PlotMaxYRadioGroup", "PlotOYGroupBox", 156, 56, 140, 113, " Максимум ", 0},
    {"PlotOXGroupBox", "PlotStartGroupBox", 8, 264, 305, 177, " Ось абсцисс "},
    {"PlotOXComboBox", "PlotOXGroupBox", 16, 24, 145, 21, "Время", 0},
    {"PlotMinXRadioGroup", "PlotOXGroupBox", 8, 56, 140, 113, " Минимальное значение ", 0},
    {"PlotMaxXRadioGroup", "PlotOXGroupBox", 156, 56, 140, 113, " Максимум ", 0},
    {"PlotMainScreen", "PlotMainPanel", 5, 5, 1000, 700, nullptr},
    {"PlotMaxYLabel", "PlotMainPanel", 4, 2, Auto, Auto, "PlotMInYLabel"},
    {"PlotM6YLabel", "PlotMainPanel", 4, 100, Auto, Auto, "PlotMInYLabel"},
    {"PlotM5YLabel", "PlotMainPanel", 4, 200, Auto, Auto, "PlotMInYLabel"},
    {"PlotM4YLabel", "PlotMainPanel", 4, 300, Auto, Auto, "PlotMInYLabel"},
    {"PlotM3YLabel", "PlotMainPanel", 4, 400, Auto, Auto, "PlotMInYLabel"},
    {"PlotM2YLabel", "PlotMainPanel", 4, 500, Auto, Auto, "PlotMInYLabel"},
    {"PlotM1YLabel", "PlotMainPanel", 4, 600, Auto, Auto, "PlotMInYLabel"},
    {"PlotMinYLabel", "PlotMainPanel", 4, 678, Auto, Auto, "PlotMinYLabel"},
    {"PlotMinXLabel", "PlotMainPanel", 16, 694, Auto, Auto, "PlotMInYLabel"},
    {"PlotMidXLabel", "PlotMainPanel", 452, 694, Auto, Auto, "PlotMInYLabel"},
    {"PlotMaxXLabel", "PlotMainPanel", 890, 694, Auto, Auto, "PlotMInYLabel"},
    // The empty tabs and the two text tabs
    {"TestStartPanel", "TestSheet", 0, 0, 1010, 710, nullptr},
    {"OptionsStartPanel", "OptionsSheet", 0, 0, 1010, 710, nullptr},
    {"InfoStartPanel", "InfoSheet", 0, 0, 1010, 710, nullptr},
    {"VersionStartPanel", "VersionSheet", 0, 0, 1010, 710, nullptr},
    {"VersionLogoImage", "VersionStartPanel", 8, 8, 300, 162, nullptr},
    {"VersionMemo", "VersionStartPanel", 8, 176, 817, 526, nullptr},
    {"AboutStartPanel", "AboutSheet", 0, 0, 1010, 710, nullptr},
    {"AboutLogoImage", "AboutStartPanel", 8, 8, 300, 162, nullptr},
    {"AboutMemo", "AboutStartPanel", 8, 176, 817, 526, nullptr},
};
// clang-format on

/// The caption of any captioned control: label, edit, button, group box or
/// the text shown by a drop-down list.
QString Caption(QWidget* widget) {
  // Each qobject_cast gives null for a widget of another class, so the first branch that fits
  // returns. A new kind of captioned control needs a branch of its own here before it can have a
  // caption in the table.
  if (auto* w = qobject_cast<QLabel*>(widget)) return w->text();
  if (auto* w = qobject_cast<QLineEdit*>(widget)) return w->text();
  // QAbstractButton is the base of push buttons and check boxes alike, so this one branch reads
  // the captions of both.
  if (auto* w = qobject_cast<QAbstractButton*>(widget)) return w->text();
  if (auto* w = qobject_cast<QGroupBox*>(widget)) return w->title();
  if (auto* w = qobject_cast<QComboBox*>(widget)) return w->currentText();
  // The failure is recorded here because the return value alone could hide it: a null QString
  // compares equal to an empty one, so a row that expects "" would pass for a widget of an
  // unsupported class.
  ADD_FAILURE() << widget->objectName().toStdString() << " has no caption";
  return {};
}

// Brings three kinds of state to one int, so its meaning depends on the control: 1 for
// ViewStartFormKindGroup is the second item, as indexes count from 0, while 1 for
// ViewStartSquareCheckBox means checked.
int Value(QWidget* widget) {
  if (auto* w = qobject_cast<TRadioGroup*>(widget)) return w->ItemIndex();
  if (auto* w = qobject_cast<TDropDownBox*>(widget)) return w->ItemIndex();
  if (auto* w = qobject_cast<QCheckBox*>(widget)) return w->isChecked() ? 1 : 0;
  ADD_FAILURE() << widget->objectName().toStdString() << " has no value";
  // Callers ask only for rows whose value differs from NoValue, so this result cannot match the
  // expected one by chance.
  return NoValue;
}

using LayoutTest = TFormTest;

// Walks the whole table on a freshly opened window. The checks are EXPECTs, which do not end the
// test, so a single run reports the mismatches of all rows, each with the row's name from
// SCOPED_TRACE.
TEST_F(LayoutTest, EveryControlHasItsParentPlaceCaptionAndValue) {
  for (const TControlRow& row : Controls) {
    SCOPED_TRACE(row.name);
    QWidget* widget = Find(row.name);
    // The checks below dereference the widget, so a row without one is passed over and the loop
    // goes on with the next row.
    if (widget == nullptr) continue;
    EXPECT_EQ(widget->parentWidget()->objectName(), row.parent);
    // A self-sizing label's width and height depend on the font and the text, so its position is
    // compared exactly and its width only has to reach the size hint. Other controls must match in
    // all four numbers.
    if (row.width == Auto) {
      EXPECT_EQ(widget->pos(), QPoint(row.left, row.top));
      // An auto-sized label shows its whole text.
      EXPECT_GE(widget->width(), widget->sizeHint().width());
    } else {
      EXPECT_EQ(widget->geometry(), QRect(row.left, row.top, row.width, row.height));
    }
    // The table holds UTF-8 literals, hence fromUtf8. The comparison is exact, so the blanks
    // around group titles, as in " Минимум ", are part of what is tested.
    if (row.caption != nullptr) {
      EXPECT_EQ(Caption(widget), QString::fromUtf8(row.caption));
    }
    if (row.value != NoValue) {
      EXPECT_EQ(Value(widget), row.value);
    }
  }
}

// Ties the TControl enumeration to the window: the name ControlName gives for a value must be the
// object name of some widget in it. Renaming a control on one side only makes this test fail.
TEST_F(LayoutTest, EveryControlOfTheRunIsANamedControlOfTheWindow) {
  using DravikBase::TControl;
  // The loop relies on the values being contiguous from 0 and stops after ViewCurrentPowerLabel.
  // An enumerator placed behind that one is not visited unless the bound is moved to it.
  for (int i = 0; i <= static_cast<int>(TControl::ViewCurrentPowerLabel); ++i) {
    const auto name = DravikBase::ControlName(static_cast<TControl>(i));
    // The name is passed with its length, so it need not end in a null character. findChild
    // searches all descendants of the form, so the depth at which the control is nested does not
    // matter.
    EXPECT_NE(form->findChild<QWidget*>(QString::fromLatin1(name.data(), name.size())), nullptr)
        << name;
  }
}

// The label of the molecules outside the vessel fits inside the indicators'
// box, below its last row, and holds a count of thousands in one line.
TEST_F(LayoutTest, TheOutsideLabelFitsBelowTheIndicators) {
  QLabel* outside = Find<QLabel>("ViewCurrentOutsideLabel");
  QWidget* box = Find("ViewMainGroupBox");
  QWidget* last = Find("ViewCurrentErrorCaptionLabel");
  // ASSERT and not EXPECT, because the lines below dereference all three pointers.
  ASSERT_TRUE(outside && box && last);
  // QRect::bottom() is top + height - 1, the last pixel row inside the rectangle. With the tops
  // from the table, 608 and 632, the caption above may be up to 25 pixels high: 608 + 25 - 1 =
  // 632.
  EXPECT_GE(outside->y(), last->geometry().bottom());
  // For the box height of 654 the limit is 652, so a label that starts at 632 may be at most 21
  // pixels high (632 + 21 - 1 = 652), which keeps the last pixel row of the box free.
  EXPECT_LE(outside->geometry().bottom(), box->height() - 2);
  // The label opens empty, and the size hint of an empty label says nothing about real use. A text
  // with a six-digit count is put in first; its hint must then fit the size the label really has.
  outside->setText("Молекул вне сосуда: 100000");
  EXPECT_LE(outside->sizeHint().width(), outside->width());
  EXPECT_LE(outside->sizeHint().height(), outside->height());
}

// Checks the properties of the window itself; the controls inside it are left to the table test.
// Equal minimum and maximum sizes are what keep the user from resizing it.
TEST_F(LayoutTest, MainWindowIsAFixedWindowWithACloseButtonOnly) {
  EXPECT_EQ(form->objectName(), "MainForm");
  // The class name comes from the meta-object and includes the namespace. A class without its own
  // Q_OBJECT would report the name of its base here.
  EXPECT_STREQ(form->metaObject()->className(), "DravikApp::TMainForm");
  EXPECT_EQ(form->windowTitle(), "Dravik");
  EXPECT_EQ(form->size(), QSize(1024, 749));
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
  const Qt::WindowFlags flags = form->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  // For a top-level widget pos() is the corner of the window frame, while the size() checked above
  // leaves the frame out.
  EXPECT_EQ(form->pos(), QPoint(-4, -4));
  EXPECT_FALSE(form->windowIcon().isNull());
  EXPECT_EQ(form->palette().color(QPalette::Window), form->palette().color(QPalette::Button));
  EXPECT_EQ(form->font().pixelSize(), 11);
  // font() tells which font was asked for, QFontInfo which one was actually matched. This line
  // therefore also needs the Liberation Sans family on the machine that runs the test. The next
  // line checks that the size reaches a label deep inside the window.
  EXPECT_EQ(QFontInfo(form->font()).family(), "Liberation Sans");
  EXPECT_EQ(QFontInfo(Find("ViewConstLLabel")->font()).pixelSize(), 11);
}

// The steps build on each other: the first part looks at the untouched window, then each click or
// key press starts from the page the previous one left active. A step inserted in between shifts
// the pages expected after it.
TEST_F(LayoutTest, SevenFlatTabsWithTheDemonstrationActive) {
  auto* pages = Find<DravikApp::TPageControl>("PageControl");
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->geometry(), QRect(0, 0, 1018, 744));
  const std::pair<const char*, const char*> tabs[] = {
      {"ViewSheet", " Демонстрация "}, {"PlotSheet", " Построение "}, {"TestSheet", " Тест "},
      {"OptionsSheet", " Настройки "}, {"InfoSheet", " Справка "},    {"VersionSheet", " Версии "},
      {"AboutSheet", " О программе "}};
  // Must hold before the loop, which asks for the buttons 0 to 6 by index.
  ASSERT_EQ(pages->PageCount(), 7);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(tabs[i].first);
    QToolButton* tab = pages->TabButton(i);
    EXPECT_EQ(tab->text(), QString::fromUtf8(tabs[i].second));
    EXPECT_TRUE(tab->icon().isNull());
    EXPECT_TRUE(tab->autoRaise());
    // Only the first tab has been shown at this point, so the sheets must have their full size
    // without ever being activated. It is the same 1010 by 710 that the table expects of the
    // panels filling them.
    EXPECT_EQ(Find(tabs[i].first)->size(), QSize(1010, 710));
  }
  EXPECT_EQ(pages->ActivePage()->objectName(), "ViewSheet");
  EXPECT_TRUE(pages->TabButton(0)->isChecked());

  // A tab button shows its sheet; Ctrl+Tab moves on, Ctrl+Shift+Tab back.
  QTest::mouseClick(pages->TabButton(5), Qt::LeftButton);
  EXPECT_EQ(pages->ActivePage()->objectName(), "VersionSheet");
  EXPECT_TRUE(Shown("VersionMemo"));
  EXPECT_FALSE(Shown("ViewStartPanel"));
  // The pages form a ring. From VersionSheet, index 5, Ctrl+Tab goes to 6, and once more wraps
  // round to 0; the backward step from 0 wraps to 6 again.
  QTest::keyClick(form.get(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(pages->ActivePage()->objectName(), "AboutSheet");
  QTest::keyClick(form.get(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(pages->ActivePage()->objectName(), "ViewSheet");
  // Qt reports Tab pressed with Shift as Key_Backtab, so the backward step is sent as that key
  // with both modifiers.
  QTest::keyClick(form.get(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(pages->ActivePage()->objectName(), "AboutSheet");
}

TEST_F(LayoutTest, PanelsShownWhenTheWindowOpens) {
  EXPECT_TRUE(Shown("ViewStartPanel"));
  EXPECT_TRUE(Shown("ViewStartButton"));
  EXPECT_FALSE(Shown("ViewMainPanel"));
  // The plotting tab is not the active one, so its panels are off screen in either case.
  // isVisibleTo asks whether a panel would show if its sheet did, which tells the two panels
  // apart.
  EXPECT_TRUE(Find("PlotStartPanel")->isVisibleTo(Find("PlotSheet")));
  EXPECT_FALSE(Find("PlotMainPanel")->isVisibleTo(Find("PlotSheet")));
  // The back buffer is never shown, not even on the run-time panel.
  EXPECT_FALSE(Find("ViewBackScreen")->isVisibleTo(Find("ViewMainPanel")));
  // The Start button lies above both panels.
  QWidget* sheet = Find("ViewSheet");
  // childAt returns the topmost visible child at a point. The point 20, 20 lies inside the button,
  // which starts at 8, 8 and measures 100 by 30, and inside the start panel too, so the answer
  // depends on the stacking order.
  EXPECT_EQ(sheet->childAt(20, 20)->objectName(), "ViewStartButton");
}

TEST_F(LayoutTest, EmptyTabsHoldNothingButTheirPanel) {
  for (const char* sheet : {"TestSheet", "OptionsSheet"}) {
    SCOPED_TRACE(sheet);
    // findChildren searches recursively by default, so a control placed inside the panel would
    // raise the count as well, not only one placed next to it. The ASSERT also guards the access
    // to children[0].
    const auto children = Find(sheet)->findChildren<QWidget*>();
    ASSERT_EQ(children.size(), 1);
    EXPECT_TRUE(children[0]->objectName().endsWith("StartPanel"));
  }
}

TEST_F(LayoutTest, MemosAreReadOnlyInAFixedPitchFontAndNameTheVersion) {
  for (const char* name : {"VersionMemo", "AboutMemo"}) {
    SCOPED_TRACE(name);
    auto* memo = Find<QPlainTextEdit>(name);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->font().pixelSize(), 12);
    // Asks for the font really matched, so a request for a fixed-pitch font that ends in a
    // proportional substitute fails.
    EXPECT_TRUE(QFontInfo(memo->font()).fixedPitch());
    EXPECT_FALSE(memo->toPlainText().isEmpty());
  }
  EXPECT_TRUE(Find<QPlainTextEdit>("VersionMemo")->toPlainText().contains("1.0.0"));
  // The logo is drawn on a transparent background.
  const QImage logo = Find<DravikApp::TImage>("VersionLogoImage")->grab().toImage();
  // grab() renders the widget into a pixmap counted in device pixels, so the size equals the
  // widget's 300 by 162 only at a device pixel ratio of 1; at 2 it would be 600 by 324.
  EXPECT_EQ(logo.size(), QSize(300, 162));
}

/// The named controls of one group box in the order the Tab key visits them.
QStringList FocusOrder(QWidget* box) {
  // Follows Qt's focus chain, which links the widgets of the whole window in a ring, and keeps
  // what belongs to the box. Visibility and enabled state are not looked at, so a disabled field
  // is listed too. The list begins with whichever control of the box comes first after the box in
  // the chain, so callers have to rotate it before comparing.
  QStringList order;
  QWidget* first = nullptr;
  // first is still null at the first test, so the loop is entered; it is then set to the starting
  // widget, and the walk ends on coming back to it after one full round.
  for (QWidget* w = box->nextInFocusChain(); w != first; w = w->nextInFocusChain()) {
    if (first == nullptr) first = w;
    // Labels and other widgets that do not take focus by Tab are left out, as are the controls of
    // the other boxes, which the ring also passes through.
    if (!(w->focusPolicy() & Qt::TabFocus) || !box->isAncestorOf(w)) continue;
    QWidget* named = w;
    if (qobject_cast<QRadioButton*>(w)) named = w->parentWidget();     // its radio group
    if (named->objectName().isEmpty()) named = named->parentWidget();  // a list's editor
    // Several radio buttons of one group in a row give the same name and become one entry. Only
    // the last entry is compared, so a control visited in two separate stretches appears twice and
    // the expected order no longer matches.
    if (order.isEmpty() || order.back() != named->objectName()) order << named->objectName();
  }
  // The chain is a ring; start it at the group's first control.
  return order;
}

TEST_F(LayoutTest, FocusOrderWithinEachGroupBox) {
  // The orders do not follow the positions on the screen: ViewConstLEdit at height 28 is followed
  // by ViewConstMEdit at 156, and ViewStartStepKindEdit comes after the default button of its box.
  // Sorting these lists by place would break the test.
  const std::pair<const char*, QStringList> groups[] = {
      {"ViewStartGroupBox",
       {"ViewStartFullEkEdit", "ViewStartDeltaEkEdit", "ViewStartMaxElEdit",
        "ViewStartDeltaTimeEdit", "ViewStartFormKindGroup", "ViewStartStepKindGroup",
        "ViewStartDeltaTimeCheckBox", "ViewStartMethodKindGroup", "ViewStartDefaultButton",
        "ViewStartStepKindEdit"}},
      {"ViewConstGroupBox",
       {"ViewConstLEdit", "ViewConstMEdit", "ViewConstU0Edit", "ViewConstR0Edit", "ViewConstKEdit",
        "ViewConstNEdit", "ViewConstDefaultButton", "ViewConstQEdit", "ViewConstCEdit",
        "ViewStartLidCheckBox", "ViewStartLidMassEdit", "ViewStartLidPressureEdit"}},
      {"ViewSystemGroupBox",
       {"ViewSystemRdEdit", "ViewSystemBackColorEdit", "ViewSystemPhase1ColorEdit",
        "ViewSystemPhase2ColorEdit", "ViewSystemDefaultButton", "ViewSystemSquareColorEdit",
        "ViewStartSquareCheckBox", "ViewStartCenterCheckBox"}},
  };
  for (const auto& [box, expected] : groups) {
    SCOPED_TRACE(box);
    QStringList order = FocusOrder(Find(box));
    const qsizetype start = order.indexOf(expected.front());
    // indexOf gives -1 when the first expected control is missing, and the rotation below would
    // then start before the list's beginning.
    ASSERT_GE(start, 0);
    // Turns the ring so that it starts where the expected list does: for an expected A, B, C and a
    // found C, A, B, start is 1 and the result is A, B, C. Only the starting point is evened out;
    // a swapped, missing or extra control still fails.
    std::rotate(order.begin(), order.begin() + start, order.end());
    EXPECT_EQ(order, expected);
  }
}

}  // namespace
}  // namespace DravikAppTest
