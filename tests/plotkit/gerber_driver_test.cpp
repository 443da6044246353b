// The Gerber test driver writes a small plot through the base class; the
// file must match its golden copy byte for byte, and gerbv, an independent
// Gerber viewer, must read it, export the same drawing again and render it.
//
// Outputs stay in the build tree under tests/plotkit/actual/ for review: the
// plot, gerbv's export and its PNG picture. To update the golden file after
// an intended change, copy actual/golden/plot.gbr over
// tests/plotkit/data/expected/plot.gbr, then read the diff before committing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sys/process.h"
#include "tests/plotkit/gerber_driver.h"
#include "tests/plotkit/gerber_reader.h"
#include "tests/support/run_program.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A fresh directory actual/<name> in the build tree.
std::string output_dir(const std::string& name) {
  std::string dir = std::string(SV_PLOTKIT_ACTUAL) + "/" + name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// A board of 30 x 20 mm: its outline, a trace with an arc, pads and a
// copper area. Coordinates in 10 um, scaled by the driver to its 1 um.
void write_plot(const std::string& path) {
  GerberDriver d;
  d.GetPar()->m_dwPar[9] = 1u << 6;  // extended Gerber
  ASSERT_EQ(d.Open(path.c_str()), 1);
  d.BeginPlot();
  d.Comment("plotkit test plot");
  d.SelectLayer(1);
  d.SetScale(10, 1);
  d.DefineAperture(10, 25);   // 0.25 mm
  d.DefineAperture(11, 150);  // 1.5 mm
  d.SelectAperture(10);
  d.MoveTo(-100, -100);
  d.DrawTo(2900, -100);
  d.DrawTo(2900, 1900);
  d.DrawTo(-100, 1900);
  d.DrawTo(-100, -100);
  d.MoveTo(500, 500);
  d.DrawTo(1500, 500);
  d.ArcTo(2000, 1000, 1500, 1000, 0);  // a quarter turn, counter-clockwise
  d.DrawTo(2000, 1500);
  d.SelectAperture(11);
  d.Flash(500, 500);
  d.Flash(2000, 1500);
  d.Flash(1000, 1500);
  d.Hole(1000, 1500, 80);  // the base plots no holes
  d.BeginArea();
  d.MoveTo(2200, 200);
  d.DrawTo(2700, 200);
  d.DrawTo(2700, 800);
  d.DrawTo(2200, 800);
  d.DrawTo(2200, 200);
  d.EndArea();
  d.EndPlot();
  ASSERT_EQ(d.Close(), 1);
}

// What write_plot draws, in um.
const std::vector<std::string> kDrawn = {
    "line D10 -1000,-1000 29000,-1000",
    "line D10 29000,-1000 29000,19000",
    "line D10 29000,19000 -1000,19000",
    "line D10 -1000,19000 -1000,-1000",
    "line D10 5000,5000 15000,5000",
    "arc D10 ccw 15000,5000 20000,10000 centre 15000,10000",
    "line D10 20000,10000 20000,15000",
    "flash D11 5000,5000",
    "flash D11 20000,15000",
    "flash D11 10000,15000",
    "area 22000,2000 27000,2000 27000,8000 22000,8000 22000,2000",
};

std::string lines(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& l : v) s += l + "\n";
  return s;
}

// gerbv's messages on a bad file go to standard error; its exit status
// stays 0.
void expect_no_complaints(const std::string& err_file) {
  std::string err = read_file(err_file);
  for (const char* word : {"CRITICAL", "WARNING", "ERROR", "rror", "arning"})
    EXPECT_EQ(err.find(word), std::string::npos) << err;
}

class GerbvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (sys::find_program("gerbv").empty()) GTEST_SKIP() << "gerbv is not installed";
    unsetenv("DISPLAY");  // the export needs no display
  }
};

TEST(GerberDriverTest, FileMatchesTheGoldenCopy) {
  std::string dir = output_dir("golden");
  write_plot(dir + "/plot.gbr");
  std::string actual = read_file(dir + "/plot.gbr");
  std::string expected = read_file(std::string(SV_PLOTKIT_DATA) + "/expected/plot.gbr");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(actual, expected);

  GerberPlot plot = read_gerber(actual);
  EXPECT_EQ(lines(plot.errors), "");
  EXPECT_TRUE(plot.ended);
  EXPECT_EQ(lines(plot.items), lines(kDrawn));
  ASSERT_EQ(plot.apertures_mm.size(), 2u);
  EXPECT_DOUBLE_EQ(plot.apertures_mm[10], 0.25);
  EXPECT_DOUBLE_EQ(plot.apertures_mm[11], 1.5);
  // Line breaks come after the word that passes 61 characters.
  size_t breaks = 0;
  for (size_t at = 0; (at = actual.find("\r\n", at)) != std::string::npos; at += 2) ++breaks;
  EXPECT_GT(breaks, 8u);
}

TEST_F(GerbvTest, ReadsTheFileAndExportsTheSameDrawing) {
  std::string dir = output_dir("export");
  write_plot(dir + "/plot.gbr");
  ASSERT_EQ(run_program({"gerbv", "-x", "rs274x", "-o", dir + "/export.gbr", dir + "/plot.gbr"},
                        dir + "/gerbv.out", dir + "/gerbv.err"),
            0);
  expect_no_complaints(dir + "/gerbv.err");

  GerberPlot exported = read_gerber(read_file(dir + "/export.gbr"));
  EXPECT_EQ(lines(exported.errors), "");
  EXPECT_TRUE(exported.ended);
  EXPECT_EQ(lines(exported.items), lines(kDrawn));
  // The export's sizes are inches with four decimals, 1.27 um at most off.
  ASSERT_EQ(exported.apertures_mm.size(), 2u);
  EXPECT_NEAR(exported.apertures_mm[10], 0.25, 0.00127);
  EXPECT_NEAR(exported.apertures_mm[11], 1.5, 0.00127);
}

// Width and height of a PNG file from its header; 0 when it is none.
void png_size(const std::string& data, uint32_t* w, uint32_t* h) {
  *w = *h = 0;
  if (data.size() < 24 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return;
  auto be32 = [&](size_t at) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(data[at + k]);
    return v;
  };
  *w = be32(16);
  *h = be32(20);
}

TEST_F(GerbvTest, RendersThePlot) {
  std::string dir = output_dir("png");
  write_plot(dir + "/plot.gbr");
  // 254 dots per inch are 10 per mm; no border around the drawing.
  ASSERT_EQ(run_program({"gerbv", "-x", "png", "--dpi=254", "--border=0", "-b", "#FFFFFF", "-f",
                         "#B04000FF", "-o", dir + "/plot.png", dir + "/plot.gbr"},
                        dir + "/gerbv.out", dir + "/gerbv.err"),
            0);
  expect_no_complaints(dir + "/gerbv.err");
  uint32_t w, h;
  png_size(read_file(dir + "/plot.png"), &w, &h);
  // The outline's centre lines span 30 x 20 mm, its 0.25 mm line adds one
  // stroke width: about 302 x 202 dots.
  EXPECT_NEAR(w, 302.5, 3);
  EXPECT_NEAR(h, 202.5, 3);
}

}  // namespace
