#include "addins/dxfexport/dxf_job.h"

#include <cstdio>

std::string CDxfJob::Real(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(static_cast<float>(v)));
  return buffer;
}

void CDxfJob::Group(int code, const std::string& value) {
  text += std::to_string(code);
  text += '\n';
  text += value;
  text += '\n';
}

void CDxfJob::Point(int code, double x, double y, double z) {
  Group(code, Real(x));
  Group(code + 10, Real(y));
  Group(code + 20, Real(z));
}

void CDxfJob::WriteDxfHeader(double x1, double y1, double x2, double y2) {
  text += "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n";
  Group(10, Real(x1));
  Group(20, Real(y1));
  text += "9\n$EXTMAX\n";
  Group(10, Real(x2));
  Group(20, Real(y2));
  text += "0\nENDSEC\n";
}

void CDxfJob::WriteDxfTablesStart(int16_t layers) {
  text += "0\nSECTION\n2\nTABLES\n";
  text += "0\nTABLE\n2\nLTYPE\n70\n6\n";
  text += "0\nLTYPE\n2\nCONTINUOUS\n70\n64\n3\nSolid line\n72\n65\n73\n0\n40\n0.0\n";
  text += "0\nLTYPE\n2\nDASHED\n70\n64\n3\nDashed line\n72\n65\n73\n2\n40\n0.8\n49\n0.5\n49\n-0.3\n";
  text += "0\nLTYPE\n2\nDOT\n70\n64\n3\nDotted line\n72\n65\n73\n2\n40\n0.2\n49\n0.1\n49\n-0.1\n";
  text += "0\nLTYPE\n2\nDASHDOT\n70\n64\n3\nDotted line\n"
          "72\n65\n73\n4\n40\n1\n49\n0.5\n49\n-0.2\n49\n0.1\n49\n-0.2\n";
  text += "0\nLTYPE\n2\nSMALLDOT\n70\n64\n3\nSmall dotted\n72\n65\n73\n2\n40\n0.1\n49\n0\n49\n-0.1\n";
  text += "0\nLTYPE\n2\nCENTER\n70\n64\n3\nCenterline\n"
          "72\n65\n73\n4\n40\n1.1\n49\n0.8\n49\n-0.1\n49\n0.1\n49\n-0.1\n";
  text += "0\nENDTAB\n";
  text += "0\nTABLE\n2\nSTYLE\n70\n4\n";
  static const char* const kStyles[4][2] = {{"STANDARD", "TXT"},
                                            {"ROMAN", "ROMANS.SHX"},
                                            {"TECHNIC", "te______.pfb"},
                                            {"BLUEPRINT", "cibt____.pfb"}};
  for (const auto& s : kStyles) {
    text += std::string("0\nSTYLE\n2\n") + s[0] + "\n70\n64\n";
    text += "40\n0\n41\n1\n50\n0\n71\n0\n";
    text += std::string("3\n") + s[1] + "\n42\n1\n4\n \n";
  }
  text += "0\nENDTAB\n";
  text += "0\nTABLE\n2\nLAYER\n";
  Group(70, layers);
}

void CDxfJob::WriteDxfLayer(int16_t layer, const std::string& lineType, int16_t colour) {
  text += "0\nLAYER\n";
  Group(2, layer);
  text += "70\n0\n";
  Group(62, colour);
  Group(6, lineType);
}

void CDxfJob::WriteDxfViewTable(int16_t entries) {
  text += "0\nENDTAB\n0\nTABLE\n2\nVIEW\n";
  Group(70, entries);
}

void CDxfJob::EndDxfTables() { text += "0\nENDTAB\n0\nENDSEC\n"; }

void CDxfJob::BeginDxfEntities() { text += "0\nSECTION\n2\nENTITIES\n"; }

void CDxfJob::EndDxfFile() { text += "0\nENDSEC\n0\nEOF\n"; }

void CDxfJob::WriteDxfLine(double x1, double y1, double z1, double x2, double y2, double z2,
                           int colour, int thickness, int layer) {
  text += "0\nLINE\n";
  Group(8, layer);
  Group(39, thickness);
  Group(62, colour);
  Point(10, x1, y1, z1);
  Point(11, x2, y2, z2);
}

void CDxfJob::WriteDxfWireLine(double x1, double y1, double z1, double x2, double y2, double z2,
                               int16_t colour, int16_t layer, int16_t thickness) {
  text += "0\nLINE\n";
  Group(8, layer);
  Group(62, colour);
  Group(39, thickness);
  Point(10, x1, y1, z1);
  Point(11, x2, y2, z2);
}

void CDxfJob::WriteDxfArc(double x, double y, double z, double radius, double start, double end,
                          int colour, int thickness, int layer) {
  text += "0\nARC\n";
  Group(8, layer);
  Group(39, thickness);
  Group(62, colour);
  Point(10, x, y, z);
  Group(40, Real(radius));
  Group(50, Real(start));
  Group(51, Real(end));
}

void CDxfJob::WriteDxfCircle(double x, double y, double z, double radius, double thickness,
                             int colour, int layer) {
  text += "0\nCIRCLE\n";
  Group(8, layer);
  Group(62, colour);
  Point(10, x, y, z);
  Group(40, Real(radius));
  Group(39, Real(thickness));
}

void CDxfJob::WriteDxfPolyline(int16_t layer, double width, int16_t flags, int colour) {
  text += "0\nPOLYLINE\n";
  Group(8, layer);
  Group(40, Real(width));
  Group(41, Real(width));
  text += "66\n1\n";
  Group(62, colour);
  text += "10\n0\n20\n0\n30\n0\n";
  Group(70, flags);
}

void CDxfJob::WriteDxfVertex(double x, double y, double z, int16_t layer) {
  text += "0\nVERTEX\n";
  Group(8, layer);
  Point(10, x, y, z);
}

void CDxfJob::WriteDxfSeqEnd() { text += "0\nSEQEND\n"; }

void CDxfJob::WriteDxfSolid(const double c[4][3], int16_t layer) {
  text += "0\nSOLID\n";
  Group(8, layer);
  for (int i = 0; i < 4; ++i) Point(10 + i, c[i][0], c[i][1], c[i][2]);
}

void CDxfJob::WriteDxfSolidRect(double x, double y, double w, double h, int16_t layer) {
  const double corners[4][3] = {{x, y, 0}, {x + w, y, 0}, {x, y + h, 0}, {x + w, y + h, 0}};
  WriteDxfSolid(corners, layer);
}

void CDxfJob::WriteDxfText(double x, double y, double z, int colour, double height,
                           double rotation, int16_t horizontal, int16_t vertical,
                           const std::string& string, int layer) {
  text += "0\nTEXT\n";
  Group(8, layer);
  text += "39\n10\n";
  Group(62, colour);
  Point(10, x, y, z);
  Point(11, x, y, z);
  Group(40, Real(height));
  Group(50, Real(rotation));
  // A line end would break the group structure.
  std::string oneLine = string;
  for (char& c : oneLine)
    if (c == '\r' || c == '\n') c = ' ';
  Group(1, oneLine);
  Group(72, horizontal);
  Group(73, vertical);
}
