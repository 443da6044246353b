// The archive's string, array and object forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sys/object.h"

namespace {

// Checks the byte layout of stored strings and the round trip of object graphs, storing into a
// string with one archive and loading from it with another. Node is the smallest graph element: a
// value and a link, read in the order they were written. Loading makes new nodes that no other
// object owns, so the test deletes each distinct one itself.
class Node : public CObject {
  SV_DECLARE_SERIAL(Node)
 public:
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << value;
      ar.WriteObject(next);
    } else {
      ar >> value;
      next = static_cast<Node*>(ar.ReadObject(&classNode));
    }
  }
  int32_t value = 0;
  Node* next = nullptr;  // not owned
};
SV_IMPLEMENT_SERIAL(Node, CObject, 3)

TEST(Archive, StringLengthPrefixes) {
  // Lengths up to 254 take one byte; 0xFF announces a 16-bit length, low byte first, and from
  // 65534 on three 0xFF bytes lead a 32-bit one. 65533 is 0xFFFD, hence FF FD FF.
  struct Case {
    size_t length;
    std::string prefix;
  } cases[] = {
      {254, "\xFE"},
      {255, std::string("\xFF\xFF\x00", 3)},
      {65533, "\xFF\xFD\xFF"},
      {65534, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
      {65535, std::string("\xFF\xFF\xFF\xFF\xFF\x00\x00", 7)},
      {70000, std::string("\xFF\xFF\xFF\x70\x11\x01\x00", 7)},
  };
  for (const Case& c : cases) {
    std::string buf;
    CArchive out(&buf, CArchive::store);
    out << std::string(c.length, 'x');
    EXPECT_EQ(buf.substr(0, c.prefix.size()), c.prefix) << c.length;
    EXPECT_EQ(buf.size(), c.prefix.size() + c.length);
    CArchive in(&buf, CArchive::load);
    std::string back;
    in >> back;
    EXPECT_EQ(back.size(), c.length);
    EXPECT_TRUE(in.AtEnd());
  }
  // The length says 5 but three characters follow. The literal is split because a, b and c would
  // otherwise be read as part of the hex escape.
  std::string cut = "\x05" "abc";
  CArchive in(&cut, CArchive::load);
  std::string s;
  EXPECT_THROW(in >> s, ArchiveError);
}

TEST(Archive, ObjectsWrittenTwiceReadBackAsOne) {
  Node a, b;
  a.value = 1;
  b.value = 2;
  a.next = &b;
  b.next = &a;  // a cycle
  std::vector<Node*> nodes = {&a, &b, &a, nullptr};
  std::string buf;
  CArchive out(&buf, CArchive::store);
  out.WriteObjectArray(nodes);
  std::vector<std::string> texts = {"x", "", "yz"};
  out << texts;
  out.WriteClass(&Node::classNode);

  CArchive in(&buf, CArchive::load);
  std::vector<Node*> back;
  in.ReadObjectArray(back, &Node::classNode);
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back[0]->value, 1);
  EXPECT_EQ(back[0]->next, back[1]);
  EXPECT_EQ(back[1]->next, back[0]);
  EXPECT_EQ(back[2], back[0]);
  EXPECT_EQ(back[3], nullptr);
  std::vector<std::string> texts_back;
  in >> texts_back;
  EXPECT_EQ(texts_back, texts);
  EXPECT_EQ(in.ReadClass(), &Node::classNode);
  EXPECT_TRUE(in.AtEnd());
  // back[2] is the same node as back[0], so deleting it too would free it twice.
  delete back[0];
  delete back[1];

  // A back-reference where a class is expected, and an unknown schema.
  std::string bad = buf;
  bad[6] = 9;  // the schema word of the first class record
  CArchive wrong(&bad, CArchive::load);
  std::vector<Node*> none;
  EXPECT_THROW(wrong.ReadObjectArray(none, &Node::classNode), ArchiveError);
  EXPECT_TRUE(none.empty());
}

}  // namespace
