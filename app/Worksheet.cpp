/*
 * Turns quantity numbers into labels and labels into axis titles, and supplies the font, the
 * upward text and the PNG output that go with them. Text is held as QString here and crosses to
 * and from the plotting code as UTF-8.
 */
#include "app/Worksheet.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <string>

#include "base/AtomicFile.h"
#include "plot/AxisTicks.h"
#include "plot/RunRecord.h"
#include "run/LiveSeries.h"

namespace DravikApp {

namespace {

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// LiveQuantityLabel hands every number below FirstAddedQuantity to the record's name tables, so
// the two bounds must stay equal.
static_assert(DravikRun::FirstAddedQuantity == DravikPlot::RecordColumns,
              "the live series start with the run-record's columns");

QFont ViewFont(int pixels, bool bold) {
  QFont font("Liberation Sans");
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

TQuantityLabel RecordColumnLabel(int column) {
  return {Utf8(DravikPlot::RecordColumnNames[column]), Utf8(DravikPlot::RecordColumnUnits[column]),
          column == DravikPlot::ColumnLiquidCount || column == DravikPlot::ColumnGasCount};
}

TQuantityLabel LiveQuantityLabel(int quantity) {
  if (quantity < DravikRun::FirstAddedQuantity) return RecordColumnLabel(quantity);
  const DravikRun::TAddedQuantity& added = DravikRun::AddedQuantity(quantity);
  return {Utf8(added.Name), Utf8(added.Unit), added.Count};
}

QString AxisTitleText(const TQuantityLabel& label, int power) {
  // Named variables, because the string views below point into these bytes until AxisTitle
  // returns.
  const QByteArray name = label.Name.toUtf8(), unit = label.Unit.toUtf8();
  return QString::fromStdString(DravikPlot::AxisTitle(
      std::string_view(name.constData(), static_cast<std::size_t>(name.size())),
      std::string_view(unit.constData(), static_cast<std::size_t>(unit.size())), power));
}

void DrawUpwardText(QPainter& painter, const QRect& box, const QString& text) {
  painter.save();
  // From the bottom left corner, after the quarter turn, x runs up the box and y runs to its
  // right. Width and height therefore change places: a box 20 wide and 200 high is drawn as 200 by
  // 20.
  painter.translate(box.left(), box.bottom() + 1);
  painter.rotate(-90);
  painter.drawText(QRect(0, 0, box.height(), box.width()), Qt::AlignCenter, text);
  painter.restore();
}

void WritePngFile(const QImage& image, const QString& name) {
  const std::string local = QFile::encodeName(name).toStdString();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Encoding goes to memory first, so a failure here throws before any file is created or
  // replaced.
  if (!image.save(&buffer, "PNG"))
    throw DravikBase::EFileError("не получилось составить PNG для «" + local + "»");
  // An existing regular file may be replaced. Write puts the bytes on disk, and only
  // RenameTogether gives them the name; an exception before that leaves the old file as it was.
  DravikBase::TAtomicFile file(local, true);
  file.Write(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  DravikBase::RenameTogether({&file});
}

}  // namespace DravikApp
