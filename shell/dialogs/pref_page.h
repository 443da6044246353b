// The base of the Options pages: controls placed by template position, each
// click, selection or edit taking the controls into the members, and the
// exchange ending with the page marked modified exactly while it holds a
// change (IsChanged), so Apply is enabled only for a real change.
#pragma once
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <map>

class QButtonGroup;

#include "platform/ui/property_sheet.h"

// Every Options page has the same size, in dialog units.
inline constexpr int kPrefPageCx = 300, kPrefPageCy = 210;

class PrefPage : public ui::CPropertyPage {
 public:
  PrefPage(int template_id, const QString& caption)
      : ui::CPropertyPage(template_id, caption, kPrefPageCx, kPrefPageCy) {}
  // The controls into the members (and the modified mark); false when a
  // field failed.
  bool OnChange() { return quiet_ || UpdateData(true); }

 protected:
  virtual void Exchange(ui::DataExchange& dx) = 0;
  virtual bool IsChanged() const = 0;
  void DoDataExchange(ui::DataExchange& dx) override;

  // Controls at template positions; the page exchanges them on a change.
  QAbstractButton* check(int id, const QString& text, int x, int y, int cx, int cy = 10);
  // Radios of one set are exclusive among themselves only.
  QAbstractButton* radio(int set, int id, const QString& text, int x, int y, int cx, int cy = 10);
  QComboBox* list(int id, int x, int y, int cx, int cy = 60);
  QLineEdit* edit(int id, int x, int y, int cx, int cy = 12);
  QLabel* label(const QString& text, int x, int y, int cx, int cy = 8, int id = -1);
  QGroupBox* group(const QString& text, int x, int y, int cx, int cy);
  void watch(QAbstractButton* b);
  void watch(QComboBox* c);
  void watch(QLineEdit* e);
  // Set while the page fills its own controls: their change signals are
  // no user input.
  bool quiet_ = false;

 private:
  std::map<int, QButtonGroup*> radio_sets_;
};

// A radio group whose buttons carry the given ids (not consecutive): the
// value is the index of the checked one, -1 for none.
void ddx_radio_ids(ui::DataExchange& dx, std::initializer_list<int> ids, int32_t& value);
