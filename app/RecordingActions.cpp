// The window's recording of its runs, the checkpoint that pauses a run, and
// the pictures saved as PNG: the handlers of the strip beside the Start
// button, of the pictures' context menus and of the plotting tab's save
// button.
#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QSpinBox>
#include <string>

#include "app/DravikMain.h"
#include "base/AtomicFile.h"
#include "record/XlsxExport.h"

namespace DravikApp {

namespace {

std::string LocalName(const QString& name) { return QFile::encodeName(name).toStdString(); }

}  // namespace

QString TMainForm::ChooseSaveFile(const QString& title, const QString& filter,
                                  const QString& suffix, const QString& start) {
  QFileDialog dialog(this);
  // Qt's own dialog, as the plotting tab's: in the window's language on
  // every desktop. It asks before an existing file is replaced.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setWindowTitle(title);
  dialog.setNameFilter(filter);
  dialog.setDefaultSuffix(suffix);
  if (!start.isEmpty()) dialog.selectFile(start);
  dialog.setResult(QDialog::Rejected);
  ExecSaveDialog(dialog);
  if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

void TMainForm::ViewRecordFileButtonClick() {
  Guarded([this] {
    const QString name = ChooseSaveFile("Записывать расчёт в файл",
                                        "Файлы записи (*.rec);;Все файлы (*)", "rec", recordFile_);
    if (name.isEmpty()) return;
    // The file is refused now if it ever would be, not at the Start: its
    // name, its folder and the file the rows would go to are tried.
    DravikBase::TAtomicFile(LocalName(name), true).Discard();
    recordFile_ = name;
    replaceAgreed_ = true;  // the dialog has asked, where the file exists
    viewSheet_->ShowRecordFile(recordFile_);
    viewSheet_->Recording().Record->setChecked(true);
  });
}

void TMainForm::ViewRecordToggled(bool on) {
  if (!on || !recordFile_.isEmpty()) return;
  ViewRecordFileButtonClick();
  // Without a file there is nothing to record to.
  if (recordFile_.isEmpty()) viewSheet_->Recording().Record->setChecked(false);
}

void TMainForm::ViewRecordExportButtonClick() {
  Guarded([this] {
    if (recordedFile_.isEmpty()) return;
    QString start = recordedFile_;
    if (start.endsWith(".rec")) start.chop(4);
    const QString name =
        ChooseSaveFile("Сохранить запись как книгу xlsx", "Книги xlsx (*.xlsx);;Все файлы (*)",
                       "xlsx", start + ".xlsx");
    if (name.isEmpty()) return;
    // The dialog has asked before an existing file is replaced.
    const DravikRecord::TXlsxResult result =
        DravikRecord::WriteXlsxFile(LocalName(recordedFile_), LocalName(name), true);
    if (!result.File.AsAsked) {
      ShowError("На месте «" + name +
                "» появился другой файл; он оставлен как есть, а книга "
                "сохранена в «" +
                QFile::decodeName(result.File.Name.c_str()) + "».");
    }
  });
}

bool TMainForm::TakeRecordingSettings() {
  const TRecordingControls& controls = viewSheet_->Recording();
  run_.SetPauseAtCycle(controls.PauseAt->isChecked() ? controls.PauseCycle->value() : 0);
  DravikRecord::TRecordingSettings settings;
  if (controls.Record->isChecked() && !recordFile_.isEmpty()) {
    settings.Output = LocalName(recordFile_);
    settings.Every = controls.Every->value();
    // Refused before the window switches to the run, as a bad field is.
    DravikBase::TAtomicFile probe(settings.Output, true);
    const std::string target = probe.TargetName();
    probe.Discard();
    // A file recorded earlier is not replaced without asking: the dialog
    // asked only when it was chosen.
    if (!replaceAgreed_ && QFile::exists(QFile::decodeName(target.c_str())) &&
        !ConfirmHook("Файл «" + recordFile_ + "» уже есть. Заменить его записью нового расчёта?")) {
      return false;
    }
    replaceAgreed_ = true;
  }
  recording_.SetSettings(settings);
  return true;
}

void TMainForm::WritePng(const QImage& image, const QString& name) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) {
    throw DravikBase::EFileError("не получилось составить PNG для «" + LocalName(name) + "»");
  }
  DravikBase::TAtomicFile file(LocalName(name), true);
  file.Write(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  DravikBase::RenameTogether({&file});
}

void TMainForm::SaveFramePicture() {
  Guarded([this] {
    const QImage frame = viewSheet_->MainScreen()->Image();
    if (frame.isNull()) return;  // no frame drawn yet
    const QString name = ChooseSaveFile("Сохранить кадр", "Рисунки PNG (*.png)", "png", QString());
    if (!name.isEmpty()) WritePng(frame, name);
  });
}

void TMainForm::SavePlotPicture() {
  Guarded([this] {
    const QImage picture = plotSheet_->Picture();
    if (picture.isNull()) {
      ShowError("Рисунка ещё нет: сначала постройте график.");
      return;
    }
    const QString name =
        ChooseSaveFile("Сохранить рисунок", "Рисунки PNG (*.png)", "png", QString());
    if (!name.isEmpty()) WritePng(picture, name);
  });
}

void TMainForm::CreatePictureMenus() {
  const auto menu = [this](TImage* picture, const QString& action, void (TMainForm::*save)()) {
    picture->setContextMenuPolicy(Qt::CustomContextMenu);
    picture->setToolTip("Правая кнопка мыши: " + action.toLower());
    connect(picture, &QWidget::customContextMenuRequested, this,
            [this, picture, action, save](const QPoint& at) {
              auto* popup = new QMenu(picture);
              popup->setObjectName("PictureMenu");
              popup->setAttribute(Qt::WA_DeleteOnClose);
              connect(popup->addAction(action), &QAction::triggered, this, save);
              popup->popup(picture->mapToGlobal(at));
            });
  };
  menu(viewSheet_->MainScreen(), "Сохранить кадр в PNG…", &TMainForm::SaveFramePicture);
  menu(plotSheet_->MainScreen(), "Сохранить рисунок в PNG…", &TMainForm::SavePlotPicture);
}

}  // namespace DravikApp
