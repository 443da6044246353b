// A small RS-274X reader for the tests: it turns a Gerber file into what it
// draws, in whole micrometres, so that two files in other units and number
// formats (ours, and what an outside viewer exports again) can be compared.
// It knows the statements the test driver and that export use: absolute
// coordinates with leading zeros omitted, mm or inch, circle apertures,
// lines, arcs, flashes and areas.
#pragma once
#include <map>
#include <string>
#include <vector>

struct GerberPlot {
  std::map<int, double> apertures_mm;  // circle diameters by D code
  // One per object: "line D10 x,y x,y", "arc D10 ccw x,y x,y centre x,y",
  // "flash D11 x,y", "area x,y x,y ..." (a "|" before a further contour).
  std::vector<std::string> items;
  std::vector<std::string> errors;  // statements the reader did not take
  bool ended = false;               // the end code M02 was read
};

GerberPlot read_gerber(const std::string& text);
