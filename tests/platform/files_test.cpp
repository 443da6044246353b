/*
 * Checks that paths written with any case, backslashes or a drive letter find their files on a
 * case-sensitive disk, and that ini settings can be read and changed by names in any case. Both
 * fixtures are TempHome under another name. The tests plant files with spit, make the calls, and
 * compare the raw bytes through slurp, so that what reached the disk is judged and not just what
 * the calls report.
 */
#include "platform/sys/files.h"

#include <string>
#include <vector>

#include "platform/sys/profile.h"
#include "tests/platform/temp_home.h"

using namespace sys;

namespace {

using Files = TempHome;

// Each part of the path is matched in turn, the exact spelling first. With both Board.DDF and
// board.ddf present, BOARD.ddf takes Board.DDF, as 'B' sorts before 'b'. A path whose directory is
// not found comes back as given.
TEST_F(Files, ResolveTriesTheExactNameThenAnyCase) {
  spit(path("Work/Board.DDF"), "x");
  spit(path("Work/board.ddf"), "y");  // an exact match wins over another case
  spit(path("Work/Only.txt"), "z");
  struct Case {
    std::string given, expected;
  } cases[] = {
      {path("Work/board.ddf"), path("Work/board.ddf")},
      {path("work/BOARD.ddf"), path("Work/Board.DDF")},  // first in byte order
      {path("WORK\\only.TXT"), path("Work/Only.txt")},
      {path("work/New.txt"), path("Work/New.txt")},      // new file: directory matched, name kept
      {path("nowhere/a/b.txt"), path("nowhere/a/b.txt")},
      {"C:" + path("work\\only.txt"), path("Work/Only.txt")},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_path(c.given), c.expected) << c.given;
  std::string text;
  ASSERT_TRUE(read_file(path("WORK\\ONLY.TXT"), &text));
  EXPECT_EQ(text, "z");
}

// The write lands in the file already there and keeps its spelling. The listing also shows that no
// temporary file stays behind.
TEST_F(Files, AtomicWriteReplacesAnotherCaseInsteadOfDoubling) {
  spit(path("d/Report.TXT"), "old");
  ASSERT_TRUE(write_file_atomic(path("d/report.txt"), "new"));
  std::vector<std::string> names;
  ASSERT_TRUE(list_dir(path("d"), &names));
  EXPECT_EQ(names, std::vector<std::string>{"Report.TXT"});
  EXPECT_EQ(slurp(path("d/Report.TXT")), "new");
}

// "*.*" matches a name without a dot, '?' needs exactly one character, and the pattern must cover
// the whole name.
TEST(Wildcards, MatchWithoutCase) {
  struct Case {
    const char *pattern, *name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},  {"*.ddf", "A.DDF", true}, {"*.ddf", "a.ddf.bak", false},
      {"b?ard.*", "Board.x", true}, {"?", "", false},    {"a*b*c", "aXXbYc", true},
      {"a*b*c", "aXXbY", false}, {"*", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

using Profile = TempHome;

TEST_F(Profile, MissingFileSectionOrKeyGivesTheDefault) {
  EXPECT_EQ(profile_get_string("Korvanti.ini", "DesignManager Windows", "LogFile", "none"), "none");
  EXPECT_EQ(profile_get_int("Korvanti.ini", "DesignManager Windows", "Enable", 7), 7);
  // The first write creates the file, so the two checks for a missing file must come before it.
  ASSERT_TRUE(profile_write_string("Korvanti.ini", "DesignManager Windows", "Enable", "1"));
  EXPECT_EQ(profile_get_int("KORVANTI.INI", "designmanager windows", "ENABLE", 7), 1);
  EXPECT_EQ(profile_get_int("Korvanti.ini", "DesignManager Windows", "Other", 7), 7);
  EXPECT_EQ(profile_get_int("Korvanti.ini", "Elsewhere", "Enable", 7), 7);
  EXPECT_EQ(profile_path("Korvanti.ini"), path("windows/Korvanti.ini"));
}

// Reading strips the blanks and quotes around a value, but a rewrite keeps them in lines it does
// not change. Mode goes in before the blank line that ends its section, X=5 replaces x=1 in the
// caller's spelling, and a new section goes to the end.
TEST_F(Profile, WritesKeepOtherLinesAndUseCrLf) {
  spit(path("windows/win.ini"),
       "; comment\n[Sim]\nPath = \"C:\\sim\\run.exe\" \n\n[Other]\nx=1\n");
  EXPECT_EQ(profile_get_string("win.ini", "sim", "path", ""), "C:\\sim\\run.exe");
  ASSERT_TRUE(profile_write_string("win.ini", "Sim", "Mode", "2"));
  ASSERT_TRUE(profile_write_string("win.ini", "other", "X", "5"));
  ASSERT_TRUE(profile_write_string("win.ini", "New", "k", "v"));
  EXPECT_EQ(slurp(path("windows/win.ini")),
            "; comment\r\n[Sim]\r\nPath = \"C:\\sim\\run.exe\" \r\nMode=2\r\n\r\n"
            "[Other]\r\nX=5\r\n\r\n[New]\r\nk=v\r\n");
}

// Leading digits count and the rest is ignored. Without digits, or beyond 32 bits, the default
// comes back rather than a clamped number.
TEST_F(Profile, NumbersReadLikeTheOriginal) {
  struct Case {
    const char* text;
    int32_t expected;
  } cases[] = {{"12", 12}, {" -3", -3}, {"42abc", 42}, {"abc", 99}, {"", 99},
               {"2147483647", 2147483647}, {"99999999999", 99}};
  for (const Case& c : cases) {
    ASSERT_TRUE(profile_write_string("t.ini", "S", "n", c.text));
    EXPECT_EQ(profile_get_int("t.ini", "S", "n", 99), c.expected) << c.text;
  }
}

}  // namespace
