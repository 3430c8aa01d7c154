// The demonstration tab: the Start button over two panels, the parameter
// panel with its three group boxes and the run-time panel with the picture,
// the live indicators and the Pause button, with what its default buttons do.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "app/Controls.h"
#include "base/Controls.h"
#include "base/ParameterTable.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace DravikApp {

/// The demonstration tab's sheet. It adds itself to the page control, so that
/// its controls are laid out in the window's font; the window connects its
/// handlers to its signals and runs the demonstration with the controls.
/// The controls of a run's recording and checkpoint, on the start panel
/// beside the Start button; all off as the window opens.
struct TRecordingControls {
  QCheckBox* Record = nullptr;        ///< "Записывать в файл"
  QLabel* FileName = nullptr;         ///< the chosen file, or "Файл не выбран"
  QPushButton* ChooseFile = nullptr;  ///< "Файл…"
  QSpinBox* Every = nullptr;          ///< cycles per row, from 1
  QCheckBox* PauseAt = nullptr;       ///< "Пауза на цикле"
  QSpinBox* PauseCycle = nullptr;     ///< the checkpoint cycle, from 1
  QPushButton* Export = nullptr;      ///< "xlsx…": the last record as a book, once there is one
};

class TViewSheet : public QWidget {
  Q_OBJECT
 public:
  /// The sheet on a new tab of pages, its number texts written with the
  /// decimal separator.
  TViewSheet(TPageControl* pages, char decimalSeparator);

  /// What a group box's default button does: its controls set to their
  /// default values, in the button's order.
  void SetDefaults(DravikBase::TGroupBox box);

  /// The Start button, on the tab above both panels: "Старт" or "Стоп".
  TBitBtn* StartButton() const { return startButton_; }
  /// The Pause button of the run-time panel.
  TBitBtn* PauseButton() const { return pauseButton_; }
  /// The button of the run-time panel that opens the live views.
  TBitBtn* ViewsButton() const { return viewsButton_; }
  /// The picture of the run-time panel.
  TImage* MainScreen() const { return mainScreen_; }
  /// The recording's and the checkpoint's controls.
  const TRecordingControls& Recording() const { return recording_; }
  /// Shows the file a run will be recorded to (empty: none chosen).
  void ShowRecordFile(const QString& fileName);

 signals:
  void StartClicked();
  void PauseClicked();
  void ConstDefaultClicked();
  void StartDefaultClicked();
  void SystemDefaultClicked();
  void RecordFileClicked();
  void RecordToggled(bool on);
  void RecordExportClicked();
  void ViewsClicked();

 private:
  void CreateStartGroupBox(QWidget* panel);
  void CreateConstGroupBox(QWidget* panel);
  void CreateSystemGroupBox(QWidget* panel);
  void CreateMainPanel();
  void CreateMainGroupBox(QWidget* panel);
  void CreateRecordingStrip(QWidget* panel);
  /// Places the running panel's indicator rows one step apart: 24 pixels,
  /// or 22 with the movable lid, so that its two rows fit in the box too.
  void PlaceIndicatorRows(bool lid);

  /// The text of an edit field for a value of its row, with the sheet's
  /// decimal separator.
  QString PanelText(DravikBase::TControl edit, const DravikBase::TPanelValue& value) const;
  QString OpeningText(DravikBase::TControl edit) const;

  char decimalSeparator_;
  TBitBtn* startButton_ = nullptr;
  TBitBtn* pauseButton_ = nullptr;
  TBitBtn* viewsButton_ = nullptr;
  TImage* mainScreen_ = nullptr;
  TRecordingControls recording_;
  /// The indicator rows top to bottom: caption (none for the escapes' row),
  /// value, and the value's drop below its caption.
  struct TIndicatorRow {
    QLabel* caption;
    QLabel* value;
    int valueDrop;
  };
  std::vector<TIndicatorRow> indicatorRows_;
};

}  // namespace DravikApp
