#include <gtest/gtest.h>

#include <sstream>

#include "model/DravikCore.h"
#include "model/PhaseClusters.h"
#include "record/AddedTable.h"
#include "record/Recorder.h"
#include "tests/record/RecordTestSupport.h"
#include "tests/support/ModelTest.h"

namespace {

using namespace DravikRecord;
using DravikRecordTest::ReadBytes;
using DravikRecordTest::SmallRun;
using DravikRecordTest::TTempDir;

class AddedTableTest : public DravikTestSupport::TModelTest {
 protected:
  TTempDir dir;
};

std::vector<std::vector<std::string>> Lines(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    lines.push_back(fields);
  }
  return lines;
}

// Beside the record, one line per row: its cycle and the added quantities of
// the model's state in that cycle.
TEST_F(AddedTableTest, OneLinePerRecordedRowWithTheStateOfItsCycle) {
  const std::string record = dir.File("run.rec"), table = dir.File("run.tsv");
  std::vector<std::int32_t> largest;
  TRecordHooks hooks;
  hooks.OnRow = [&](const THeadlessWindow&, const TRecordRow&) {
    largest.push_back(DravikCore::CountClusters().Largest);
  };
  const TRecordSummary summary = RecordRun(
      SmallRun(record, {"--cycles", "150", "--every", "4", "--table", table}), '.', hooks);
  ASSERT_EQ(summary.Rows, 37);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"run.rec", "run.tsv"}));
  const auto lines = Lines(ReadBytes(table));
  ASSERT_EQ(lines.size(), 38u);
  EXPECT_EQ(lines[0], (std::vector<std::string>{
                          "cycle", "energy_error_of_mean_ek", "window_pressure", "lid_height",
                          "area", "density", "largest_cluster", "in_clusters", "outside_clusters",
                          "clusters_t", "outside_t", "ks_distance", "speed_variance_ratio"}));
  for (std::size_t r = 1; r < lines.size(); ++r) {
    SCOPED_TRACE("line " + std::to_string(r));
    ASSERT_EQ(lines[r].size(), lines[0].size());
    EXPECT_EQ(lines[r][0], std::to_string(4 * r));
    // No lid: no height; the area is the whole vessel's.
    EXPECT_EQ(lines[r][3], "nan");
    EXPECT_NEAR(std::stold(lines[r][4]) / (DravikCore::ConstL * DravikCore::ConstL), 1, 1e-15L);
    EXPECT_EQ(lines[r][6], std::to_string(largest[r - 1]));
  }
  // The hot vessel's walls are hit from the start: a pressure by the end.
  EXPECT_GT(std::stold(lines.back()[2]), 0);
}

// A table that cannot be written refuses the recording before its run, and
// a run that fails leaves neither file.
TEST_F(AddedTableTest, NoRecordWithoutItsTableAndNoTableWithoutItsRecord) {
  const std::string record = dir.File("run.rec");
  EXPECT_THROW(RecordRun(SmallRun(record, {"--table", dir.File("")}), '.'), ERecordRefused);
  EXPECT_TRUE(dir.Names().empty());
  // A run that fails in its first cycle: a base step of 0 divides 0 by 0.
  TRecordOptions failing = SmallRun(record, {"--table", dir.File("run.tsv")});
  failing.Panels.Edits[TControl::ViewStartDeltaTimeEdit] = "0";
  EXPECT_THROW(RecordRun(failing, '.'), ERecordError);
  EXPECT_TRUE(dir.Names().empty());
}

}  // namespace
