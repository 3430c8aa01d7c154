// The plotting tab: the settings panel (file, axis quantities and bound
// options), the plot panel (picture and eleven value labels) and the file-open
// dialog, with what its handlers do.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

#include "app/Controls.h"
#include "base/Controls.h"
#include "plot/PlotBuilder.h"

class QFileDialog;
class QLabel;

namespace DravikApp {

/// The plotting tab's sheet. It adds itself to the page control, so that its
/// controls are laid out in the window's font; the window connects its
/// handlers to its signals and reports the errors they throw.
class TPlotSheet : public QWidget {
  Q_OBJECT
 public:
  /// The sheet on a new tab of pages; the file-open dialog is a child of
  /// dialogParent (the window).
  TPlotSheet(TPageControl* pages, QWidget* dialogParent);

  /// Runs the file-open dialog through exec; an accepted name becomes the
  /// file name, which the settings panel then shows.
  void OpenFile(const std::function<void(QFileDialog& dialog)>& exec);
  /// Shows the plot panel and builds the plot of the chosen file with the
  /// chosen columns and bounds. A name that is no file ends it quietly; a
  /// failed build throws and the panel shows the last complete plot.
  void Build(char decimalSeparator, DravikBase::TPixel background);
  /// Shows the settings panel again.
  void ShowSettings();

  /// The dialog's current file name: empty until a file is accepted.
  const QString& FileName() const { return fileName_; }
  /// Makes name the current file, as if the dialog had accepted it.
  void SetFileName(const QString& name);
  /// The picture of the last complete plot with its value labels, as the
  /// plot panel shows it; a null image before the first.
  QImage PanelPicture() const;
  /// The same picture as a worksheet takes it, framed: a title above, the
  /// two quantities' names and units along their axes; a null image before
  /// the first plot.
  QImage Picture() const;
  /// Where the panel's picture lies in Picture(), in its pixels.
  static QPoint PanelPlace();
  /// The Start button, the tab's default button while the settings show.
  TBitBtn* StartButton() const { return startButton_; }
  /// The picture of the plot panel.
  TImage* MainScreen() const { return mainScreen_; }

 signals:
  void OpenClicked();
  void StartClicked();
  void MainPanelClicked();
  void SavePictureClicked();

 private:
  void CreateStartPanel();
  void CreateMainPanel();
  void ShowPlot();

  TPanel* startPanel_ = nullptr;
  TPanel* mainPanel_ = nullptr;
  TBitBtn* startButton_ = nullptr;
  QLabel* fileNameLabel_ = nullptr;
  TDropDownBox* oxComboBox_ = nullptr;
  TDropDownBox* oyComboBox_ = nullptr;
  TRadioGroup* minXRadioGroup_ = nullptr;
  TRadioGroup* maxXRadioGroup_ = nullptr;
  TRadioGroup* minYRadioGroup_ = nullptr;
  TRadioGroup* maxYRadioGroup_ = nullptr;
  TImage* mainScreen_ = nullptr;
  std::array<QLabel*, DravikPlot::PlotLabelCount> labels_{};
  QWidget* dialogParent_ = nullptr;
  QString fileName_;
  DravikPlot::TPlotView view_;
  /// The columns and the file of the last complete plot.
  int builtX_ = 0, builtY_ = 0;
  QString builtFile_;
};

}  // namespace DravikApp
