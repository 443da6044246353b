// Geometry, sorting, string and conversion functions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shared/geometry.h"
#include "shared/library.h"
#include "shared/paths.h"
#include "shared/sorting.h"
#include "shared/strings.h"

namespace {

// Angles run counterclockwise from the positive x axis and lie between -90 and 270, not -180 and
// 180: (-5, -5) gives 225, while (5, -5) gives -45. The origin has no direction and yields 0.
TEST(Geometry, AnglesAndRotation) {
  struct Case {
    LONG x, y;
    double degrees;
  } cases[] = {{0, 0, 0},    {0, 3, 90},   {0, -3, -90}, {4, 0, 0},     {-4, 0, 180},
               {5, 5, 45},   {-5, -5, 225}, {5, -5, -45}, {-5, 5, 135}, {-3, 4, 126.869897645844}};
  for (const Case& c : cases) EXPECT_NEAR(PointToDegree(c.x, c.y), c.degrees, 1e-9) << c.x << "," << c.y;
  // Just off the diagonals and axes the result stays within -90 .. 270.
  EXPECT_NEAR(PointToDegree(-1000, -999), 224.97, 0.01);
  EXPECT_NEAR(PointToDegree(1, -1000), -89.94, 0.01);

  LONG x = 0, y = 0;
  DegreeToPoint(x, y, 0, 2.5);
  EXPECT_EQ(x, 3);
  DegreeToPoint(x, y, 180, 2.5);
  // Halves are rounded away from zero here, so -2.5 becomes -3; Round, tested further down, turns
  // it into -2.
  EXPECT_EQ(x, -3);
  DegreeToPoint(x, y, 90, 10);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 10);

  struct Turn {
    LONG x, y;
    double angle;
    LONG rx, ry;
  } turns[] = {{1, 0, 90, 0, 1},   {1, 0, 45, 1, 1},    {3, 4, 0, 3, 4},    {3, 4, 180, -3, -4},
               {3, 4, 270, 4, -3}, {3, 4, 360, 3, 4},   {10, 0, -90, 0, -10}};
  for (const Turn& t : turns) {
    // RotatePoint overwrites its arguments, so they are set afresh for each case. Results are
    // rounded: (1, 0) turned by 45 gives 0.707 twice and therefore (1, 1).
    x = t.x, y = t.y;
    RotatePoint(x, y, t.angle);
    EXPECT_EQ(x, t.rx) << t.angle;
    EXPECT_EQ(y, t.ry) << t.angle;
  }
}

TEST(Geometry, PointsLinesAndRectangles) {
  // The root is cut down to a whole number and negative input gives 0. For the largest 32-bit
  // value the answer is 46340, because 46341 squared already exceeds it.
  EXPECT_EQ(sqroot(24), 4);
  EXPECT_EQ(sqroot(25), 5);
  EXPECT_EQ(sqroot(-1), 0);
  EXPECT_EQ(sqroot(1), 1);
  EXPECT_EQ(sqroot(2147483647), 46340);

  CRect r(0, 0, 10, 20);
  // The right and bottom edges belong to the rectangle, unlike the usual Windows convention.
  EXPECT_TRUE(PointInRect(r, CPoint(10, 20)));
  EXPECT_TRUE(PointInRect(r, CPoint(0, 0)));
  EXPECT_FALSE(PointInRect(r, CPoint(11, 5)));
  // The rim counts as inside: 3, 4 lies exactly 5 from the centre.
  EXPECT_TRUE(PointInCircle(CPoint(0, 0), 5, CPoint(3, 4)));
  EXPECT_FALSE(PointInCircle(CPoint(0, 0), 5, CPoint(4, 4)));
  // This tests the side of the endless line through both points, not the stretch between them;
  // (20, 0) passes although it lies beyond the end.
  EXPECT_TRUE(PointInside(CPoint(0, 0), CPoint(10, 0), CPoint(5, 1)));
  EXPECT_TRUE(PointInside(CPoint(0, 0), CPoint(10, 0), CPoint(20, 0)));
  EXPECT_FALSE(PointInside(CPoint(0, 0), CPoint(10, 0), CPoint(5, -1)));
  EXPECT_DOUBLE_EQ(PointToLineDistance(CPoint(5, 7), CPoint(0, 0), CPoint(10, 0)), 7);
  // Two equal points define no line, and the distance is then 0 even though the tested point is
  // elsewhere.
  EXPECT_DOUBLE_EQ(PointToLineDistance(CPoint(5, 7), CPoint(1, 1), CPoint(1, 1)), 0);

  CPoint a(0, 0), b(100, 0);
  EXPECT_TRUE(PointOnLine(a, b, CPoint(50, 3), 3));
  EXPECT_FALSE(PointOnLine(a, b, CPoint(50, 4), 3));
  // Past an end the distance to that end decides: (102, 2) is about 2.83 from b and within 3,
  // while (103, 2) is about 3.61 away.
  EXPECT_TRUE(PointOnLine(a, b, CPoint(102, 2), 3));    // beyond b, within reach of it
  EXPECT_FALSE(PointOnLine(a, b, CPoint(103, 0), 2));   // on the extension, too far
  EXPECT_FALSE(PointOnLine(a, b, CPoint(103, 2), 3));   // inside the box, not near b
  EXPECT_TRUE(PointOnLine(CPoint(0, 0), CPoint(30, 40), CPoint(15, 20), 0));

  EXPECT_EQ(UnionRect(CRect(0, 5, 10, 6), CRect(-3, 8, 2, 30)), CRect(-3, 5, 10, 30));

  // A band 10 wide along the x axis from 0 to 100.
  struct Band {
    CPoint a, b;
    // The full width, so 10 reaches 5 to either side of the line from a to b.
    int width;
    CRect r;
    int hit;
  } bands[] = {
      {{0, 0}, {100, 0}, 10, {40, 2, 50, 20}, TRUE},      // overlaps the upper half
      {{0, 0}, {100, 0}, 10, {40, 6, 50, 20}, FALSE},     // above the band
      {{0, 0}, {100, 0}, 10, {101, -2, 110, 2}, FALSE},   // past the square end
      {{0, 0}, {100, 100}, 10, {60, 0, 100, 30}, FALSE},  // beside a diagonal band
      {{0, 0}, {100, 100}, 10, {45, 45, 55, 55}, TRUE},
      {{50, 50}, {50, 50}, 10, {54, 54, 60, 60}, TRUE},   // a point: a 10 x 10 square
      {{50, 50}, {50, 50}, 10, {56, 50, 60, 60}, FALSE},
      {{0, 0}, {100, 0}, 10, {40, 2, 40, 20}, FALSE},     // empty rectangle
  };
  for (const Band& t : bands)
    EXPECT_EQ(LineRectIntersect(t.a, t.b, t.width, t.r), t.hit)
        << t.r.left << "," << t.r.top << "," << t.r.right << "," << t.r.bottom;
}

struct Num : CObject {
  explicit Num(int v) : value(v) {}
  int value;
};

int by_value(const CObject* a, const CObject* b) {
  return static_cast<const Num*>(a)->value - static_cast<const Num*>(b)->value;
}

// Comparing in place of subtracting avoids overflow when the two values lie far apart.
int int_cmp(const void* a, const void* b) {
  int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  return (x > y) - (x < y);
}

TEST(Sorting, QuicksortsAndDuplicates) {
  std::vector<Num> nums;
  for (int v : {5, 3, 9, 1, 5, 7, 2}) nums.emplace_back(v);
  std::vector<CObject*> objs;
  // Pointers are taken once the vector is complete, because its growth could move the elements.
  for (Num& n : nums) objs.push_back(&n);
  std::vector<CObject*> before = objs;
  QSort(objs, 3, 3, by_value);
  QSort(objs, 4, 2, by_value);
  EXPECT_EQ(objs, before);  // first >= last changes nothing
  // Both indices are inclusive, so the 5 at the front and the 2 at the end stay where they were.
  QSort(objs, 1, 5, by_value);  // only 3 9 1 5 7 sorted
  std::vector<int> got;
  for (CObject* o : objs) got.push_back(static_cast<Num*>(o)->value);
  EXPECT_EQ(got, (std::vector<int>{5, 1, 3, 5, 7, 9, 2}));

  std::vector<std::string> texts = {"pear", "Apple", "fig", "apple", "fig"};
  // The comparison goes by bytes, which puts the capital letter of "Apple" before "apple".
  QSort(texts, 0, 4, [](const std::string& a, const std::string& b) { return a.compare(b); });
  EXPECT_EQ(texts, (std::vector<std::string>{"Apple", "apple", "fig", "fig", "pear"}));

  // The memory sort on sizes around its small-range limit and on many equals.
  for (unsigned n : {0u, 1u, 2u, 8u, 9u, 10u, 100u, 1000u}) {
    std::vector<int> v(n);
    // Gives a repeatable mix from -40 to 56. The pattern repeats after 97 elements, so the larger
    // sizes also contain equal values.
    for (unsigned i = 0; i < n; ++i) v[i] = static_cast<int>((i * 7919u) % 97u) - 40;
    std::vector<int> expect = v;
    std::sort(expect.begin(), expect.end());
    QSort(v.data(), n, sizeof(int), int_cmp);
    EXPECT_EQ(v, expect) << n;
  }
  std::vector<int> same(500, 4);
  QSort(same.data(), 500, sizeof(int), int_cmp);
  EXPECT_EQ(same, std::vector<int>(500, 4));
  int two[2] = {2, 1};
  QSort(two, 2, 0, int_cmp);  // width 0: nothing
  EXPECT_EQ(two[0], 2);

  std::vector<DWORD> d = {3, 1, 3, 2, 1};
  // The first occurrence of a value stays and the order is kept; the strings below show that case
  // counts.
  RemoveDuplicates(d);
  EXPECT_EQ(d, (std::vector<DWORD>{3, 1, 2}));
  std::vector<std::string> s = {"b", "B", "b", "a"};
  RemoveDuplicates(s);
  EXPECT_EQ(s, (std::vector<std::string>{"b", "B", "a"}));
  std::vector<CObject*> o = {objs[0], objs[1], objs[0]};
  RemoveDuplicates(o);
  EXPECT_EQ(o.size(), 2u);
}

TEST(Strings, IncrementsOfTrailingNumbers) {
  struct Case {
    const char* text;
    int64_t step, min, max;
    const char* result;
  } cases[] = {
      {"R12", 1, 0, 999, "R13"},
      {"C-5", 1, -100, 999, "C-4"},
      {"X", 1, 0, 999, "X1"},
      {"999", 1, 0, 999, "999"},
      {"123", 1, 0, 999, "124"},
      {"R5", -10, 0, 999, "R0"},        // below the minimum after the step
      {"R2000", 1, 0, 999, "R999"},     // above the maximum before it
      {"A-", 1, 0, 9, "A-1"},           // a '-' without digits is prefix
      {"N--3", 2, -10, 10, "N--1"},
      // Longer than 64 bits: saturates, then the limits hold it.
      {"U99999999999999999999999", 1, 0, INT64_MAX, "U9223372036854775807"},
      {"U-99999999999999999999999", 1, INT64_MIN, 0, "U-9223372036854775807"},
  };
  // A text without a number counts as 0. The number is brought within the limits both before and
  // after the step: R2000 becomes 999 first and stays there, while R5 with -10 goes to -5 and then
  // to 0.
  for (const Case& c : cases) EXPECT_EQ(StringIncrement(c.text, c.step, c.min, c.max), c.result) << c.text;
  // The sum would pass the largest 64-bit value, so it must stop at the limit and not wrap round
  // to a negative number.
  EXPECT_EQ(NumberIncrement(INT64_MAX - 1, 5, 0, INT64_MAX), INT64_MAX);  // no overflow
  EXPECT_EQ(NumberIncrement(INT64_MIN + 1, -5, INT64_MIN, 0), INT64_MIN);
  EXPECT_EQ(NumberIncrement(5, -5, 0, 10), 0);
  EXPECT_DOUBLE_EQ(Round(2.5), 3);
  // Halves go upwards, as with the floor of x + 0.5: -2.5 gives -2 and -2.6 gives -3.
  EXPECT_DOUBLE_EQ(Round(-2.5), -2);
  EXPECT_DOUBLE_EQ(Round(-2.6), -3);
}

TEST(Strings, WideCharactersAndTexts) {
  unsigned short* w = StringToWideChar("K\xE4se \x80");  // Windows-1252: a-umlaut, euro
  EXPECT_EQ(w[0], 'K');
  EXPECT_EQ(w[1], 0xE4);
  EXPECT_EQ(w[5], 0x20AC);
  EXPECT_EQ(w[6], 0);
  EXPECT_EQ(WideCharToString(w), "K\xE4se \x80");
  // The text comes from new[] and belongs to the caller.
  delete[] w;
  // 'a' + combining diaeresis composes; a lone combining mark is dropped;
  // a character without a byte becomes '?'.
  const unsigned short composed[] = {'a', 0x0308, 'b', 0x0301, 0x4E2D, 0};
  // The literal is split because b is a hexadecimal digit and would otherwise be read as part of
  // the escape.
  EXPECT_EQ(WideCharToString(composed), "\xE4" "b?");
  EXPECT_EQ(WideCharToString(nullptr), "");

  CFileException fe(CFileException::generic, ENOENT, "/x/y.log");
  EXPECT_EQ(GetExceptionString(&fe), "'/x/y.log': No such file or directory");
  std::runtime_error long_error(std::string(300, 'e'));
  // Of the 300 characters, 255 remain; longer texts are cut without an error.
  EXPECT_EQ(GetExceptionString(&long_error).size(), 255u);
  EXPECT_EQ(GetResourceString(GetLibraryInstance(), 54), "An empty project name has been specified.");
  EXPECT_EQ(GetResourceString(GetLibraryInstance(), 9999), "");
}

TEST(Conversions, VariantsAndMaps) {
  BYTE data[] = {1, 2, 250};
  VARIANT v;
  ByteArrayToVariant(data, 3, &v);
  EXPECT_EQ(v.vt, VT_ARRAY | VT_UI1);
  BYTE* out = nullptr;
  // Returns the number of bytes and hands over a new[] buffer, which the caller releases
  // separately from the variant.
  ASSERT_EQ(VariantToByteArray(v, out), 3);
  EXPECT_EQ(std::memcmp(out, data, 3), 0);
  delete[] out;
  VariantClear(&v);

  VARIANT number;
  VariantInit(&number);
  number.vt = VT_I4;
  number.lVal = 7;
  // Set to null so that the check below shows a refused variant leaves the pointer untouched.
  out = nullptr;
  EXPECT_EQ(VariantToByteArray(number, out), 0);
  EXPECT_EQ(out, nullptr);
  VARIANT longs;
  VariantInit(&longs);
  longs.vt = VT_ARRAY | VT_I4;
  longs.parray = SafeArrayCreateVector(VT_I4, 0, 2);
  EXPECT_EQ(VariantToByteArray(longs, out), 0);  // not bytes: refused
  EXPECT_EQ(out, nullptr);
  VariantClear(&longs);

  Num one(1), two(2), three(3);
  CMapStringToOb map = {{"ab", &one}, {"AB", &two}, {"c", &three}};
  MapToUpper(map);
  // "ab" and "AB" fall together in upper case, which turns three entries into two; the one visited
  // last wins.
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map["AB"], &one);  // "ab" comes after "AB" in byte order
  EXPECT_EQ(map["C"], &three);
}

}  // namespace
