/*
 * Turns plot calls into Gerber text and sends it through the base class's write function to one
 * open file. Coordinates are scaled first, and the scaled point is remembered because arcs are
 * written relative to it. Open has to succeed before anything is drawn, and Close reports whether
 * the output reached the file.
 */
#include "tests/plotkit/gerber_driver.h"

#include <string>

namespace {
// The write function has no context: the open file is the driver's, and
// the tests run one plot at a time.
FILE* g_file = nullptr;
void write_to_file(char c) { std::fputc(c, g_file); }
}  // namespace

// Six digits with three decimals implied: 1000 goes out as 001000 and means 1.000 mm.
GerberDriver::GerberDriver() {
  m_bFormat = 1;
  m_cPad = '0';
  m_nMinDigits = 6;
  m_nDecimals = 0;  // Gerber coordinates carry no point
}

int GerberDriver::Open(const char* name) {
  // With a plot already open the base alone answers; going on would replace g_file and lose the
  // open stream.
  if (m_pOpenName) return CPlotDriver::Open(name);
  FILE* f = std::fopen(name, "wb");
  if (!f) return 0;
  g_file = f;
  SetWriteFunction(write_to_file);
  m_nCount = 0;
  return CPlotDriver::Open(name);
}

int GerberDriver::Close() {
  bool ok = true;
  if (m_pOpenName) {
    // The error flag is read before fclose, which ends the stream. fclose stands on the left of
    // the && so that it runs even after an error, and its own failure counts because it flushes
    // the last data.
    ok = !std::ferror(g_file);
    ok = std::fclose(g_file) == 0 && ok;
    g_file = nullptr;
    SetWriteFunction(nullptr);
  }
  CPlotDriver::Close();
  return ok ? 1 : 0;
}

void GerberDriver::StartLine() {
  if (m_nLineLength) WriteNewline();
}

void GerberDriver::Line(const char* text) {
  StartLine();
  WriteString(text);
  WriteNewline();
  m_nCount = 0;
}

void GerberDriver::EndWord() {
  QuestionNewline();
  m_nCount = 0;
}

int32_t GerberDriver::Scaled(int32_t v) const {
  // The product is formed in 64 bits, as it may not fit in 32. The division drops the fraction
  // towards zero: at a scale of 1/2, 5 gives 2 and -5 gives -2.
  return static_cast<int32_t>(static_cast<int64_t>(v) * m_nScaleNum / m_nScaleDen);
}

void GerberDriver::Coordinate(int32_t x, int32_t y, int d) {
  m_x = Scaled(x);
  m_y = Scaled(y);
  WriteChar('X');
  WriteFormatValue(m_x);
  WriteChar('Y');
  WriteFormatValue(m_y);
  WriteString(d == 1 ? "D01*" : d == 2 ? "D02*" : "D03*");
  EndWord();
}

void GerberDriver::BeginPlot() {
  if (!IsGerberX()) return;  // only extended Gerber is written here
  Line("%FSLAX33Y33*%");
  Line("%MOMM*%");
  WriteString("G75*");  // arcs may span quadrants
  EndWord();
}

void GerberDriver::EndPlot() {
  Line("M02*");
}

void GerberDriver::SelectLayer(int layer) {
  Line(("%LNLAYER" + std::to_string(layer) + "*%").c_str());
}

void GerberDriver::DefineAperture(int code, int size) {
  StartLine();
  WriteAperture(code, Scaled(size));
  m_nCount = 0;
}

void GerberDriver::SelectAperture(int code) {
  WriteChar('D');
  // D codes are plain numbers, without the coordinates' padding.
  int format = m_bFormat;
  m_bFormat = 0;
  WriteInt(code);
  m_bFormat = format;
  WriteChar('*');
  EndWord();
}

void GerberDriver::MoveTo(int32_t x, int32_t y) { Coordinate(x, y, 2); }
void GerberDriver::DrawTo(int32_t x, int32_t y) { Coordinate(x, y, 1); }
void GerberDriver::Flash(int32_t x, int32_t y) { Coordinate(x, y, 3); }

void GerberDriver::ArcTo(int32_t x, int32_t y, int32_t cx, int32_t cy, int clockwise) {
  // The centre goes out as its offset from the arc's start.
  int32_t i = Scaled(cx) - m_x, j = Scaled(cy) - m_y;
  // The current point moves only now, because the offsets above need the old one. From 15000,5000
  // with the centre at 15000,10000 they are I 0 and J 5000.
  m_x = Scaled(x);
  m_y = Scaled(y);
  WriteString(clockwise ? "G02X" : "G03X");
  WriteFormatValue(m_x);
  WriteChar('Y');
  WriteFormatValue(m_y);
  WriteChar('I');
  WriteFormatValue(i);
  WriteChar('J');
  WriteFormatValue(j);
  WriteString("D01*");
  EndWord();
  // The arc mode stays in force until changed, and DrawTo writes no mode of its own, so straight
  // lines are restored here.
  WriteString("G01*");
  EndWord();
}

void GerberDriver::BeginArea() {
  WriteString("G36*");
  EndWord();
}

void GerberDriver::EndArea() {
  WriteString("G37*");
  EndWord();
}

void GerberDriver::Comment(const char* text) {
  StartLine();
  WriteString("G04 ");
  WriteString(text);
  WriteChar('*');
  WriteNewline();
  m_nCount = 0;
}

void GerberDriver::SetScale(int32_t numerator, int32_t denominator) {
  // Scaled divides by this, so a zero leaves the previous scale in place.
  if (denominator == 0) return;
  m_nScaleNum = numerator;
  m_nScaleDen = denominator;
}
