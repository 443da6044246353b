// Shared fixture of the geometry suites: fresh pools per test and a check
// that every object went back (no leaked records or blocks).
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "libs/graph/geo_objects.h"
#include "libs/records/memory.h"
#include "libs/records/record_pool.h"

// A ring of points, the polygon made of it (free with poly_free) and an
// upright rectangle's ring.
using GeoRing = std::vector<std::pair<int32_t, int32_t>>;

inline GeoPoly* geo_poly_of(const GeoRing& r) {
  PntNode* head = nullptr;
  for (const auto& p : r) pnt_list_append(&head, p.first, p.second);
  GeoPoly* poly = poly_new_from_list(head);
  pnt_list_free(&head);
  return poly;
}

inline GeoRing geo_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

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
