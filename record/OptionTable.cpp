#include "record/OptionTable.h"

#include <algorithm>

namespace DravikRecord {

namespace {

/// Where an option's text begins on its line of --help.
constexpr std::size_t Column = 28;

/// Characters of a UTF-8 text: the bytes that do not continue a sequence.
std::size_t Utf8Length(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

void HelpLine(std::ostream& out, const std::string& left, std::string_view text) {
  const std::size_t length = Utf8Length(left);
  out << "  " << left << std::string(length < Column ? Column - length : 1, ' ') << text << "\n";
}

void HelpMore(std::ostream& out, std::string_view text) {
  out << std::string(Column + 2, ' ') << text << "\n";
}

}  // namespace DravikRecord
