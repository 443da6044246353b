/*
 * Checks the path functions and the file functions that go with them. Splitting, joining and
 * extension cases run from tables of plain strings and need no files. The other tests use the
 * TempHome fixture, and some touch state of the whole process: the current directory and the
 * message box handler. A test that changes either one saves the old value first and puts it back
 * before it ends.
 */
#include "shared/paths.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/sys/files.h"
#include "platform/sys/message_box.h"
#include "tests/platform/temp_home.h"

namespace {

// Every case in the Windows form (with a drive) and in the '/' form.
struct SplitCase {
  // Expected pieces: drive keeps its colon, dir has its leading and trailing separator, ext keeps
  // its dot.
  const char *path, *drive, *dir, *name, *ext;
};

// A dot anywhere in the path makes the last component a file name, so /work/board is all directory
// while /rev.2/design has the name design. Of c.x.y only the last dot starts the extension.
TEST(Paths, SplitOnBothSeparatorForms) {
  const SplitCase cases[] = {
      {"C:\\work\\board.ddf", "C:", "\\work\\", "board", ".ddf"},
      {"C:\\work\\board", "C:", "\\work\\board\\", "", ""},  // no dot: a directory
      {"C:\\rev.2\\design", "C:", "\\rev.2\\", "design", ""},
      {"C:\\a\\b.txt", "C:", "\\a\\", "b", ".txt"},
      {"C:\\a\\..\\b\\.\\c.x.y", "C:", "\\b\\", "c.x", ".y"},
      {"/work/board.ddf", "", "/work/", "board", ".ddf"},
      {"/work/board", "", "/work/board/", "", ""},
      {"/rev.2/design", "", "/rev.2/", "design", ""},
      {"/a/b.txt", "", "/a/", "b", ".txt"},
      {"/a/../b/./c.x.y", "", "/b/", "c.x", ".y"},
  };
  for (const SplitCase& c : cases) {
    std::string drive, dir, name, ext;
    SplitPath(c.path, drive, dir, name, ext);
    EXPECT_EQ(drive, c.drive) << c.path;
    EXPECT_EQ(dir, c.dir) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
    EXPECT_EQ(ext, c.ext) << c.path;
    EXPECT_EQ(GetDir(c.path), std::string(c.drive) + c.dir) << c.path;
    EXPECT_EQ(GetFName(c.path), c.name) << c.path;
    EXPECT_EQ(GetExt(c.path, 1), c.ext) << c.path;
    // With 0 the dot is left off; c.ext + 1 steps over it, which needs at least one character,
    // hence the test for an empty ext.
    EXPECT_EQ(GetExt(c.path, 0), *c.ext ? c.ext + 1 : "") << c.path;
  }
  EXPECT_EQ(GetDrive("C:\\a\\b.c", 0), "C");
  EXPECT_EQ(GetDrive("C:\\a\\b.c", 1), "C:");
  EXPECT_EQ(GetDrive("/a/b.c", 1), "");
}

TEST(Paths, JoinAndExtend) {
  struct Case {
    const char *dir, *name, *joined;
  } joins[] = {{"C:\\a\\", "x", "C:\\a\\x"}, {"C:\\a", "x", "C:\\a\\x"}, {"", "x", "x"},
               {nullptr, "x", "x"},         {"/a/", "x", "/a/x"},       {"/a", "x", "/a/x"}};
  // The separator added follows the form of dir, is not doubled when dir already ends in one, and
  // is left out for an empty or null dir.
  for (const Case& c : joins) {
    EXPECT_EQ(MakePath(c.dir, c.name), c.joined) << c.joined;
    char buf[KT_MAX_PATH];
    EXPECT_TRUE(MakePath(buf, c.dir, c.name));
    EXPECT_STREQ(buf, c.joined);
  }
  // Filled beforehand to show that a failed join empties the buffer instead of leaving old text or
  // a cut path.
  char small[8] = "keep";
  EXPECT_FALSE(MakePath(small, sizeof small, "/abc", "defg"));  // 9 characters do not fit
  EXPECT_STREQ(small, "");
  char big[KT_MAX_PATH];
  // 200 + 1 separator + 60 gives 261 characters, too long for KT_MAX_PATH.
  EXPECT_FALSE(MakePath(big, std::string(200, 'd').c_str(), std::string(60, 'n').c_str()));

  struct Ext {
    const char *path, *ext, *result;
  } exts[] = {{"design.ddf", "IPF", "design.IPF"},         {"design.ddf", ".IPF", "design.IPF"},
              {"C:\\rev.2\\design", ".log", "C:\\rev.2\\design.log"},
              {"/rev.2/design", "log", "/rev.2/design.log"}, {"/a/b.c.d", "e", "/a/b.c.e"}};
  // Only the last extension is replaced, the dot is added when ext lacks one, and the dot in rev.2
  // starts no extension because a separator follows it.
  for (const Ext& e : exts) EXPECT_EQ(FileExtend(e.path, e.ext), e.result) << e.path;
}

using PathsOnDisk = TempHome;

TEST_F(PathsOnDisk, ExpandAndCompareAgainstTheCurrentDirectory) {
  const std::string saved = sys::current_dir();
  ASSERT_TRUE(sys::change_dir(home_));
  const std::string here = sys::current_dir();
  EXPECT_EQ(ExpandPath(""), here);
  EXPECT_EQ(ExpandPath(nullptr), here);
  EXPECT_EQ(ExpandPath("sub/../b.txt"), here + "/b.txt");
  EXPECT_EQ(GetDir("board.ddf"), here + "/");
  EXPECT_EQ(ExpandPath("C:\\"), "C:\\");
  // The second .. has nothing left to remove, so expansion stops at the root.
  EXPECT_EQ(ExpandPath("C:\\a\\..\\.."), "C:\\");
  EXPECT_EQ(ComparePath("c:\\work", "C:\\WORK\\"), 0);
  EXPECT_EQ(ComparePath("/work", "/WORK/"), 0);
  EXPECT_EQ(ComparePath("C:\\a\\b.txt", "c:/A/B.TXT"), 0);
  EXPECT_EQ(ComparePath("/a/b.txt", "/a/c.txt"), -1);
  EXPECT_EQ(ComparePath("/a/c.txt", "/a/b.txt"), 1);
  const std::string deep = "/" + std::string(300, 'd') + "/x.txt";
  EXPECT_THROW(ExpandPath(deep.c_str()), CFileException);
  EXPECT_THROW(GetDir(deep.c_str()), CFileException);
  ASSERT_TRUE(sys::change_dir(saved));
}

TEST_F(PathsOnDisk, FileFunctions) {
  const std::string f = path("Ro.txt");
  spit(f, "12345");
  ASSERT_EQ(chmod(f.c_str(), 0444), 0);
  int64_t size = -1, time = -1;
  EXPECT_TRUE(FileExists(path("RO.TXT").c_str()));
  EXPECT_TRUE(FileGetSize(f.c_str(), size));
  EXPECT_EQ(size, 5);
  EXPECT_TRUE(FileSetDate(f.c_str(), 1000000000));
  EXPECT_TRUE(FileGetDate(f.c_str(), time));
  EXPECT_EQ(time, 1000000000);
  EXPECT_EQ(FileCheckAccess(f.c_str(), 6), 0);  // FileSetDate made it writable
  EXPECT_TRUE(FileRename(f.c_str(), path("moved.txt").c_str()));
  ASSERT_EQ(chmod(path("moved.txt").c_str(), 0444), 0);
  EXPECT_TRUE(FileRemove(path("MOVED.txt").c_str()));  // read-only, other case
  EXPECT_FALSE(FileExists(path("moved.txt").c_str()));
  EXPECT_FALSE(FileRemove(path("moved.txt").c_str()));
  // A marker value: a failed FileGetSize must leave it alone.
  size = 77;
  EXPECT_FALSE(FileGetSize(path("moved.txt").c_str(), size));
  EXPECT_EQ(size, 77);
  EXPECT_EQ(FileCheckAccess(path("moved.txt").c_str(), 0), -1);
}

TEST_F(PathsOnDisk, ValidPathsAndFileLists) {
  spit(path("d/a.bae"), "");
  spit(path("d/B.BAE"), "");
  spit(path("d/c.txt"), "");
  EXPECT_TRUE(PathValid(path("d/nothing.here").c_str()));
  EXPECT_TRUE(PathValid(path("D\\c.txt").c_str()));
  EXPECT_FALSE(PathValid(path("missing/x.txt").c_str()));

  const std::string saved = sys::current_dir();
  std::vector<std::string> list = {"kept"};
  std::string dir = path("d"), pattern = "*.bae";
  // With 1 the list gets bare names, with 0 full paths.
  EXPECT_TRUE(GetFileList(list, dir, pattern, 1));
  // Names are added after those already listed, B (66) before a (97) in byte order.
  EXPECT_EQ(list, (std::vector<std::string>{"kept", "B.BAE", "a.bae"}));
  list.clear();
  std::string sub = path("d"), withDir = path("d") + "/c.*";
  EXPECT_TRUE(GetFileList(list, sub, withDir, 0));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], sys::resolve_path(path("d")) + "/c.txt");
  EXPECT_EQ(sys::current_dir(), saved);

  std::string none = "*.xyz", missing = path("missing");
  EXPECT_FALSE(GetFileList(list, dir, none, 1));
  EXPECT_FALSE(GetFileList(list, missing, pattern, 1));
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(sys::current_dir(), saved);
}

std::vector<std::string> boxes;
int32_t record_box(const std::string& text, const std::string&, uint32_t) {
  boxes.push_back(text);
  return sys::IDOK;
}

TEST_F(PathsOnDisk, StartApplicationNeverUsesAShell) {
  const std::string out = path("out.txt");
  ASSERT_TRUE(StartApplication("argv_probe \"" + out + "\" 0 \"a b\" ;touch " + path("x")));
  // The program runs on its own, so wait up to 500 x 2 ms, one second, for its output.
  for (int i = 0; i < 500 && slurp(out).empty(); ++i) usleep(2000);
  // A shell would have cut the line at the semicolon and created x; here each word arrives as a
  // plain argument.
  EXPECT_EQ(slurp(out), "a b\n;touch\n" + path("x") + "\n");
  EXPECT_FALSE(std::filesystem::exists(path("x")));

  boxes.clear();
  auto old = sys::set_message_box_handler(record_box);
  EXPECT_FALSE(StartApplication("no-such-program-here -x"));
  sys::set_message_box_handler(old);
  EXPECT_EQ(boxes, std::vector<std::string>{
                       "Failed to execute : no-such-program-here -x \n\nParameters\nError code 2"});
}

}  // namespace
