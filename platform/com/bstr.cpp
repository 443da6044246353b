/*
 * Builds and frees counted UTF-16 strings and converts them to and from Windows-1252 and UTF-8.
 * Text on its way into a BSTR first becomes a std::u16string and then goes through
 * SysAllocStringLen; on the way out the BSTR is copied into a std::u16string and encoded from
 * there. The pointer handed out lies just past the length word, so reading the length and freeing
 * both step back four bytes. The BStr members at the end only move or give up ownership of such a
 * pointer.
 */
#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>

// Characters of bytes 0x80..0x9F in the ANSI code page; 0 marks the five
// bytes it leaves undefined (they map to the same control characters).
static const char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Outside 0x80..0x9F the byte value is already the character code, and the undefined bytes keep
// their value too: 0x80 gives U+20AC, 0x81 gives U+0081, 0xE9 gives U+00E9.
static char16_t char_of_byte(unsigned char b) {
  if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] != 0) return kHigh[b - 0x80];
  return b;
}

static char byte_of_char(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i) {
    // A 0 entry cannot match here, because characters below 0x80 have already returned.
    if (kHigh[i] == c) return static_cast<char>(0x80 + i);
    // Only the undefined bytes take their control character back: U+0081 becomes 0x81, but U+0080
    // becomes '?' because byte 0x80 belongs to U+20AC.
    if (kHigh[i] == 0 && c == 0x80 + i) return static_cast<char>(c);
  }
  return '?';
}

BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length) {
  size_t bytes = static_cast<size_t>(length) * sizeof(OLECHAR);
  // Length word, characters and terminator share one block: "abc" takes 4 + 6 + 2 = 12 bytes, and
  // the stored length is 6, without the terminator.
  auto* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + bytes + sizeof(OLECHAR)));
  if (!block) return nullptr;
  uint32_t stored = static_cast<uint32_t>(bytes);
  std::memcpy(block, &stored, sizeof stored);
  auto* chars = reinterpret_cast<OLECHAR*>(block + sizeof(uint32_t));
  // A null text asks for a zeroed buffer of the given length.
  if (text) std::memcpy(chars, text, bytes);
  else std::memset(chars, 0, bytes);
  chars[length] = 0;
  return chars;
}

// Counts up to the first zero, so text with embedded zeros has to go through SysAllocStringLen.
BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  uint32_t n = 0;
  while (text[n]) ++n;
  return SysAllocStringLen(text, n);
}

void SysFreeString(BSTR text) {
  // malloc returned the address of the length word, so that is the address free needs.
  if (text) std::free(reinterpret_cast<char*>(text) - sizeof(uint32_t));
}

uint32_t SysStringLen(BSTR text) {
  if (!text) return 0;
  uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<char*>(text) - sizeof(uint32_t), sizeof bytes);
  return bytes / sizeof(OLECHAR);
}

std::u16string u16_from_ansi(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) out.push_back(char_of_byte(static_cast<unsigned char>(c)));
  return out;
}

std::string ansi_from_u16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // A surrogate pair is one character without a byte.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000)
      ++i;
    // After a pair has been skipped, c is still its high half, so the whole pair yields a single
    // '?'. A lone surrogate also ends as '?'.
    out.push_back(byte_of_char(c));
  }
  return out;
}

// Malformed input never stops the decoding: a bad sequence yields U+FFFD and only its first byte
// is consumed, so the next byte is tried as a new start.
std::u16string u16_from_utf8(std::string_view text) {
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      len = 2;
      cp = b & 0x1Fu;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3;
      cp = b & 0x0Fu;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4;
      cp = b & 0x07u;
    } else {
      len = 0;
    }
    // Tested before the continuation bytes are read, so a sequence cut off by the end of the text
    // is not read past it. A length of 0 marks a byte that cannot start a sequence.
    bool ok = len > 0 && i + len <= text.size();
    for (size_t k = 1; ok && k < len; ++k) {
      auto cb = static_cast<unsigned char>(text[i + k]);
      if ((cb & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cb & 0x3Fu);
    }
    // C1 81 would decode to 0x41, which needs only one byte, so it is refused; 81 is then refused
    // on its own, giving two U+FFFD.
    if (!ok || (len > 1 && cp < 0x80) || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
      cp = 0xFFFD;
      len = 1;
    }
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper ten bits 0x3D and lower ten bits 0x200 give the pair
      // D83D DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

std::string utf8_from_u16(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      // The inverse of the split in u16_from_utf8: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      // U+00E9 splits into 3 and 0x29 and is written as C3 A9.
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// Uses the stored length, not the terminator, so embedded zeros survive.
std::u16string u16_from_bstr(BSTR text) {
  return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
}

// An empty view still allocates a BSTR of length 0, so a null result means that the allocation
// failed.
BSTR bstr_from_u16(std::u16string_view text) {
  return SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
}

BSTR bstr_from_ansi(std::string_view text) { return bstr_from_u16(u16_from_ansi(text)); }
BSTR bstr_from_utf8(std::string_view text) { return bstr_from_u16(u16_from_utf8(text)); }
std::string ansi_from_bstr(BSTR text) { return ansi_from_u16(u16_from_bstr(text)); }
std::string utf8_from_bstr(BSTR text) { return utf8_from_u16(u16_from_bstr(text)); }

BStr& BStr::operator=(BStr&& o) noexcept {
  // Without this test a self-move would free the string and leave the object empty.
  if (this != &o) {
    SysFreeString(b_);
    b_ = o.b_;
    o.b_ = nullptr;
  }
  return *this;
}

BSTR* BStr::out() {
  SysFreeString(b_);
  // Cleared so that a callee that writes nothing leaves an empty BStr, not a pointer to the freed
  // string.
  b_ = nullptr;
  return &b_;
}

// The caller must free the result; the destructor then finds null.
BSTR BStr::release() {
  BSTR b = b_;
  b_ = nullptr;
  return b;
}
