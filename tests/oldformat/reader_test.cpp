// The old-format reader on small files written by each test: what the model
// holds after a read, and the messages that reach the host.
#include <gtest/gtest.h>

#include <filesystem>

#include "addins/oldsheetin/model/sch_file_reader.h"
#include "tests/addins/connected_host.h"

namespace {

// Ends with a slash, unlike the directory read_file expects, so a test that reads from here strips
// the last character first.
const std::string kData = std::string(SV_SOURCE_DIR) + "/tests/data/oldformat/";
// The third line gives the frame corners: x from -400 to 11400 has its middle at 5500, y from -400
// to 8400 at 4000, hence the negative offsets below. The string ends with a line end, so a body
// appended to it starts on a fresh record.
const char kHeader[] = "*P MRV\r\n4 60 00000000\r\n-400, -400, 11400, 8400, 25;\r\n";
// The offset that header gives: the frame's centre moves to the origin.
constexpr int32_t kDx = -5500, kDy = -4000;

// Runs the reader on text written into the temporary home and leaves the outcome in doc and in the
// host's log. read() puts the header before a body and hands over to read_file(), after which
// all() and boxes() pick out the placed objects and the message boxes. The model starts afresh
// with each read, but the log grows through the whole test, so a test that reads again must clear
// the log before it counts boxes.
class Reader : public ConnectedHost {
 protected:
  uint8_t read(const std::string& body, const std::string& name = "t.sch") {
    home.write(name, std::string(kHeader) + body);
    return read_file(home.path(), name);
  }
  uint8_t read_file(const std::string& dir, const std::string& name) {
    // Without this, a test that reads in a loop would count objects of the earlier cases too.
    doc.Clear();
    CSchFileReader reader(doc, app.get());
    reader.directory = dir;
    return reader.Read(name, doc.sheet);
  }
  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (const std::string& l : app->log->lines)
      if (l.starts_with("HostMessageBox")) out.push_back(l);
    return out;
  }
  // The cast is unchecked, so T must be the class that the type code belongs to. The sheet keeps
  // ownership: the pointers are good only until the next read clears doc. Objects inside
  // sub-sheets are not searched.
  template <class T>
  std::vector<T*> all(int type) {
    std::vector<T*> out;
    for (auto& o : doc.sheet.contents)
      if (o->GetType() == type) out.push_back(static_cast<T*>(o.get()));
    return out;
  }
  CSchDocument doc;
};

TEST_F(Reader, NameWithoutExtensionTriesSchAndADottedDirectoryDoesNot) {
  home.write("plain.sch", kHeader);
  EXPECT_EQ(read_file(home.path(), "plain"), kReadDone);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(doc.sheet.fileName, "plain");
  std::filesystem::create_directory(home.path() + "/d.x");
  home.write("d.x/plain.sch", kHeader);
  // The dot in "d.x" belongs to the directory, yet it counts as an extension: ".sch" is not tried
  // although d.x/plain.sch exists, and the message shows the bare path.
  EXPECT_EQ(read_file(home.path() + "/d.x", "plain"), kReadNotOpened);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("Error opening the file : " + home.path() + "/d.x/plain\""),
            std::string::npos)
      << boxes()[0];
  // The name is taken after the last separator of either kind.
  EXPECT_EQ(read_file(home.path(), "C:\\old\\plain.sch"), kReadDone);
}

// A short record is not treated alike everywhere: *A with seven fields is passed over and the read
// goes on, while *LV with seven fields ends it with an error.
TEST_F(Reader, ShortRecordsAndTheirEffect) {
  struct Case {
    const char* body;
    uint8_t result;
  } cases[] = {
      {"*A 1 2 3 4 5 6 7\r\n*LV 1 0 0 10 0 0 0 0\r\n", kReadDone},  // seven-field *A ignored
      {"*LV 1 0 0 10 0 0 0\r\n", kReadBadRecord},                   // seven-field *LV
      {"*V 10\r\n0 0 0 0\r\n", kReadBadRecord},                     // no ";"
      {"*V x\r\n0 0 0 0;\r\n", kReadBadRecord},                     // "*V" that does not scan
      {"*LT 1 0\r\n0 100 0 0 4;\r\n", kReadDone},                   // ";" on the last segment
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.body), c.result) << c.body;
  // Looks at the last case alone, since each read empties the model before it starts.
  EXPECT_EQ(all<CSchWire>(kSchWireType).size(), 1u);  // the run's one segment
}

TEST_F(Reader, CutFileKeepsWhatWasRead) {
  // The body stops in the middle of a pin line of shape X. The wire before it stays in the sheet,
  // but the half-read shape is not entered in the document.
  EXPECT_EQ(read("*LV 1 0 0 10 0 0 0 0\r\n*SX\r\n100 40\r\n1,12,0,0"), kReadBadRecord);
  EXPECT_EQ(all<CSchWire>(kSchWireType).size(), 1u);
  EXPECT_TRUE(doc.shapes.empty());
}

TEST_F(Reader, FreeTextKeepsInnerBlanks) {
  // The blanks before the line end are dropped; the two between the words stay.
  ASSERT_EQ(read("*X 0 0 35 1 0 0 two  blanks   \r\n"), kReadDone);
  auto texts = all<CSchAttribute>(kSchAttributeType);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->GetString(), "two  blanks");
  EXPECT_EQ(texts[0]->name, "TEXT");
}

TEST_F(Reader, JunctionsSplitOnlyInsideLines) {
  // Two crossing wires with a junction where they cross, one at a wire's end.
  ASSERT_EQ(read("*LV 1 0 50 100 50 0 0 0\r\n*LV 1 50 0 50 100 0 0 0\r\n"
                 "*LV 1 200 0 300 0 0 0 0\r\n*V 50\r\n50 0 0 0;\r\n*V 200\r\n0 0 0 0;\r\n"),
            kReadDone);
  auto wires = all<CSchWire>(kSchWireType);
  // Each crossing wire is cut in two at (50, 50), making four, and the third wire stays whole
  // because its junction is on its end (200, 0). A cut wire keeps its place with the first half,
  // and the second half is appended: index 3, after the three originals, is the rest of wire 0.
  ASSERT_EQ(wires.size(), 5u);
  EXPECT_EQ(wires[0]->line.GetPoint(1), (CPoint{50 + kDx, 50 + kDy}));
  EXPECT_EQ(wires[3]->line.GetPoint(0), (CPoint{50 + kDx, 50 + kDy}));
  EXPECT_EQ(wires[3]->line.GetPoint(1), (CPoint{100 + kDx, 50 + kDy}));
}

TEST_F(Reader, LabelOnAWireAndABusGoesToTheWire) {
  // Both segments cover the same points; the seventh number, 1 or 0, makes the first a bus and the
  // second a wire. The labels differ in their second pair of coordinates: (50, 0) lies on both
  // segments, (500, 500) on neither.
  ASSERT_EQ(read("*LV 1 0 0 100 0 0 1 0\r\n*LV 1 0 0 100 0 0 0 0\r\n"
                 "*A 50 10 50 0 35 1 128 LABEL=N1\r\n*A 50 10 500 500 35 1 128 LABEL=FREE\r\n"),
            kReadDone);
  auto wires = all<CSchWire>(kSchWireType);
  auto buses = all<CSchBus>(kSchBusType);
  ASSERT_EQ(wires.size(), 1u);
  ASSERT_EQ(buses.size(), 1u);
  EXPECT_EQ(wires[0]->items.size(), 1u);
  EXPECT_TRUE(buses[0]->items.empty());
  EXPECT_EQ(all<CSchAttribute>(kSchAttributeType).size(), 1u);  // FREE stays on the sheet
}

// Four pins at y 10 to 40, with each number text repeating the coordinates of its pin. The first
// text ties three numbers together, the other three all ask for 5.
const char kTied[] =
    "*SP\r\n100 100\r\n;\r\n0,2,0,10,\r\n0,2,0,20,\r\n0,2,0,30,\r\n0,2,0,40;\r\n;\r\n"
    "0 0 0 10 35 1 4 #=1|2|3\r\n0 0 0 20 35 1 4 #=5\r\n0 0 0 30 35 1 4 #=5\r\n"
    "0 0 0 40 35 1 4 #=5\r\n;\r\n";

TEST_F(Reader, TiedPinsAndDuplicateNumbers) {
  ASSERT_EQ(read(std::string(kTied) + "*SQ\r\n100 100\r\n;\r\n0,2,0,10,\r\n0,2,0,20;\r\n;\r\n"
                 "0 0 0 10 35 1 4 #=5\r\n0 0 0 20 35 1 4 #=5_1\r\n;\r\n"),
            kReadDone);
  ASSERT_EQ(doc.shapes.size(), 2u);
  const CSchGate& g = *doc.shapes[0]->gates.front();
  std::vector<std::string> numbers;
  std::vector<int> groups, hidden;
  for (const auto& p : g.pins) {
    numbers.push_back(p->numbers.front()->GetString());
    groups.push_back(p->group);
    hidden.push_back((p->style & 8) != 0);
  }
  // The third 5 first becomes 5_1, finds that taken and gets another suffix, 5_1_2. The tied pin
  // keeps 1 in its place, while 3 and 2 become pins of their own at the end, in the same group but
  // hidden.
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "5", "5_1", "5_1_2", "3", "2"}));
  EXPECT_EQ(groups, (std::vector<int>{1, 0, 0, 0, 1, 1}));
  EXPECT_EQ(hidden, (std::vector<int>{0, 0, 0, 0, 1, 1}));
  // Two warnings in P; none in Q, whose 5_1 is its own.
  auto b = boxes();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_NE(b[0].find("WARNING : a pin with number 5 already exists in shape P, the new pin "
                      "will be renamed"),
            std::string::npos);
  const CSchGate& q = *doc.shapes[1]->gates.front();
  EXPECT_EQ(q.pins[0]->numbers.front()->GetString(), "5");
  EXPECT_EQ(q.pins[1]->numbers.front()->GetString(), "5_1");
}

// The two definitions differ in width, 100 against 200. Each component names plain X and gets the
// definition read last before it, so the second one must end up with X_1.
TEST_F(Reader, SecondDefinitionOfASingleGateShapeIsNAME_1Quietly) {
  ASSERT_EQ(read("*SX\r\n100 40\r\n;\r\n;\r\n;\r\n;\r\n*C 0 0 0 X\r\n;\r\n"
                 "*SX\r\n200 40\r\n;\r\n;\r\n;\r\n;\r\n*C 0 0 0 X\r\n;\r\n"),
            kReadDone);
  ASSERT_EQ(doc.shapes.size(), 2u);
  EXPECT_EQ(doc.shapes[1]->name, "X_1");
  EXPECT_TRUE(boxes().empty());
  ASSERT_EQ(doc.symbols.size(), 2u);
  EXPECT_EQ(doc.symbols[0]->shapeName, "X");
  EXPECT_EQ(doc.symbols[1]->shapeName, "X_1");
}

TEST_F(Reader, GateLetterWithAndWithoutGate1) {
  // The %s takes the optional GATE1 line, which has to come before the pin numbers. "#=1,2" gives
  // one number for each of the two parts.
  const char* shape =
      "*SG\r\n100 40\r\n;\r\n0,2,0,20;\r\n;\r\n0 0 0 0 35 1 4 REFDES=U\r\n"
      "0 0 50 50 35 1 4 PARTS=2\r\n%s0 0 0 20 35 1 4 #=1,2\r\n;\r\n*C 0 0 0 G\r\n"
      "0 0 0 0 35 1 4 REFDES=U1B\r\n;\r\n";
  for (const char* gate1 : {"", "0 0 50 50 35 1 4 GATE1=B\r\n"}) {
    char body[512];
    std::snprintf(body, sizeof body, shape, gate1);
    ASSERT_EQ(read(body), kReadDone) << gate1;
    ASSERT_EQ(doc.symbols.size(), 1u);
    CSchSymbol& s = *doc.symbols[0];
    EXPECT_EQ(s.refText.GetString(), "U1");
    auto parts = all<CSchPart>(kSchPartType);
    ASSERT_EQ(parts.size(), 1u);
    // The part on the sheet is itself an entry in the symbol's list, so its address gives the copy
    // that was chosen. Letters count from A unless GATE1 says otherwise: B is index 1 by default,
    // and index 0 when GATE1=B.
    size_t index = std::find(s.parts.begin(), s.parts.end(), parts[0]) - s.parts.begin();
    EXPECT_EQ(index, gate1[0] ? 0u : 1u) << gate1;
  }
  // A letter before the first gate.
  std::string before = "*SG\r\n100 40\r\n;\r\n0,2,0,20;\r\n;\r\n0 0 50 50 35 1 4 PARTS=2\r\n"
                       "0 0 50 50 35 1 4 GATE1=C\r\n0 0 0 20 35 1 4 #=1,2\r\n;\r\n"
                       "*C 0 0 0 G\r\n0 0 0 0 35 1 4 REFDES=U1A\r\n;\r\n";
  // The count below must cover this read alone. With GATE1=C, the A of U1A comes before the first
  // letter, so no part can be chosen.
  app->log->lines.clear();
  EXPECT_EQ(read(before), kReadBadRecord);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("WARNING : Could not determine what part was used in multiple part "
                            "symbol : \"U1A\""),
            std::string::npos)
      << boxes()[0];
}

TEST_F(Reader, RecursionGuardSkipsOwnSubFilesButNotTheTop) {
  ASSERT_EQ(read_file(kData.substr(0, kData.size() - 1), "top.sch"), kReadDone);
  std::vector<std::string> files;
  // Notes each sub-sheet before going into it, with the names above it as a prefix, so the list
  // shows both the order and the nesting. It is a std::function because the lambda has to call
  // itself.
  std::function<void(CSchSheet&, const std::string&)> walk = [&](CSchSheet& s,
                                                                 const std::string& at) {
    for (auto& o : s.contents)
      if (o->GetType() == kSchSheetType) {
        auto& sub = static_cast<CSchSheet&>(*o);
        files.push_back(at + sub.fileName);
        walk(sub, at + sub.fileName + "/");
      }
  };
  walk(doc.sheet, "");
  // The top file is read once more below itself; sub1 never below sub1.
  EXPECT_EQ(files, (std::vector<std::string>{"SUB1.SCH", "SUB2.SCH", "TOP.SCH", "TOP.SCH/SUB1.SCH",
                                             "TOP.SCH/SUB2.SCH"}));
}

}  // namespace
