// A second DXF reader for the export's tests: reads a file with dxflib and
// prints how many entities of each kind (and layers) it found, one
// "KIND count" line each in name order. Exit status 1 when it cannot read.
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

class Counter : public DL_CreationAdapter {
 public:
  std::map<std::string, int> counts;
  void addLayer(const DL_LayerData&) override { ++counts["layer"]; }
  void addLine(const DL_LineData&) override { ++counts["LINE"]; }
  void addArc(const DL_ArcData&) override { ++counts["ARC"]; }
  void addCircle(const DL_CircleData&) override { ++counts["CIRCLE"]; }
  void addPolyline(const DL_PolylineData&) override { ++counts["POLYLINE"]; }
  void addVertex(const DL_VertexData&) override { ++counts["VERTEX"]; }
  void addSolid(const DL_SolidData&) override { ++counts["SOLID"]; }
  void addText(const DL_TextData&) override { ++counts["TEXT"]; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dxflib_count FILE\n");
    return 2;
  }
  Counter counter;
  DL_Dxf dxf;
  if (!dxf.in(argv[1], &counter)) {
    std::fprintf(stderr, "dxflib_count: cannot read %s\n", argv[1]);
    return 1;
  }
  for (auto& [kind, n] : counter.counts) std::printf("%s %d\n", kind.c_str(), n);
  return 0;
}
