/*
 * Keeps a registry of keys and values in two text files, one per hive, with a parsed tree of each
 * cached in the process. The operations on keys and values run as a callback inside with_hive,
 * which takes the process mutex and then the file lock, reloads the tree if the file has changed,
 * and writes it back after a change. A handle holds only a hive number and a path, so each
 * operation walks the tree again from the root. Pointers into the tree are valid only inside the
 * callback, because a later refresh may rebuild it.
 */
#include "platform/sys/registry.h"

#include <sys/stat.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sys/config.h"
#include "platform/sys/files.h"

// A handle does not refer to a tree node, so it survives a reload of the hive. If its key is
// deleted meanwhile, operations that look the key up return REG_NOT_FOUND.
struct RegHandle {
  int hive;                       // 0 classes root, 1 current user
  std::vector<std::string> path;  // key names below the hive's root
  bool root;                      // a predefined root: never freed
};

// These two have static storage; the root flag keeps reg_close_key from deleting them.
static RegHandle classes_root_handle{0, {}, true};
static RegHandle current_user_handle{1, {}, true};
HKEY const HKEY_CLASSES_ROOT = &classes_root_handle;
HKEY const HKEY_CURRENT_USER = &current_user_handle;

namespace sys {
namespace {

// data holds the raw bytes as stored: a string normally includes its closing zero byte, and a
// number is four bytes, lowest first.
struct Value {
  std::string name;
  uint32_t type;
  std::string data;
};

// Subkeys are held by pointer, so a Key keeps its address when its parent's list grows. Values lie
// directly in their vector, so a Value pointer does not survive an insertion or removal.
struct Key {
  std::string name;
  std::vector<Value> values;               // in creation order
  std::vector<std::unique_ptr<Key>> subs;  // in creation order
};

// What the hive file looked like when it was last read or written.
struct Stamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtime_ns = 0;
  bool operator==(const Stamp&) const = default;
};

struct Hive {
  Stamp stamp;     // file state the tree reflects
  // Starts false, so the first use loads the hive even when the file is missing and its stamp
  // equals the default one.
  bool valid = false;  // tree loaded and matching stamp
  Key root;        // the hive's keys
};

const char* const kHeader = "korvanti registry 1";

}  // namespace

// The store of this process: cached hives by file path.
static struct {
  std::mutex lock;                    // one operation at a time in-process
  std::map<std::string, Hive> hives;  // by hive file path
} store;

// ---- names and paths ----

static std::vector<std::string> split_path(std::string_view sub) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos <= sub.size()) {
    size_t end = sub.find('\\', pos);
    if (end == std::string_view::npos) end = sub.size();
    if (end > pos) out.emplace_back(sub.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

static Key* find_child(Key& k, std::string_view name) {
  for (auto& s : k.subs)
    if (equal_nocase(s->name, name)) return s.get();
  return nullptr;
}

static Value* find_value(Key& k, std::string_view name) {
  for (auto& v : k.values)
    if (equal_nocase(v.name, name)) return &v;
  return nullptr;
}

// An empty path gives the root itself.
static Key* walk(Key& root, const std::vector<std::string>& path) {
  Key* k = &root;
  for (const std::string& n : path) {
    k = find_child(*k, n);
    if (!k) return nullptr;
  }
  return k;
}

// Existing keys keep the spelling they were created with; only new ones take the caller's.
// *created is true if at least one key along the path had to be added.
static Key* walk_create(Key& root, const std::vector<std::string>& path, bool* created) {
  Key* k = &root;
  *created = false;
  for (const std::string& n : path) {
    Key* c = find_child(*k, n);
    if (!c) {
      k->subs.push_back(std::make_unique<Key>());
      c = k->subs.back().get();
      c->name = n;
      *created = true;
    }
    k = c;
  }
  return k;
}

// ---- text form ----

static void put_quoted(std::string& out, std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  out += '"';
  for (unsigned char c : text) {
    // Control characters are escaped because the file is read line by line, and the percent sign
    // because it starts an escape: 50% is written as "50%25". Bytes from 0x80 up pass unchanged.
    if (c < 0x20 || c == 0x7f || c == '"' || c == '%') {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

static void put_hex(std::string& out, std::string_view bytes) {
  static const char hex[] = "0123456789abcdef";
  for (unsigned char c : bytes) {
    out += hex[c >> 4];
    out += hex[c & 15];
  }
}

static void put_value(std::string& out, const Value& v, const char* eol) {
  out += "  ";
  size_t zero = v.data.find('\0');
  // Only a string whose sole zero byte is its last fits this form, since the zero is left out here
  // and put back by parse_value. Other REG_SZ data goes to the raw form below, which keeps every
  // byte.
  if (v.type == REG_SZ && zero != std::string::npos && zero + 1 == v.data.size()) {
    out += "str ";
    put_quoted(out, v.name);
    out += ' ';
    put_quoted(out, std::string_view(v.data).substr(0, zero));
  } else if (v.type == REG_DWORD && v.data.size() == 4) {
    uint32_t n = 0;
    // Read from the highest byte down: the bytes 2c 01 00 00 give 300.
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(v.data[i]);
    out += "num ";
    put_quoted(out, v.name);
    out += ' ';
    out += std::to_string(n);
  } else {
    if (v.type == REG_BINARY) {
      out += "bin ";
    } else {
      // The raw form carries the type number, so unusual types and odd-sized numbers come back as
      // they were.
      out += "raw ";
      out += std::to_string(v.type);
      out += ' ';
    }
    put_quoted(out, v.name);
    out += ' ';
    put_hex(out, v.data);
  }
  out += eol;
}

static void put_key(std::string& out, const Key& k, const std::string& path, bool is_root,
                    const char* eol) {
  // The root gets a line only when it has values. Other keys get one even when empty, or they
  // would be lost on the next load.
  if (!is_root || !k.values.empty()) {
    out += "key ";
    put_quoted(out, path);
    out += eol;
    for (const Value& v : k.values) put_value(out, v, eol);
  }
  // A key comes before its subkeys, and the root adds no prefix: "Software" is followed by
  // "Software\App".
  for (const auto& s : k.subs)
    put_key(out, *s, is_root ? s->name : path + "\\" + s->name, false, eol);
}

// The file form has the header that parse demands and CR LF line ends; the other form, used by
// reg_dump, has neither.
static std::string serialise(const Key& root, bool file_form) {
  std::string out;
  const char* eol = file_form ? "\r\n" : "\n";
  if (file_form) {
    out += kHeader;
    out += eol;
  }
  put_key(out, root, std::string(), true, eol);
  return out;
}

static int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text at the front of line into out and drops it (and one
// following space) from line.
static bool take_quoted(std::string_view& line, std::string* out) {
  if (line.empty() || line[0] != '"') return false;
  out->clear();
  size_t i = 1;
  // A quote inside the text is written as %22, so the first bare quote is the end.
  for (; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] != '%') {
      *out += line[i];
      continue;
    }
    // A percent sign needs two more characters; without this test a cut-off line would be read
    // past its end.
    if (i + 2 >= line.size()) return false;
    int hi = hex_digit(line[i + 1]), lo = hex_digit(line[i + 2]);
    if (hi < 0 || lo < 0) return false;
    *out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  if (i >= line.size()) return false;
  line.remove_prefix(i + 1);
  if (!line.empty() && line[0] == ' ') line.remove_prefix(1);
  return true;
}

static bool take_word(std::string_view& line, std::string_view* word) {
  size_t sp = line.find(' ');
  *word = line.substr(0, sp);
  line.remove_prefix(sp == std::string_view::npos ? line.size() : sp + 1);
  return !word->empty();
}

static bool parse_unsigned(std::string_view s, uint32_t* n) {
  // The largest 32-bit number, 4294967295, has ten digits. Ten digits fit easily in 64 bits, so v
  // cannot overflow before the range test.
  if (s.empty() || s.size() > 10) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > 0xFFFFFFFFull) return false;
  *n = static_cast<uint32_t>(v);
  return true;
}

static bool parse_hex(std::string_view s, std::string* out) {
  // An empty text is valid and gives empty data.
  if (s.size() % 2) return false;
  out->clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    int hi = hex_digit(s[i]), lo = hex_digit(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    *out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

// Reverses put_value for a line whose two leading blanks are already removed. A false result makes
// parse, and so the load of the whole hive, fail.
static bool parse_value(std::string_view line, Value* v) {
  std::string_view kind;
  if (!take_word(line, &kind)) return false;
  if (kind == "raw") {
    std::string_view t;
    if (!take_word(line, &t) || !parse_unsigned(t, &v->type)) return false;
  }
  if (!take_quoted(line, &v->name)) return false;
  if (kind == "str") {
    v->type = REG_SZ;
    if (!take_quoted(line, &v->data) || !line.empty()) return false;
    // Restores the closing zero byte that put_value left out.
    v->data += '\0';
    return true;
  }
  if (kind == "num") {
    uint32_t n;
    if (!parse_unsigned(line, &n)) return false;
    v->type = REG_DWORD;
    v->data.assign(4, '\0');
    // Lowest byte first whatever the machine's own order, matching put_value: 300 becomes 2c 01 00
    // 00.
    for (int i = 0; i < 4; ++i) v->data[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return true;
  }
  if (kind == "bin") v->type = REG_BINARY;
  else if (kind != "raw") return false;
  return parse_hex(line, &v->data);
}

// Adds to *root rather than clearing it, so the caller passes an empty tree. Text with no lines,
// or only empty ones, gives an empty hive.
static bool parse(std::string_view text, Key* root) {
  Key* current = nullptr;
  bool header = false;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (!header) {
      if (line != kHeader) return false;
      header = true;
      continue;
    }
    if (line.substr(0, 4) == "key ") {
      line.remove_prefix(4);
      std::string path;
      bool created;
      if (!take_quoted(line, &path) || !line.empty()) return false;
      // An empty path leads to the root, which is how the root's own values are read back.
      current = walk_create(*root, split_path(path), &created);
      continue;
    }
    // Two blanks mark a value line, which belongs to the key line last read; one before the first
    // key line is an error.
    if (line.substr(0, 2) != "  " || !current) return false;
    Value v;
    if (!parse_value(line.substr(2), &v)) return false;
    // When a name occurs twice under a key, the later line replaces the earlier.
    if (Value* old = find_value(*current, v.name))
      *old = std::move(v);
    else
      current->values.push_back(std::move(v));
  }
  return header || text.empty();
}

// ---- the hive files ----

static std::string hive_file(int hive) {
  return config_dir() + "/registry/" + (hive == 0 ? "classes_root.reg" : "current_user.reg");
}

static bool read_stamp(const std::string& file, Stamp* s) {
  struct stat st;
  *s = Stamp();
  // A missing file is a valid state, a hive with nothing in it yet; other stat errors are
  // failures.
  if (stat(file.c_str(), &st) != 0) return errno == ENOENT;
  s->exists = true;
  s->dev = st.st_dev;
  s->ino = st.st_ino;
  s->size = st.st_size;
  s->mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

// Brings the cached tree up to the file's state; false when the file cannot
// be read or parsed.
static bool refresh(Hive& h, const std::string& file) {
  // Taken before the file is read, so that a change during the read would leave the older stamp
  // and cause a reload next time.
  Stamp now;
  if (!read_stamp(file, &now)) return false;
  if (h.valid && now == h.stamp) return true;
  // Cleared until the load succeeds, so a failed read or parse is tried again at the next
  // operation.
  h.valid = false;
  h.root = Key();
  if (now.exists) {
    std::string text;
    if (!read_file(file, &text) || !parse(text, &h.root)) {
      h.root = Key();
      return false;
    }
  }
  h.stamp = now;
  h.valid = true;
  return true;
}

// Runs fn(root, changed) on the hive under the file lock; a write that sets
// changed is stored before the lock is let go.
template <class Fn>
static int32_t with_hive(int hive, bool write, Fn&& fn) {
  std::string file = hive_file(hive);
  if (!ensure_dir(config_dir() + "/registry")) return REG_IO_ERROR;
  // The mutex is not recursive and stays locked while fn runs, so fn must not call another
  // registry operation.
  std::lock_guard<std::mutex> guard(store.lock);
  // Held from the refresh to the end of the write, so that a change made by another process is not
  // overwritten with an older tree.
  FileLock lock(file + ".lock", write);
  if (!lock.locked()) return REG_IO_ERROR;
  Hive& h = store.hives[file];
  if (!refresh(h, file)) return REG_IO_ERROR;
  bool changed = false;
  int32_t rc = fn(h.root, changed);
  if (write && changed) {
    // fn has already altered the cached tree. If the write fails, the cleared flag makes the next
    // operation drop that tree and read the file again.
    h.valid = false;  // reload next time unless the write lands
    if (!write_file_atomic(file, serialise(h.root, true), 0600)) return REG_IO_ERROR;
    // Takes on the stamp of the file just written, so the next operation need not parse it again.
    // If the stamp cannot be read, the hive is reloaded instead.
    if (read_stamp(file, &h.stamp)) h.valid = true;
  }
  return rc;
}

// An empty sub gives the parent's own path, so a key can be opened again through its own handle.
static std::vector<std::string> full_path(HKEY parent, std::string_view sub) {
  std::vector<std::string> p = parent->path;
  for (std::string& n : split_path(sub)) p.push_back(std::move(n));
  return p;
}

// The caller owns the handle and gives it back through reg_close_key.
static HKEY new_handle(int hive, std::vector<std::string> path) {
  return new RegHandle{hive, std::move(path), false};
}

// ---- operations ----

int32_t reg_open_key(HKEY parent, std::string_view sub, HKEY* out) {
  if (!parent || !out) return REG_INVALID;
  std::vector<std::string> path = full_path(parent, sub);
  int32_t rc = with_hive(parent->hive, false, [&](Key& root, bool&) {
    return walk(root, path) ? REG_OK : REG_NOT_FOUND;
  });
  // *out is set only on success; on failure it keeps its old content.
  if (rc == REG_OK) *out = new_handle(parent->hive, std::move(path));
  return rc;
}

int32_t reg_create_key(HKEY parent, std::string_view sub, HKEY* out, bool* created) {
  if (!parent || !out) return REG_INVALID;
  std::vector<std::string> path = full_path(parent, sub);
  bool made = false;
  int32_t rc = with_hive(parent->hive, true, [&](Key& root, bool& changed) {
    walk_create(root, path, &made);
    // Opening a key that already exists leaves changed false, so the file is not rewritten.
    changed = made;
    return REG_OK;
  });
  if (rc != REG_OK) return rc;
  if (created) *created = made;
  *out = new_handle(parent->hive, std::move(path));
  return REG_OK;
}

void reg_close_key(HKEY key) {
  if (key && !key->root) delete key;
}

int32_t reg_get_value(HKEY key, std::string_view name, uint32_t* type, std::string* data) {
  if (!key) return REG_INVALID;
  return with_hive(key->hive, false, [&](Key& root, bool&) {
    Key* k = walk(root, key->path);
    Value* v = k ? find_value(*k, name) : nullptr;
    if (!v) return REG_NOT_FOUND;
    if (type) *type = v->type;
    // Copied while the locks are held; the value itself may be gone once with_hive returns.
    if (data) *data = v->data;
    return REG_OK;
  });
}

int32_t reg_query_value(HKEY key, std::string_view name, uint32_t* type, void* data,
                        uint32_t* size) {
  if (data && !size) return REG_INVALID;
  uint32_t t = 0;
  std::string bytes;
  int32_t rc = reg_get_value(key, name, &t, &bytes);
  if (rc != REG_OK) return rc;
  if (type) *type = t;
  // On entry *size is the room in data, on return the size of the value. A value of 4 bytes and a
  // buffer of 2 give REG_MORE_DATA with *size 4 and nothing copied. A null data asks for the size
  // alone.
  if (data && bytes.size() > *size) {
    *size = static_cast<uint32_t>(bytes.size());
    return REG_MORE_DATA;
  }
  if (data && !bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  if (size) *size = static_cast<uint32_t>(bytes.size());
  return REG_OK;
}

int32_t reg_set_value(HKEY key, std::string_view name, uint32_t type, const void* data,
                      uint32_t size) {
  if (!key || (size && !data)) return REG_INVALID;
  return with_hive(key->hive, true, [&](Key& root, bool& changed) {
    Key* k = walk(root, key->path);
    if (!k) return REG_NOT_FOUND;
    Value v{std::string(name), type, std::string(static_cast<const char*>(data), size)};
    // An existing value keeps its place in the order and the spelling of its name; only type and
    // data change.
    if (Value* old = find_value(*k, name)) {
      old->type = type;
      old->data = std::move(v.data);
    } else {
      k->values.push_back(std::move(v));
    }
    // Set even when the new data equals the old, so each successful call writes the file.
    changed = true;
    return REG_OK;
  });
}

int32_t reg_delete_value(HKEY key, std::string_view name) {
  if (!key) return REG_INVALID;
  return with_hive(key->hive, true, [&](Key& root, bool& changed) {
    Key* k = walk(root, key->path);
    if (!k) return REG_NOT_FOUND;
    for (auto it = k->values.begin(); it != k->values.end(); ++it) {
      if (equal_nocase(it->name, name)) {
        k->values.erase(it);
        changed = true;
        return REG_OK;
      }
    }
    return REG_NOT_FOUND;
  });
}

static int32_t delete_key(HKEY parent, std::string_view sub, bool tree) {
  if (!parent) return REG_INVALID;
  std::vector<std::string> path = full_path(parent, sub);
  // An empty full path is the hive's root, which cannot be deleted. An empty sub on any other
  // handle names the key behind that handle.
  if (path.empty()) return REG_INVALID;
  std::string last = path.back();
  path.pop_back();
  return with_hive(parent->hive, true, [&](Key& root, bool& changed) {
    Key* k = walk(root, path);
    if (!k) return REG_NOT_FOUND;
    for (auto it = k->subs.begin(); it != k->subs.end(); ++it) {
      if (!equal_nocase((*it)->name, last)) continue;
      // Without tree, a key that still has subkeys is refused; its values do not prevent the
      // deletion.
      if (!tree && !(*it)->subs.empty()) return REG_ACCESS_DENIED;
      // Erasing the pointer frees the key with its values and everything below it.
      k->subs.erase(it);
      changed = true;
      return REG_OK;
    }
    return REG_NOT_FOUND;
  });
}

int32_t reg_delete_key(HKEY parent, std::string_view sub) { return delete_key(parent, sub, false); }
int32_t reg_delete_tree(HKEY parent, std::string_view sub) { return delete_key(parent, sub, true); }

// pick returns a pointer to a name inside the tree, or null past the end. The name is copied out
// before the locks are released.
template <class Pick>
static int32_t enum_item(HKEY key, std::string* name, Pick&& pick) {
  if (!key || !name) return REG_INVALID;
  return with_hive(key->hive, false, [&](Key& root, bool&) {
    Key* k = walk(root, key->path);
    if (!k) return REG_NOT_FOUND;
    const std::string* n = pick(*k);
    if (!n) return REG_NO_MORE_ITEMS;
    *name = *n;
    return REG_OK;
  });
}

// Each call looks at the current list, so deleting an item moves the later ones down: after index
// 0 is deleted, the old index 1 is found at 0. To delete while enumerating, keep asking for index
// 0 or go from the end.
int32_t reg_enum_key(HKEY key, uint32_t index, std::string* name) {
  return enum_item(key, name, [index](Key& k) -> const std::string* {
    return index < k.subs.size() ? &k.subs[index]->name : nullptr;
  });
}

int32_t reg_enum_value(HKEY key, uint32_t index, std::string* name) {
  return enum_item(key, name, [index](Key& k) -> const std::string* {
    return index < k.values.size() ? &k.values[index].name : nullptr;
  });
}

int32_t reg_write_string(HKEY root, std::string_view path, std::string_view name,
                         std::string_view text) {
  RegKey k;
  int32_t rc = reg_create_key(root, path, k.out());
  if (rc != REG_OK) return rc;
  std::string data(text);
  // The closing zero is part of the stored data and counted in the size, which lets put_value use
  // its readable string form.
  data += '\0';
  // Creating the key and setting the value are two separate locked steps, so another process can
  // see the key before its value is there.
  return reg_set_value(k.get(), name, REG_SZ, data.data(), static_cast<uint32_t>(data.size()));
}

int32_t reg_write_number(HKEY root, std::string_view path, std::string_view name, uint32_t n) {
  RegKey k;
  int32_t rc = reg_create_key(root, path, k.out());
  if (rc != REG_OK) return rc;
  unsigned char bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>((n >> (8 * i)) & 0xFF);
  return reg_set_value(k.get(), name, REG_DWORD, bytes, 4);
}

namespace {

// Value name of key path below root, when it is of type `want`.
int32_t read_typed(HKEY root, std::string_view path, std::string_view name, uint32_t want,
                   std::string* data) {
  RegKey k;
  int32_t rc = reg_open_key(root, path, k.out());
  if (rc != REG_OK) return rc;
  uint32_t type = 0;
  rc = reg_get_value(k.get(), name, &type, data);
  if (rc != REG_OK) return rc;
  // A value of another type gives REG_INVALID, although *data has been filled by then.
  return type == want ? REG_OK : REG_INVALID;
}

}  // namespace

int32_t reg_read_string(HKEY root, std::string_view path, std::string_view name,
                        std::string* text) {
  std::string data;
  int32_t rc = read_typed(root, path, name, REG_SZ, &data);
  // Cuts at the first zero byte, so the closing zero is not part of the text; data without one is
  // returned whole.
  if (rc == REG_OK) *text = data.substr(0, data.find('\0'));
  return rc;
}

int32_t reg_read_number(HKEY root, std::string_view path, std::string_view name, uint32_t* n) {
  std::string data;
  int32_t rc = read_typed(root, path, name, REG_DWORD, &data);
  if (rc != REG_OK) return rc;
  if (data.size() != 4) return REG_INVALID;
  *n = 0;
  // The cast to unsigned char stops a byte such as 0xff from being sign-extended and setting all
  // the higher bits.
  for (int i = 0; i < 4; ++i) *n |= static_cast<uint32_t>(static_cast<unsigned char>(data[i])) << (8 * i);
  return REG_OK;
}

std::string reg_dump(HKEY root) {
  std::string out;
  if (!root) return out;
  // Only the hive number of the handle is used, so a handle to a subkey also dumps the whole hive.
  // If the hive cannot be read, the result is empty.
  with_hive(root->hive, false, [&](Key& r, bool&) {
    out = serialise(r, false);
    return REG_OK;
  });
  return out;
}

}  // namespace sys
