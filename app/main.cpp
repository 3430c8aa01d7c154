// Start-up: the application object, its title, the main window, the event
// loop. No program code runs until the user acts.
#include <QApplication>
#include <clocale>

#include "app/DravikMain.h"
#include "app/Translations.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // Qt has set the C library to the user's locale. Numbers are converted only
  // by the program's own routines with the separator they are given; the C
  // library itself keeps the point.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName("Dravik");
  QApplication::setApplicationDisplayName("Dravik");
  // The name of the installed desktop entry, by which the desktop finds the
  // program's icon and name for its window.
  QGuiApplication::setDesktopFileName("org.dravik.Dravik");
  // Before the window: its file dialog is built with the texts Qt has then.
  DravikApp::InstallQtTranslations();

  DravikApp::TMainForm mainForm;
  mainForm.show();
  return application.exec();
}
