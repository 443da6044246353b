// "Trace sizes": the width and clearance of the defined trace codes, edited
// in a working list that goes to the technology on Apply. Every entry keeps
// its own code, so a code left undefined between others stays undefined.
#pragma once
#include <QComboBox>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "shell/dialogs/pref_page.h"

struct TraceSizeEntry {
  int32_t code;
  int32_t width;
  int32_t clearance;
};

class TraceSizeList {
 public:
  void Build();                       // from the technology
  void Fill(QComboBox* list);         // the list box, kept in step from now on
  // False (error box 61550 over parent) for a negative value; a position
  // outside the list changes nothing.
  bool Store(int32_t position, int32_t width, int32_t clearance, QWidget* parent);
  int32_t WidthAt(int32_t position) const;       // -1 outside the list
  int32_t ClearanceAt(int32_t position) const;
  int32_t CodeAt(int32_t position) const;
  int32_t size() const { return static_cast<int32_t>(entries_.size()); }
  void WriteBack() const;
  // An entry other than skip differs from its code in the technology.
  bool Differs(int32_t skip) const;

 private:
  static std::string Text(const TraceSizeEntry& e);
  std::vector<TraceSizeEntry> entries_;
  QComboBox* list_ = nullptr;
};

class CParmTraceSizes : public PrefPage {
 public:
  CParmTraceSizes();
  bool OnInitDialog() override;
  bool OnKillActive() override;
  bool OnApply() override;
  const TraceSizeList& working() const { return list_; }
  // The list's selection ended (the user chose another code).
  void OnSelect();

 protected:
  void Exchange(ui::DataExchange& dx) override;
  bool IsChanged() const override;

 private:
  TraceSizeList list_;
  int32_t position_ = -1, width_ = 0, clearance_ = 0;
  bool selecting_ = false;
};
