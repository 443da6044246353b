/*
 * Checks the COM layer from plain values up to objects: GUID text, counted strings and their
 * conversions, variants that own strings and arrays, then calls by name and reference counting.
 * The last two tests share Adder, a small dispatch object made through a class factory. Lock
 * counts are compared with a value taken at the start of the test, because the module counter is
 * global to the process.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/com/bstr.h"
#include "platform/com/class_factory.h"
#include "platform/com/com_types.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

namespace {

TEST(Guid, RoundTripAndRejects) {
  GUID g{};
  ASSERT_TRUE(guid_from_string("{07c6f6e1-b1b0-11d1-bc82-0000e8a3e5b9}", &g));
  EXPECT_EQ(g.data1, 0x07C6F6E1u);
  EXPECT_EQ(g.data4[7], 0xB9);
  EXPECT_EQ(guid_to_string(g), "{07C6F6E1-B1B0-11D1-BC82-0000E8A3E5B9}");
  EXPECT_EQ(g, guid_literal("07C6F6E1-B1B0-11D1-BC82-0000E8A3E5B9"));
  // The rejected texts are an empty one, one digit too few, a non-hex digit, a text without braces
  // and a plus sign for the first dash. The one ending in xx has the same 38 characters as the
  // braced form, so a check of the length alone would accept it.
  const char* bad[] = {"", "{07C6F6E1-B1B0-11D1-BC82-0000E8A3E5B}",
                       "{07C6F6E1-B1B0-11D1-BC82-0000E8A3E5BX}",
                       "07C6F6E1-B1B0-11D1-BC82-0000E8A3E5B9xx",
                       "{07C6F6E1+B1B0-11D1-BC82-0000E8A3E5B9}"};
  for (const char* text : bad) EXPECT_FALSE(guid_from_string(text, &g)) << text;
}

TEST(Bstr, LengthPrefixAndEmbeddedZero) {
  const OLECHAR text[] = {u'a', 0, u'b'};
  // The length is passed in, since a search for the terminator would stop after the first
  // character.
  BStr b(SysAllocStringLen(text, 3));
  EXPECT_EQ(SysStringLen(b.get()), 3u);
  // Index 3 is the terminator behind the three counted characters.
  EXPECT_EQ(b.get()[3], 0);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(ansi_from_bstr(nullptr), "");
}

// 8-bit text is the ANSI code page: every byte has one character, and a
// character without a byte comes back as '?'.
TEST(Bstr, AnsiConversionBothWays) {
  struct Row {
    std::string ansi;
    std::u16string wide;
  } rows[] = {
      {"R1 10k", u"R1 10k"},
      {"\x80", u"\u20AC"},        // euro sign
      {"\xB5" "F", u"\u00B5F"},   // micro sign
      {"\x81", u"\u0081"},        // undefined byte keeps its control character
      {"\x9C", u"\u0153"},
  };
  for (const Row& r : rows) {
    BStr b(r.ansi);
    EXPECT_EQ(u16_from_bstr(b.get()), r.wide) << r.ansi;
    EXPECT_EQ(b.ansi(), r.ansi);
  }
  // The second character is a surrogate pair in UTF-16 but gives one question mark, so four code
  // units become three bytes.
  EXPECT_EQ(ansi_from_u16(u"\u4E2D\U0001F600x"), "??x");
}

TEST(Bstr, Utf8ConversionBothWays) {
  std::string utf8 = "\xC2\xB5" "F \xE2\x82\xAC \xF0\x9F\x98\x80";
  std::u16string wide = u16_from_utf8(utf8);
  EXPECT_EQ(wide, u"\u00B5F \u20AC \U0001F600");
  EXPECT_EQ(utf8_from_u16(wide), utf8);
  // Malformed bytes become the replacement character, one each.
  EXPECT_EQ(u16_from_utf8("a\xFF\xC2"), u"a\uFFFD\uFFFD");
}

TEST(Variant, CopyDuplicatesBstrAndArray) {
  VARIANT a, b;
  // Both variants are initialised first, because VariantCopy clears its destination and would
  // otherwise act on garbage.
  VariantInit(&a);
  VariantInit(&b);
  a.vt = VT_BSTR;
  a.bstrVal = bstr_from_ansi("GND");
  ASSERT_EQ(VariantCopy(&b, &a), S_OK);
  // Different pointers show a real copy, so each variant can be cleared on its own.
  EXPECT_NE(a.bstrVal, b.bstrVal);
  EXPECT_EQ(ansi_from_bstr(b.bstrVal), "GND");
  VariantClear(&a);

  // Point list: a vector of 32-bit integers x0, y0, x1, y1.
  SAFEARRAY* pts = SafeArrayCreateVector(VT_I4, 0, 4);
  ASSERT_NE(pts, nullptr);
  for (LONG i = 0; i < 4; ++i) {
    LONG v = 100 * (i + 1);
    ASSERT_EQ(SafeArrayPutElement(pts, &i, &v), S_OK);
  }
  // Four elements from bound 0 end at index 3, so 4 is the first index out of range.
  LONG past = 4;
  LONG v = 0;
  EXPECT_EQ(SafeArrayPutElement(pts, &past, &v), DISP_E_BADINDEX);
  a.vt = VT_ARRAY | VT_I4;
  a.parray = pts;
  ASSERT_EQ(VariantCopy(&b, &a), S_OK);  // replaces the BSTR, which is freed
  // Clearing the source destroys pts, so the reads below succeed only if b has an array of its
  // own.
  VariantClear(&a);
  LONG lo = -1, hi = -1;
  SafeArrayGetLBound(b.parray, 1, &lo);
  SafeArrayGetUBound(b.parray, 1, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 3);
  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(b.parray, &data), S_OK);
  // The loop stored 100, 200, 300 and 400.
  EXPECT_EQ(static_cast<LONG*>(data)[3], 400);
  EXPECT_TRUE(FAILED(SafeArrayDestroy(b.parray)));  // locked while accessed
  SafeArrayUnaccessData(b.parray);
  EXPECT_EQ(VariantClear(&b), S_OK);
  EXPECT_EQ(SafeArrayCreateVector(VT_R8, 0, 1), nullptr);
}

// A dispatch object with two methods taking a long*.
class Adder : public DispatchObject<IDispatch> {
 public:
  // The output is nulled before the interface check, so a refused caller never keeps an old
  // pointer. A successful caller gets a reference it must release.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }

 protected:
  std::span<const DispMember> members() const override {
    static const DispMember table[] = {{"AddOneMethod", 1}, {"AddTwoMethod", 2}};
    return table;
  }
  HRESULT InvokeMember(DISPID id, uint16_t, DISPPARAMS* params, VARIANT*) override {
    LONG* data = disp_arg_long_ref(params, 0);
    if (!data) return DISP_E_TYPEMISMATCH;
    // The id is also the amount added, so other ids are turned away before the addition.
    if (id != 1 && id != 2) return DISP_E_MEMBERNOTFOUND;
    *data += id;
    return S_OK;
  }
};

TEST(Dispatch, NamesWithoutCaseAndUnknownName) {
  ComPtr<IClassFactory> factory(new ClassFactory<Adder>());
  ComPtr<IDispatch> obj;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, obj.out_void()), S_OK);
  LONG data = 10;
  EXPECT_EQ(disp_call_long_ref(obj.get(), "addonemethod", &data), S_OK);
  EXPECT_EQ(disp_call_long_ref(obj.get(), "ADDTWOMETHOD", &data), S_OK);
  // 10 plus 1 plus 2; the failed call below must leave it there.
  EXPECT_EQ(data, 13);
  EXPECT_EQ(disp_call_long_ref(obj.get(), "AddThreeMethod", &data), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(data, 13);
  EXPECT_FALSE(disp_name_equal(u"AddOne", "AddOneMethod"));
}

TEST(ClassFactory, ErrorsAndModuleLocks) {
  int32_t base = com_module_lock_count();
  IClassFactory* raw = new ClassFactory<Adder>();
  raw->AddRef();  // the module's cached reference: no lock
  EXPECT_EQ(com_module_lock_count(), base);
  ComPtr<IClassFactory> outside(raw);  // a caller's reference locks the module
  EXPECT_EQ(com_module_lock_count(), base + 1);
  // Starts as a non-null value, so the null checks below prove that the failing calls wrote to it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(raw->CreateInstance(reinterpret_cast<IUnknown*>(raw), IID_IUnknown, &out),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(raw->CreateInstance(nullptr, IID_IClassFactory, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(raw->CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
  {
    ComPtr<IDispatch> obj;
    ASSERT_EQ(raw->CreateInstance(nullptr, IID_IDispatch, obj.out_void()), S_OK);
    EXPECT_EQ(com_module_lock_count(), base + 2);  // a live object holds a lock
  }
  // The object above is gone and its lock with it, so this explicit lock brings the count from
  // base + 1 back to base + 2.
  raw->LockServer(1);
  EXPECT_EQ(com_module_lock_count(), base + 2);
  raw->LockServer(0);
  outside.reset();
  EXPECT_EQ(com_module_lock_count(), base);
  // Gives up the reference taken at the top; raw must not be used afterwards.
  raw->Release();
}

}  // namespace
