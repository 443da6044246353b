// The host's schematic file: one record per line, a record that has parts
// ends its line with "{" and is closed by a line "}". Texts are UTF-8 in
// double quotes ('\' escapes '"' and '\'); options follow the positional
// fields as "key value..." and may be left out when they hold the default.
//
//   schematic 1
//   design "C:\work\demo.sch"
//   variant "Standard" exclude "R2"
//   part "R1" shape "RES" value "10k" device "R0805" sections 1
//   net "GND" number 1 {
//     pin "R1" "2"
//     attribute "WIDTH" "20"
//   }
//   shape "RES" prefix "R" reference 1 { subshape "A" ... { pin ... { } } }
//   sheet "Main" grid 10 extents 0 0 1000 800 { symbol "R1" ... { } wire ... }
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "outside/host/host_model.h"

namespace host {

// Compares names byte for byte, case included, and returns the first match, or null if there is
// none. The result points into d, so it is good only while d and that net exist.
const Net* find_net(const Design& d, const std::string& name) {
  for (const Net& n : d.nets)
    if (n.name == name) return &n;
  return nullptr;
}

const Part* find_part(const Design& d, const std::string& reference) {
  for (const Part& p : d.parts)
    if (p.reference == reference) return &p;
  return nullptr;
}

const Shape* find_shape(const Design& d, const std::string& name) {
  for (const Shape& s : d.shapes)
    if (s.name == name) return &s;
  return nullptr;
}

// Depth first: a sheet is tested before its subsheets, and those before the next sheet of the
// list. With top sheets A and C, and another C inside A, the nested C is the one returned.
static const Sheet* sheet_in(const std::deque<Sheet>& list, const std::string& name) {
  for (const Sheet& s : list) {
    if (s.name == name) return &s;
    if (const Sheet* sub = sheet_in(s.subsheets, name)) return sub;
  }
  return nullptr;
}

const Sheet* find_sheet(const Design& d, const std::string& name) {
  return sheet_in(d.sheets, name);
}

// Part and section must both match, in the same depth-first order as sheet_in. Only the symbols
// lists are searched, so a symbol held in own_symbol is not found here.
static const Symbol* symbol_in(const std::deque<Sheet>& list, const std::string& ref,
                               int32_t section) {
  for (const Sheet& s : list) {
    for (const Symbol& sym : s.symbols)
      if (sym.part == ref && sym.section == section) return &sym;
    if (const Symbol* sub = symbol_in(s.subsheets, ref, section)) return sub;
  }
  return nullptr;
}

const Symbol* find_symbol(const Design& d, const std::string& reference, int32_t section) {
  return symbol_in(d.sheets, reference, section);
}

namespace {

// The quoted flag is what separates syntax from data: a bare { opens a block, while "{" in quotes
// is an ordinary text. By the time a token is stored its quotes and escapes are gone, so the flag
// is the only trace of them.
struct Token {
  std::string text;
  bool quoted = false;
};

// One record after splitting. An opening brace is recorded in opens and taken out of tokens, while
// a closing line keeps its single "}" token. The number counts physical lines from 1 and serves
// the error messages.
struct Line {
  int number = 0;
  std::vector<Token> tokens;
  bool opens = false;   // ends with "{"
  bool closes = false;  // the line is "}"
};

// Ends the parse from any depth; parse_design catches the exception and turns it into its error
// text. Callers can therefore go on after a check without testing a result.
[[noreturn]] void fail(int line, const std::string& what) {
  throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

// Blank lines and comment lines give no Line but are still counted, so messages name the line an
// editor would show.
std::vector<Line> split_lines(const std::string& text) {
  std::vector<Line> lines;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    // Lines are written with "\r\n", and getline removes only the '\n'. A '\r' left behind would
    // stick to the last bare word, and "{\r" would no longer be recognised as a brace.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    Line line;
    line.number = number;
    size_t i = 0;
    while (i < raw.size()) {
      char c = raw[i];
      if (c == ' ' || c == '\t') {
        ++i;
      } else if (c == '#' && line.tokens.empty()) {
        // A '#' starts a comment only ahead of the first token; further along it is an ordinary
        // character of a bare word.
        break;
      } else if (c == '"') {
        Token t;
        t.quoted = true;
        ++i;
        for (;;) {
          if (i >= raw.size()) fail(number, "unterminated text");
          if (raw[i] == '"') break;
          // The backslash is dropped and the character after it is taken as it stands, so \" gives
          // a quote that does not end the text, and \n gives just the letter n. A backslash at the
          // end of the line has nothing to escape and is an error.
          if (raw[i] == '\\') {
            if (++i >= raw.size()) fail(number, "unterminated text");
          }
          t.text.push_back(raw[i++]);
        }
        ++i;
        line.tokens.push_back(std::move(t));
      } else {
        Token t;
        // A quote also ends a bare word, so name"R1" gives two tokens even without a space between
        // them.
        while (i < raw.size() && raw[i] != ' ' && raw[i] != '\t' && raw[i] != '"')
          t.text.push_back(raw[i++]);
        line.tokens.push_back(std::move(t));
      }
    }
    if (line.tokens.empty()) continue;
    // Only the last token can be a brace mark. "pin }" is refused here, while "} pin" passes as a
    // record whose keyword is "}" and is refused later as unknown.
    const Token& last = line.tokens.back();
    if (!last.quoted && last.text == "}") {
      if (line.tokens.size() != 1) fail(number, "\"}\" must stand alone");
      line.closes = true;
    } else if (!last.quoted && last.text == "{") {
      line.opens = true;
      // The brace is removed so that Fields::more() turns false after the last real field.
      line.tokens.pop_back();
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// Reads the fields of one record in order.
class Fields {
 public:
  // Keeps a reference, so the Line must outlive this object. Parser meets this by leaving its
  // lines_ unchanged while it reads.
  explicit Fields(const Line& l) : l_(l) {}
  bool more() const { return i_ < l_.tokens.size(); }
  // Keywords must be bare and texts must be quoted; word() and text() each refuse the other kind.
  // A part named "value" in quotes therefore cannot be mistaken for the option of that name.
  std::string word() {
    const Token& t = next("a keyword");
    if (t.quoted) fail(l_.number, "keyword expected, found text \"" + t.text + "\"");
    return t.text;
  }
  std::string text() {
    const Token& t = next("a text");
    if (!t.quoted) fail(l_.number, "text in quotes expected, found " + t.text);
    return t.text;
  }
  int32_t num() {
    const Token& t = next("a number");
    // strtoll reports overflow through errno but does not clear it on success, so an old error
    // would otherwise make a good number fail.
    errno = 0;
    char* end = nullptr;
    // Reading into 64 bits lets the range check see the true value: 3000000000 parses without
    // error and is then refused as above INT32_MAX. A non-zero *end catches trailing characters,
    // as in "12x".
    long long v = std::strtoll(t.text.c_str(), &end, 10);
    if (t.quoted || t.text.empty() || *end || errno || v < INT32_MIN || v > INT32_MAX)
      fail(l_.number, "number expected, found " + t.text);
    return static_cast<int32_t>(v);
  }
  // Narrows only after a range check: 40000 is a valid num() but is refused here, where a plain
  // cast would give -25536.
  int16_t num16() {
    int32_t v = num();
    if (v < INT16_MIN || v > INT16_MAX) fail(l_.number, "16-bit number out of range");
    return static_cast<int16_t>(v);
  }
  [[noreturn]] void unknown(const std::string& key) { fail(l_.number, "unknown field " + key); }
  int line() const { return l_.number; }

 private:
  // Each read goes through here, so a record that is too short fails with the name of what was
  // expected instead of running past the tokens.
  const Token& next(const char* what) {
    if (i_ >= l_.tokens.size()) fail(l_.number, std::string("missing ") + what);
    return l_.tokens[i_++];
  }
  const Line& l_;
  size_t i_ = 0;
};

// A recursive-descent reader whose methods share the cursor pos_. Methods for records without a
// block leave pos_ on their line and the caller steps on; methods that call block() return with
// pos_ already past the whole record. Each caller depends on knowing which of the two happened.
class Parser {
 public:
  explicit Parser(std::vector<Line> lines) : lines_(std::move(lines)) {}

  // Appends to d as it goes, so a failure leaves d partly filled; parse_design passes a local
  // object for that reason. A repeated design record replaces the path, while the other kinds add
  // to their lists.
  void design(Design* d) {
    // Also reached when the text holds nothing but blank lines and comments, since those produce
    // no Line.
    if (lines_.empty()) fail(1, "empty file");
    Fields head(lines_[0]);
    // The order of these tests matters because each call consumes a token: first the keyword, then
    // the version, and only then the check that nothing is left over.
    if (head.word() != "schematic" || head.num() != 1 || head.more() || lines_[0].opens)
      fail(lines_[0].number, "not a schematic file (\"schematic 1\" expected)");
    pos_ = 1;
    while (pos_ < lines_.size()) {
      const Line& l = lines_[pos_];
      if (l.closes) fail(l.number, "\"}\" without a block");
      Fields f(l);
      std::string kind = f.word();
      if (kind == "design") {
        leaf(l);
        d->path = f.text();
      } else if (kind == "variant") {
        leaf(l);
        Variant v;
        v.name = f.text();
        // After "exclude" the inner loop takes all remaining fields as texts, so the keyword
        // appears once, ahead of all the names. A second bare word fails in text().
        while (f.more()) {
          if (f.word() != "exclude") f.unknown("before exclusions");
          while (f.more()) v.excluded.push_back(f.text());
        }
        d->variants.push_back(std::move(v));
      } else if (kind == "part") {
        leaf(l);
        d->parts.push_back(part(f));
      } else if (kind == "net") {
        d->nets.push_back(net(f, l));
        // net() has already moved pos_ past its line and any block, so falling through to ++pos_
        // would skip the next record. The shape and sheet branches do the same.
        continue;
      } else if (kind == "shape") {
        d->shapes.push_back(shape(f, l));
        continue;
      } else if (kind == "sheet") {
        d->sheets.push_back(sheet(f, l));
        continue;
      } else {
        fail(l.number, "unknown record " + kind);
      }
      ++pos_;
    }
  }

 private:
  // Refuses a brace on a record that takes no block. Without this the inner lines would be read as
  // records of the enclosing level, and the closing brace would end the wrong block.
  void leaf(const Line& l) {
    if (l.opens) fail(l.number, "this record has no block");
  }
  // Walks the records of the block opened at pos_, calling body for each.
  template <class F>
  void block(const Line& head, F body) {
    // Steps past the head line even when it opens nothing, so a net without pins still moves the
    // cursor by one.
    ++pos_;
    if (!head.opens) return;
    for (;;) {
      // Reports the line that opened the block, since the end of the text would not tell which
      // brace is missing its partner.
      if (pos_ >= lines_.size()) fail(head.number, "block not closed");
      const Line& l = lines_[pos_];
      if (l.closes) {
        ++pos_;
        return;
      }
      Fields f(l);
      std::string kind = f.word();
      size_t before = pos_;
      body(kind, f, l);
      // An unchanged cursor means body read a record without a block, so the checks for a stray
      // brace and leftover fields are made here and the line is stepped over. If body went through
      // a nested block(), say from index 4 to 8, pos_ already stands on the next record.
      if (pos_ == before) {
        leaf(l);
        if (f.more()) fail(l.number, "unexpected field after the record");
        ++pos_;
      }
    }
  }

  // Name and value are required, then options follow in any order, and a repeated option keeps its
  // last value. It reads to the end of the line, so nothing else can follow an attribute in the
  // same record.
  Attribute attribute(Fields& f) {
    Attribute a;
    a.name = f.text();
    a.value = f.text();
    while (f.more()) {
      std::string key = f.word();
      // In pairs such as "at", the comma operator makes sure x is read before y. As two arguments
      // of one call they could be read in either order.
      if (key == "second") a.second = f.text();
      else if (key == "color") a.color = f.num();
      else if (key == "justification") a.justification = f.num();
      else if (key == "visible") a.visible = f.num();
      else if (key == "rotated") a.rotated = f.num();
      else if (key == "at") a.x = f.num(), a.y = f.num();
      else if (key == "flag") a.flag = f.num();
      else if (key == "font") font(f, &a.font);
      else f.unknown(key);
    }
    return a;
  }

  // All fourteen fields are positional and required. Their order must stay the same as in
  // Writer::attr, because a swap between two numbers would go unnoticed on reading.
  void font(Fields& f, Font* t) {
    t->height = f.num();
    t->width = f.num();
    t->escapement = f.num();
    t->orientation = f.num();
    t->weight = f.num();
    t->italic = f.num16();
    t->underline = f.num16();
    t->strike_out = f.num16();
    t->char_set = f.num16();
    t->out_precision = f.num16();
    t->clip_precision = f.num16();
    t->quality = f.num16();
    t->pitch_and_family = f.num16();
    t->face = f.text();
  }

  // "points" has to be the last option: its loop takes each remaining field as a number, so a
  // keyword after it fails.
  Graphic graphic(Fields& f) {
    Graphic g;
    g.kind = f.num16();
    while (f.more()) {
      std::string key = f.word();
      if (key == "style") g.style = f.num();
      else if (key == "width") g.width = f.num();
      else if (key == "color") g.color = f.num();
      else if (key == "fill") g.fill_style = f.num(), g.fill_color = f.num();
      else if (key == "points") {
        while (f.more()) g.points.push_back(f.num());
      } else f.unknown(key);
    }
    // Points are stored flat as x, y, x, y, so five numbers would leave the third point without
    // its y.
    if (g.points.size() % 2) fail(f.line(), "odd number of point coordinates");
    return g;
  }

  // An option that is absent leaves the field as Part's own initialiser set it. Writer may
  // therefore omit only values equal to those defaults, and the two have to change together.
  Part part(Fields& f) {
    Part p;
    p.reference = f.text();
    while (f.more()) {
      std::string key = f.word();
      if (key == "shape") p.shape = f.text();
      else if (key == "value") p.value = f.text();
      else if (key == "device") p.device = f.text();
      else if (key == "sections") p.sections = f.num();
      else if (key == "subsheet") p.subsheet = f.text();
      else f.unknown(key);
    }
    return p;
  }

  Net net(Fields& f, const Line& l) {
    Net n;
    n.name = f.text();
    while (f.more()) {
      std::string key = f.word();
      if (key == "number") n.number = f.num();
      else f.unknown(key);
    }
    // Called even for a net without a brace, because block() is also what moves the cursor on. It
    // must come after the head options, which are read from this record's own line.
    block(l, [&](const std::string& kind, Fields& g, const Line& line) {
      if (kind == "pin") {
        NetPin p;
        p.part = g.text();
        p.name = g.text();
        n.pins.push_back(p);
      } else if (kind == "attribute") {
        NetAttribute a;
        a.name = g.text();
        a.value = g.text();
        n.attributes.push_back(a);
      } else {
        fail(line.number, "unknown record in a net: " + kind);
      }
    });
    return n;
  }

  Shape shape(Fields& f, const Line& l) {
    Shape s;
    s.name = f.text();
    while (f.more()) {
      std::string key = f.word();
      if (key == "prefix") s.prefix = f.text();
      else if (key == "reference") s.has_reference = f.num();
      else if (key == "component") s.component = f.num16();
      else f.unknown(key);
    }
    // A "name" record overwrites the single name attribute, while attributes and sub-shapes are
    // added in file order. That order matters for sub-shapes, as place_symbol picks them by index.
    block(l, [&](const std::string& kind, Fields& g, const Line& line) {
      if (kind == "name") s.name_attr = attribute(g);
      else if (kind == "attribute") s.attributes.push_back(attribute(g));
      else if (kind == "subshape") s.subs.push_back(sub_shape(g, line));
      else fail(line.number, "unknown record in a shape: " + kind);
    });
    return s;
  }

  // Each kind goes to its own list, so the order among pins is kept but the mixing of pins and
  // graphics in the file is not; Writer puts out the graphics first.
  SubShape sub_shape(Fields& f, const Line& l) {
    SubShape s;
    s.name = f.text();
    while (f.more()) {
      std::string key = f.word();
      if (key == "copies") s.copies = f.num();
      else if (key == "gate") s.gate_flag = f.num16();
      else if (key == "extents") s.x1 = f.num(), s.y1 = f.num(), s.x2 = f.num(), s.y2 = f.num();
      else f.unknown(key);
    }
    block(l, [&](const std::string& kind, Fields& g, const Line& line) {
      if (kind == "reference") s.reference = attribute(g);
      else if (kind == "attribute") s.attributes.push_back(attribute(g));
      else if (kind == "graphic") s.graphics.push_back(graphic(g));
      else if (kind == "pin") s.pins.push_back(shape_pin(g, line));
      else fail(line.number, "unknown record in a sub-shape: " + kind);
    });
    return s;
  }

  // The order of the "number" records carries meaning: place_symbol takes the one whose index
  // equals the section within this sub-shape.
  ShapePin shape_pin(Fields& f, const Line& l) {
    ShapePin p;
    while (f.more()) {
      std::string key = f.word();
      if (key == "type") p.type = f.num16();
      else if (key == "style") p.style = f.num();
      else if (key == "side") p.side = f.num16();
      else if (key == "swap") p.swap = f.num16();
      else if (key == "group") p.group = f.num16();
      else if (key == "color") p.color = f.num();
      else if (key == "at") p.x = f.num(), p.y = f.num();
      else f.unknown(key);
    }
    block(l, [&](const std::string& kind, Fields& g, const Line& line) {
      if (kind == "number") p.numbers.push_back(attribute(g));
      else if (kind == "attribute") p.attributes.push_back(attribute(g));
      else fail(line.number, "unknown record in a shape pin: " + kind);
    });
    return p;
  }

  Sheet sheet(Fields& f, const Line& l) {
    Sheet s;
    s.name = f.text();
    while (f.more()) {
      std::string key = f.word();
      if (key == "grid") s.grid = f.num();
      else if (key == "file") s.file = f.text();
      else if (key == "part") s.symbol_part = f.text();
      else if (key == "extents") s.x1 = f.num(), s.y1 = f.num(), s.x2 = f.num(), s.y2 = f.num();
      else f.unknown(key);
    }
    block(l, [&](const std::string& kind, Fields& g, const Line& line) {
      if (kind == "uses") s.shapes.push_back(g.text());
      else if (kind == "symbol") s.symbols.push_back(symbol(g, line));
      else if (kind == "sheetsymbol") {
        // own_symbol is a list used as an optional value, and sheet_symbol reads only its front,
        // so a second entry is refused.
        if (!s.own_symbol.empty()) fail(line.number, "a second sheet symbol");
        s.own_symbol.push_back(symbol(g, line));
      }
      else if (kind == "wire") s.wires.push_back(wire(g, line));
      else if (kind == "bus") s.buses.push_back(wire(g, line));
      else if (kind == "junction") {
        Junction j;
        j.x = g.num();
        j.y = g.num();
        // The net name is optional. Anything after it is not looked at here but is caught by the
        // leftover check in block().
        if (g.more()) {
          if (g.word() != "net") g.unknown("in a junction");
          j.net = g.text();
        }
        s.junctions.push_back(j);
      } else if (kind == "graphic") s.graphics.push_back(graphic(g));
      else if (kind == "attribute") s.attributes.push_back(attribute(g));
      else if (kind == "sheet") s.subsheets.push_back(sheet(g, line));
      else fail(line.number, "unknown record in a sheet: " + kind);
    });
    return s;
  }

  Symbol symbol(Fields& f, const Line& l) {
    Symbol s;
    s.part = f.text();
    while (f.more()) {
      std::string key = f.word();
      // "section" has two meanings here: on the head line it is the section number, and inside the
      // block it is a record holding the attribute shown for it.
      if (key == "section") s.section = f.num();
      else if (key == "at") s.x = f.num(), s.y = f.num();
      else if (key == "orientation") s.orientation = f.num();
      else if (key == "tag") s.tag = f.text();
      else f.unknown(key);
    }
    block(l, [&](const std::string& kind, Fields& g, const Line& line) {
      if (kind == "section") s.section_attr = attribute(g);
      else if (kind == "attribute") s.attributes.push_back(attribute(g));
      else if (kind == "pin") s.pins.push_back(pin(g, line));
      else fail(line.number, "unknown record in a symbol: " + kind);
    });
    return s;
  }

  Pin pin(Fields& f, const Line& l) {
    Pin p;
    while (f.more()) {
      std::string key = f.word();
      if (key == "visible") p.visible = f.num();
      else if (key == "color") p.color = f.num();
      else if (key == "net") p.net = f.text();
      else f.unknown(key);
    }
    block(l, [&](const std::string& kind, Fields& g, const Line& line) {
      if (kind == "number") p.number = attribute(g);
      else if (kind == "attribute") p.attributes.push_back(attribute(g));
      else if (kind == "data") {
        // Five positional fields in the order Writer::symbol puts them out; only the number has 32
        // bits.
        p.data.name = g.text();
        p.data.number = g.num();
        p.data.group = g.num16();
        p.data.type = g.num16();
        p.data.swap = g.num16();
      } else fail(line.number, "unknown record in a pin: " + kind);
    });
    return p;
  }

  // Serves wires and buses alike, as both have the same fields; the caller decides which list
  // receives the result.
  Wire wire(Fields& f, const Line& l) {
    Wire w;
    w.x1 = f.num();
    w.y1 = f.num();
    w.x2 = f.num();
    w.y2 = f.num();
    while (f.more()) {
      std::string key = f.word();
      if (key == "net") w.net = f.text();
      else f.unknown(key);
    }
    block(l, [&](const std::string& kind, Fields& g, const Line& line) {
      if (kind == "label") w.labels.push_back(attribute(g));
      else fail(line.number, "unknown record in a wire: " + kind);
    });
    return w;
  }

  // Must not be changed once parsing has started: Fields objects and the head lines of open blocks
  // are references into it.
  std::vector<Line> lines_;
  size_t pos_ = 0;
};

// --- writer ---

class Writer {
 public:
  // Only ever appended to, so one Writer serves one design; a second call of design() would add
  // another header after the first text.
  std::string out;

  // An option is left out when it equals the value Parser would leave in place. If a default in
  // the model changes, the matching test here must change too, or a saved value comes back
  // different.
  void design(const Design& d) {
    line(0, "schematic 1");
    if (!d.path.empty()) line(0, "design " + q(d.path));
    for (const Variant& v : d.variants) {
      std::string s = "variant " + q(v.name);
      if (!v.excluded.empty()) s += " exclude";
      for (const std::string& e : v.excluded) {
        s += ' ';
        s += q(e);
      }
      line(0, s);
    }
    for (const Part& p : d.parts) {
      std::string s = "part " + q(p.reference);
      if (!p.shape.empty()) s += " shape " + q(p.shape);
      if (!p.value.empty()) s += " value " + q(p.value);
      if (!p.device.empty()) s += " device " + q(p.device);
      if (p.sections != 1) s += " sections " + n(p.sections);
      if (!p.subsheet.empty()) s += " subsheet " + q(p.subsheet);
      line(0, s);
    }
    for (const Net& net : d.nets) {
      // A net with neither pins nor attributes is written without braces, a form Parser::block
      // also accepts.
      bool body = !net.pins.empty() || !net.attributes.empty();
      line(0, "net " + q(net.name) + " number " + n(net.number) + (body ? " {" : ""));
      for (const NetPin& p : net.pins) line(1, "pin " + q(p.part) + " " + q(p.name));
      for (const NetAttribute& a : net.attributes) line(1, "attribute " + q(a.name) + " " + q(a.value));
      if (body) line(0, "}");
    }
    for (const Shape& s : d.shapes) shape(s);
    for (const Sheet& s : d.sheets) sheet(0, s);
  }

 private:
  static std::string n(int64_t v) { return std::to_string(v); }
  // The reverse of the unescaping in split_lines: a\b is written as "a\\b". Working byte by byte
  // does not harm UTF-8, because the bytes of a multi-byte character are never equal to a quote or
  // a backslash.
  static std::string q(const std::string& s) {
    std::string r = "\"";
    for (char c : s) {
      if (c == '"' || c == '\\') r.push_back('\\');
      r.push_back(c);
    }
    return r + "\"";
  }
  // Writes "\r\n" itself, so the text must go to the file in binary mode. The indentation is for
  // readers only; split_lines skips it.
  void line(int depth, const std::string& s) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += s;
    out += "\r\n";
  }
  static std::string attr(const Attribute& a) {
    // A default-constructed attribute is the measure for the font test, which keeps the font's
    // default values in the model alone.
    static const Attribute def;
    std::string s = q(a.name) + " " + q(a.value);
    if (!a.second.empty()) s += " second " + q(a.second);
    if (a.color) s += " color " + n(a.color);
    if (a.justification) s += " justification " + n(a.justification);
    if (a.visible != 1) s += " visible " + n(a.visible);
    if (a.rotated) s += " rotated " + n(a.rotated);
    // Both coordinates are written if either is non-zero, as the reader takes two numbers after
    // "at": x 0 and y 5 give "at 0 5".
    if (a.x || a.y) s += " at " + n(a.x) + " " + n(a.y);
    if (a.flag) s += " flag " + n(a.flag);
    const Font& f = a.font;
    const Font& d = def.font;
    // All or nothing: one field that differs brings out all fourteen, because the reader knows
    // them only by position.
    if (f.height != d.height || f.width != d.width || f.escapement != d.escapement ||
        f.orientation != d.orientation || f.weight != d.weight || f.italic != d.italic ||
        f.underline != d.underline || f.strike_out != d.strike_out || f.char_set != d.char_set ||
        f.out_precision != d.out_precision || f.clip_precision != d.clip_precision ||
        f.quality != d.quality || f.pitch_and_family != d.pitch_and_family || f.face != d.face)
      s += " font " + n(f.height) + " " + n(f.width) + " " + n(f.escapement) + " " +
           n(f.orientation) + " " + n(f.weight) + " " + n(f.italic) + " " + n(f.underline) +
           " " + n(f.strike_out) + " " + n(f.char_set) + " " + n(f.out_precision) + " " +
           n(f.clip_precision) + " " + n(f.quality) + " " + n(f.pitch_and_family) + " " +
           q(f.face);
    return s;
  }
  static std::string graphic(const Graphic& g) {
    std::string s = "graphic " + n(g.kind);
    if (g.style) s += " style " + n(g.style);
    if (g.width != 1) s += " width " + n(g.width);
    if (g.color) s += " color " + n(g.color);
    if (g.fill_style || g.fill_color) s += " fill " + n(g.fill_style) + " " + n(g.fill_color);
    // Has to stay the last option, since the reader takes everything after "points" as
    // coordinates.
    if (!g.points.empty()) s += " points";
    for (int32_t v : g.points) s += " " + n(v);
    return s;
  }
  void attrs(int depth, const char* kind, const std::deque<Attribute>& list) {
    for (const Attribute& a : list) line(depth, std::string(kind) + " " + attr(a));
  }
  void shape(const Shape& s) {
    std::string head = "shape " + q(s.name);
    if (!s.prefix.empty()) head += " prefix " + q(s.prefix);
    if (s.has_reference != 1) head += " reference " + n(s.has_reference);
    if (s.component != 1) head += " component " + n(s.component);
    line(0, head + " {");
    // Comparing the written forms tells whether the name attribute is still at its defaults in
    // every field that would be saved.
    if (attr(s.name_attr) != attr(Attribute())) line(1, "name " + attr(s.name_attr));
    attrs(1, "attribute", s.attributes);
    for (const SubShape& sub : s.subs) {
      line(1, "subshape " + q(sub.name) + " copies " + n(sub.copies) +
                  (sub.gate_flag ? " gate " + n(sub.gate_flag) : "") + " extents " + n(sub.x1) +
                  " " + n(sub.y1) + " " + n(sub.x2) + " " + n(sub.y2) + " {");
      line(2, "reference " + attr(sub.reference));
      for (const Graphic& g : sub.graphics) line(2, graphic(g));
      for (const ShapePin& p : sub.pins) {
        std::string ph = "pin type " + n(p.type) + " style " + n(p.style) + " side " + n(p.side);
        if (p.swap) ph += " swap " + n(p.swap);
        if (p.group) ph += " group " + n(p.group);
        if (p.color) ph += " color " + n(p.color);
        line(2, ph + " at " + n(p.x) + " " + n(p.y) + " {");
        attrs(3, "number", p.numbers);
        attrs(3, "attribute", p.attributes);
        line(2, "}");
      }
      attrs(2, "attribute", sub.attributes);
      line(1, "}");
    }
    line(0, "}");
  }
  void wire(int depth, const char* kind, const Wire& w) {
    std::string s = std::string(kind) + " " + n(w.x1) + " " + n(w.y1) + " " + n(w.x2) + " " +
                    n(w.y2);
    if (!w.net.empty()) s += " net " + q(w.net);
    // Without labels the wire is a single line and no block is opened.
    if (w.labels.empty()) return line(depth, s);
    line(depth, s + " {");
    attrs(depth + 1, "label", w.labels);
    line(depth, "}");
  }
  void symbol(int depth, const char* kind, const Symbol& sym) {
    std::string h = std::string(kind) + " " + q(sym.part) + " section " + n(sym.section) +
                    " at " + n(sym.x) + " " + n(sym.y) + " orientation " + n(sym.orientation);
    if (!sym.tag.empty()) h += " tag " + q(sym.tag);
    line(depth, h + " {");
    line(depth + 1, "section " + attr(sym.section_attr));
    attrs(depth + 1, "attribute", sym.attributes);
    for (const Pin& p : sym.pins) {
      std::string ph = "pin visible " + n(p.visible);
      if (p.color) ph += " color " + n(p.color);
      if (!p.net.empty()) ph += " net " + q(p.net);
      line(depth + 1, ph + " {");
      line(depth + 2, "number " + attr(p.number));
      attrs(depth + 2, "attribute", p.attributes);
      const PinData& d = p.data;
      // The record is left out only if all five fields are empty or zero; otherwise all are
      // written, since they are positional.
      if (!d.name.empty() || d.number || d.group || d.type || d.swap)
        line(depth + 2, "data " + q(d.name) + " " + n(d.number) + " " + n(d.group) + " " +
                            n(d.type) + " " + n(d.swap));
      line(depth + 1, "}");
    }
    line(depth, "}");
  }
  // Calls itself for subsheets with a greater depth, so nesting in the file mirrors nesting in the
  // model.
  void sheet(int depth, const Sheet& s) {
    line(depth, "sheet " + q(s.name) + (s.file.empty() ? "" : " file " + q(s.file)) +
                    (s.symbol_part.empty() ? "" : " part " + q(s.symbol_part)) + " grid " +
                    n(s.grid) + " extents " + n(s.x1) + " " + n(s.y1) + " " + n(s.x2) + " " +
                    n(s.y2) + " {");
    int in = depth + 1;
    for (const std::string& u : s.shapes) line(in, "uses " + q(u));
    for (const Symbol& sym : s.own_symbol) symbol(in, "sheetsymbol", sym);
    for (const Symbol& sym : s.symbols) symbol(in, "symbol", sym);
    for (const Wire& w : s.wires) wire(in, "wire", w);
    for (const Wire& w : s.buses) wire(in, "bus", w);
    for (const Junction& j : s.junctions)
      line(in, "junction " + n(j.x) + " " + n(j.y) + (j.net.empty() ? "" : " net " + q(j.net)));
    for (const Graphic& g : s.graphics) line(in, graphic(g));
    attrs(in, "attribute", s.attributes);
    for (const Sheet& sub : s.subsheets) sheet(in, sub);
    line(depth, "}");
  }
};

}  // namespace

bool parse_design(const std::string& text, Design* out, std::string* error) {
  try {
    // Parsing into a local object means *out changes only on success; after an error the caller
    // still has its former design.
    Design d;
    Parser(split_lines(text)).design(&d);
    *out = std::move(d);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

bool load_design(const std::string& file, Design* out, std::string* error) {
  // Binary mode hands the bytes over unchanged, and split_lines deals with the line ends. An empty
  // file opens normally and is then refused by the parser as empty.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + file;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!parse_design(text.str(), out, error)) {
    // parse_design has set the message by now if error is given, so the file name can be put in
    // front of it.
    if (error) *error = file + ": " + *error;
    return false;
  }
  return true;
}

std::string format_design(const Design& d) {
  Writer w;
  w.design(d);
  return w.out;
}

bool save_design(const std::string& file, const Design& d, std::string* error) {
  std::string text = format_design(d);
  // The text goes to a second file first, so the file under the final name keeps its old content
  // until the new one is complete.
  std::string tmp = file + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Buffered data may reach the disk only at fclose, so its failure counts as a failed write. The
  // file is closed even after a short write, and before the rename.
  if (f && std::fclose(f) != 0) ok = false;
  if (ok && std::rename(tmp.c_str(), file.c_str()) != 0) ok = false;
  if (!ok) {
    // Removes the partial temporary file, so that a failed save does not leave it lying beside the
    // design.
    std::remove(tmp.c_str());
    if (error) *error = "cannot write " + file;
  }
  return ok;
}

}  // namespace host
