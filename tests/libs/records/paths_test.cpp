/*
 * Checks the path string helpers against tables of inputs and expected outputs, then the
 * file-opening calls against real files in a scratch directory. The string tests use small fixed
 * buffers, so they cover the longest result that fits as well as refusals, and both slash styles
 * and drive prefixes appear in the tables. Output buffers often start as junk, so an expected
 * empty string shows that the callee wrote it. The file tests share a fixture that creates two
 * subdirectories and puts PATH back afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "libs/records/file_open.h"
#include "libs/records/paths.h"
#include "libs/records/text_stream.h"
#include "tests/libs/records/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(Paths, SetAndDefaultExtensionTouchOnlyTheFileName) {
  // An extension counts only after the last separator, and only its last dot matters. It is cut to
  // four characters including the dot, so "a.b.c" with ".TOOLONG" gives "a.TOO". Trailing blanks
  // are dropped first, and an empty name stays empty and still returns PATH_OK.
  struct Case {
    const char* name;
    const char* ext;
    bool replace;
    const char* out;
  } cases[] = {
      {"board.ddf", ".IPF", true, "board.IPF"},
      {"C:\\My.Dir\\board.ddf", ".IPF", true, "C:\\My.Dir\\board.IPF"},
      {"/home/a.b/my.dir/board", ".err", true, "/home/a.b/my.dir/board.err"},
      {"board", ".err", true, "board.err"},
      {"a.b.c", ".TOOLONG", true, "a.TOO"},
      {"board.ddf \t", ".x", true, "board.x"},
      {"  ", ".x", true, ""},
      {"lib", ".L55", false, "lib.L55"},
      {"lib.x", ".L55", false, "lib.x"},
      {"my.dir\\lib", ".L55", false, "my.dir\\lib.L55"},
      {"", ".L55", false, ""},
  };
  for (const Case& k : cases) {
    char buf[64];
    std::strcpy(buf, k.name);
    int r = k.replace ? path_set_ext(buf, k.ext) : path_default_ext(buf, k.ext);
    EXPECT_EQ(r, PATH_OK) << k.name;
    EXPECT_STREQ(buf, k.out) << k.name;
  }
  char small[10] = "board";
  EXPECT_EQ(path_set_ext(small, ".ddf"), PATH_OK);  // 9 characters fit
  // The extension is cut to ".ddf" before the length check, so the result is again 9 characters
  // plus the terminator.
  EXPECT_EQ(path_set_ext(small, ".ddfx"), PATH_OK);
  EXPECT_STREQ(small, "board.ddf");
  std::strcpy(small, "boards");
  // "boards.ddf" needs 10 characters plus a terminator, one more than the array holds; the refusal
  // leaves the name untouched.
  EXPECT_EQ(path_default_ext(small, ".ddf"), PATH_TOO_LONG);
  EXPECT_STREQ(small, "boards");
}

TEST(Paths, TakeApart) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
  } cases[] = {
      {"C:\\D\\f.x", "C:\\D\\", "f.x"}, {"A:x", "A:", "x"}, {"plain", "", "plain"},
      {"a/b\\c", "a/b\\", "c"},         {"/d/", "/d/", ""},
  };
  for (const Case& k : cases) {
    char dir[32] = "junk";
    EXPECT_STREQ(path_file_name(k.path), k.name) << k.path;
    const char* name = path_split_dir(dir, k.path);
    ASSERT_NE(name, nullptr) << k.path;
    EXPECT_STREQ(name, k.name) << k.path;
    EXPECT_STREQ(dir, k.dir) << k.path;
  }
  char tiny[4];
  // The directory part "/long/dir/" has 10 characters and only 3 fit, so the result is null and
  // the buffer is emptied rather than left with a cut path.
  EXPECT_EQ(path_split_dir(tiny, "/long/dir/f"), nullptr);
  EXPECT_STREQ(tiny, "");
}

TEST(Paths, ResolveAndJoin) {
  // A name that already has a drive or a directory ignores dir. Otherwise a '/' is inserted,
  // unless dir is empty or ends in a separator or colon.
  struct Case {
    const char* name;
    const char* dir;
    const char* out;
  } resolve[] = {
      {"X.ddf", "C:\\D", "C:\\D/X.ddf"}, {"A:X.ddf", "C:\\D", "A:X.ddf"},
      {"sub/X", "/d", "sub/X"},          {"X", "", "X"},
      {"X", "/d/", "/d/X"},              {"X", "C:", "C:X"},
  };
  for (const Case& k : resolve) {
    char buf[32];
    EXPECT_EQ(path_resolve(buf, k.name, k.dir, sizeof buf), PATH_OK) << k.name;
    EXPECT_STREQ(buf, k.out) << k.name;
  }
  char buf[8] = "junk";
  // "/dir/name" needs 10 bytes with its terminator and the buffer has 8.
  EXPECT_EQ(path_resolve(buf, "name", "/dir", sizeof buf), PATH_TOO_LONG);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(path_resolve(buf, "name", "/d", sizeof buf), PATH_OK);  // 7 characters fit

  // Each ".." removes one component but keeps the separator before it. With "rel" and "../../x",
  // the first ".." uses up "rel" and the second has nothing left to remove, so it stays in the
  // result.
  struct Join {
    const char* dir;
    const char* rel;
    const char* out;  // null: refused
  } joins[] = {
      {"C:\\A\\B", "..\\X", "C:\\A\\X"},
      {"C:\\A\\B", ".\\X", "C:\\A\\B/X"},
      {"C:\\A\\B\\", "\\X", "C:\\A\\B\\X"},
      {"/a/my.dir", "./x.y", "/a/my.dir/x.y"},  // dots inside names are kept
      {"/a/b/", "c/./d/../e", "/a/b/c/e"},
      {"/a", "...", "/a/..."},
      {"/a", "..", "/"},
      {"rel", "../../x", "../x"},
      {".", "..", "../"},          // the parent of the current directory
      {"/a/b/.", "..", "/a/"},
      {"/a/b", "../../..", nullptr},  // above the root
      {"C:\\", "..", nullptr},
  };
  for (const Join& k : joins) {
    char out[32] = "junk";
    char* end = path_join_resolve(out, k.dir, k.rel);
    if (!k.out) {
      EXPECT_EQ(end, nullptr) << k.dir << " + " << k.rel;
      EXPECT_STREQ(out, "");
      continue;
    }
    ASSERT_NE(end, nullptr) << k.dir << " + " << k.rel;
    EXPECT_STREQ(out, k.out) << k.dir << " + " << k.rel;
    EXPECT_EQ(*end, '\0');
    // The returned pointer marks the terminator, so a caller can append without measuring the
    // string again.
    EXPECT_EQ(end, out + std::strlen(out));
  }
  char small[8];
  // "/abc/defgh" takes 11 bytes with the terminator, too many for 8.
  EXPECT_EQ(path_join_resolve(small, "/abc", "defgh"), nullptr);

  struct Make {
    const char* dir;
    const char* name;
    const char* out;
  } makes[] = {{"C:\\D\\", "f", "C:\\D\\f"}, {"C:\\D", "f", "C:\\D/f"}, {"", "f", "f"}, {nullptr, "f", "f"}};
  for (const Make& k : makes) {
    char out[16];
    EXPECT_EQ(MakePath(out, k.dir, k.name), PATH_OK);
    EXPECT_STREQ(out, k.out);
  }
  EXPECT_EQ(MakePath(small, "/abc", "defgh"), PATH_TOO_LONG);
}

class PathFiles : public ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    fs::create_directories(dir_ / "a");
    fs::create_directories(dir_ / "b");
    // Copied into a string because a later setenv may invalidate the pointer from getenv.
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
  }
  // The environment belongs to the whole process, so a changed PATH would otherwise leak into
  // later tests.
  void TearDown() override {
    ::setenv("PATH", old_path_.c_str(), 1);
    ScratchDir::TearDown();
  }
  std::string old_path_;
};

TEST_F(PathFiles, ExactNameFirstThenAnyCase) {
  write("board.ddf", "lower");
  write("a/Class3.tec", "tec");
  std::string upper = (dir_ / "BOARD.DDF").string();
  EXPECT_TRUE(file_exists(upper.c_str()));
  int64_t size = 0;
  EXPECT_EQ(file_size(upper.c_str(), &size), 0);
  EXPECT_EQ(size, 5);
  EXPECT_EQ(file_size((dir_ / "none").c_str(), &size), -1);
  EXPECT_FALSE(file_exists((dir_ / "none").c_str()));

  // Backslashes separate; the file name matches without case.
  std::string win = dir_.string() + "\\a\\CLASS3.TEC";
  ScanStream* s = scan_open(win.c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(scan_getc(s), 't');
  scan_close(s);

  // The exact name wins over another case; writing reuses the existing file.
  write("BOARD.DDF", "UPPER");
  FILE* f = file_open(upper.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // Both spellings now exist, so 'U' proves the exact match was opened; this needs a file system
  // that distinguishes case.
  EXPECT_EQ(std::fgetc(f), 'U');
  std::fclose(f);
  // With the exact name gone, only "board.ddf" is left for the differently spelled write to land
  // on.
  fs::remove(dir_ / "BOARD.DDF");
  f = file_open((dir_ / "Board.Ddf").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("new", f);
  std::fclose(f);
  EXPECT_EQ(read("board.ddf"), "new");
  EXPECT_FALSE(fs::exists(dir_ / "Board.Ddf"));
}

TEST_F(PathFiles, FopenSearchesThePathList) {
  write("b/ibm.fnt", "b");
  std::string a = (dir_ / "a").string(), b = (dir_ / "b").string();
  // A long list: the directory that serves lies far beyond 80 characters.
  std::string list = a + ": :" + std::string(100, 'x') + ":" + b + " ";
  ::setenv("PATH", list.c_str(), 1);
  char served[256] = "junk";
  // The search must pass a directory without the file, a blank entry and a nonexistent one before
  // reaching b, whose trailing blank is not part of the reported directory.
  FILE* f = path_fopen("ibm.fnt", "rb", served);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fgetc(f), 'b');
  std::fclose(f);
  EXPECT_EQ(std::string(served), b);

  char tiny[4] = "jnk";
  EXPECT_EQ(path_fopen("ibm.fnt", "rb", tiny), nullptr);  // the directory would not fit
  EXPECT_STREQ(tiny, "");
  EXPECT_EQ(path_fopen("nowhere.fnt", "rb", served), nullptr);
  EXPECT_STREQ(served, "");
  EXPECT_EQ(path_fopen("", "rb", nullptr), nullptr);

  // The current directory comes before any PATH directory.
  write("ibm.fnt", "cwd");
  fs::path old = fs::current_path();
  fs::current_path(dir_);
  f = path_fopen("ibm.fnt", "rb", served);
  // Restored before the assertion, since a failing ASSERT returns at once and would leave the
  // process in the scratch directory.
  fs::current_path(old);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fgetc(f), 'c');
  std::fclose(f);
  EXPECT_STREQ(served, "");
}

}  // namespace
