/*
 * Runs yes/no questions, program launches and file selection against ScriptedShell, which is given
 * its answers before each call and records the boxes, launch arguments and filters for the checks
 * afterwards. The one exception starts a real /bin/sh and looks for the file it leaves in a
 * temporary home.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/services.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_home.h"

namespace {
TEST(Questions, AnswersAndAClosedBoxKeepsThePreset) {
  ScriptedShell shell;
  char answer = 'N';
  shell.answer_box(6);
  EXPECT_EQ(ask_yn("go?", &answer), 0);
  EXPECT_EQ(answer, 'Y');
  shell.answer_box(7);
  EXPECT_EQ(ask_yn_msg(12, &answer), 0);
  EXPECT_EQ(answer, 'N');
  shell.answer_box(0);
  answer = 'Y';
  EXPECT_EQ(ask_yn("go?", &answer), 1);
  EXPECT_EQ(answer, 'Y');
  ASSERT_EQ(shell.boxes.size(), 3u);
  EXPECT_EQ(shell.boxes[1].title, "Stravelin question");
  EXPECT_EQ(shell.boxes[1].text, "MSG : 12");
}

// Programs start from an argument vector: the parameters are never read by
// a shell, so ';' or '$(...)' in them are plain text.
TEST(ProcLaunch, ArgumentVectorAndFailureBox) {
  ScriptedShell shell;
  // A bare name is joined to the directory with one slash, whether or not the directory ends in
  // one; a name with its own path stays as it is. Quotes group a parameter and are dropped, and
  // blanks separate the rest.
  EXPECT_EQ(proc_launch("viewer", "/opt/sv", nullptr, "\"IMPORT.LOG\" a;b $(x)"), 1);
  EXPECT_EQ(proc_launch("/usr/bin/viewer", "/opt/sv", nullptr, ""), 1);
  EXPECT_EQ(proc_launch("viewer", "/opt/sv/", nullptr, "x"), 1);
  ASSERT_EQ(shell.launches.size(), 3u);
  EXPECT_EQ(shell.launches[0],
            (std::vector<std::string>{"/opt/sv/viewer", "IMPORT.LOG", "a;b", "$(x)"}));
  EXPECT_EQ(shell.launches[1], (std::vector<std::string>{"/usr/bin/viewer"}));
  EXPECT_EQ(shell.launches[2][0], "/opt/sv/viewer");
  EXPECT_TRUE(shell.boxes.empty());

  shell.set_launch_error(2);
  EXPECT_EQ(proc_launch("nothere", nullptr, nullptr, "p q"), 0);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].title, "Stravelin error");
  EXPECT_EQ(shell.boxes[0].text, "Failed to execute : nothere \n\nParameters : p q\nError code 2");
}

TEST(ProcLaunch, RealProgramRunsAndIsWaitedFor) {
  TempHome home;
  // The output is read straight after the call, so the check holds only if the call returns after
  // the shell has ended. The quoted script must arrive as the single argument behind -c.
  EXPECT_EQ(proc_launch_wait("/bin/sh", nullptr, nullptr, "-c \"echo ran > out.txt\"", 1), 1);
  EXPECT_EQ(home.read("out.txt"), "ran\n");
}

TEST(FileDialog, FilterTitleAndAnswer) {
  ScriptedShell shell;
  char path[256] = "";
  shell.answer_file("/d/board.ddf");
  // Extensions may be listed with or without their dot: "net" and ".tec" both become "*."
  // patterns.
  EXPECT_EQ(file_select(0, 7, path, "/d", "ddf|net|.tec"), 0);
  EXPECT_STREQ(path, "/d/board.ddf");
  EXPECT_EQ(shell.file_filters.back(),
            "Stravelin design files (*.ddf)|*.ddf|Netlist file (*.net)|*.net|"
            "Technology file (*.tec)|*.tec|All files (*.*)|*.*||");
  EXPECT_EQ(file_select_dialog(path, nullptr, "*.x", 0, 7), 1);   // no answer: cancelled
  EXPECT_STREQ(path, "/d/board.ddf");
}
}  // namespace
