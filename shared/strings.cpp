/*
 * Steps the number at the end of a text, converts between ANSI, UTF-16 and byte-array variants,
 * and builds message texts. StringIncrement only cuts out and parses the number; NumberIncrement
 * keeps the limits. The two conversions that hand out new[] buffers leave freeing them to the
 * caller.
 */
#include "shared/strings.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QTextEdit>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/sys/message_box.h"
#include "shared/library.h"
#include "shared/paths.h"

namespace {

std::string cut255(std::string s) {
  if (s.size() > 255) s.resize(255);
  return s;
}

// Decimal digits (and an optional '-') as a signed value, saturating at the
// 64-bit limits.
int64_t parse_saturating(const std::string& number) {
  bool negative = !number.empty() && number[0] == '-';
  int64_t v = 0;
  for (size_t i = negative ? 1 : 0; i < number.size(); ++i) {
    int d = number[i] - '0';
    // Negative numbers are built downwards, as the lowest value has no positive counterpart:
    // -9223372036854775808 is read exactly, and the same digits ending in 9 saturate.
    if (negative) {
      if (v < (std::numeric_limits<int64_t>::min() + d) / 10) return std::numeric_limits<int64_t>::min();
      v = v * 10 - d;
    } else {
      if (v > (std::numeric_limits<int64_t>::max() - d) / 10) return std::numeric_limits<int64_t>::max();
      v = v * 10 + d;
    }
  }
  return v;
}

}  // namespace

int64_t NumberIncrement(int64_t value, int64_t step, int64_t minimum, int64_t maximum) {
  // A value already outside is moved to the nearer limit without stepping: 12 in 0 .. 10 gives 10
  // even for a step of -1.
  if (value < minimum) return minimum;
  if (value > maximum) return maximum;
  int64_t sum;
  if (__builtin_add_overflow(value, step, &sum)) return step < 0 ? minimum : maximum;
  if (step < 0 && sum < minimum) return minimum;
  if (step > 0 && sum > maximum) return maximum;
  return sum;
}

std::string StringIncrement(const std::string& text, int64_t step, int64_t minimum, int64_t maximum) {
  size_t start = text.size();
  while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
  // A minus before the digits is a sign, not a separator: "item-5" stepped by 1 becomes "item-4".
  // Leading zeros are lost, so "x009" gives "x10".
  if (start < text.size() && start > 0 && text[start - 1] == '-') --start;
  int64_t value = parse_saturating(text.substr(start));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld",
                static_cast<long long>(NumberIncrement(value, step, minimum, maximum)));
  return text.substr(0, start) + buf;
}

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
double Round(double x) { return std::floor(x + 0.5); }

unsigned short* StringToWideChar(const std::string& text) {
  std::u16string wide = u16_from_ansi(text);
  auto* out = new unsigned short[wide.size() + 1];
  for (size_t i = 0; i < wide.size(); ++i) out[i] = wide[i];
  out[wide.size()] = 0;
  return out;
}

std::string WideCharToString(const unsigned short* text) {
  if (!text) return "";
  // An e followed by U+0301 becomes the single U+00E9 and survives; uncomposed, the accent would
  // be dropped and a plain e left.
  QString composed =
      QString::fromUtf16(reinterpret_cast<const char16_t*>(text)).normalized(QString::NormalizationForm_C);
  std::u16string kept;
  for (QChar c : composed)
    if (c.category() != QChar::Mark_NonSpacing) kept.push_back(c.unicode());
  return ansi_from_u16(kept);
}

std::string FileErrorString(const std::string& file, int osError) {
  return cut255("'" + file + "': " + std::strerror(osError));
}

std::string GetExceptionString(const std::exception* e) {
  if (!e) return "";
  if (auto* fe = dynamic_cast<const CFileException*>(e)) return FileErrorString(fe->m_strFileName, fe->m_lOsError);
  return cut255(e->what());
}

std::string GetResourceString(HINSTANCE module, UINT id) {
  if (!module) return "";
  auto it = module->strings.find(id);
  return it == module->strings.end() ? "" : cut255(it->second);
}

void EmptyStringError(QWidget* dialog, UINT controlId, const char* what) {
  std::string format = KTLoadString(50);
  std::string w = what ? what : "";
  char text[512];
  std::snprintf(text, sizeof text, format.c_str(), w.c_str(), w.c_str());
  sys::message_box(text, "", sys::MB_OK | sys::MB_ICONERROR);
  if (!dialog) return;
  QWidget* control = dialog->findChild<QWidget*>(QString::number(controlId));
  if (!control) return;
  control->setFocus(Qt::OtherFocusReason);
  QLineEdit* edit = qobject_cast<QLineEdit*>(control);
  // A combo box that cannot be edited has no line edit, so edit becomes null and nothing is
  // selected.
  if (auto* combo = qobject_cast<QComboBox*>(control)) edit = combo->lineEdit();
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) spin->selectAll();
  if (edit) {
    edit->selectAll();
  } else if (auto* text_edit = qobject_cast<QTextEdit*>(control)) {
    text_edit->selectAll();
    text_edit->ensureCursorVisible();
  }
}

// bytes is set only when something is copied; with a result of 0 it keeps the caller's value.
LONG VariantToByteArray(const VARIANT& value, BYTE*& bytes) {
  if (value.vt != (VT_ARRAY | VT_UI1) || !value.parray) return 0;
  SAFEARRAY* a = value.parray;
  if (a->cDims != 1 || a->vt != VT_UI1 || a->cbElements != 1) return 0;
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(a, 1, &lower);
  SafeArrayGetUBound(a, 1, &upper);
  LONG n = static_cast<LONG>(a->rgsabound[0].cElements);
  if (n <= 0) return 0;
  bytes = new BYTE[n];
  for (LONG i = 0; i < n; ++i) {
    LONG index = lower + i;
    SafeArrayGetElement(a, &index, &bytes[i]);
  }
  return n;
}

void ByteArrayToVariant(BYTE* bytes, LONG count, VARIANT* value) {
  if (!value) return;
  // VariantInit does not release earlier contents, so a variant in use must be cleared before the
  // call.
  VariantInit(value);
  SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, count > 0 ? static_cast<uint32_t>(count) : 0);
  if (!a) return;
  if (bytes && count > 0) std::memcpy(a->pvData, bytes, static_cast<size_t>(count));
  value->vt = VT_ARRAY | VT_UI1;
  value->parray = a;
}

void MapToUpper(CMapStringToOb& map) {
  // Keys of a map cannot be changed in place, so a second map is built. Only a to z are converted.
  // With "AB" and "ab" the object of "ab" stays; the other drops out of the map but is not
  // deleted.
  CMapStringToOb upper;
  for (auto& [key, obj] : map) {
    std::string k = key;
    for (char& c : k)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    upper[k] = obj;
  }
  map.swap(upper);
}
