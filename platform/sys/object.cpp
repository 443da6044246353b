/*
 * Stores graphs of objects in a byte buffer and rebuilds them, using a registry of class names to
 * find the function that creates each object. WriteObject() numbers classes and objects as they
 * first appear and calls the object's Serialize(), which may call back into the archive.
 * ReadObject() has to hand out numbers in exactly the same order, because a repeated object is
 * stored as its bare number. A class record must therefore be constructed before an archive naming
 * it is read.
 */
#include "platform/sys/object.h"

#include <cstring>
#include <map>

// Classes by name, filled as the class records are constructed.
static std::map<std::string, const CRuntimeClass*>& class_names() {
  // Built on first use, so class records in other source files can register during static
  // initialisation, whatever order those files are initialised in.
  static std::map<std::string, const CRuntimeClass*> names;
  return names;
}

CRuntimeClass::CRuntimeClass(const char* name, uint32_t schema, CObject* (*create)(),
                             const CRuntimeClass* base)
    : m_lpszClassName(name), m_wSchema(schema), m_pfnCreateObject(create), m_pBaseClass(base) {
  class_names()[name] = this;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  // The walk starts at the class itself, so a class counts as derived from itself.
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == base) return true;
  return false;
}

const CRuntimeClass* CRuntimeClass::FromName(const std::string& name) {
  auto it = class_names().find(name);
  return it == class_names().end() ? nullptr : it->second;
}

const CRuntimeClass CObject::classCObject("CObject", 0xFFFF, nullptr, nullptr);

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

void CObject::Serialize(CArchive&) {}

SV_IMPLEMENT_SERIAL(CObArray, CObject, 0)

void CObArray::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteObjectArray(m_arr);
  } else {
    // The old elements are dropped, not deleted, since the array does not own them.
    m_arr.clear();
    ar.ReadObjectArray(m_arr, nullptr);
  }
}

namespace {
constexpr uint16_t kNullTag = 0;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kBigClassTag = 0x80000000;
}  // namespace

void CArchive::Write(const void* data, size_t n) {
  buf_->append(static_cast<const char*>(data), n);
}

void CArchive::Read(void* data, size_t n) {
  // Comparing with the bytes left avoids the overflow that pos_ + n could have with a huge n.
  if (n > buf_->size() - pos_) throw ArchiveError("archive ends early");
  std::memcpy(data, buf_->data() + pos_, n);
  pos_ += n;
}

CArchive& CArchive::operator<<(const std::string& s) {
  // A string of 254 bytes has a one-byte length, while one of 300 gets 0xFF and then 300 in 16
  // bits. The value 0xFFFF is kept free as the mark of the 32-bit form.
  if (s.size() < 0xFF) {
    *this << static_cast<uint8_t>(s.size());
  } else if (s.size() < 0xFFFE) {
    *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(s.size());
  } else {
    *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(0xFFFF)
          << static_cast<uint32_t>(s.size());
  }
  Write(s.data(), s.size());
  return *this;
}

CArchive& CArchive::operator>>(std::string& s) {
  uint8_t b;
  *this >> b;
  uint32_t n = b;
  if (b == 0xFF) {
    uint16_t w;
    *this >> w;
    n = w;
    if (w == 0xFFFF) *this >> n;
  }
  // Checked before the assignment, so a false length in the data cannot cause a huge allocation.
  if (n > buf_->size() - pos_) throw ArchiveError("archive ends early");
  s.assign(buf_->data() + pos_, n);
  pos_ += n;
  return *this;
}

CArchive& CArchive::operator<<(const std::vector<std::string>& a) {
  WriteCount(static_cast<uint32_t>(a.size()));
  for (const std::string& s : a) *this << s;
  return *this;
}

CArchive& CArchive::operator>>(std::vector<std::string>& a) {
  uint32_t n = ReadCount();
  a.clear();
  for (uint32_t i = 0; i < n; ++i) {
    std::string s;
    *this >> s;
    a.push_back(std::move(s));
  }
  return *this;
}

uint32_t CArchive::ReadCount() {
  uint32_t n;
  *this >> n;
  return n;
}

void CArchive::WriteTag(uint32_t n, bool is_class) {
  // Number 5 becomes 0x0005 for an object and 0x8005 for a class. The limit also keeps short class
  // tags at 0xFFFE or below, clear of the new-class tag 0xFFFF.
  if (n < kBigObjectTag) {
    *this << static_cast<uint16_t>(is_class ? (kClassTag | n) : n);
  } else {
    *this << kBigObjectTag << static_cast<uint32_t>(is_class ? (kBigClassTag | n) : n);
  }
}

void CArchive::WriteClass(const CRuntimeClass* cls) {
  auto it = stored_.find(cls);
  if (it != stored_.end()) {
    WriteTag(it->second, true);
    return;
  }
  stored_[cls] = next_++;
  std::string name = cls->m_lpszClassName;
  *this << kNewClassTag << static_cast<uint16_t>(cls->m_wSchema)
        << static_cast<uint16_t>(name.size());
  Write(name.data(), name.size());
}

void CArchive::WriteObject(const CObject* obj) {
  if (!obj) {
    *this << kNullTag;
    return;
  }
  auto it = stored_.find(obj);
  if (it != stored_.end()) {
    WriteTag(it->second, false);
    return;
  }
  WriteClass(obj->GetRuntimeClass());
  // The number is given before Serialize(), so an object that leads back to itself is written as a
  // reference instead of recursing without end. In a fresh archive the first object's class takes
  // 1 and the object 2.
  stored_[obj] = next_++;
  // Serialize() serves both directions and so is not const.
  const_cast<CObject*>(obj)->Serialize(*this);
}

const CRuntimeClass* CArchive::ReadNewClass() {
  uint16_t schema, len;
  *this >> schema >> len;
  std::string name(len, '\0');
  Read(name.data(), len);
  const CRuntimeClass* cls = CRuntimeClass::FromName(name);
  if (!cls) throw ArchiveError("unknown class " + name);
  if (!(cls->m_wSchema & VERSIONABLE_SCHEMA) && schema != cls->m_wSchema)
    throw ArchiveError("wrong schema for " + name);
  schema_ = schema;
  // Takes the next number, as WriteClass() did for this class when storing.
  loaded_.push_back({cls, nullptr});
  return cls;
}

const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* expected) {
  uint16_t tag;
  *this >> tag;
  const CRuntimeClass* cls = nullptr;
  if (tag == kNewClassTag) {
    cls = ReadNewClass();
  } else {
    uint32_t n = tag & 0x7FFF;
    if (tag == kBigObjectTag) {
      *this >> n;
      if (!(n & kBigClassTag)) throw ArchiveError("object where a class was expected");
      n &= ~kBigClassTag;
    } else if (!(tag & kClassTag)) {
      throw ArchiveError("object where a class was expected");
    }
    // Entry 0 and object entries have a null cls, so a number that does not stand for a class is
    // refused.
    if (n == 0 || n >= loaded_.size() || !loaded_[n].cls) throw ArchiveError("bad class tag");
    cls = loaded_[n].cls;
    schema_ = cls->m_wSchema & 0xFFFF;
  }
  if (expected && !cls->IsDerivedFrom(expected)) throw ArchiveError("unexpected class");
  return cls;
}

void CArchive::DeleteLoadedSince(size_t mark) {
  for (size_t i = mark; i < loaded_.size(); ++i) {
    delete loaded_[i].obj;
    // The entry stays, so later numbers keep their meaning, and a reference to the deleted object
    // now throws instead of returning a dangling pointer.
    loaded_[i].obj = nullptr;
  }
}

std::vector<CObject*> CArchive::LoadedSince(size_t mark) const {
  std::vector<CObject*> out;
  for (size_t i = mark; i < loaded_.size(); ++i)
    if (loaded_[i].obj) out.push_back(loaded_[i].obj);
  return out;
}

CObject* CArchive::ReadObject(const CRuntimeClass* expected) {
  uint16_t tag;
  *this >> tag;
  if (tag == kNullTag) return nullptr;
  uint32_t big = 0;
  // 0x0005 refers to object 5 and 0x8005 to class 5, whereas 0x7FFF leaves the decision to the top
  // bit of the 32-bit number that follows.
  bool is_object_ref = !(tag & kClassTag) && tag != kBigObjectTag;
  if (tag == kBigObjectTag) {
    *this >> big;
    is_object_ref = !(big & kBigClassTag);
  }
  if (is_object_ref) {
    uint32_t n = tag == kBigObjectTag ? big : tag;
    if (n >= loaded_.size() || !loaded_[n].obj) throw ArchiveError("bad object reference");
    CObject* obj = loaded_[n].obj;
    if (expected && !obj->IsKindOf(expected)) throw ArchiveError("unexpected class");
    return obj;
  }
  const CRuntimeClass* cls = nullptr;
  if (tag == kNewClassTag) {
    cls = ReadNewClass();
  } else {
    uint32_t n = tag == kBigObjectTag ? (big & ~kBigClassTag) : (tag & 0x7FFF);
    if (n == 0 || n >= loaded_.size() || !loaded_[n].cls) throw ArchiveError("bad class tag");
    cls = loaded_[n].cls;
    schema_ = cls->m_wSchema & 0xFFFF;
  }
  if (expected && !cls->IsDerivedFrom(expected)) throw ArchiveError("unexpected class");
  CObject* obj = cls->CreateObject();
  if (!obj) throw ArchiveError("class cannot be created");
  // Kept as an index because nested reads can grow loaded_ and move its elements.
  size_t entry = loaded_.size();
  // Entered before Serialize(), so references to this object within its own data resolve and the
  // numbering matches the writer's.
  loaded_.push_back({nullptr, obj});
  uint32_t schema = schema_;
  try {
    schema_ = schema;
    obj->Serialize(*this);
  } catch (...) {
    // Cleared so that a later DeleteLoadedSince() does not delete the object again.
    loaded_[entry].obj = nullptr;
    delete obj;
    throw;
  }
  // Nested objects reset this too, so a Serialize() that needs GetObjectSchema() must call it
  // before reading its first member object.
  schema_ = 0xFFFFFFFF;
  return obj;
}
