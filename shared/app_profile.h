// The application's profile as the library's bars use it: sections are keys
// below the application's registry key in HKEY_CURRENT_USER, entries are
// values of them. The program sets its key once at start-up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The key below HKEY_CURRENT_USER (the program's own,
// "Software\Korvanti Technology BV\Stravelin\5.5", until set).
void SetProfileRegistryKey(const std::string& key);
const std::string& GetProfileRegistryKey();

// A binary value; false (data empty) when it is missing or not binary.
bool GetProfileBinary(const char* section, const char* entry, std::string& data);
bool WriteProfileBinary(const char* section, const char* entry, const std::string& data);
// A number value; def when missing or not a number.
int GetProfileInt(const char* section, const char* entry, int def);
bool WriteProfileInt(const char* section, const char* entry, int value);
// Removes the section with everything in it.
void DeleteProfileSection(const char* section);

// The stored records are little-endian 32-bit fields.
void AppendLE32(std::string& out, uint32_t v);
// The field at at (the caller checks the length).
uint32_t ReadLE32(const std::string& in, size_t at);
