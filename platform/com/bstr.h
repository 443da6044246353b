// BSTR: a counted, zero-terminated UTF-16 string whose byte length is stored
// in the 32-bit word before its first character. Whoever receives a BSTR
// from a call owns it and frees it with SysFreeString (or hands it to a
// BStr). A null BSTR counts as the empty string.
//
// The 8-bit side is the ANSI code page of the original platform
// (Windows-1252): every byte maps to one character; a character that has no
// byte becomes '?'. UTF-8 conversions serve the host's own files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/com_types.h"

using BSTR = OLECHAR*;

BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length);
void SysFreeString(BSTR text);
uint32_t SysStringLen(BSTR text);

// New BSTRs from 8-bit (ANSI) or UTF-8 text; null only when out of memory.
BSTR bstr_from_ansi(std::string_view text);
BSTR bstr_from_utf8(std::string_view text);
BSTR bstr_from_u16(std::u16string_view text);

// The BSTR's characters in ANSI or UTF-8; the BSTR is not freed.
std::string ansi_from_bstr(BSTR text);
std::string utf8_from_bstr(BSTR text);
std::u16string u16_from_bstr(BSTR text);

std::u16string u16_from_ansi(std::string_view text);
std::string ansi_from_u16(std::u16string_view text);
std::u16string u16_from_utf8(std::string_view text);
std::string utf8_from_u16(std::u16string_view text);

// Owns one BSTR; `out()` frees the old one and gives the address for an
// out parameter.
class BStr {
 public:
  BStr() = default;
  explicit BStr(BSTR owned) : b_(owned) {}
  explicit BStr(std::string_view ansi) : b_(bstr_from_ansi(ansi)) {}
  BStr(const BStr&) = delete;
  BStr& operator=(const BStr&) = delete;
  BStr(BStr&& o) noexcept : b_(o.b_) { o.b_ = nullptr; }
  BStr& operator=(BStr&& o) noexcept;
  ~BStr() { SysFreeString(b_); }

  BSTR get() const { return b_; }
  BSTR* out();
  BSTR release();
  std::string ansi() const { return ansi_from_bstr(b_); }

 private:
  BSTR b_ = nullptr;
};
