// A Gerber (RS-274X) plot driver for the tests, built on the plot driver
// base class as an outside driver would be. Units: 1 um per coordinate
// unit after scaling, written in millimetres with three decimals
// ("%FSLAX33Y33*%", "%MOMM*%"), six digits padded with zeros.
//
// Every word (one command ending in '*') goes out whole, then the base's
// QuestionNewline decides on a line break and the counter starts again, so
// lines end after the word that takes them past 61 characters.
#pragma once
#include <cstdint>
#include <cstdio>

#include "plotkit/plot_driver.h"

class GerberDriver : public CPlotDriver {
 public:
  GerberDriver();
  // Opens the file name for writing and hands it the output; 0 when it
  // cannot be created. A second Open answers as the base does.
  int Open(const char* name) override;
  // Closes the file; 0 when writing it failed.
  int Close() override;

  void BeginPlot() override;
  void EndPlot() override;
  void SelectLayer(int layer) override;
  void DefineAperture(int code, int size) override;
  void SelectAperture(int code) override;
  void MoveTo(int32_t x, int32_t y) override;
  void DrawTo(int32_t x, int32_t y) override;
  void Flash(int32_t x, int32_t y) override;
  void ArcTo(int32_t x, int32_t y, int32_t cx, int32_t cy, int clockwise) override;
  void BeginArea() override;
  void EndArea() override;
  void Comment(const char* text) override;
  void SetScale(int32_t numerator, int32_t denominator) override;

 private:
  int32_t Scaled(int32_t v) const;
  // "X<x>Y<y>D0<d>*" at the scaled point, which becomes the current point.
  void Coordinate(int32_t x, int32_t y, int d);
  // Ends a word: maybe a line break, then the counter starts again.
  void EndWord();
  // A line break unless the line is empty.
  void StartLine();
  // A whole statement on its own line.
  void Line(const char* text);

  int32_t m_nScaleNum = 1, m_nScaleDen = 1;
  int32_t m_x = 0, m_y = 0;  // current point, scaled
};
