// Fonts shared among a drawing document's objects: numbered fonts with a
// usage count (CFontList of CFontInfo) and a plain list of distinct font
// descriptions (CLogFontList).
#pragma once
#include <vector>

#include "platform/sys/object.h"
#include "platform/sys/win_types.h"
#include "shared/serial.h"

// Face names equal (with case) and every other field equal.
int LogFontsEqual(const LOGFONTA& a, const LOGFONTA& b);

// Archive form: usage, number, the five 32-bit fields, the eight bytes,
// the face name as an archive string (at most 31 characters).
class CFontInfo : public CObject {
  SV_DECLARE_SERIAL(CFontInfo)
 public:
  explicit CFontInfo(const LOGFONTA& lf);
  CFontInfo(CFontInfo& other) { Init(other); }
  CFontInfo& operator=(CFontInfo& other);
  ~CFontInfo() override = default;

  CSerialFont* GetFont() { return &m_font; }
  UINT GetNum() const { return m_nNum; }
  void SetNum(UINT n) { m_nNum = n; }
  UINT GetUsage() const { return m_nUsage; }
  void IncUsage() { ++m_nUsage; }
  void DecUsage() { --m_nUsage; }
  void AddToUsage(UINT n) { m_nUsage += n; }
  // TRUE when the font's description equals lf.
  int IsRealFont(const LOGFONTA& lf) const;
  void Serialize(CArchive& ar) override;

 protected:
  CFontInfo() = default;
  void Init(CFontInfo& other);
  static int FontsEqual(const LOGFONTA& a, const LOGFONTA& b) { return LogFontsEqual(a, b); }

  CSerialFont m_font;
  uint32_t m_nUsage = 0;
  uint32_t m_nNum = 0;
};

// The document's numbered fonts, made on demand and removed when nothing
// uses them. Archive form: the object array of its entries.
class CFontList : public CObject {
  SV_DECLARE_SERIAL(CFontList)
 public:
  CFontList() = default;
  CFontList(CFontList& other) { Init(other); }
  CFontList& operator=(CFontList& other);
  ~CFontList() override { RemoveAll(); }

  // The number of the first entry whose font equals lf (or that holds
  // font), else -1.
  int GetFontNum(const LOGFONTA& lf) const;
  int GetFontNum(CSerialFont* font) const;
  // The font of lf (made when missing) with its usage raised.
  CSerialFont* MakeAndUseFont(const LOGFONTA& lf);
  // Usage lowered; the entry goes when nothing uses it any more.
  void StopUsingFont(UINT num);
  void StopUsingFont(CSerialFont* font);
  CSerialFont* GetFont(UINT num);
  CFontInfo* GetFontInfo(UINT num);
  CFontInfo* GetFontInfo(CSerialFont* font);
  // Unknown fonts are ignored; DecUsage stops at 0; GetUsage 0 when unknown.
  void IncUsage(UINT num);
  void IncUsage(CSerialFont* font);
  void DecUsage(UINT num);
  void DecUsage(CSerialFont* font);
  UINT GetUsage(UINT num);
  UINT GetUsage(CSerialFont* font);
  void AddToUsage(UINT num, UINT n);
  void AddToUsage(CSerialFont* font, UINT n);
  void RemoveFont(UINT num);
  void RemoveFont(CSerialFont* font);
  void RemoveAll();
  int GetSize() const { return static_cast<int>(m_arrFonts.size()); }
  void Serialize(CArchive& ar) override;

 protected:
  UINT MakeFont(const LOGFONTA& lf);
  // The smallest number not in use.
  UINT GetFirstFreeNum() const;
  void Init(CFontList& other);

  std::vector<CFontInfo*> m_arrFonts;
};

// Distinct font descriptions. Archive form: count (signed 32-bit), then the
// 60-byte descriptions.
class CLogFontList : public CObject {
  SV_DECLARE_SERIAL(CLogFontList)
 public:
  CLogFontList() = default;
  ~CLogFontList() override { RemoveAll(); }
  void Add(const LOGFONTA& lf);
  int Find(const LOGFONTA& lf) const;
  int Get(int index, LOGFONTA& out) const;
  int GetSize() const { return static_cast<int>(m_arrLogFonts.size()); }
  void RemoveAll() { m_arrLogFonts.clear(); }
  static int LogFontsEqual(const LOGFONTA& a, const LOGFONTA& b) { return ::LogFontsEqual(a, b); }
  void Serialize(CArchive& ar) override;

 protected:
  std::vector<LOGFONTA> m_arrLogFonts;
};
