// dravik_icon: renders the program's icon from the window icon's own drawing
// into the hicolor theme's layout, one PNG per size, for installation:
//   dravik_icon DIR NAME SIZE...  writes DIR/<SIZE>x<SIZE>/apps/NAME.png
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "app/Glyphs.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: dravik_icon DIR NAME SIZE...\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  const QString root = QString::fromLocal8Bit(argv[1]);
  const QString name = QString::fromLocal8Bit(argv[2]);
  for (int i = 3; i < argc; ++i) {
    const int side = std::atoi(argv[i]);
    if (side <= 0) {
      std::fprintf(stderr, "dravik_icon: bad size '%s'\n", argv[i]);
      return 2;
    }
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(side);
    const QString file = folder + "/" + name + ".png";
    if (!QDir().mkpath(folder) || !DravikApp::WindowIconImage(side).save(file, "PNG")) {
      std::fprintf(stderr, "dravik_icon: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
