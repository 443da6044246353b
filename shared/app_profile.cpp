/*
 * Keeps settings as typed registry values below HKEY_CURRENT_USER. The public readers and writers
 * choose the value type and pass through one shared read or write helper, which joins the section
 * to the current key. That key is a single string for the whole process, so setting it redirects
 * later calls and belongs before the first access.
 */
#include "shared/app_profile.h"

#include "platform/sys/registry.h"

namespace {

// The local static is built on first use, so the key is ready even for a caller that runs during
// static initialisation.
std::string& profile_key() {
  static std::string key = "Software\\Korvanti Technology BV\\Stravelin\\5.5";
  return key;
}

std::string section_path(const char* section) { return profile_key() + "\\" + section; }

// A value of another type counts as missing. Clearing data first means that a failed read leaves
// nothing of the caller's old contents.
bool read_value(const char* section, const char* entry, uint32_t want, std::string& data) {
  data.clear();
  sys::RegKey key;
  if (sys::reg_open_key(HKEY_CURRENT_USER, section_path(section), key.out()) != sys::REG_OK) return false;
  uint32_t type = 0;
  std::string bytes;
  if (sys::reg_get_value(key.get(), entry, &type, &bytes) != sys::REG_OK || type != want) return false;
  data = std::move(bytes);
  return true;
}

bool write_value(const char* section, const char* entry, uint32_t type, const void* data, size_t n) {
  sys::RegKey key;
  if (sys::reg_create_key(HKEY_CURRENT_USER, section_path(section), key.out()) != sys::REG_OK) return false;
  return sys::reg_set_value(key.get(), entry, type, data, static_cast<uint32_t>(n)) == sys::REG_OK;
}

}  // namespace

void SetProfileRegistryKey(const std::string& key) { profile_key() = key; }
const std::string& GetProfileRegistryKey() { return profile_key(); }

bool GetProfileBinary(const char* section, const char* entry, std::string& data) {
  return read_value(section, entry, REG_BINARY, data);
}

bool WriteProfileBinary(const char* section, const char* entry, const std::string& data) {
  return write_value(section, entry, REG_BINARY, data.data(), data.size());
}

int GetProfileInt(const char* section, const char* entry, int def) {
  std::string bytes;
  // ReadLE32 does not check bounds, so the size has to be tested before it.
  if (!read_value(section, entry, REG_DWORD, bytes) || bytes.size() != 4) return def;
  return static_cast<int>(ReadLE32(bytes, 0));
}

bool WriteProfileInt(const char* section, const char* entry, int value) {
  std::string b;
  AppendLE32(b, static_cast<uint32_t>(value));
  return write_value(section, entry, REG_DWORD, b.data(), b.size());
}

void DeleteProfileSection(const char* section) {
  sys::reg_delete_tree(HKEY_CURRENT_USER, section_path(section));
}

void AppendLE32(std::string& out, uint32_t v) {
  // Lowest byte first: 0x12345678 becomes 78 56 34 12.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

uint32_t ReadLE32(const std::string& in, size_t at) {
  uint32_t v = 0;
  // The cast to uint8_t stops a negative char from spreading its sign bits over the higher bytes.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(in[at + static_cast<size_t>(i)]);
  return v;
}
