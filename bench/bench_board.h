// What the benchmarks on generated boards share: an exit on a broken
// premise, a stand-in component for generated pins, and the stores of a
// board brought up and torn down without the whole core.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/board/design_params.h"
#include "core/board/layers.h"
#include "core/board/net_table.h"
#include "core/board/technology.h"
#include "core/copper/connectivity.h"
#include "core/copper/drc.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/copper/trace_store.h"
#include "libs/graph/geo_objects.h"
#include "libs/records/node_tree.h"

// Ends the program with "<program>: what" when ok is false.
inline void bench_require(bool ok, const char* program, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s: %s\n", program, what);
    std::exit(1);
  }
}

// Stands for the component of the generated pins.
inline CompRec* bench_comp() {
  static int owner;
  return reinterpret_cast<CompRec*>(&owner);
}

// Empty stores and technology tables for a board of the given layer count.
inline void bench_stores_create(int32_t layers) {
  node_tree_reset();
  cnode_pool_create(1024);
  tech_reset();
  tech_tables_alloc();
  lay_reset();
  dsg_params_defaults();
  lay_count_assign(layers);
  net_pool_create();
  trc_pools_create();
  pad_pools_create();
  conn_pools_create();
  drc_pool_create();
  rat_pools_create();
}

inline void bench_stores_destroy() {
  rat_free(NET_NONE);
  drc_markers_clear();
  rat_pools_destroy();
  drc_pool_destroy();
  conn_pools_destroy();
  pad_pools_destroy();
  trc_pools_destroy();
  net_pool_destroy();
  geo_pools_destroy();
  node_tree_reset();
  tech_reset();
}
