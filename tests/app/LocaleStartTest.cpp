// The window as a desktop starts it: in the user's locale, with no numeric
// locale forced. CTest runs this program once in a locale with a decimal
// point and once in one with a decimal comma, and tells it which separator
// that locale has; the opening values and every default button's values
// must then start a run at the first click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <clocale>
#include <filesystem>
#include <memory>

#include "app/DravikMain.h"
#include "base/LocaleSeparator.h"
#include "base/ParameterTable.h"
#include "base/TextConvert.h"
#include "tests/support/TempDir.h"

namespace {

using DravikApp::TMainForm;
using DravikBase::TControl;
using DravikBase::TParameterKind;

char ExpectedSeparator() {
  const QByteArray expected = qgetenv("DRAVIK_TEST_DECIMAL_SEPARATOR");
  return expected.size() == 1 ? expected[0] : '\0';
}

class LocaleStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(ExpectedSeparator(), '\0') << "run through CTest, which names the separator";
    // The window the program's start-up makes: the locale's own separator.
    form = std::make_unique<TMainForm>();
    form->ShowError = [this](const QString& message) { errors << message; };
    form->ShowWarningHook = [](const QString&) {};
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }

  QWidget* Find(const char* name) const { return form->findChild<QWidget*>(name); }

  void Click(const char* name) {
    QWidget* widget = Find(name);
    ASSERT_NE(widget, nullptr) << name;
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {},
                      widget->mapTo(form.get(), widget->rect().center()));
  }

  /// Start, then Stop in the event pass after the first complete cycle.
  /// Returns the cycle count the indicators showed at the Stop.
  int RunOneCycle() {
    int cycles = 0;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, form.get(), [&] {
      cycles = form->findChild<QLabel*>("ViewCurrentCyclesLabel")->text().toInt();
      if (cycles < 1) return;
      poll.stop();
      Click("ViewStartButton");
    });
    poll.start();
    Click("ViewStartButton");
    // A run that failed in a cycle keeps the run layout: Stop brings the
    // panels back (a refused Start is back at them already).
    if (form->RunController().Running()) Click("ViewStartButton");
    return cycles;
  }

  /// Every real edit field's text converts with the locale's separator.
  void ExpectTextsConvert() {
    for (const DravikBase::TParameter& row : DravikBase::ParameterTable) {
      if (row.Kind != TParameterKind::Real) continue;
      const std::string name(DravikBase::ControlName(row.Control));
      const std::string text = form->findChild<QLineEdit*>(name.c_str())->text().toStdString();
      EXPECT_NO_THROW(DravikBase::TextToReal(text, ExpectedSeparator())) << name << " " << text;
    }
  }

  std::unique_ptr<TMainForm> form;
  QStringList errors;
};

TEST_F(LocaleStartTest, TheOpeningValuesStartARunAtTheFirstClick) {
  EXPECT_EQ(DravikBase::LocaleDecimalSeparator(), ExpectedSeparator());
  EXPECT_EQ(form->findChild<QLineEdit*>("ViewConstCEdit")->text(),
            QString("1") + QChar(ExpectedSeparator()) + "125");
  ExpectTextsConvert();
  EXPECT_GE(RunOneCycle(), 1);
  EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

TEST_F(LocaleStartTest, EveryDefaultButtonWritesValuesThatStartARun) {
  for (const char* button :
       {"ViewConstDefaultButton", "ViewStartDefaultButton", "ViewSystemDefaultButton"}) {
    Click(button);
  }
  EXPECT_EQ(form->findChild<QLineEdit*>("ViewConstCEdit")->text(),
            QString("1") + QChar(ExpectedSeparator()) + "3");
  ExpectTextsConvert();
  EXPECT_GE(RunOneCycle(), 1);
  EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

// The other separator is still refused, with the conversion's own message.
TEST_F(LocaleStartTest, TheOtherSeparatorIsRefused) {
  const char other = ExpectedSeparator() == ',' ? '.' : ',';
  const QString text = QString("1") + QChar(other) + "125";
  form->findChild<QLineEdit*>("ViewConstCEdit")->setText(text);
  EXPECT_EQ(RunOneCycle(), 0);
  EXPECT_EQ(errors, QStringList{QString("'%1' is not a valid floating point value").arg(text)});
}

// The additions to the window in the same locale: a run recorded from the
// strip beside "Старт", and the live views opened during it, whose numbers
// (the link distance, the added energy error) take the locale's separator.
TEST_F(LocaleStartTest, ARecordedRunWithTheLiveViewsFollowsTheLocale) {
  DravikTestSupport::TTempDir dir;
  const QString path = QString::fromStdString(dir.File("lesson.rec"));
  form->ExecSaveDialog = [&path](QFileDialog& dialog) {
    dialog.selectFile(path);
    static_cast<QDialog&>(dialog).accept();
  };
  Click("ViewRecordFileButton");
  const QChar separator(ExpectedSeparator());
  const QChar other(ExpectedSeparator() == ',' ? '.' : ',');
  QString error;
  QElapsedTimer clock;
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, form.get(), [&] {
    if (form->ModelWorkRunning() || !form->RunController().Running()) return;
    QWidget* views = form->LiveViews();
    if (!views->isVisible()) {
      Click("ViewViewsButton");
      clock.start();
      return;
    }
    // The views redraw a few times a second; the error moves off 0 within
    // the first cycles.
    error = views->findChild<QLabel*>("LiveViewsValue1")->text();
    if (!error.contains(separator) && clock.elapsed() < 10000) return;
    poll.stop();
    Click("ViewStartButton");
  });
  poll.start();
  Click("ViewStartButton");
  EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  ASSERT_TRUE(form->LiveViews()->isVisible());
  EXPECT_EQ(form->LiveViews()->findChild<QDoubleSpinBox*>("LiveViewsLinkBox")->text(),
            QString("1") + separator + "50");
  EXPECT_TRUE(error.contains(separator) && !error.contains(other)) << error.toStdString();
  EXPECT_EQ(form->PlotFileName(), path);
  const std::uintmax_t bytes = std::filesystem::file_size(dir.File("lesson.rec"));
  EXPECT_GT(bytes, 0u);
  EXPECT_EQ(bytes % 150, 0u) << "whole rows of fifteen 10-byte values";
  form->LiveViews()->close();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // As the program's start-up does it.
  QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
