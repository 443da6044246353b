// The import document: shapes by name without case, element access, and a
// clear that leaves nothing behind while placed parts sit on the sheet.
#include <gtest/gtest.h>

#include "addins/oldsheetin/model/sch_document.h"

namespace {

TEST(SchDocument, ShapesAndSymbolsAreCopiesFoundWithoutCase) {
  CSchDocument doc;
  CSchShape shape;
  shape.name = "Nand";
  CSchShape* stored = doc.AddShape(shape);
  ASSERT_NE(stored, &shape);
  EXPECT_EQ(doc.FindShape("NAND"), stored);
  EXPECT_EQ(doc.FindShape("NOR"), nullptr);
  EXPECT_EQ(doc.GetShape(0), stored);
  EXPECT_EQ(doc.GetShape(1), nullptr);
  EXPECT_EQ(doc.GetShape(-1), nullptr);  // taken as unsigned
  CSchSymbol symbol;
  symbol.shapeName = "Nand";
  CSchSymbol* s = doc.AddSymbol(symbol);
  EXPECT_EQ(doc.GetSymbol(0), s);
  EXPECT_EQ(s->shapeName, "Nand");
  EXPECT_EQ(doc.GetSymbol(1), nullptr);
}

TEST(SchDocument, ClearWithPartsPlacedOnTheSheet) {
  CSchDocument doc;
  CSchSymbol symbol;
  CSchSymbol* s = doc.AddSymbol(symbol);
  auto part = std::make_unique<CSchPart>();
  part->SetOwner(s);
  doc.sheet.contents.push_back(std::move(part));
  doc.AddShape(CSchShape());
  doc.Clear();
  EXPECT_TRUE(doc.shapes.empty());
  EXPECT_TRUE(doc.symbols.empty());
  EXPECT_TRUE(doc.sheet.contents.empty());
  // And again with the sheet going first, through the destructor.
  CSchSymbol* again = doc.AddSymbol(symbol);
  auto placed = std::make_unique<CSchPart>();
  placed->SetOwner(again);
  doc.sheet.contents.push_back(std::move(placed));
}

}  // namespace
