// The demonstration tab: the Start button over two panels, the parameter
// panel with its three group boxes and the run-time panel with the picture
// and the live indicators.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "render/DisplaySettings.h"
#include "app/DravikMain.h"
#include "render/FrameDrawing.h"
#include "app/Glyphs.h"

namespace DravikApp {

namespace {

/// Caption labels of the edit fields and colour boxes sit at left 16, four
/// pixels below the top of their field.
constexpr int CaptionLeft = 16;
constexpr int CaptionDrop = 4;
constexpr int EditWidth = 89;
constexpr int EditHeight = 21;
constexpr int ColorBoxWidth = 121;
constexpr int CheckBoxHeight = 17;
constexpr int GroupBoxTop = 48;
constexpr int GroupBoxHeight = 654;

QLineEdit* AddLabeledEdit(QWidget* box, const char* editName, const char* labelName,
                          const QString& caption, int left, int top, const QString& text) {
  AddLabel(box, labelName, CaptionLeft, top + CaptionDrop, caption);
  return AddEdit(box, editName, QRect(left, top, EditWidth, EditHeight), text);
}

TDropDownBox* AddColorBox(QWidget* box, const char* name, const char* labelName,
                          const QString& caption, int top) {
  AddLabel(box, labelName, CaptionLeft, top + CaptionDrop, caption);
  QStringList entries;
  for (const auto& entry : DravikRender::DisplayPalette) {
    entries << QString::fromUtf8(entry.Caption.data(), static_cast<int>(entry.Caption.size()));
  }
  return AddDropDownBox(box, name, QRect(184, top, ColorBoxWidth, EditHeight), entries);
}

TBitBtn* AddDefaultButton(QWidget* box, const char* name) {
  return AddBitBtn(box, name, QRect(8, 616, 129, 30), "По умолчанию", DefaultsGlyph());
}

}  // namespace

void TMainForm::CreateViewSheet() {
  viewSheet_ = CreateSheet("ViewSheet", " Демонстрация ");

  TPanel* startPanel = CreatePanel(viewSheet_, "ViewStartPanel");
  CreateViewStartGroupBox(startPanel);
  CreateViewConstGroupBox(startPanel);
  CreateViewSystemGroupBox(startPanel);
  CreateViewMainPanel(viewSheet_);

  // On the tab itself, above both panels: visible in both states of the tab.
  viewStartButton_ = AddBitBtn(viewSheet_, "ViewStartButton", QRect(8, 8, 100, 30), "Старт",
                               TickGlyph());
  viewStartButton_->SetDefault(true);
  viewStartButton_->raise();
  connect(viewStartButton_, &TBitBtn::clicked, this, &TMainForm::ViewStartButtonClick);
}

void TMainForm::CreateViewStartGroupBox(QWidget* panel) {
  QGroupBox* box = AddGroupBox(panel, "ViewStartGroupBox",
                               QRect(8, GroupBoxTop, 324, GroupBoxHeight), " Начальные параметры ");
  AddLabeledEdit(box, "ViewStartFullEkEdit", "ViewStartFullEkLabel", "Начальная Ек", 184, 28,
                 "2e-1");
  AddLabeledEdit(box, "ViewStartDeltaEkEdit", "ViewStartDeltaEkLabel", "Изменение Ек", 184, 60,
                 "0");
  AddLabeledEdit(box, "ViewStartMaxElEdit", "ViewStartMaxElLabel", "Подведенная Ек", 184, 92,
                 "0");
  AddLabeledEdit(box, "ViewStartDeltaTimeEdit", "ViewStartDeltaTimeLabel", "Шаг по времени", 184,
                 124, "1e-13");
  AddRadioGroup(box, "ViewStartStepKindGroup", QRect(8, 160, 305, 121), " Шаг по времени ",
                {"Базовый", "Адаптивный", "Эвристический с параметром"}, 0);
  // Lies over the radio group, beside its third item, whose parameter it is.
  AddEdit(box, "ViewStartStepKindEdit", QRect(208, 248, 65, EditHeight), "1")->raise();
  AddCheckBox(box, "ViewStartDeltaTimeCheckBox", QRect(8, 288, 305, CheckBoxHeight),
              "Ограничить максимальный шаг базовым шагом", false);
  AddRadioGroup(box, "ViewStartFormKindGroup", QRect(8, 312, 305, 97), " Форма расположения ",
                {"Прямоугольник", "Буква П"}, 1);
  AddRadioGroup(box, "ViewStartMethodKindGroup", QRect(8, 416, 305, 137),
                " Алгоритм решения уравнений ",
                {"Верле (2 порядок)", "Рунге-Кутты (2 порядок)", "Эйлера (1 порядок)"}, 0);
  connect(AddDefaultButton(box, "ViewStartDefaultButton"), &TBitBtn::clicked, this,
          &TMainForm::ViewStartDefaultButtonClick);
}

void TMainForm::CreateViewConstGroupBox(QWidget* panel) {
  QGroupBox* box = AddGroupBox(panel, "ViewConstGroupBox",
                               QRect(342, GroupBoxTop, 326, GroupBoxHeight), " Параметры модели ");
  const struct {
    const char* edit;
    const char* label;
    const char* caption;
    int top;
    const char* text;
  } fields[] = {
      {"ViewConstLEdit", "ViewConstLLabel", "Линейный размер сосуда", 28, "3e-6"},
      {"ViewConstR0Edit", "ViewConstR0Label", "Равновесное расстояние", 60, "4e-8"},
      {"ViewConstCEdit", "ViewConstCLabel", "Коэффициент равновесности", 92, "1,125"},
      {"ViewConstQEdit", "ViewConstQLabel", "Шаг подсчета поверхности", 124, "1e-7"},
      {"ViewConstMEdit", "ViewConstMLabel", "Масса одной молекулы", 156, "2,1587e-22"},
      {"ViewConstU0Edit", "ViewConstU0Label", "Потенциал взаимодействия", 188, "2,7613e-14"},
      {"ViewConstKEdit", "ViewConstKLabel", "Постоянная Больцмана", 220, "1,3806e-16"},
      {"ViewConstNEdit", "ViewConstNLabel", "Количество молекул", 252, "1000"},
  };
  for (const auto& f : fields) AddLabeledEdit(box, f.edit, f.label, f.caption, 208, f.top, f.text);
  connect(AddDefaultButton(box, "ViewConstDefaultButton"), &TBitBtn::clicked, this,
          &TMainForm::ViewConstDefaultButtonClick);
}

void TMainForm::CreateViewSystemGroupBox(QWidget* panel) {
  QGroupBox* box = AddGroupBox(panel, "ViewSystemGroupBox",
                               QRect(678, GroupBoxTop, 324, GroupBoxHeight), " Параметры программы ");
  AddLabeledEdit(box, "ViewSystemRdEdit", "ViewSystemRdLabel", "Радиус молекулы", 184, 28, "2");
  AddColorBox(box, "ViewSystemBackColorEdit", "ViewSystemBackColorLabel", "Цвет фона", 60);
  AddColorBox(box, "ViewSystemPhase1ColorEdit", "ViewSystemPhase1ColorLabel",
              "Цвет молекул жидкости", 92);
  AddColorBox(box, "ViewSystemPhase2ColorEdit", "ViewSystemPhase2ColorLabel", "Цвет молекул газа",
              124);
  AddColorBox(box, "ViewSystemSquareColorEdit", "ViewSystemSquareColorLabel",
              "Цвет занимаемой площади", 156);
  AddCheckBox(box, "ViewStartSquareCheckBox", QRect(16, 192, 297, CheckBoxHeight),
              "Отображать занимаемую площадь", true);
  AddCheckBox(box, "ViewStartCenterCheckBox", QRect(16, 224, 297, CheckBoxHeight),
              "Отображать центр масс", true);
  connect(AddDefaultButton(box, "ViewSystemDefaultButton"), &TBitBtn::clicked, this,
          &TMainForm::ViewSystemDefaultButtonClick);
}

void TMainForm::CreateViewMainPanel(QWidget* sheet) {
  TPanel* panel = CreatePanel(sheet, "ViewMainPanel");
  constexpr int size = DravikRender::ScreenSize;

  auto* bevel = new QFrame(panel);
  bevel->setObjectName("ViewScreenBevel");
  bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  bevel->setLineWidth(1);
  bevel->setGeometry(304, 4, size + 2, size + 2);

  // The frame drawing keeps its own back buffer; this control only stands in
  // its place, hidden for good.
  auto* back = new TImage(QImage::Format_RGB32, panel);
  back->setObjectName("ViewBackScreen");
  back->setGeometry(305, 5, size, size);
  back->hide();

  viewMainScreen_ = new TImage(QImage::Format_RGB32, panel);
  viewMainScreen_->setObjectName("ViewMainScreen");
  viewMainScreen_->setGeometry(305, 5, size, size);

  viewPauseButton_ = AddBitBtn(panel, "ViewPauseButton", QRect(112, 8, 100, 30), "Пауза",
                               NoGlyph());
  viewPauseButton_->SetCancel(true);
  connect(viewPauseButton_, &TBitBtn::clicked, this, &TMainForm::ViewPauseButtonClick);

  CreateViewMainGroupBox(panel);
  panel->hide();
}

void TMainForm::CreateViewMainGroupBox(QWidget* panel) {
  QGroupBox* box = AddGroupBox(panel, "ViewMainGroupBox", QRect(8, 48, 281, 654),
                               " Текущие параметры ");
  const struct {
    const char* caption;
    const char* text;
    const char* value;
    int valueDrop;  // the value label's top below its caption label's
  } rows[] = {
      {"ViewCurrentTimeCaptionLabel", "Время", "ViewCurrentTimeLabel", 0},
      {"ViewCurrentDeltaTimeCaptionLabel", "Шаг по времени", "ViewCurrentDeltaTimeLabel", 0},
      {"Label1", "Площадь", "ViewSaverage", 4},
      {"Label2", "Потенциальная эн.", "ViewAverage", 0},
      {"ViewCurrentDispersCaptionLabel", "Дисперсия", "ViewCurrentDispersLabel", 0},
      {"ViewCurrentFullEkCaptionLabel", "Кинетическая энергия", "ViewCurrentFullEkLabel", 0},
      {"ViewCurrentFullEpCaptionLabel", "Потенциальная энергия", "ViewCurrentFullEpLabel", 0},
      {"ViewCurrentFullECaptionLabel", "Полная энергия", "ViewCurrentFullELabel", 0},
      {"ViewCurrentFullElCaptionLabel", "Подведенная энергия", "ViewCurrentFullElLabel", 0},
      {"ViewCurrentFullTCaptionLabel", "Полная температура", "ViewCurrentFullTLabel", 0},
      {"ViewCurrentPressureCaptionLabel", "Давление на стенки", "ViewCurrentPressureLabel", 0},
      {"ViewCurrentPhase1CaptionLabel", "Количество жидкости", "ViewCurrentPhase1Label", 0},
      {"ViewCurrentPhase2CaptionLabel", "Количество газа", "ViewCurrentPhase2Label", 0},
      {"ViewCurrentPhase1TCaptionLabel", "Температура жидкости", "ViewCurrentPhase1TLabel", 0},
      {"ViewCurrentPhase2TCaptionLabel", "Температура газа", "ViewCurrentPhase2TLabel", 0},
      {"ViewCurrentLengthCaptionLabel", "Поверхность", "ViewCurrentLengthLabel", 0},
      {"ViewCurrentPullCaptionLabel", "Натяжение", "ViewCurrentPullLabel", 0},
      {"ViewCurrentFrequencyCaptionLabel", "Частота столкновений", "ViewCurrentFrequencyLabel", 0},
      {"ViewCurrentCollisionCaptionLabel", "Столкновения", "ViewCurrentCollisionLabel", 0},
      {"ViewCurrentMinRCaptionLabel", "Мин. расстояние", "ViewCurrentMinRLabel", 0},
      {"ViewCurrentFaultCaptionLabel", "Погрешность", "ViewCurrentFaultLabel", 0},
      {"ViewCurrentCyclesCaptionLabel", "Количество итераций", "ViewCurrentCyclesLabel", 0},
      {"ViewCurrentSysTimeCaptionLabel", "Системное время", "ViewCurrentSysTimeLabel", 0},
      {"ViewCurrentPowerCaptionLabel", "Производительность", "ViewCurrentPowerLabel", 0},
      {"ViewCurrentErrorCaptionLabel", "Состояние работы", "ViewCurrentErrorLabel", 0},
  };
  int top = 32;
  for (const auto& row : rows) {
    AddLabel(box, row.caption, 16, top, row.text);
    AddValueLabel(box, row.value, 152, top + row.valueDrop, "0");
    top += 24;
  }
}

}  // namespace DravikApp
