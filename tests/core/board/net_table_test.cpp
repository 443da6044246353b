#include "core/board/net_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/services.h"
#include "libs/records/record_pool.h"
#include "tests/support/scripted_shell.h"

namespace {

class NetTable : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(net_pool_create(), nullptr); }
  void TearDown() override { net_pool_destroy(); }

  // Looks a name up through a copy, as callers pass their own buffers.
  static uint16_t number_of(const std::string& name) {
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    return net_number_by_name(buf.data());
  }
};

TEST_F(NetTable, NumbersInCreationOrderFromZero) {
  EXPECT_EQ(net_create("GND", 1), 0);
  EXPECT_EQ(net_create("VCC", 2), 1);
  EXPECT_EQ(net_create("CLK", 3), 2);
  EXPECT_EQ(net_next_number(), 3u);
  NetRec* vcc = Fndnnet(1);
  ASSERT_NE(vcc, nullptr);
  EXPECT_STREQ(vcc->name, "VCC");
  EXPECT_EQ(vcc->net_class, 2);
  EXPECT_EQ(vcc->connections, nullptr);
  EXPECT_EQ(vcc->min_x, NET_UNSET);
  EXPECT_EQ(vcc->max_y, NET_UNSET);
  EXPECT_EQ(vcc->sum_x, 0);
  EXPECT_EQ(vcc->pin_count, 0);
  EXPECT_EQ(Fndnnet(3), nullptr);
  EXPECT_EQ(Fndnnet(-1), nullptr);
  EXPECT_EQ(Fndnnet(NET_NONE), nullptr);

  net_table_clear();
  EXPECT_EQ(Fndnnet(0), nullptr);
  EXPECT_EQ(net_create("A", 1), 0);  // numbering starts again
}

TEST_F(NetTable, EmptiedNetIsReusedWithItsNumber) {
  net_create("A", 1);
  net_create("B", 1);
  net_create("C", 1);
  NetRec* a = Fndnnet(0);
  NetRec* b = Fndnnet(1);
  int marker = 0;
  b->connections = reinterpret_cast<RatConn*>(&marker);
  b->pin_count = 9;
  net_set_name(a, "");
  net_set_name(b, "");
  // The highest-numbered free net is taken first; no new number is used.
  EXPECT_EQ(net_create("D", 4), 1);
  EXPECT_EQ(net_next_number(), 3u);
  EXPECT_STREQ(b->name, "D");
  EXPECT_EQ(b->net_class, 4);
  EXPECT_EQ(b->pin_count, 0);
  EXPECT_EQ(b->connections, reinterpret_cast<RatConn*>(&marker));  // list kept
  b->connections = nullptr;
  EXPECT_EQ(net_create("E", 1), 0);
  EXPECT_EQ(net_create("F", 1), 3);
  EXPECT_EQ(number_of("B"), NET_NONE);
  EXPECT_EQ(number_of("D"), 1);
}

TEST_F(NetTable, ReusedNetGivesItsOwnNumberWhateverTheName) {
  net_create("X", 1);
  net_create("ABC", 1);
  net_set_name(Fndnnet(0), "");
  // The reused net is net 0, even though "abc" (stored as given) is not
  // found by name and an upper-case twin has a higher number.
  EXPECT_EQ(net_create("abc", 2), 0);
  EXPECT_STREQ(Fndnnet(0)->name, "abc");
}

TEST_F(NetTable, LookupByNameGivesHighestNumberedMatch) {
  net_create("SIG", 1);
  net_create("OTHER", 1);
  net_create("SIG", 2);
  EXPECT_EQ(number_of("SIG"), 2);
  NetRec* second = Fndnnet(2);
  char name[] = "SIG";
  EXPECT_EQ(net_find_by_name(name), second);
  net_set_name(second, "MOVED");
  EXPECT_EQ(number_of("SIG"), 0);
  EXPECT_EQ(number_of("MOVED"), 2);
  EXPECT_EQ(number_of("NOPE"), NET_NONE);
  char none[] = "NOPE";
  EXPECT_EQ(net_find_by_name(none), nullptr);
}

TEST_F(NetTable, LookupUpperCasesInPlaceAndComparesExactly) {
  net_create("DATA_1", 1);
  net_create("data_2", 1);  // cannot be found by name
  char text[] = "data_1";
  EXPECT_EQ(net_number_by_name(text), 0);
  EXPECT_STREQ(text, "DATA_1");
  char lower[] = "data_2";
  EXPECT_EQ(net_find_by_name(lower), nullptr);
  EXPECT_STREQ(lower, "DATA_2");  // changed even when nothing is found
  char missing[] = "zz9";
  EXPECT_EQ(net_number_by_name(missing), NET_NONE);
  EXPECT_STREQ(missing, "ZZ9");
}

TEST_F(NetTable, NamesKeepFortyCharacters) {
  const std::string forty(40, 'N');
  const std::string long_name = forty + "12345";
  EXPECT_EQ(net_create(long_name.c_str(), 1), 0);
  EXPECT_EQ(std::string(Fndnnet(0)->name), forty);
  EXPECT_EQ(number_of(long_name), 0);        // only 40 characters compared
  EXPECT_EQ(number_of(forty + "X"), 0);
  EXPECT_EQ(number_of(forty.substr(0, 39)), NET_NONE);
}

TEST_F(NetTable, WalkVisitsEveryNetInNumberOrder) {
  net_create("A", 1);
  net_create("B", 1);
  net_create("C", 1);
  net_set_name(Fndnnet(1), "");  // an empty name is still a net
  std::vector<std::pair<uint16_t, std::string>> seen;
  net_walk(
      [](NetRec* net, uint16_t number, void* ctx) {
        static_cast<decltype(seen)*>(ctx)->emplace_back(number, net->name);
        return 1;  // ignored: the walk goes on
      },
      &seen);
  EXPECT_EQ(seen, (std::vector<std::pair<uint16_t, std::string>>{{0, "A"}, {1, ""}, {2, "C"}}));
}

TEST_F(NetTable, NameWrittenPastTheTableIsNotReturnedForItsOldName) {
  net_create("OLD", 1);
  net_create("OLD", 1);
  std::strcpy(Fndnnet(1)->name, "NEW");
  EXPECT_EQ(number_of("OLD"), 0);
  EXPECT_EQ(number_of("NEW"), 1);
}

TEST_F(NetTable, RecordsEnteredByNumberFromThePool) {
  // As the design-file reader does: fill a record, then enter it.
  auto* rec = static_cast<NetRec*>(blkget(net_pool()));
  std::memset(rec, 0, sizeof *rec);
  std::strcpy(rec->name, "FROM_FILE");
  EXPECT_EQ(net_add(rec), 0);
  EXPECT_EQ(number_of("FROM_FILE"), 0);
  EXPECT_EQ(net_add(nullptr), NET_NONE);
}

TEST_F(NetTable, RefusesTheAllNetsNumber) {
  ASSERT_EQ(err_file_open(SV_BIN_DIR "/sv_err.msg"), 0);
  ScriptedShell shell;
  for (uint32_t i = 0; i < NET_ALL; ++i) {
    ASSERT_EQ(net_create("N", 1), i);
  }
  EXPECT_EQ(net_next_number(), static_cast<uint32_t>(NET_ALL));
  int blocks = blk_block_count(net_pool());
  EXPECT_EQ(net_create("LAST", 1), NET_NONE);
  EXPECT_EQ(net_create("LAST", 1), NET_NONE);
  EXPECT_EQ(net_next_number(), static_cast<uint32_t>(NET_ALL));
  EXPECT_EQ(blk_block_count(net_pool()), blocks);  // the record went back
  ASSERT_EQ(shell.boxes.size(), 2u);
  EXPECT_NE(shell.boxes[0].text.find(err_get_text(19)), std::string::npos) << shell.boxes[0].text;
  EXPECT_EQ(Fndnnet(NET_ALL), nullptr);
  EXPECT_EQ(number_of("N"), NET_ALL - 1);
  // A freed net can still be taken again.
  net_set_name(Fndnnet(7), "");
  EXPECT_EQ(net_create("LAST", 1), 7);
  err_file_close();
}

}  // namespace

TEST_F(NetTable, RenamesAmongSharedNamesFollowAModel) {
  // Nets sharing a few names, renamed at random (to a name of another net,
  // to a new one, to the empty name that frees a net and back): every
  // lookup gives the highest number whose record carries the name.
  const char* names[] = {"A", "B", "C", "", "D0123456789"};
  std::vector<std::string> model;
  for (int i = 0; i < 60; ++i) {
    ASSERT_EQ(net_create(names[i % 3], 1), i);
    model.push_back(names[i % 3]);
  }
  uint32_t seed = 12345;
  for (int step = 0; step < 3000; ++step) {
    seed = seed * 1103515245u + 12345u;
    const int n = static_cast<int>((seed >> 8) % 60);
    const char* to = names[(seed >> 20) % 5];
    net_set_name(Fndnnet(n), to);
    model[n] = to;
    for (const char* name : names) {
      int want = -1;
      for (int i = 59; i >= 0 && want < 0; --i)
        if (model[i] == name) want = i;
      if (!*name) continue;
      ASSERT_EQ(number_of(name), want < 0 ? NET_NONE : want) << "step " << step << " " << name;
    }
  }
}

TEST_F(NetTable, RenameFindsARecordWhoseNameWasWrittenPastTheTable) {
  net_create("OLD", 1);
  net_create("KEEP", 1);
  std::strcpy(Fndnnet(0)->name, "ELSE");
  net_set_name(Fndnnet(0), "NEW");
  EXPECT_EQ(number_of("NEW"), 0);
  EXPECT_EQ(number_of("OLD"), NET_NONE);
  EXPECT_EQ(number_of("ELSE"), NET_NONE);
  EXPECT_EQ(number_of("KEEP"), 1);
  // A record that is not in the table only gets the name.
  NetRec outside{};
  net_set_name(&outside, "OUT");
  EXPECT_STREQ(outside.name, "OUT");
  EXPECT_EQ(number_of("OUT"), NET_NONE);
}
