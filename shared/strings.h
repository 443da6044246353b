// String utilities and conversions: trailing-number increments, rounding,
// wide characters (UTF-16) to and from the ANSI code page (Windows-1252),
// exception and resource texts, the message for an empty input field, and
// byte arrays to and from automation variants.
#pragma once
#include <cstdint>
#include <exception>
#include <map>
#include <string>

#include "platform/com/variant.h"
#include "platform/sys/object.h"
#include "platform/sys/resources.h"
#include "platform/sys/win_types.h"

class QWidget;
using HINSTANCE = const sys::ResourceTable*;
using CMapStringToOb = std::map<std::string, CObject*>;

// text with its trailing number (digits, with one '-' directly before them;
// 0 when there are none) replaced by NumberIncrement of it.
std::string StringIncrement(const std::string& text, int64_t step, int64_t minimum, int64_t maximum);
// value + step held within minimum .. maximum.
int64_t NumberIncrement(int64_t value, int64_t step, int64_t minimum, int64_t maximum);
// The largest whole number not above x + 0.5.
double Round(double x);

// A new zero-terminated UTF-16 copy of the ANSI text; the caller deletes[] it.
unsigned short* StringToWideChar(const std::string& text);
// The UTF-16 text in the ANSI code page: composed first, non-spacing marks
// dropped, characters without a byte as '?'. Null gives an empty text.
std::string WideCharToString(const unsigned short* text);

// The exception's message (at most 255 characters), empty when it has none.
// A file exception gives "'<file>': <system error text>".
std::string GetExceptionString(const std::exception* e);
// The same text for a failed file operation.
std::string FileErrorString(const std::string& file, int osError);
// String id of the module (at most 255 characters), empty when missing.
std::string GetResourceString(HINSTANCE module, UINT id);

// Shows "An empty <what> is not allowed. Please enter a valid <what>." in
// an error box, then focuses the dialog's control controlId (found by its
// object name) and selects its text.
void EmptyStringError(QWidget* dialog, UINT controlId, const char* what);

// 0 unless value is a one-dimensional array of bytes; else a new[] copy of
// its bytes in bytes and their number.
LONG VariantToByteArray(const VARIANT& value, BYTE*& bytes);
// value becomes an array of unsigned bytes, lower bound 0, holding count bytes.
void ByteArrayToVariant(BYTE* bytes, LONG count, VARIANT* value);

// Every key upper-cased; of keys that become equal the later one (in byte
// order) keeps its object.
void MapToUpper(CMapStringToOb& map);
