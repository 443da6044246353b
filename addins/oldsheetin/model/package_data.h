// The package data file "mkpkg.dat", shared with the schematic host: per
// device name its package type, whether its record has an "(I" group, and
// a swap value per pin name. The whole file is held upper-cased, so names
// match without regard to case. A record:
//
//   7400 : DIP14 (G X A,B,C,D) (S 1,1,2,2) ;
//   name   ":" type, then groups before ";": "(I" or "(G", one skipped
//          token and pin names; "(S" with numbers, matched by position
//
// The object lives for one package pass of the reader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sys/object.h"

class CSchText;

class CPackageItem : public CObject {
 public:
  std::string name;   // a pin name of the record
  uint8_t value = 0;  // its swap value, 0 until an "(S" group sets it
};

class CPackageData : public CObject {
 public:
  // Takes the path from the registry: "PkgPath" under Directories, else
  // "mkpkg.dat" in the directory of the host program ("Morvisk").
  CPackageData();

  // Reads the file into content. When it cannot be opened the user is asked
  // through the host to find it (OK) or to skip it (Cancel), until it opens
  // or the user gives up; a chosen path is stored as "PkgPath" at once.
  // 1 when loaded, 0 when the user gave up.
  int Load();

  // The package type of the device, "-" when it has no record or no ':'.
  std::string GetValue(const std::string& device) const;
  // 0 when the device's record has an "(I" group before its ';', else 1.
  int GetGateFlag(const std::string& device) const;
  // Fills items from the record's "(I" group, else its "(G" group, and their
  // values from its "(S" group. A record without ';' gives no items.
  void LoadRecord(const std::string& device);
  // The swap value of the first item named like the pin number (without
  // regard to case), else 0.
  uint8_t GetSwapValue(const CSchText& number) const;
  uint8_t GetSwapValue(const std::string& number) const;
  void ClearItems() { items.clear(); }

  // 1 and *pos at the first whole-word occurrence of the upper-cased word at
  // or after start (a word stands between the text's ends, white space, ','
  // and ';'); 0 when there is none or text is empty.
  static int FindWord(const std::string& text, const std::string& word, size_t start,
                      size_t* pos);
  static int FindChar(const std::string& text, char c, size_t start, size_t* pos);
  // The token at or after start: from the first non-blank up to a blank or
  // ';'; empty when text is empty.
  static std::string GetToken(const std::string& text, size_t start);

  std::string content;                               // the file, upper-cased
  std::vector<std::unique_ptr<CPackageItem>> items;  // from the last LoadRecord
  std::string path;                                  // the file

 private:
  // [q, r): the part of the device's record after its ':' up to its ';'.
  bool Record(const std::string& device, size_t* q, size_t* r) const;
  bool ReadFile();
};
