// Whole boards routed one after another in one process, as the benchmark
// and a long editing session do: each design must route exactly as it does
// in a fresh process (the committed routed files were made that way), and
// the same with the index of made-while-routing elements and the store's
// journal as without them.
#include <gtest/gtest.h>

#include <string>

#include "core/board/edit_mode.h"
#include "core/copper/ratsnest.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_cmds.h"
#include "core/route/route_drivers.h"
#include "core/route/route_state.h"
#include "core/route/trace_solve.h"
#include "tests/core/board/design_file_fixture.h"

namespace {

class RouteBoards : public DesignFileTest {
 protected:
  // Loads a copy of tests/data/route/<name>.ddf (the run's reports go beside
  // it), routes every connection with 'O' and saves; the saved bytes.
  std::string route_board(const std::string& name) {
    dsg_delete_contents();
    EXPECT_EQ(load_text(name + ".ddf", data_file("route/" + name + ".ddf")), 0) << boxes();
    rat_set_stale();
    rat_build(0xFFFF);
    route_letter = 'O';
    route_cmd_begin();
    route_cmd_all();
    edit_mode_end();
    return save(name + "_out.ddf");
  }
  static std::string routed(const std::string& name) { return data_file("route/" + name + "_routed.ddf"); }
};

TEST_F(RouteBoards, EachDesignRoutesAsInAFreshProcess) {
  const std::string route4 = routed("route4"), gen = routed("routegen2_50");
  ASSERT_FALSE(route4.empty());
  ASSERT_FALSE(gen.empty());
  EXPECT_EQ(route_board("routegen2_50"), gen);
  EXPECT_EQ(route_board("route4"), route4);
  EXPECT_FALSE(route_board("routegen4_200").empty());  // four layers between
  EXPECT_EQ(route_board("routegen2_50"), gen);
  EXPECT_EQ(route_board("route4"), route4);
}

// The clean-up and the trace solve walk the index of made-while-routing
// elements and take a drag back through the store's journal; walking the
// whole store and copying it before every drag must give the same boards.
TEST_F(RouteBoards, IndexAndJournalRouteAsTheWholeStore) {
  for (const char* name : {"route4", "routegen2_50", "routegen4_200"}) {
    const std::string indexed = route_board(name);
    const bool was = trc_routed_index_enable(false), journal = trc_solv_journal_enable(false);
    const std::string whole = route_board(name);
    trc_routed_index_enable(was);
    trc_solv_journal_enable(journal);
    EXPECT_EQ(indexed, whole) << name;
  }
}

}  // namespace
