// The decimal separator of the user's locale, as the program finds it.
#pragma once

namespace DravikBase {

/// The decimal separator of the user's numeric locale: Qt's system locale
/// where Qt is at hand (the window's own), else the C library's, which is
/// left at "C" afterwards. A separator that is not a single ASCII character
/// cannot be typed into the number texts, so the point stands in for it.
char LocaleDecimalSeparator();

}  // namespace DravikBase
