// The DXF writer's records, byte for byte, and a whole empty sheet file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "addins/dxfexport/dxf_job.h"

namespace {

// The source directory is compiled in, so the golden files are found whatever directory the test
// is started from.
const std::string kData = std::string(SV_SOURCE_DIR) + "/tests/data/dxf/";

// Reads the raw bytes, so line ends are compared as stored. A file that cannot be opened gives an
// empty string, which then fails the comparison with the expected text.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The sheet file around the entities, as the sheet export writes it.
void empty_sheet(CDxfJob& job) {
  job.WriteDxfHeader(0, 0, 1000, 800);
  // The 5 is the number of layers announced. It agrees with the five layer records that follow and
  // with the LAYER count looked for in the test below.
  job.WriteDxfTablesStart(5);
  job.WriteDxfLayer(0, "CONTINUOUS", 7);
  job.WriteDxfLayer(1, "DASHED", 7);
  job.WriteDxfLayer(2, "DASHDOT", 7);
  job.WriteDxfLayer(3, "DOT", 7);
  job.WriteDxfLayer(4, "CONTINUOUS", 3);
  job.WriteDxfViewTable(0);
  job.EndDxfTables();
  job.BeginDxfEntities();
  job.EndDxfFile();
}

TEST(DxfWriter, EmptySheetFile) {
  CDxfJob job;
  empty_sheet(job);
  EXPECT_EQ(job.text, slurp(kData + "empty.dxf"));
  // The whole file is compared above; these searches name the table whose count is off when that
  // comparison fails. Group 70 carries the count after each table name.
  EXPECT_NE(job.text.find("2\nLTYPE\n70\n6\n"), std::string::npos);
  EXPECT_NE(job.text.find("2\nSTYLE\n70\n4\n"), std::string::npos);
  EXPECT_NE(job.text.find("2\nLAYER\n70\n5\n"), std::string::npos);
  EXPECT_NE(job.text.find("2\nVIEW\n70\n0\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                          "0\nENDSEC\n0\nEOF\n"),
            std::string::npos);
}

TEST(DxfWriter, RealsGoThroughSinglePrecision) {
  EXPECT_EQ(CDxfJob::Real(0), "0.000000");
  EXPECT_EQ(CDxfJob::Real(100), "100.000000");
  EXPECT_EQ(CDxfJob::Real(-5), "-5.000000");
  // 16777217 is 2^24 + 1, the first whole number a float cannot hold; it rounds to 16777216 before
  // the six decimals are printed.
  EXPECT_EQ(CDxfJob::Real(16777217), "16777216.000000");
}

TEST(DxfWriter, EntityRecords) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*write)(CDxfJob&);
    const char* text;
  } cases[] = {
      {"line", [](CDxfJob& j) { j.WriteDxfLine(1, 2, 0, 3, 4, 0, 5, 6, 7); },
       "0\nLINE\n8\n7\n39\n6\n62\n5\n10\n1.000000\n20\n2.000000\n30\n0.000000\n"
       "11\n3.000000\n21\n4.000000\n31\n0.000000\n"},
      {"wire", [](CDxfJob& j) { j.WriteDxfWireLine(1, 2, 0, 3, 4, 0, 1, 0, 12); },
       "0\nLINE\n8\n0\n62\n1\n39\n12\n10\n1.000000\n20\n2.000000\n30\n0.000000\n"
       "11\n3.000000\n21\n4.000000\n31\n0.000000\n"},
      {"arc", [](CDxfJob& j) { j.WriteDxfArc(10, 20, 0, 5, 0, 90, 7, 0, 0); },
       "0\nARC\n8\n0\n39\n0\n62\n7\n10\n10.000000\n20\n20.000000\n30\n0.000000\n"
       "40\n5.000000\n50\n0.000000\n51\n90.000000\n"},
      {"circle", [](CDxfJob& j) { j.WriteDxfCircle(10, 20, 0, 5, 4, 7, 0); },
       "0\nCIRCLE\n8\n0\n62\n7\n10\n10.000000\n20\n20.000000\n30\n0.000000\n"
       "40\n5.000000\n39\n4.000000\n"},
      {"polyline",
       [](CDxfJob& j) {
         // The width 4 comes out twice, as start width (40) and end width (41). Group 66 announces
         // that vertices follow, so the vertices and the closing SEQEND must come after this call.
         j.WriteDxfPolyline(0, 4, 1, 7);
         j.WriteDxfVertex(1, 2, 0, 0);
         j.WriteDxfSeqEnd();
       },
       "0\nPOLYLINE\n8\n0\n40\n4.000000\n41\n4.000000\n66\n1\n62\n7\n10\n0\n20\n0\n30\n0\n70\n1\n"
       "0\nVERTEX\n8\n0\n10\n1.000000\n20\n2.000000\n30\n0.000000\n0\nSEQEND\n"},
      {"solid rect", [](CDxfJob& j) { j.WriteDxfSolidRect(100, 200, 2, 3, 4); },
       "0\nSOLID\n8\n4\n10\n100.000000\n20\n200.000000\n30\n0.000000\n"
       "11\n102.000000\n21\n200.000000\n31\n0.000000\n"
       "12\n100.000000\n22\n203.000000\n32\n0.000000\n"
       "13\n102.000000\n23\n203.000000\n33\n0.000000\n"},
      {"text", [](CDxfJob& j) { j.WriteDxfText(1, 2, 0, 7, 30, 90, 1, 2, "a\r\nb", 0); },
       "0\nTEXT\n8\n0\n39\n10\n62\n7\n10\n1.000000\n20\n2.000000\n30\n0.000000\n"
       "11\n1.000000\n21\n2.000000\n31\n0.000000\n40\n30.000000\n50\n90.000000\n"
       "1\na  b\n72\n1\n73\n2\n"},
  };
  // Each case starts with an empty job, so its text holds that record alone. In the text case CR
  // and LF each become a space, "a\r\nb" giving "a  b", since a line break would split the value
  // from its group code.
  for (const Case& c : cases) {
    CDxfJob job;
    c.write(job);
    EXPECT_EQ(job.text, c.text) << c.name;
  }
}

}  // namespace

namespace {

// Every record kind in one file, read back by an outside DXF reader.
TEST(DxfWriter, FileReadsBackInAnotherReader) {
  if (std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-ezdxf is not installed";
  CDxfJob job;
  job.WriteDxfHeader(0, 0, 1000, 800);
  job.WriteDxfTablesStart(5);
  job.WriteDxfLayer(0, "CONTINUOUS", 7);
  job.WriteDxfLayer(4, "CONTINUOUS", 3);
  job.WriteDxfViewTable(0);
  job.EndDxfTables();
  job.BeginDxfEntities();
  // The last argument is the layer: 0 here instead of the 7 used above, because this file defines
  // only layers 0 and 4.
  job.WriteDxfLine(1, 2, 0, 3, 4, 0, 5, 6, 0);
  job.WriteDxfWireLine(1, 2, 0, 3, 4, 0, 1, 0, 12);
  job.WriteDxfArc(10, 20, 0, 5, 0, 90, 7, 0, 0);
  job.WriteDxfCircle(10, 20, 0, 5, 4, 7, 0);
  job.WriteDxfPolyline(0, 4, 1, 7);
  for (double p : {0.0, 10.0}) job.WriteDxfVertex(p, p, 0, 0);
  job.WriteDxfSeqEnd();
  // Corner (100, 200), width 2 and height 3 give x 100 and 102, y 200 and 203, on layer 4.
  job.WriteDxfSolidRect(100, 200, 2, 3, 4);
  job.WriteDxfText(1, 2, 0, 7, 30, 90, 1, 2, "U1A", 0);
  job.EndDxfFile();
  std::string path = testing::TempDir() + "dxf_writer_test.dxf", out = path + ".txt";
  {
    // The block closes the stream, so everything is on disk before the reader starts.
    std::ofstream file(path, std::ios::binary);
    // The job's text has bare LF; each becomes CR LF here, and binary mode keeps the stream from
    // changing it again.
    for (char c : job.text) file << (c == '\n' ? "\r\n" : std::string(1, c));
  }
  std::string command = "/usr/bin/python3 " + std::string(SV_SOURCE_DIR) +
                        "/tests/addins/dxf_check.py " + path + " > " + out;
  // The checker's output goes to a file, which is shown if it fails. These checks do not end the
  // test, so both temporary files are still removed.
  EXPECT_EQ(std::system(command.c_str()), 0) << slurp(out);
  EXPECT_EQ(slurp(out), slurp(kData + "records.txt"));
  std::remove(path.c_str());
  std::remove(out.c_str());
}

}  // namespace
