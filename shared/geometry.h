// Plane geometry on points and rectangles (32-bit coordinates) and angles
// in degrees, counter-clockwise from the positive x axis in a y-up system.
#pragma once
#include "platform/sys/win_types.h"

// Largest r with r * r <= n; 0 for n <= 0.
int sqroot(int n);
// Distance of p from the infinite line through a and b; 0 when a = b.
double PointToLineDistance(const CPoint& p, const CPoint& a, const CPoint& b);
// All four edges belong to the rectangle.
int PointInRect(const CRect& r, const CPoint& p);
// The circle's edge belongs to it.
int PointInCircle(const CPoint& centre, int radius, const CPoint& p);
// TRUE when q lies on the line through a and b or on its positive side.
int PointInside(const CPoint& a, const CPoint& b, const CPoint& q);
// TRUE when p lies within tolerance of the segment from a to b.
int PointOnLine(const CPoint& a, const CPoint& b, const CPoint& p, int tolerance);
// TRUE when part of r lies in the band of width around the segment from a
// to b (cut square at the ends; a width x width square for a point).
int LineRectIntersect(const CPoint& a, const CPoint& b, int width, const CRect& r);
// Smaller left and top, larger right and bottom; no normalisation.
CRect UnionRect(const CRect& r1, const CRect& r2);
// Direction of (x, y) in degrees, -90 up to but not including 270, exact on
// the axes and diagonals.
double PointToDegree(LONG x, LONG y);
// x = cos(angle) * radius, y = sin(angle) * radius, rounded half away from 0.
void DegreeToPoint(LONG& x, LONG& y, double angle, double radius);
// Turns (x, y) by angle degrees counter-clockwise.
void RotatePoint(LONG& x, LONG& y, double angle);
