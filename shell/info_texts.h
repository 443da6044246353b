// What the read-only information dialogs show, one text per field in the
// order the field ids are listed beside each function. The launchers and
// the shape editor's least forms hand these texts to the dialog, so the
// window shows them and the scripted shell sees them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TrcHandle;
struct PadHandle;
struct ShpPad;
struct ShapePoint;
struct ShapeArc;
struct ShapeLabel;

using InfoTexts = std::vector<std::string>;

// Board objects; positions are relative to the board reference point.
// "Trace info" (269): 1792 net, 1793 code, 1794 layer, 1795 orientation,
// 1796 type, 1797 and 1007 the two ends, 1798 length.
InfoTexts trace_info_texts(const TrcHandle* trace);
// "Copper Area info" (273): 1816 net, 1817 code, 1818 layer, 1820 type,
// 1822 and 1823 the corners, 1821 clearance, 1799 fill pattern, 1819 fill
// distance.
InfoTexts area_info_texts(const TrcHandle* area);
// "Pad info" (271): 1804 net, 1805 pad code, 1806 component, 1807 pin name,
// 1791 rotation, 1808 x, 1809 y, 1792 pad setting.
InfoTexts pad_info_texts(const PadHandle* pin);
// "Via info" (272): 1810 net, 1811 via code, 1812 shift, 1813 rotation,
// 1835 x, 1836 y, 1814 type, 1815 pad setting.
InfoTexts via_info_texts(const PadHandle* via);

// Shape elements of the shape editor's buffers, in shape coordinates.
// "Shape pad info" (291): 1896 name, 1805 orientation, 1806 code, 1897
// pad setting, 1898 x, 1899 y.
InfoTexts shape_pad_info_texts(const ShpPad* pad);
// "Shape vertex info" (292): 1900 the point, 1901 its neighbour nearer to
// the picked point (x, y), empty when it has none.
InfoTexts shape_vertex_info_texts(ShapePoint* point, int32_t x, int32_t y);
// "Shape arc info" (313): 1993 centre, 1994 radius, 1995 start angle, 1996
// included angle.
InfoTexts shape_arc_info_texts(const ShapeArc* arc);
// "Shape name info" (293, name set) and "Shape alias info" (294): 1902
// name or "Alias", 1903 width, 1807 height, 1808 orientation, 1904 x, 1905 y.
InfoTexts shape_label_info_texts(bool name);

// Whole degrees of an angle in 1/64 degree, rounded; negative angles stay
// negative (the bottom side at 0 degrees is -360).
int32_t info_degrees(int32_t angle);
// The net's name, empty when the number has no net record.
std::string info_net_name(uint32_t net);
// A board x (or, with y set, a board y) in the coordinate format, from the
// board reference point.
std::string info_board_coord(int32_t value, bool y);
