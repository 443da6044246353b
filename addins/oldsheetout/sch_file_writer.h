// CSchFileWriter: one export of the host's active design as old-format
// schematic files, one file per sheet, top sheets first, each followed
// depth first by its sub-sheets.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "addins/framework/variants_dialog.h"

#include "outside/host/host_interfaces.h"
#include "platform/sys/win_types.h"

// What the writer puts on an attribute line for one host attribute.
struct CTextStyle {
  LONG x = 0, y = 0;  // text position
  uint32_t size = 1;
  int color = 0;
  int32_t flags = 0;
  std::string name, value;
};

class CSchFileWriter {
 public:
  explicit CSchFileWriter(IHostApplication* application);
  ~CSchFileWriter();
  CSchFileWriter(const CSchFileWriter&) = delete;
  CSchFileWriter& operator=(const CSchFileWriter&) = delete;

  bool Run();
  bool CollectVariants();
  bool ChooseVariant();
  bool GetFileName();
  bool WriteTopSheets();
  void WriteSheet(const std::string& fileName, LONG index, IHostSheet* sheet, IHostSheet* parent);

  // The path of a sheet's file (before cleaning) and the cleaned form.
  static std::string SheetFileName(const std::string& fileName, LONG index,
                                   const std::string& sheetName, bool subSheet);
  static std::string CleanFileName(std::string path);

  CTextStyle GetTextStyle(IHostAttribute* attribute, std::string name = {},
                          std::string value = {});
  static int ColourIndex(LONG colour);
  static std::vector<CPoint> ReadPointArray(const VARIANT& list);
  static int32_t PenCode(LONG width, LONG style, LONG colour);
  static CPoint InverseOrient(CPoint p, int orientation);
  // Position and flags of a text on a symbol at (x, y) with orientation o,
  // taken back into the symbol's own frame.
  static void ToSymbolFrame(LONG x, LONG y, int orientation, CTextStyle& style);

  std::vector<std::unique_ptr<CVariantItem>> variants;
  CVariantItem* chosenVariant = nullptr;
  std::string fileName;

 private:
  void WriteShapes(IHostSheet* sheet);
  void WriteGraphics(IHostSubShape* section);
  void AppendStroke(std::string& t, LONG width, LONG style, LONG colour, const VARIANT& points,
                    bool closed);
  void WritePins(IHostSubShape* section);
  void WriteArcs(IHostSubShape* section);
  void WriteShapeAttributes(IHostShape* shape, IHostSubShape* section);
  void WriteAttributeLine(IHostAttribute* attribute, CPoint anchor, const std::string& name = {},
                          const std::string& value = {});
  void WritePlacedSymbols(IHostSheet* sheet);
  void WritePlacedAttribute(IHostAttribute* attribute, LONG x, LONG y, int orientation,
                            CPoint anchor, bool onPin, bool asNumber, bool rename = true);
  void WriteSheetAttributes(IHostSheet* sheet);
  void WriteWires(IHostSheet* sheet);
  void WriteBuses(IHostSheet* sheet);
  void WriteGraphicLines(IHostSheet* sheet);
  void WriteJunctions(IHostSheet* sheet);
  void Line(const std::string& text) { out_ += text + "\n"; }
  void Message(const std::string& text);

  IHostApplication* application_;
  IHostDesign* design_ = nullptr;
  std::string out_;  // the sheet file being built
};
