// Run-time classes, objects that serialise themselves, and the archive they
// serialise through (an in-memory byte buffer).
//
// Archive form, little-endian:
//  - integers at their width; double as 8 bytes;
//  - a string: its length as one byte (< 0xFF), or 0xFF and a 16-bit length
//    (< 0xFFFE), or 0xFF, 0xFFFF and a 32-bit length; then the bytes;
//  - a count (of an array): 32 bits;
//  - classes and objects share one numbering, from 1, in the order they
//    first appear in the archive. An object is 16-bit 0 for null; its
//    number n (< 0x7FFF) when it was written before (it reads back as the
//    same object); else its class, then its own data. A class is 0xFFFF,
//    16-bit schema, the class name as 16-bit length and bytes when not yet
//    seen; else 0x8000 | n. Numbers from 0x7FFF on are written as 0x7FFF
//    and 32 bits (0x80000000 | n for a class).
// Reading past the end, an unknown class or a schema other than the
// class's own (any schema for a versionable class) throws ArchiveError.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

class CObject;
class CArchive;

// A class whose schema carries this bit reads objects of any schema.
inline constexpr uint32_t VERSIONABLE_SCHEMA = 0x80000000;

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
  // Loading: every byte has been read.
  bool AtEnd() const { return pos_ >= buf_->size(); }
  size_t Position() const { return pos_; }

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
  // A string array: count, then the strings.
  CArchive& operator<<(const std::vector<std::string>& a);
  CArchive& operator>>(std::vector<std::string>& a);

  void WriteCount(uint32_t n) { *this << n; }
  uint32_t ReadCount();

  void WriteObject(const CObject* obj);
  // The stored object: a new one (the caller owns it), the one read before
  // for a back-reference, or null when a null object was stored.
  CObject* ReadObject(const CRuntimeClass* expected);
  void WriteClass(const CRuntimeClass* cls);
  const CRuntimeClass* ReadClass(const CRuntimeClass* expected = nullptr);
  // Loading: a mark before reading a group of objects that own no one
  // another, and, when the group fails to read, deleting every object read
  // since the mark (the caller drops its pointers to them first).
  size_t LoadMark() const { return loaded_.size(); }
  void DeleteLoadedSince(size_t mark);
  // The objects read since mark (those still alive), in reading order.
  std::vector<CObject*> LoadedSince(size_t mark) const;
  // While a versionable object reads itself: the schema it was stored with.
  uint32_t GetObjectSchema() const { return schema_; }

  // Object arrays: count, then each element as an object.
  template <class T>
  void WriteObjectArray(const std::vector<T*>& a) {
    WriteCount(static_cast<uint32_t>(a.size()));
    for (const T* o : a) WriteObject(o);
  }
  // Appends the elements read to a (those read before an error stay there).
  template <class T>
  void ReadObjectArray(std::vector<T*>& a, const CRuntimeClass* expected) {
    uint32_t n = ReadCount();
    for (uint32_t i = 0; i < n; ++i) a.push_back(static_cast<T*>(ReadObject(expected)));
  }

 private:
  struct Loaded {
    const CRuntimeClass* cls;  // set for a class entry
    CObject* obj;              // set for an object entry
  };
  void WriteTag(uint32_t n, bool is_class);
  const CRuntimeClass* ReadNewClass();

  std::string* buf_;
  size_t pos_ = 0;
  bool loading_;
  uint32_t schema_ = 0xFFFFFFFF;
  // Storing: number of each class and object written; loading: entries by
  // number (entry 0 is null).
  std::unordered_map<const void*, uint32_t> stored_;
  uint32_t next_ = 1;
  std::vector<Loaded> loaded_{Loaded{nullptr, nullptr}};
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

// The framework's object array as a class: its archive form is the object
// array form above. It does not own its elements.
class CObArray : public CObject {
  SV_DECLARE_SERIAL(CObArray)
 public:
  CObArray() = default;
  void Serialize(CArchive& ar) override;
  std::vector<CObject*> m_arr;
};

// The least of a document that the library's classes tell about changes.
class CDocument : public CObject {
 public:
  CDocument() = default;
  virtual void SetModifiedFlag(int modified = 1) { m_bModified = modified; }
  int IsModified() const { return m_bModified; }

 private:
  int m_bModified = 0;
};
