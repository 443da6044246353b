// The back-annotation log (byte for byte) and the text log, through real
// files in a fresh 
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "shared/backanno_log.h"
#include "shared/text_log.h"
#include "platform/sys/files.h"
#include "tests/platform/temp_home.h"

namespace {

// Test files in a fresh 
class Logs : public TempHome {
 protected:
  std::string file(const std::string& name) const { return path(name); }
  std::string read(const std::string& name) const { return slurp(path(name)); }
  void write(const std::string& name, const std::string& text) const { spit(path(name), text); }
  bool exists(const std::string& name) const { return sys::file_exists(path(name)); }
};

using Strings = std::vector<std::string>;

// Builds the expected bytes apart from the tested writer: action, parameter count, then each
// string after a one-byte length. For action 1 and R7 that is 01 01 02 and the two characters. It
// holds only for short strings, as FF in the length byte announces a longer form.
std::string entry(BYTE action, const Strings& params) {
  std::string e{static_cast<char>(action), static_cast<char>(params.size())};
  for (const std::string& p : params) e += static_cast<char>(p.size()) + p;
  return e;
}

TEST_F(Logs, BackAnnotationLogEntriesGoToTheTemporaryLogByteForByte) {
  std::string design = file("amp.ddf");
  {
    CBackAnnotationManager m(design, 0);
    EXPECT_EQ(m.Status(), 0);
    EXPECT_EQ(m.MainLog(), file("amp.log"));
    EXPECT_EQ(m.TempLog(), file("~amp.log"));
    ASSERT_EQ(m.AddLogEntry(1, {"R7"}), 1);
    EXPECT_EQ(read("~amp.log"), std::string("\x01\x01\x02R7"));
    // A second entry on the same manager writes only itself.
    ASSERT_EQ(m.AddLogEntry(12, {"U1", "A", "U2", "B"}), 1);
    EXPECT_EQ(read("~amp.log"), entry(1, {"R7"}) + entry(12, {"U1", "A", "U2", "B"}));
    EXPECT_EQ(m.GetLogEntryCount(), 2);
  }
  struct Refused {
    BYTE action;
    Strings params;
    const char* error;
  } refused[] = {
      {12, {"a", "b", "c"}, "Wrong number of parameters with action '12'."},
      {9, {"a", "b", "c"}, "Currently unsupported action '9'."},
      {0, {"a"}, "Currently unsupported action '0'."},
      {15, {"a", "b", "c"}, "Currently unsupported action '15'."},
      {1, {}, "Wrong number of parameters with action '1'."},
  };
  for (const Refused& r : refused) {
    // A new manager for each case, so the error text cannot be left over from the case before.
    CBackAnnotationManager m(design, 0);
    EXPECT_EQ(m.AddLogEntry(r.action, r.params), 0);
    EXPECT_EQ(m.GetLastError(), r.error);
  }
  // Five bytes for the R7 entry; twelve for the other: action, count, and strings of 2, 1, 2 and 1
  // characters with a length byte each.
  EXPECT_EQ(read("~amp.log").size(), 5u + 12u);  // nothing more written

  CBackAnnotationManager empty("", 0);
  EXPECT_EQ(empty.Status(), 2);
  EXPECT_EQ(empty.GetLastError(), "An empty project name has been specified.");
  EXPECT_EQ(empty.AddLogEntry(1, {"R1"}), 0);

  // Relative design paths resolve against the current directory.
  std::string cwd = sys::current_dir();
  ASSERT_TRUE(sys::change_dir(home_));
  CBackAnnotationManager relative("amp.ddf", 0);
  // Changing back before the path is checked shows that it was fixed on construction; resolving it
  // later would give another folder.
  sys::change_dir(cwd);
  EXPECT_EQ(relative.TempLog(), file("~amp.log"));
}

TEST_F(Logs, BackAnnotationLogLongStringsMergeAndReadBack) {
  std::string design = file("board.ddf");
  // The lengths sit where the stored form of a length changes: 254 still fits one byte, 255 is
  // taken as the marker of the longer form, 65535 is the 16-bit limit and 70000 needs 32 bits.
  std::vector<size_t> lengths = {254, 255, 65533, 65534, 65535, 70000};
  for (size_t n : lengths) {
    CBackAnnotationManager m(design, 0);
    ASSERT_EQ(m.AddLogEntry(5, {std::string(n, 'v'), "old", "new"}), 1);
  }
  write("board.log", entry(1, {"C1"}));
  // Read before merging, since a successful merge deletes this file.
  std::string temp = read("~board.log");
  {
    CBackAnnotationManager merge(design, 1);
    ASSERT_EQ(merge.Merge(), 1);
  }
  EXPECT_FALSE(exists("~board.log"));
  std::string main_log = read("board.log");
  EXPECT_EQ(main_log, entry(1, {"C1"}) + temp);  // grown by exactly the temporary bytes

  CBackAnnotationManager pending(design, 2);
  EXPECT_EQ(pending.Status(), 0);
  ASSERT_EQ(pending.GetLogEntryCount(), 7);
  CBackAnnotationRecord r;
  for (size_t i = 0; i < lengths.size(); ++i) {
    // The C1 entry already in the main log is index 0, so the six long ones are 1 to 6 and index 7
    // is past the end.
    ASSERT_TRUE(pending.GetLogEntry(static_cast<int>(i) + 1, r));
    Strings p;
    r.GetParameters(p);
    EXPECT_EQ(r.GetActionID(), 5);
    EXPECT_EQ(p[0], std::string(lengths[i], 'v'));
  }
  EXPECT_FALSE(pending.GetLogEntry(7, r));
  EXPECT_FALSE(pending.GetLogEntry(-1, r));

  // Merging with no temporary log changes nothing.
  CBackAnnotationManager again(design, 1);
  EXPECT_EQ(again.Merge(), 1);
  EXPECT_EQ(read("board.log"), main_log);

  // Dropping unsaved entries after an open, renaming after a save.
  write("~board.log", entry(1, {"X"}));
  CBackAnnotationManager drop(design, 3);
  EXPECT_EQ(drop.Remove(), 1);
  EXPECT_FALSE(exists("~board.log"));
  // Removing a log that is already gone counts as success.
  EXPECT_EQ(drop.Remove(), 1);
  // The new name is given as a design path; the log extension takes the place of ddf.
  EXPECT_EQ(CBackAnnotationManager(design, 1).Rename(file("renamed.ddf")), 1);
  EXPECT_EQ(read("renamed.log"), main_log);
}

TEST_F(Logs, BackAnnotationLogCutLogsReadWhatCameBefore) {
  std::string design = file("cut.ddf");
  std::string good = entry(1, {"R1"}) + entry(6, {"R2", "SO8", "SO14"});
  // Each tail follows two whole entries, so count is 2 throughout: an incomplete third entry is
  // not counted. The last tail announces a string of 0x10000000 bytes in a file of 28; its
  // explicit size of 9 keeps the zero bytes that a plain literal would end at.
  struct Case {
    std::string tail;
    int count;
  } cases[] = {
      {"", 2},                              // a whole log
      {"\x02", 2},                          // cut after the action
      {std::string("\x02\x03\x02R", 4), 2}, // cut inside a string
      {"\x02\x03\xFF\xFF", 2},              // cut inside a length
      {std::string("\x02\x01\xFF\xFF\xFF\x00\x00\x00\x10", 9), 2},  // a length past the file
  };
  for (const Case& c : cases) {
    write("cut.log", good + c.tail);
    CBackAnnotationManager m(design, 2);
    // Status 1 marks a damaged log whose earlier entries can still be read.
    EXPECT_EQ(m.Status(), c.tail.empty() ? 0 : 1);
    EXPECT_EQ(m.GetLogEntryCount(), c.count);
    if (!c.tail.empty()) {
      EXPECT_EQ(m.GetLastError(), "'" + file("cut.log") + "': the log ends inside an entry");
    }
  }
  CBackAnnotationManager unreadable(file("missing/none.ddf"), 0);
  EXPECT_EQ(unreadable.Read(), 0);
  EXPECT_EQ(unreadable.GetLastError(), "'" + file("missing/~none.log") + "': No such file or directory");
  EXPECT_EQ(unreadable.AddLogEntry(1, {"R1"}), 0);
  EXPECT_EQ(unreadable.GetLastError(), "'" + file("missing/~none.log") + "': No such file or directory");
  // Modes without a file for an operation fail as an unopenable file.
  CBackAnnotationManager reader(design, 3);
  EXPECT_EQ(reader.Read(), 0);
  EXPECT_EQ(reader.Write(), 0);
}

TEST_F(Logs, TextLogLinesOnDiskAndBack) {
  CTextLogFile log(file("SvError.log"));
  // Written and refused entries both return 0 in this test, so a refusal shows only in
  // GetLastError and the entry count.
  EXPECT_EQ(log.WriteEntry("%s\n", "a"), 0);
  EXPECT_EQ(log.WriteEntry("%s\r\n%d", "b", 7), 0);  // a CR already there is not doubled
  EXPECT_EQ(read("SvError.log"), "a\r\nb\r\n7");
  // The 7 has no line feed after it but counts as an entry; later text continues it.
  EXPECT_EQ(log.GetEntryCount(), 3);
  EXPECT_EQ(log.ReadEntry(0), "a");
  EXPECT_EQ(log.ReadEntry(1), "b");
  EXPECT_EQ(log.ReadEntry(2), "7");
  EXPECT_EQ(log.ReadEntry(5), "");
  std::string text;
  ASSERT_TRUE(log.ReadFileContents(text));
  EXPECT_EQ(text, "a\nb\n7");

  EXPECT_EQ(log.WriteEntry("%s", std::string(512, 'x').c_str()), 0);
  EXPECT_EQ(log.GetLastError(), "'" + file("SvError.log") + "': an entry of more than 511 characters is not written");
  EXPECT_EQ(log.GetEntryCount(), 3);
  log.WriteEntry("%s\n", std::string(511, 'y').c_str());  // exactly 512 with the line feed: refused
  EXPECT_EQ(log.GetEntryCount(), 3);
  log.WriteEntry("%s", std::string(511, 'y').c_str());
  // The limit applies to one write, not to the line on disk: the 511 characters continue the open
  // entry 7 and make it 512 long.
  EXPECT_EQ(log.ReadEntry(2), "7" + std::string(511, 'y'));

  CTextLogFile missing(file("no/dir/x.log"));
  EXPECT_EQ(missing.WriteEntry("%s\n", "a"), 0);
  EXPECT_EQ(missing.GetLastError(), "'" + file("no/dir/x.log") + "': No such file or directory");
  EXPECT_EQ(missing.GetEntryCount(), 0);
  EXPECT_FALSE(missing.ReadFileContents(text));
  // The same object works again once given a path that can be opened.
  missing.SetFilePath(file("fresh.log").c_str());
  missing.WriteEntry("%s\n%s\n", "1", "2");
  EXPECT_EQ(missing.GetEntryCount(), 2);
}

}  // namespace
