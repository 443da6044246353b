// The import model's texts and lists: CSchObject, the base of every model
// class; CSchText and CSchAttribute; CSchObjectList, which owns the texts
// and attributes of an object; CSchDrawList, which owns drawing objects.
//
// Ownership: every list owns its elements and deletes them when it is
// emptied or destroyed. Objects are not copyable; CopyFrom makes copies.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "addins/drawing/mk_drawing.h"
#include "platform/sys/win_types.h"

// Type codes of GetType.
enum SchType : int {
  kSchObjectType = 0,
  kSchPartType = 1,
  kSchWireType = 2,
  kSchBusType = 3,
  kSchPinType = 5,
  kSchSheetType = 6,
  kSchGraphicLineType = 8,
  kSchTextType = 11,
  kSchAttributeType = 12,
};

// Attribute kinds: 0 a text belonging to an object, 2 plain text, 3 user
// attribute, 4 "KT_NETNAME" ... 18 "KT_SHEETNAME" (see CSchAttribute::SetName).
inline constexpr int16_t kKindObjectText = 0;
inline constexpr int16_t kKindPlainText = 2;
inline constexpr int16_t kKindUser = 3;

class CSchObject : public CObject {
 public:
  CSchObject() = default;
  CSchObject(const CSchObject&) = delete;
  CSchObject& operator=(const CSchObject&) = delete;
  virtual int GetType() const { return kSchObjectType; }
  virtual int IsPin() const { return 0; }
  virtual void Clear() {}
};

class CSchText : public CSchObject {
 public:
  CSchText();
  int GetType() const override { return kSchTextType; }

  // Sets the string; with convert, a "\" or "^" in it is converted first
  // ("^^" to "^", a lone "^" to "\^", "\" to "\\").
  void SetText(const std::string& text, int convert);
  const std::string& GetString() const { return string; }
  // The colour of a 16-colour index (its low byte); 16 and above white.
  void SetColorIndex(int32_t index);
  void CopyFrom(const CSchText& other);
  // Equal font (but its face name), string, justification, visibility,
  // rotation, position, colour, box and kind.
  int IsEqual(const CSchText& other) const;
  // Turns anchor and box by the orientation code and follows with the
  // justification and the rotation.
  void Orient(int code);
  // Moves by first, turns by code, moves by second.
  void Place(const CPoint& first, int code, const CPoint& second);
  void SpacesToUnderscores();

  LOGFONTA font;
  uint8_t justification = 6;  // row = code / 3, column = code % 3
  uint8_t visibility = 0;
  int32_t rotated = 0;
  int32_t x = 0, y = 0;
  COLORREF color = 0x00FFFF;
  CMkRect box;
  int16_t kind = kKindPlainText;
  std::string string;
};

class CSchAttribute : public CSchText {
 public:
  CSchAttribute() { kind = kKindUser; }
  int GetType() const override { return kSchAttributeType; }
  // Sets the name and the kind it gives (names compared without case).
  void SetName(const std::string& name);
  // Sets the name from an old-format keyword; attached for a pin's.
  void SetOldName(const std::string& name, int attached);
  void CopyFrom(const CSchAttribute& other);
  int IsEqual(const CSchAttribute& other) const;

  std::string name;
};

class CSchObjectList : public CSchObject {
 public:
  ~CSchObjectList() override = default;
  void Clear() override { RemoveAll(); }

  // Stores attribute: into the attribute of its kind where one is there
  // (kinds other than user attributes), as a plain text for "TEXT" and
  // "TXT", else as a copy. Returns the object stored.
  CSchText* AddAttribute(const CSchAttribute& attribute);
  // Stores a copy of a text or an attribute; an attribute of a kind other
  // than 3 replaces the one of its kind.
  CSchText* AddCopy(const CSchText& text);
  CSchAttribute* FindAttribute(const std::string& name) const;
  CSchAttribute* FindAttributeKind(int kind) const;
  void CopyFrom(const CSchObjectList& other);
  int IsEqual(const CSchObjectList& other) const;
  void RemoveAll() { items.clear(); }

  std::vector<std::unique_ptr<CSchText>> items;  // texts and attributes
};

// A copy of text (of its own class: text or attribute); the caller owns it.
std::unique_ptr<CSchText> CopyText(const CSchText& text);

class CSchDrawList {
 public:
  CSchDrawList() = default;
  CSchDrawList(const CSchDrawList&) = delete;
  CSchDrawList& operator=(const CSchDrawList&) = delete;
  virtual ~CSchDrawList() = default;
  CDrawObject* AddClone(const CDrawObject& object);
  void CopyFrom(const CSchDrawList& other);
  int IsEqual(const CSchDrawList& other) const;
  virtual void RemoveAll() { objects.clear(); }

  std::vector<std::unique_ptr<CDrawObject>> objects;
};
