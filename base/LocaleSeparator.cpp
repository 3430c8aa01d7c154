/*
 * Reads the separator from Qt's system locale, or by switching the C library's numeric locale,
 * which is process-wide, for a moment.
 */
#include "base/LocaleSeparator.h"

#ifdef DRAVIK_QT_LOCALE
#include <QLocale>
#else
#include <clocale>
#include <string>
#endif

namespace DravikBase {

char LocaleDecimalSeparator() {
#ifdef DRAVIK_QT_LOCALE
  const QString point = QLocale::system().decimalPoint();
  if (point.size() == 1 && point[0].unicode() < 0x80) return static_cast<char>(point[0].unicode());
  return '.';
#else
  const char* name = std::setlocale(LC_NUMERIC, "");
  // Copied, since the next setlocale may overwrite the string.
  const std::string point = name != nullptr ? std::localeconv()->decimal_point : ".";
  std::setlocale(LC_NUMERIC, "C");
  return point.size() == 1 && static_cast<unsigned char>(point[0]) < 0x80 ? point[0] : '.';
#endif
}

}  // namespace DravikBase
