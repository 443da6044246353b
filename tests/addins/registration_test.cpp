// The eight add-in modules: registry entries, creation through the
// registry, the class-object errors, command registration with the host,
// update and command methods by name, and unloading.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "outside/host/host_app.h"
#include "outside/host/host_objects.h"
#include "platform/com/creation.h"
#include "platform/sys/module.h"
#include "platform/sys/registry.h"
#include "tests/addins/fixture.h"

namespace {

// Drives the add-in modules through the registry and the COM calls a host would use, with one
// table row per add-in supplying the expected strings. Tests that need no host compare registry
// dumps and factory results. The others register a module, create its object by ProgID, connect it
// to an in-process host and compare the host's call log, line by line, with lists built by helper
// functions. That log is shared state, emptied before each command registration so that lines from
// connecting do not count. Load, connect, register, disconnect and release must keep this order,
// because the unload checks depend on which references are still held.
struct AddIn {
  const char* name;
  const char* prog_id;
  const char* clsid;
  const char* version_independent;
  const char* string1;
  const char* string2;
  const char* libid;
  const char* command;
  const char* update;  // "" when none
  const char* announce;
};

// The strings are matched exactly, so the mixed capitals and trailing blanks ("Stravelin net ")
// belong to the expected values. string1 is the default value of the class and ProgID keys,
// string2 that of the Description key. announce is the first line the host logs on connecting, and
// its 7 is the cookie that connect() passes.
const AddIn kAddIns[] = {
    {"oldsheetin", "oldsheetin.MkAddIn.1", "{07C6F6E1-B1B0-11D1-BC82-0000E8A3E5B9}",
     "oldsheetin Morvisk Add-in", "Old Morvisk file Import ", "Import old Morvisk format files",
     "{8BADEE08-AB9A-11D1-82CD-0A0B00110040}", "oldsheetinCommandMethod", "",
     "RegisterAddIn(instance, commands, 7, 0)"},
    {"simlink", "simlink.MkAddIn.1", "{65759C76-B71E-11D1-BC88-0000E8A3E5B9}",
     "simlink Morvisk Add-in", "simlink Morvisk Add-in",
     "Is used as the interface between Morvisk and simlink",
     "{65759C7B-B71E-11D1-BC88-0000E8A3E5B9}", "SIMLINKCOMMANDMETHOD",
     "simlinkUpdateCommandMethod", "RegisterToolbarAddIn(instance, commands, 128, 129, 7)"},
    {"dxfexport", "dxfexport.MkAddIn.1", "{7A4B4382-020C-11D2-9BDC-0000E8A3E5B9}",
     "dxfexport Morvisk Add-in", "DXF file export", "Export an Morvisk file to DXF format ",
     "{7A4B4387-020C-11D2-9BDC-0000E8A3E5B9}", "dxfexportCommandMethod",
     "dxfexportUpdateCommandMethod", "RegisterAddIn(instance, commands, 7, 0)"},
    {"xreflist", "xreflist.MkAddIn.1", "{27740913-7A2B-11D2-91D3-002018885CCA}",
     "xreflist Morvisk Add-in", "Cross reference Morvisk AddIn", "Creates a cross reference list",
     "{27740918-7A2B-11D2-91D3-002018885CCA}", "xreflistCommandMethod",
     "xreflistUpdateCommandMethod", "RegisterToolbarAddIn(instance, commands, 128, 129, 7)"},
    {"oldsheetout", "oldsheetout.MkAddIn.1", "{07C6F6E0-B1B0-11D1-BC82-0000E8A3E5B9}",
     "Old Morvisk file output", "Old Morvisk file export", "Export to an Old Morvisk file format",
     "{8BADEE21-AB9A-11D1-82CD-0A0B00110040}", "oldsheetoutCommandMethod", "",
     "RegisterAddIn(instance, commands, 7, 0)"},
    {"bom", "Bom.MkAddIn.1", "{1F333D22-75E4-11D1-A697-B43A0DC10000}", "BOM Morvisk Add-in",
     "Bom Morvisk Add-in", "Adds commands to Morvisk that perform useful functions",
     "{1F333D27-75E4-11D1-A697-B43A0DC10000}", "BomCommandMethod", "BomUpdateCommandMethod",
     "RegisterToolbarAddIn(instance, commands, 128, 129, 7)"},
    {"netexport", "netexport.MkAddIn.1", "{35BB1E45-26D5-11D1-A073-444553540000}",
     "netexport Morvisk Add-in", "Stravelin net ", "Export Stravelin netlist and component file",
     "{35BB1E4A-26D5-11D1-A073-444553540000}", "netexportCommandMethod",
     "netexportUpdateCommandMethod", "RegisterToolbarAddIn(instance, commands, 128, 129, 7)"},
    {"pinreport", "pinreport.MkAddIn.1", "{1D32DAD5-BC33-11D2-9A07-002018885CCA}",
     "pinreport Morvisk Add-in", "pinreport Morvisk AddIn", "Creates a pinreport for Morvisk",
     "{1D32DADA-BC33-11D2-9A07-002018885CCA}", "pinreportCommandMethod",
     "pinreportUpdateCommandMethod", "RegisterToolbarAddIn(instance, commands, -1, -1, 7)"},
};

// Compares case-sensitively, so "bom" finds the row whose ProgID starts with "Bom". A name without
// a row throws, which fails the test at once instead of comparing against a wrong row.
const AddIn& addin(const std::string& name) {
  for (const AddIn& a : kAddIns)
    if (name == a.name) return a;
  throw std::invalid_argument(name);
}

// The closing quote and line break are part of the text, so a search for the key "Bom.MkAddIn.1"
// cannot match the line of its subkey "Bom.MkAddIn.1\CLSID". The absence checks after
// unregistering rely on this.
std::string key(const std::string& path) { return "key \"" + path + "\"\n"; }
// An empty name stands for the key's default value. Nothing is escaped here, so backslashes in a
// path must appear singly in the dump.
std::string str(const std::string& name, const std::string& value) {
  return "  str \"" + name + "\" \"" + value + "\"\n";
}

// The class keys in the dump of HKEY_CLASSES_ROOT, in their order.
std::vector<std::string> class_blocks(const AddIn& a, const std::string& path) {
  // Each returned block is searched for as one unbroken piece of text. An extra value, an extra
  // subkey or another order inside it therefore fails the search, even when the expected lines are
  // all present somewhere in the dump. The ProgID keys and the CLSID keys form separate blocks, so
  // other classes may stand between the two.
  std::string c = std::string("CLSID\\") + a.clsid;
  return {key(a.prog_id) + str("", a.string1) + key(std::string(a.prog_id) + "\\CLSID") +
              str("", a.clsid) + key(a.version_independent) + str("", a.string1) +
              key(std::string(a.version_independent) + "\\CLSID") + str("", a.clsid),
          key(c) + str("", a.string1) + key(c + "\\ProgID") + str("", a.prog_id) +
              key(c + "\\VersionIndependentProgID") + str("", a.version_independent) +
              key(c + "\\InprocServer32") + str("", path) + str("ThreadingModel", "both") +
              key(c + "\\Description") + str("", a.string2)};
}

// Adds nothing to its base; the separate name groups the tests that need no host object.
class AddIns : public ConfigDirTest {};

TEST_F(AddIns, RegisterWritesClassKeysAndUnregisterKeepsTypeLibrary) {
  // All modules are registered before the first dump is taken, so a module that overwrote another
  // one's keys would be noticed. ASSERT stops here because the later checks mean nothing after a
  // failed registration.
  for (const AddIn& a : kAddIns) ASSERT_EQ(com_register_module(module_path(a.name)), S_OK) << a.name;
  std::string dump = sys::reg_dump(HKEY_CLASSES_ROOT);
  for (const AddIn& a : kAddIns) {
    for (const std::string& block : class_blocks(a, module_path(a.name)))
      EXPECT_NE(dump.find(block), std::string::npos) << a.name << ":\n" << block << "\nin\n" << dump;
    EXPECT_NE(dump.find(key(std::string("TypeLib\\") + a.libid + "\\1.0")), std::string::npos);
  }
  // The second argument turns the call into unregistration.
  for (const AddIn& a : kAddIns)
    ASSERT_EQ(com_register_module(module_path(a.name), true), S_OK) << a.name;
  dump = sys::reg_dump(HKEY_CLASSES_ROOT);
  for (const AddIn& a : kAddIns) {
    EXPECT_EQ(dump.find(key(a.prog_id)), std::string::npos) << a.name;
    EXPECT_EQ(dump.find(key(a.version_independent)), std::string::npos) << a.name;
    EXPECT_EQ(dump.find(key(std::string("CLSID\\") + a.clsid)), std::string::npos) << a.name;
    // The type library entry has to survive with the module's path still in it, unlike the class
    // and ProgID keys checked just above.
    EXPECT_NE(dump.find(key(std::string("TypeLib\\") + a.libid + "\\1.0\\0\\win32") +
                        str("", module_path(a.name))),
              std::string::npos)
        << a.name;
  }
}

TEST_F(AddIns, ClassObjectErrors) {
  // The module is loaded directly and asked through its export, so these checks need no registry
  // entry for the class.
  sys::Module m(module_path("bom"));
  ASSERT_TRUE(m.loaded()) << m.error();
  using Fn = HRESULT (*)(REFCLSID, REFIID, void**);
  // The export is found by name and cast without any check by the compiler: Fn has to match the
  // module's real signature.
  auto get = reinterpret_cast<Fn>(m.symbol("DllGetClassObject"));
  ASSERT_NE(get, nullptr);
  GUID bom = guid_literal(addin("bom").clsid);
  EXPECT_EQ(get(bom, IID_IClassFactory, nullptr), E_POINTER);
  // Starts as a non-null pointer, so the null check after the first failing call proves that the
  // call cleared it.
  void* out = &out;
  // A valid class ID, but one served by another module.
  EXPECT_EQ(get(guid_literal(addin("netexport").clsid), IID_IClassFactory, &out),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(get(bom, IID_IDispatch, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(get(bom, IID_IClassFactory, &out), S_OK);
  ASSERT_NE(out, nullptr);
  // Gives back the factory's reference while m still keeps the module's code loaded.
  static_cast<IClassFactory*>(out)->Release();
}

TEST_F(AddIns, CreationErrorsThroughTheRegistry) {
  CLSID c{};
  // Nothing is registered in this test, so the ProgID lookup fails first and the class lookup
  // next. The two have different error codes.
  EXPECT_EQ(com_clsid_from_progid("nothing.MkAddIn.1", &c), CO_E_CLASSSTRING);
  void* out = nullptr;
  GUID g = guid_literal(addin("bom").clsid);
  EXPECT_EQ(com_create_instance(g, nullptr, IID_IHostAddIn, &out), REGDB_E_CLASSNOTREG);
  // This single value is enough for the class to be found, which moves the failure from the
  // registry lookup to loading the named file.
  sys::reg_write_string(HKEY_CLASSES_ROOT, std::string("CLSID\\") + addin("bom").clsid +
                        "\\InprocServer32", "", dir_ + "/missing.so");
  EXPECT_EQ(com_create_instance(g, nullptr, IID_IHostAddIn, &out), CO_E_DLLNOTFOUND);
  EXPECT_EQ(out, nullptr);
}

// A host with one add-in created by ProgID through the registry.
class Connected : public ConfigDirTest {
 protected:
  // Goes the whole way from ProgID to CLSID to object, so a wrong registry entry fails here and
  // not in a later check. ASSERT macros need a function returning void; connect() and
  // register_commands() return values and so use EXPECT.
  void load(const std::string& name) {
    const AddIn& a = addin(name);
    ASSERT_EQ(com_register_module(module_path(name)), S_OK);
    CLSID clsid{};
    ASSERT_EQ(com_clsid_from_progid(a.prog_id, &clsid), S_OK);
    ASSERT_EQ(clsid, guid_literal(a.clsid));
    ASSERT_EQ(com_create_instance(clsid, nullptr, IID_IHostAddIn, conn.out_void()), S_OK);
    module = sys::Module(module_path(name));  // same module: for DllCanUnloadNow
    // The pointer leads into the module's code and may be called only while module keeps it
    // loaded.
    can_unload = reinterpret_cast<HRESULT (*)()>(module.symbol("DllCanUnloadNow"));
    ASSERT_NE(can_unload, nullptr);
  }
  // The HRESULT and out are the same whether or not the add-in accepts the host; only ok tells the
  // difference. The cookie 7 comes back in the logged host calls and is the one run_method needs
  // later.
  bool connect() {
    LONG out = 0;
    VARIANT_BOOL ok = 0;
    EXPECT_EQ(conn->ConnectAddIn(app.get(), 7, &out, &ok), S_OK);
    EXPECT_EQ(out, 1);
    return ok == VARIANT_TRUE;
  }
  // Empties the log first, so afterwards it holds just the calls of this registration. ok starts
  // at 5, which is neither VARIANT_TRUE (-1) nor 0, so a method that leaves it unset is noticed.
  VARIANT_BOOL register_commands(VARIANT_BOOL first_time) {
    app->log->lines.clear();
    VARIANT_BOOL ok = 5;
    EXPECT_EQ(conn->RegisterCommands(first_time, &ok), S_OK);
    return ok;
  }
  // The order matters: the add-in disconnects while the host still exists, the host drops the
  // add-in's objects, then the last references go, and only after that is the module's handle
  // given up. Releasing an object after its module was unloaded would run code that is gone. conn
  // may already be null, since several tests reset it themselves.
  void TearDown() override {
    if (conn) conn->DisconnectAddIn(0);
    app->release_addins();
    conn.reset();
    app.reset();
    module = sys::Module();
    com_free_unused_libraries();
    ConfigDirTest::TearDown();
  }
  // adopt takes over the reference that host_app_create returns. Tests that loop over add-ins
  // replace the object each time, to start with an empty log and untouched menus.
  ComPtr<host::HostApp> app = ComPtr<host::HostApp>::adopt(host::host_app_create());
  ComPtr<IHostAddIn> conn;
  // C++ destroys members in reverse order of declaration, which would drop module before conn.
  // TearDown therefore has to release conn explicitly.
  sys::Module module;
  HRESULT (*can_unload)() = nullptr;
};

// Builds the expected log of an add-in that puts its command under File\Export. export_at is the
// position given for the Export pop-up, with -1 for appending, and find_from is where the later
// search for it starts. On a fresh host both are 7, one past "Save All" at 6.
std::vector<std::string> export_steps(const AddIn& a, const char* text, const char* tip,
                                      const char* menu, LONG export_at, LONG find_from,
                                      bool button) {
  std::vector<std::string> s = {std::string("AddCommand(\"") + a.command + "\", \"" + a.update +
                                "\", \"" + text + "\", \"" + tip + "\", 7, 0)"};
  // The button comes straight after the command and before the menu steps, so it shifts the later
  // lines by one: 7 lines without it, 8 with it.
  if (button) s.push_back("AddToolbarButton(\"Standard\", -1, 0, 7, 0)");
  s.push_back("AddMenuItem(\"&File\", 0, 1, 7, 0)");
  s.push_back("FindMenuItem(\"File\\Save All\", 6, 0)");
  s.push_back("AddMenuItem(\"File\\Export\", " + std::to_string(export_at) + ", 1, 7, 0)");
  s.push_back("FindMenuItem(\"File\\Export\", " + std::to_string(find_from) + ", 1)");
  // The separator is inserted at the place where Export was found, which moves Export one further
  // down. After an append that place is 10, because the File menu without "Save All" holds ten
  // entries, 0 to 9. A change to the host's default File menu changes this number too.
  s.push_back("AddMenuItem(\"File\", " + std::to_string(export_at < 0 ? 10 : export_at) +
              ", 2, 7, 0)");
  s.push_back(std::string("AddMenuItem(\"") + menu + "\", -1, 0, 7, 0)");
  return s;
}

// The entry is added first and then looked up, and the separator goes in afterwards at position 1
// of Tools. This gives 5 lines with the button and 4 without, the counts used in the failure
// table.
std::vector<std::string> simlink_steps(bool button) {
  std::vector<std::string> s = {
      "AddCommand(\"SIMLINKCOMMANDMETHOD\", \"simlinkUpdateCommandMethod\", \"Start simlink to "
      "simulate the current schematic\", \"Start simulation (simlink)\", 7, 0)"};
  if (button) s.push_back("AddToolbarButton(\"Standard\", -1, 0, 7, 0)");
  s.push_back("AddMenuItem(\"Tools\\Simulate (simlink)\", -1, 0, 7, 0)");
  s.push_back("FindMenuItem(\"Tools\\Simulate (simlink)\", 0, 0)");
  s.push_back("AddMenuItem(\"Tools\", 1, 2, 7, 0)");
  return s;
}

// First-time registration on a fresh host: "Save All" stands at 6, so
// File\Export goes to 7 and the separator before it.
std::vector<std::string> expected_first_time(const std::string& name) {
  // Throws for an unknown name before any comparison, so the last return can only be reached by a
  // name in the table.
  const AddIn& a = addin(name);
  if (name == "oldsheetin")
    return {"RegisterImportType(\"oldsheetinCommandMethod\", \"Old format Morvisk files "
            "(*.sch)\", \"*.SCH\", 7, 0)"};
  if (name == "oldsheetout")
    return {"RegisterExportType(\"oldsheetoutCommandMethod\", \"Old format Morvisk files "
            "(*.sch)\", \"*.SCH\", 7, 0)"};
  // simlink has its own list because its command goes under Tools, not File\Export.
  if (name == "simlink") return simlink_steps(true);
  if (name == "dxfexport")
    return export_steps(a, "Export the schematic to DXF", "Export to DXF",
                        "File\\Export\\&DXF Format", 7, 7, false);
  if (name == "xreflist")
    return export_steps(a, "Create a cross reference file", "Cross reference file",
                        "File\\Export\\&Cross reference list", 7, 7, false);
  if (name == "bom")
    return export_steps(a, "Create a Bill of material", "Bill of material",
                        "File\\Export\\&Bill Of Materials (BOM)", 7, 7, false);
  if (name == "pinreport")
    return export_steps(a, "Create a pinreport from the current schematic.", "Create Pin List",
                        "File\\Export\\&Pin List", 7, 7, false);
  // Reached by netexport, the one File\Export add-in that expects a toolbar button. xreflist, bom
  // and pinreport announce themselves with toolbar bitmaps or -1 but add no button.
  return export_steps(a, "Creates a component file and netlist file for Stravelin",
                      "Stravelin netlist", "File\\Export\\&Stravelin Netlist", 7, 7, true);
}

TEST_F(Connected, EveryAddInLoadsThroughTheRegistryAndRegistersItsCommand) {
  for (const AddIn& a : kAddIns) {
    SCOPED_TRACE(a.name);
    // A new host for each row, so menus and log lines of the previous add-in cannot reach this
    // one.
    app = ComPtr<host::HostApp>::adopt(host::host_app_create());
    load(a.name);
    EXPECT_EQ(register_commands(VARIANT_TRUE), 0);  // not connected yet: no call
    EXPECT_TRUE(app->log->lines.empty());
    app->log->lines.clear();
    ASSERT_TRUE(connect());
    // simlink's container finds no bridge control registered and says so.
    bool simlink = std::string(a.name) == "simlink";
    ASSERT_EQ(app->log->lines.size(), simlink ? 2u : 1u);
    EXPECT_EQ(app->log->lines[0], a.announce);
    if (simlink) {
      EXPECT_EQ(app->log->lines[1],
                "HostMessageBox(\"The ddebridge ActiveX was not registerd\", 0x1030)");
    }
    app->log->lines.resize(1);
    // The module must refuse to unload while the connection object and the objects held by the
    // host are alive.
    EXPECT_EQ(can_unload(), S_FALSE);
    EXPECT_EQ(register_commands(VARIANT_TRUE), VARIANT_TRUE);
    EXPECT_EQ(app->log->lines, expected_first_time(a.name));

    conn->DisconnectAddIn(0);
    EXPECT_EQ(register_commands(VARIANT_TRUE), 0);  // disconnected: no call
    EXPECT_TRUE(app->log->lines.empty());
    EXPECT_EQ(can_unload(), S_FALSE);  // the host still holds the command object
    // Both steps are needed before the module agrees to unload: the host lets go of the command
    // object, then the test lets go of the connection object.
    app->release_addins();
    conn.reset();
    EXPECT_EQ(can_unload(), S_OK);
    // Drops the test's own handle. can_unload must not be called from here until the next load()
    // has set it again.
    module = sys::Module();
    EXPECT_EQ(com_free_unused_libraries(), 0);
  }
}

TEST_F(Connected, ConnectWithoutHostApplicationFails) {
  load("bom");
  auto design = std::make_shared<host::Design>();
  // A real host object of the wrong kind: it can be passed to ConnectAddIn but is not the
  // application.
  ComPtr<IHostDesign> not_an_app =
      ComPtr<IHostDesign>::adopt(host::make_design(design, app->log));
  LONG out = 0;
  VARIANT_BOOL ok = 5;
  // The refusal shows only in ok, which goes from 5 to 0, while the call itself still answers S_OK
  // and out is 1 as on success.
  EXPECT_EQ(conn->ConnectAddIn(not_an_app.get(), 7, &out, &ok), S_OK);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(register_commands(VARIANT_TRUE), 0);
  EXPECT_TRUE(app->log->lines.empty());
  EXPECT_EQ(can_unload(), S_FALSE);  // the connection object is alive
  conn.reset();
  EXPECT_EQ(can_unload(), S_OK);
}

// One failing host call and the result expected from it. VARIANT_BOOL values are written as
// numbers in the table: -1 is true, 0 is false.
struct FailureCase {
  const char* name;
  const char* failing;  // host method that answers failure
  int nth;              // which call of it (0: every one)
  VARIANT_BOOL first_time;
  VARIANT_BOOL ok;
  size_t calls;  // how many host calls were made
};

TEST_F(Connected, RegistrationStopsAtAFailedStepExceptTheButton) {
  // calls includes the failing call itself. For the second AddMenuItem of bom these are
  // AddCommand, "&File", the search for "Save All" and "File\Export", which makes 4. A failing
  // button is different: netexport still makes all 8 calls, yet the overall answer is 0.
  const FailureCase cases[] = {
      {"bom", "AddCommand", 1, -1, 0, 1},
      {"bom", "AddMenuItem", 1, -1, 0, 2},       // "&File"
      {"bom", "AddMenuItem", 2, -1, 0, 4},       // "File\Export"
      {"bom", "AddMenuItem", 4, -1, 0, 7},       // the command entry
      {"netexport", "", 0, 0, -1, 7},            // not first time: no button
      {"netexport", "AddToolbarButton", 1, -1, 0, 8},  // every menu step still made
      {"simlink", "AddToolbarButton", 1, -1, 0, 5},
      {"simlink", "AddMenuItem", 2, -1, 0, 5},   // the separator
      {"simlink", "", 0, 0, -1, 4},
      {"oldsheetin", "RegisterImportType", 1, -1, 0, 1},
      {"oldsheetout", "RegisterExportType", 1, -1, 0, 1},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.failing + " " + std::to_string(c.nth));
    app = ComPtr<host::HostApp>::adopt(host::host_app_create());
    load(c.name);
    // An empty name means that no failure is planted; those rows test a registration that is not
    // the first. The failure has to be set before the commands are registered.
    if (*c.failing) app->fail(c.failing, c.nth);
    ASSERT_TRUE(connect());
    EXPECT_EQ(register_commands(c.first_time), c.ok);
    EXPECT_EQ(app->log->lines.size(), c.calls);
    if (!c.first_time) {
      for (const std::string& line : app->log->lines)
        EXPECT_EQ(line.find("AddToolbarButton"), std::string::npos);
    }
    // Released in each turn because the next one replaces app and fills conn again; TearDown
    // cleans up only after the last.
    conn->DisconnectAddIn(0);
    app->release_addins();
    conn.reset();
  }
}

TEST_F(Connected, MenuWithoutSaveAllAppendsExportAndSearchesFromZero) {
  load("dxfexport");
  auto& file = app->menu[0].items;
  // Has to happen before registration, which looks for this entry. The entries after it move up by
  // one.
  file.erase(file.begin() + 6);  // "Save All"
  ASSERT_TRUE(connect());
  EXPECT_EQ(register_commands(VARIANT_TRUE), VARIANT_TRUE);
  // With nothing found, Export is appended (-1) and its search starts at 0 instead of 7.
  EXPECT_EQ(app->log->lines,
            export_steps(addin("dxfexport"), "Export the schematic to DXF", "Export to DXF",
                         "File\\Export\\&DXF Format", -1, 0, false));
  std::vector<std::string> menu = app->menu_lines();
  // The separator stands where the Export pop-up was found, just before it.
  auto it = std::find(menu.begin(), menu.end(), "&File\\-");
  ASSERT_NE(menu.end(), it);
  // The top-level menus still end with Help, so nothing was appended beside them.
  EXPECT_EQ(menu.back().substr(0, 5), "&Help");
  EXPECT_NE(std::find(menu.begin(), menu.end(),
                      "&File\\Export\\&DXF Format -> dxfexportCommandMethod"),
            menu.end());
  // Checks the neighbour as well as the presence: the line directly before the new command must be
  // the separator.
  EXPECT_EQ(*(std::find(menu.begin(), menu.end(),
                        "&File\\Export\\&DXF Format -> dxfexportCommandMethod") - 1),
            "&File\\-");
}

TEST_F(Connected, HostInvokesUpdateMethodByName) {
  // The rows show what each add-in asks for. bom needs a design with a part, netexport a part and
  // a net, while dxfexport is content with an empty design. The spellings in other capitals show
  // that names are matched without regard to case.
  struct Case {
    const char* name;
    const char* update;  // as the host spells it
    int parts;
    int nets;
    bool design;
    LONG expected;
  } cases[] = {
      {"bom", "BomUpdateCommandMethod", 0, 0, false, 1},
      {"bom", "bomupdatecommandmethod", 0, 0, true, 1},
      {"bom", "BomUpdateCommandMethod", 1, 0, true, 0},
      {"netexport", "netexportUpdateCommandMethod", 1, 0, true, 1},
      {"netexport", "netexportUpdateCommandMethod", 1, 1, true, 0},
      {"dxfexport", "DXFEXPORTUPDATECOMMANDMETHOD", 0, 0, true, 0},
      {"dxfexport", "dxfexportUpdateCommandMethod", 0, 0, false, 1},
      {"pinreport", "pinreportUpdateCommandMethod", 2, 0, true, 0},
      {"simlink", "simlinkUpdateCommandMethod", 1, 1, true, 1},  // no control yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.parts));
    app = ComPtr<host::HostApp>::adopt(host::host_app_create());
    load(c.name);
    // Without a design of its own the host keeps the state it was created in, which is a different
    // case from a design with no parts.
    if (c.design) {
      app->design = std::make_shared<host::Design>();
      for (int i = 0; i < c.parts; ++i) app->design->parts.push_back({"R" + std::to_string(i)});
      for (int i = 0; i < c.nets; ++i) app->design->nets.push_back({"N" + std::to_string(i)});
    }
    ASSERT_TRUE(connect());
    // 77 is no expected answer, so a method that never writes its result cannot pass.
    LONG data = 77;
    EXPECT_EQ(app->run_method(7, c.update, &data), S_OK);
    EXPECT_EQ(data, c.expected);
    conn->DisconnectAddIn(0);
    app->release_addins();
    conn.reset();
  }
}

TEST_F(Connected, SimlinkWithoutADesignAnswersFailureSilently) {
  load("simlink");
  ASSERT_TRUE(connect());
  // Needed because connecting simlink already logs a message box about its bridge control, which
  // the check below would find.
  app->log->lines.clear();
  LONG data = 0;
  EXPECT_EQ(app->run_method(7, "SIMLINKCOMMANDMETHOD", &data), S_OK);
  // The method's failure comes back in data while the call itself succeeds. An unknown name,
  // tested last, fails the call instead.
  EXPECT_EQ(data, -1);
  for (const std::string& line : app->log->lines)
    EXPECT_EQ(line.find("HostMessageBox"), std::string::npos) << line;
  EXPECT_EQ(app->run_method(7, "simlinkNoSuchMethod", &data), DISP_E_UNKNOWNNAME);
}

}  // namespace
