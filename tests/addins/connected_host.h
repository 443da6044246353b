// A test fixture with the test add-in connected to a host stand-in, so that
// what the add-in code shows (boxes, dialogs) reaches the host as in a run.
#pragma once

#include <gtest/gtest.h>

#include "outside/host/host_app.h"
#include "tests/addins/test_addin.h"
#include "tests/support/temp_home.h"

class ConnectedHost : public ::testing::Test {
 protected:
  void SetUp() override {
    conn = create_test_addin();
    ASSERT_TRUE(conn);
    LONG out = 0;
    VARIANT_BOOL ok = 0;
    ASSERT_EQ(conn->ConnectAddIn(app.get(), 3, &out, &ok), S_OK);
    app->log->lines.clear();
  }
  void TearDown() override {
    conn->DisconnectAddIn(0);
    app->release_addins();
  }
  TempHome home;
  ComPtr<host::HostApp> app = ComPtr<host::HostApp>::adopt(host::host_app_create());
  ComPtr<IHostAddIn> conn;
};
