#include "app/ViewSheet.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "app/DravikMain.h"
#include "app/Glyphs.h"
#include "base/ParameterTable.h"
#include "render/DisplaySettings.h"
#include "render/FrameDrawing.h"

namespace DravikApp {

using DravikBase::TControl;
using DravikBase::TGroupBox;
using DravikBase::TParameterKind;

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

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// The object name of a control, and that of its caption label: the
/// control's name with "Label" in place of "Edit".
std::string ObjectName(TControl control) { return std::string(DravikBase::ControlName(control)); }
std::string LabelName(TControl control) {
  std::string name = ObjectName(control);
  return name.replace(name.rfind("Edit"), 4, "Label");
}

/// An edit field of the table with its caption label, as the window opens.
QLineEdit* AddParameterEdit(QWidget* box, TControl edit, int left, int top, const QString& text) {
  const DravikBase::TParameter& row = DravikBase::Parameter(edit);
  AddLabel(box, LabelName(edit).c_str(), CaptionLeft, top + CaptionDrop, FromUtf8(row.Caption));
  return AddEdit(box, ObjectName(edit).c_str(), QRect(left, top, EditWidth, EditHeight), text);
}

/// A colour box of the table with its caption label, showing the palette.
TDropDownBox* AddColorBox(QWidget* box, TControl colorBox, int top) {
  const DravikBase::TParameter& row = DravikBase::Parameter(colorBox);
  AddLabel(box, LabelName(colorBox).c_str(), CaptionLeft, top + CaptionDrop, FromUtf8(row.Caption));
  QStringList entries;
  for (const auto& entry : DravikRender::DisplayPalette) entries << FromUtf8(entry.Caption);
  TDropDownBox* list = AddDropDownBox(box, ObjectName(colorBox).c_str(),
                                      QRect(184, top, ColorBoxWidth, EditHeight), entries);
  list->SetItemIndex(row.Opening.Index);
  return list;
}

/// A radio group of the table with its items, as the window opens.
TRadioGroup* AddParameterGroup(QWidget* box, TControl group, const QRect& place) {
  const DravikBase::TParameter& row = DravikBase::Parameter(group);
  QStringList items;
  for (int i = 0; i < row.ItemCount(); ++i)
    items << FromUtf8(row.Items[static_cast<std::size_t>(i)]);
  return AddRadioGroup(box, ObjectName(group).c_str(), place, FromUtf8(row.Caption), items,
                       row.Opening.Index);
}

/// A check box of the table, as the window opens.
QCheckBox* AddParameterCheckBox(QWidget* box, TControl checkBox, const QRect& place) {
  const DravikBase::TParameter& row = DravikBase::Parameter(checkBox);
  return AddCheckBox(box, ObjectName(checkBox).c_str(), place, FromUtf8(row.Caption),
                     row.Opening.Checked);
}

QGroupBox* AddParameterGroupBox(QWidget* panel, TGroupBox box, const QRect& place) {
  return AddGroupBox(panel, std::string(DravikBase::GroupBoxName(box)).c_str(), place,
                     FromUtf8(DravikBase::GroupBoxCaption(box)));
}

TBitBtn* AddDefaultButton(QWidget* box, const char* name) {
  return AddBitBtn(box, name, QRect(8, 616, 129, 30), "По умолчанию", DefaultsGlyph());
}

/// A control of the table on the sheet, found by its object name.
template <class T>
T* FindControl(const QWidget* sheet, TControl control) {
  auto* found = sheet->findChild<T*>(QString::fromStdString(ObjectName(control)));
  Q_ASSERT_X(found != nullptr, "TViewSheet", "a control of the table is missing");
  return found;
}

}  // namespace

// The window's handlers of the tab.

void TMainForm::CreateViewSheet() {
  viewSheet_ = new TViewSheet(pageControl_, decimalSeparator_);
  connect(viewSheet_, &TViewSheet::StartClicked, this, &TMainForm::ViewStartButtonClick);
  connect(viewSheet_, &TViewSheet::PauseClicked, this, &TMainForm::ViewPauseButtonClick);
  connect(viewSheet_, &TViewSheet::ConstDefaultClicked, this,
          &TMainForm::ViewConstDefaultButtonClick);
  connect(viewSheet_, &TViewSheet::StartDefaultClicked, this,
          &TMainForm::ViewStartDefaultButtonClick);
  connect(viewSheet_, &TViewSheet::SystemDefaultClicked, this,
          &TMainForm::ViewSystemDefaultButtonClick);
  connect(viewSheet_, &TViewSheet::RecordFileClicked, this, &TMainForm::ViewRecordFileButtonClick);
  connect(viewSheet_, &TViewSheet::RecordToggled, this, &TMainForm::ViewRecordToggled);
  connect(viewSheet_, &TViewSheet::RecordExportClicked, this,
          &TMainForm::ViewRecordExportButtonClick);
  connect(viewSheet_, &TViewSheet::ViewsClicked, this, &TMainForm::ViewViewsButtonClick);
}

void TMainForm::ViewViewsButtonClick() { liveViews_->Open(); }

void TMainForm::ViewStartButtonClick() {
  Guarded([this] {
    // A click while a run goes is its Stop; otherwise the strip's settings
    // are taken over first, as the panels' values are at the Start.
    if (!run_.Running() && !TakeRecordingSettings()) return;
    run_.ViewStartButtonClick();
  });
}

void TMainForm::ViewPauseButtonClick() {
  Guarded([this] { run_.ViewPauseButtonClick(); });
}

void TMainForm::ViewConstDefaultButtonClick() {
  viewSheet_->SetDefaults(TGroupBox::ViewConstGroupBox);
}

void TMainForm::ViewStartDefaultButtonClick() {
  viewSheet_->SetDefaults(TGroupBox::ViewStartGroupBox);
}

void TMainForm::ViewSystemDefaultButtonClick() {
  viewSheet_->SetDefaults(TGroupBox::ViewSystemGroupBox);
}

// --- TViewSheet ------------------------------------------------------------

TViewSheet::TViewSheet(TPageControl* pages, char decimalSeparator)
    : decimalSeparator_(decimalSeparator) {
  setObjectName("ViewSheet");
  pages->AddSheet(this, " Демонстрация ");

  TPanel* startPanel = AddSheetPanel(this, "ViewStartPanel");
  CreateStartGroupBox(startPanel);
  CreateConstGroupBox(startPanel);
  CreateSystemGroupBox(startPanel);
  CreateRecordingStrip(startPanel);
  CreateMainPanel();

  // On the tab itself, above both panels: visible in both states of the tab.
  startButton_ = AddBitBtn(this, "ViewStartButton", QRect(8, 8, 100, 30), "Старт", TickGlyph());
  startButton_->SetDefault(true);
  startButton_->raise();
  connect(startButton_, &TBitBtn::clicked, this, &TViewSheet::StartClicked);
  // The running panel makes room for the lid's indicators whenever the lid
  // is ticked; a run without it keeps the rows where they always were.
  connect(FindControl<QCheckBox>(this, TControl::ViewStartLidCheckBox), &QCheckBox::toggled, this,
          &TViewSheet::PlaceIndicatorRows);
}

void TViewSheet::CreateStartGroupBox(QWidget* panel) {
  QGroupBox* box = AddParameterGroupBox(panel, TGroupBox::ViewStartGroupBox,
                                        QRect(8, GroupBoxTop, 324, GroupBoxHeight));
  AddParameterEdit(box, TControl::ViewStartFullEkEdit, 184, 28,
                   OpeningText(TControl::ViewStartFullEkEdit));
  AddParameterEdit(box, TControl::ViewStartDeltaEkEdit, 184, 60,
                   OpeningText(TControl::ViewStartDeltaEkEdit));
  AddParameterEdit(box, TControl::ViewStartMaxElEdit, 184, 92,
                   OpeningText(TControl::ViewStartMaxElEdit));
  AddParameterEdit(box, TControl::ViewStartDeltaTimeEdit, 184, 124,
                   OpeningText(TControl::ViewStartDeltaTimeEdit));
  AddParameterGroup(box, TControl::ViewStartStepKindGroup, QRect(8, 160, 305, 121));
  // Lies over the radio group, beside its third item, whose parameter it is;
  // it has no label.
  AddEdit(box, "ViewStartStepKindEdit", QRect(208, 248, 65, EditHeight),
          OpeningText(TControl::ViewStartStepKindEdit))
      ->raise();
  AddParameterCheckBox(box, TControl::ViewStartDeltaTimeCheckBox,
                       QRect(8, 288, 305, CheckBoxHeight));
  AddParameterGroup(box, TControl::ViewStartFormKindGroup, QRect(8, 312, 305, 97));
  AddParameterGroup(box, TControl::ViewStartMethodKindGroup, QRect(8, 416, 305, 137));
  connect(AddDefaultButton(box, "ViewStartDefaultButton"), &TBitBtn::clicked, this,
          &TViewSheet::StartDefaultClicked);
}

void TViewSheet::CreateConstGroupBox(QWidget* panel) {
  QGroupBox* box = AddParameterGroupBox(panel, TGroupBox::ViewConstGroupBox,
                                        QRect(342, GroupBoxTop, 326, GroupBoxHeight));
  const std::pair<TControl, int> fields[] = {
      {TControl::ViewConstLEdit, 28},  {TControl::ViewConstR0Edit, 60},
      {TControl::ViewConstCEdit, 92},  {TControl::ViewConstQEdit, 124},
      {TControl::ViewConstMEdit, 156}, {TControl::ViewConstU0Edit, 188},
      {TControl::ViewConstKEdit, 220}, {TControl::ViewConstNEdit, 252},
  };
  for (const auto& [edit, top] : fields) AddParameterEdit(box, edit, 208, top, OpeningText(edit));
  // The movable lid, below the model's constants; no default button sets it.
  AddParameterCheckBox(box, TControl::ViewStartLidCheckBox, QRect(8, 288, 305, CheckBoxHeight));
  AddParameterEdit(box, TControl::ViewStartLidMassEdit, 208, 316,
                   OpeningText(TControl::ViewStartLidMassEdit));
  AddParameterEdit(box, TControl::ViewStartLidPressureEdit, 208, 348,
                   OpeningText(TControl::ViewStartLidPressureEdit));
  connect(AddDefaultButton(box, "ViewConstDefaultButton"), &TBitBtn::clicked, this,
          &TViewSheet::ConstDefaultClicked);
}

void TViewSheet::CreateSystemGroupBox(QWidget* panel) {
  QGroupBox* box = AddParameterGroupBox(panel, TGroupBox::ViewSystemGroupBox,
                                        QRect(678, GroupBoxTop, 324, GroupBoxHeight));
  AddParameterEdit(box, TControl::ViewSystemRdEdit, 184, 28,
                   OpeningText(TControl::ViewSystemRdEdit));
  AddColorBox(box, TControl::ViewSystemBackColorEdit, 60);
  AddColorBox(box, TControl::ViewSystemPhase1ColorEdit, 92);
  AddColorBox(box, TControl::ViewSystemPhase2ColorEdit, 124);
  AddColorBox(box, TControl::ViewSystemSquareColorEdit, 156);
  AddParameterCheckBox(box, TControl::ViewStartSquareCheckBox, QRect(16, 192, 297, CheckBoxHeight));
  AddParameterCheckBox(box, TControl::ViewStartCenterCheckBox, QRect(16, 224, 297, CheckBoxHeight));
  connect(AddDefaultButton(box, "ViewSystemDefaultButton"), &TBitBtn::clicked, this,
          &TViewSheet::SystemDefaultClicked);
}

void TViewSheet::CreateRecordingStrip(QWidget* panel) {
  // Beside the Start button, above the group boxes: what is set here is
  // taken over at the next Start, as the panels' values are.
  TRecordingControls& r = recording_;
  r.Record = AddCheckBox(panel, "ViewRecordCheckBox", QRect(120, 15, 128, CheckBoxHeight),
                         "Записывать в файл", false);
  // Rich text, which a tooltip wraps, rather than one line across the screen.
  r.Record->setToolTip(
      "<p>Записать расчёт в файл записи для вкладки «Построение»: он получит имя, когда расчёт "
      "кончится (по «Стоп», при ошибке или при закрытии окна), со всеми строками до того</p>");
  r.FileName = AddLabel(panel, "ViewRecordFileLabel", 252, 13, QString());
  r.FileName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  r.FileName->setGeometry(252, 12, 250, EditHeight);
  r.ChooseFile = new QPushButton("Файл…", panel);
  r.ChooseFile->setObjectName("ViewRecordFileButton");
  r.ChooseFile->setGeometry(506, 10, 64, 25);
  r.ChooseFile->setAutoDefault(false);
  AddLabel(panel, "ViewRecordEveryLabel", 580, 16, "Циклов на строку:");
  r.Every = new QSpinBox(panel);
  r.Every->setObjectName("ViewRecordEveryEdit");
  r.Every->setGeometry(676, 12, 70, EditHeight);
  r.Every->setRange(1, std::numeric_limits<int>::max());
  r.Every->setValue(1);
  r.PauseAt = AddCheckBox(panel, "ViewPauseAtCheckBox", QRect(762, 15, 110, CheckBoxHeight),
                          "Пауза на цикле", false);
  r.PauseAt->setToolTip("Остановиться, как по кнопке «Пауза», в конце этого цикла");
  r.PauseCycle = new QSpinBox(panel);
  r.PauseCycle->setObjectName("ViewPauseAtEdit");
  r.PauseCycle->setGeometry(874, 12, 80, EditHeight);
  r.PauseCycle->setRange(1, std::numeric_limits<int>::max());
  r.PauseCycle->setValue(3000);
  r.Export = new QPushButton("xlsx…", panel);
  r.Export->setObjectName("ViewRecordExportButton");
  r.Export->setGeometry(958, 10, 46, 25);
  r.Export->setAutoDefault(false);
  r.Export->setEnabled(false);
  r.Export->setToolTip("Сохранить последнюю запись как книгу xlsx для электронных таблиц");
  ShowRecordFile(QString());
  connect(r.ChooseFile, &QPushButton::clicked, this, &TViewSheet::RecordFileClicked);
  connect(r.Export, &QPushButton::clicked, this, &TViewSheet::RecordExportClicked);
  connect(r.Record, &QCheckBox::toggled, this, &TViewSheet::RecordToggled);
}

void TViewSheet::ShowRecordFile(const QString& fileName) {
  QLabel* label = recording_.FileName;
  label->setToolTip(fileName);
  const QString shown = fileName.isEmpty() ? QString("Файл не выбран") : fileName;
  // The end of a long path says most: elided on the left.
  label->setText(" " + label->fontMetrics().elidedText(shown, Qt::ElideLeft, label->width() - 8));
}

void TViewSheet::CreateMainPanel() {
  TPanel* panel = AddSheetPanel(this, "ViewMainPanel");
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

  mainScreen_ = new TImage(QImage::Format_RGB32, panel);
  mainScreen_->setObjectName("ViewMainScreen");
  mainScreen_->setGeometry(305, 5, size, size);

  pauseButton_ = AddBitBtn(panel, "ViewPauseButton", QRect(112, 8, 100, 30), "Пауза", NoGlyph());
  pauseButton_->SetCancel(true);
  connect(pauseButton_, &TBitBtn::clicked, this, &TViewSheet::PauseClicked);
  // Beside Pause: the live views, a window of their own.
  viewsButton_ =
      AddBitBtn(panel, "ViewViewsButton", QRect(216, 8, 80, 30), "Графики…", PlotGlyph());
  connect(viewsButton_, &TBitBtn::clicked, this, &TViewSheet::ViewsClicked);

  CreateMainGroupBox(panel);
  panel->hide();
}

void TViewSheet::CreateMainGroupBox(QWidget* panel) {
  QGroupBox* box =
      AddGroupBox(panel, "ViewMainGroupBox", QRect(8, 48, 281, 654), " Текущие параметры ");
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
    QLabel* caption = AddLabel(box, row.caption, 16, top, row.text);
    QLabel* value = AddValueLabel(box, row.value, 152, top + row.valueDrop, "0");
    indicatorRows_.push_back({caption, value, row.valueDrop});
    top += 24;
  }
  // Below the last row: how many molecules have left the vessel, empty while
  // none has, in red so that a run going on without them is not taken for a
  // sound one.
  // Sized as the other value labels, from a text of one line.
  QLabel* outside = AddValueLabel(box, "ViewCurrentOutsideLabel", 16, top, "0");
  outside->setText(QString());
  outside->setStyleSheet("color: #c00000");
  indicatorRows_.push_back({nullptr, outside, 0});
  // Below it, written only in a run with the movable lid: the area under
  // the lid and the molecules' density there.
  top += 24;
  const struct {
    const char* caption;
    const char* text;
    const char* value;
  } lidRows[] = {
      {"ViewCurrentLidAreaCaptionLabel", "Площадь под крышкой", "ViewCurrentLidAreaLabel"},
      {"ViewCurrentDensityCaptionLabel", "Плотность", "ViewCurrentDensityLabel"},
  };
  for (const auto& row : lidRows) {
    QLabel* caption = AddLabel(box, row.caption, 16, top, row.text);
    QLabel* value = AddValueLabel(box, row.value, 152, top, QString());
    indicatorRows_.push_back({caption, value, 0});
    top += 24;
  }
}

void TViewSheet::PlaceIndicatorRows(bool lid) {
  // At 24 pixels the lid's rows would fall below the box's lower edge.
  const int step = lid ? 22 : 24;
  int top = 32;
  for (const TIndicatorRow& row : indicatorRows_) {
    if (row.caption != nullptr) row.caption->move(row.caption->x(), top);
    row.value->move(row.value->x(), top + row.valueDrop);
    top += step;
  }
}

void TViewSheet::SetDefaults(TGroupBox box) {
  // Only the controls change; the model and the display take them over at
  // the next Start. The start group's button also checks the area box of the
  // display group; no button touches the centre-of-mass box.
  for (const TControl control : DravikBase::DefaultButtonOrder(box)) {
    const DravikBase::TParameter& row = DravikBase::Parameter(control);
    const DravikBase::TPanelValue& value = *row.Default;
    switch (row.Kind) {
      case TParameterKind::Real:
      case TParameterKind::Int:
        FindControl<QLineEdit>(this, control)->setText(PanelText(control, value));
        break;
      case TParameterKind::Choice:
        FindControl<TRadioGroup>(this, control)->SetItemIndex(value.Index);
        break;
      case TParameterKind::Color:
        FindControl<TDropDownBox>(this, control)->SetItemIndex(value.Index);
        break;
      case TParameterKind::Check:
        FindControl<QCheckBox>(this, control)->setChecked(value.Checked);
        break;
    }
  }
}

QString TViewSheet::PanelText(TControl edit, const DravikBase::TPanelValue& value) const {
  return QString::fromStdString(
      DravikBase::ValueText(DravikBase::Parameter(edit), value, decimalSeparator_));
}

QString TViewSheet::OpeningText(TControl edit) const {
  return PanelText(edit, DravikBase::Parameter(edit).Opening);
}

}  // namespace DravikApp
