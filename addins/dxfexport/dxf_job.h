// CDxfJob: the DXF export of the open design's sheets. These are its
// writer operations: each appends one part of a DXF file (group code and
// value lines) to the sheet file being built, `text`, with "\n" line ends
// that the file turns into CR LF.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "addins/framework/variants_dialog.h"
#include "outside/host/host_interfaces.h"
#include "platform/sys/win_types.h"

class CDxfJob {
 public:
  explicit CDxfJob(IHostApplication* host = nullptr);
  ~CDxfJob();
  CDxfJob(const CDxfJob&) = delete;
  CDxfJob& operator=(const CDxfJob&) = delete;

  // The whole export; false when it failed (no design or path, a dialog
  // cancelled, a sheet file not written).
  bool Run();
  void ExportTopSheets();
  void ExportSheet(const std::string& base, LONG index, IHostSheet* sheet, IHostSheet* parent);
  // The sheet file of a sheet: the chosen path, a numbered name for later
  // top sheets, the sub-sheet's own name.
  static std::string SheetFileName(const std::string& base, LONG index,
                                   const std::string& sheetName, bool subSheet);
  static int ColourIndex(COLORREF colour);
  static int PenStyleLayer(LONG style);
  static void ReadPointArray(const VARIANT& list, std::vector<CPoint>* points);

  // A host text as the file shows it; shown false when it is not drawn.
  struct TextProperties {
    bool shown = false;
    double x = 0, y = 0, height = 1, rotation = 0;
    int colour = 0;
    int16_t hj = 0, vj = 0;
    std::string string;
  };
  TextProperties GetTextProperties(IHostAttribute* text, const std::string& name,
                                   const std::string& value);
  void ExportText(IHostAttribute* text, const std::string& name = {},
                  const std::string& value = {});
  void ExportSheetTexts(IHostSheet* sheet);
  void ExportSymbols(IHostSheet* sheet);

  std::vector<std::unique_ptr<CVariantItem>> variants;
  CVariantItem* chosen = nullptr;
  std::string path;
  bool failed = false;  // a sheet file could not be written

  void WriteDxfHeader(double x1, double y1, double x2, double y2);
  void WriteDxfTablesStart(int16_t layers);
  void WriteDxfLayer(int16_t layer, const std::string& lineType, int16_t colour);
  void WriteDxfViewTable(int16_t entries);
  void EndDxfTables();
  void BeginDxfEntities();
  void EndDxfFile();

  void WriteDxfLine(double x1, double y1, double z1, double x2, double y2, double z2, int colour,
                    int thickness, int layer);
  void WriteDxfWireLine(double x1, double y1, double z1, double x2, double y2, double z2,
                        int16_t colour, int16_t layer, int16_t thickness);
  void WriteDxfArc(double x, double y, double z, double radius, double start, double end,
                   int colour, int thickness, int layer);
  void WriteDxfCircle(double x, double y, double z, double radius, double thickness, int colour,
                      int layer);
  void WriteDxfPolyline(int16_t layer, double width, int16_t flags, int colour);
  void WriteDxfVertex(double x, double y, double z, int16_t layer);
  void WriteDxfSeqEnd();
  void WriteDxfSolid(const double corners[4][3], int16_t layer);
  void WriteDxfSolidRect(double x, double y, double w, double h, int16_t layer);
  void WriteDxfText(double x, double y, double z, int colour, double height, double rotation,
                    int16_t horizontal, int16_t vertical, const std::string& text, int layer);

  // A real as the file holds it: through single precision, then "%f".
  static std::string Real(double v);

  std::string text;  // the DXF file being built

 private:
  void ExportSymbol(IHostSymbol* symbol);
  void ExportBodyPolyline(const VARIANT& list, LONG width, LONG style, LONG colour, bool closed,
                          CPoint at, int orientation);
  void ExportPin(IHostShapePin* pin, LONG x1, LONG y1, LONG x2, LONG y2, CPoint at,
                 int orientation);
  void ExportArcs(IHostGraphics* g, CPoint at, int orientation);
  void PinPolyline(std::initializer_list<CPoint> points, double width = 1.0);
  void ExportWires(IHostSheet* sheet);
  void ExportBuses(IHostSheet* sheet);
  void ExportGraphics(IHostSheet* sheet);
  void ExportJunctions(IHostSheet* sheet);
  IHostApplication* host_ = nullptr;
  IHostDesign* design_ = nullptr;

  void Group(int code, const std::string& value);
  void Group(int code, int value) { Group(code, std::to_string(value)); }
  void Point(int code, double x, double y, double z);
};
