#pragma once
#include <cstdint>
#include <vector>

// The flags the test add-in's command method passes to its message boxes,
// one box each; the method answers the last box's result.
extern std::vector<uint32_t> test_addin_box_requests;
