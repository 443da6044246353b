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

// Analysis page behaviour shared by the frequency and time pages: value
// edits with spins and unit boxes, option check boxes.
class CAnalysisPage : public ui::CPropertyPage {
 public:
  IHostSymbol* symbol = nullptr;  // the instrument, not owned
  // A spin notification: the field's mantissa minus delta (up is -1).
  virtual void OnDeltaposSpin(int spin_id, int delta) = 0;

 protected:
  CAnalysisPage(int id, const char* caption);
  void AddValueRow(const char* label, int edit, int spin, int unit_box, int row,
                   const std::vector<CUnitEntry>& units);
  void ExchangeValue(ui::DataExchange& dx, int edit, int unit_box, UnitValue& v);
  // The first attribute of that name, "" when none; sets the value on every
  // attribute of that name, or adds a hidden one.
  std::string ReadAttribute(const char* name) const;
  void WriteAttribute(const char* name, const std::string& value);
};

class CFrequencySettings : public CAnalysisPage {
 public:
  CFrequencySettings();
  FrequencyFields fields;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnApply() override;
  void OnDeltaposSpin(int spin_id, int delta) override;
  void NormalizeValues();
  bool IsChanged() const { return fields.IsChanged(); }

 protected:
  void DoDataExchange(ui::DataExchange& dx) override;
};

class CTimeSettings : public CAnalysisPage {
 public:
  CTimeSettings();
  TimeFields fields;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnApply() override;
  void OnDeltaposSpin(int spin_id, int delta) override;
  void NormalizeValues();
  bool IsChanged() const { return fields.IsChanged(); }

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
