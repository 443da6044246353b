// CDxfJob: the DXF export of the open design's sheets. These are its
// writer operations: each appends one part of a DXF file (group code and
// value lines) to the sheet file being built, `text`, with "\n" line ends
// that the file turns into CR LF.
#pragma once

#include <cstdint>
#include <string>

class CDxfJob {
 public:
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
  void Group(int code, const std::string& value);
  void Group(int code, int value) { Group(code, std::to_string(value)); }
  void Point(int code, double x, double y, double z);
};
