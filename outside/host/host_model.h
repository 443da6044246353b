// The host's in-memory schematic: a design with its parts, nets, variants,
// shape definitions and sheets. Texts are UTF-8. Collections are deques so
// that objects handed out stay where they are when elements are appended.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>

namespace host {

struct Font {
  int32_t height = 10;
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = 400;
  int16_t italic = 0;
  int16_t underline = 0;
  int16_t strike_out = 0;
  int16_t char_set = 0;
  int16_t out_precision = 0;
  int16_t clip_precision = 0;
  int16_t quality = 0;
  int16_t pitch_and_family = 0;
  std::string face = "Arial";
};

struct Attribute {
  std::string name;
  std::string value;
  std::string second;     // the second value (section suffix, pin number)
  int32_t color = 0;      // 0x00BBGGRR
  int32_t justification = 0;
  int32_t visible = 1;
  int32_t rotated = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t flag = 0;       // the attribute flag the import sets
  Font font;
};

// Graphic kinds of sheets and sub-shapes.
enum GraphicKind : int16_t {
  GR_LINE = 1,       // points x1 y1 x2 y2
  GR_ARC = 2,        // start, end, centre
  GR_ELLIPSE = 3,    // bounding points
  GR_PIE = 4,        // start, end, centre
  GR_RECTANGLE = 5,  // corner points
  GR_POLYLINE = 8,   // open point list
  GR_POLYGON = 9,    // closed point list
};

struct Graphic {
  int16_t kind = GR_POLYLINE;
  std::deque<int32_t> points;  // x0, y0, x1, y1, ...
  int32_t style = 0;
  int32_t width = 1;
  int32_t color = 0;
  int32_t fill_style = 0;
  int32_t fill_color = 0;
};

struct ShapePin {
  int16_t type = 0;
  int32_t style = 0;
  int16_t side = 0;
  int16_t swap = 0;
  int16_t group = 0;
  int32_t color = 0;
  int32_t x = 0;
  int32_t y = 0;
  std::deque<Attribute> numbers;  // one per copy; the second value is the number
  std::deque<Attribute> attributes;
};

struct SubShape {
  std::string name;
  int32_t copies = 1;
  int16_t gate_flag = 0;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  Attribute reference;
  std::deque<Graphic> graphics;
  std::deque<ShapePin> pins;
  std::deque<Attribute> attributes;
};

struct Shape {
  std::string name;
  std::string prefix;
  int32_t has_reference = 1;
  int16_t component = 1;  // 0 for ports and sheet symbols
  Attribute name_attr;    // the shown name text
  std::deque<SubShape> subs;
  std::deque<Attribute> attributes;
};

// What the import sets on a placed symbol's pin.
struct PinData {
  std::string name;
  int32_t number = 0;
  int16_t group = 0;
  int16_t type = 0;
  int16_t swap = 0;
};

struct Pin {
  int32_t visible = 1;
  int32_t color = 0;
  std::string net;  // name of the net, empty when unconnected
  PinData data;
  Attribute number;
  std::deque<Attribute> attributes;
};

struct Symbol {
  std::string part;   // reference of the part it places
  int32_t section = 0;
  int32_t x = 0, y = 0;
  int32_t orientation = 0;
  std::string tag;
  Attribute section_attr;
  std::deque<Pin> pins;
  std::deque<Attribute> attributes;
};

struct Wire {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::string net;
  std::deque<Attribute> labels;
};

struct Junction {
  int32_t x = 0, y = 0;
  std::string net;
};

struct Sheet {
  std::string name;
  std::string file;  // the file it was read from, if any
  std::string symbol_part;  // reference of the part standing for a sub-sheet
  int32_t grid = 10;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::deque<std::string> shapes;  // names of the shape definitions used here
  std::deque<Symbol> symbols;
  std::deque<Wire> wires;
  std::deque<Wire> buses;
  std::deque<Junction> junctions;
  std::deque<Graphic> graphics;
  std::deque<Attribute> attributes;
  std::deque<Sheet> subsheets;
  // A top sheet's own sheet symbol (at most one), which stands alone. A
  // sub-sheet's symbol is on its parent, placing the part that stands for it.
  std::deque<Symbol> own_symbol;
};

struct NetPin {
  std::string part;
  std::string name;
};

struct NetAttribute {
  std::string name;
  std::string value;
};

struct Net {
  std::string name;
  int32_t number = 0;
  std::deque<NetPin> pins;
  std::deque<NetAttribute> attributes;
};

struct Part {
  std::string reference;
  std::string shape;
  std::string value;
  std::string device;
  int32_t sections = 1;
  std::string subsheet;  // name of the sheet this part stands for, if any
};

struct Variant {
  std::string name;
  std::deque<std::string> excluded;  // part references left out
};

struct Design {
  std::string path;
  std::deque<Variant> variants;
  std::deque<Part> parts;
  std::deque<Net> nets;
  std::deque<Shape> shapes;
  std::deque<Sheet> sheets;
  int32_t selected_variant = -1;  // host state, not saved: -1 is the whole design
  // Look-up indexes of parts by reference and nets by name (first met),
  // rebuilt when the lists grow; every hit is checked against the list.
  mutable std::unordered_map<std::string, size_t> part_index, net_index;
  mutable size_t part_indexed = 0, net_indexed = 0;
};

// The stand-in's rules for what the old-format import builds:
// - every Add makes its object the current one for the matching Get;
// - shape names are found without regard to case;
// - a pin added to a sub-shape gets one pin-number attribute per copy;
// - a sub-sheet's symbol is placed on its parent from the shape named like
//   the sheet, for a new part that stands for the sub-sheet; a top sheet's
//   symbol stands alone;
// - a placed symbol's part is found or made by its reference; its sections
//   are the copies of all its shape's sub-shapes, the symbol places copy
//   `section` of sub-shape `offset`, with one pin per shape pin numbered
//   from that copy, and its section attribute holds the section's letter;
// - a part's value and device are its symbols' "KT_VALUE" and "KT_DEVICE".
Shape* find_shape_nocase(Design& d, const std::string& name);
// Appends a pin with one number attribute per copy of the sub-shape.
ShapePin& add_shape_pin(SubShape& sub);
// Places a symbol on sheet; null when the shape or its sub-shape is missing.
Symbol* place_symbol(Design& d, Sheet& sheet, const std::string& shape,
                     const std::string& reference, int32_t offset, int32_t section);
// A new sub-sheet of parent with its symbol on parent.
Sheet& add_sub_sheet(Design& d, Sheet& parent, Sheet sheet);
Sheet& add_top_sheet(Design& d, Sheet sheet);
// The sheet's symbol: its own, or the one placing the part that stands for it.
Symbol* sheet_symbol(Design& d, Sheet& sheet);
// Takes every part's value and device from its symbols' attributes.
void update_part_values(Design& d);

// Look-ups by name (exact); null when absent.
const Net* find_net(const Design& d, const std::string& name);
const Part* find_part(const Design& d, const std::string& reference);
const Shape* find_shape(const Design& d, const std::string& name);
// Searches every sheet and sub-sheet.
const Sheet* find_sheet(const Design& d, const std::string& name);
// The symbol placing section `section` of part `reference`, if any.
const Symbol* find_symbol(const Design& d, const std::string& reference, int32_t section);

// Loads a design file; false with a message "line N: ..." in *error.
bool load_design(const std::string& file, Design* out, std::string* error);
bool parse_design(const std::string& text, Design* out, std::string* error);
// The file text (CR LF line ends); save writes it, false with a message.
std::string format_design(const Design& d);
bool save_design(const std::string& file, const Design& d, std::string* error);

}  // namespace host
