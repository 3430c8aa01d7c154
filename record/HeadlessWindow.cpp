#include "record/HeadlessWindow.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>

using DravikBase::TControl;

namespace DravikRecord {

THeadlessWindow::THeadlessWindow(const TRecordOptions& options, char separator, std::uint64_t seed)
    : options_(options), separator_(separator), seed_(seed) {}

const std::string& THeadlessWindow::LabelCaption(TControl label) const {
  return labels_[static_cast<std::size_t>(label)];
}

std::string THeadlessWindow::EditText(TControl edit) { return options_.Panels.EditText(edit); }

int THeadlessWindow::ItemIndex(TControl group) { return options_.Panels.ItemIndex(group); }

bool THeadlessWindow::Checked(TControl checkBox) { return options_.Panels.Checked(checkBox); }

void THeadlessWindow::SetLabelCaption(TControl label, const std::string& caption) {
  labels_[static_cast<std::size_t>(label)] = caption;
}

void THeadlessWindow::ShowWarning(const std::string& message) {
  if (OnWarning) {
    OnWarning(message);
  } else {
    std::fprintf(stderr, "dravik-record: %s\n", message.c_str());
  }
}

bool THeadlessWindow::Confirm(const std::string& message) {
  ShowWarning(message);
  return !OnConfirm || OnConfirm();
}

void THeadlessWindow::ProcessMessages() {
  if (OnEvents) OnEvents();
}

void THeadlessWindow::EndProgram() {
  // Terminated() is never true, so the run never asks for this.
  throw std::logic_error("a recording has no window to close");
}

long double THeadlessWindow::Now() {
  // Days since the date-time epoch 30 December 1899, as the window counts
  // them; only the system time and the performance rows read it. UTC: the
  // differences are all that matter.
  using namespace std::chrono;
  constexpr long double EpochToUnixDays = 25569;  // 1899-12-30 .. 1970-01-01
  const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  return EpochToUnixDays + static_cast<long double>(ms) / 86400000.0L;
}

}  // namespace DravikRecord
