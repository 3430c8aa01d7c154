// The help tab: the guide for a lesson with its pictures, its find field
// driven by keys and clicks through the window, its links to its sections,
// the section API for the other views, and a guide that is missing.
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include "app/InfoSheets.h"
#include "tests/app/AppTestSupport.h"

namespace {

using DravikAppTest::TFormTest;

class GuideTest : public TFormTest {
 protected:
  QTextBrowser* Browser() { return Find<QTextBrowser>("InfoBrowser"); }

  /// Keys as the platform delivers them, to the window.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(form->windowHandle(), key, modifiers);
  }
  void Type(const char* text) {
    for (const char* c = text; *c != 0; ++c) QTest::keyClick(form->windowHandle(), *c);
  }

  /// Where the selection of the guide starts.
  int Selected() { return Browser()->textCursor().selectionStart(); }

  /// The place of the heading block with the text, in the document.
  QTextBlock Heading(const QString& text) {
    for (QTextBlock block = Browser()->document()->begin(); block.isValid(); block = block.next())
      if (block.blockFormat().headingLevel() > 0 && block.text() == text) return block;
    ADD_FAILURE() << "no heading " << text.toStdString();
    return {};
  }

  /// Whether the block is at the top of the browser's page.
  bool AtTop(const QTextBlock& block) {
    QTextCursor cursor(block);
    const int top = Browser()->cursorRect(cursor).top();
    return top >= 0 && top < 40;
  }
};

// The tab, opened by a click on its tab, shows the guide from the source
// tree in the window's font, with its pictures loaded and no wider than the
// page.
TEST_F(GuideTest, ShowsTheGuideWithItsPicturesInTheWindowsFont) {
  EXPECT_TRUE(QFileInfo(DravikApp::GuideFile()).isFile()) << DravikApp::GuideFile().toStdString();
  Click("InfoSheetTab");
  ASSERT_TRUE(Shown("InfoBrowser"));
  QTextDocument* document = Browser()->document();
  EXPECT_TRUE(document->toPlainText().startsWith("Experiments for a lesson"));
  Heading("4. Cooling: cold walls");
  EXPECT_EQ(Browser()->font().family(), form->font().family());
  EXPECT_EQ(Browser()->font().pixelSize(), form->font().pixelSize());

  int pictures = 0;
  const int page = Browser()->viewport()->width();
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      if (!it.fragment().charFormat().isImageFormat()) continue;
      const QTextImageFormat image = it.fragment().charFormat().toImageFormat();
      const QVariant resource = document->resource(QTextDocument::ImageResource, image.name());
      QImage picture = resource.value<QImage>();
      if (picture.isNull()) picture.loadFromData(resource.toByteArray());
      EXPECT_FALSE(picture.isNull()) << image.name().toStdString();
      // A window's picture fills the page's width, and no more.
      if (picture.width() >= page) {
        EXPECT_GT(image.width(), page * 0.9);
        EXPECT_LE(image.width(), page);
      }
      ++pictures;
    }
  }
  EXPECT_GE(pictures, 4) << "the experiments' pictures";
}

// Ctrl+F puts the keyboard in the find field; Enter goes from one place of
// the word to the next and round to the first, Shift+Enter and the "Назад"
// button back; a word the guide lacks is said.
TEST_F(GuideTest, FindsAWordForwardAndBackWithKeysAndButtons) {
  Click("InfoSheetTab");
  Key(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(Find("InfoFindEdit")->hasFocus());
  Type("lattice");
  // The places of the word, as the document itself finds them.
  std::vector<int> places;
  for (QTextCursor at = Browser()->document()->find("lattice"); !at.isNull();
       at = Browser()->document()->find("lattice", at))
    places.push_back(at.selectionStart());
  ASSERT_GE(places.size(), 2u);

  for (std::size_t i = 0; i < places.size(); ++i) {
    Key(Qt::Key_Return);
    EXPECT_EQ(Selected(), places[i]) << i;
    EXPECT_EQ(Browser()->textCursor().selectedText(), "lattice");
  }
  Key(Qt::Key_Return);
  EXPECT_EQ(Selected(), places[0]) << "round to the first";
  Key(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(Selected(), places.back()) << "back round to the last";
  Click("InfoFindPreviousButton");
  EXPECT_EQ(Selected(), places[places.size() - 2]);
  Click("InfoFindNextButton");
  EXPECT_EQ(Selected(), places.back());
  EXPECT_TRUE(Text("InfoFindStateLabel").isEmpty());

  Key(Qt::Key_F, Qt::ControlModifier);
  Type("zzqq");  // replaces the marked word
  Key(Qt::Key_Return);
  EXPECT_EQ(Text("InfoFindStateLabel"), "«zzqq» в руководстве нет");
  EXPECT_TRUE(errors.isEmpty());
}

// A click on a link of the guide brings its section to the top; so does the
// window's call for another view's link.
TEST_F(GuideTest, LinksAndTheSectionCallShowTheirSection) {
  Click("InfoSheetTab");
  QTextDocument* document = Browser()->document();
  int link = -1;
  for (QTextBlock block = document->begin(); block.isValid() && link < 0; block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().anchorHref() == "#time-step-policies-and-the-limiter") {
        link = it.fragment().position() + 1;
        break;
      }
  ASSERT_GE(link, 0);
  QTextCursor at(document);
  at.setPosition(link);
  Browser()->setTextCursor(at);
  Browser()->ensureCursorVisible();
  const QPoint onLink = Browser()->cursorRect(at).center() + QPoint(2, 0);
  QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {},
                    Browser()->viewport()->mapTo(form.get(), onLink));
  EXPECT_TRUE(AtTop(Heading("Time step: policies and the limiter")));

  // From another tab, as the live views' link to the guide does.
  Click("ViewSheetTab");
  form->ShowGuideSection("2-melting");
  EXPECT_TRUE(Shown("InfoBrowser"));
  EXPECT_TRUE(AtTop(Heading("2. Melting")));
  // The last section cannot rise to the top; it comes into view.
  form->ShowGuideSection("how-this-was-measured");
  const int top = Browser()->cursorRect(QTextCursor(Heading("How this was measured"))).top();
  EXPECT_TRUE(top >= 0 && top < Browser()->viewport()->height()) << top;
  form->ShowGuideSection("#1-a-solid-block-stays-solid");
  EXPECT_TRUE(AtTop(Heading("1. A solid block stays solid")));
  EXPECT_FALSE(form->GuideSheet()->ShowSection("no-such-section"));
}

// Without the guide where the program looks, the tab says so in Russian
// and names the place.
TEST_F(GuideTest, AMissingGuideIsSaid) {
  EXPECT_FALSE(form->GuideSheet()->ShowGuideFile("/nonexistent/experiments.md"));
  Click("InfoSheetTab");
  const QString text = Browser()->toPlainText();
  EXPECT_TRUE(text.startsWith("Руководство не найдено")) << text.toStdString();
  EXPECT_TRUE(text.contains("/nonexistent/experiments.md"));
  // Finding in it finds nothing, and fails no action.
  Key(Qt::Key_F, Qt::ControlModifier);
  Type("lattice");
  Key(Qt::Key_Return);
  EXPECT_EQ(Text("InfoFindStateLabel"), "«lattice» в руководстве нет");
  EXPECT_TRUE(errors.isEmpty());
}

}  // namespace
