// Registry access of the library: CRegistry (settings with create-on-miss
// defaults), the COM registration helpers, and CNewRegistry, the settings
// class the add-ins use.
#pragma once
#include <string>
#include <vector>

#include "platform/sys/registry.h"
#include "platform/sys/win_types.h"

// Settings below a base key. Every read names a default; a key or value that
// does not exist yet is created with it, and the object remembers that it
// did. A stored value too large for the result is never overwritten: the
// read returns the default and ValueDidNotFit() tells why.
class CRegistry {
 public:
  CRegistry();
  explicit CRegistry(const std::string& baseKey);

  void SetKeyHandle(HKEY root) { m_hRootKey = root; }
  // Sets the base key, ending it in '\' ("" becomes "\").
  void SetSubKey(const char* baseKey);
  // The base key followed by sub without one leading '\'.
  std::string FormSubKey(const char* sub) const;

  // The string value (at most 511 characters), created with def when
  // missing. Returns m_szBuffer, valid until the next call on this object.
  char* GetStringFromReg(const char* sub, const char* value, const char* def);
  // The number value, created with def when missing.
  DWORD GetNumberFromReg(const char* sub, const char* value, DWORD def);
  // Store a value; a key that cannot be opened is made by the creating read.
  void SetStringInReg(const char* sub, const char* value, const char* text);
  void SetNumberInReg(const char* sub, const char* value, DWORD number);
  // Empties names and appends the value names under the base key (or under
  // sub); the index of the last name, -1 when none.
  int GetSubKeysArray(std::vector<std::string>& names);
  int GetSubKeyValuesArray(const char* sub, std::vector<std::string>& names);
  // The store's error code of the open or the delete; 0 when deleted.
  LONG RemoveValueKey(const char* sub, const char* value);
  int CreatedKey() const { return m_bCreated; }
  // TRUE when the last read found a stored value larger than its result.
  int ValueDidNotFit() const { return m_bTooLong; }

  std::string m_strBaseKey;  // base key below the root; sub keys are appended
  HKEY m_hRootKey;           // root key
  int32_t m_bCreated;        // the last read created the key or the value
  char m_szBuffer[512];      // result of GetStringFromReg
  DWORD m_dwNumber;          // result of GetNumberFromReg
  int32_t m_bTooLong;        // the last read's stored value did not fit

 private:
  int ValueNames(const std::string& key, std::vector<std::string>& names);
};

// For every in-process server registered under HKEY_CLASSES_ROOT\CLSID
// whose server file is in files (compared without case): appends its ProgID
// to progIds and removes the file from files.
void FindProgIDsInRegistry(std::vector<std::string>& files, std::vector<std::string>& progIds);
// Loads each file and calls its DllRegisterServer; a file that does not
// load is reported in a message box and the rest still run.
void RegisterFiles(const std::vector<std::string>& files);
// The string value name of key sub under root; empty when missing, not a
// string, or larger than 255 bytes.
std::string GetKeyValue(HKEY root, const std::string& sub, const std::string& name);
// Stores text as the string value name of the existing key sub under root,
// as 255 bytes padded with zeros. False when the key is missing, the value
// cannot be stored, or text is longer than 255 characters (nothing stored).
bool SetKeyValue(HKEY root, const std::string& sub, const std::string& text,
                 const std::string& name);

// Settings of the add-ins, always below HKEY_CURRENT_USER (the first number
// is not used): one object per read or
// write pass. Construct with (0, 1) to read, (0, 0) to write: the second
// number makes the object read-only. String arrays read back in the order
// they were written, empty strings and empty arrays included.
class CNewRegistry {
 public:
  CNewRegistry(int, int readOnly);
  virtual ~CNewRegistry();
  CNewRegistry(const CNewRegistry&) = delete;
  CNewRegistry& operator=(const CNewRegistry&) = delete;

  // Nonzero when key exists; it is then current for Read.
  int Open(const char* key);
  int Read(const char* name, std::vector<std::string>& out);
  int Read(const char* name, int& out);
  int Read(const char* name, std::string& out);
  // Removes key and everything below it; nonzero when it is gone.
  int DeleteKey(const char* key, int);
  // Creates key and makes it current for Write.
  int CreateKey(const char* key);
  int Write(const char* name, std::vector<std::string>& values);
  int Write(const char* name, int value);
  int Write(const char* name, const char* text);

 private:
  int Store(const char* name, uint32_t type, const std::string& data);
  bool Fetch(const char* name, uint32_t type, std::string* data);
  sys::RegKey m_key;  // the current key
  bool m_bReadOnly;
};
