// A close that the user asks for: asked only while a task would still ring.
#include "program/exit_confirmation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "fakes/command_world.h"

namespace qom {
namespace {

using namespace fakes;

TEST(ConfirmExit, AsksOnlyWhileATaskIsEnabledAndClosesOnYesAlone) {
  const struct {
    const char* what;
    std::vector<int32_t> flags;  // one row each
    MessageBoxAnswer answer;
    bool asked;
    bool closes;
  } cases[] = {
      {"no task", {}, MessageBoxAnswer::No, false, true},
      {"no task enabled", {0, 0}, MessageBoxAnswer::No, false, true},
      {"one enabled, Yes", {0, 1}, MessageBoxAnswer::Yes, true, true},
      {"one enabled, No", {1, 0}, MessageBoxAnswer::No, true, false},
      {"the box closed otherwise", {1}, MessageBoxAnswer::Cancel, true, false},
      // A row without a box still rings, as the scheduler reads it.
      {"a row without a box", {-1}, MessageBoxAnswer::No, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CommandWorld world;
    for (const int32_t flag : c.flags) world.SetFlag(world.AddRowWithId("1"), flag);
    world.prompts.answer = c.answer;
    EXPECT_EQ(ConfirmExit(world.table, world.prompts), c.closes);
    const std::vector<std::string> expected =
        c.asked ? std::vector<std::string>{BoxCall("退出后将不再定时广播，确定退出吗？", "注意：", MessageBoxKind::YesNoWarning)}
                : std::vector<std::string>{};
    EXPECT_EQ(world.journal.Entries(), expected);
  }
}

}  // namespace
}  // namespace qom
