// The pages of the "Instrument" sheet (time, frequency, power/current) and
// the Volt/Impedance dialog.
#pragma once
#include <string>
#include <vector>

#include "addins/simlink/analysis_settings.h"
#include "addins/simlink/sim_job.h"
#include "platform/ui/property_sheet.h"

class QComboBox;
class QLineEdit;
class QListWidget;

// What the frequency and time pages share: value edits with spins and unit
// boxes, option check boxes, the attribute they edit.
class CAnalysisPageBase : public ui::CPropertyPage {
 public:
  IHostSymbol* symbol = nullptr;  // the instrument, not owned
  // A spin notification: the field's mantissa minus delta (up is -1).
  virtual void OnDeltaposSpin(int spin_id, int delta) = 0;
  virtual void NormalizeValues() = 0;
  virtual bool IsChanged() const = 0;

 protected:
  CAnalysisPageBase(int id, const char* caption);
  void AddValueRow(const char* label, int edit, int spin, int unit_box, int row,
                   const std::vector<CUnitEntry>& units);
  void AddOptions(const int* ids, const char* const* captions, int count, int y);
  void ExchangeValue(ui::DataExchange& dx, int edit, int unit_box, UnitValue& v);
  void ExchangeOptions(ui::DataExchange& dx, const int* ids, bool* options, int count);
  // The first attribute of that name, "" when none; sets the value on every
  // attribute of that name, or adds a hidden one.
  std::string ReadAttribute(const char* name) const;
  void WriteAttribute(const char* name, const std::string& value);
};

// The page's life over its fields (FrequencyFields or TimeFields) and the
// attribute that carries their text.
template <class Fields>
class CAnalysisPage : public CAnalysisPageBase {
 public:
  Fields fields;
  bool OnInitDialog() override {
    std::string text = symbol ? ReadAttribute(attribute_) : std::string();
    if (!text.empty()) fields.Parse(text);
    NormalizeValues();
    return true;
  }
  bool OnSetActive() override {
    bool first = !initialised();
    CPropertyPage::OnSetActive();
    if (!first) NormalizeValues();
    return true;
  }
  bool OnApply() override {
    if (!UpdateData(true)) return false;
    NormalizeValues();
    if (symbol) WriteAttribute(attribute_, fields.Text());
    fields.Store();
    SetModified(false);
    return true;
  }
  void NormalizeValues() override {
    fields.Normalize();
    UpdateData(false);
    SetModified(IsChanged());
  }
  bool IsChanged() const override { return fields.IsChanged(); }

 protected:
  CAnalysisPage(int id, const char* caption, const char* attribute)
      : CAnalysisPageBase(id, caption), attribute_(attribute) {}

 private:
  const char* attribute_;
};

class CFrequencySettings : public CAnalysisPage<FrequencyFields> {
 public:
  CFrequencySettings();
  void OnDeltaposSpin(int spin_id, int delta) override;

 protected:
  void DoDataExchange(ui::DataExchange& dx) override;
};

class CTimeSettings : public CAnalysisPage<TimeFields> {
 public:
  CTimeSettings();
  void OnDeltaposSpin(int spin_id, int delta) override;

 protected:
  void DoDataExchange(ui::DataExchange& dx) override;
};

class CPowerCurrentSettings : public ui::CPropertyPage {
 public:
  CPowerCurrentSettings();
  ~CPowerCurrentSettings() override;
  IHostSymbol* symbol = nullptr;
  IHostSheet* sheet = nullptr;
  IHostApplication* host = nullptr;
  std::string measurement, stored_measurement, stored_part;
  bool OnInitDialog() override;
  bool OnApply() override;
  void OnSelectionChange();
  bool IsChanged() const;

 protected:
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  std::string SelectedItemText() const;
  QListWidget* list_;
  QComboBox* kind_;
  std::vector<std::string*> items_;  // the list's item texts
};

class CVoltImpedanceDlg : public ui::Dialog {
 public:
  explicit CVoltImpedanceDlg(QWidget* parent);
  IHostSymbol* symbol = nullptr;
  const std::vector<CNameValue>* pairs = nullptr;
  bool v_flag = true;
  int radio = 0;  // 0 V, 1 Z
  std::string voltage, impedance, third;
  std::string plus_net, minus_net;
  bool OnInitDialog() override;
  void OnVoltage();
  void OnImpedance();

 private:
  QLineEdit* value_;
};

// The modal "Instrument" sheet: time and frequency pages, and first the
// power/current page when sheet is given.
void ShowInstrumentSheet(IHostSymbol* symbol, IHostSheet* sheet, IHostApplication* host);
void ShowVoltImpedance(IHostSymbol* symbol, const std::vector<CNameValue>& pairs, bool v_flag);
// The first pair of that name (without case), "" when none.
std::string FindPairValue(const std::vector<CNameValue>& pairs, const char* name);
