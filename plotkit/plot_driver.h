// plotkit: the base class of plot output drivers and its parameter block.
//
// A driver derives from CPlotDriver, implements the thirteen plot operations
// and writes its output through the helpers here; every character goes to the
// write function that the driver's owner sets. The class layout and the
// virtual slot order below are what outside drivers are compiled against:
// change neither.
//
//   CPlotDriver (after the ten words of CPlotDrvPar and the vtable pointer)
//     m_pOpenName    const char*  name of the open output; null when none
//     m_pFileName    const char*  set by SetFilename; not owned
//     m_bFormat      int          non-zero: decimal point and pad characters
//     m_cPad         char         fills numbers up to m_nMinDigits
//     m_nMinDigits   int          least digits of a number, pads counted
//     m_nDecimals    int          digits after the decimal point
//     m_nCount       int          raised for every character written
//     m_nLineLength  int          length of the current line
//     m_pWrite       void(*)(char) receives every character; null: counted only
//
//   vtable slots: Open, Close, BeginPlot, EndPlot, SelectLayer,
//   DefineAperture, SelectAperture, MoveTo, DrawTo, Flash, ArcTo, BeginArea,
//   EndArea, Comment, SetScale, Hole.
//
// Numbers are 32-bit. The destructor is not virtual: destroy a driver through
// its own type.
#pragma once
#include <cstdint>

#define PLOTKIT_API __attribute__((visibility("default")))

// Ten 32-bit words that belong to the drivers; the base reads only bit 6 of
// the tenth (set: extended Gerber output).
class PLOTKIT_API CPlotDrvPar {
 public:
  CPlotDrvPar() = default;
  CPlotDrvPar(const CPlotDrvPar&) = default;
  // Copies all ten words.
  CPlotDrvPar& operator=(const CPlotDrvPar& other);

  uint32_t m_dwPar[10] = {};
};
static_assert(sizeof(CPlotDrvPar) == 40, "the parameter block is ten 32-bit words");

class PLOTKIT_API CPlotDriver : public CPlotDrvPar {
 public:
  // No open output, no write function; everything else zero or null.
  CPlotDriver();
  // Both copy the parameter block and every member listed above.
  CPlotDriver(const CPlotDriver& other);
  CPlotDriver& operator=(const CPlotDriver& other);

  // While an output is open: 1 when name is the very pointer it was opened
  // with, else 0, and nothing changes. Otherwise name becomes the open
  // output (the pointer is kept, not copied), the line length 0; 1.
  virtual int Open(const char* name);
  // Forgets the open output; 1.
  virtual int Close();

  // The plot operations every driver implements. Their names and duties are
  // this library's own. Coordinates and sizes are in the driver's units.
  virtual void BeginPlot() = 0;
  virtual void EndPlot() = 0;
  virtual void SelectLayer(int layer) = 0;
  virtual void DefineAperture(int code, int size) = 0;
  virtual void SelectAperture(int code) = 0;
  virtual void MoveTo(int32_t x, int32_t y) = 0;
  virtual void DrawTo(int32_t x, int32_t y) = 0;
  virtual void Flash(int32_t x, int32_t y) = 0;
  // An arc from the current point to (x, y) around the centre (cx, cy).
  virtual void ArcTo(int32_t x, int32_t y, int32_t cx, int32_t cy, int clockwise) = 0;
  virtual void BeginArea() = 0;
  virtual void EndArea() = 0;
  virtual void Comment(const char* text) = 0;
  // Later coordinates are multiplied by numerator / denominator.
  virtual void SetScale(int32_t numerator, int32_t denominator) = 0;

  // A drill hole; nothing in the base.
  virtual void Hole(int32_t, int32_t, int32_t);

  // Stores the pointer (not owned); 1.
  int SetFilename(const char* name);
  // The driver's own parameter block.
  CPlotDrvPar* GetPar();
  void SetWriteFunction(void (*write)(char));

  // Hands c to the write function, when there is one, and counts it.
  void WriteChar(char c);
  // WriteChar for each character; a null text writes nothing.
  void WriteString(const char* text);
  // Line length 0, then CR LF.
  void WriteNewline();
  // Adds the counter to the line length; past 61 a newline follows.
  void QuestionNewline();
  void WriteInt(int value);
  void WriteLong(int32_t value);
  // With the format flag: at least m_nMinDigits digits, padded in front with
  // m_cPad, and a point before the last m_nDecimals of them once the digits
  // reach it ("00.005" for 5 with 3 decimals and 5 digits). Without it: the
  // plain decimal digits. A negative value gets "-" in front.
  void WriteFormatValue(int32_t value);
  // "%ADD<code>C,<size / 1000>.<size % 1000, three digits>*%" and a newline:
  // a circle of size thousandths; size 0 is taken as 1.
  void WriteAperture(int code, int size);
  // 1 when bit 6 of the tenth parameter word is set, else 0.
  int IsGerberX();

  const char* m_pOpenName;
  const char* m_pFileName;
  int m_bFormat;
  char m_cPad;
  int m_nMinDigits;
  int m_nDecimals;
  int m_nCount;
  int m_nLineLength;
  void (*m_pWrite)(char);
};
