// The window tests need a QApplication; they run on the offscreen platform,
// also when CTest lists them without the test's environment.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <clocale>

int main(int argc, char* argv[]) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName("Dravik");
  // A closed window must not end anything behind the tests' back.
  QApplication::setQuitOnLastWindowClosed(false);
  // What the window keeps between starts (the scale) goes to a folder of
  // the test's own, never to the user's settings.
  QTemporaryDir settings;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
