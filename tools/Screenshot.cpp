// dravik_screenshot: runs the real window for a number of cycles with the
// heating texts of the README and saves a picture of it, for the README.
//   xvfb-run -s "-screen 0 1280x800x24" ./build/tools/dravik_screenshot out.png 3000
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "model/DravikCore.h"
#include "app/DravikMain.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: dravik_screenshot FILE.png CYCLES\n");
    return 2;
  }
  QApplication app(argc, argv);
  const QString file = QString::fromLocal8Bit(argv[1]);
  const int cycles = std::atoi(argv[2]);
  DravikApp::TMainForm form;
  form.SetDecimalSeparator(',');
  form.ShowError = [](const QString& message) { qFatal("%s", qPrintable(message)); };
  form.findChild<QLineEdit*>("ViewStartDeltaEkEdit")->setText("0,01");
  form.findChild<QLineEdit*>("ViewStartMaxElEdit")->setText("1");
  form.show();
  bool saved = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (saved || DravikCore::CurrentCycles < cycles) return;
    saved = form.grab().save(file);
    form.ViewStartButtonClick();  // Stop
  });
  poll.start(0);
  QTimer::singleShot(200, &form, [&form] { form.ViewStartButtonClick(); });
  QTimer::singleShot(400, &app, [&] { if (!form.RunController().Running()) app.quit(); });
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (saved && !form.RunController().Running()) app.quit();
  });
  app.exec();
  return saved ? 0 : 1;
}
