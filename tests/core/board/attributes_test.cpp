/*
 * Checks the attribute list: name and value pairs kept in ascending byte order of their names,
 * with one node per name. The fixture creates the pool before each test and frees the list and
 * then the pool after it. Tests fill the list through att_set and read it back through the lookup,
 * the copying getter or the raw text block. Texts are trimmed and cut to 20 characters on the way
 * in, while lookups take the name exactly as given.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/board/attributes.h"
#include "libs/records/memory.h"

namespace {

class AttrList : public ::testing::Test {
 protected:
  void SetUp() override { att_pool_create(); }
  void TearDown() override {
    att_list_free(&head);
    att_pool_free();
  }
  AttrNode* set(const char* name, const char* value) {
    // att_set trims its arguments in place, so literals are first copied into writable strings.
    // These die on return, so the nodes must hold their own copies. A null value is passed on as
    // null, not as an empty text.
    std::string n = name, v = value ? value : "";
    return att_set(&head, n.data(), value ? v.data() : nullptr);
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (AttrNode* n = head; n; n = n->next) out.push_back(att_name(n));
    return out;
  }
  AttrNode* head = nullptr;
};

TEST_F(AttrList, NamesAscendInByteOrderAndRepeatsReplaceTheValue) {
  set("B", "1");
  set("a", "2");
  set("A", "3");
  set("C", "4");
  set("B", "5");
  // Byte order puts capitals before small letters ('A' is 65, 'a' is 97), and the second B
  // replaced the first without adding a node.
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "C", "a"}));
  char name[ATT_TEXT_LEN + 1], value[ATT_TEXT_LEN + 1];
  att_get(att_find(&head, "B"), name, value);
  EXPECT_STREQ(value, "5");
}

TEST_F(AttrList, CallerTextsAreTrimmedInPlaceAndFoundOnlyBare) {
  char name[] = "  \tPKG  ";
  char value[] = "  SO8 ";
  att_set(&head, name, value);
  EXPECT_STREQ(name, "PKG");
  EXPECT_STREQ(value, "SO8");
  // The lookup does not trim, so a padded name misses the entry that was stored from the same
  // padded text.
  EXPECT_EQ(att_find(&head, "  PKG  "), nullptr);
  ASSERT_NE(att_find(&head, "PKG"), nullptr);
  EXPECT_STREQ(att_value(att_find(&head, "PKG")), "SO8");
}

TEST_F(AttrList, TextBlockIsExactBytes) {
  AttrNode* n = set("AB", nullptr);
  ASSERT_EQ(mem_size(n->text), 6u);
  // The block holds a length byte, the characters and a zero, first for the name and then for the
  // value. "AB" with no value takes 1 + 2 + 1 and 1 + 0 + 1, which is 6 bytes.
  const uint8_t want[6] = {2, 'A', 'B', 0, 0, 0};
  EXPECT_EQ(std::memcmp(n->text, want, 6), 0);
  n = set("N", "xyz");
  ASSERT_EQ(mem_size(n->text), 8u);
  const uint8_t want2[8] = {1, 'N', 0, 3, 'x', 'y', 'z', 0};
  EXPECT_EQ(std::memcmp(n->text, want2, 8), 0);
}

// Names and values hold 20 characters: a longer text is cut at the store, so
// every reader's 21-character buffer holds what it gets, and a second set
// of the same long name finds the first node.
TEST_F(AttrList, LongTextsAreCutToTwentyCharacters) {
  set("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789012345678901234");
  set("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "v");
  ASSERT_EQ(names(), (std::vector<std::string>{"ABCDEFGHIJKLMNOPQRST"}));
  char name[ATT_TEXT_LEN + 1], value[ATT_TEXT_LEN + 1];
  att_get(head, name, value);
  EXPECT_STREQ(value, "v");
  // The leading blanks do not count towards the limit: trimming comes before the cut, so 20 digits
  // remain.
  att_text_set(head, "x", "   0123456789012345678901234");
  att_get(head, name, value);
  EXPECT_STREQ(value, "01234567890123456789");
}

TEST_F(AttrList, DeleteNullAndEmptyNodes) {
  att_delete(&head, nullptr);
  att_text_set(nullptr, "A", "B");
  // Filled beforehand, so the check shows that a null node clears both buffers and does not leave
  // them untouched.
  char name[ATT_TEXT_LEN + 1] = "x", value[ATT_TEXT_LEN + 1] = "y";
  att_get(nullptr, name, value);
  EXPECT_STREQ(name, "");
  EXPECT_STREQ(value, "");
  set("A", "1");
  set("B", "2");
  att_delete(&head, att_find(&head, "A"));
  EXPECT_EQ(names(), (std::vector<std::string>{"B"}));
  EXPECT_EQ(att_compare(att_find(&head, "B"), att_find(&head, "B")), 0);
}

}  // namespace
