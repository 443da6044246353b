// The plot driver base class: names of the output, the number formatter,
// line-length bookkeeping and the aperture definition.
#include "plotkit/plot_driver.h"

#include <algorithm>
#include <cstdio>
#include <string>

CPlotDrvPar& CPlotDrvPar::operator=(const CPlotDrvPar& other) {
  std::copy(std::begin(other.m_dwPar), std::end(other.m_dwPar), m_dwPar);
  return *this;
}

CPlotDriver::CPlotDriver()
    : m_pOpenName(nullptr),
      m_pFileName(nullptr),
      m_bFormat(0),
      m_cPad(0),
      m_nMinDigits(0),
      m_nDecimals(0),
      m_nCount(0),
      m_nLineLength(0),
      m_pWrite(nullptr) {}

// Copies the name pointers, not their text, so both drivers refer to the same strings.
CPlotDriver::CPlotDriver(const CPlotDriver& other)
    : CPlotDrvPar(other),
      m_pOpenName(other.m_pOpenName),
      m_pFileName(other.m_pFileName),
      m_bFormat(other.m_bFormat),
      m_cPad(other.m_cPad),
      m_nMinDigits(other.m_nMinDigits),
      m_nDecimals(other.m_nDecimals),
      m_nCount(other.m_nCount),
      m_nLineLength(other.m_nLineLength),
      m_pWrite(other.m_pWrite) {}

CPlotDriver& CPlotDriver::operator=(const CPlotDriver& other) {
  CPlotDrvPar::operator=(other);
  m_pOpenName = other.m_pOpenName;
  m_pFileName = other.m_pFileName;
  m_bFormat = other.m_bFormat;
  m_cPad = other.m_cPad;
  m_nMinDigits = other.m_nMinDigits;
  m_nDecimals = other.m_nDecimals;
  m_nCount = other.m_nCount;
  m_nLineLength = other.m_nLineLength;
  m_pWrite = other.m_pWrite;
  return *this;
}

int CPlotDriver::Open(const char* name) {
  // Compares addresses, not text: an open driver accepts the same pointer again and keeps its line
  // length, while an equal name in another buffer returns 0.
  if (m_pOpenName) return name == m_pOpenName ? 1 : 0;
  m_nLineLength = 0;
  m_pOpenName = name;
  return 1;
}

int CPlotDriver::Close() {
  m_pOpenName = nullptr;
  return 1;
}

void CPlotDriver::Hole(int32_t, int32_t, int32_t) {}

int CPlotDriver::SetFilename(const char* name) {
  // Only the pointer is kept, so the caller's text must stay alive as long as the name is used.
  m_pFileName = name;
  return 1;
}

CPlotDrvPar* CPlotDriver::GetPar() { return this; }

void CPlotDriver::SetWriteFunction(void (*write)(char)) { m_pWrite = write; }

void CPlotDriver::WriteChar(char c) {
  if (m_pWrite) m_pWrite(c);
  // Counts the character even when no write function is set.
  ++m_nCount;
}

void CPlotDriver::WriteString(const char* text) {
  if (!text) return;
  for (; *text; ++text) WriteChar(*text);
}

void CPlotDriver::WriteNewline() {
  m_nLineLength = 0;
  WriteChar('\r');
  WriteChar('\n');
}

void CPlotDriver::QuestionNewline() {
  // Breaks the line once the total passes 61: a length of 50 plus a count of 11 stays, a count of
  // 12 gives 62 and breaks.
  m_nLineLength += m_nCount;
  if (m_nLineLength > 61) WriteNewline();
}

void CPlotDriver::WriteInt(int value) { WriteFormatValue(value); }

void CPlotDriver::WriteLong(int32_t value) { WriteFormatValue(value); }

void CPlotDriver::WriteFormatValue(int32_t value) {
  // The magnitude in 64 bits, so that the most negative value has one too.
  int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
  // Built from the right, reversed at the end; a string, so that any
  // minimum digit count fits.
  std::string text;
  int digits = 0;
  // Digits arrive lowest first, so the point goes in after m_nDecimals of them. With 3 decimals, 5
  // minimum digits and pad '0', 42 is built as "240.00" and reversed to "00.042". The minimum must
  // be at least the decimals, or a short value gets no point; 0 decimals never match.
  auto add_digit = [&](char c) {
    text += c;
    if (m_bFormat && ++digits == m_nDecimals) text += '.';
  };
  // The body runs at least once, so zero still writes a digit.
  do {
    add_digit(static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude);
  if (m_bFormat)
    while (digits < m_nMinDigits) add_digit(m_cPad);
  // Added after the padding so that the reversal puts it in front: "-00.042".
  if (value < 0) text += '-';
  std::reverse(text.begin(), text.end());
  WriteString(text.c_str());
}

void CPlotDriver::WriteAperture(int code, int size) {
  // A zero size becomes the smallest one that can be written, 0.001.
  if (size == 0) size = 1;
  char text[64];
  // The size is in thousandths: code 10 with size 1500 gives "%ADD10C,1.500*%", and size 50 gives
  // 0.050.
  std::snprintf(text, sizeof text, "%%ADD%dC,%d.%03d*%%", code, size / 1000, size % 1000);
  WriteString(text);
  WriteNewline();
}

// Tests bit 6 of parameter word 9, so a word of 0x40 gives 1.
int CPlotDriver::IsGerberX() { return (m_dwPar[9] >> 6) & 1; }
