// The fixture of a test that changes the model's process-wide state: the
// model in its program-start state before and after every test, so that no
// test sees what another left.
#pragma once

#include <gtest/gtest.h>

#include "model/DravikCore.h"

namespace DravikTestSupport {

class TModelTest : public ::testing::Test {
 protected:
  void SetUp() override { DravikCore::ResetModel(); }
  void TearDown() override { DravikCore::ResetModel(); }
};

}  // namespace DravikTestSupport
