#pragma once
#include <cstdint>
#include <vector>

#include "outside/host/host_interfaces.h"

// The flags the test add-in's command method passes to its message boxes,
// one box each; the method answers the last box's result.
extern std::vector<uint32_t> test_addin_box_requests;

// A new connection object of the test add-in, made through its class
// factory as the host makes it; null (and a test failure) when that fails.
ComPtr<IHostAddIn> create_test_addin();
