// Start-up: the application object, its title, the main window, the event
// loop. No program code runs until the user acts.
#include <QApplication>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/DravikMain.h"
#include "app/EndSignals.h"
#include "app/PresentationScale.h"
#include "app/Translations.h"

namespace {

/// The window while the event loop runs, for the exit-time hook.
DravikApp::TMainForm* gMainForm = nullptr;

}  // namespace

int main(int argc, char* argv[]) {
  // The presentation scale is Qt's scale factor, which takes effect only
  // when set before the application object exists. One given on the
  // command line is kept for the next starts, as one chosen in the window.
  const DravikApp::TStartOptions options = DravikApp::ParseStartOptions(argc, argv);
  if (!options.Error.isEmpty()) {
    std::fprintf(stderr, "%s\n", options.Error.toUtf8().constData());
    return 2;
  }
  if (options.Help) {
    std::fputs(DravikApp::StartUsage().toUtf8().constData(), stdout);
    return 0;
  }
  if (options.Scale) DravikApp::StoreScale(*options.Scale);
  DravikApp::ApplyScaleBeforeApplication(options.Scale.value_or(DravikApp::StoredScale()));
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

  // A file size limit fails the recording's write, which keeps its whole
  // rows, instead of killing the process with the rows unnamed.
  std::signal(SIGXFSZ, SIG_IGN);
  DravikApp::TMainForm mainForm;
  // SIGTERM, SIGHUP (the terminal closed) and Ctrl-C end a run as Stop does,
  // its recording kept, and then the program.
  DravikApp::TEndSignals endSignals([&mainForm](int signal) { mainForm.EndBySignal(signal); });
  // When the display's connection breaks, Qt's platform plugin ends the
  // process with exit() from inside its event handling: the rows recorded so
  // far are given their name on the way out.
  gMainForm = &mainForm;
  std::atexit([] {
    if (gMainForm != nullptr) gMainForm->KeepRecordingAtExit();
  });
  mainForm.show();
  const int status = QApplication::exec();
  gMainForm = nullptr;
  return status;
}
