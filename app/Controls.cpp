#include "app/Controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <cstring>

#include "app/Glyphs.h"

namespace DravikApp {

// --- TClickTracker ---------------------------------------------------------

void TClickTracker::Press(const QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
}

bool TClickTracker::Release(const QMouseEvent* event, const QWidget* widget) {
  const bool click = pressed_ && event->button() == Qt::LeftButton &&
                     widget->rect().contains(event->position().toPoint());
  pressed_ = false;
  return click;
}

// --- TPageControl ----------------------------------------------------------

TPageControl::TPageControl(QWidget* parent) : QWidget(parent), stack_(new QStackedWidget(this)) {
  stack_->setGeometry(SheetLeft, SheetTop, SheetWidth, SheetHeight);
}

void TPageControl::AddSheet(QWidget* sheet, const QString& caption) {
  // The stack sizes only the sheet it shows; every sheet has its size from
  // the start, so that its panels can be laid out in it at once.
  sheet->resize(SheetWidth, SheetHeight);
  const int index = stack_->addWidget(sheet);
  auto* tab = new QToolButton(this);
  tab->setObjectName(sheet->objectName() + "Tab");
  tab->setText(caption);
  tab->setToolButtonStyle(Qt::ToolButtonTextOnly);
  tab->setAutoRaise(true);
  tab->setCheckable(true);
  tab->setAutoExclusive(true);
  // The tabs are switched with the mouse or Ctrl+Tab; they never hold the
  // focus, so Enter and Esc keep going to the buttons of the sheet.
  tab->setFocusPolicy(Qt::NoFocus);
  const int width = tab->fontMetrics().horizontalAdvance(caption) + 16;
  tab->setGeometry(nextTabLeft_, 2, width, 24);
  nextTabLeft_ += width + 3;
  connect(tab, &QToolButton::clicked, this, [this, index] { SetActivePageIndex(index); });
  tabs_.push_back(tab);
  if (index == 0) tab->setChecked(true);
}

int TPageControl::ActivePageIndex() const { return stack_->currentIndex(); }

QWidget* TPageControl::ActivePage() const { return stack_->currentWidget(); }

void TPageControl::SetActivePageIndex(int index) {
  if (index < 0 || index >= PageCount()) return;
  tabs_[index]->setChecked(true);
  stack_->setCurrentIndex(index);
}

int TPageControl::PageCount() const { return static_cast<int>(tabs_.size()); }

QToolButton* TPageControl::TabButton(int index) const { return tabs_.at(index); }

// --- TPanel ----------------------------------------------------------------

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
}

void TPanel::mousePressEvent(QMouseEvent* event) {
  click_.Press(event);
  event->accept();
}

void TPanel::mouseReleaseEvent(QMouseEvent* event) {
  if (click_.Release(event, this)) emit Click();
  event->accept();
}

// --- TImage ----------------------------------------------------------------

TImage::TImage(QImage::Format format, QWidget* parent) : QWidget(parent), format_(format) {
  // An opaque picture covers its whole place, so Qt need not paint the
  // background under it first: that saves a 700 x 700 fill per frame.
  if (format == QImage::Format_RGB32) setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImage::SetPixels(const std::uint32_t* pixels, int width, int height) {
  if (image_.width() != width || image_.height() != height) {
    image_ = QImage(width, height, format_);
  }
  // The buffer rows are packed, as are a 32-bit QImage's.
  std::memcpy(image_.bits(), pixels, sizeof(std::uint32_t) * width * height);
  update();
}

void TImage::SetPicture(const QPixmap& picture) {
  picture_ = picture;
  update();
}

void TImage::paintEvent(QPaintEvent*) {
  const bool opaque = testAttribute(Qt::WA_OpaquePaintEvent);
  if (image_.isNull() && picture_.isNull() && !opaque) return;
  QPainter painter(this);
  // Before its first frame an opaque picture shows the window's background.
  if (opaque && image_.isNull()) painter.fillRect(rect(), palette().window());
  if (!picture_.isNull()) painter.drawPixmap(0, 0, picture_);
  if (!image_.isNull()) painter.drawImage(0, 0, image_);
}

void TImage::mousePressEvent(QMouseEvent* event) {
  click_.Press(event);
  event->accept();
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
  if (click_.Release(event, this)) emit Click();
  event->accept();
}

// --- TInertLabel -----------------------------------------------------------

void TInertLabel::mousePressEvent(QMouseEvent* event) { event->accept(); }

void TInertLabel::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void SetCaption(QLabel* label, const QString& text) {
  if (label->text() == text) return;
  label->setText(text);
  label->adjustSize();
}

QLabel* AddValueLabel(QWidget* box, const char* name, int left, int top, const QString& caption) {
  QLabel* label = AddLabel(box, name, left, top, caption);
  constexpr int FrameMargin = 2;
  label->resize(box->width() - left - FrameMargin, label->height());
  return label;
}

void SetValueCaption(QLabel* label, const QString& text) {
  if (label->text() != text) label->setText(text);
}

// --- TBitBtn ---------------------------------------------------------------

TBitBtn::TBitBtn(const QString& caption, const QIcon& glyph, QWidget* parent)
    : QPushButton(glyph, caption, parent) {
  setIconSize(QSize(GlyphSize, GlyphSize));
  // Outside a dialog Qt gives no button the Enter role by itself; the main
  // window decides which button Enter presses.
  setAutoDefault(false);
}

void TBitBtn::SetKind(DravikBase::TBitBtnKind kind) {
  using DravikBase::TBitBtnKind;
  if (kind_ == kind) return;
  kind_ = kind;
  setIcon(KindGlyph(kind));
  switch (kind) {
    case TBitBtnKind::bkYes:
      setText("Да");
      SetDefault(true);
      SetCancel(false);
      break;
    case TBitBtnKind::bkCancel:
      setText("Отмена");
      SetDefault(false);
      SetCancel(true);
      break;
    case TBitBtnKind::bkNo:
      setText("Нет");
      SetDefault(false);
      SetCancel(true);
      break;
    case TBitBtnKind::bkRetry:
      setText("Повторить");
      SetDefault(false);
      SetCancel(false);
      break;
  }
}

// --- TRadioGroup -----------------------------------------------------------

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
  for (int i = 0; i < items.size(); ++i) {
    auto* item = new QRadioButton(items[i], this);
    group_->addButton(item, i);
    item->installEventFilter(this);
    items_.push_back(item);
  }
  connect(group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
    if (checked) UpdateTabStop();
  });
  ArrangeItems();
  UpdateTabStop();
}

int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
  if (index >= 0 && index < Count()) {
    items_[index]->setChecked(true);
    return;
  }
  // An exclusive group never lets the last checked button go by itself.
  group_->setExclusive(false);
  for (auto* item : items_) item->setChecked(false);
  group_->setExclusive(true);
  UpdateTabStop();
}

bool TRadioGroup::eventFilter(QObject* watched, QEvent* event) {
  // An item that takes the focus makes itself the group's tab stop (Qt's
  // rule for exclusive buttons), even when the focus came by a mouse press
  // that checked nothing; once the focus leaves, the checked item is the
  // stop again.
  if (event->type() == QEvent::FocusOut) UpdateTabStop();
  return QGroupBox::eventFilter(watched, event);
}

void TRadioGroup::UpdateTabStop() {
  const int checked = ItemIndex();
  for (int i = 0; i < Count(); ++i) {
    const bool stop = i == (checked >= 0 ? checked : 0);
    items_[i]->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  ArrangeItems();
}

void TRadioGroup::ArrangeItems() {
  if (items_.empty()) return;
  constexpr int top = 16;
  constexpr int left = 8;
  const int itemHeight = (height() - top - 4) / Count();
  for (int i = 0; i < Count(); ++i) {
    items_[i]->setGeometry(left, top + i * itemHeight, width() - 2 * left, itemHeight);
  }
}

// --- TDropDownBox ----------------------------------------------------------

TDropDownBox::TDropDownBox(const QStringList& items, QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  // Typed text selects nothing and never becomes a new entry.
  setInsertPolicy(QComboBox::NoInsert);
  addItems(items);
  setMaxVisibleItems(items.size());
  SetItemIndex(0);
}

int TDropDownBox::ItemIndex() const {
  const int index = currentIndex();
  if (index < 0 || lineEdit()->text() != itemText(index)) return -1;
  return index;
}

void TDropDownBox::SetItemIndex(int index) {
  setCurrentIndex(index);
  // Selecting the current entry again must also undo a typed-over text.
  if (index >= 0 && index < count() && lineEdit()->text() != itemText(index)) {
    setEditText(itemText(index));
  }
}

// --- Form building ---------------------------------------------------------

QLabel* AddLabel(QWidget* parent, const char* name, int left, int top, const QString& caption) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->move(left, top);
  label->adjustSize();
  return label;
}

QLineEdit* AddEdit(QWidget* parent, const char* name, const QRect& place, const QString& text) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(name);
  edit->setGeometry(place);
  edit->setCursorPosition(0);
  return edit;
}

QCheckBox* AddCheckBox(QWidget* parent, const char* name, const QRect& place,
                       const QString& caption, bool checked) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  box->setGeometry(place);
  box->setChecked(checked);
  return box;
}

QGroupBox* AddGroupBox(QWidget* parent, const char* name, const QRect& place,
                       const QString& caption) {
  auto* box = new QGroupBox(caption, parent);
  box->setObjectName(name);
  box->setGeometry(place);
  return box;
}

TRadioGroup* AddRadioGroup(QWidget* parent, const char* name, const QRect& place,
                           const QString& caption, const QStringList& items, int itemIndex) {
  auto* group = new TRadioGroup(caption, items, parent);
  group->setObjectName(name);
  group->setGeometry(place);
  group->SetItemIndex(itemIndex);
  return group;
}

TDropDownBox* AddDropDownBox(QWidget* parent, const char* name, const QRect& place,
                             const QStringList& items) {
  auto* box = new TDropDownBox(items, parent);
  box->setObjectName(name);
  box->setGeometry(place);
  return box;
}

TBitBtn* AddBitBtn(QWidget* parent, const char* name, const QRect& place, const QString& caption,
                   const QIcon& glyph) {
  auto* button = new TBitBtn(caption, glyph, parent);
  button->setObjectName(name);
  button->setGeometry(place);
  return button;
}

TPanel* AddSheetPanel(QWidget* sheet, const char* name) {
  auto* panel = new TPanel(sheet);
  panel->setObjectName(name);
  panel->setGeometry(0, 0, TPageControl::SheetWidth, TPageControl::SheetHeight);
  return panel;
}

}  // namespace DravikApp
