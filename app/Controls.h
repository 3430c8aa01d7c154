// The few control kinds the window needs beyond the stock Qt widgets: a tab
// control whose tabs are flat buttons, raised panels and pictures that report
// a click, picture buttons with a kind and a keyboard role, radio groups with
// an item index, and editable drop-down lists whose index is -1 once typed over.
#pragma once

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <optional>
#include <vector>

#include "base/WindowRoles.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QToolButton;

namespace DravikApp {

/// Press and release of the left button inside a widget: the meaning of a
/// click on a panel or a picture.
class TClickTracker {
 public:
  void Press(const QMouseEvent* event);
  /// True when this release ends a click that started inside `widget`.
  bool Release(const QMouseEvent* event, const QWidget* widget);

 private:
  bool pressed_ = false;
};

/// A tab control: one row of flat, checkable buttons at the top and the
/// sheets below them, each sheet 1010 by 710 at (4, 30).
class TPageControl : public QWidget {
  Q_OBJECT
 public:
  static constexpr int SheetLeft = 4;
  static constexpr int SheetTop = 30;
  static constexpr int SheetWidth = 1010;
  static constexpr int SheetHeight = 710;

  explicit TPageControl(QWidget* parent);

  /// Adds a sheet with its tab caption; the sheet keeps its object name and
  /// its tab button is named after it with "Tab" appended.
  void AddSheet(QWidget* sheet, const QString& caption);
  int ActivePageIndex() const;
  QWidget* ActivePage() const;
  void SetActivePageIndex(int index);
  int PageCount() const;
  QToolButton* TabButton(int index) const;

 private:
  QStackedWidget* stack_;
  std::vector<QToolButton*> tabs_;
  int nextTabLeft_ = 2;
};

/// A panel with the default raised bevel; reports a click on its own area.
class TPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TPanel(QWidget* parent);

 signals:
  void Click();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TClickTracker click_;
};

/// A picture: shows its image unscaled at its top left corner, nothing before
/// the first image; reports a click.
class TImage : public QWidget {
  Q_OBJECT
 public:
  TImage(QImage::Format format, QWidget* parent);

  /// Copies a width x height block of 0xAARRGGBB pixels in one piece and
  /// schedules a repaint.
  void SetPixels(const std::uint32_t* pixels, int width, int height);
  void SetPicture(const QPixmap& picture);
  const QImage& Image() const { return image_; }

 signals:
  void Click();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QImage::Format format_;
  QImage image_;
  QPixmap picture_;
  TClickTracker click_;
};

/// A label that takes the clicks on it and does nothing with them, so that a
/// click on a label never reaches the control below.
class TInertLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

/// Sets a label's text and sizes the label to it, as auto-sized labels do.
void SetCaption(QLabel* label, const QString& text);
/// A value label of fixed width, from left to the inner right edge of its
/// box: rewriting its text every cycle then does not re-lay it out.
QLabel* AddValueLabel(QWidget* box, const char* name, int left, int top, const QString& caption);
/// Sets the text of a value label; unchanged text changes nothing.
void SetValueCaption(QLabel* label, const QString& text);

/// A button with a picture (normal and greyed forms). Its kind gives a glyph,
/// a standard caption and a keyboard role; before any kind is set it keeps
/// the glyph and role the window gave it.
class TBitBtn : public QPushButton {
  Q_OBJECT
 public:
  TBitBtn(const QString& caption, const QIcon& glyph, QWidget* parent);

  /// Glyph, standard caption and role of the kind; the same kind again
  /// changes nothing.
  void SetKind(DravikBase::TBitBtnKind kind);
  std::optional<DravikBase::TBitBtnKind> Kind() const { return kind_; }

  /// Enter presses the default button of the shown tab.
  bool IsDefault() const { return isDefault(); }
  void SetDefault(bool on) { setDefault(on); }
  /// Esc presses a visible cancel button.
  bool IsCancel() const { return cancel_; }
  void SetCancel(bool on) { cancel_ = on; }

 private:
  std::optional<DravikBase::TBitBtnKind> kind_;
  bool cancel_ = false;
};

/// A group box of radio buttons, one under the other, spread evenly over the
/// box below its caption. Tab enters the group at its checked item (at the
/// first when none is checked); the arrow keys move within it.
class TRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent);

  /// 0-based index of the checked item, -1 when none is checked.
  int ItemIndex() const;
  /// Checks item `index`; an index outside the items checks none.
  void SetItemIndex(int index);
  int Count() const { return static_cast<int>(items_.size()); }
  QRadioButton* Item(int index) const { return items_.at(index); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ArrangeItems();
  /// Makes the checked item (the first when none is) the group's one tab stop.
  void UpdateTabStop();

  QButtonGroup* group_;
  std::vector<QRadioButton*> items_;
};

/// An editable drop-down list. Picking an entry selects it; typing over the
/// text leaves no entry selected until one is picked again.
class TDropDownBox : public QComboBox {
  Q_OBJECT
 public:
  TDropDownBox(const QStringList& items, QWidget* parent);

  /// Index of the selected entry: -1 when the text shown is not that of the
  /// current entry (typed over).
  int ItemIndex() const;
  void SetItemIndex(int index);
};

// Building blocks of the form: each control gets its object name, its place
// (left, top, width, height in the parent, at 96 dpi) and its initial content.
QLabel* AddLabel(QWidget* parent, const char* name, int left, int top, const QString& caption);
QLineEdit* AddEdit(QWidget* parent, const char* name, const QRect& place, const QString& text);
QCheckBox* AddCheckBox(QWidget* parent, const char* name, const QRect& place,
                       const QString& caption, bool checked);
QGroupBox* AddGroupBox(QWidget* parent, const char* name, const QRect& place,
                       const QString& caption);
TRadioGroup* AddRadioGroup(QWidget* parent, const char* name, const QRect& place,
                           const QString& caption, const QStringList& items, int itemIndex);
TDropDownBox* AddDropDownBox(QWidget* parent, const char* name, const QRect& place,
                             const QStringList& items);
TBitBtn* AddBitBtn(QWidget* parent, const char* name, const QRect& place, const QString& caption,
                   const QIcon& glyph);
/// A panel that fills a tab's sheet.
TPanel* AddSheetPanel(QWidget* sheet, const char* name);

}  // namespace DravikApp
