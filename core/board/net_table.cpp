#include "core/board/net_table.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/services.h"
#include "libs/base/strings.h"
#include "libs/records/record_pool.h"

namespace {

// The numbers indexed under one name key, ascending; one of them (nearly
// every name) without a heap block.
class NetNumbers {
 public:
  void insert(uint16_t n) {
    if (count_ == 0) {
      solo_ = n;
      count_ = 1;
    } else if (count_ == 1) {
      if (n == solo_) return;
      many_ = n < solo_ ? std::vector<uint16_t>{n, solo_} : std::vector<uint16_t>{solo_, n};
      count_ = 2;
    } else {
      auto it = std::lower_bound(many_.begin(), many_.end(), n);
      if (it != many_.end() && *it == n) return;
      many_.insert(it, n);
      count_ = many_.size();
    }
  }
  void erase(uint16_t n) {
    if (count_ == 1) {
      if (n == solo_) count_ = 0;
      return;
    }
    auto it = std::lower_bound(many_.begin(), many_.end(), n);
    if (it == many_.end() || *it != n) return;
    many_.erase(it);
    count_ = many_.size();
    if (count_ == 1) {
      solo_ = many_[0];
      many_.clear();
    }
  }
  bool empty() const { return count_ == 0; }
  uint16_t last() const { return count_ == 1 ? solo_ : many_.back(); }  // not when empty
  // Whether some number n of them has pick(n).
  template <typename F>
  bool any(F pick) const {
    if (count_ == 1) return pick(solo_);
    for (uint16_t n : many_)
      if (pick(n)) return true;
    return false;
  }

 private:
  size_t count_ = 0;              // numbers held; from 2 on they are in many_
  uint16_t solo_ = 0;             // the number while there is one
  std::vector<uint16_t> many_;
};

struct NetTable {
  BlkPool* pool = nullptr;                   // records of every net
  std::vector<NetRec*> by_number;            // record of each number, null when none
  std::vector<std::string> indexed_key;      // name key each number is indexed under
  std::unordered_map<std::string, NetNumbers> by_name;  // name key -> numbers
  uint32_t next = 0;                         // number of the next new net
};

NetTable g_net;

// Two names match when their first 40 characters agree, so the key of a
// name is its first 40 characters.
std::string name_key(const char* name) { return std::string(name, strnlen(name, NET_NAME_LEN)); }

void copy_name(NetRec* rec, const char* name) {
  size_t n = strnlen(name ? name : "", NET_NAME_LEN);
  if (n) std::memcpy(rec->name, name, n);
  rec->name[n] = '\0';
}

void index_add(uint16_t number, NetRec* rec) {
  std::string key = name_key(rec->name);
  g_net.by_name[key].insert(number);
  g_net.indexed_key[number] = std::move(key);
}

void index_remove(uint16_t number) {
  auto it = g_net.by_name.find(g_net.indexed_key[number]);
  if (it == g_net.by_name.end()) return;
  it->second.erase(number);
  if (it->second.empty()) g_net.by_name.erase(it);
}

void index_rebuild() {
  g_net.by_name.clear();
  for (size_t i = 0; i < g_net.by_number.size(); ++i) {
    if (g_net.by_number[i]) index_add(static_cast<uint16_t>(i), g_net.by_number[i]);
  }
}

// Highest-numbered net with that key. A hit whose record no longer carries
// the name it was indexed under means a name was written past the table:
// the index is rebuilt from the records and asked again.
int32_t find_key(const std::string& key) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto it = g_net.by_name.find(key);
    if (it == g_net.by_name.end()) return -1;
    uint16_t number = it->second.last();
    if (name_key(g_net.by_number[number]->name) == key) return number;
    index_rebuild();
  }
  return -1;
}

void forget_all() {
  g_net.by_number.clear();
  g_net.indexed_key.clear();
  g_net.by_name.clear();
  g_net.next = 0;
}

void give_back(NetRec* rec) {
  if (g_net.pool) blk_release(g_net.pool, rec);
}

void init_fields(NetRec* rec, const char* name, uint8_t net_class) {
  copy_name(rec, name);
  rec->net_class = net_class;
  rec->min_x = rec->max_x = rec->min_y = rec->max_y = NET_UNSET;
  rec->sum_x = rec->sum_y = 0;
  rec->pin_count = 0;
}

}  // namespace

BlkPool* net_pool_create() {
  if (g_net.pool) return g_net.pool;
  g_net.pool = blk_create(static_cast<int32_t>(sizeof(NetRec)), NET_RECS_PER_BLOCK);
  return g_net.pool;
}

void net_pool_destroy() {
  blk_destroy(g_net.pool);
  g_net.pool = nullptr;
  forget_all();
}

BlkPool* net_pool() { return g_net.pool; }

uint16_t net_add(NetRec* rec) {
  if (!rec) return NET_NONE;
  uint32_t number = g_net.next;
  if (number >= NET_ALL) {
    // Numbers 0xFFFE and 0xFFFF mean "all nets" and "no net".
    err_box(19, 0, 0);
    give_back(rec);
    return NET_NONE;
  }
  if (number < g_net.by_number.size() && g_net.by_number[number]) {
    err_report_text(" ** Error: Double net# **", 0, 0, 1);
    give_back(rec);
    return NET_NONE;
  }
  if (number >= g_net.by_number.size()) {
    g_net.by_number.resize(number + 1, nullptr);
    g_net.indexed_key.resize(number + 1);
  }
  ++g_net.next;
  auto n16 = static_cast<uint16_t>(number);
  g_net.by_number[number] = rec;
  index_add(n16, rec);
  return n16;
}

uint16_t net_create(const char* name, uint8_t net_class) {
  int32_t free_number = find_key("");
  if (free_number >= 0) {
    // The reused net keeps its number and its ratsnest list.
    auto number = static_cast<uint16_t>(free_number);
    NetRec* rec = g_net.by_number[number];
    index_remove(number);
    init_fields(rec, name, net_class);
    index_add(number, rec);
    return number;
  }
  if (!g_net.pool) return NET_NONE;
  auto* rec = static_cast<NetRec*>(blkget(g_net.pool));
  rec->connections = nullptr;
  init_fields(rec, name, net_class);
  return net_add(rec);
}

namespace {

// The number of rec, -1 when it is not in the table (a record is entered
// once: each comes fresh from the pool): looked for under its name's key,
// over the whole table when the name was written past it.
int32_t number_of(const NetRec* rec) {
  if (!rec) return -1;
  int32_t found = -1;
  auto it = g_net.by_name.find(name_key(rec->name));
  if (it != g_net.by_name.end())
    it->second.any([&](uint16_t n) { return g_net.by_number[n] == rec ? (found = n, false) : false; });
  if (found >= 0) return found;
  for (size_t i = g_net.by_number.size(); i-- > 0;)
    if (g_net.by_number[i] == rec) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace

void net_set_name(NetRec* rec, const char* name) {
  const int32_t number = number_of(rec);
  if (number < 0) {
    if (rec) copy_name(rec, name);
    return;
  }
  const auto n16 = static_cast<uint16_t>(number);
  index_remove(n16);
  copy_name(rec, name);
  index_add(n16, rec);
}

void net_walk(NetWalkFn fn, void* ctx) {
  if (!fn) return;
  for (size_t i = 0; i < g_net.by_number.size(); ++i) {
    if (NetRec* rec = g_net.by_number[i]) fn(rec, static_cast<uint16_t>(i), ctx);
  }
}

NetRec* Fndnnet(int32_t number) {
  if (number < 0 || static_cast<size_t>(number) >= g_net.by_number.size()) return nullptr;
  return g_net.by_number[number];
}

NetRec* const* net_records(size_t* count) {
  *count = g_net.by_number.size();
  return g_net.by_number.data();
}

NetRec* net_find_by_name(char* name) {
  uint16_t number = net_number_by_name(name);
  return number == NET_NONE ? nullptr : g_net.by_number[number];
}

uint16_t net_number_by_name(char* name) {
  if (!name) return NET_NONE;
  string_upper(name);
  int32_t number = find_key(name_key(name));
  return number < 0 ? NET_NONE : static_cast<uint16_t>(number);
}

uint32_t net_next_number() { return g_net.next; }

void net_table_clear() {
  for (NetRec* rec : g_net.by_number) {
    if (rec) give_back(rec);
  }
  forget_all();
}
