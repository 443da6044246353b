// The plot driver base class, driven through the smallest driver there is.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "plotkit/plot_driver.h"

namespace {

// Runs the base driver's number formatting, character counting, line breaking, open and close
// handling and copying without a file. The write function takes nothing but a character, so the
// sink it fills has to be global, and the fixture empties it and installs capture before each
// test. The tests then set the driver's public fields directly, call a writer and compare the
// text, the count or both. Clearing the text does not touch the count, so the tables that check
// totals set both again for each row.
std::string g_out;  // what the write function received
void capture(char c) { g_out += c; }

// The plot operations do nothing; the tests use the base's own.
struct Probe : CPlotDriver {
  void BeginPlot() override {}
  void EndPlot() override {}
  void SelectLayer(int) override {}
  void DefineAperture(int, int) override {}
  void SelectAperture(int) override {}
  void MoveTo(int32_t, int32_t) override {}
  void DrawTo(int32_t, int32_t) override {}
  void Flash(int32_t, int32_t) override {}
  void ArcTo(int32_t, int32_t, int32_t, int32_t, int) override {}
  void BeginArea() override {}
  void EndArea() override {}
  void Comment(const char*) override {}
  void SetScale(int32_t, int32_t) override {}
};

class PlotDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_out.clear();
    // A new driver has no write function; without this step characters would be counted but never
    // reach g_out.
    d.SetWriteFunction(capture);
  }
  Probe d;
};

TEST_F(PlotDriverTest, ConstructorLeavesEverythingZero) {
  // The fixture's d already has its write function set, so the null check on m_pWrite needs an
  // untouched driver.
  Probe fresh;
  for (uint32_t w : fresh.m_dwPar) EXPECT_EQ(w, 0u);
  EXPECT_EQ(fresh.m_pOpenName, nullptr);
  EXPECT_EQ(fresh.m_pFileName, nullptr);
  EXPECT_EQ(fresh.m_bFormat, 0);
  EXPECT_EQ(fresh.m_cPad, 0);
  EXPECT_EQ(fresh.m_nMinDigits, 0);
  EXPECT_EQ(fresh.m_nDecimals, 0);
  EXPECT_EQ(fresh.m_nCount, 0);
  EXPECT_EQ(fresh.m_nLineLength, 0);
  EXPECT_EQ(fresh.m_pWrite, nullptr);
}

// The minimum counts digits and pads but neither sign nor point. For -42 with 3 decimals and 5
// digits, three pads give 00042, the point goes before the last three, and the sign leads:
// -00.042.
TEST_F(PlotDriverTest, FormatValue) {
  struct Row {
    int format, decimals, min_digits;
    char pad;
    int32_t value;
    const char* text;
  };
  const std::string thirty = std::string(29, '0') + "5";
  const Row rows[] = {
      {1, 3, 5, '0', 12345, "12.345"},
      {1, 3, 5, '0', 5, "00.005"},
      {1, 3, 5, '0', -42, "-00.042"},
      {1, 3, 0, '0', 5, "5"},          // neither digits nor pads reach the point
      {1, 3, 0, '0', 0, "0"},          // zero is one digit
      {1, 3, 0, '0', 123, ".123"},     // the point goes in when the digits reach it
      {1, 0, 5, '0', 42, "00042"},     // decimals 0: no point
      {1, 3, 5, '*', 7, "**.**7"},     // the pad character, not always '0'
      {0, 3, 5, '0', -12345, "-12345"},  // no format flag: plain digits
      {0, 3, 8, '0', 5, "5"},
      {1, 2, 0, '0', INT32_MAX, "21474836.47"},
      {1, 3, 0, '0', -INT32_MAX, "-2147483.647"},
      // The most negative value is written whole, not overflowed.
      {0, 0, 0, '0', INT32_MIN, "-2147483648"},
      {1, 3, 12, '0', INT32_MIN, "-002147483.648"},
      // A minimum count past twenty characters: every pad is written.
      {1, 0, 30, '0', 5, thirty.c_str()},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string("value ") + std::to_string(r.value) + " -> " + r.text);
    g_out.clear();
    d.m_bFormat = r.format;
    d.m_nDecimals = r.decimals;
    d.m_nMinDigits = r.min_digits;
    d.m_cPad = r.pad;
    d.m_nCount = 0;
    d.WriteFormatValue(r.value);
    EXPECT_EQ(g_out, r.text);
    EXPECT_EQ(d.m_nCount, static_cast<int>(g_out.size()));
  }
}

TEST_F(PlotDriverTest, IntAndLongAreFormatted) {
  d.m_bFormat = 1;
  d.m_nDecimals = 3;
  d.m_nMinDigits = 5;
  d.m_cPad = '0';
  d.WriteInt(5);
  d.WriteLong(-12345);
  EXPECT_EQ(g_out, "00.005-12.345");
}

// Sizes are given in thousandths, so 1500 becomes 1.500. The format fields are still zero from
// construction, so the three decimals cannot come from the caller's settings.
TEST_F(PlotDriverTest, Aperture) {
  struct Row {
    int code, size;
    const char* text;
  };
  const Row rows[] = {
      {10, 1500, "%ADD10C,1.500*%\r\n"},
      {11, 0, "%ADD11C,0.001*%\r\n"},  // size 0 is taken as 1
      {12, 25, "%ADD12C,0.025*%\r\n"},
      {999, 12000, "%ADD999C,12.000*%\r\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    g_out.clear();
    // A non-zero start makes the reset visible after the line is written.
    d.m_nLineLength = 30;
    d.m_nCount = 0;
    d.WriteAperture(r.code, r.size);
    EXPECT_EQ(g_out, r.text);
    EXPECT_EQ(d.m_nLineLength, 0);
    EXPECT_EQ(d.m_nCount, static_cast<int>(g_out.size()));
  }
}

TEST_F(PlotDriverTest, SecondOpenOnlyAnswersWhetherItIsTheSamePointer) {
  // Equal text in two arrays gives two addresses, which tells a pointer comparison from a string
  // comparison.
  char p[] = "plot.gbr", q[] = "plot.gbr";
  d.m_nLineLength = 7;
  EXPECT_EQ(d.Open(p), 1);
  EXPECT_EQ(d.m_pOpenName, p);
  EXPECT_EQ(d.m_nLineLength, 0);
  d.m_nLineLength = 9;
  EXPECT_EQ(d.Open(q), 0);  // an equal name, another pointer
  EXPECT_EQ(d.Open(p), 1);
  EXPECT_EQ(d.m_pOpenName, p);
  EXPECT_EQ(d.m_nLineLength, 9);  // nothing changed
  // Only after Close has cleared the stored pointer can q be taken as a new open.
  EXPECT_EQ(d.Close(), 1);
  EXPECT_EQ(d.m_pOpenName, nullptr);
  EXPECT_EQ(d.Open(q), 1);
  EXPECT_EQ(d.m_pOpenName, q);
  EXPECT_EQ(d.m_nLineLength, 0);
  EXPECT_EQ(g_out, "");
}

TEST_F(PlotDriverTest, FileNameParameterBlockAndHole) {
  char name[] = "out.gbr";
  EXPECT_EQ(d.SetFilename(name), 1);
  EXPECT_EQ(d.m_pFileName, name);
  EXPECT_EQ(d.GetPar(), static_cast<CPlotDrvPar*>(&d));
  d.Hole(100, 200, 30);
  EXPECT_EQ(g_out, "");
  EXPECT_EQ(d.m_nCount, 0);
}

TEST_F(PlotDriverTest, CharactersAreCountedAlsoWithoutAWriteFunction) {
  d.WriteString("G01");
  EXPECT_EQ(g_out, "G01");
  EXPECT_EQ(d.m_nCount, 3);
  d.SetWriteFunction(nullptr);
  d.WriteString("abc");
  d.WriteChar('x');
  EXPECT_EQ(g_out, "G01");
  EXPECT_EQ(d.m_nCount, 7);
  d.WriteString(nullptr);  // writes nothing
  EXPECT_EQ(d.m_nCount, 7);
  d.WriteNewline();  // CR LF counted as well
  EXPECT_EQ(d.m_nCount, 9);
}

TEST_F(PlotDriverTest, QuestionNewlineBreaksPast61) {
  struct Row {
    int count, line_length;
    const char* out;
    int line_after;
  };
  const Row rows[] = {
      {40, 22, "\r\n", 0},  // 62
      {40, 21, "", 61},     // 61 is still one line
      {0, 0, "", 0},
      {70, 0, "\r\n", 0},   // one long word
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.count) + " + " + std::to_string(r.line_length));
    g_out.clear();
    d.m_nCount = r.count;
    d.m_nLineLength = r.line_length;
    // The pending count is added to the line length. A sum above 61 breaks the line and leaves 0,
    // otherwise the sum is kept: 40 + 21 stays as 61.
    d.QuestionNewline();
    EXPECT_EQ(g_out, r.out);
    EXPECT_EQ(d.m_nLineLength, r.line_after);
    EXPECT_EQ(d.m_nCount, r.count + static_cast<int>(g_out.size()));  // never reset
  }
}

TEST_F(PlotDriverTest, GerberXIsBit6OfTheTenthWordOnly) {
  // Every bit but the one tested is set first, so a mask that is too wide or a wrong word would
  // answer 1; the second half sets that bit alone.
  for (uint32_t& w : d.m_dwPar) w = 0xFFFFFFFFu;
  d.m_dwPar[9] = ~(1u << 6);
  EXPECT_EQ(d.IsGerberX(), 0);
  for (uint32_t& w : d.m_dwPar) w = 0;
  d.m_dwPar[9] = 1u << 6;
  EXPECT_EQ(d.IsGerberX(), 1);
}

TEST_F(PlotDriverTest, CopiesCarryEveryMember) {
  char open[] = "a", file[] = "b";
  // Each word gets its own value and the counters differ too, so a member left out or swapped in a
  // copy shows up.
  for (int i = 0; i < 10; ++i) d.m_dwPar[i] = 0x1000u + i;
  d.m_pOpenName = open;
  d.m_pFileName = file;
  d.m_bFormat = 1;
  d.m_cPad = '#';
  d.m_nMinDigits = 7;
  d.m_nDecimals = 2;
  d.m_nCount = 33;
  d.m_nLineLength = 44;
  auto same = [&](const Probe& c) {
    for (int i = 0; i < 10; ++i) EXPECT_EQ(c.m_dwPar[i], 0x1000u + i);
    // The names are compared as addresses: a copy shares the caller's buffers and does not
    // duplicate the text.
    EXPECT_EQ(c.m_pOpenName, open);
    EXPECT_EQ(c.m_pFileName, file);
    EXPECT_EQ(c.m_bFormat, 1);
    EXPECT_EQ(c.m_cPad, '#');
    EXPECT_EQ(c.m_nMinDigits, 7);
    EXPECT_EQ(c.m_nDecimals, 2);
    EXPECT_EQ(c.m_nCount, 33);
    EXPECT_EQ(c.m_nLineLength, 44);
    EXPECT_EQ(c.m_pWrite, &capture);
  };
  Probe constructed(d);
  same(constructed);
  Probe assigned;
  assigned = d;
  same(assigned);

  // Assigning through GetPar copies only the parameter block, not the driver around it.
  CPlotDrvPar par;
  par = *d.GetPar();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(par.m_dwPar[i], 0x1000u + i);
}

}  // namespace
