/*
 * Runs the build's libpack program to produce real library files, then opens them through the lib_
 * functions and checks directory fields, name lookup and the text found at each entry. Each test
 * starts from three small text files in a scratch directory; most pack them with make, and the
 * packer's own refusals are tested by its exit status. Damage cases rewrite or shorten a good file
 * byte by byte. A LibFile sits on an open stream or FILE, so positioning at an entry moves that
 * handle, and the text is then read from the handle itself.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "libs/records/libfile.h"
#include "libs/records/memory.h"
#include "libs/records/text_stream.h"
#include "tests/libs/records/scratch_dir.h"

// POSIX leaves it to the program to declare this variable; passing it to posix_spawn gives libpack
// the test's own environment.
extern char** environ;
namespace fs = std::filesystem;

namespace {

class LibFiles : public ScratchDir {
 protected:
  // The bodies are 11 bytes each, and the truncation test counts on that: the third one starts 22
  // bytes into the data.
  void SetUp() override {
    ScratchDir::SetUp();
    write("r0805.txt", "R0805 body\n");
    write("c0603.txt", "C0603 body\n");
    write("sot23.txt", "SOT23 body\n");
  }
  // Runs the build's libpack with args; its exit status.
  int pack(std::vector<std::string> args) {
    // argv holds pointers into the strings of args, so args must be complete before the pointers
    // are taken and stay unchanged until the spawn. A failed spawn or a child ended by a signal
    // gives -1, which no exit status can equal.
    std::string tool = std::string(SV_BIN_DIR) + "/libpack";
    args.insert(args.begin(), tool);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Packs the three fixture entries into ten slots of a 20-byte name field.
  std::string make(const std::string& out, std::vector<std::string> layout) {
    std::vector<std::string> args = layout;
    for (const char* a : {"--slots", "10", "--name-size", "20"}) args.push_back(a);
    args.push_back(path(out));
    args.push_back("R0805=" + path("r0805.txt"));
    args.push_back(path("c0603.txt"));  // named after its stem
    args.push_back("SOT23=" + path("sot23.txt"));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this method returns a
    // string.
    EXPECT_EQ(pack(args), 0);
    return path(out);
  }

  // Token read through the stream after positioning at an entry.
  static std::string token(ScanStream* s) {
    // Newline is the only delimiter, so a body with a blank in it, such as "SOT23 body", comes
    // back as one token.
    char out[64];
    return scan_get_token(s, out, "\n", sizeof out) == 0 ? out : "<end>";
  }
};

TEST_F(LibFiles, BothLayoutsListAndSearch) {
  struct Case {
    std::vector<std::string> layout;
    uint16_t new_layout, dir_offset;
  } cases[] = {{{"--old"}, 0, 20}, {{}, 1, 22}, {{"--dir-offset", "64"}, 1, 64}};
  // Taken before the first library is opened and compared after the last is closed, so an
  // allocation left behind in either layout shows up.
  int64_t before = mem_total();
  for (const Case& k : cases) {
    std::string file = make("lib.L55", k.layout);
    ScanStream* s = scan_open_mode(file.c_str(), 1);
    ASSERT_NE(s, nullptr);
    LibFile* lib = lib_open_stream(s);
    ASSERT_NE(lib, nullptr) << k.dir_offset;
    EXPECT_EQ(lib->new_layout, k.new_layout);
    EXPECT_EQ(lib->dir_offset, k.dir_offset);
    EXPECT_EQ(lib->entry_count, 10);
    EXPECT_EQ(lib->name_size, 20);
    EXPECT_EQ(lib->file_size, static_cast<int32_t>(fs::file_size(file)));

    EXPECT_STREQ(lib_entry_name(lib, 0), "R0805");  // stored blank-padded
    EXPECT_STREQ(lib_entry_name(lib, 1), "c0603");
    EXPECT_STREQ(lib_entry_name(lib, 2), "SOT23");
    EXPECT_EQ(lib_entry_name(lib, 3), nullptr);   // empty slot
    EXPECT_EQ(lib_entry_name(lib, 10), nullptr);  // beyond the directory
    EXPECT_EQ(lib_entry_name(lib, -1), nullptr);

    EXPECT_EQ(lib_find(lib, "R0805"), 0);
    EXPECT_EQ(lib_find(lib, "r0805"), -1);  // case counts
    EXPECT_EQ(lib->first_empty, 3);         // the search stopped at slot 3
    EXPECT_EQ(lib->current_entry, 3);
    EXPECT_EQ(lib_find(lib, "SOT2"), -1);

    EXPECT_EQ(lib_open_entry(lib, "NOPE"), nullptr);
    ASSERT_EQ(lib_open_entry(lib, "SOT23"), scan_file(s));
    EXPECT_EQ(token(s), "SOT23 body");
    ASSERT_NE(lib_seek_entry(lib, 0), nullptr);
    EXPECT_EQ(token(s), "R0805 body");
    lib_close(lib);
    // Entry 1's data directly follows entry 0's, so reading on after "R0805 body" gives the next
    // body.
    EXPECT_EQ(token(s), "C0603 body");  // the stream stays open and in place
    scan_close(s);
  }
  EXPECT_EQ(mem_total(), before);
}

TEST_F(LibFiles, SharedEntryBufferDoesNotMixLibraries) {
  std::string a = make("a.L55", {});
  ASSERT_EQ(pack({path("b.L55"), "X=" + path("sot23.txt")}), 0);
  FILE* fa = std::fopen(a.c_str(), "rb");
  FILE* fb = std::fopen(path("b.L55").c_str(), "rb");
  LibFile* la = lib_open(fa, nullptr);  // positioned directly, closed by lib_close
  LibFile* lb = lib_open(fb, nullptr);
  ASSERT_NE(la, nullptr);
  ASSERT_NE(lb, nullptr);
  ASSERT_EQ(lib_seek_entry(la, 1), fa);
  ASSERT_EQ(lib_seek_entry(lb, 0), fb);
  ASSERT_EQ(lib_seek_entry(la, 1), fa);  // b's slot is in the buffer now
  char text[16] = {};
  ASSERT_NE(std::fgets(text, sizeof text, fa), nullptr);
  EXPECT_STREQ(text, "C0603 body\n");
  lib_close(la);
  lib_close(lb);
}

TEST_F(LibFiles, DamagedLibrariesAreRefused) {
  make("good.L55", {"--dir-offset", "30"});
  std::string good = read("good.L55");
  // The directory starts at 30 and has ten slots of 30 bytes, the 20-byte name and 10 more, so it
  // ends at 330.
  const size_t dir_end = 30 + 10 * 30;
  // Overwrites bytes in place and keeps the file's length, so each case differs from the good file
  // only at that spot. Values with a zero byte need an explicit length, since a plain literal
  // would end at the zero.
  auto with = [&](size_t at, std::string bytes) { return good.substr(0, at) + bytes + good.substr(at + bytes.size()); };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"13th signature character", with(0, std::string("Korvanti LIBX\0", 14))},
      {"no NUL in the signature", with(0, "Korvanti LIB....")},
      {"other signature", with(0, std::string("Korvanti lib\0", 13))},
      {"negative entry count", with(16, "\xFF\xFF")},
      {"name size 0", with(18, std::string("\0\0", 2))},
      {"name size beyond the buffer", with(18, std::string("\x00\x01", 2))},
      {"directory inside the header", with(20, std::string("\x0A\x00", 2))},
      {"negative directory offset", with(20, std::string("\x00\x80", 2))},
      {"directory beyond the end", with(16, std::string("\x00\x10", 2))},
  };
  // The numbers are stored low byte first: FF FF reads as -1, 00 01 as 256, 00 80 as -32768, and
  // 00 10 as 4096 slots, far more than the file holds.
  for (const Case& k : cases) {
    write("bad.L55", k.bytes);
    ScanStream* s = scan_open_mode(path("bad.L55").c_str(), 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(lib_open_stream(s), nullptr) << k.what;
    scan_close(s);
  }
  // Every cut inside the header or directory is refused; a cut inside the
  // data opens, but entries whose data lies beyond the end are not served.
  for (size_t len = 0; len < good.size(); ++len) {
    write("cut.L55", good.substr(0, len));
    ScanStream* s = scan_open_mode(path("cut.L55").c_str(), 1);
    LibFile* lib = lib_open_stream(s);
    if (len < dir_end) {
      EXPECT_EQ(lib, nullptr) << len;
    } else {
      ASSERT_NE(lib, nullptr) << len;
      // Entry 2 starts at 330 + 22 = 352. A cut exactly there still positions, though no byte of
      // the body is left.
      EXPECT_EQ(lib_seek_entry(lib, 2) != nullptr, len >= dir_end + 22) << len;
      lib_close(lib);
    }
    scan_close(s);
  }
}

TEST_F(LibFiles, PackRefusesBadInput) {
  EXPECT_NE(pack({path("x.L55"), "NAME_LONGER_THAN_TWENTY_CHARS=" + path("r0805.txt")}), 0);
  EXPECT_NE(pack({"--slots", "1", path("x.L55"), path("r0805.txt"), path("c0603.txt")}), 0);
  EXPECT_NE(pack({path("x.L55"), path("missing.txt")}), 0);
  EXPECT_NE(pack({"--name-size", "0", path("x.L55"), path("r0805.txt")}), 0);
  // All four calls name the same output, so one check at the end covers them: a refused run leaves
  // neither the library nor its .tmp file.
  EXPECT_FALSE(fs::exists(dir_ / "x.L55"));
  EXPECT_FALSE(fs::exists(dir_ / "x.L55.tmp"));
}

}  // namespace
