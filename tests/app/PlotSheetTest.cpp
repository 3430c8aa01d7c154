// The plotting tab through its widgets: choosing a file in the (replaced)
// dialog, building, the two panels, the labels and the error report.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <vector>

#include "app/PlotSheet.h"
#include "plot/RunRecord.h"
#include "tests/app/AppTestSupport.h"

namespace DravikAppTest {
namespace {

const char* const YLabels[] = {"PlotMinYLabel", "PlotM1YLabel", "PlotM2YLabel", "PlotM3YLabel",
                               "PlotM4YLabel",  "PlotM5YLabel", "PlotM6YLabel", "PlotMaxYLabel"};
const char* const XLabels[] = {"PlotMinXLabel", "PlotMidXLabel", "PlotMaxXLabel"};

class PlotSheetTest : public TFormTest {
 protected:
  void SetUp() override {
    TFormTest::SetUp();
    Find<DravikApp::TPageControl>("PageControl")->SetActivePageIndex(1);
    ASSERT_TRUE(dir.isValid());
  }

  /// A run-record file whose rows are given column by column; the other
  /// columns hold -1.
  QString WriteRecord(const char* name, int rows,
                      const std::vector<std::pair<int, std::vector<long double>>>& columns) {
    std::vector<long double> table(std::size_t(rows) * DravikPlot::RecordColumns, -1.0L);
    for (const auto& [c, values] : columns) {
      for (int r = 0; r < rows; ++r)
        table[std::size_t(r) * DravikPlot::RecordColumns + c] = values[r];
    }
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    for (const long double v : table) {
      const auto bytes = DravikPlot::EncodeExtended(v);
      file.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    return path;
  }

  /// Opens the dialog and accepts `path` in it (or cancels when empty).
  void Choose(const QString& path) {
    form->ExecOpenDialog = [path, this](QFileDialog& dialog) {
      seenTitle = dialog.windowTitle();
      seenFolder = dialog.directory().absolutePath();
      seenName = dialog.selectedFiles().value(0);
      if (path.isEmpty()) {
        dialog.reject();
      } else {
        dialog.selectFile(path);
        static_cast<QDialog&>(dialog).accept();  // as the Open button does
      }
    };
    Click("PlotOpenButton");
  }

  QStringList Labels(const char* const* names, int count) const {
    QStringList texts;
    for (int i = 0; i < count; ++i) texts << Text(names[i]);
    return texts;
  }

  QRgb Pixel(int x, int y) const {
    return Find<DravikApp::TImage>("PlotMainScreen")->Image().pixel(x, y);
  }

  void ClickAt(const char* name, QPoint at) {
    QTest::mouseClick(Find(name), Qt::LeftButton, {}, at);
  }

  QTemporaryDir dir;
  QString seenTitle, seenFolder, seenName;
};

TEST_F(PlotSheetTest, OpenShowsTheAcceptedNameAndKeepsItAfterCancel) {
  Choose("");
  EXPECT_EQ(seenTitle, "Открыть");
  EXPECT_EQ(seenFolder, QDir::currentPath());
  // Nothing accepted yet: the label becomes empty.
  EXPECT_EQ(Text("PlotFileNameLabel"), "");

  const QString path = dir.filePath("record.bin");
  Choose(path);
  EXPECT_EQ(Text("PlotFileNameLabel"), path);
  EXPECT_EQ(form->PlotFileName(), path);

  Choose("");
  EXPECT_EQ(Text("PlotFileNameLabel"), path);
  // The name box offers the name accepted last, in the current folder.
  EXPECT_EQ(seenName, path);
  EXPECT_EQ(seenFolder, QDir::currentPath());
}

TEST_F(PlotSheetTest, BuildWithoutAFileShowsTheEmptyPlotAndAClickReturns) {
  Click("PlotStartButton");
  EXPECT_TRUE(Shown("PlotMainPanel"));
  EXPECT_FALSE(Shown("PlotStartPanel"));
  EXPECT_TRUE(Find<DravikApp::TImage>("PlotMainScreen")->Image().isNull());
  EXPECT_EQ(Text("PlotMaxYLabel"), "PlotMInYLabel");
  EXPECT_EQ(Text("PlotMinYLabel"), "PlotMinYLabel");
  EXPECT_TRUE(errors.isEmpty());

  // A click on a label does nothing; on the picture or the bare panel it
  // returns to the settings.
  ClickAt("PlotMidXLabel", QPoint(3, 3));
  EXPECT_TRUE(Shown("PlotMainPanel"));
  ClickAt("PlotMainScreen", QPoint(500, 350));
  EXPECT_TRUE(Shown("PlotStartPanel"));
  EXPECT_FALSE(Shown("PlotMainPanel"));

  Click("PlotStartButton");
  ClickAt("PlotMainPanel", QPoint(1007, 400));  // right of the picture
  EXPECT_TRUE(Shown("PlotStartPanel"));
}

TEST_F(PlotSheetTest, ANameThatIsNoFileEndsTheBuildQuietly) {
  // The dialog accepts a name that does not exist.
  Choose(dir.filePath("missing.bin"));
  EXPECT_EQ(form->PlotFileName(), dir.filePath("missing.bin"));
  Click("PlotStartButton");
  EXPECT_TRUE(Shown("PlotMainPanel"));
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(Text("PlotMaxXLabel"), "PlotMInYLabel");
}

TEST_F(PlotSheetTest, BuildDrawsTheChosenColumnsAndWritesTheLabels) {
  std::vector<long double> time, temperature;
  for (int i = 0; i <= 7; ++i) {
    time.push_back(i / 7.0L);
    temperature.push_back(i);
  }
  Choose(WriteRecord("ramp.bin", 8, {{0, time}, {5, temperature}}));
  Find<TDropDownBox>("PlotOYComboBox")->SetItemIndex(5);  // "Температура"
  ASSERT_EQ(Find<TDropDownBox>("PlotOYComboBox")->currentText(), "Температура");
  Click("PlotStartButton");

  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  EXPECT_EQ(Labels(YLabels, 8), QStringList({"0", "1", "2", "3", "4", "5", "6", "7"}));
  EXPECT_EQ(Labels(XLabels, 3), QStringList({"0", "0,5", "1"}));
  // The labels grow with their new texts.
  for (const char* name : YLabels) EXPECT_GE(Find(name)->width(), Find(name)->sizeHint().width());

  // The straight line from (0, 700) to (1000, 0) over the grid and background.
  const QImage picture = Find<DravikApp::TImage>("PlotMainScreen")->Image();
  ASSERT_EQ(picture.size(), QSize(1000, 700));
  EXPECT_EQ(Pixel(429, 400), qRgb(0, 0, 255));  // the point of row 3
  EXPECT_EQ(Pixel(100, 50), qRgb(192, 192, 192));
  EXPECT_EQ(Pixel(50, 50), form->ButtonFaceColor());
}

// A file that is no run record (a picture, say) is still plotted as asked,
// since the format has no header to tell; but the user is told, once per
// file, and a record whose time runs on is plotted without a word.
TEST_F(PlotSheetTest, AFileThatIsNoRunRecordIsPlottedWithAWarning) {
  const QString picture = dir.filePath("picture.png");
  {
    // Pixels that do not compress, so that the file holds many "rows".
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        image.setPixel(x, y, qRgb(x * 37 % 256, y * 91 % 256, x * y % 256));
    ASSERT_TRUE(image.save(picture, "PNG"));
  }
  const QString record = WriteRecord("good.bin", 3, {{0, {0, 1, 1}}, {1, {5, 4, 3}}});
  const QString backwards = WriteRecord("backwards.bin", 3, {{0, {0, 2, 1}}});
  const struct {
    QString file;
    const char* warning;
  } cases[] = {
      {picture, "не похож на файл записи расчёта"},
      {backwards, "не похож на файл записи расчёта: время в строке 3 меньше, чем в предыдущей"},
      {record, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    warnings.clear();
    Choose(c.file);
    Click("PlotStartButton");
    ClickAt("PlotMainPanel", QPoint(1007, 10));
    Click("PlotStartButton");  // the same file again: no second warning
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    if (c.warning == nullptr) {
      EXPECT_TRUE(warnings.isEmpty()) << warnings.join("; ").toStdString();
    } else {
      ASSERT_EQ(warnings.size(), 1) << warnings.join("; ").toStdString();
      EXPECT_TRUE(warnings[0].contains(c.warning)) << warnings[0].toStdString();
    }
    EXPECT_TRUE(Shown("PlotMainPanel"));
    ClickAt("PlotMainPanel", QPoint(1007, 10));  // back to the settings
  }
}

TEST_F(PlotSheetTest, AFailedFileStepIsReportedAndKeepsThePreviousPlot) {
  Choose(WriteRecord("two.bin", 2, {{0, {0, 1}}, {1, {-2, -1}}}));
  Find<TDropDownBox>("PlotOYComboBox")->SetItemIndex(1);
  Click("PlotStartButton");
  ASSERT_TRUE(errors.isEmpty());
  const QStringList labels = Labels(YLabels, 8) + Labels(XLabels, 3);
  const QImage picture = Find<DravikApp::TImage>("PlotMainScreen")->Image();
  ClickAt("PlotMainScreen", QPoint(10, 10));

  // Typed over: no column, and the read of column -1 fails.
  Find<TDropDownBox>("PlotOYComboBox")->setEditText("Скорость");
  Click("PlotStartButton");
  ASSERT_EQ(errors.size(), 1);
  EXPECT_FALSE(errors[0].isEmpty());
  EXPECT_TRUE(Shown("PlotMainPanel"));
  EXPECT_EQ(Labels(YLabels, 8) + Labels(XLabels, 3), labels);
  EXPECT_EQ(Find<DravikApp::TImage>("PlotMainScreen")->Image(), picture);
  // The selections stay as the user left them.
  ClickAt("PlotMainPanel", QPoint(1007, 10));
  EXPECT_EQ(Find<TDropDownBox>("PlotOYComboBox")->currentText(), "Скорость");
}

// "Сохранить рисунок…" writes the tab's picture exactly as the tab shows
// it, labels included, in a frame that names the plot and its two axes with
// their units; the picture on the tab stays as it was.
TEST_F(PlotSheetTest, TheSavedPlotIsTheTabsPictureFramedWithNamesAndUnits) {
  Choose(WriteRecord(
      "heating.bin", 8,
      {{DravikPlot::ColumnTime, {0, 1e-13L, 2e-13L, 3e-13L, 4e-13L, 5e-13L, 6e-13L, 7e-13L}},
       {DravikPlot::ColumnTemperature, {3, 5, 4, 8, 9, 12, 11, 15}}}));
  Find<TDropDownBox>("PlotOYComboBox")->SetItemIndex(DravikPlot::ColumnTemperature);
  Click("PlotStartButton");
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  const QImage shown = Find<DravikApp::TImage>("PlotMainScreen")->Image();
  const QImage panel =
      Find("PlotMainPanel")->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ClickAt("PlotMainPanel", QPoint(1007, 10));  // back to the settings, where the button is

  const QString path = dir.filePath("plot.png");
  form->ExecSaveDialog = [path](QFileDialog& dialog) {
    dialog.selectFile(path);
    static_cast<QDialog&>(dialog).accept();
  };
  Click("PlotSaveButton");
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  QImageReader reader(path, "png");
  const QImage saved = reader.read().convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(saved.isNull()) << reader.errorString().toStdString();

  // The plot region, pixel for pixel: the panel with its labels, and in it
  // the tab's picture at (5, 5) where no label lies over it.
  const QPoint at = DravikApp::TPlotSheet::PanelPlace();
  ASSERT_GE(saved.width(), at.x() + panel.width());
  ASSERT_GE(saved.height(), at.y() + panel.height());
  EXPECT_EQ(saved.copy(QRect(at, panel.size())), panel);
  const QRect clear(100, 20, 900, 60);  // right of the Y labels, between two of them
  EXPECT_EQ(saved.copy(clear.translated(at + QPoint(5, 5))),
            shown.convertToFormat(QImage::Format_RGB32).copy(clear));
  EXPECT_EQ(Find<DravikApp::TImage>("PlotMainScreen")->Image(), shown);

  // The frame has text above, left of and below the plot: dark pixels on white.
  const auto inked = [&saved](const QRect& area) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (qGray(saved.pixel(x, y)) < 100) ++dark;
    return dark;
  };
  EXPECT_GT(inked(QRect(0, 0, saved.width(), at.y())), 200);        // the title and the file
  EXPECT_GT(inked(QRect(0, at.y(), at.x(), panel.height())), 100);  // "Температура, К"
  EXPECT_GT(inked(QRect(at.x(), at.y() + panel.height(), panel.width(),
                        saved.height() - at.y() - panel.height())),
            100);  // "Время, с"
  EXPECT_EQ(saved.pixel(1, 1), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace DravikAppTest
