/*
 * Stores settings and COM registration data through the sys::reg_* calls. CRegistry opens a key
 * for the length of one call: its reads create what is missing from the caller's default, and its
 * setters fall back on those reads when the key does not open. CNewRegistry instead keeps one
 * current key, so Open or CreateKey has to succeed before Read or Write can. All three parts share
 * the small helpers that turn strings and numbers into stored bytes.
 */
#include "shared/registry.h"

#include <cstring>

#include "platform/sys/files.h"
#include "platform/sys/message_box.h"
#include "platform/sys/module.h"
#include "shared/library.h"

using sys::RegKey;

namespace {

// Values of type REG_MULTI: each string followed by one zero byte.
constexpr uint32_t kStringList = 7;

// The closing zero is part of the data, so "ab" is stored as three bytes. Null is stored like an
// empty string, as one zero byte.
std::string sz_bytes(const char* text) { return std::string(text ? text : "") + '\0'; }

// Lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
std::string dword_bytes(DWORD n) {
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  return b;
}

// Reads b[0] to b[3] unchecked, so callers test for four bytes first. Without the cast to unsigned
// char, a byte such as 0xFF could sign-extend and set all the higher bits.
DWORD bytes_dword(const std::string& b) {
  DWORD n = 0;
  for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(b[i]);
  return n;
}

// A null value name is taken as "", the key's default value.
int32_t set_bytes(HKEY key, const char* value, uint32_t type, const std::string& data) {
  return sys::reg_set_value(key, value ? value : "", type, data.data(),
                            static_cast<uint32_t>(data.size()));
}

}  // namespace

// ---- CRegistry ----

CRegistry::CRegistry()
    : m_hRootKey(HKEY_CURRENT_USER), m_bCreated(0), m_szBuffer{}, m_dwNumber(0), m_bTooLong(0) {}

// Keeps baseKey as given, unlike SetSubKey, so it needs its own trailing '\' for FormSubKey to
// join names to it.
CRegistry::CRegistry(const std::string& baseKey) : CRegistry() { m_strBaseKey = baseKey; }

void CRegistry::SetSubKey(const char* baseKey) {
  m_strBaseKey = baseKey ? baseKey : "";
  if (m_strBaseKey.empty() || m_strBaseKey.back() != '\\') m_strBaseKey += '\\';
}

// Plain joining: base "Soft\" gives "Soft\App" for both "App" and "\App". A null sub means the
// base key itself.
std::string CRegistry::FormSubKey(const char* sub) const {
  if (!sub) return m_strBaseKey;
  if (sub[0] == '\\') ++sub;
  return m_strBaseKey + sub;
}

char* CRegistry::GetStringFromReg(const char* sub, const char* value, const char* def) {
  if (!def) def = "";
  // A default that fits is in the buffer before the store is touched, so the early returns below
  // hand it back.
  if (std::strlen(def) < sizeof m_szBuffer) std::strcpy(m_szBuffer, def);
  m_bTooLong = 0;
  RegKey key;
  bool created = false;
  if (sys::reg_create_key(m_hRootKey, FormSubKey(sub), key.out(), &created) != sys::REG_OK)
    return m_szBuffer;
  // A key made just now holds no values, so the query is skipped and the default is written at
  // once.
  if (!created) {
    m_bCreated = 0;
    char read[sizeof m_szBuffer];
    uint32_t size = sizeof read, type = 0;
    int32_t rc = sys::reg_query_value(key.get(), value ? value : "", &type, read, &size);
    // Data that fills all 512 bytes counts only if its last byte is the terminator, which leaves
    // 511 characters. Shorter data may lack one, and testing the size first also keeps size 0 from
    // indexing before the array.
    if (rc == sys::REG_OK && type == REG_SZ && (size < sizeof read || read[size - 1] == '\0')) {
      std::memcpy(m_szBuffer, read, size);
      m_szBuffer[size < sizeof read ? size : sizeof read - 1] = '\0';
      return m_szBuffer;
    }
    if (rc == sys::REG_MORE_DATA || (rc == sys::REG_OK && type == REG_SZ)) {
      m_bTooLong = 1;  // kept as stored; the caller gets the default
      return m_szBuffer;
    }
  }
  // Reached for a new key, a missing value or a small value of another type; the default then
  // replaces whatever was stored.
  m_bCreated = 1;
  set_bytes(key.get(), value, REG_SZ, sz_bytes(def));
  return m_szBuffer;
}

DWORD CRegistry::GetNumberFromReg(const char* sub, const char* value, DWORD def) {
  m_dwNumber = def;
  m_bTooLong = 0;
  RegKey key;
  bool created = false;
  if (sys::reg_create_key(m_hRootKey, FormSubKey(sub), key.out(), &created) != sys::REG_OK)
    return m_dwNumber;
  if (!created) {
    m_bCreated = 0;
    unsigned char read[4];
    uint32_t size = sizeof read, type = 0;
    int32_t rc = sys::reg_query_value(key.get(), value ? value : "", &type, read, &size);
    // The size decides here, not the type. A value shorter than four bytes falls through and is
    // replaced by the default, while a larger one is kept and flagged.
    if (rc == sys::REG_OK && size == 4) {
      m_dwNumber = bytes_dword(std::string(reinterpret_cast<char*>(read), 4));
      return m_dwNumber;
    }
    if (rc == sys::REG_MORE_DATA) {
      m_bTooLong = 1;
      return m_dwNumber;
    }
  }
  m_bCreated = 1;
  set_bytes(key.get(), value, REG_DWORD, dword_bytes(def));
  return m_dwNumber;
}

void CRegistry::SetStringInReg(const char* sub, const char* value, const char* text) {
  RegKey key;
  if (sys::reg_open_key(m_hRootKey, FormSubKey(sub), key.out()) != sys::REG_OK) {
    // The creating read makes the key and stores text as its default. As a side effect it changes
    // m_szBuffer, so a pointer returned by an earlier read then shows the new text.
    GetStringFromReg(sub, value, text);
    return;
  }
  set_bytes(key.get(), value, REG_SZ, sz_bytes(text));
}

void CRegistry::SetNumberInReg(const char* sub, const char* value, DWORD number) {
  RegKey key;
  if (sys::reg_open_key(m_hRootKey, FormSubKey(sub), key.out()) != sys::REG_OK) {
    GetNumberFromReg(sub, value, number);
    return;
  }
  set_bytes(key.get(), value, REG_DWORD, dword_bytes(number));
}

// Returns the last index, not a count: three names give 2. An empty key and one that does not open
// both give -1, and names is empty in both cases.
int CRegistry::ValueNames(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  RegKey key;
  if (sys::reg_open_key(m_hRootKey, path, key.out()) != sys::REG_OK) return -1;
  std::string name;
  for (uint32_t i = 0; sys::reg_enum_value(key.get(), i, &name) == sys::REG_OK; ++i)
    names.push_back(name);
  return static_cast<int>(names.size()) - 1;
}

int CRegistry::GetSubKeysArray(std::vector<std::string>& names) {
  return ValueNames(m_strBaseKey, names);
}

int CRegistry::GetSubKeyValuesArray(const char* sub, std::vector<std::string>& names) {
  return ValueNames(FormSubKey(sub), names);
}

LONG CRegistry::RemoveValueKey(const char* sub, const char* value) {
  RegKey key;
  int32_t rc = sys::reg_open_key(m_hRootKey, FormSubKey(sub), key.out());
  if (rc != sys::REG_OK) return rc;
  return sys::reg_delete_value(key.get(), value ? value : "");
}

// ---- COM registration helpers ----

std::string GetKeyValue(HKEY root, const std::string& sub, const std::string& name) {
  RegKey key;
  if (sys::reg_open_key(root, sub, key.out()) != sys::REG_OK) return std::string();
  char buf[255];
  uint32_t size = sizeof buf, type = 0;
  if (sys::reg_query_value(key.get(), name, &type, buf, &size) != sys::REG_OK || type != REG_SZ)
    return std::string();
  std::string text(buf, size);
  // SetKeyValue pads with zeros, so the text ends at the first one. With no zero, find returns
  // npos and all the bytes are kept.
  return text.substr(0, text.find('\0'));
}

bool SetKeyValue(HKEY root, const std::string& sub, const std::string& text,
                 const std::string& name) {
  // The same 255 bytes as the buffer in GetKeyValue, so whatever is stored here can be read there.
  if (text.size() > 255) return false;  // would not be stored whole
  RegKey key;
  if (sys::reg_open_key(root, sub, key.out()) != sys::REG_OK) return false;
  std::string data = text;
  data.resize(255, '\0');
  return set_bytes(key.get(), name.c_str(), REG_SZ, data) == sys::REG_OK;
}

void FindProgIDsInRegistry(std::vector<std::string>& files, std::vector<std::string>& progIds) {
  RegKey clsid;
  if (sys::reg_open_key(HKEY_CLASSES_ROOT, "CLSID", clsid.out()) != sys::REG_OK) return;
  std::string id;
  for (uint32_t index = 0; !files.empty(); ++index) {
    if (sys::reg_enum_key(clsid.get(), index, &id) != sys::REG_OK) break;
    RegKey cls, progKey, server;
    // A class needs both sub keys to count. progKey and server are opened just to test that; the
    // values are read through cls.
    if (sys::reg_open_key(clsid.get(), id + "\\ProgID", progKey.out()) != sys::REG_OK ||
        sys::reg_open_key(clsid.get(), id + "\\InprocServer32", server.out()) != sys::REG_OK ||
        sys::reg_open_key(clsid.get(), id, cls.out()) != sys::REG_OK)
      continue;
    const std::string path = GetKeyValue(cls.get(), "InprocServer32", "");
    // Runs backwards so that erasing entry i does not shift those still to be visited. A file
    // listed twice adds the ProgID twice: {a, b, a} matched with a leaves {b}. progIds follows the
    // order of the classes, not that of files.
    for (size_t i = files.size(); i-- > 0;) {
      if (!sys::equal_nocase(files[i], path)) continue;
      progIds.push_back(GetKeyValue(cls.get(), "ProgID", ""));
      files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void RegisterFiles(const std::vector<std::string>& files) {
  using RegisterFn = int32_t (*)();
  for (const std::string& file : files) {
    sys::Module module(file);
    if (!module.loaded()) {
      std::string text = KTLoadString(55);
      size_t at = text.find("%s");
      if (at != std::string::npos) text.replace(at, 2, file);
      sys::message_box(text, "", sys::MB_OK | sys::MB_ICONERROR);
      continue;
    }
    // A module without this entry point is passed over silently, and the result of the call is not
    // looked at.
    if (auto fn = reinterpret_cast<RegisterFn>(module.symbol("DllRegisterServer"))) {
      try {
        fn();
      } catch (...) {
        // a module's failure to register is its own; the next file still runs
      }
    }
  }
}

// ---- CNewRegistry ----

CNewRegistry::CNewRegistry(int, int readOnly) : m_bReadOnly(readOnly != 0) {}

CNewRegistry::~CNewRegistry() = default;

// Allowed in both modes, so a writable object can also open an existing key and write to it.
int CNewRegistry::Open(const char* key) {
  return sys::reg_open_key(HKEY_CURRENT_USER, key ? key : "", m_key.out()) == sys::REG_OK;
}

int CNewRegistry::CreateKey(const char* key) {
  if (m_bReadOnly) return 0;
  return sys::reg_create_key(HKEY_CURRENT_USER, key ? key : "", m_key.out()) == sys::REG_OK;
}

// A key that was already absent counts as deleted. Null is refused here, while Open and CreateKey
// take it as an empty name.
int CNewRegistry::DeleteKey(const char* key, int) {
  if (m_bReadOnly || !key) return 0;
  int32_t rc = sys::reg_delete_tree(HKEY_CURRENT_USER, key);
  return rc == sys::REG_OK || rc == sys::REG_NOT_FOUND;
}

// May fill data even when the type is wrong. The Read methods therefore pass a local string and
// set the caller's result only on success.
bool CNewRegistry::Fetch(const char* name, uint32_t type, std::string* data) {
  uint32_t t = 0;
  return m_key && sys::reg_get_value(m_key.get(), name ? name : "", &t, data) == sys::REG_OK &&
         t == type;
}

int CNewRegistry::Store(const char* name, uint32_t type, const std::string& data) {
  if (m_bReadOnly || !m_key) return 0;
  return set_bytes(m_key.get(), name, type, data) == sys::REG_OK;
}

int CNewRegistry::Read(const char* name, std::vector<std::string>& out) {
  std::string data;
  if (!Fetch(name, kStringList, &data)) return 0;
  // Data that is not empty has to end in a zero, which guarantees that each find below succeeds.
  // "a\0\0b\0" gives "a", "" and "b"; an extra zero at the end would read as one more empty
  // string.
  if (!data.empty() && data.back() != '\0') return 0;
  std::vector<std::string> list;
  for (size_t pos = 0; pos < data.size();) {
    size_t end = data.find('\0', pos);
    list.push_back(data.substr(pos, end - pos));
    pos = end + 1;
  }
  out = std::move(list);
  return 1;
}

int CNewRegistry::Read(const char* name, int& out) {
  std::string data;
  // The size test is what bytes_dword relies on. FF FF FF FF comes back as -1.
  if (!Fetch(name, REG_DWORD, &data) || data.size() != 4) return 0;
  out = static_cast<int>(bytes_dword(data));
  return 1;
}

int CNewRegistry::Read(const char* name, std::string& out) {
  std::string data;
  if (!Fetch(name, REG_SZ, &data)) return 0;
  out = data.substr(0, data.find('\0'));
  return 1;
}

int CNewRegistry::Write(const char* name, std::vector<std::string>& values) {
  std::string data;
  for (const std::string& v : values) {
    // The check runs before Store, so a refused list leaves the old value in place. An empty list
    // is stored as zero bytes, which Read tells apart from a missing value.
    if (v.find('\0') != std::string::npos) return 0;  // could not be read back
    data += v;
    data += '\0';
  }
  return Store(name, kStringList, data);
}

int CNewRegistry::Write(const char* name, int value) {
  return Store(name, REG_DWORD, dword_bytes(static_cast<DWORD>(value)));
}

int CNewRegistry::Write(const char* name, const char* text) {
  return Store(name, REG_SZ, sz_bytes(text));
}
