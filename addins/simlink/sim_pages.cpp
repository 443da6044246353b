/*
 * Builds the "Instrument" property sheet and the Volt/Impedance dialog, and moves their values
 * between widgets, page fields and the symbol's attributes. Controls are known by number: the ids
 * given when a page is built are used again to find the widgets during data exchange and to tell
 * the spins apart. UpdateData(true) reads the widgets into the fields and UpdateData(false) writes
 * them back, so handlers read first, change a field and then write. The Show functions set the
 * symbol and other inputs before DoModal, because initialisation reads them.
 */
#include "addins/simlink/sim_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>
#include <charconv>

#include "addins/framework/addin_app.h"
#include "addins/framework/host_walk.h"
#include "platform/com/bstr.h"

using ui::place;

namespace {

// The number a value edit holds: its longest decimal beginning, else 0.
double edit_number(const std::string& s) {
  // Text after the number is ignored: " 2.5k" gives 2.5, while "abc" and an empty edit give 0.
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  // The sign is taken off by hand because from_chars does not accept a leading plus.
  bool negative = i < s.size() && s[i] == '-';
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  double v = 0;
  auto r = std::from_chars(s.data() + i, s.data() + s.size(), v, std::chars_format::general);
  // Covers numbers out of range too, so "1e999" gives 0.
  if (r.ec != std::errc()) v = 0;
  return negative ? -v : v;
}

// Up and down buttons with the spin's id; up notifies a delta of -1.
class SpinButtons : public QWidget {
 public:
  // The delta is negative for up, and the pages subtract it, so the up button raises the value.
  SpinButtons(CAnalysisPageBase* page, int id) {
    auto* up = new QToolButton(this);
    up->setObjectName("up");
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton(this);
    down->setObjectName("down");
    down->setArrowType(Qt::DownArrow);
    QObject::connect(up, &QToolButton::clicked, this, [page, id] { page->OnDeltaposSpin(id, -1); });
    QObject::connect(down, &QToolButton::clicked, this,
                     [page, id] { page->OnDeltaposSpin(id, 1); });
    // The lower button takes the remainder, so an odd height leaves no gap: 13 splits into 6 and
    // 7.
    resize_buttons_ = [up, down](QSize s) {
      up->setGeometry(0, 0, s.width(), s.height() / 2);
      down->setGeometry(0, s.height() / 2, s.width(), s.height() - s.height() / 2);
    };
  }

 protected:
  void resizeEvent(QResizeEvent*) override { resize_buttons_(size()); }

 private:
  std::function<void(QSize)> resize_buttons_;
};

// The ids, the captions and the page's options array share one index, so an entry must be added or
// moved in all three together.
const int kFreqChecks[9] = {1031, 1032, 1039, 1033, 1034, 1035, 1036, 1037, 1038};  // D P I J G N A S L
const char* const kFreqCaptions[9] = {"&dB Plot",         "P&hase Plot",   "&Imaginary",
                                      "Complex Pla&ne",   "&Group delay",  "Negative &freq",
                                      "Auto dis&persion", "Line spe&ctra", "&Log freq"};
const int kTimeChecks[4] = {1032, 1033, 1034, 1035};  // P E O A
const char* const kTimeCaptions[4] = {"&Precharge", "E&xtendible", "&Optimise", "&Auto-step"};

double clamp(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

CAnalysisPageBase::CAnalysisPageBase(int id, const char* caption)
    : CPropertyPage(id, caption, 230, 160) {}

// Lays the boxes out in two columns, filled row by row: index 3 goes in the right column at x 115,
// one row down at y + 12.
void CAnalysisPageBase::AddOptions(const int* ids, const char* const* captions, int count,
                                   int y) {
  for (int i = 0; i < count; ++i) {
    auto* box = place(this, new QCheckBox(captions[i]), ids[i], 10 + 105 * (i % 2),
                      y + 12 * (i / 2), 100, 10);
    // The click reads the whole page into its fields first, since IsChanged compares those and not
    // the widgets.
    connect(box, &QCheckBox::clicked, this, [this] {
      UpdateData(true);
      SetModified(IsChanged());
    });
  }
}

void CAnalysisPageBase::ExchangeOptions(ui::DataExchange& dx, const int* ids, bool* options,
                                        int count) {
  for (int i = 0; i < count; ++i) {
    // The exchange works on a 32-bit integer, so each bool passes through a temporary. The same
    // code serves both directions.
    int32_t on = options[i];
    dx.check(ids[i], on);
    options[i] = on != 0;
  }
}

// A negative unit_box makes a row without a unit list, and units is then not used. Otherwise the
// order of units matters, because the chosen index is what gets stored.
void CAnalysisPageBase::AddValueRow(const char* label, int edit, int spin, int unit_box, int row,
                                const std::vector<CUnitEntry>& units) {
  int y = 10 + 18 * row;
  auto* text = place(this, new QLabel(label), -1, 10, y + 2, 40, 9);
  auto* e = place(this, new QLineEdit, edit, 52, y, 60, 13);
  // The buddy lets the "&" shortcut in the label move the focus to the edit.
  text->setBuddy(e);
  connect(e, &QLineEdit::editingFinished, this, [this] { UpdateData(true); });
  place(this, new SpinButtons(this, spin), spin, 113, y, 10, 13);
  if (unit_box < 0) return;
  auto* box = place(this, new QComboBox, unit_box, 128, y, 50, 13);
  for (const CUnitEntry& u : units) box->addItem(u.name);
  connect(box, &QComboBox::activated, this, [this] { UpdateData(true); });
}

// Needs both an edit and a unit list with these ids, which is why the steps row is exchanged as a
// plain integer instead.
void CAnalysisPageBase::ExchangeValue(ui::DataExchange& dx, int edit, int unit_box, UnitValue& v) {
  auto* e = findChild<QLineEdit*>(QString::number(edit));
  auto* box = findChild<QComboBox*>(QString::number(unit_box));
  if (dx.save()) {
    v.mantissa = edit_number(ui::to_bytes(e->text()));
    // An empty selection is -1 in Qt; it is stored as the first unit so that the index stays
    // usable.
    v.unit = std::max(0, box->currentIndex());
  } else {
    e->setText(ui::to_qstring(FormatMantissa(v.mantissa)));
    box->setCurrentIndex(v.unit);
  }
}

// The first attribute of that name wins, even when its value is empty; without one the result is
// empty. The flag is needed because the walk continues after a match.
std::string CAnalysisPageBase::ReadAttribute(const char* name) const {
  std::string value;
  bool found = false;
  ForEachAttribute(symbol, [&](IHostAttribute* a) {
    if (!found && same_name(HostText(a, &IHostAttribute::GetName), name)) {
      value = HostText(a, &IHostAttribute::GetValue);
      found = true;
    }
  });
  return value;
}

// Sets value on every attribute of symbol named name; adds a hidden one when
// there is none.
static void write_attribute(IHostSymbol* symbol, const char* name, const std::string& value) {
  bool found = false;
  BStr text(value);
  ForEachAttribute(symbol, [&](IHostAttribute* a) {
    if (same_name(HostText(a, &IHostAttribute::GetName), name)) {
      a->SetValue(text.get());
      found = true;
    }
  });
  if (found) return;
  symbol->AddAttribute();
  ComPtr<IHostAttribute> a;
  // The attribute fetched here is taken to be the one just added; it is then named, filled and
  // hidden.
  symbol->GetAttribute(a.out());
  if (!a) return;
  BStr n(std::string_view{name});
  a->SetName(n.get());
  a->SetValue(text.get());
  a->SetVisible(0);
}

void CAnalysisPageBase::WriteAttribute(const char* name, const std::string& value) {
  write_attribute(symbol, name, value);
}

// These ids are used again in DoDataExchange and OnDeltaposSpin and must agree with them. The
// steps row passes -1, as a count has no unit.
CFrequencySettings::CFrequencySettings()
    : CAnalysisPage(130, "Frequency", "SIMLINKFREQUENCY") {
  const auto& u = frequency_units();
  AddValueRow("&Start :", 1008, 1021, 1027, 0, u);
  AddValueRow("S&top :", 1009, 1022, 1028, 1, u);
  AddValueRow("Sp&ot  :", 1010, 1023, 1030, 2, u);
  AddValueRow("St&eps :", 1006, 1007, -1, 3, u);
  AddOptions(kFreqChecks, kFreqCaptions, 9, 86);
}

void CFrequencySettings::DoDataExchange(ui::DataExchange& dx) {
  ExchangeValue(dx, 1008, 1027, fields.start);
  ExchangeValue(dx, 1009, 1028, fields.stop);
  ExchangeValue(dx, 1010, 1030, fields.spot);
  dx.integer(1006, fields.steps);
  dx.range(1006, fields.steps, 1, 2048);
  ExchangeOptions(dx, kFreqChecks, fields.options, 9);
}

// Typed text is read first so that the step starts from what the user sees, and the result is then
// written back.
void CFrequencySettings::OnDeltaposSpin(int spin_id, int delta) {
  UpdateData(true);
  if (spin_id == 1007) {
    // Going up from 2048 or down from 1 changes nothing, which keeps the spin within the range
    // checked in DoDataExchange.
    fields.steps = static_cast<int32_t>(clamp(fields.steps - delta, 1, 2048));
  } else {
    UnitValue* v = spin_id == 1021 ? &fields.start : spin_id == 1022 ? &fields.stop : &fields.spot;
    // Only the mantissa moves and the unit stays: 5 goes up to 6 in the same unit, and 0.5 goes
    // down to 0 instead of -0.5.
    v->mantissa = clamp(v->mantissa - delta, 0, 1e16);
  }
  UpdateData(false);
}

CTimeSettings::CTimeSettings() : CAnalysisPage(102, "Time", "SIMLINKTIME") {
  const auto& u = time_units();
  AddValueRow("&Start :", 1000, 1001, 1027, 0, u);
  AddValueRow("S&top :", 1002, 1003, 1028, 1, u);
  AddValueRow("St&ep size :", 1004, 1005, 1029, 2, u);
  AddOptions(kTimeChecks, kTimeCaptions, 4, 70);
}

void CTimeSettings::DoDataExchange(ui::DataExchange& dx) {
  ExchangeValue(dx, 1000, 1027, fields.start);
  ExchangeValue(dx, 1002, 1028, fields.stop);
  ExchangeValue(dx, 1004, 1029, fields.step);
  ExchangeOptions(dx, kTimeChecks, fields.options, 4);
}

void CTimeSettings::OnDeltaposSpin(int spin_id, int delta) {
  UpdateData(true);
  UnitValue* v = spin_id == 1001 ? &fields.start : spin_id == 1003 ? &fields.stop : &fields.step;
  double m = v->mantissa - delta;
  // Everything below 1e-15 becomes exactly 0, which catches negative results as well as tiny
  // remainders: 0.5 stepped down gives 0.
  v->mantissa = m < 1e-15 ? 0 : m > 1e15 ? 1e15 : m;
  UpdateData(false);
}

CPowerCurrentSettings::CPowerCurrentSettings() : CPropertyPage(131, "Power/Current", 230, 160) {
  place(this, new QGroupBox("Select part for current or power"), -1, 7, 7, 120, 140);
  list_ = place(this, new QListWidget, 1025, 14, 20, 106, 120);
  auto* label = place(this, new QLabel("&Measurement :"), -1, 135, 10, 80, 9);
  kind_ = place(this, new QComboBox, 1026, 135, 22, 85, 13);
  label->setBuddy(kind_);
  kind_->addItems({"Current (I)", "Power (P)"});
  // A change of part and a change of measurement share one handler, since either can make the page
  // differ from what is stored. A double click applies at once.
  connect(list_, &QListWidget::currentRowChanged, this, [this] { OnSelectionChange(); });
  connect(kind_, &QComboBox::activated, this, [this] { OnSelectionChange(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnApply(); });
}

// The rows hold bare pointers to strings owned by items_, so the list is emptied before the
// strings are deleted.
CPowerCurrentSettings::~CPowerCurrentSettings() {
  list_->blockSignals(true);  // the sheet is going: no selection change reaches it
  list_->clear();
  for (std::string* s : items_) delete s;
}

void CPowerCurrentSettings::DoDataExchange(ui::DataExchange& dx) {
  if (dx.save()) measurement = ui::to_bytes(kind_->currentText());
  else kind_->setCurrentText(ui::to_qstring(measurement));
}

// Gives the stored "device reference" text, not the shorter text shown in the row. With no current
// row the first one is used. Each string has one row, so a non-empty items_ means that row exists.
std::string CPowerCurrentSettings::SelectedItemText() const {
  if (items_.empty()) return {};
  int row = list_->currentRow();
  if (row < 0) row = 0;
  return *static_cast<std::string*>(list_->item(row)->data(Qt::UserRole).value<void*>());
}

// Fills the list first, because the stored part can only be matched to a row once the rows exist.
bool CPowerCurrentSettings::OnInitDialog() {
  if (host) {
    ComPtr<IHostDesign> design;
    LONG status = 0;
    if (SUCCEEDED(host->GetActiveDesign(design.out())) && design) design->SelectVariant(-2, &status);
  }
  if (sheet) {
    ForEachSymbol(sheet, [&](IHostSymbol* s) {
      ComPtr<IHostPart> part;
      if (FAILED(s->GetPart(part.out())) || !part) return true;
      ComPtr<IHostAttribute> section;
      s->GetSection(section.out());
      std::string ref = HostText(part.get(), &IHostPart::GetReference);
      LONG include = 0, sections = 0;
      part->GetIncludeFlag(&include);
      part->GetSectionCount(&sections);
      // Follows the naming in CollectPart, so "U1" with section "A" is "U1A" here too. A missing
      // section matters only for parts with several sections; such a symbol is skipped.
      if (sections > 1) {
        if (!section) return true;
        ref += HostText(section.get(), &IHostAttribute::GetValue);
      }
      std::string device;
      bool found = false;
      ForEachAttribute(s, [&](IHostAttribute* a) {
        if (!found && same_name(HostText(a, &IHostAttribute::GetName), "SIMLINKDEVICE")) {
          device = HostText(a, &IHostAttribute::GetValue);
          found = true;
        }
      });
      // Symbols without a SIMLINKDEVICE value, or with an include flag of zero, cannot be chosen.
      if (device.empty() || include == 0) return true;
      // Device "R" with reference "R1" is shown as "R1" but kept as "R R1", the form written to
      // SIMLINKPROBEREFDES. The string lives in items_ until the page is destroyed.
      auto* text = new std::string(device + " " + ref);
      items_.push_back(text);
      auto* item = new QListWidgetItem(ui::to_qstring(ref));
      item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(text)));
      list_->addItem(item);
      return true;
    });
  }
  measurement = "Current (I)";
  int selected = 0;
  if (symbol) {
    ForEachAttribute(symbol, [&](IHostAttribute* a) {
      std::string name = HostText(a, &IHostAttribute::GetName);
      std::string value = HostText(a, &IHostAttribute::GetValue);
      if (same_name(name, "SIMLINKPROBETYPE")) {
        // A value other than "P" is shown as current.
        measurement = same_name(value, "P") ? "Power (P)" : "Current (I)";
        stored_measurement = measurement;
      } else if (same_name(name, "SIMLINKPROBEREFDES")) {
        stored_part = value;
        // A stored part that is no longer listed falls back to the first row. Its text then
        // differs from stored_part, so IsChanged reports a change.
        selected = 0;
        for (size_t i = 0; i < items_.size(); ++i)
          if (same_name(*items_[i], value.c_str())) {
            selected = static_cast<int>(i);
            break;
          }
      }
    });
  }
  // Without the block, selecting the row would run OnSelectionChange, whose UpdateData(true) would
  // replace the measurement just read with the combo's present text.
  list_->blockSignals(true);
  if (list_->count() > 0) list_->setCurrentRow(selected);
  list_->blockSignals(false);
  UpdateData(false);
  return true;
}

bool CPowerCurrentSettings::IsChanged() const {
  return measurement != stored_measurement || SelectedItemText() != stored_part;
}

void CPowerCurrentSettings::OnSelectionChange() {
  UpdateData(true);
  SetModified(IsChanged());
}

// Turns the displayed measurement into the one-letter type that WriteProbeLines expects. With an
// empty list the part is written as an empty value; without a symbol nothing is written.
bool CPowerCurrentSettings::OnApply() {
  UpdateData(true);
  std::string type = same_name(measurement, "Power (P)") ? "P" : "I";
  if (symbol) {
    write_attribute(symbol, "SIMLINKPROBETYPE", type);
    write_attribute(symbol, "SIMLINKPROBEREFDES", SelectedItemText());
  }
  return true;
}

CVoltImpedanceDlg::CVoltImpedanceDlg(QWidget* parent) : Dialog(133, parent) {
  setWindowTitle("Volt/Impedance");
  setFixedSize(ui::dlu(0, 0, 160, 60).size());
  value_ = place(this, new QLineEdit, 1034, 10, 10, 140, 13);
  value_->setReadOnly(true);
  auto* v = place(this, new QRadioButton("V"), 1037, 10, 30, 30, 10);
  auto* z = place(this, new QRadioButton("Z"), 1040, 45, 30, 30, 10);
  auto* plus = place(this, new QRadioButton("+"), 1035, 90, 30, 25, 10);
  auto* zero = place(this, new QRadioButton("0"), 1036, 120, 30, 25, 10);
  // Radio buttons with one parent normally exclude each other. Turning that off lets "+" and "0"
  // both be checked without clearing V or Z.
  plus->setAutoExclusive(false);
  zero->setAutoExclusive(false);
  connect(v, &QRadioButton::clicked, this, [this] { OnVoltage(); });
  connect(z, &QRadioButton::clicked, this, [this] { OnImpedance(); });
}

bool CVoltImpedanceDlg::OnInitDialog() {
  // Both polarity buttons are fixed indicators: checked, and disabled so that the user cannot
  // change them.
  for (int id : {1035, 1036}) {
    auto* r = findChild<QRadioButton*>(QString::number(id));
    r->setChecked(true);
    r->setEnabled(false);
  }
  radio = v_flag ? 0 : 1;
  // Checking a button from code does not emit clicked, so neither OnVoltage nor OnImpedance runs
  // here and the text is set separately below.
  findChild<QRadioButton*>(QString::number(radio == 0 ? 1037 : 1040))->setChecked(true);
  if (symbol) {
    // Finds the nets on the symbol's "+" and "-" pins. The pin value is matched exactly, and a pin
    // without a net leaves the name as it was.
    ForEachPin(symbol, [&](IHostPin* pin) {
      ForEachAttribute(pin, [&](IHostAttribute* a) {
        if (!same_name(HostText(a, &IHostAttribute::GetName), "SIMLINKPIN")) return;
        std::string value = HostText(a, &IHostAttribute::GetValue);
        ComPtr<IHostNet> net;
        if (FAILED(pin->GetNet(net.out())) || !net) return;
        if (value == "+") plus_net = HostText(net.get(), &IHostNet::GetName);
        else if (value == "-") minus_net = HostText(net.get(), &IHostNet::GetName);
      });
      return true;
    });
  }
  // No result of the simulator comes back to the add-in: the values stay empty.
  voltage.clear();
  value_->setText(ui::to_qstring(radio == 0 ? voltage : impedance));
  return Dialog::OnInitDialog();
}

// Switches the shown value only; no new simulation is started.
void CVoltImpedanceDlg::OnVoltage() {
  radio = 0;
  value_->setText(ui::to_qstring(voltage));
}

void CVoltImpedanceDlg::OnImpedance() {
  radio = 1;
  value_->setText(ui::to_qstring(impedance));
}

// The Power/Current page is added first, and only when a sheet is given, since its part list is
// filled from that sheet.
void ShowInstrumentSheet(IHostSymbol* symbol, IHostSheet* sheet, IHostApplication* host) {
  ui::CPropertySheet dialog("Instrument", addin_main_widget());
  if (sheet) {
    auto* power = new CPowerCurrentSettings;
    power->symbol = symbol;
    power->sheet = sheet;
    power->host = host;
    dialog.AddPage(power);
  }
  auto* time = new CTimeSettings;
  time->symbol = symbol;
  dialog.AddPage(time);
  auto* frequency = new CFrequencySettings;
  frequency->symbol = symbol;
  dialog.AddPage(frequency);
  dialog.DoModal();
}

void ShowVoltImpedance(IHostSymbol* symbol, const std::vector<CNameValue>& pairs, bool v_flag) {
  CVoltImpedanceDlg dialog(addin_main_widget());
  dialog.symbol = symbol;
  // The dialog keeps only a pointer, so pairs must outlive it; DoModal returns before the caller's
  // vector can go.
  dialog.pairs = &pairs;
  dialog.v_flag = v_flag;
  dialog.DoModal();
}
