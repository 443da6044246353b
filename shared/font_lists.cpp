/*
 * Keeps numbered, usage-counted fonts and a separate list of distinct font descriptions, and
 * stores both in archives. The font list owns its entries through raw pointers, and each entry
 * holds its font as a member, so a font pointer handed out lives only as long as its entry. A
 * caller obtains a font with MakeAndUseFont, which reuses an equal one or adds it under a free
 * number, and gives it back with StopUsingFont. Fonts can be looked up by description, number or
 * address.
 */
#include "shared/font_lists.h"

#include <cstring>
#include <string>

// The face comparison stops at the terminator, so leftover bytes behind it do not make two equal
// fonts differ, as a plain memory compare would.
int LogFontsEqual(const LOGFONTA& a, const LOGFONTA& b) {
  return std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0 && a.lfHeight == b.lfHeight &&
         a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
         a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
         a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut &&
         a.lfCharSet == b.lfCharSet && a.lfOutPrecision == b.lfOutPrecision &&
         a.lfClipPrecision == b.lfClipPrecision && a.lfQuality == b.lfQuality &&
         a.lfPitchAndFamily == b.lfPitchAndFamily;
}

SV_IMPLEMENT_SERIAL(CFontInfo, CObject, VERSIONABLE_SCHEMA | 100)

CFontInfo::CFontInfo(const LOGFONTA& lf) { m_font.CreateFontIndirect(&lf); }

CFontInfo& CFontInfo::operator=(CFontInfo& other) {
  if (this != &other) Init(other);
  return *this;
}

// Creates a second font from the other's description, so each entry owns its own. If the other has
// no font, this one ends up without one too, but number and usage are still copied.
void CFontInfo::Init(CFontInfo& other) {
  LOGFONTA lf;
  m_font.DeleteObject();
  if (other.m_font.GetLogFont(&lf)) m_font.CreateFontIndirect(&lf);
  m_nNum = other.m_nNum;
  m_nUsage = other.m_nUsage;
}

// An entry without a font matches nothing.
int CFontInfo::IsRealFont(const LOGFONTA& lf) const {
  LOGFONTA own;
  return m_font.GetLogFont(&own) && FontsEqual(own, lf);
}

// Storing and loading must list the fields in the same order, because the archive holds bare
// values without names.
void CFontInfo::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    LOGFONTA lf{};
    // The description was zeroed first, so an entry without a font still writes defined values.
    m_font.GetLogFont(&lf);
    ar << m_nUsage << m_nNum << lf.lfHeight << lf.lfWidth << lf.lfEscapement << lf.lfOrientation
       << lf.lfWeight << lf.lfItalic << lf.lfUnderline << lf.lfStrikeOut << lf.lfCharSet
       << lf.lfOutPrecision << lf.lfClipPrecision << lf.lfQuality << lf.lfPitchAndFamily;
    ar << std::string(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    return;
  }
  m_font.DeleteObject();
  LOGFONTA lf{};
  ar >> m_nUsage >> m_nNum >> lf.lfHeight >> lf.lfWidth >> lf.lfEscapement >> lf.lfOrientation >>
      lf.lfWeight >> lf.lfItalic >> lf.lfUnderline >> lf.lfStrikeOut >> lf.lfCharSet >>
      lf.lfOutPrecision >> lf.lfClipPrecision >> lf.lfQuality >> lf.lfPitchAndFamily;
  std::string face;
  ar >> face;
  // The limit leaves room for the terminator: 31 characters are copied and the zeroed last byte
  // ends the name, while 32 are refused.
  if (face.size() >= LF_FACESIZE) throw ArchiveError("face name longer than 31 characters");
  std::memcpy(lf.lfFaceName, face.data(), face.size());
  m_font.CreateFontIndirect(&lf);
}

SV_IMPLEMENT_SERIAL(CFontList, CObject, VERSIONABLE_SCHEMA | 100)

CFontList& CFontList::operator=(CFontList& other) {
  if (this != &other) Init(other);
  return *this;
}

// Makes new entries instead of sharing pointers, since each list deletes its own. Numbers and
// usage carry over, but font pointers taken from one list are not found in the other.
void CFontList::Init(CFontList& other) {
  RemoveAll();
  for (CFontInfo* info : other.m_arrFonts) m_arrFonts.push_back(new CFontInfo(*info));
}

int CFontList::GetFontNum(const LOGFONTA& lf) const {
  for (CFontInfo* info : m_arrFonts)
    if (info->IsRealFont(lf)) return static_cast<int>(info->GetNum());
  return -1;
}

// Compares addresses, not descriptions, so an equal font held elsewhere gives -1.
int CFontList::GetFontNum(CSerialFont* font) const {
  for (CFontInfo* info : m_arrFonts)
    if (info->GetFont() == font) return static_cast<int>(info->GetNum());
  return -1;
}

// Entries are in no number order, so passes repeat until one finds no match. With numbers 1, 0 the
// first pass raises n to 1, the second to 2, and the third changes nothing, giving 2.
UINT CFontList::GetFirstFreeNum() const {
  UINT n = 0;
  for (bool raised = true; raised;) {
    raised = false;
    for (CFontInfo* info : m_arrFonts)
      if (info->GetNum() == n) {
        ++n;
        raised = true;
      }
  }
  return n;
}

// A new entry starts with usage 0; MakeAndUseFont is what raises it.
UINT CFontList::MakeFont(const LOGFONTA& lf) {
  int num = GetFontNum(lf);
  if (num >= 0) return static_cast<UINT>(num);
  auto* info = new CFontInfo(lf);
  info->SetNum(GetFirstFreeNum());
  m_arrFonts.push_back(info);
  return info->GetNum();
}

// The list keeps ownership of the returned font. Pair each call with one StopUsingFont, or the
// entry stays in the list.
CSerialFont* CFontList::MakeAndUseFont(const LOGFONTA& lf) {
  UINT num = MakeFont(lf);
  IncUsage(num);
  return GetFont(num);
}

CFontInfo* CFontList::GetFontInfo(UINT num) {
  for (CFontInfo* info : m_arrFonts)
    if (info->GetNum() == num) return info;
  return nullptr;
}

CFontInfo* CFontList::GetFontInfo(CSerialFont* font) {
  for (CFontInfo* info : m_arrFonts)
    if (info->GetFont() == font) return info;
  return nullptr;
}

CSerialFont* CFontList::GetFont(UINT num) {
  CFontInfo* info = GetFontInfo(num);
  return info ? info->GetFont() : nullptr;
}

void CFontList::StopUsingFont(UINT num) {
  DecUsage(num);
  // GetUsage also gives 0 for an unknown number, hence the separate lookup. An entry whose usage
  // was already 0 is removed as well.
  if (GetFontInfo(num) && GetUsage(num) == 0) RemoveFont(num);
}

void CFontList::StopUsingFont(CSerialFont* font) {
  DecUsage(font);
  // After the last use the font object itself is gone, so the caller's pointer must not be used
  // again.
  if (GetFontInfo(font) && GetUsage(font) == 0) RemoveFont(font);
}

void CFontList::IncUsage(UINT num) {
  if (CFontInfo* info = GetFontInfo(num)) info->IncUsage();
}

void CFontList::IncUsage(CSerialFont* font) {
  if (CFontInfo* info = GetFontInfo(font)) info->IncUsage();
}

void CFontList::DecUsage(UINT num) {
  CFontInfo* info = GetFontInfo(num);
  // The count is unsigned, so lowering it from 0 would wrap to 4294967295 and the entry would
  // never be released.
  if (info && info->GetUsage() > 0) info->DecUsage();
}

void CFontList::DecUsage(CSerialFont* font) {
  CFontInfo* info = GetFontInfo(font);
  if (info && info->GetUsage() > 0) info->DecUsage();
}

UINT CFontList::GetUsage(UINT num) {
  CFontInfo* info = GetFontInfo(num);
  return info ? info->GetUsage() : 0;
}

UINT CFontList::GetUsage(CSerialFont* font) {
  CFontInfo* info = GetFontInfo(font);
  return info ? info->GetUsage() : 0;
}

void CFontList::AddToUsage(UINT num, UINT n) {
  if (CFontInfo* info = GetFontInfo(num)) info->AddToUsage(n);
}

void CFontList::AddToUsage(CSerialFont* font, UINT n) {
  if (CFontInfo* info = GetFontInfo(font)) info->AddToUsage(n);
}

void CFontList::RemoveFont(UINT num) {
  // Running backwards keeps the remaining indices valid after an erase. Usage is not checked here,
  // and every entry with this number goes.
  for (size_t i = m_arrFonts.size(); i-- > 0;)
    if (m_arrFonts[i]->GetNum() == num) {
      delete m_arrFonts[i];
      m_arrFonts.erase(m_arrFonts.begin() + i);
    }
}

void CFontList::RemoveFont(CSerialFont* font) {
  for (size_t i = m_arrFonts.size(); i-- > 0;)
    if (m_arrFonts[i]->GetFont() == font) {
      delete m_arrFonts[i];
      m_arrFonts.erase(m_arrFonts.begin() + i);
    }
}

void CFontList::RemoveAll() {
  for (CFontInfo* info : m_arrFonts) delete info;
  m_arrFonts.clear();
}

void CFontList::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteObjectArray(m_arrFonts);
  } else {
    // Existing entries are deleted before loading, so font pointers obtained earlier become
    // invalid.
    RemoveAll();
    ar.ReadObjectArray(m_arrFonts, &CFontInfo::classCFontInfo);
    // The other methods dereference entries without a null check, so null objects from the archive
    // must be dropped here.
    std::erase(m_arrFonts, nullptr);
  }
}

SV_IMPLEMENT_SERIAL(CLogFontList, CObject, VERSIONABLE_SCHEMA | 100)

void CLogFontList::Add(const LOGFONTA& lf) {
  // Adding a description that is already present does nothing, which keeps the indices of existing
  // entries stable.
  if (Find(lf) < 0) m_arrLogFonts.push_back(lf);
}

int CLogFontList::Find(const LOGFONTA& lf) const {
  for (size_t i = 0; i < m_arrLogFonts.size(); ++i)
    if (LogFontsEqual(m_arrLogFonts[i], lf)) return static_cast<int>(i);
  return -1;
}

int CLogFontList::Get(int index, LOGFONTA& out) const {
  // On a bad index the caller's structure is left untouched.
  if (index < 0 || index >= GetSize()) return FALSE;
  out = m_arrLogFonts[index];
  return TRUE;
}

void CLogFontList::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << static_cast<int32_t>(m_arrLogFonts.size());
    for (const LOGFONTA& lf : m_arrLogFonts) WriteLogFont(ar, lf);
    return;
  }
  RemoveAll();
  int32_t n;
  ar >> n;
  // The old descriptions are already gone at this point, so a refused count leaves the list empty.
  if (n < 0) throw ArchiveError("negative font count");
  for (int32_t i = 0; i < n; ++i) m_arrLogFonts.push_back(ReadLogFont(ar));
}
