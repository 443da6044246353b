/*
 * Registers two runners under one id and looks the id up again, so that the later registration
 * must win and an unregistered id must give null.
 */
#include "shell/dialogs/dialog_registry.h"

#include <gtest/gtest.h>

TEST(DialogRegistry, FindsTheLatestRunnerOfAnId) {
  EXPECT_EQ(dialog_find(-77), nullptr);
  dialog_register(-77, [](QWidget*, DialogValues& v) { v.ints = {1}; return 0; });
  dialog_register(-77, [](QWidget*, DialogValues& v) { v.ints = {2}; return 1; });
  const DialogRunner* run = dialog_find(-77);
  ASSERT_NE(run, nullptr);
  DialogValues values;
  EXPECT_EQ((*run)(nullptr, values), 1);
  EXPECT_EQ(values.ints, std::vector<int32_t>{2});
}
