#include "core/board/net_table.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/services.h"
#include "libs/base/strings.h"
#include "libs/records/record_pool.h"

namespace {

// The name index: for every name key, the numbers indexed under it, as a
// list from the highest down. The slots (open addressing, linear probing)
// hold each key's highest number with the top half of the key's hash, so a
// probe past another key mostly needs no look at that key's entry.
// hold each key's highest number; each number keeps the key it is indexed
// under beside its links, so a key costs no allocation of its own.
constexpr uint8_t kNotIndexed = 0xFF;
struct NameEntry {
  char key[NET_NAME_LEN];  // the key indexed under (not NUL-ended)
  uint32_t hash;           // of the key
  uint16_t lower, higher;  // the next lower and higher number of the key, NET_NONE at the ends
  uint8_t len = kNotIndexed;  // of the key; kNotIndexed when the number is not indexed
};

struct NetTable {
  BlkPool* pool = nullptr;                   // records of every net
  std::vector<NetRec*> by_number;            // record of each number, null when none
  std::vector<NameEntry> entries;            // by number, beside by_number
  std::vector<uint32_t> slots;               // highest number of a key and its hash's top half; kFree where free
  size_t keys = 0;                           // slots in use
  uint32_t next = 0;                         // number of the next new net
};

NetTable g_net;

constexpr uint32_t kFree = NET_NONE;  // a free slot: no number, no hash
uint16_t number_in(uint32_t slot) { return static_cast<uint16_t>(slot); }
uint32_t slot_for(uint16_t number, uint32_t hash) { return (hash & 0xFFFF0000u) | number; }

// Two names match when their first 40 characters agree, so the key of a
// name is its first 40 characters.
size_t key_len(const char* name) { return strnlen(name, NET_NAME_LEN); }

uint32_t key_hash(const char* key, size_t len) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < len; ++i) h = (h ^ static_cast<unsigned char>(key[i])) * 16777619u;
  return h;
}

bool has_key(const NameEntry& e, const char* key, size_t len, uint32_t hash) {
  return e.hash == hash && e.len == len && std::memcmp(e.key, key, len) == 0;
}

// The slot of the key, or the free slot where it would go.
size_t slot_of(const char* key, size_t len, uint32_t hash) {
  const size_t mask = g_net.slots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint32_t slot = g_net.slots[i];
    const uint16_t n = number_in(slot);
    if (n == NET_NONE) return i;
    if (((slot ^ hash) & 0xFFFF0000u) == 0 && has_key(g_net.entries[n], key, len, hash)) return i;
  }
}

void slots_make(size_t size) {
  std::vector<uint32_t> old;
  old.swap(g_net.slots);
  g_net.slots.assign(size, kFree);
  const size_t mask = size - 1;
  for (uint32_t slot : old) {
    if (number_in(slot) == NET_NONE) continue;
    size_t i = g_net.entries[number_in(slot)].hash & mask;
    while (number_in(g_net.slots[i]) != NET_NONE) i = (i + 1) & mask;
    g_net.slots[i] = slot;
  }
}

// Frees slot i, moving up the keys after it that would no longer be found.
void slot_free(size_t i) {
  const size_t mask = g_net.slots.size() - 1;
  for (size_t j = (i + 1) & mask; number_in(g_net.slots[j]) != NET_NONE; j = (j + 1) & mask) {
    const size_t home = g_net.entries[number_in(g_net.slots[j])].hash & mask;
    // The key at j stays where its probe from home passes i.
    const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
    if (stays) continue;
    g_net.slots[i] = g_net.slots[j];
    i = j;
  }
  g_net.slots[i] = kFree;
  --g_net.keys;
}

void copy_name(NetRec* rec, const char* name) {
  size_t n = strnlen(name ? name : "", NET_NAME_LEN);
  if (n) std::memcpy(rec->name, name, n);
  rec->name[n] = '\0';
}

void index_remove(uint16_t number) {
  NameEntry& e = g_net.entries[number];
  if (e.len == kNotIndexed) return;
  const size_t i = slot_of(e.key, e.len, e.hash);
  if (e.higher != NET_NONE) g_net.entries[e.higher].lower = e.lower;
  if (e.lower != NET_NONE) g_net.entries[e.lower].higher = e.higher;
  if (number_in(g_net.slots[i]) == number) {
    if (e.lower == NET_NONE) slot_free(i);
    else g_net.slots[i] = slot_for(e.lower, e.hash);
  }
  e.len = kNotIndexed;
}

void index_add(uint16_t number, const NetRec* rec) {
  index_remove(number);
  NameEntry& e = g_net.entries[number];
  const size_t len = key_len(rec->name);
  std::memcpy(e.key, rec->name, len);
  e.len = static_cast<uint8_t>(len);
  e.hash = key_hash(e.key, len);
  e.lower = e.higher = NET_NONE;
  if (2 * (g_net.keys + 1) > g_net.slots.size()) slots_make(g_net.slots.empty() ? 64 : 2 * g_net.slots.size());
  const size_t i = slot_of(e.key, len, e.hash);
  uint16_t head = number_in(g_net.slots[i]);
  if (head == NET_NONE) {
    g_net.slots[i] = slot_for(number, e.hash);
    ++g_net.keys;
    return;
  }
  if (number > head) {  // the usual case: numbers come in rising
    e.lower = head;
    g_net.entries[head].higher = number;
    g_net.slots[i] = slot_for(number, e.hash);
    return;
  }
  uint16_t above = head;
  while (g_net.entries[above].lower != NET_NONE && g_net.entries[above].lower > number) above = g_net.entries[above].lower;
  e.higher = above;
  e.lower = g_net.entries[above].lower;
  if (e.lower != NET_NONE) g_net.entries[e.lower].higher = number;
  g_net.entries[above].lower = number;
}

void index_rebuild() {
  std::fill(g_net.slots.begin(), g_net.slots.end(), kFree);
  g_net.keys = 0;
  for (NameEntry& e : g_net.entries) e.len = kNotIndexed;
  for (size_t i = 0; i < g_net.by_number.size(); ++i) {
    if (g_net.by_number[i]) index_add(static_cast<uint16_t>(i), g_net.by_number[i]);
  }
}

// Highest-numbered net with that key. A hit whose record no longer carries
// the name it was indexed under means a name was written past the table:
// the index is rebuilt from the records and asked again.
int32_t find_key(const char* key, size_t len) {
  const uint32_t hash = key_hash(key, len);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (g_net.slots.empty()) return -1;
    const uint16_t number = number_in(g_net.slots[slot_of(key, len, hash)]);
    if (number == NET_NONE) return -1;
    const char* name = g_net.by_number[number]->name;
    if (key_len(name) == len && std::memcmp(name, key, len) == 0) return number;
    index_rebuild();
  }
  return -1;
}

void forget_all() {
  g_net.by_number.clear();
  g_net.entries.clear();
  // The slots keep their size: the next design has as many nets, likely.
  std::fill(g_net.slots.begin(), g_net.slots.end(), kFree);
  g_net.keys = 0;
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
  if (number == g_net.by_number.size()) {  // the usual case: the next number
    g_net.by_number.push_back(nullptr);
    g_net.entries.emplace_back();
  } else if (number > g_net.by_number.size()) {
    g_net.by_number.resize(number + 1, nullptr);
    g_net.entries.resize(number + 1);
  }
  ++g_net.next;
  auto n16 = static_cast<uint16_t>(number);
  g_net.by_number[number] = rec;
  index_add(n16, rec);
  return n16;
}

uint16_t net_create(const char* name, uint8_t net_class) {
  int32_t free_number = find_key("", 0);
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
  const size_t len = key_len(rec->name);
  if (!g_net.slots.empty()) {
    uint16_t n = number_in(g_net.slots[slot_of(rec->name, len, key_hash(rec->name, len))]);
    for (; n != NET_NONE; n = g_net.entries[n].lower)
      if (g_net.by_number[n] == rec) return n;
  }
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
  int32_t number = find_key(name, key_len(name));
  return number < 0 ? NET_NONE : static_cast<uint16_t>(number);
}

uint32_t net_next_number() { return g_net.next; }

void net_table_clear() {
  for (NetRec* rec : g_net.by_number) {
    if (rec) give_back(rec);
  }
  forget_all();
}
