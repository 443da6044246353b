// Client and server in one process: while a client call waits, the
// process's own server is served, so the whole conversation runs here.
#include <sys/stat.h>

#include <chrono>
#include <string>

#include "gtest/gtest.h"
#include "platform/dde/dde.h"
#include "tests/support/temp_home.h"

namespace {

// What the test server answers, set per test.
struct Server {
  HDDEDATA execute = DDE_FACK;
  std::string received;
  bool hang = false;               // never answer: an inner wait that outlasts the client
  bool refuse_connect = false;
  DWORD inst = 0;
  HCONV disconnect_in_call = nullptr;  // a client conversation ended from the call-back
};
// The way from the call-back to the running test's settings. SetUp sets it before the server is
// registered, and TearDown clears it after both instances have ended.
Server* g_server = nullptr;

// Answers for the test server as the Server fields say. It runs inside the client's own waiting
// call, so anything slow here uses up that call's time-out.
HDDEDATA server_callback(UINT type, UINT, HCONV, HSZ, HSZ item, HDDEDATA data, uintptr_t,
                         uintptr_t) {
  Server& s = *g_server;
  switch (type) {
    case XTYP_CONNECT:
      return s.refuse_connect ? nullptr : DDE_FACK;
    case XTYP_EXECUTE: {
      DWORD n = 0;
      // The pointer is valid only until DdeUnaccessData, so the bytes are copied out first. The
      // length includes the terminating zero that the client sends.
      BYTE* p = DdeAccessData(data, &n);
      s.received.assign(reinterpret_cast<char*>(p), n);
      DdeUnaccessData(data);
      // The field is emptied before the call, so the same conversation is not ended twice.
      if (s.disconnect_in_call) DdeDisconnect(std::exchange(s.disconnect_in_call, nullptr));
      if (s.hang) {
        // Stalls for 600 ms, well past the 200 ms the test allows, while conversations in this
        // process are still served.
        auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(600))
          dde_serve(10);
      }
      return s.execute;
    }
    case XTYP_REQUEST: {
      if (s.hang) {
        // The same stall for requests: 300 ms against a time-out of 100 ms.
        auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(300))
          dde_serve(10);
      }
      char name[64];
      DdeQueryString(s.inst, item, name, sizeof name, CP_WINANSI);
      std::string text = std::string("item ") + name;
      // The extra byte is the terminating zero, which CF_TEXT data needs.
      return DdeCreateDataHandle(s.inst, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>(text.size() + 1), 0, item, CF_TEXT, 0);
    }
    default:
      return nullptr;
  }
}

class DdeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the registration, as the call-back uses the pointer without a check.
    g_server = &server;
    ASSERT_EQ(DdeInitialize(&server.inst, server_callback, APPCLASS_STANDARD, 0), DMLERR_NO_ERROR);
    service = DdeCreateStringHandle(server.inst, "Probe", CP_WINANSI);
    ASSERT_TRUE(DdeNameService(server.inst, service, nullptr, DNS_REGISTER));
    ASSERT_EQ(DdeInitialize(&client, nullptr, APPCMD_CLIENTONLY, 0), DMLERR_NO_ERROR);
    // Spelled in other case than the registered name, so every connection through it also relies
    // on matching without case.
    cservice = DdeCreateStringHandle(client, "PROBE", CP_WINANSI);
    topic = DdeCreateStringHandle(client, "T", CP_WINANSI);
    item = DdeCreateStringHandle(client, "NETLIST", CP_WINANSI);
  }
  // String handles are freed while the instance they belong to still exists. The pointer goes
  // last, since the call-back may still run while the instances close.
  void TearDown() override {
    for (HSZ h : {cservice, topic, item}) DdeFreeStringHandle(client, h);
    DdeUninitialize(client);
    DdeFreeStringHandle(server.inst, service);
    DdeUninitialize(server.inst);
    g_server = nullptr;
  }
  // Sends the text with its terminating zero and waits up to timeout milliseconds. The result is
  // non-null only when the server acknowledged the command; otherwise DdeGetLastError tells why.
  HDDEDATA execute(HCONV conv, const std::string& text, DWORD timeout = 2000) {
    return DdeClientTransaction(reinterpret_cast<const BYTE*>(text.c_str()),
                                static_cast<DWORD>(text.size() + 1), conv, nullptr, 0,
                                XTYP_EXECUTE, timeout, nullptr);
  }

  TempHome home;
  Server server;
  DWORD client = 0;
  HSZ service = nullptr, cservice = nullptr, topic = nullptr, item = nullptr;
};

TEST_F(DdeTest, ConversationsAnswersAndErrors) {
  EXPECT_TRUE(dde_server_running("probe"));  // names without case
  EXPECT_FALSE(dde_server_running("other"));
  struct stat st{};
  ASSERT_EQ(stat(dde_dir().c_str(), &st), 0);
  // Only the owner may enter or list the directory.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  HCONV conv = DdeConnect(client, cservice, topic, nullptr);
  ASSERT_TRUE(conv);
  EXPECT_TRUE(execute(conv, "[Go]"));
  // Four characters and the zero. The explicit length 5 is needed, because a plain literal would
  // end before the zero.
  EXPECT_EQ(server.received, std::string("[Go]\0", 5));
  EXPECT_EQ(DdeGetLastError(client), DMLERR_NO_ERROR);

  HDDEDATA data = DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_REQUEST, 2000, nullptr);
  ASSERT_TRUE(data);
  // Zero-filled, so the text is terminated whatever length arrives.
  char text[64] = {};
  DdeGetData(data, reinterpret_cast<BYTE*>(text), sizeof text, 0);
  EXPECT_STREQ(text, "item NETLIST");
  // The client owns the handle a request returns and has to free it.
  DdeFreeDataHandle(data);

  server.execute = DDE_FBUSY;
  EXPECT_FALSE(execute(conv, "[Go]"));
  EXPECT_EQ(DdeGetLastError(client), DMLERR_BUSY);
  server.execute = DDE_FNOTPROCESSED;
  EXPECT_FALSE(execute(conv, "[Go]"));
  EXPECT_EQ(DdeGetLastError(client), DMLERR_NOTPROCESSED);

  // A time-out, and the late answer is not taken for the next call's.
  server.execute = DDE_FACK;
  server.hang = true;
  EXPECT_FALSE(execute(conv, "[Slow]", 200));
  EXPECT_EQ(DdeGetLastError(client), DMLERR_EXECACKTIMEOUT);
  server.hang = false;
  // This answer differs from the late acknowledgement of [Slow], so mixing up the two would make
  // the next call succeed.
  server.execute = DDE_FNOTPROCESSED;
  EXPECT_FALSE(execute(conv, "[Next]"));
  EXPECT_EQ(DdeGetLastError(client), DMLERR_NOTPROCESSED);
  server.hang = true;
  // A request that runs out of time reports a different code than an execute does.
  EXPECT_FALSE(DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_REQUEST, 100, nullptr));
  EXPECT_EQ(DdeGetLastError(client), DMLERR_DATAACKTIMEOUT);
  server.hang = false;

  // The server ends its side during a call.
  server.execute = DDE_FACK;
  EXPECT_TRUE(DdeDisconnect(conv));
  // The handle was ended above, so a command on it has to fail.
  EXPECT_FALSE(execute(conv, "[Gone]"));
  HCONV second = DdeConnect(client, cservice, topic, nullptr);
  ASSERT_TRUE(second);
  server.disconnect_in_call = second;  // a disconnect inside the call waits for nothing
  // The server still returns DDE_FACK, but the conversation ended before the answer, so the call
  // fails.
  EXPECT_FALSE(execute(second, "[Cut]"));

  // Refused conversations and a second server for the same name.
  server.refuse_connect = true;
  EXPECT_FALSE(DdeConnect(client, cservice, topic, nullptr));
  EXPECT_EQ(DdeGetLastError(client), DMLERR_NO_CONV_ESTABLISHED);
  DWORD other = 0;
  DdeInitialize(&other, server_callback, APPCLASS_STANDARD, 0);
  HSZ name = DdeCreateStringHandle(other, "probe", CP_WINANSI);
  // The fixture's server holds the name as Probe, and names are compared without case.
  EXPECT_FALSE(DdeNameService(other, name, nullptr, DNS_REGISTER));
  DdeFreeStringHandle(other, name);
  DdeUninitialize(other);
  EXPECT_FALSE(DdeNameService(client, cservice, nullptr, DNS_REGISTER));  // client only
}

TEST_F(DdeTest, AServerThatEndsDuringACallIsReported) {
  HCONV conv = DdeConnect(client, cservice, topic, nullptr);
  ASSERT_TRUE(conv);
  server.execute = DDE_FACK;
  // The server instance ends while the client waits: its conversations close.
  struct Ender {
    static HDDEDATA cb(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA, uintptr_t, uintptr_t) {
      if (type == XTYP_CONNECT) return DDE_FACK;
      if (type == XTYP_EXECUTE) DdeUninitialize(g_server->inst);
      return nullptr;
    }
  };
  // The call-back is fixed when an instance is initialised, so the fixture's server is ended and a
  // new one takes over its name.
  DdeFreeStringHandle(server.inst, service);
  DdeUninitialize(server.inst);
  ASSERT_EQ(DdeInitialize(&server.inst, Ender::cb, APPCLASS_STANDARD, 0), DMLERR_NO_ERROR);
  // Kept in the fixture's member, so that TearDown frees the new handle.
  service = DdeCreateStringHandle(server.inst, "Probe", CP_WINANSI);
  ASSERT_TRUE(DdeNameService(server.inst, service, nullptr, DNS_REGISTER));  // the stale file goes
  // This conversation belonged to the ended server; the test needs one with the new server.
  DdeDisconnect(conv);
  conv = DdeConnect(client, cservice, topic, nullptr);
  ASSERT_TRUE(conv);
  EXPECT_FALSE(execute(conv, "[End]"));
  // A server that has gone is told apart from one that declined, which gives DMLERR_NOTPROCESSED,
  // and from a time-out.
  EXPECT_EQ(DdeGetLastError(client), DMLERR_SERVER_DIED);
  EXPECT_FALSE(dde_server_running("probe"));
  DdeDisconnect(conv);
}

}  // namespace
