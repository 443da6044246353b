#include "platform/sys/object.h"

#include <cstring>
#include <map>

// Classes by name, filled as the class records are constructed.
static std::map<std::string, const CRuntimeClass*>& class_names() {
  static std::map<std::string, const CRuntimeClass*> names;
  return names;
}

CRuntimeClass::CRuntimeClass(const char* name, uint32_t schema, CObject* (*create)(),
                             const CRuntimeClass* base)
    : m_lpszClassName(name), m_wSchema(schema), m_pfnCreateObject(create), m_pBaseClass(base) {
  class_names()[name] = this;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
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

void CArchive::Write(const void* data, size_t n) {
  buf_->append(static_cast<const char*>(data), n);
}

void CArchive::Read(void* data, size_t n) {
  if (n > buf_->size() - pos_) throw ArchiveError("archive ends early");
  std::memcpy(data, buf_->data() + pos_, n);
  pos_ += n;
}

CArchive& CArchive::operator<<(const std::string& s) {
  if (s.size() < 0xFF) {
    *this << static_cast<uint8_t>(s.size());
  } else if (s.size() < 0xFFFF) {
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
  if (n > buf_->size() - pos_) throw ArchiveError("archive ends early");
  s.assign(buf_->data() + pos_, n);
  pos_ += n;
  return *this;
}

void CArchive::WriteObject(const CObject* obj) {
  if (!obj) {
    *this << static_cast<uint16_t>(0);
    return;
  }
  const CRuntimeClass* cls = obj->GetRuntimeClass();
  size_t i = 0;
  while (i < classes_.size() && classes_[i] != cls) ++i;
  if (i < classes_.size()) {
    *this << static_cast<uint16_t>(0x8000 | (i + 1));
  } else {
    classes_.push_back(cls);
    std::string name = cls->m_lpszClassName;
    *this << static_cast<uint16_t>(0xFFFF) << static_cast<uint16_t>(cls->m_wSchema)
          << static_cast<uint16_t>(name.size());
    Write(name.data(), name.size());
  }
  const_cast<CObject*>(obj)->Serialize(*this);
}

CObject* CArchive::ReadObject(const CRuntimeClass* expected) {
  uint16_t tag;
  *this >> tag;
  if (tag == 0) return nullptr;
  const CRuntimeClass* cls = nullptr;
  if (tag == 0xFFFF) {
    uint16_t schema, len;
    *this >> schema >> len;
    std::string name(len, '\0');
    Read(name.data(), len);
    cls = CRuntimeClass::FromName(name);
    if (!cls) throw ArchiveError("unknown class " + name);
    if (schema != cls->m_wSchema) throw ArchiveError("wrong schema for " + name);
    classes_.push_back(cls);
  } else if ((tag & 0x8000) && (tag & 0x7FFF) >= 1 && (tag & 0x7FFF) <= classes_.size()) {
    cls = classes_[(tag & 0x7FFF) - 1];
  } else {
    throw ArchiveError("bad object tag");
  }
  if (expected && !cls->IsDerivedFrom(expected)) throw ArchiveError("unexpected class");
  CObject* obj = cls->CreateObject();
  if (!obj) throw ArchiveError("class cannot be created");
  try {
    obj->Serialize(*this);
  } catch (...) {
    delete obj;
    throw;
  }
  return obj;
}
