// Run-time classes, objects that serialise themselves, and the archive they
// serialise through (an in-memory byte buffer).
//
// Archive form, little-endian:
//  - integers at their width; double as 8 bytes;
//  - a string: its length as one byte (< 0xFF), or 0xFF and a 16-bit length
//    (< 0xFFFF), or 0xFF, 0xFFFF and a 32-bit length; then the bytes;
//  - an object: 16-bit 0 for null; 0xFFFF, 16-bit schema, the class name as
//    16-bit length and bytes for a class not yet seen in this archive;
//    0x8000 | n for the n-th class seen (1-based); then the object's own data.
// Reading past the end, an unknown class or a schema other than the
// class's own throws ArchiveError.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <type_traits>
#include <string>
#include <vector>

class CObject;
class CArchive;

struct CRuntimeClass {
  const char* m_lpszClassName;          // name written into archives
  uint32_t m_wSchema;                   // schema number; 0xFFFF: not serialisable
  CObject* (*m_pfnCreateObject)();      // null when not dynamically creatable
  const CRuntimeClass* m_pBaseClass;    // null for CObject
  // Registers the class for look-up by name (done by the class macros).
  CRuntimeClass(const char* name, uint32_t schema, CObject* (*create)(), const CRuntimeClass* base);
  CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
  bool IsDerivedFrom(const CRuntimeClass* base) const;
  static const CRuntimeClass* FromName(const std::string& name);
};

class CObject {
 public:
  virtual ~CObject() = default;
  virtual const CRuntimeClass* GetRuntimeClass() const;
  // Writes or reads the object's own data; CObject has none.
  virtual void Serialize(CArchive& ar);
  bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
  static const CRuntimeClass classCObject;

 protected:
  CObject() = default;
};

class ArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CArchive {
 public:
  enum Mode { store = 0, load = 1 };
  // Storing appends to *buffer; loading reads it from the start. The
  // caller keeps the buffer alive.
  CArchive(std::string* buffer, Mode mode) : buf_(buffer), loading_(mode == load) {}
  bool IsStoring() const { return !loading_; }
  bool IsLoading() const { return loading_; }

  void Write(const void* data, size_t n);
  void Read(void* data, size_t n);  // throws ArchiveError at the end

  template <class T>
  CArchive& operator<<(T v) requires std::is_arithmetic_v<T> {
    Write(&v, sizeof v);
    return *this;
  }
  template <class T>
  CArchive& operator>>(T& v) requires std::is_arithmetic_v<T> {
    Read(&v, sizeof v);
    return *this;
  }
  CArchive& operator<<(const std::string& s);
  CArchive& operator>>(std::string& s);

  void WriteObject(const CObject* obj);
  // A new object of the stored class (the caller owns it), or null when a
  // null object was stored.
  CObject* ReadObject(const CRuntimeClass* expected);

 private:
  std::string* buf_;
  size_t pos_ = 0;
  bool loading_;
  std::vector<const CRuntimeClass*> classes_;  // classes seen, in order
};

// Class declaration helpers: SV_DECLARE_SERIAL in the class body,
// SV_IMPLEMENT_SERIAL(Class, Base, schema) in its source file.
#define SV_DECLARE_SERIAL(Class)                                    \
 public:                                                            \
  static const CRuntimeClass class##Class;                          \
  const CRuntimeClass* GetRuntimeClass() const override { return &class##Class; } \
  static CObject* CreateObject_();

#define SV_IMPLEMENT_SERIAL(Class, Base, schema)                              \
  CObject* Class::CreateObject_() { return new Class; }                       \
  const CRuntimeClass Class::class##Class(#Class, schema, &Class::CreateObject_, \
                                          &Base::class##Base);
