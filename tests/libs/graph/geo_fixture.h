// Shared fixture of the geometry suites: fresh pools per test and a check
// that every object went back (no leaked records or blocks).
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "libs/graph/geo_objects.h"
#include "libs/records/memory.h"
#include "libs/records/record_pool.h"

class GeoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    geo_pools_destroy();
    geo_pools_create();
  }
  void TearDown() override {
    for (int k = 0; k < GEO_POOL_COUNT; ++k)
      EXPECT_EQ(blk_block_count(geo_pool(static_cast<GeoPoolKind>(k))), 0) << "pool " << k;
    geo_pools_destroy();
  }
  // A polygon from a list of points; free with poly_free.
  static GeoPoly* poly_of(std::initializer_list<std::pair<int32_t, int32_t>> pts) {
    PntNode* head = nullptr;
    for (const auto& p : pts) pnt_list_append(&head, p.first, p.second);
    GeoPoly* poly = poly_new_from_list(head);
    pnt_list_free(&head);
    return poly;
  }
};
