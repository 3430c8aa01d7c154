// The plotting tab: the settings panel (file, axis quantities and bound
// options), the plot panel (picture and eleven value labels) and the file-open
// dialog, with the three handlers that switch between them and build a plot.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string_view>

#include "app/DravikMain.h"
#include "app/Glyphs.h"
#include "plot/PlotBuilder.h"
#include "plot/RunRecord.h"

namespace DravikApp {

namespace {

/// The quantities of a run-record file, in column order: a selector's index
/// is the column read.
QStringList ColumnNames() {
  QStringList names;
  for (const std::string_view name : DravikPlot::RecordColumnNames)
    names << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  return names;
}

const QStringList UpperBoundItems{"Максимум", "Ноль", "Двойной максимум"};
const QStringList LowerBoundItems{"Минимум", "Ноль", "Минус максимум"};

/// The value labels of the plot panel in the builder's order, with their
/// places and their texts before the first build.
struct TPlotLabelPlace {
  const char* name;
  int left, top;
  const char* text;
};
constexpr TPlotLabelPlace PlotLabelPlaces[DravikPlot::PlotLabelCount] = {
    {"PlotMinYLabel", 4, 678, "PlotMinYLabel"},   {"PlotM1YLabel", 4, 600, "PlotMInYLabel"},
    {"PlotM2YLabel", 4, 500, "PlotMInYLabel"},    {"PlotM3YLabel", 4, 400, "PlotMInYLabel"},
    {"PlotM4YLabel", 4, 300, "PlotMInYLabel"},    {"PlotM5YLabel", 4, 200, "PlotMInYLabel"},
    {"PlotM6YLabel", 4, 100, "PlotMInYLabel"},    {"PlotMaxYLabel", 4, 2, "PlotMInYLabel"},
    {"PlotMinXLabel", 16, 694, "PlotMInYLabel"},  {"PlotMidXLabel", 452, 694, "PlotMInYLabel"},
    {"PlotMaxXLabel", 890, 694, "PlotMInYLabel"},
};

}  // namespace

void TMainForm::CreatePlotSheet() {
  plotSheet_ = CreateSheet("PlotSheet", " Построение ");
  CreatePlotStartPanel(plotSheet_);
  CreatePlotMainPanel(plotSheet_);

  plotOpenDialog_ = new QFileDialog(this);
  plotOpenDialog_->setObjectName("PlotOpenDialog");
  // Qt's own dialog: the same on every desktop, and one the window can drive.
  plotOpenDialog_->setOption(QFileDialog::DontUseNativeDialog);
  plotOpenDialog_->setAcceptMode(QFileDialog::AcceptOpen);
  // Any name is accepted; a name that is no file ends the next build quietly.
  plotOpenDialog_->setFileMode(QFileDialog::AnyFile);
}

void TMainForm::CreatePlotStartPanel(QWidget* sheet) {
  plotStartPanel_ = CreatePanel(sheet, "PlotStartPanel");
  TPanel* panel = plotStartPanel_;

  plotStartButton_ =
      AddBitBtn(panel, "PlotStartButton", QRect(8, 8, 100, 30), "Построить", PlotGlyph());
  plotStartButton_->SetDefault(true);
  connect(plotStartButton_, &TBitBtn::clicked, this, &TMainForm::PlotStartButtonClick);

  auto* openButton = new QPushButton("Открыть", panel);
  openButton->setObjectName("PlotOpenButton");
  openButton->setGeometry(112, 8, 100, 30);
  openButton->setAutoDefault(false);
  connect(openButton, &QPushButton::clicked, this, &TMainForm::PlotOpenButtonClick);

  QGroupBox* settings =
      AddGroupBox(panel, "PlotStartGroupBox", QRect(8, 48, 324, 654), " Параметры построения ");
  QGroupBox* file =
      AddGroupBox(settings, "PlotFileNameGroupBox", QRect(8, 24, 305, 49), " Текущий файл ");
  plotFileNameLabel_ = AddLabel(file, "PlotFileNameLabel", 8, 24, "Файл не выбран");

  // The vertical axis above the horizontal one.
  QGroupBox* oy = AddGroupBox(settings, "PlotOYGroupBox", QRect(8, 80, 305, 177), " Ось ординат ");
  plotOYComboBox_ = AddDropDownBox(oy, "PlotOYComboBox", QRect(16, 24, 145, 21), ColumnNames());
  plotMinYRadioGroup_ = AddRadioGroup(oy, "PlotMinYRadioGroup", QRect(8, 56, 140, 113), " Минимум ",
                                      LowerBoundItems, 0);
  plotMaxYRadioGroup_ = AddRadioGroup(oy, "PlotMaxYRadioGroup", QRect(156, 56, 140, 113),
                                      " Максимум ", UpperBoundItems, 0);

  QGroupBox* ox = AddGroupBox(settings, "PlotOXGroupBox", QRect(8, 264, 305, 177), " Ось абсцисс ");
  plotOXComboBox_ = AddDropDownBox(ox, "PlotOXComboBox", QRect(16, 24, 145, 21), ColumnNames());
  plotMinXRadioGroup_ = AddRadioGroup(ox, "PlotMinXRadioGroup", QRect(8, 56, 140, 113),
                                      " Минимальное значение ", LowerBoundItems, 0);
  plotMaxXRadioGroup_ = AddRadioGroup(ox, "PlotMaxXRadioGroup", QRect(156, 56, 140, 113),
                                      " Максимум ", UpperBoundItems, 0);
}

void TMainForm::CreatePlotMainPanel(QWidget* sheet) {
  plotMainPanel_ = CreatePanel(sheet, "PlotMainPanel");
  connect(plotMainPanel_, &TPanel::Click, this, &TMainForm::PlotMainPanelClick);

  plotMainScreen_ = new TImage(QImage::Format_ARGB32, plotMainPanel_);
  plotMainScreen_->setObjectName("PlotMainScreen");
  plotMainScreen_->setGeometry(5, 5, DravikPlot::PlotWidth, DravikPlot::PlotHeight);
  connect(plotMainScreen_, &TImage::Click, this, &TMainForm::PlotMainPanelClick);

  // Over the picture; a click on a label does nothing.
  for (int i = 0; i < DravikPlot::PlotLabelCount; ++i) {
    const TPlotLabelPlace& place = PlotLabelPlaces[i];
    auto* label = new TInertLabel(place.text, plotMainPanel_);
    label->setObjectName(place.name);
    label->move(place.left, place.top);
    label->adjustSize();
    plotLabels_[i] = label;
  }
  plotMainPanel_->hide();
}

void TMainForm::PlotOpenButtonClick() {
  Guarded([this] {
    QFileDialog& dialog = *plotOpenDialog_;
    dialog.setWindowTitle("Открыть");
    dialog.setDirectory(QDir::currentPath());
    // The name box starts with the name accepted last, as the full path, so
    // that accepting it again gives the same file whatever folder is shown.
    // Qt's selectFile() would move to that file's folder instead.
    if (auto* nameBox = dialog.findChild<QLineEdit*>("fileNameEdit")) {
      nameBox->setText(plotFileName_);
    } else if (!plotFileName_.isEmpty()) {
      dialog.selectFile(plotFileName_);
    }
    dialog.setResult(QDialog::Rejected);
    ExecOpenDialog(dialog);
    if (dialog.result() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      plotFileName_ = dialog.selectedFiles().constFirst();
    }
    SetCaption(plotFileNameLabel_, plotFileName_);
  });
}

void TMainForm::PlotStartButtonClick() {
  // The plot panel comes first, whatever follows.
  plotMainPanel_->show();
  plotStartPanel_->hide();
  const std::string fileName = QFile::encodeName(plotFileName_).toStdString();
  if (!DravikPlot::IsExistingFile(fileName)) return;

  DravikPlot::TPlotOptions options;
  options.ColumnX = plotOXComboBox_->ItemIndex();
  options.ColumnY = plotOYComboBox_->ItemIndex();
  options.MinX = plotMinXRadioGroup_->ItemIndex();
  options.MaxX = plotMaxXRadioGroup_->ItemIndex();
  options.MinY = plotMinYRadioGroup_->ItemIndex();
  options.MaxY = plotMaxYRadioGroup_->ItemIndex();
  Guarded([&] {
    // The builder leaves the view as it was when a file step fails; after a
    // later failure the view holds what was done by then, which is shown.
    struct TShowAnyway {
      TMainForm* form;
      ~TShowAnyway() { form->ShowPlot(); }
    } show{this};
    DravikPlot::BuildPlot(fileName, options, decimalSeparator_, ButtonFaceColor(), plotView_);
  });
}

void TMainForm::ShowPlot() {
  if (plotView_.Labels[0].empty()) return;  // no build has got past its file read
  plotMainScreen_->SetPixels(plotView_.Pixels.data(), DravikPlot::PlotWidth,
                             DravikPlot::PlotHeight);
  for (int i = 0; i < DravikPlot::PlotLabelCount; ++i) {
    SetCaption(plotLabels_[i], QString::fromStdString(plotView_.Labels[i]));
  }
}

void TMainForm::PlotMainPanelClick() {
  plotMainPanel_->hide();
  plotStartPanel_->show();
}

}  // namespace DravikApp
