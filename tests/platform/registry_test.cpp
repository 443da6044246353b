/*
 * Checks a registry that lives in one text file per hive. Keys and values are set through the reg_
 * calls and then looked at three ways: through the calls, as the text of reg_dump, and as the raw
 * bytes of the hive file. TempHome gives each test its own home, so a hive starts empty. The file
 * is the state that processes share, so the later tests damage it, make its writing fail and write
 * it from two processes, expecting either the full change or none.
 */
#include "platform/sys/registry.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sys/files.h"
#include "tests/platform/temp_home.h"

using namespace sys;

namespace {

class Registry : public TempHome {
 protected:
  // Where HKEY_CURRENT_USER is stored; tests use it to plant or read the file behind the calls'
  // back.
  std::string hive_file() const { return path("registry/current_user.reg"); }
};

// The first write creates the missing parent keys too, which is why the dump lists four keys for
// one path. Later spellings find the same entries and change only the data, never the stored
// names.
TEST_F(Registry, NamesMatchWithoutCaseAndKeepTheirFirstSpelling) {
  ASSERT_EQ(reg_write_string(HKEY_CURRENT_USER, "Software\\Korvanti Technology BV\\Stravelin\\5.5",
                             "Last File", "board.ddf"),
            REG_OK);
  std::string text;
  ASSERT_EQ(reg_read_string(HKEY_CURRENT_USER, "software\\KORVANTI technology bv\\stravelin\\5.5",
                            "last file", &text),
            REG_OK);
  EXPECT_EQ(text, "board.ddf");
  // Writing through another spelling changes the same value.
  ASSERT_EQ(reg_write_string(HKEY_CURRENT_USER, "SOFTWARE\\korvanti Technology BV\\Stravelin\\5.5",
                             "LAST FILE", "other.ddf"),
            REG_OK);
  EXPECT_EQ(reg_dump(HKEY_CURRENT_USER),
            "key \"Software\"\n"
            "key \"Software\\Korvanti Technology BV\"\n"
            "key \"Software\\Korvanti Technology BV\\Stravelin\"\n"
            "key \"Software\\Korvanti Technology BV\\Stravelin\\5.5\"\n"
            "  str \"Last File\" \"other.ddf\"\n");
}

TEST_F(Registry, SubKeysAndValuesEnumerateInCreationOrder) {
  for (const char* k : {"Zeta", "alpha", "Mid"})
    ASSERT_EQ(reg_write_number(HKEY_CURRENT_USER, std::string("Base\\") + k, "v", 1), REG_OK);
  RegKey base;
  // A backslash at either end of the path is ignored.
  ASSERT_EQ(reg_open_key(HKEY_CURRENT_USER, "\\Base\\", base.out()), REG_OK);
  for (const char* v : {"b", "A", "c"}) ASSERT_EQ(reg_set_value(base.get(), v, REG_BINARY, "x", 1), REG_OK);
  // "a" finds the existing "A", so the value keeps both its second place and its first spelling in
  // the list below.
  ASSERT_EQ(reg_set_value(base.get(), "a", REG_BINARY, "yz", 2), REG_OK);  // rewrite keeps place

  std::vector<std::string> keys, values;
  std::string name;
  for (uint32_t i = 0; reg_enum_key(base.get(), i, &name) == REG_OK; ++i) keys.push_back(name);
  for (uint32_t i = 0; reg_enum_value(base.get(), i, &name) == REG_OK; ++i) values.push_back(name);
  EXPECT_EQ(keys, (std::vector<std::string>{"Zeta", "alpha", "Mid"}));
  EXPECT_EQ(values, (std::vector<std::string>{"b", "A", "c"}));
  EXPECT_EQ(reg_enum_value(base.get(), 3, &name), REG_NO_MORE_ITEMS);
}

// The size goes in as the room in the buffer, 512, and comes out as the room needed, 601: 600
// characters and the ending zero. A caller can use it to try again with a larger buffer.
TEST_F(Registry, ValueLargerThanTheBufferIsRefusedAndKept) {
  RegKey k;
  ASSERT_EQ(reg_create_key(HKEY_CURRENT_USER, "K", k.out()), REG_OK);
  const std::string text(600, 'q');
  ASSERT_EQ(reg_set_value(k.get(), "Long", REG_SZ, text.c_str(), 601), REG_OK);
  char buf[512];
  std::memset(buf, '#', sizeof buf);
  uint32_t size = sizeof buf, type = 0;
  EXPECT_EQ(reg_query_value(k.get(), "Long", &type, buf, &size), REG_MORE_DATA);
  EXPECT_EQ(size, 601u);
  EXPECT_EQ(buf[0], '#');  // buffer untouched
  std::string back;
  ASSERT_EQ(reg_read_string(HKEY_CURRENT_USER, "K", "Long", &back), REG_OK);
  EXPECT_EQ(back, text);
}

TEST_F(Registry, MissingKeysAndValuesAndDeletion) {
  HKEY h = nullptr;
  EXPECT_EQ(reg_open_key(HKEY_CLASSES_ROOT, "CLSID", &h), REG_NOT_FOUND);
  bool created = false;
  RegKey k;
  ASSERT_EQ(reg_create_key(HKEY_CLASSES_ROOT, "CLSID\\{1}\\InprocServer32", k.out(), &created), REG_OK);
  EXPECT_TRUE(created);
  // k now stands for the {1} key instead of InprocServer32. The calls below depend on that, up to
  // the write through k after the tree is deleted.
  ASSERT_EQ(reg_create_key(HKEY_CLASSES_ROOT, "clsid\\{1}", k.out(), &created), REG_OK);
  EXPECT_FALSE(created);
  uint32_t size = 0;
  // The empty name is the key's default value, which creating a key does not set.
  EXPECT_EQ(reg_query_value(k.get(), "", nullptr, nullptr, &size), REG_NOT_FOUND);
  EXPECT_EQ(reg_delete_value(k.get(), "nothing"), REG_NOT_FOUND);
  // A key that has subkeys is refused here; it takes reg_delete_tree to remove it with them. The
  // parent CLSID stays.
  EXPECT_EQ(reg_delete_key(HKEY_CLASSES_ROOT, "CLSID\\{1}"), REG_ACCESS_DENIED);
  EXPECT_EQ(reg_delete_tree(HKEY_CLASSES_ROOT, "CLSID\\{1}"), REG_OK);
  EXPECT_EQ(reg_set_value(k.get(), "x", REG_BINARY, "1", 1), REG_NOT_FOUND);  // key is gone
  EXPECT_EQ(reg_dump(HKEY_CLASSES_ROOT), "key \"CLSID\"\n");
  EXPECT_EQ(reg_dump(HKEY_CURRENT_USER), "");  // the hives are separate
}

// Quotes, line ends and '%' itself are written as % and two hex digits; escaping '%' too is what
// lets the text be read back without doubt. A string with one ending zero is shown as text.
// "padded" has two, so it is kept as type and bytes, 61620000, or the extra zero would be lost.
TEST_F(Registry, FileRoundTripKeepsEveryTypeAndOddName) {
  RegKey k;
  ASSERT_EQ(reg_create_key(HKEY_CURRENT_USER, "A \"q\" 100%", k.out()), REG_OK);
  ASSERT_EQ(reg_write_string(HKEY_CURRENT_USER, "A \"q\" 100%", "", "line1\r\nline2"), REG_OK);
  ASSERT_EQ(reg_write_number(HKEY_CURRENT_USER, "A \"q\" 100%", "n", 0xFFFFFFFFu), REG_OK);
  ASSERT_EQ(reg_set_value(k.get(), "bin", REG_BINARY, "\x00\xff", 2), REG_OK);
  ASSERT_EQ(reg_set_value(k.get(), "padded", REG_SZ, "ab\0\0", 4), REG_OK);
  ASSERT_EQ(reg_set_value(k.get(), "other", 7, "AB\0", 3), REG_OK);
  const std::string dump = reg_dump(HKEY_CURRENT_USER);
  EXPECT_EQ(dump,
            "key \"A %22q%22 100%25\"\n"
            "  str \"\" \"line1%0d%0aline2\"\n"
            "  num \"n\" 4294967295\n"
            "  bin \"bin\" 00ff\n"
            "  raw 1 \"padded\" 61620000\n"
            "  raw 7 \"other\" 414200\n");
  std::string file = slurp(hive_file());
  // Equal only if the first line feed has a carriage return right before it; a file without CR LF
  // fails the check.
  EXPECT_EQ(file.find('\n'), file.find("\r\n") + 1);  // CR LF lines

  // Another configuration directory with a copy of the file reads it afresh.
  std::string other = path("copy");
  spit(other + "/registry/current_user.reg", file);
  // The home is switched while the process runs, so the store has to notice the new directory and
  // not answer from what it holds in memory.
  setenv("KORVANTI_HOME", other.c_str(), 1);
  EXPECT_EQ(reg_dump(HKEY_CURRENT_USER), dump);
}

// One line that cannot be read makes the whole hive fail, for writing as well. The refused write
// concerns another value, "y": saving a partly read hive would drop what was not understood.
TEST_F(Registry, DamagedFileIsReportedAndNeverOverwritten) {
  const std::string damaged = "korvanti registry 1\r\nkey \"A\"\r\n  num \"x\" twelve\r\n";
  spit(hive_file(), damaged);
  std::string text;
  EXPECT_EQ(reg_read_string(HKEY_CURRENT_USER, "A", "x", &text), REG_IO_ERROR);
  EXPECT_EQ(reg_write_string(HKEY_CURRENT_USER, "A", "y", "z"), REG_IO_ERROR);
  EXPECT_EQ(slurp(hive_file()), damaged);
}

TEST_F(Registry, FailedWriteLeavesOldOrNewContentsNeverAMix) {
  ASSERT_EQ(reg_write_string(HKEY_CURRENT_USER, "Settings", "a", "old"), REG_OK);
  const std::string before = slurp(hive_file());
  // Each round makes a later I/O step of the same write fail, until a round ends with no fault
  // fired. By then every step the write takes has failed once.
  for (int n = 1;; ++n) {
    io_fault_set(n);
    int32_t rc = reg_write_string(HKEY_CURRENT_USER, "Settings", "a", std::string(5000, 'n'));
    bool fired = io_fault_fired();
    // The fault must be off before the checks, which do file work of their own.
    io_fault_set(0);
    const std::string now = slurp(hive_file());
    std::string value;
    ASSERT_EQ(reg_read_string(HKEY_CURRENT_USER, "Settings", "a", &value), REG_OK);
    if (!fired) {
      EXPECT_EQ(rc, REG_OK);
      EXPECT_EQ(value, std::string(5000, 'n'));
      break;
    }
    EXPECT_EQ(rc, REG_IO_ERROR) << n;
    EXPECT_EQ(now, before) << n;
    EXPECT_EQ(value, "old") << n;  // the store forgot the change that did not land
    // Stops the loop should the fault keep firing for ever.
    ASSERT_LT(n, 100);
  }
  std::vector<std::string> names;
  ASSERT_TRUE(list_dir(path("registry"), &names));
  // After all the failed rounds just the hive and its lock file are left, with no half-written
  // temporary file.
  EXPECT_EQ(names, (std::vector<std::string>{"current_user.reg", "current_user.reg.lock"}));
}

// Each child writes names of its own, 0 to 39 and 1000 to 1039, so nothing is overwritten on
// purpose. If one process saved a hive it had read before the other's change, that change would
// vanish and the count would fall below 80.
TEST_F(Registry, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kEach = 40;
  pid_t kids[2];
  for (int p = 0; p < 2; ++p) {
    kids[p] = fork();
    ASSERT_GE(kids[p], 0);
    if (kids[p] == 0) {
      for (int i = 0; i < kEach; ++i)
        if (reg_write_number(HKEY_CURRENT_USER, "Shared", std::to_string(p * 1000 + i),
                             static_cast<uint32_t>(i)) != REG_OK)
          _exit(1);
      // _exit ends the child without running the exit handlers it inherited from the test program;
      // returning would carry on with the remaining tests in a second process.
      _exit(0);
    }
  }
  for (pid_t kid : kids) {
    int st = 0;
    ASSERT_EQ(waitpid(kid, &st, 0), kid);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  }
  RegKey k;
  ASSERT_EQ(reg_open_key(HKEY_CURRENT_USER, "Shared", k.out()), REG_OK);
  int count = 0;
  std::string name;
  while (reg_enum_value(k.get(), static_cast<uint32_t>(count), &name) == REG_OK) ++count;
  EXPECT_EQ(count, 2 * kEach);
}

}  // namespace
