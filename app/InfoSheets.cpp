/*
 * Builds the program's information pages: a searchable guide read from a Markdown file, and
 * read-only text pages that show the version and the credits under a logo. Each sheet joins the
 * page control first and then gets a panel, on which its controls stand at fixed pixel positions.
 * GuideFile works out where the guide lies; ShowGuideFile escapes the text, lets the browser lay
 * it out and then shrinks wide pictures. Links inside the guide and the main form's request for a
 * section both end in ShowSection. It shares the browser's text cursor with the search, so a
 * search goes on from the section last shown.
 */
#include "app/InfoSheets.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include "app/DravikMain.h"
#include "app/Glyphs.h"

#ifndef DRAVIK_VERSION
// Used when the build defines no version; the version sheet passes it to QString::arg, so a
// replacement has to be a string too.
#define DRAVIK_VERSION "unknown"
#endif

namespace DravikApp {

namespace {

/// The compiler's build date ("Mmm dd yyyy") as dd.mm.yyyy.
QString BuildDate() {
  // __DATE__ pads a one-digit day with a second blank; simplified() folds the two into one, so the
  // split gives exactly three parts. "Mar  7 2024" becomes "07.03.2024".
  const QString date = QString::fromLatin1(__DATE__).simplified();
  const QStringList parts = date.split(' ');
  static const QStringList months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (parts.size() != 3) return date;
  return QString("%1.%2.%3")
      .arg(parts[1].toInt(), 2, 10, QChar('0'))
      .arg(months.indexOf(parts[0]) + 1, 2, 10, QChar('0'))
      .arg(parts[2]);
}

/// The anchor a link to a heading uses, as the guide's own links spell it:
/// the heading in lower case, without punctuation, blanks as hyphens.
QString HeadingAnchor(const QString& heading) {
  // Each blank gives its own hyphen and dropped punctuation leaves nothing behind, so "Шаг 2:
  // запуск" becomes "шаг-2-запуск", while "a - b" becomes "a---b". ShowSection compares the result
  // exactly, so links must be spelt by the same rule.
  QString anchor;
  for (const QChar c : heading.trimmed().toLower()) {
    if (c.isLetterOrNumber() || c == '-' || c == '_')
      anchor += c;
    else if (c.isSpace())
      anchor += '-';
  }
  return anchor;
}

/// The guide's Markdown with every '<' outside code taken as itself: the
/// guide holds no HTML, and the Markdown reader would take "<Ek>" for a tag
/// that swallows the rest of the text.
QString PlainAngles(const QString& markdown) {
  // Copies the text line by line and puts a backslash before each '<' that needs one: "<Ek>"
  // becomes "\<Ek>", which Markdown shows as "<Ek>". Some room is reserved for the added
  // backslashes.
  QString out;
  out.reserve(markdown.size() + 64);
  bool fence = false;
  const QStringList lines = markdown.split('\n');
  for (qsizetype n = 0; n < lines.size(); ++n) {
    const QString& line = lines[n];
    if (n > 0) out += '\n';
    if (line.trimmed().startsWith("```")) fence = !fence;
    // The closing fence has already switched the flag off, so the second test is what passes that
    // line through unchanged.
    if (fence || line.trimmed().startsWith("```")) {
      out += line;
      continue;
    }
    // Inline code is tracked within one line only; an unpaired backtick does not affect the next
    // line.
    bool code = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
      const QChar c = line[i];
      if (c == '`') code = !code;
      // Inside code a backslash would be shown literally, and a '<' that already has one must not
      // get a second.
      if (c == '<' && !code && (i == 0 || line[i - 1] != '\\')) out += '\\';
      out += c;
    }
  }
  return out;
}

/// Whether path lies in folder or below it.
bool Within(const QString& path, const QString& folder) {
  // Canonical paths resolve symbolic links and "..", so two spellings of one folder compare equal.
  // A path that does not exist gives an empty string, which counts as not within.
  const QString inside = QFileInfo(path).canonicalFilePath();
  const QString top = QFileInfo(folder).canonicalFilePath();
  // The added '/' keeps siblings apart: "/a/build2" starts with "/a/build" but does not lie in it.
  return !inside.isEmpty() && !top.isEmpty() && (inside == top || inside.startsWith(top + '/'));
}

/// Sends the keys of a find field: Enter for the next place, Shift+Enter for
/// the one before.
class TFindKeys : public QObject {
 public:
  TFindKeys(QObject* parent, TGuideSheet* sheet) : QObject(parent), sheet_(sheet) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Return is the main key and Enter the keypad's; both search, backwards with Shift held.
        // Returning true ends the event here, so the field itself never handles the key.
        sheet_->FindNext(key->modifiers().testFlag(Qt::ShiftModifier));
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  TGuideSheet* sheet_;
};

// The panel owns the image widget, which takes the picture's own size; the ARGB format has room
// for the logo's transparent background.
void AddLogo(QWidget* panel, const char* name) {
  auto* logo = new TImage(QImage::Format_ARGB32, panel);
  logo->setObjectName(name);
  const QPixmap picture = LogoPicture();
  logo->setGeometry(8, 8, picture.width(), picture.height());
  logo->SetPicture(picture);
}

}  // namespace

TEmptySheet::TEmptySheet(TPageControl* pages, const char* sheetName, const QString& caption,
                         const char* panelName) {
  setObjectName(sheetName);
  pages->AddSheet(this, caption);
  AddSheetPanel(this, panelName);
}

QString GuideFile() {
  const QString program = QCoreApplication::applicationDirPath();
  // Run from the build folder, the program shows the guide it was built
  // with; installed, the one installed with it.
  if (Within(program, QStringLiteral(DRAVIK_BUILD_DIR)))
    return QStringLiteral(DRAVIK_SOURCE_DOCS "/experiments.md");
  // The guide's place is given relative to the program's folder, so an installation can be moved
  // as a whole; cleanPath folds any ".." in the joined path.
  return QDir::cleanPath(program + "/" + QStringLiteral(DRAVIK_GUIDE_FROM_PROGRAM) +
                         "/experiments.md");
}

TGuideSheet::TGuideSheet(TPageControl* pages, const QString& guideFile) {
  setObjectName("InfoSheet");
  pages->AddSheet(this, " Справка ");
  TPanel* panel = AddSheetPanel(this, "InfoStartPanel");

  auto* label = new QLabel("Найти:", panel);
  label->setObjectName("InfoFindCaptionLabel");
  label->setGeometry(8, 12, 44, 17);
  find_ = new QLineEdit(panel);
  find_->setObjectName("InfoFindEdit");
  find_->setGeometry(56, 10, 260, 21);
  find_->setPlaceholderText("слово или часть слова");
  // The field is the filter's parent and so deletes it; the sheet is passed only as the target of
  // the search.
  find_->installEventFilter(new TFindKeys(find_, this));
  auto* previous = new QPushButton("Назад", panel);
  previous->setObjectName("InfoFindPreviousButton");
  previous->setGeometry(322, 8, 75, 25);
  previous->setAutoDefault(false);
  previous->setToolTip("Предыдущее место (Shift+Enter, Shift+F3)");
  auto* next = new QPushButton("Далее", panel);
  next->setObjectName("InfoFindNextButton");
  next->setGeometry(401, 8, 75, 25);
  next->setAutoDefault(false);
  next->setToolTip("Следующее место (Enter, F3)");
  findState_ = new QLabel(panel);
  findState_->setObjectName("InfoFindStateLabel");
  findState_->setGeometry(484, 12, 300, 17);

  browser_ = new QTextBrowser(panel);
  browser_->setObjectName("InfoBrowser");
  browser_->setGeometry(8, 40, 994, 662);
  // Links within the guide go to their section here; others open outside.
  browser_->setOpenLinks(false);
  connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    // A bare "#section" link has a fragment but no scheme or path. Beyond these, only web
    // addresses are acted on; a link of any other kind does nothing.
    if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment()) {
      ShowSection(url.fragment());
    } else if (url.scheme() == "http" || url.scheme() == "https") {
      QDesktopServices::openUrl(url);
    }
  });

  connect(next, &QPushButton::clicked, this, [this] { FindNext(false); });
  connect(previous, &QPushButton::clicked, this, [this] { FindNext(true); });
  // A "not found" message belongs to the text that was searched, so editing the field removes it.
  connect(find_, &QLineEdit::textChanged, this, [this] { findState_->clear(); });
  const auto shortcut = [this](const QKeySequence& keys, auto&& action) {
    auto* key = new QShortcut(keys, this);
    // The keys work only while the focus is in this sheet or a child of it, which leaves them free
    // elsewhere in the window.
    key->setContext(Qt::WidgetWithChildrenShortcut);
    connect(key, &QShortcut::activated, this, action);
  };
  shortcut(QKeySequence::Find, [this] { FocusFind(); });
  shortcut(QKeySequence(Qt::Key_F3), [this] { FindNext(false); });
  shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { FindNext(true); });

  // Comes last because loading needs the browser, and FitPictures reads the width set by its
  // geometry above.
  ShowGuideFile(guideFile);
}

// Returns whether the guide is shown; on failure the browser holds a message instead. The file
// name is escaped there because the message is HTML.
bool TGuideSheet::ShowGuideFile(const QString& file) {
  const QFileInfo info(file);
  if (!info.isFile() || !info.isReadable()) {
    browser_->clear();
    browser_->setHtml(
        "<h3>Руководство не найдено</h3>"
        "<p>Руководства для урока (experiments.md) нет там, где его ищет программа: «" +
        file.toHtmlEscaped() +
        "». Оно ставится вместе с программой, в папку её документации "
        "(share/doc/dravik).</p>");
    return false;
  }
  QFile guide(info.absoluteFilePath());
  if (!guide.open(QIODevice::ReadOnly)) {
    browser_->setHtml("<h3>Руководство не прочитать</h3><p>«" + file.toHtmlEscaped() +
                      "»: " + guide.errorString().toHtmlEscaped() + "</p>");
    return false;
  }
  const QString markdown = QString::fromUtf8(guide.readAll());
  // The pictures lie beside the guide.
  const QString folder = info.absolutePath();
  // The folder has to be known before the text is set, so that relative picture names resolve;
  // FitPictures needs the finished document and therefore follows.
  browser_->setSearchPaths({folder});
  browser_->document()->setBaseUrl(QUrl::fromLocalFile(folder + "/"));
  browser_->setMarkdown(PlainAngles(markdown));
  FitPictures();
  return true;
}

void TGuideSheet::FitPictures() {
  QTextDocument* document = browser_->document();
  // From the browser's own width: its page may not be laid out yet.
  const int page = browser_->width() - 2 * browser_->frameWidth() -
                   browser_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, browser_);
  // Room for the scroll bar is taken off whether or not it shows. With a frame of 1, a scroll bar
  // of 16 and a margin of 4, a width of 994 leaves 976 for the page and 964 for a picture.
  const int widest = page - 2 * static_cast<int>(document->documentMargin()) - 4;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid() || !fragment.charFormat().isImageFormat()) continue;
      QTextImageFormat format = fragment.charFormat().toImageFormat();
      const QVariant resource =
          browser_->loadResource(QTextDocument::ImageResource, QUrl(format.name()));
      QImage picture = resource.value<QImage>();
      // The resource may arrive as a ready image or as the file's bytes, so the bytes are decoded
      // when there is no image.
      if (picture.isNull()) picture.loadFromData(resource.toByteArray());
      if (picture.isNull() || picture.width() <= widest) continue;
      // Height follows width in proportion: at a limit of 964, a picture of 1928 by 1000 is shown
      // at 964 by 500. Smaller pictures are never enlarged.
      format.setWidth(widest);
      format.setHeight(static_cast<double>(picture.height()) * widest / picture.width());
      QTextCursor cursor(document);
      // The format applies to a selection, so the cursor spans exactly the picture's fragment; the
      // copied format still carries the image's name.
      cursor.setPosition(fragment.position());
      cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      cursor.setCharFormat(format);
    }
  }
}

// Takes the anchor with or without '#'. The first heading that matches wins; without a match the
// view stays as it was and the result is false.
bool TGuideSheet::ShowSection(const QString& anchor) {
  const QString wanted = anchor.startsWith('#') ? anchor.mid(1) : anchor;
  QTextDocument* document = browser_->document();
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    if (block.blockFormat().headingLevel() == 0 || HeadingAnchor(block.text()) != wanted) continue;
    QTextCursor cursor(block);
    browser_->setTextCursor(cursor);
    // The heading at the top of the page, not only somewhere in view.
    const QRectF place = document->documentLayout()->blockBoundingRect(block);
    // Setting the cursor may scroll the view by itself, so the scroll bar is set after it. Its
    // value is limited to its range, so a heading near the end may stand lower than the top.
    browser_->verticalScrollBar()->setValue(static_cast<int>(place.top()));
    return true;
  }
  return false;
}

bool TGuideSheet::FindNext(bool backward) {
  const QString text = find_->text();
  if (text.isEmpty()) return false;
  // With no other flags the search ignores case and matches parts of words.
  const QTextDocument::FindFlags flags =
      backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  bool found = browser_->find(text, flags);
  if (!found) {
    // Round from the other end.
    QTextCursor cursor = browser_->textCursor();
    // The second search starts from the document's far end, so a single occurrence is found again
    // on every press.
    cursor.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    browser_->setTextCursor(cursor);
    found = browser_->find(text, flags);
  }
  findState_->setText(found ? QString() : "«" + text + "» в руководстве нет");
  return found;
}

void TGuideSheet::FocusFind() {
  find_->setFocus(Qt::ShortcutFocusReason);
  // With the old text selected, typing replaces it at once.
  find_->selectAll();
}

void TMainForm::ShowGuideSection(const QString& anchor) {
  // The page control keeps its sheets in a stack, in the tabs' order.
  if (auto* stack = qobject_cast<QStackedWidget*>(guideSheet_->parentWidget()))
    pageControl_->SetActivePageIndex(stack->indexOf(guideSheet_));
  // Done after the page switch, so the reader sees the section; an unknown anchor still opens the
  // guide, at the place where it stood.
  guideSheet_->ShowSection(anchor);
}

TTextSheet::TTextSheet(TPageControl* pages, const char* sheetName, const QString& caption,
                       const char* panelName) {
  setObjectName(sheetName);
  pages->AddSheet(this, caption);
  panel_ = AddSheetPanel(this, panelName);
}

// For the constructors of derived sheets: it needs panel_, which the base constructor has set by
// then. The memo starts at 176, just below the logo, whose 162 pixels from 8 end at 170.
void TTextSheet::AddLogoAndText(const char* logoName, const char* memoName, const QString& text) {
  AddLogo(panel_, logoName);
  auto* memo = new QPlainTextEdit(text, panel_);
  memo->setObjectName(memoName);
  memo->setGeometry(8, 176, 817, 526);
  memo->setReadOnly(true);
  QFont font("Liberation Mono");
  // Lets Qt choose another typewriter face where Liberation Mono is not installed.
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(12);
  memo->setFont(font);
}

TVersionSheet::TVersionSheet(TPageControl* pages)
    : TTextSheet(pages, "VersionSheet", " Версии ", "VersionStartPanel") {
  // qVersion() names the Qt library the program runs with, which may differ from the one it was
  // compiled against.
  AddLogoAndText("VersionLogoImage", "VersionMemo",
                 QString("Dravik — демонстрация молекулярной динамики\n"
                         "\n"
                         "Версия %1\n"
                         "Дата сборки: %2\n"
                         "Qt %3\n")
                     .arg(DRAVIK_VERSION, BuildDate(), qVersion()));
}

TAboutSheet::TAboutSheet(TPageControl* pages)
    : TTextSheet(pages, "AboutSheet", " О программе ", "AboutStartPanel") {
  AddLogoAndText("AboutLogoImage", "AboutMemo",
                 "Dravik показывает на двумерной модели, как вещество из взаимодействующих\n"
                 "молекул ведёт себя как жидкость и как газ: молекулы притягиваются и\n"
                 "отталкиваются по закону 6-12, стенки сосуда отражают их и могут подводить\n"
                 "энергию, пока капля не испарится.\n"
                 "\n"
                 "Благодарности\n"
                 "\n"
                 "Преподавателям и студентам, которые проверяли модель на занятиях и\n"
                 "подсказывали, какие величины стоит показывать во время расчёта.\n"
                 "Авторам классических работ по молекулярной динамике, на которых\n"
                 "основаны схемы интегрирования Верле, Рунге-Кутты и Эйлера.\n"
                 "Разработчикам Qt и свободных шрифтов Liberation, на которых построено окно.\n");
}

}  // namespace DravikApp
