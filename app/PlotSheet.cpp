#include "app/PlotSheet.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <string_view>

#include "app/DravikMain.h"
#include "app/Glyphs.h"
#include "app/Worksheet.h"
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

// The window's handlers of the tab.

void TMainForm::CreatePlotSheet() {
  plotSheet_ = new TPlotSheet(pageControl_, this);
  connect(plotSheet_, &TPlotSheet::StartClicked, this, &TMainForm::PlotStartButtonClick);
  connect(plotSheet_, &TPlotSheet::OpenClicked, this, &TMainForm::PlotOpenButtonClick);
  connect(plotSheet_, &TPlotSheet::MainPanelClicked, this, &TMainForm::PlotMainPanelClick);
  connect(plotSheet_, &TPlotSheet::SavePictureClicked, this, &TMainForm::SavePlotPicture);
}

void TMainForm::PlotOpenButtonClick() {
  Guarded([this] { plotSheet_->OpenFile(ExecOpenDialog); });
}

void TMainForm::PlotStartButtonClick() {
  Guarded([this] {
    plotSheet_->Build(decimalSeparator_, ButtonFaceColor());
    // The file has no header to say what it is: one whose time column is no
    // model time is plotted as asked, but the user is told, once per file.
    const std::string name = QFile::encodeName(plotSheet_->FileName()).toStdString();
    if (name == checkedPlotFile_ || !DravikPlot::IsExistingFile(name)) return;
    checkedPlotFile_ = name;
    if (const std::string problem = DravikPlot::RecordTimeProblem(name); !problem.empty()) {
      ShowWarning("Файл «" + name + "» не похож на файл записи расчёта: " + problem +
                  ". График построен, но его числа, скорее всего, ничего не значат.");
    }
  });
}

void TMainForm::PlotMainPanelClick() { plotSheet_->ShowSettings(); }

const QString& TMainForm::PlotFileName() const { return plotSheet_->FileName(); }

// --- TPlotSheet ------------------------------------------------------------

TPlotSheet::TPlotSheet(TPageControl* pages, QWidget* dialogParent) {
  setObjectName("PlotSheet");
  pages->AddSheet(this, " Построение ");
  CreateStartPanel();
  CreateMainPanel();

  dialogParent_ = dialogParent;
}

void TPlotSheet::CreateStartPanel() {
  startPanel_ = AddSheetPanel(this, "PlotStartPanel");
  TPanel* panel = startPanel_;

  startButton_ =
      AddBitBtn(panel, "PlotStartButton", QRect(8, 8, 100, 30), "Построить", PlotGlyph());
  startButton_->SetDefault(true);
  connect(startButton_, &TBitBtn::clicked, this, &TPlotSheet::StartClicked);

  auto* openButton = new QPushButton("Открыть", panel);
  openButton->setObjectName("PlotOpenButton");
  openButton->setGeometry(112, 8, 100, 30);
  openButton->setAutoDefault(false);
  connect(openButton, &QPushButton::clicked, this, &TPlotSheet::OpenClicked);

  auto* saveButton = new QPushButton("Сохранить рисунок…", panel);
  saveButton->setObjectName("PlotSaveButton");
  saveButton->setGeometry(216, 8, 130, 30);
  saveButton->setAutoDefault(false);
  saveButton->setToolTip("Сохранить последний построенный график в файл PNG");
  connect(saveButton, &QPushButton::clicked, this, &TPlotSheet::SavePictureClicked);

  QGroupBox* settings =
      AddGroupBox(panel, "PlotStartGroupBox", QRect(8, 48, 324, 654), " Параметры построения ");
  QGroupBox* file =
      AddGroupBox(settings, "PlotFileNameGroupBox", QRect(8, 24, 305, 49), " Текущий файл ");
  fileNameLabel_ = AddLabel(file, "PlotFileNameLabel", 8, 24, "Файл не выбран");

  // The vertical axis above the horizontal one.
  QGroupBox* oy = AddGroupBox(settings, "PlotOYGroupBox", QRect(8, 80, 305, 177), " Ось ординат ");
  oyComboBox_ = AddDropDownBox(oy, "PlotOYComboBox", QRect(16, 24, 145, 21), ColumnNames());
  minYRadioGroup_ = AddRadioGroup(oy, "PlotMinYRadioGroup", QRect(8, 56, 140, 113), " Минимум ",
                                  LowerBoundItems, 0);
  maxYRadioGroup_ = AddRadioGroup(oy, "PlotMaxYRadioGroup", QRect(156, 56, 140, 113), " Максимум ",
                                  UpperBoundItems, 0);

  QGroupBox* ox = AddGroupBox(settings, "PlotOXGroupBox", QRect(8, 264, 305, 177), " Ось абсцисс ");
  oxComboBox_ = AddDropDownBox(ox, "PlotOXComboBox", QRect(16, 24, 145, 21), ColumnNames());
  minXRadioGroup_ = AddRadioGroup(ox, "PlotMinXRadioGroup", QRect(8, 56, 140, 113),
                                  " Минимальное значение ", LowerBoundItems, 0);
  maxXRadioGroup_ = AddRadioGroup(ox, "PlotMaxXRadioGroup", QRect(156, 56, 140, 113), " Максимум ",
                                  UpperBoundItems, 0);
}

void TPlotSheet::CreateMainPanel() {
  mainPanel_ = AddSheetPanel(this, "PlotMainPanel");
  connect(mainPanel_, &TPanel::Click, this, &TPlotSheet::MainPanelClicked);

  mainScreen_ = new TImage(QImage::Format_ARGB32, mainPanel_);
  mainScreen_->setObjectName("PlotMainScreen");
  mainScreen_->setGeometry(5, 5, DravikPlot::PlotWidth, DravikPlot::PlotHeight);
  connect(mainScreen_, &TImage::Click, this, &TPlotSheet::MainPanelClicked);

  // Over the picture; a click on a label does nothing.
  for (int i = 0; i < DravikPlot::PlotLabelCount; ++i) {
    const TPlotLabelPlace& place = PlotLabelPlaces[i];
    auto* label = new TInertLabel(place.text, mainPanel_);
    label->setObjectName(place.name);
    label->move(place.left, place.top);
    label->adjustSize();
    labels_[i] = label;
  }
  mainPanel_->hide();
}

void TPlotSheet::OpenFile(const std::function<void(QFileDialog& dialog)>& exec) {
  // A dialog of its own for each opening: Qt's dialog watches the folder it
  // shows for as long as it exists, and a run that writes its record there
  // would have the window's thread read the folder anew every cycle.
  QFileDialog dialog(dialogParent_);
  dialog.setObjectName("PlotOpenDialog");
  // Qt's own dialog: the same on every desktop, and one the window can drive.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Any name is accepted; a name that is no file ends the next build quietly.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setWindowTitle("Открыть");
  dialog.setDirectory(QDir::currentPath());
  // The name box starts with the name accepted last, as the full path, so
  // that accepting it again gives the same file whatever folder is shown.
  // Qt's selectFile() would move to that file's folder instead.
  if (auto* nameBox = dialog.findChild<QLineEdit*>("fileNameEdit")) {
    nameBox->setText(fileName_);
  } else if (!fileName_.isEmpty()) {
    dialog.selectFile(fileName_);
  }
  dialog.setResult(QDialog::Rejected);
  exec(dialog);
  if (dialog.result() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    fileName_ = dialog.selectedFiles().constFirst();
  }
  SetCaption(fileNameLabel_, fileName_);
}

void TPlotSheet::SetFileName(const QString& name) {
  fileName_ = name;
  SetCaption(fileNameLabel_, fileName_);
}

QImage TPlotSheet::PanelPicture() const {
  if (view_.Labels[0].empty()) return {};
  // The panel as it shows the plot: the picture and the labels over it.
  return mainPanel_->grab().toImage();
}

namespace {

/// The frame of a saved plot: the margins around the panel's picture.
constexpr int FrameLeft = 44, FrameTop = 64, FrameRight = 16, FrameBottom = 40;

}  // namespace

QPoint TPlotSheet::PanelPlace() { return {FrameLeft, FrameTop}; }

QImage TPlotSheet::Picture() const {
  const QImage panel = PanelPicture();
  if (panel.isNull()) return {};
  // Drawn in the panel's own pixels, so that its picture comes in unchanged
  // whatever the screen's scale.
  const qreal ratio = panel.devicePixelRatio();
  const QSize logical = (QSizeF(panel.size()) / ratio).toSize();
  QImage framed(QSize(qRound((logical.width() + FrameLeft + FrameRight) * ratio),
                      qRound((logical.height() + FrameTop + FrameBottom) * ratio)),
                QImage::Format_RGB32);
  framed.setDevicePixelRatio(ratio);
  framed.fill(Qt::white);
  QPainter painter(&framed);
  painter.setPen(Qt::black);
  const TQuantityLabel x = RecordColumnLabel(builtX_), y = RecordColumnLabel(builtY_);
  const int width = logical.width() + FrameLeft + FrameRight;
  painter.setFont(ViewFont(HeadingPixels + 3, true));
  painter.drawText(QRect(0, 6, width, 30), Qt::AlignCenter, y.Name + " — " + x.Name);
  painter.setFont(ViewFont(ViewTextPixels));
  painter.drawText(QRect(0, 36, width, 22), Qt::AlignCenter,
                   "Файл записи: " + QFileInfo(builtFile_).fileName());
  painter.setFont(ViewFont(AxisTitlePixels, true));
  painter.drawText(QRect(FrameLeft, FrameTop + logical.height() + 6, logical.width(), 28),
                   Qt::AlignCenter, AxisTitleText(x));
  DrawUpwardText(painter, QRect(8, FrameTop, 28, logical.height()), AxisTitleText(y));
  painter.end();
  // The panel's pixels as they are, not drawn through a painter's scaling.
  const QPoint at(qRound(FrameLeft * ratio), qRound(FrameTop * ratio));
  const QImage source = panel.convertToFormat(QImage::Format_RGB32);
  for (int row = 0; row < source.height() && at.y() + row < framed.height(); ++row) {
    const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(row));
    auto* to = reinterpret_cast<QRgb*>(framed.scanLine(at.y() + row)) + at.x();
    std::copy(from, from + std::min(source.width(), framed.width() - at.x()), to);
  }
  return framed;
}

void TPlotSheet::Build(char decimalSeparator, DravikBase::TPixel background) {
  // The plot panel comes first, whatever follows.
  mainPanel_->show();
  startPanel_->hide();
  const std::string fileName = QFile::encodeName(fileName_).toStdString();
  if (!DravikPlot::IsExistingFile(fileName)) return;

  DravikPlot::TPlotOptions options;
  options.ColumnX = oxComboBox_->ItemIndex();
  options.ColumnY = oyComboBox_->ItemIndex();
  options.MinX = minXRadioGroup_->ItemIndex();
  options.MaxX = maxXRadioGroup_->ItemIndex();
  options.MinY = minYRadioGroup_->ItemIndex();
  options.MaxY = maxYRadioGroup_->ItemIndex();
  // The builder hands the view over only when the build is complete: after
  // a failure the view still holds the last complete plot (or none), and
  // that is what the panel shows.
  struct TShowAnyway {
    TPlotSheet* sheet;
    ~TShowAnyway() { sheet->ShowPlot(); }
  } show{this};
  DravikPlot::BuildPlot(fileName, options, decimalSeparator, background, view_);
  // Complete: what the saved picture names.
  builtX_ = options.ColumnX;
  builtY_ = options.ColumnY;
  builtFile_ = fileName_;
}

void TPlotSheet::ShowPlot() {
  if (view_.Labels[0].empty()) return;  // no build has completed yet
  mainScreen_->SetPixels(view_.Pixels.data(), DravikPlot::PlotWidth, DravikPlot::PlotHeight);
  for (int i = 0; i < DravikPlot::PlotLabelCount; ++i) {
    SetCaption(labels_[i], QString::fromStdString(view_.Labels[i]));
  }
}

void TPlotSheet::ShowSettings() {
  mainPanel_->hide();
  startPanel_->show();
}

}  // namespace DravikApp
