// The framework compiled into this test with a test add-in: message boxes
// reach the host with the icon rule and system-modal, the command object's
// window, and the unload answer around a connection.
#include <gtest/gtest.h>

#include "addins/framework/addin_app.h"
#include "addins/framework/addin_connection.h"
#include "outside/host/host_app.h"
#include "platform/sys/message_box.h"
#include "tests/addins/test_addin.h"

extern "C" HRESULT DllCanUnloadNow();

namespace {

class TestAddIn : public ::testing::Test {
 protected:
  void SetUp() override {
    conn = create_test_addin();
    ASSERT_TRUE(conn);
  }
  void TearDown() override {
    if (conn) conn->DisconnectAddIn(0);
    if (app) app->release_addins();
    conn.reset();
    app.reset();
    test_addin_box_requests.clear();
  }
  void connect() {
    LONG out = 0;
    VARIANT_BOOL ok = 0;
    ASSERT_EQ(conn->ConnectAddIn(app.get(), 3, &out, &ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE);
    app->log->lines.clear();
  }
  ComPtr<host::HostApp> app = ComPtr<host::HostApp>::adopt(host::host_app_create());
  ComPtr<IHostAddIn> conn;
};

TEST_F(TestAddIn, MessageBoxFlagsReachTheHost) {
  struct Row {
    uint32_t requested;
    const char* host;
  } rows[] = {
      {0x00, "0x1030"},  // OK: exclamation added
      {0x01, "0x1031"},  // OK/Cancel
      {0x02, "0x1002"},  // Abort/Retry/Ignore: no icon
      {0x03, "0x1033"},  // Yes/No/Cancel
      {0x04, "0x1034"},  // Yes/No
      {0x05, "0x1005"},  // Retry/Cancel: no icon
      {0x40, "0x1040"},  // information icon kept
      {0x14, "0x1014"},  // a named icon is never replaced
      {0x1000, "0x1030"},
  };
  connect();
  for (const Row& r : rows) test_addin_box_requests.push_back(r.requested);
  app->box_answers = {6};
  LONG data = 0;
  ASSERT_EQ(app->run_method(3, "TESTERCOMMANDMETHOD", &data), S_OK);
  EXPECT_EQ(data, 1);  // the last box got no queued answer: IDOK
  ASSERT_EQ(app->log->lines.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i)
    EXPECT_EQ(app->log->lines[i], std::string("HostMessageBox(\"box\", ") + rows[i].host + ")");

  test_addin_box_requests = {MB_YESNO};
  app->box_answers = {7};
  ASSERT_EQ(app->run_method(3, "testerCommandMethod", &data), S_OK);
  EXPECT_EQ(data, 7);  // the host's answer comes back
}

TEST_F(TestAddIn, SharedLibraryBoxesReachTheHostWhileConnected) {
  connect();
  sys::message_box("Korvanti.ini not found", "", sys::MB_OK);
  ASSERT_EQ(app->log->lines.size(), 1u);
  EXPECT_EQ(app->log->lines[0], "HostMessageBox(\"Korvanti.ini not found\", 0x1030)");
  conn->DisconnectAddIn(0);
  conn.reset();
  app->release_addins();
  app->log->lines.clear();
  sys::message_box("after", "", sys::MB_OK);  // the handler is gone with the connection
  EXPECT_TRUE(app->log->lines.empty());
}

TEST_F(TestAddIn, BoxWhileNotConnectedShowsNothing) {
  EXPECT_EQ(AfxMessageBox("lost", MB_YESNO), IDOK);
  EXPECT_TRUE(app->log->lines.empty());
}

TEST_F(TestAddIn, WindowAndUnloadFollowTheConnection) {
  EXPECT_EQ(addin_app().main_window, nullptr);
  connect();
  ASSERT_NE(addin_app().main_window, nullptr);
  EXPECT_EQ(addin_app().main_window->caption, "Bom");
  EXPECT_EQ(addin_app().main_window->ex_style, WS_EX_TRANSPARENT);
  EXPECT_EQ(addin_app().disconnected, 0);
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  conn->DisconnectAddIn(0);
  EXPECT_EQ(addin_app().disconnected, 1);
  EXPECT_EQ(addin_app().commands, nullptr);
  EXPECT_NE(addin_app().main_window, nullptr);  // the host still holds the command object
  app->release_addins();
  EXPECT_EQ(addin_app().main_window, nullptr);
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);  // the connection object is alive
  conn.reset();
  app.reset();  // host objects count in this executable's lock count too
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

}  // namespace
