#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Dravik");
  QMainWindow window;
  window.setWindowTitle("Dravik");
  window.show();
  return app.exec();
}
