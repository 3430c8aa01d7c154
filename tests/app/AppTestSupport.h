// A shown main window with its surroundings replaced: errors and warnings
// are recorded instead of shown in a modal box, and the end of the program
// is an exception the test catches instead of the end of the test process.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/DravikMain.h"

namespace DravikAppTest {

using DravikApp::TBitBtn;
using DravikApp::TDropDownBox;
using DravikApp::TMainForm;
using DravikApp::TRadioGroup;

/// Thrown by the test's EndProgram; deliberately not a std::exception, so no
/// button action catches it on its way out of the run.
struct TProgramEnded {};

class TFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A Russian desktop's decimal comma, whatever the test's locale.
    form = std::make_unique<TMainForm>(',');
    form->ShowError = [this](const QString& message) { errors << message; };
    form->ShowWarningHook = [this](const QString& message) { warnings << message; };
    windowConfirm = form->ConfirmHook;
    form->ConfirmHook = [this](const QString& message) {
      questions << message;
      return confirmAnswer;
    };
    form->EndProgramHook = [] { throw TProgramEnded{}; };
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }

  void TearDown() override { form.reset(); }

  template <class T = QWidget>
  T* Find(const char* name) const {
    T* widget = form->findChild<T*>(QString::fromLatin1(name));
    if (widget == nullptr) ADD_FAILURE() << "no control " << name;
    return widget;
  }

  QString Text(const char* name) const {
    if (auto* label = form->findChild<QLabel*>(name)) return label->text();
    if (auto* edit = form->findChild<QLineEdit*>(name)) return edit->text();
    if (auto* button = form->findChild<QAbstractButton*>(name)) return button->text();
    ADD_FAILURE() << "no text control " << name;
    return {};
  }

  void SetText(const char* name, const QString& text) { Find<QLineEdit>(name)->setText(text); }

  /// A left click in the middle of the control, as the platform delivers
  /// it: to the window, which routes it through the application's filters
  /// to the widget under the pointer.
  void Click(const char* name) { ClickAt(Find(name)); }

  void ClickAt(QWidget* widget) {
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {},
                      widget->mapTo(form.get(), widget->rect().center()));
  }

  /// Shown on the screen: the control and every parent visible.
  bool Shown(const char* name) const { return Find(name)->isVisible(); }

  std::unique_ptr<TMainForm> form;
  /// The window's own question box, which the fixture replaces by a record.
  std::function<bool(const QString&)> windowConfirm;
  QStringList errors;
  QStringList warnings;
  /// The questions asked before a run, and what they are answered.
  QStringList questions;
  bool confirmAnswer = true;
};

/// Calls `step` at every pass over the window's events until it returns
/// false; a run lets the events through once per cycle, so a step sees every
/// cycle's indicators.
class TEventScript : public QObject {
 public:
  explicit TEventScript(std::function<bool()> step) : step_(std::move(step)) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
      if (!step_()) timer_.stop();
    });
    timer_.start();
  }

 private:
  std::function<bool()> step_;
  QTimer timer_;
};

}  // namespace DravikAppTest
