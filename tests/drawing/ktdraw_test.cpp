// The KTDraw stand-in: corners, types, equality, clones and the recording
// surface.
#include <gtest/gtest.h>

#include <memory>

#include "outside/ktdraw/ktdraw.h"

namespace {

TEST(KTDraw, TwoPointSetMakesFourCorners) {
  // The two opposite corners given here become four points, going round from the first one with x
  // changing first. An index past the last point gives (0, 0) instead of failing.
  CRectangle r(10, 20, 30, 40, 0, 4, 0xFF);
  ASSERT_EQ(r.GetPointCount(), 4);
  EXPECT_EQ(r.GetPoint(0), CPoint(10, 20));
  EXPECT_EQ(r.GetPoint(1), CPoint(30, 20));
  EXPECT_EQ(r.GetPoint(2), CPoint(30, 40));
  EXPECT_EQ(r.GetPoint(3), CPoint(10, 40));
  EXPECT_EQ(r.GetPoint(4), CPoint(0, 0));  // outside the array
  CLine line(1, 2, 3, 4, 1, 20, 0x7F);
  EXPECT_EQ(line.GetPointCount(), 2);
  EXPECT_EQ(line.GetLineWidth(), 20);
}

TEST(KTDraw, ObjectTypesOneToSeven) {
  CLine line;
  CPolyLine poly;
  CPolygon polygon;
  CRectangle rect;
  CArc arc;
  CPie pie;
  CEllipse ellipse;
  const CDrawObject* objects[] = {&line, &poly, &polygon, &rect, &arc, &pie, &ellipse};
  // The array is in type order, so entry t - 1 must report type t; a reordered array would fail.
  for (int t = 1; t <= 7; ++t) {
    EXPECT_EQ(objects[t - 1]->GetObjectType(), t);
    EXPECT_TRUE(objects[t - 1]->IsObjectType(t));
  }
  EXPECT_TRUE(pie.IsKindOf(&CArc::classCArc));
  EXPECT_TRUE(line.IsKindOf(&CPolyLine::classCPolyLine));
}

TEST(KTDraw, EqualityTakesClassPointsPenAndFill) {
  CRectangle a(0, 0, 10, 10, 0, 4, 1), b(0, 0, 10, 10, 0, 4, 1);
  CEllipse e(0, 0, 10, 10, 0, 4, 1);
  EXPECT_TRUE(a.IsEqual(b));
  EXPECT_FALSE(a.IsEqual(e));  // another class
  b.SetFillColor(5);
  EXPECT_FALSE(a.IsEqual(b));
  b.SetFillColor(0);
  b.SetPenStyle(2);
  EXPECT_FALSE(a.IsEqual(b));
  CPolyLine p, q;
  // p now has one point more than q, and pen and fill are untouched, so the point list alone makes
  // them unequal.
  p.AddPoint({1, 1});
  EXPECT_FALSE(p.IsEqual(q));
}

TEST(KTDraw, CloneIsOfTheSameClassAndEqual) {
  CPie pie({10, 0}, {0, 10}, {0, 0}, 1, 20, 0xFF0000);
  pie.SetFillState(1);
  // Clone returns a new object that the caller must delete; the unique_ptr takes it.
  std::unique_ptr<CDrawObject> copy(pie.Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetRuntimeClass(), &CPie::classCPie);
  EXPECT_TRUE(copy->IsEqual(pie));
}

TEST(KTDraw, ArchiveRoundTrip) {
  CPolygon polygon(3, 4, 0x00FF00);
  polygon.AddPoint({1, 2});
  polygon.AddPoint({-3, 40000});
  polygon.SetFillColor(0x123456);
  std::string buffer;
  CArchive out(&buffer, CArchive::store);
  out.WriteObject(&polygon);
  CArchive in(&buffer, CArchive::load);
  std::unique_ptr<CObject> read(in.ReadObject(&CDrawObject::classCDrawObject));
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(static_cast<CDrawObject*>(read.get())->IsEqual(polygon));
  // A point count past the data fails the archive instead of allocating.
  std::string cut = buffer.substr(0, buffer.size() - 30);
  CArchive short_in(&cut, CArchive::load);
  // ReadObject is expected to throw before the delete runs; if it does not, the delete keeps the
  // object from leaking.
  EXPECT_THROW(delete short_in.ReadObject(nullptr), ArchiveError);
}

TEST(KTDraw, SurfaceRecordsWhatIsDrawn) {
  CDraw draw;
  CLine line(0, 0, 10, 10, 0, 4, 0xFF);
  // The surface keeps one text per call: kind, mode, pen style, width and colour, then the points.
  // The rectangle also gets its fill state and colour and lists all four corners.
  line.Draw(draw, 0);
  CRectangle rect(0, 0, 5, 5, 1, 20, 0);
  rect.SetFillState(1);
  rect.SetFillColor(0xC0C0C0);
  rect.Draw(draw, 2);
  ASSERT_EQ(draw.calls.size(), 2u);
  EXPECT_EQ(draw.calls[0], "line mode 0 pen 0 4 0x0000FF: 0,0 10,10");
  EXPECT_EQ(draw.calls[1], "rectangle mode 2 pen 1 20 0x000000 fill 1 0xC0C0C0: 0,0 5,0 5,5 0,5");
}

}  // namespace
