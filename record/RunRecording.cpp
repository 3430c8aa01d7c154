#include "record/RunRecording.h"

#include "model/DravikCore.h"
#include "record/RecordRow.h"

namespace DravikRecord {

void TRunRecording::RunSetUp() {
  writer_.reset();
  if (settings_.Output.empty()) return;
  every_ = settings_.Every < 1 ? 1 : settings_.Every;
  writer_ = std::make_unique<TRecordWriter>(settings_.Output, settings_.Replace);
}

void TRunRecording::CycleDone() {
  if (!writer_ || DravikCore::CurrentCycles % every_ != 0) return;
  // A failed write ends the run through the error; the writer keeps the
  // rows written whole before it, and the run's end names them.
  try {
    writer_->Append(CurrentRecordRow());
  } catch (const DravikBase::EFileError& error) {
    throw DravikBase::EFileError(std::string(error.what()) +
                                     "; в файле остаются строки, записанные целиком до этого (" +
                                     std::to_string(writer_->Rows()) + ")",
                                 error.Error());
  }
}

void TRunRecording::RunEnded() {
  if (!writer_) return;
  // Taken out first: the run has ended whether or not its file can be named.
  const std::unique_ptr<TRecordWriter> writer = std::move(writer_);
  if (writer->Rows() == 0) return;  // nothing recorded: nothing is left
  const TCommitted committed = writer->Commit();
  if (OnRecorded)
    OnRecorded({committed.Name, writer->Rows(), committed.AsAsked, writer->FileName()});
}

}  // namespace DravikRecord
