// What the benchmarks that load a generated design file share: the file's
// head (a two-layer board of the given half extent, its technology and the
// shape ROW10 of ten pins in a row, 1 mm apart) and the directory of the
// running program, where the core finds its data files; and pieces the tests
// that generate designs share.
#pragma once
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

// A shape's head as the generated designs write it: its name, the places
// of its two texts, no turn, and ROW10's outline (10 by 2 mm).
inline void bench_shape_head(std::string& s, const char* name) {
  s += "*S";
  s += name;
  s += "\n0 2000000 1000000 0 800000 100\n0 -2000000 1000000 0 800000 100\n0.000000\n";
  s += "-5000001,-1000000,5000000,-1000000,5000000,1000000,-5000000,1000000;\n";
}

inline void bench_design_head(std::string& s, long long half_extent) {
  char line[160];
  std::snprintf(line, sizeof line, "*P BENCH\n5 50\n%lld, %lld, -%lld, -%lld, 254000, 0, 2;\n(|)\n0, 0\n",
                half_extent, half_extent, half_extent, half_extent);
  s += line;
  s += "240 0 0 7 30 1\n";
  for (int i = 0; i < 32; ++i) s += i % 2 ? "1 " : "2 ";
  s += "\n";
  for (int i = 0; i < 32; ++i) s += std::string("65535 ") + (i % 6 == 5 || i == 31 ? "\n" : "");
  s += "*TP ffffffff\n*TT 0, 254000, 203200\n*TD 1, 812800\n";
  s += "*T0 1, 381000, 381000, 762000, 381000, 254000, 0, 0, 0, 0\n";
  s += "*T1 1, 381000, 381000, 762000, 381000, 254000, 0, 0, 0, 0\n";
  s += "*T2 1, 381000, 381000, 762000, 381000, 254000, 0, 0, 0, 0\n*TS H 0 0\n\n";
  bench_shape_head(s, "ROW10");
  for (int p = 0; p < 10; ++p) {
    std::snprintf(line, sizeof line, p < 9 ? "1,0,3,%lld,0,%d,\n" : "1,0,3,%lld,0,%d;\n", (p - 5) * 1000000LL, p + 1);
    s += line;
  }
  s += ";\n;\n";
}

// One printf-formatted line of a generated design added to s.
inline void bench_design_line(std::string& s, const char* fmt, long long a = 0, long long b = 0, long long c = 0,
                              long long d = 0, long long e = 0) {
  char line[200];
  std::snprintf(line, sizeof line, fmt, a, b, c, d, e);
  s += line;
}

// A placed ROW10 component U<number> at (x, y); pin p on net
// (first_net + p) % nets.
inline void bench_design_row10(std::string& s, long long number, long long x, long long y, long long first_net,
                               long long nets) {
  bench_design_line(s, "*C U%lld /V ROW10\n%lld,%lld,0,", number, x, y);
  s += "0,2000000,0,800000,1000000,100,0,-2000000,0,800000,1000000,100\n";
  s += "-2000000001,-2000000001,0,0,0,-1,0";
  for (int p = 0; p < 10; ++p) bench_design_line(s, p % 4 == 0 ? "\n%lld 3" : " %lld 3", (first_net + p) % nets);
  s += "\nPART=ROW10\n;\n";
}

// ROW10 read again, its pads 1.1 mm apart and 0.5 mm up.
inline void bench_row10_moved(std::string& s) {
  bench_shape_head(s, "ROW10");
  for (int p = 0; p < 10; ++p)
    bench_design_line(s, p < 9 ? "1,0,3,%lld,%lld,%lld,\n" : "1,0,3,%lld,%lld,%lld;\n", (p - 5) * 1100000LL, 500000,
                      p + 1);
  s += ";\n;\n";
}

// A column of 20 vias at x = 1 mm, 6 mm apart, via v on net v.
inline void bench_via_column(std::string& s) {
  s += "*V 1000000";
  for (int v = 0; v < 20; ++v) bench_design_line(s, "\n%lld %lld 240 00000003 0 0 0 1", (v - 10) * 6000000LL + 3000000, v);
  s += ";\n";
}

inline std::string bench_program_dir() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return ".";
  exe[n] = '\0';
  std::string p = exe;
  return p.substr(0, p.rfind('/'));
}
