// CSchImporter: one import of an old-format file into the host's active
// design: read the file tree, the package pass, then the shapes and the
// sheets with their contents.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "addins/oldsheetin/model/sch_document.h"
#include "outside/host/host_interfaces.h"

// Declares the state and steps of one import. The parsed document, the file path, the shape-name
// list and the host pointers all sit in one CSchImporter, so the reading, shape and sheet steps
// share them as members and not as arguments. ConvertSheet takes a host parent sheet, which lets a
// sheet be converted below another one. A CShapeNameItem ties a model name to a host name with a
// sub-shape offset, and MapShapeName is const, so it looks names up without changing the list.
struct CShapeNameItem {
  std::string modelName;
  std::string hostName;
  int32_t subShapeOffset = 0;
};

class CSchImporter {
 public:
  explicit CSchImporter(IHostApplication* application);
  ~CSchImporter();
  // The object carries raw host pointers beside uniquely owned list entries, so it stands for one
  // import and cannot be duplicated.
  CSchImporter(const CSchImporter&) = delete;
  CSchImporter& operator=(const CSchImporter&) = delete;

  int Run();
  int Read();
  int Convert();
  int ConvertSheet(CSchSheet& sheet, size_t total, IHostSheet* parent);

  void MapShapeName(std::string& name, int32_t* offset) const;
  void WriteHostAttribute(IHostAttribute* host, CSchText& text);
  std::unique_ptr<CSchAttribute> ReadHostAttribute(IHostAttribute* host);
  void PlaceHostAttribute(IHostAttribute* host, const CPoint& position, int orientation);
  static void PlaceText(CSchText& text, const CPoint& position, int orientation);
  static VARIANT MakePointList(const std::vector<CDrawPoint>& points);
  static std::vector<CPoint> ReadPointList(const VARIANT& list);

  // Shapes.
  int ConvertShapes();
  int FindHostShape(CSchShape& shape, int* multiPart);
  int IsSameShape(CSchShape& shape, IHostShape* host, int32_t* offset);
  int IsSamePin(IHostShapePin* host, CSchPin& pin);
  int IsSameGraphics(IHostGraphics* host, const CSchDrawList& drawing);
  static int HasEqualDrawing(const CDrawObject& object, const CSchDrawList& drawing);
  int IsSameAttribute(IHostAttribute* host, const CSchText& text);

  // Sheet contents.
  void PlacePart(CSchPart& part, IHostSheet* sheet);
  void WritePartData(CSchPart& part, IHostSymbol* symbol, CSchSymbol& model, IHostSheet* sheet);
  void PlaceSymbolAttributes(IHostSymbol* symbol, CSchPart& part);
  void ConvertWire(IHostSheet* sheet, CSchObjectList& wire, const CMkLine& line, bool bus);
  void ConvertSheetAttribute(IHostSheet* sheet, CSchAttribute& attribute);
  void ConvertGraphic(IHostSheet* sheet, CSchObject& object);

  CSchDocument document;
  std::string filePath;
  // The list owns its items through unique_ptr, so an item keeps its address when the vector
  // grows.
  std::vector<std::unique_ptr<CShapeNameItem>> shapeNames;

 private:
  int ConvertShape(CSchShape& shape, int multiPart);
  int IsSameSubShape(IHostShape* host, LONG index, CSchGate& gate);
  template <class Holder>
  bool SameItems(Holder* holder, const CSchObjectList& list);
  void Fail(const CSchShape& shape, const char* text);
  void Status(const std::string& text);

  IHostApplication* application_;
  IHostDesign* design_ = nullptr;
  size_t counter_ = 0;
  // One string for all shapes: it describes the latest FindHostShape call, so use it before the
  // next one.
  std::string lastModelName_;  // the shape's name as read, set by FindHostShape
};
