// What the live views and the saved plots share: type large enough to read
// from the back of a classroom, the names and units of the quantities, text
// set along a vertical axis, and pictures written as PNG files.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>

class QPainter;
class QRect;

namespace DravikApp {

/// Pixel sizes of the views' type at a scale of 1: the controls and the
/// numbers of the axes, the axes' names and legends, the headings.
inline constexpr int ViewTextPixels = 15;
inline constexpr int AxisTitlePixels = 16;
inline constexpr int HeadingPixels = 19;

/// The views' type in the given pixel size (the window's family).
QFont ViewFont(int pixels, bool bold = false);

/// A quantity of the live views as an axis names it.
struct TQuantityLabel {
  QString Name;
  QString Unit;        ///< empty for a number of no unit
  bool Count = false;  ///< whole molecules: an axis of whole numbers
};
/// The live quantity's label: the run-record's name and unit for its
/// fifteen, the added quantities' own after them.
TQuantityLabel LiveQuantityLabel(int quantity);
/// The run-record column's label (0 to 14).
TQuantityLabel RecordColumnLabel(int column);

/// The axis title: "Время, 10⁻¹² с" for a power of ten of the labels.
QString AxisTitleText(const TQuantityLabel& label, int power = 0);

/// Draws text turned a quarter to the left, centred in box (whose width is
/// the text's height): the name of a vertical axis, read from below.
void DrawUpwardText(QPainter& painter, const QRect& box, const QString& text);

/// The image as a PNG file under name, which appears only whole. Throws
/// DravikBase::EFileError or EFileRefused (a target that is no regular file).
void WritePngFile(const QImage& image, const QString& name);

}  // namespace DravikApp
