// Serialisation helpers: copying and cloning objects through an archive,
// lists of run-time classes, a font that serialises its description, and a
// sorted list of unique strings.
#pragma once
#include <QFont>
#include <string>
#include <vector>

#include "platform/sys/object.h"
#include "platform/sys/win_types.h"

class CObjectEx : public CObject {
 public:
  // Reads this object from source's serialised data (both must share their
  // archive form); FALSE when that data does not read back.
  int DeepCopyFrom(CObject* source);
  // A new object of this object's class with the same data (the class must
  // be dynamically creatable); the caller owns it. Null when it cannot be made.
  CObjectEx* Clone();
  // The same for any object.
  static CObject* CloneThroughArchive(const CObject* object);

 protected:
  CObjectEx() = default;
};

class CRuntimeClassList : public CObject {
 public:
  CRuntimeClassList() = default;
  // Appends cls and its bases up to CObject, derived first, stopping at the
  // first class already listed.
  virtual void Add(const CRuntimeClass* cls);
  int Find(const CRuntimeClass* cls) const;
  int GetSize() const { return static_cast<int>(m_arrClasses.size()); }
  void RemoveAll() { m_arrClasses.clear(); }
  // Storing: count, then class references. Loading reads them, so that
  // objects read later may refer to them; the list stays as it is.
  void Serialize(CArchive& ar) override;

 protected:
  std::vector<const CRuntimeClass*> m_arrClasses;
};

// A font: its logical description and the Qt font made from it.
class CFont : public CObject {
 public:
  static const CRuntimeClass classCFont;
  const CRuntimeClass* GetRuntimeClass() const override { return &classCFont; }
  CFont() = default;
  ~CFont() override = default;
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;
  int CreateFontIndirect(const LOGFONTA* lf);
  int DeleteObject();
  // FALSE when no font has been created.
  int GetLogFont(LOGFONTA* lf) const;
  bool IsCreated() const { return m_bCreated; }
  const QFont& GetQFont() const { return m_qfont; }

 private:
  bool m_bCreated = false;
  LOGFONTA m_lf{};
  QFont m_qfont;
};

// Archive form: the 60 bytes of the description.
class CSerialFont : public CFont {
  SV_DECLARE_SERIAL(CSerialFont)
 public:
  CSerialFont() = default;
  // Loading adds CLIP_LH_ANGLES to the clip precision and makes the font anew.
  void Serialize(CArchive& ar) override;
};

// Loading: a new font the caller owns; storing: font as an object.
void SerializeFont(CArchive& ar, CSerialFont*& font);

// The description as read from 60 archive bytes; ArchiveError when the
// face name lacks its terminating zero.
LOGFONTA ReadLogFont(CArchive& ar);
void WriteLogFont(CArchive& ar, const LOGFONTA& lf);

// Unique strings in ascending byte order (letter case counts).
class CSortedStringList : public CObject {
  SV_DECLARE_SERIAL(CSortedStringList)
 public:
  CSortedStringList() = default;
  ~CSortedStringList() override;
  CSortedStringList(const CSortedStringList&) = delete;
  CSortedStringList& operator=(const CSortedStringList&) = delete;
  // Adds a copy unless an equal string is listed.
  void Add(const std::string* text);
  // The listed string equal to text, added first when missing.
  std::string* Add(const std::string& text);
  // Takes text over into its sorted place (an equal listed one wins and
  // text is deleted).
  void Insert(std::string* text);
  int Find(const std::string& text) const;
  int Get(int index, std::string& out) const;
  int GetSize() const { return static_cast<int>(m_arrStrings.size()); }
  void RemoveAll();
  void Serialize(CArchive& ar) override;

 protected:
  std::vector<std::string*> m_arrStrings;

 private:
  size_t LowerBound(const std::string& text) const;
};
