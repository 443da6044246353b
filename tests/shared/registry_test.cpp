/*
 * Checks the registry wrappers: CRegistry for numbers and strings under a base key, the free
 * helpers for single values and add-in registration, and CNewRegistry for lists and typed values.
 * Several tests prepare or inspect the store through the lower sys::reg_ calls, so that a wrapper
 * is not checked only against itself. They count on a registry that holds nothing from other
 * tests, since some expect a key or value to be missing at first.
 */
#include "shared/registry.h"

#include <string>
#include <vector>

#include "platform/sys/config.h"
#include "platform/sys/message_box.h"
#include "tests/platform/temp_home.h"

namespace {

// Must end in a backslash: the tests append a section name to it directly.
const char* const kBase = "Software\\Korvanti Technology BV\\Stravelin\\5.5\\";

using KtRegistry = TempHome;

// Reading a missing value stores the default and returns it, so the second read gives 103 although
// its default is 7. CreatedKey speaks of the latest call alone and goes back to false when the
// value was found.
TEST_F(KtRegistry, ReadsCreateMissingValuesWithTheirDefaults) {
  CRegistry reg(kBase);
  EXPECT_EQ(reg.GetNumberFromReg("Settings", "Toolbar version", 103), 103u);
  EXPECT_TRUE(reg.CreatedKey());
  EXPECT_EQ(reg.GetNumberFromReg("Settings", "Toolbar version", 7), 103u);
  EXPECT_FALSE(reg.CreatedKey());
  EXPECT_STREQ(reg.GetStringFromReg("\\Settings", "Units", "mil"), "mil");  // key exists, value new
  EXPECT_TRUE(reg.CreatedKey());
  EXPECT_STREQ(reg.GetStringFromReg("Settings", "Units", "mm"), "mil");
  EXPECT_FALSE(reg.CreatedKey());
  // rfind picks the last key entry of the dump, leaving out the keys above it.
  EXPECT_EQ(sys::reg_dump(HKEY_CURRENT_USER).substr(sys::reg_dump(HKEY_CURRENT_USER).rfind("key")),
            "key \"Software\\Korvanti Technology BV\\Stravelin\\5.5\\Settings\"\n"
            "  num \"Toolbar version\" 103\n"
            "  str \"Units\" \"mil\"\n");
}

TEST_F(KtRegistry, ValueWrittenIsReadBackThroughAnotherCase) {
  CRegistry writer(kBase);
  writer.SetStringInReg("Files", "Last", "C:\\work\\board.ddf");
  EXPECT_TRUE(writer.CreatedKey());  // missing key: made by the creating read
  writer.SetNumberInReg("Files", "Count", 4);
  CRegistry reader("software\\Korvanti technology BV\\STRAVELIN\\5.5\\");
  EXPECT_STREQ(reader.GetStringFromReg("files", "LAST", "x"), "C:\\work\\board.ddf");
  EXPECT_EQ(reader.GetNumberFromReg("FILES", "count", 0), 4u);
  EXPECT_FALSE(reader.CreatedKey());
  // The number read in between leaves the string buffer as it was, and a copy carries the buffer
  // along.
  CRegistry copy = reader;
  EXPECT_STREQ(copy.m_szBuffer, "C:\\work\\board.ddf");
}

TEST_F(KtRegistry, OverLongValueIsRefusedAndKept) {
  const std::string longText(700, 'L');
  ASSERT_EQ(sys::reg_write_string(HKEY_CURRENT_USER, std::string(kBase) + "Settings", "Path", longText),
            sys::REG_OK);
  CRegistry reg(kBase);
  // The caller gets the default, but unlike for a missing value it is not stored, or the long text
  // would be lost.
  EXPECT_STREQ(reg.GetStringFromReg("Settings", "Path", "default"), "default");
  EXPECT_TRUE(reg.ValueDidNotFit());
  EXPECT_FALSE(reg.CreatedKey());
  std::string kept;
  ASSERT_EQ(sys::reg_read_string(HKEY_CURRENT_USER, std::string(kBase) + "Settings", "Path", &kept),
            sys::REG_OK);
  EXPECT_EQ(kept, longText);
  // 511 characters still fit, with the terminator.
  const std::string fits(511, 'f');
  reg.SetStringInReg("Settings", "Path", fits.c_str());
  EXPECT_EQ(std::string(reg.GetStringFromReg("Settings", "Path", "default")), fits);
  EXPECT_FALSE(reg.ValueDidNotFit());
}

TEST_F(KtRegistry, KeyFormingEnumerationAndRemoval) {
  CRegistry reg(kBase);
  EXPECT_EQ(reg.FormSubKey("\\Bars"), reg.FormSubKey("Bars"));
  reg.SetSubKey("");
  EXPECT_EQ(reg.m_strBaseKey, "\\");
  reg.SetSubKey(kBase);
  std::vector<std::string> names = {"stale"};
  // -1 means the base key does not exist; names is emptied even then.
  EXPECT_EQ(reg.GetSubKeysArray(names), -1);
  EXPECT_TRUE(names.empty());
  reg.SetStringInReg("", "b", "1");
  reg.SetStringInReg("", "a", "2");
  // The result is the highest index, 1 for two names, and not their count. The names are those of
  // values, in the order written.
  EXPECT_EQ(reg.GetSubKeysArray(names), 1);
  EXPECT_EQ(names, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(reg.RemoveValueKey("", "B"), 0);
  EXPECT_EQ(reg.RemoveValueKey("", "b"), sys::REG_NOT_FOUND);
  EXPECT_EQ(reg.RemoveValueKey("Nope", "a"), sys::REG_NOT_FOUND);
}

TEST_F(KtRegistry, KeyValueHelpers) {
  const std::string key = "Software\\Korvanti Technology BV\\Directories";
  EXPECT_FALSE(SetKeyValue(HKEY_CURRENT_USER, key, "/opt/addins/", "AddIns"));  // no key, none made
  EXPECT_EQ(GetKeyValue(HKEY_CURRENT_USER, key, "AddIns"), "");
  ASSERT_EQ(sys::reg_write_string(HKEY_CURRENT_USER, key, "Other", "x"), sys::REG_OK);
  ASSERT_TRUE(SetKeyValue(HKEY_CURRENT_USER, key, "/opt/addins/", "AddIns"));
  EXPECT_EQ(GetKeyValue(HKEY_CURRENT_USER, key, "addins"), "/opt/addins/");
  uint32_t size = 0;
  sys::RegKey k;
  ASSERT_EQ(sys::reg_open_key(HKEY_CURRENT_USER, key, k.out()), sys::REG_OK);
  ASSERT_EQ(sys::reg_query_value(k.get(), "AddIns", nullptr, nullptr, &size), sys::REG_OK);
  // The value is stored with a size of 255 although the path has 12 characters.
  EXPECT_EQ(size, 255u);
  // 255 characters are the most SetKeyValue takes; one more is refused and the old value stays.
  EXPECT_TRUE(SetKeyValue(HKEY_CURRENT_USER, key, std::string(255, 'a'), "Edge"));
  EXPECT_EQ(GetKeyValue(HKEY_CURRENT_USER, key, "Edge"), std::string(255, 'a'));
  EXPECT_FALSE(SetKeyValue(HKEY_CURRENT_USER, key, std::string(256, 'b'), "Edge"));
  EXPECT_EQ(GetKeyValue(HKEY_CURRENT_USER, key, "Edge"), std::string(255, 'a'));  // unchanged
  ASSERT_EQ(sys::reg_write_string(HKEY_CURRENT_USER, key, "Big", std::string(300, 'c')), sys::REG_OK);
  ASSERT_EQ(sys::reg_write_number(HKEY_CURRENT_USER, key, "Num", 5), sys::REG_OK);
  // A value that is too long and one of another type both read as empty, just like a missing one.
  EXPECT_EQ(GetKeyValue(HKEY_CURRENT_USER, key, "Big"), "");
  EXPECT_EQ(GetKeyValue(HKEY_CURRENT_USER, key, "Num"), "");
}

// Writes the two keys the search needs, each in the unnamed value. Returns void because ASSERT_EQ
// leaves the function with a plain return.
void register_server(const std::string& clsid, const std::string& file, const std::string& progId) {
  const std::string k = "CLSID\\" + clsid;
  ASSERT_EQ(sys::reg_write_string(HKEY_CLASSES_ROOT, k + "\\InprocServer32", "", file), sys::REG_OK);
  ASSERT_EQ(sys::reg_write_string(HKEY_CLASSES_ROOT, k + "\\ProgID", "", progId), sys::REG_OK);
}

TEST_F(KtRegistry, FindProgIdsMatchesServerPathsWithoutCase) {
  register_server("{A}", "/opt/AddIns/Bom.so", "Bom.MkAddIn.1");
  // {B} has a server but no ProgID, so its file must stay unmatched.
  sys::reg_write_string(HKEY_CLASSES_ROOT, "CLSID\\{B}\\InprocServer32", "", "/opt/addins/noprog.so");
  register_server("{C}", "/opt/addins/xref.so", "Xref.MkAddIn.1");
  std::vector<std::string> files = {"/opt/addins/bom.so", "/opt/addins/noprog.so",
                                    "/OPT/ADDINS/BOM.SO", "/opt/addins/missing.so"};
  std::vector<std::string> ids;
  FindProgIDsInRegistry(files, ids);
  // One id for each matching file, so the file named twice in different case gives its id twice.
  // Matched files leave the list, the others keep their order.
  EXPECT_EQ(ids, (std::vector<std::string>{"Bom.MkAddIn.1", "Bom.MkAddIn.1"}));
  EXPECT_EQ(files, (std::vector<std::string>{"/opt/addins/noprog.so", "/opt/addins/missing.so"}));
}

std::vector<std::string> boxes;
int32_t record_box(const std::string& text, const std::string&, uint32_t) {
  boxes.push_back(text);
  return sys::IDOK;
}

TEST_F(KtRegistry, RegisterFilesCallsTheModuleAndReportsOneThatDoesNotLoad) {
  const std::string module = sys::program_dir() + "/regtest_module.so";
  const std::string broken = path("broken.so");
  spit(broken, "not a module");
  boxes.clear();
  auto old = sys::set_message_box_handler(record_box);
  // The broken file comes first to show that a failed load does not stop the module after it from
  // being registered.
  RegisterFiles({broken, module});
  sys::set_message_box_handler(old);
  EXPECT_EQ(boxes, std::vector<std::string>{"Failed to load the requested AddIn file " + broken});

  std::vector<std::string> files = {module}, ids;
  FindProgIDsInRegistry(files, ids);
  EXPECT_TRUE(files.empty());
  EXPECT_EQ(ids, std::vector<std::string>{"RegTest.MkAddIn.1"});
}

TEST_F(KtRegistry, NewRegistryGivesBackWhatWasWritten) {
  const char* key = "Software\\Korvanti Technology BV\\Morvisk\\Ref";
  // An empty element, a comma inside an element and an empty list are what a joined string could
  // lose.
  std::vector<std::string> sort = {"RefDes", "", "Value, with comma"}, none;
  {
    CNewRegistry w(0, 0);
    w.DeleteKey(key, 0);
    w.CreateKey(key);
    EXPECT_TRUE(w.Write("Sort", sort));
    EXPECT_TRUE(w.Write("NetSort", none));
    EXPECT_TRUE(w.Write("Save", -2));
    EXPECT_TRUE(w.Write("ClassicPath", "C:\\reports\\"));
    EXPECT_TRUE(w.Write("Old", "gone after the rewrite"));
  }
  {
    CNewRegistry w(0, 0);
    // Deleting before writing is what removes Old; writing the other names again would leave it in
    // place.
    w.DeleteKey(key, 0);
    w.CreateKey(key);
    w.Write("Sort", sort);
    w.Write("NetSort", none);
    w.Write("Save", -2);
    w.Write("ClassicPath", "C:\\reports\\");
  }
  // The second argument 1 makes a reading object: Write returns false, and Open fails for a
  // missing key.
  CNewRegistry r(0, 1);
  ASSERT_TRUE(r.Open(key));
  std::vector<std::string> gotSort = {"x"}, gotNet = {"x"};
  int save = 0;
  std::string classic, old = "keep";
  EXPECT_TRUE(r.Read("Sort", gotSort));
  EXPECT_TRUE(r.Read("NetSort", gotNet));
  EXPECT_TRUE(r.Read("Save", save));
  EXPECT_TRUE(r.Read("ClassicPath", classic));
  EXPECT_FALSE(r.Read("Old", old));
  EXPECT_FALSE(r.Read("Save", classic));  // another type: caller's default stays
  EXPECT_EQ(gotSort, sort);
  EXPECT_TRUE(gotNet.empty());
  EXPECT_EQ(save, -2);
  EXPECT_EQ(classic, "C:\\reports\\");
  EXPECT_EQ(old, "keep");
  EXPECT_FALSE(r.Write("Save", 1));  // a reading object writes nothing
  CNewRegistry missing(0, 1);
  EXPECT_FALSE(missing.Open("Software\\Korvanti Technology BV\\Morvisk\\Bom"));
}

}  // namespace
