// CSchFileReader: reads one old-format schematic file into one sheet of the
// import's document, with its symbol definitions and placed symbols; a
// sheet symbol that names another file is read by a further reader into a
// sub-sheet. Every reader of one import shares the document and reports
// status and progress to the host.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "addins/oldsheetin/model/sch_document.h"
#include "outside/host/host_interfaces.h"

struct CSchShapeAlias {
  std::string fileName;      // as the file names the shape
  std::string documentName;  // as the document holds it
};

// Results of Read.
inline constexpr uint8_t kReadDone = 2;
inline constexpr uint8_t kReadBadHeader = 4;
inline constexpr uint8_t kReadNotOpened = 6;
inline constexpr uint8_t kReadBadRecord = 7;

class CSchFileReader {
 public:
  CSchFileReader(CSchDocument& document, IHostApplication* host);
  ~CSchFileReader() { ClearLists(); }
  CSchFileReader(const CSchFileReader&) = delete;
  CSchFileReader& operator=(const CSchFileReader&) = delete;

  uint8_t Read(const std::string& fileName, CSchSheet& sheet);
  // The package pass over the whole document.
  void IntegratePackageData();
  void ClearLists();

  std::string directory;

  // The record readers; each answers non-zero when its record was read.
  int ReadHeader(CSchSheet& sheet);
  int ReadLine(CSchSheet& sheet);
  int ReadSheetAttribute();
  int ReadText();
  int ReadJunction();
  int ReadShape();
  int ReadPlacedSymbol(CSchSheet& sheet);

  void CoupleAttributes(CSchSheet& sheet);
  void MoveLooseItems(CSchSheet& sheet);
  void SplitAtJunctions(CSchSheet& sheet);

  // Finishing steps of a shape (used by ReadShape).
  void RenameDuplicatePins(CSchShape& shape, CSchGate& gate);
  void SplitTiedPins(CSchShape& shape);
  std::unique_ptr<CSchText> NewPinNumber(const CSchGate& gate) const;

  const std::vector<CSchShapeAlias>& aliases() const { return aliases_; }

 private:
  bool OpenFile(const std::string& path, bool report);
  bool NextLine();
  // An attribute line (of "*S", "*C" or "*A"); null when it adds nothing.
  std::unique_ptr<CSchAttribute> ReadAttributeLine(bool tagged, CPoint* anchor);
  bool ReadSignalPins(const CSchAttribute& attribute, CSchGate& gate,
                      std::vector<CSchPin*>* made);
  void PlaceShapeAttribute(CSchShape& shape, CSchGate& gate, std::unique_ptr<CSchAttribute> a,
                           const CPoint& anchor, uint32_t* parts, std::vector<CSchPin*>* signals);
  void FinishShape(CSchShape& shape, uint32_t parts, const std::vector<CSchPin*>& signals);
  void RegisterShape(CSchShape& shape, const std::string& nameRead);
  void WidePolylinePolygons(const CDrawObject& stroke, CSchGate& gate);
  void AddLineObject(CSchSheet& sheet, int16_t kind, int32_t a, int32_t b, int32_t x1, int32_t y1,
                     int32_t x2, int32_t y2);
  void MakePort(CSchSymbol& symbol, CSchPart& part, CSchShape& shape);
  bool ExpandSheetSymbol(CSchSheet& sheet, CSchSymbol& symbol, CSchPart& part, CSchShape& shape);
  void Progress(long value);
  void Status(const char* text);
  int Message(const std::string& text, uint32_t flags);

  std::string line_;
  std::ifstream file_;
  std::streamoff length_ = 0;
  int32_t offsetX_ = 0, offsetY_ = 0;
  CSchDocument& document_;
  std::vector<CPoint> anchors_;
  std::vector<CPoint> junctions_;
  std::vector<std::unique_ptr<CSchAttribute>> loose_;
  std::vector<std::unique_ptr<CSchAttribute>> texts_;
  std::vector<CSchShapeAlias> aliases_;
  std::string fileName_;
  IHostApplication* host_;
};
