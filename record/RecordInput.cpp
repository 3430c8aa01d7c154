#include "record/RecordInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>

#include "base/AtomicFile.h"
#include "plot/RunRecord.h"

namespace DravikRecord {

using DravikPlot::RecordColumns;
using DravikPlot::RowBytes;
using DravikPlot::ValueBytes;

namespace {

/// Whole rows read at a time: about a megabyte.
constexpr std::size_t BlockRows = (1 << 20) / RowBytes;

}  // namespace

TRecordInput::TRecordInput(const std::string& fileName)
    : name_(fileName), previous_(-std::numeric_limits<long double>::infinity()) {
  // Non-blocking, so that a FIFO given by mistake is refused, not waited on.
  fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) Fail();
  struct stat info {};
  if (::fstat(fd_, &info) != 0) Fail();
  if (!S_ISREG(info.st_mode)) {
    ::close(fd_);
    throw DravikBase::EFileRefused("«" + fileName + "» — это " +
                                   DravikBase::FileKindOf(info.st_mode) +
                                   "; читается только обычный файл");
  }
  left_ = static_cast<std::uint64_t>(info.st_size);
  if (left_ < static_cast<std::uint64_t>(RowBytes)) {
    ::close(fd_);
    throw DravikBase::EFileRefused("«" + fileName + "» — не файл записи расчёта: в нём " +
                                   std::to_string(left_) + " байт, меньше одной строки (" +
                                   std::to_string(RowBytes) + ")");
  }
  rows_ = static_cast<std::int64_t>(left_ / RowBytes);
  block_.resize(BlockRows * RowBytes);
}

TRecordInput::~TRecordInput() { ::close(fd_); }

void TRecordInput::Fail() {
  const int error = errno;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  throw DravikPlot::EInOutError("не прочитать «" + name_ + "»: " + std::strerror(error));
}

std::size_t TRecordInput::Fill() {
  std::size_t got = 0;
  while (got < block_.size() && left_ > 0) {
    const std::size_t want = std::min<std::uint64_t>(block_.size() - got, left_);
    const ssize_t n = ::read(fd_, block_.data() + got, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail();
    // Cut short while read: what is left of it is taken as it now is.
    if (n == 0) {
      left_ = 0;
      break;
    }
    got += static_cast<std::size_t>(n);
    left_ -= static_cast<std::uint64_t>(n);
  }
  return got;
}

bool TRecordInput::Next(TRecordRow& row) {
  if (next_ == blockRows_) {
    if (done_ >= rows_) return false;
    blockRows_ = Fill() / RowBytes;
    next_ = 0;
    if (blockRows_ == 0) return false;
  }
  const std::uint8_t* bytes = block_.data() + next_ * RowBytes;
  for (int c = 0; c < RecordColumns; ++c) {
    std::array<std::uint8_t, ValueBytes> value;
    std::memcpy(value.data(), bytes + c * ValueBytes, ValueBytes);
    row[static_cast<std::size_t>(c)] = DravikPlot::DecodeExtended(value);
  }
  // A file whose first column is no model time is something else, read as
  // if it were a record.
  if (const std::string problem = DravikPlot::TimeProblem(done_ + 1, row[0], previous_);
      !problem.empty())
    throw DravikBase::EFileRefused("«" + name_ + "» — не файл записи расчёта: " + problem);
  previous_ = row[0];
  ++next_;
  ++done_;
  return true;
}

}  // namespace DravikRecord
