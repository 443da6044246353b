/*
 * Copies objects by writing them to an in-memory archive and reading them back, and provides a few
 * types that store themselves in archives. DeepCopyFrom fills an existing object, while Clone lets
 * the archive create a new one. Storing and loading in each Serialize mirror each other field by
 * field, so a change to one side needs the same change to the other. CSortedStringList owns its
 * strings and depends on their sorted order for every lookup.
 */
#include "shared/serial.h"

#include <cstring>

int CObjectEx::DeepCopyFrom(CObject* source) {
  if (!source) return FALSE;
  std::string buffer;
  CArchive out(&buffer, CArchive::store);
  source->Serialize(out);
  CArchive in(&buffer, CArchive::load);
  try {
    // Reads straight into this object, so after a FALSE from here it may already hold part of the
    // new data.
    Serialize(in);
  } catch (const ArchiveError&) {
    return FALSE;
  }
  return TRUE;
}

// WriteObject records the class along with the data, which lets ReadObject create the object
// itself; DeepCopyFrom, by contrast, passes only the data through Serialize.
CObject* CObjectEx::CloneThroughArchive(const CObject* object) {
  if (!object) return nullptr;
  try {
    std::string buffer;
    CArchive out(&buffer, CArchive::store);
    out.WriteObject(object);
    CArchive in(&buffer, CArchive::load);
    return in.ReadObject(object->GetRuntimeClass());
  } catch (const ArchiveError&) {
    return nullptr;  // class not creatable or its data not readable back
  }
}

CObjectEx* CObjectEx::Clone() {
  CObject* copy = CloneThroughArchive(this);
  auto* ex = dynamic_cast<CObjectEx*>(copy);
  // A copy of a type not derived from CObjectEx cannot be returned, so it is freed here; deleting
  // null does nothing.
  if (!ex) delete copy;
  return ex;
}

void CRuntimeClassList::Add(const CRuntimeClass* cls) {
  for (; cls && cls != &CObject::classCObject; cls = cls->m_pBaseClass) {
    // Stopping here is enough: when a class was added, its bases were added after it, so the rest
    // of the chain is listed already.
    if (Find(cls) >= 0) return;
    m_arrClasses.push_back(cls);
  }
}

int CRuntimeClassList::Find(const CRuntimeClass* cls) const {
  for (size_t i = 0; i < m_arrClasses.size(); ++i)
    if (m_arrClasses[i] == cls) return static_cast<int>(i);
  return -1;
}

void CRuntimeClassList::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<uint32_t>(m_arrClasses.size()));
    for (const CRuntimeClass* cls : m_arrClasses) ar.WriteClass(cls);
  } else {
    uint32_t n = ar.ReadCount();
    // The references must still be read one by one, or the archive would stand at the wrong place
    // for whatever follows.
    for (uint32_t i = 0; i < n; ++i) ar.ReadClass();
  }
}

const CRuntimeClass CFont::classCFont("CFont", 0xFFFF, nullptr, &CObject::classCObject);

// Null returns FALSE and leaves the current font untouched.
int CFont::CreateFontIndirect(const LOGFONTA* lf) {
  if (!lf) return FALSE;
  m_lf = *lf;
  // Ends the name even if the caller filled the whole array, as fromLatin1 reads up to a zero.
  m_lf.lfFaceName[LF_FACESIZE - 1] = '\0';
  QFont f;
  f.setFamily(QString::fromLatin1(m_lf.lfFaceName));
  // Both signs give a pixel size, so -13 and 13 each become 13 pixels; 0 keeps Qt's default size.
  if (m_lf.lfHeight != 0) f.setPixelSize(m_lf.lfHeight < 0 ? -m_lf.lfHeight : m_lf.lfHeight);
  // Weights above 1000 are cut to 1000, the top of Qt's range; 0 or less keeps the default.
  if (m_lf.lfWeight > 0) f.setWeight(static_cast<QFont::Weight>(m_lf.lfWeight < 1000 ? m_lf.lfWeight : 1000));
  f.setItalic(m_lf.lfItalic != 0);
  f.setUnderline(m_lf.lfUnderline != 0);
  f.setStrikeOut(m_lf.lfStrikeOut != 0);
  m_qfont = f;
  m_bCreated = true;
  return TRUE;
}

int CFont::DeleteObject() {
  if (!m_bCreated) return FALSE;
  m_bCreated = false;
  m_lf = LOGFONTA{};
  m_qfont = QFont();
  return TRUE;
}

int CFont::GetLogFont(LOGFONTA* lf) const {
  if (!m_bCreated || !lf) return FALSE;
  *lf = m_lf;
  return TRUE;
}

SV_IMPLEMENT_SERIAL(CSerialFont, CFont, VERSIONABLE_SCHEMA | 100)

LOGFONTA ReadLogFont(CArchive& ar) {
  LOGFONTA lf;
  ar.Read(&lf, sizeof lf);
  if (!std::memchr(lf.lfFaceName, '\0', LF_FACESIZE)) throw ArchiveError("face name without its end");
  return lf;
}

void WriteLogFont(CArchive& ar, const LOGFONTA& lf) { ar.Write(&lf, sizeof lf); }

void CSerialFont::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // Cleared first because GetLogFont leaves it alone when no font was created; such a font is
    // stored as an empty description.
    LOGFONTA lf{};
    GetLogFont(&lf);
    WriteLogFont(ar, lf);
  } else {
    LOGFONTA lf = ReadLogFont(ar);
    // Set before the font is made, so the flag becomes part of the kept description and is written
    // out again by a later store.
    lf.lfClipPrecision |= CLIP_LH_ANGLES;
    DeleteObject();
    CreateFontIndirect(&lf);
  }
}

// Loading overwrites font without deleting what it pointed to, so the caller must release an
// earlier object first.
void SerializeFont(CArchive& ar, CSerialFont*& font) {
  if (ar.IsStoring())
    ar.WriteObject(font);
  else
    font = static_cast<CSerialFont*>(ar.ReadObject(&CSerialFont::classCSerialFont));
}

SV_IMPLEMENT_SERIAL(CSortedStringList, CObject, VERSIONABLE_SCHEMA | 100)

CSortedStringList::~CSortedStringList() { RemoveAll(); }

void CSortedStringList::RemoveAll() {
  for (std::string* s : m_arrStrings) delete s;
  m_arrStrings.clear();
}

// First listed string not smaller than text (bytes as unsigned characters,
// which std::string's comparison uses).
size_t CSortedStringList::LowerBound(const std::string& text) const {
  // Looking for "d" in "a", "c", "e": mid 1 is "c", smaller, so lo = 2; mid 2 is "e", not smaller,
  // so hi = 2. The result 2 is also the place to insert "d".
  size_t lo = 0, hi = m_arrStrings.size();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (m_arrStrings[mid]->compare(text) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

int CSortedStringList::Find(const std::string& text) const {
  size_t i = LowerBound(text);
  return i < m_arrStrings.size() && *m_arrStrings[i] == text ? static_cast<int>(i) : -1;
}

// Ownership passes with the call: on a duplicate the string is deleted, so the caller must not use
// the pointer afterwards.
void CSortedStringList::Insert(std::string* text) {
  if (!text) return;
  size_t i = LowerBound(*text);
  if (i < m_arrStrings.size() && *m_arrStrings[i] == *text) {
    delete text;
    return;
  }
  m_arrStrings.insert(m_arrStrings.begin() + i, text);
}

void CSortedStringList::Add(const std::string* text) {
  if (text && Find(*text) < 0) Insert(new std::string(*text));
}

// The search comes first so that Insert cannot meet a duplicate and delete s before it is
// returned. The list keeps ownership of the result.
std::string* CSortedStringList::Add(const std::string& text) {
  int i = Find(text);
  if (i >= 0) return m_arrStrings[i];
  auto* s = new std::string(text);
  Insert(s);
  return s;
}

int CSortedStringList::Get(int index, std::string& out) const {
  if (index < 0 || index >= GetSize()) return FALSE;
  out = *m_arrStrings[index];
  return TRUE;
}

void CSortedStringList::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<uint32_t>(m_arrStrings.size()));
    for (const std::string* s : m_arrStrings) ar << *s;
  } else {
    // Loading replaces the contents. If a read fails, the strings read so far stay in the list and
    // only the unfinished one is freed.
    RemoveAll();
    uint32_t n = ar.ReadCount();
    for (uint32_t i = 0; i < n; ++i) {
      auto* s = new std::string;
      try {
        ar >> *s;
      } catch (...) {
        delete s;
        throw;
      }
      // Appends without searching: the strings were stored in sorted order, and reading them in
      // turn keeps it.
      m_arrStrings.push_back(s);
    }
  }
}
