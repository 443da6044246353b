// The net table's name index against the form it replaced (a map from each
// name key to its numbers, with the key each number is indexed under), on
// long random runs of creations, renames, frees, entries from the pool,
// names written past the table and clears: every answer, every number and
// every lookup the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/board/net_table.h"
#include "libs/base/strings.h"
#include "libs/records/record_pool.h"

namespace {

// The replaced index, over records of its own.
class OldTable {
 public:
  uint16_t create(const char* name, uint8_t net_class) {
    const int32_t free_number = find_key("");
    if (free_number >= 0) {
      const auto number = static_cast<uint16_t>(free_number);
      NetRec* rec = by_number_[number];
      index_remove(number);
      copy_name(rec, name);
      rec->net_class = net_class;
      index_add(number, rec);
      return number;
    }
    owned_.push_back(std::make_unique<NetRec>());
    copy_name(owned_.back().get(), name);
    owned_.back()->net_class = net_class;
    return add(owned_.back().get());
  }
  uint16_t add_named(const char* name) {
    owned_.push_back(std::make_unique<NetRec>());
    copy_name(owned_.back().get(), name);
    return add(owned_.back().get());
  }
  void set_name(uint16_t number, const char* name) {
    index_remove(number);
    copy_name(by_number_[number], name);
    index_add(number, by_number_[number]);
  }
  void write_past(uint16_t number, const char* name) { copy_name(by_number_[number], name); }
  uint16_t lookup(const std::string& name) {
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    string_upper(buf.data());
    const int32_t n = find_key(key(buf.data()));
    return n < 0 ? NET_NONE : static_cast<uint16_t>(n);
  }
  void clear() {
    by_number_.clear();
    indexed_key_.clear();
    by_name_.clear();
    owned_.clear();
  }
  size_t size() const { return by_number_.size(); }
  std::string name(size_t number) const { return by_number_[number]->name; }

 private:
  static std::string key(const char* name) { return std::string(name, strnlen(name, NET_NAME_LEN)); }
  static void copy_name(NetRec* rec, const char* name) {
    const size_t n = strnlen(name, NET_NAME_LEN);
    std::memcpy(rec->name, name, n);
    rec->name[n] = '\0';
  }
  uint16_t add(NetRec* rec) {
    const auto number = static_cast<uint16_t>(by_number_.size());
    by_number_.push_back(rec);
    indexed_key_.emplace_back();
    index_add(number, rec);
    return number;
  }
  void index_add(uint16_t number, NetRec* rec) {
    std::vector<uint16_t>& v = by_name_[key(rec->name)];
    v.insert(std::lower_bound(v.begin(), v.end(), number), number);
    indexed_key_[number] = key(rec->name);
  }
  void index_remove(uint16_t number) {
    auto it = by_name_.find(indexed_key_[number]);
    if (it == by_name_.end()) return;
    auto pos = std::lower_bound(it->second.begin(), it->second.end(), number);
    if (pos != it->second.end() && *pos == number) it->second.erase(pos);
    if (it->second.empty()) by_name_.erase(it);
  }
  void index_rebuild() {
    by_name_.clear();
    for (size_t i = 0; i < by_number_.size(); ++i) index_add(static_cast<uint16_t>(i), by_number_[i]);
  }
  int32_t find_key(const std::string& k) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      auto it = by_name_.find(k);
      if (it == by_name_.end()) return -1;
      const uint16_t number = it->second.back();
      if (key(by_number_[number]->name) == k) return number;
      index_rebuild();
    }
    return -1;
  }

  std::vector<NetRec*> by_number_;
  std::vector<std::string> indexed_key_;
  std::map<std::string, std::vector<uint16_t>> by_name_;
  std::vector<std::unique_ptr<NetRec>> owned_;
};

class NetTableModel : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(net_pool_create(), nullptr); }
  void TearDown() override { net_pool_destroy(); }
  static uint16_t lookup(const std::string& name) {
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    return net_number_by_name(buf.data());
  }
};

}  // namespace

TEST_F(NetTableModel, RandomRunsGiveTheReplacedIndexsAnswers) {
  // Names of a few characters (upper and lower case), the empty name that
  // frees a net, and long names that agree in their first 40 characters.
  std::vector<std::string> names = {"", "", "A", "a", "B", "GND", "gnd"};
  const std::string forty(40, 'L');
  for (const char* tail : {"", "1", "22", "X"}) names.push_back(forty + tail);
  names.push_back(forty.substr(0, 39));
  for (int i = 0; i < 300; ++i) names.push_back("N" + std::to_string(i));
  for (uint32_t run = 0; run < 4; ++run) {
    SCOPED_TRACE(run);
    OldTable old;
    uint32_t seed = 777 + run;
    const auto next = [&seed](uint32_t n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 8) % n;
    };
    // Runs 0 and 1 keep to a few names (long lists under a key), 2 and 3 use
    // them all (many keys, the slots grown and freed).
    const uint32_t range = run < 2 ? 14 : static_cast<uint32_t>(names.size());
    for (int step = 0; step < 6000; ++step) {
      const std::string& name = names[next(range)];
      const uint32_t op = next(100);
      const size_t count = old.size();
      if (op < 30 || count == 0) {
        ASSERT_EQ(net_create(name.c_str(), 1), old.create(name.c_str(), 1));
      } else if (op < 40) {
        auto* rec = static_cast<NetRec*>(blkget(net_pool()));
        std::memset(rec, 0, sizeof *rec);
        std::memcpy(rec->name, name.data(), std::min<size_t>(name.size(), NET_NAME_LEN));
        ASSERT_EQ(net_add(rec), old.add_named(name.c_str()));
      } else if (op < 75) {
        const auto n = static_cast<uint16_t>(next(static_cast<uint32_t>(count)));
        net_set_name(Fndnnet(n), name.c_str());
        old.set_name(n, name.c_str());
      } else if (op < 80) {
        // A name written past the table, as a reader filling a record may.
        const auto n = static_cast<uint16_t>(next(static_cast<uint32_t>(count)));
        char* dst = Fndnnet(n)->name;
        const size_t len = std::min<size_t>(name.size(), NET_NAME_LEN);
        std::memcpy(dst, name.data(), len);
        dst[len] = '\0';
        old.write_past(n, name.c_str());
      } else if (op < 99 || run % 2 == 1) {
        ASSERT_EQ(lookup(name), old.lookup(name)) << name;
      } else {
        net_table_clear();
        old.clear();
      }
      if (step % 500 == 0 || step == 5999) {
        ASSERT_EQ(net_next_number(), old.size());
        for (size_t n = 0; n < old.size(); ++n) ASSERT_EQ(Fndnnet(static_cast<int32_t>(n))->name, old.name(n));
        for (const std::string& probe : names) ASSERT_EQ(lookup(probe), old.lookup(probe)) << probe;
      }
    }
    net_table_clear();
  }
}
