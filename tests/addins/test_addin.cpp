// The identity of the test add-in compiled into this executable with the
// framework: a command add-in whose command method shows the boxes the test
// asks for.
#include "tests/addins/test_addin.h"

#include <gtest/gtest.h>

#include "addins/framework/command_handler.h"

// Supplies the identity and the command body, both plain functions, that the framework linked into
// the test executable works with. A test fills the box list, creates the add-in through
// DllGetClassObject and the class factory, and the command then shows one box per entry.
extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out);

std::vector<uint32_t> test_addin_box_requests;

const AddInIdentity& addin_identity() {
  static const AddInIdentity id = {
      "tester", "tester.MkAddIn.1", "{0A1B2C3D-0000-4000-8000-000000000001}",
      "tester Morvisk Add-in", "tester", "Test add-in",
      "{0A1B2C3D-0000-4000-8000-000000000002}", "{0A1B2C3D-0000-4000-8000-000000000003}",
      "{0A1B2C3D-0000-4000-8000-000000000004}", "testerCommandMethod",
      "testerUpdateCommandMethod", Announce::AddIn, 0, 0, Registration::ExportCommand,
      nullptr, nullptr, "Test", "Test tip", "File\\Export\\&Test", "Bom", false,
      Availability::HasParts};
  return id;
}

void addin_command(CCommandHandler&, LONG* data) {
  // Each box overwrites the last result; with an empty list *data keeps the value the caller gave
  // it.
  for (uint32_t flags : test_addin_box_requests) *data = AfxMessageBox("box", flags);
}

ComPtr<IHostAddIn> create_test_addin() {
  ComPtr<IClassFactory> factory;
  ComPtr<IHostAddIn> conn;
  EXPECT_EQ(DllGetClassObject(guid_literal(addin_identity().clsid), IID_IClassFactory,
                              factory.out_void()),
            S_OK);
  // EXPECT_EQ does not stop the function, so a missing factory must be skipped here.
  if (factory) {
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IHostAddIn, conn.out_void()), S_OK);
  }
  return conn;
}
