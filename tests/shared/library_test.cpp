/*
 * Tests the array search, distance, string resource and object cloning helpers. The resource test
 * builds an add-in module with its own string table, makes it current through a scope object and
 * shows that the library's strings can be found there only after AttachKTDLL. The cloning test
 * sends a serializable object through an archive and compares the copy with the source.
 */
#include <gtest/gtest.h>

#include "shared/library.h"

#include <string>
#include <vector>

namespace {

TEST(ArrayUtilities, FindTheLastEqualElement) {
  std::vector<BYTE> bytes = {1, 9, 7, 3, 4, 7};
  // 7 stands at 2 and 5; the later index is returned.
  EXPECT_EQ(FindElementInArray(BYTE{7}, bytes), 5);
  EXPECT_EQ(FindElementInArray(BYTE{8}, bytes), -1);
  EXPECT_TRUE(ElementInArray(BYTE{9}, bytes));
  std::vector<std::string> texts = {"ABC", "x"};
  EXPECT_FALSE(ElementInArray(std::string("abc"), texts));
  EXPECT_EQ(FindElementInArray(std::string("x"), texts), 1);
  EXPECT_FALSE(ElementInArray(DWORD{1}, std::vector<DWORD>{}));
  EXPECT_DOUBLE_EQ(Distance(CPoint(0, 0), CPoint(3, 4)), 5.0);
  // Far corners of the 32-bit range: no overflow in the squared distance.
  EXPECT_DOUBLE_EQ(sqrDistance(CPoint(INT32_MIN, INT32_MIN), CPoint(INT32_MAX, INT32_MAX)),
                   2.0 * sqr(4294967295.0));
}

TEST(Resources, AnAddInFindsTheLibraryStringsOnlyAfterAttaching) {
  std::string text;
  ASSERT_TRUE(sys::app_module_state().load_string(55, &text));  // the program's chain
  EXPECT_EQ(text, "Failed to load the requested AddIn file %s");
  sys::ResourceTable own{"addin", {{55, "the add-in's own 55"}}};
  sys::ModuleState addin(&own);
  // The scope keeps the add-in current until the test ends. The failing lookup of 50 has to come
  // before AttachKTDLL, which makes it succeed.
  sys::ModuleStateScope scope(addin);
  EXPECT_FALSE(sys::current_module_state().load_string(50, &text));
  AttachKTDLL();
  ASSERT_TRUE(sys::current_module_state().load_string(50, &text));
  EXPECT_EQ(text, "An empty %s is not allowed. Please enter a valid %s.");
  ASSERT_TRUE(sys::current_module_state().load_string(55, &text));
  EXPECT_EQ(text, "the add-in's own 55");  // a module's own table comes first
  EXPECT_EQ(KTLoadString(23), "Modify PCB Design");
}

class Sample : public CObject {
  SV_DECLARE_SERIAL(Sample)
 public:
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << number << text;
    } else {
      ar >> number >> text;
    }
  }
  int32_t number = 0;
  std::string text;
};
SV_IMPLEMENT_SERIAL(Sample, CObject, 100)

class NotCreatable : public CObject {};

TEST(CloneObject, CopiesThroughTheArchive) {
  Sample s;
  s.number = -7;
  s.text = std::string(300, 'z');  // the long string form
  CObject* c = CloneObject(&s);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c, &s);
  auto* copy = dynamic_cast<Sample*>(c);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->number, -7);
  EXPECT_EQ(copy->text, s.text);
  delete c;
  // This class lacks the serial macros that let an archive create an object, and cloning it gives
  // null.
  NotCreatable n;
  EXPECT_EQ(CloneObject(&n), nullptr);
}

}  // namespace
