// The router end to end through design files: fixture boards loaded by the
// core, routed connection by connection, checked and saved.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/board/net_table.h"
#include "core/copper/drc.h"
#include "core/copper/ratsnest.h"
#include "core/route/route_connect.h"
#include "core/route/route_state.h"
#include "tests/core/board/design_file_fixture.h"

namespace {

std::string route_fixture(const std::string& name) {
  std::ifstream in(std::string(SV_SOURCE_DIR) + "/tests/data/route/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RouteFiles : public DesignFileTest {
 protected:
  void TearDown() override {
    route_state_clear();
    DesignFileTest::TearDown();
  }
  // Loads the board, routes every connection of every net, checks the
  // result and returns the saved bytes.
  std::string route_board(const std::string& name, size_t connections) {
    EXPECT_EQ(load_text(name, route_fixture(name)), 0);
    route_via_levels_k = route_via_levels();
    rat_set_stale();
    EXPECT_EQ(rat_build(NET_NONE), 1);
    std::vector<RatConn*> all;
    for (uint16_t n = 0; Fndnnet(n); ++n)
      for (RatConn* c = Fndnnet(n)->connections; c; c = c->next) {
        route_net = n;
        EXPECT_EQ(route_connection(c, Fndnnet(n)->net_class & NET_CLASS_CODE), 0) << name << " net " << n;
        EXPECT_EQ(rt_records_in_use(), 0);
        all.push_back(c);
      }
    EXPECT_EQ(all.size(), connections) << name;
    for (RatConn* c : all) EXPECT_EQ(rat_conn_routed(c, 0), 1) << name;
    rat_clear_visit_marks();
    EXPECT_EQ(drc_run_all(), 1) << name;  // 1: no violation
    return save("routed_" + name);
  }
};

TEST_F(RouteFiles, BoardsRouteCleanAndASecondRoutingSavesTheSameBytes) {
  for (const auto& [name, count] : {std::pair<std::string, size_t>{"route2.ddf", 2}, {"route4.ddf", 3}}) {
    SCOPED_TRACE(name);
    const std::string first = route_board(name, count);
    dsg_delete_contents();
    const std::string second = route_board(name, count);
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("*LT"), std::string::npos);
    dsg_delete_contents();
  }
}

}  // namespace
