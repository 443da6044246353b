// Serialisation classes and font lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shared/font_lists.h"
#include "shared/library.h"
#include "shared/serial.h"

namespace {

// The object the tests serialise and copy. Both branches of Serialize must handle size and name in
// the same order, since the archive holds no field names.
class Part : public CObjectEx {
  SV_DECLARE_SERIAL(Part)
 public:
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar << size << name;
    else
      ar >> size >> name;
  }
  int32_t size = 0;
  std::string name;
};
SV_IMPLEMENT_SERIAL(Part, CObject, 100)

class Wide : public Part {
  // Adds no state, so it differs from Part by its runtime class alone.
  SV_DECLARE_SERIAL(Wide)
};
SV_IMPLEMENT_SERIAL(Wide, Part, 100)

std::string stored(CObject& o) {
  // The bytes an object writes serve as its state, so two objects are compared by comparing these
  // strings.
  std::string buf;
  CArchive ar(&buf, CArchive::store);
  o.Serialize(ar);
  return buf;
}

LOGFONTA font(const char* face, LONG height, LONG weight = 400) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  // lf starts zeroed, so copying at most LF_FACESIZE - 1 characters leaves a terminator.
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

TEST(Serial, CopiesClonesAndClassLists) {
  Part p;
  p.size = 12;
  p.name = "SO8";
  Part copy;
  EXPECT_TRUE(copy.DeepCopyFrom(&p));
  EXPECT_EQ(copy.name, "SO8");
  CObjectEx* clone = p.Clone();
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone, &p);
  EXPECT_EQ(clone->GetRuntimeClass(), &Part::classPart);
  EXPECT_EQ(stored(*clone), stored(p));
  delete clone;
  CObject* via = CloneObject(&p);
  EXPECT_EQ(stored(*via), stored(p));
  delete via;

  CRuntimeClassList list;
  list.Add(&Part::classPart);
  EXPECT_EQ(list.GetSize(), 1);
  list.Add(&Wide::classWide);  // its base is listed already
  EXPECT_EQ(list.GetSize(), 2);
  EXPECT_EQ(list.Find(&Wide::classWide), 1);
  list.RemoveAll();
  // With an empty list, adding Wide brings in its base as well: Wide at 0, Part at 1.
  list.Add(&Wide::classWide);
  EXPECT_EQ(list.Find(&Part::classPart), 1);  // derived first
  // The class references written let later objects refer to them.
  std::string buf;
  CArchive out(&buf, CArchive::store);
  list.Serialize(out);
  Wide w;
  out.WriteObject(&w);
  // 31 bytes: a 4-byte count; for Wide and for Part a 2-byte new-class tag, 2 for the schema, 2
  // for the name length and 4 for the name; then for w a 2-byte reference to the known class, 4
  // for size and 1 for the length of the empty name.
  EXPECT_EQ(buf.size(), 4u + 2 + 2 + 2 + 4 + 2 + 2 + 2 + 4 + 2 + 4 + 1);
  CRuntimeClassList back;
  CArchive in(&buf, CArchive::load);
  back.Serialize(in);
  // Loading makes the classes known to the archive and leaves the list empty; without this step
  // the reference in front of w could not be resolved.
  EXPECT_EQ(back.GetSize(), 0);
  CObject* w2 = in.ReadObject(&Part::classPart);
  EXPECT_EQ(w2->GetRuntimeClass(), &Wide::classWide);
  delete w2;
}

TEST(Serial, SortedStrings) {
  CSortedStringList list;
  for (const char* s : {"b", "a", "c", "a"}) list.Add(std::string(s));
  ASSERT_EQ(list.GetSize(), 3);
  EXPECT_EQ(list.Find("c"), 2);
  EXPECT_EQ(list.Find("d"), -1);
  std::string* b = list.Add(std::string("b"));
  EXPECT_EQ(*b, "b");
  // B (66) sorts before a (97), which makes it index 0.
  list.Add(std::string("B"));
  std::string got;
  EXPECT_TRUE(list.Get(0, got));
  EXPECT_EQ(got, "B");
  EXPECT_FALSE(list.Get(4, got));
  // 0xE9 is 233 unsigned but -23 as a signed char, which would put it first.
  list.Insert(new std::string("\xE9"));  // bytes compare unsigned: last
  list.Insert(new std::string("a"));     // equal: the listed one stays
  EXPECT_EQ(list.GetSize(), 5);
  EXPECT_EQ(list.Find("\xE9"), 4);
  CSortedStringList back;
  std::string buf = stored(list);
  CArchive in(&buf, CArchive::load);
  back.Serialize(in);
  EXPECT_EQ(stored(back), buf);
}

TEST(Serial, FontsKeepTheirDescription) {
  CSerialFont* f = new CSerialFont;
  // A negative lfHeight is the character height, so -13 becomes a pixel size of 13.
  LOGFONTA lf = font("DejaVu Sans", -13, 700);
  lf.lfItalic = 1;
  f->CreateFontIndirect(&lf);
  EXPECT_EQ(f->GetQFont().family(), "DejaVu Sans");
  EXPECT_EQ(f->GetQFont().pixelSize(), 13);
  EXPECT_TRUE(f->GetQFont().bold());
  std::string buf;
  CArchive out(&buf, CArchive::store);
  SerializeFont(out, f);
  delete f;
  CArchive in(&buf, CArchive::load);
  CSerialFont* back = nullptr;
  SerializeFont(in, back);
  ASSERT_NE(back, nullptr);
  LOGFONTA read;
  ASSERT_TRUE(back->GetLogFont(&read));
  EXPECT_EQ(read.lfClipPrecision, CLIP_LH_ANGLES);
  // The font keeps CLIP_LH_ANGLES where lf has 0; clear it so the rest can be compared.
  read.lfClipPrecision = 0;
  EXPECT_TRUE(LogFontsEqual(read, lf));
  delete back;

  // 60 bytes whose face field has no end are refused.
  std::string bytes = buf;
  // The face is the last field of the description, so its LF_FACESIZE bytes end the archive.
  size_t face = bytes.size() - LF_FACESIZE;
  for (size_t i = face; i < bytes.size(); ++i) bytes[i] = 'F';
  CArchive bad(&bytes, CArchive::load);
  back = nullptr;
  EXPECT_THROW(SerializeFont(bad, back), ArchiveError);
  EXPECT_EQ(back, nullptr);
}

TEST(FontLists, NumbersUsageAndCopies) {
  CFontList list;
  LOGFONTA a = font("Arial", 10), b = font("Arial", 12), c = font("arial", 10);
  CSerialFont* fa = list.MakeAndUseFont(a);
  EXPECT_EQ(list.MakeAndUseFont(a), fa);
  EXPECT_EQ(list.GetUsage(fa), 2u);
  EXPECT_EQ(list.GetFontNum(a), 0);
  CSerialFont* fb = list.MakeAndUseFont(b);
  CSerialFont* fc = list.MakeAndUseFont(c);  // the face compares with case
  EXPECT_EQ(list.GetFontNum(fb), 1);
  EXPECT_EQ(list.GetFontNum(fc), 2);
  // 1u is the number of fb, whose single use ends here, so the font leaves the list and number 1
  // becomes free.
  list.StopUsingFont(1u);
  EXPECT_EQ(list.GetFont(1u), nullptr);
  CSerialFont* again = list.MakeAndUseFont(b);
  EXPECT_EQ(again, list.GetFont(1u));  // the free number again
  list.StopUsingFont(fa);
  list.StopUsingFont(fa);
  EXPECT_EQ(list.GetFontNum(a), -1);
  EXPECT_EQ(list.GetSize(), 2);
  again = list.MakeAndUseFont(a);
  EXPECT_EQ(again, list.GetFont(0u));

  list.GetFontInfo(2u)->SetNum(5);
  // DecUsage keeps the font listed at 0, where StopUsingFont would remove it, so the count can
  // rise again.
  list.DecUsage(5u);
  list.DecUsage(5u);
  EXPECT_EQ(list.GetUsage(5u), 0u);  // never below 0
  list.AddToUsage(5u, 3);
  EXPECT_EQ(list.GetUsage(5u), 3u);
  EXPECT_EQ(list.GetUsage(99u), 0u);

  CFontList copy;
  copy = list;
  ASSERT_EQ(copy.GetSize(), 3);
  EXPECT_NE(copy.GetFont(5u), list.GetFont(5u));
  EXPECT_EQ(copy.GetUsage(5u), 3u);
  EXPECT_EQ(copy.GetFontNum(c), 5);

  std::string buf = stored(list);
  CFontList back;
  CArchive in(&buf, CArchive::load);
  back.Serialize(in);
  EXPECT_EQ(stored(back), buf);
  EXPECT_EQ(back.GetFontNum(b), 1);

  // A face name longer than 31 characters does not fit the description.
  std::string longer = buf;
  size_t at = longer.find("Arial");
  // The byte before the text is its length: 5 + 35 = 40, kept in step with the insertion so that
  // only the face name is too long.
  longer[at - 1] = 40;
  longer.insert(at, 35, 'x');
  CFontList refused;
  CArchive in2(&longer, CArchive::load);
  EXPECT_THROW(refused.Serialize(in2), ArchiveError);
}

TEST(FontLists, FirstFreeNumbersAndLogFonts) {
  struct Case {
    std::vector<UINT> nums;
    UINT free;
  } cases[] = {{{0, 2, 1}, 3}, {{1, 2}, 0}, {{}, 0}, {{2, 1, 0}, 3}, {{0, 3}, 1}};
  // Numbers set directly, then a new font takes the first free one.
  for (const Case& c : cases) {
    CFontList list;
    for (size_t i = 0; i < c.nums.size(); ++i) {
      // Heights differ so that each call makes a new font. The temporary numbers from 1000 up keep
      // each lookup unique while the final ones are set; {0, 3} then leaves 1 as the first gap.
      CSerialFont* f = list.MakeAndUseFont(font("F", static_cast<LONG>(i) + 1));
      list.GetFontInfo(f)->SetNum(1000 + static_cast<UINT>(i));
    }
    for (size_t i = 0; i < c.nums.size(); ++i) list.GetFontInfo(1000 + static_cast<UINT>(i))->SetNum(c.nums[i]);
    list.MakeAndUseFont(font("New", 50));
    EXPECT_EQ(list.GetFontNum(font("New", 50)), static_cast<int>(c.free));
  }

  CLogFontList logs;
  logs.Add(font("A", 1));
  logs.Add(font("A", 1));
  logs.Add(font("B", 1));
  EXPECT_EQ(logs.GetSize(), 2);
  EXPECT_EQ(logs.Find(font("B", 1)), 1);
  LOGFONTA out;
  EXPECT_FALSE(logs.Get(-1, out));
  EXPECT_FALSE(logs.Get(logs.GetSize(), out));
  EXPECT_TRUE(logs.Get(1, out));
  std::string buf = stored(logs);
  // A 4-byte count and 60 bytes for each of the two fonts, 124 in all.
  EXPECT_EQ(buf.size(), 4u + 2 * 60);
  CLogFontList back;
  CArchive in(&buf, CArchive::load);
  back.Serialize(in);
  EXPECT_EQ(back.GetSize(), 2);
  EXPECT_TRUE(CLogFontList::LogFontsEqual(out, font("B", 1)));
}

}  // namespace
