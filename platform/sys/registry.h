// The per-user registry store: two hives, HKEY_CURRENT_USER and
// HKEY_CLASSES_ROOT, each kept as one text file in config_dir()/registry.
//
// Rules:
//  1. Key paths separate names with '\'; empty names (a leading, trailing
//     or doubled '\') are skipped, so "\A\B\" and "A\B" are the same key.
//  2. Key and value names are compared without case; a name keeps the case
//     it was created with. Sub keys and values enumerate in creation order;
//     writing an existing value keeps its place.
//  3. A value is a type and raw bytes: REG_SZ text (stored with its
//     terminating zero byte, as callers pass length + 1), REG_DWORD (4 bytes,
//     little-endian) or REG_BINARY. The empty name is the key's default value.
//  4. Every change is written at once: the whole hive goes to a temporary
//     file which is renamed over the old one, under an exclusive flock on
//     the hive's lock file; reads take a shared lock. Another process sees
//     each change complete or not at all. A hive whose file cannot be read
//     or parsed gives REG_IO_ERROR and is never overwritten.
//  5. A handle (HKEY) names a key by its path: it stays valid while the key
//     is deleted and made again. The two roots are never closed.
//
// Results are the error codes below (REG_OK = 0 on success).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct RegHandle;
using HKEY = RegHandle*;

extern HKEY const HKEY_CLASSES_ROOT;
extern HKEY const HKEY_CURRENT_USER;

inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;

namespace sys {

inline constexpr int32_t REG_OK = 0;
inline constexpr int32_t REG_NOT_FOUND = 2;        // key or value missing
inline constexpr int32_t REG_ACCESS_DENIED = 5;    // delete of a key with sub keys
inline constexpr int32_t REG_INVALID = 87;         // null handle or argument
inline constexpr int32_t REG_MORE_DATA = 234;      // value larger than the buffer
inline constexpr int32_t REG_NO_MORE_ITEMS = 259;  // enumeration index past the end
inline constexpr int32_t REG_IO_ERROR = 1016;      // hive file unreadable, corrupt or not written

// Opens the existing key sub below parent (a root or an open key; an empty
// sub opens parent's key again). *out is a new handle for reg_close_key.
int32_t reg_open_key(HKEY parent, std::string_view sub, HKEY* out);
// Opens sub below parent, creating it and its missing parents. *created
// (when given) tells whether the key was new.
int32_t reg_create_key(HKEY parent, std::string_view sub, HKEY* out, bool* created = nullptr);
// Frees a handle; null and the roots are ignored.
void reg_close_key(HKEY key);

// Reads value name. type and size may be null. With data null only the type
// and size are told. When the value is larger than *size, the result is
// REG_MORE_DATA, *size is set to the size needed and data is left untouched.
int32_t reg_query_value(HKEY key, std::string_view name, uint32_t* type, void* data,
                        uint32_t* size);
// Reads value name whole, whatever its size.
int32_t reg_get_value(HKEY key, std::string_view name, uint32_t* type, std::string* data);
// Stores value name (created at the end of the key's values when new).
int32_t reg_set_value(HKEY key, std::string_view name, uint32_t type, const void* data,
                      uint32_t size);
int32_t reg_delete_value(HKEY key, std::string_view name);
// Deletes key sub below parent; REG_ACCESS_DENIED when it has sub keys.
int32_t reg_delete_key(HKEY parent, std::string_view sub);
// Deletes key sub below parent with everything below it.
int32_t reg_delete_tree(HKEY parent, std::string_view sub);
// The name of the index-th sub key or value; REG_NO_MORE_ITEMS past the end.
int32_t reg_enum_key(HKEY key, uint32_t index, std::string* name);
int32_t reg_enum_value(HKEY key, uint32_t index, std::string* name);

// Conveniences for registration code: path is below root, missing keys are
// created on write. A string is stored as REG_SZ with its terminator.
int32_t reg_write_string(HKEY root, std::string_view path, std::string_view name,
                         std::string_view text);
int32_t reg_write_number(HKEY root, std::string_view path, std::string_view name, uint32_t n);
// REG_NOT_FOUND when missing, REG_INVALID when the value is not REG_SZ. The
// text ends at the first zero byte.
int32_t reg_read_string(HKEY root, std::string_view path, std::string_view name,
                        std::string* text);
// REG_NOT_FOUND when missing, REG_INVALID when the value is not REG_DWORD.
int32_t reg_read_number(HKEY root, std::string_view path, std::string_view name, uint32_t* n);

// The hive of root as text, for tests: one line per key, in creation order,
// each followed by its values indented by two spaces:
//   key "CLSID\{...}\InprocServer32"
//     str "" "/path/module.so"
//     num "Toolbar version" 103
//     bin "Bar" 0a0b
//     raw 7 "Other" 414200
// Texts are in double quotes with '%', '"' and control bytes as %XX.
std::string reg_dump(HKEY root);

// An owned handle that closes itself.
class RegKey {
 public:
  RegKey() = default;
  explicit RegKey(HKEY h) : h_(h) {}
  ~RegKey() { reg_close_key(h_); }
  RegKey(RegKey&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  RegKey& operator=(RegKey&& o) noexcept {
    if (this != &o) {
      reg_close_key(h_);
      h_ = o.h_;
      o.h_ = nullptr;
    }
    return *this;
  }
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  HKEY get() const { return h_; }
  HKEY* out() {
    reg_close_key(h_);
    h_ = nullptr;
    return &h_;
  }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HKEY h_ = nullptr;
};

}  // namespace sys
