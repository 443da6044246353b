// The analysis pages, the Power/Current page and the dialogs of the
// simulator link, off-screen, on symbols of a fixture design.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include "addins/simlink/analysis_settings.h"
#include "addins/simlink/sim_container.h"
#include "addins/simlink/sim_pages.h"
#include "addins/simlink/sim_run.h"
#include "gtest/gtest.h"
#include "outside/host/host_objects.h"
#include "tests/support/qt/qt_harness.h"

using qt_test::ModalAnswers;
using qt_test::screenshot;

namespace {

// Loads the edit.txt design afresh for each test. Symbols handed to the pages refer to this
// design, so attributes written by a page can be read back through model and attribute. The load
// is checked with EXPECT because ASSERT cannot be used in a constructor.
struct Fixture {
  Fixture() {
    std::string error;
    EXPECT_TRUE(host::load_design(std::string(SV_SOURCE_DIR) + "/tests/data/simlink/edit.txt",
                                  design.get(), &error))
        << error;
  }
  // The symbol of part ref on the main sheet (a new reference).
  IHostSymbol* symbol(const std::string& ref) {
    // The host object gets the address of the model's own symbol, not a copy. Callers adopt the
    // new reference into a ComPtr; an unknown part gives null.
    for (host::Symbol& s : design->sheets[0].symbols)
      if (s.part == ref) return host::make_symbol(design, &s, log);
    return nullptr;
  }
  host::Symbol& model(const std::string& ref) {
    for (host::Symbol& s : design->sheets[0].symbols)
      if (s.part == ref) return s;
    throw std::runtime_error(ref);
  }
  // Null when the attribute is absent. The result points into the symbol's own list, so tests look
  // it up after the dialog has written.
  const host::Attribute* attribute(const std::string& ref, const std::string& name) {
    for (const host::Attribute& a : model(ref).attributes)
      if (a.name == name) return &a;
    return nullptr;
  }
  std::shared_ptr<host::Design> design = std::make_shared<host::Design>();
  std::shared_ptr<host::CallLog> log = std::make_shared<host::CallLog>();
};

// Normalize follows Parse because the limits and the choice of unit are checked on the normalised
// fields.
FrequencyFields parsed(const std::string& text) {
  FrequencyFields f;
  f.Parse(text);
  f.Normalize();
  return f;
}

void expect_value(const UnitValue& v, double mantissa, int unit, const char* what) {
  EXPECT_DOUBLE_EQ(v.mantissa, mantissa) << what;
  EXPECT_EQ(v.unit, unit) << what;
}

TEST(AnalysisTexts, ReadingAndNormalising) {
  FrequencyFields f = parsed(".Freq 10 20k 1 50 D+ L+");
  // The unit is a position in the frequency table, with neighbours a factor of 1000 apart: 6 is no
  // suffix, 7 is k and 8 is Meg.
  expect_value(f.start, 10, 6, "start");
  expect_value(f.stop, 20, 7, "stop");
  expect_value(f.spot, 1, 6, "spot");
  EXPECT_EQ(f.steps, 50);
  // The options follow the order of the written text, D P I J G N A S L, so D+ and L+ set the
  // first and the last.
  const bool on[9] = {true, false, false, false, false, false, false, false, true};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(f.options[i], on[i]) << i;
  EXPECT_EQ(f.Text(), ".Freq 10 20k 1 50 D+ P- I- J- G- N- A- S- L+ ");

  // A stop below the start is raised to it: 1k becomes 5k.
  expect_value(parsed(".Freq 5k 1k 1 1").stop, 5, 7, "stop below start");
  // 5e15 is 5 * 1000^5, so its unit is 6 + 5 = 11. The start is cut to 1 in that unit, while the
  // stop may keep 5.
  expect_value(parsed(".Freq 5e15 5e15 1 1").start, 1, 11, "start above its limit");
  expect_value(parsed(".Freq 5e15 5e15 1 1").stop, 5, 11, "stop");
  expect_value(parsed(".Freq 1500k 1G 1 1").start, 1.5, 8, "1500 kHz");
  // The exponent and the suffix multiply: 1e3 * 1000 = 1e6, which is 1 Meg.
  expect_value(parsed(".Freq 1e3k 1G 1 1").start, 1, 8, "1e3 then k");
  expect_value(parsed(".Freq 2.5x 1G 1 1").start, 2.5, 6, "no such suffix");
  expect_value(parsed(".Freq 1K 1MEG 1M 1").stop, 1, 8, "MEG");
  expect_value(parsed(".Freq 1K 1MEG 1M 1").spot, 1, 5, "M is milli");
  expect_value(parsed(".Freq 1kHz 1G 1 1").start, 1, 6, "kHz is no suffix");
  // A negative start becomes 1 in the smallest unit, whereas text without a number, as in the next
  // case, reads as a plain 0.
  expect_value(parsed(".Freq -3 1G 1 1").start, 1, 0, "negative");
  expect_value(parsed(".Freq abc 1G 1 1").start, 0, 6, "no number");
  EXPECT_EQ(parsed(".Freq 1 1 1 9999").steps, 2048);
  // A token count out of range keeps the defaults.
  FrequencyFields d = parsed(".Freq 1 2 3");
  expect_value(d.start, 1, 7, "default start");
  expect_value(d.spot, 1.5, 7, "default spot");
  EXPECT_EQ(d.Text(), ".Freq 1k 1Meg 1.5k 100 D- P- I- J- G- N- A- S- L- ");

  TimeFields t;
  t.Normalize();
  EXPECT_EQ(t.Text(), ".TIME 0 1 1m  P- E- O- A- ");
  t.Parse(".TIME 1m 2m 5m A+ p+");
  t.Normalize();
  // 2m - 1m leaves 1m, so the step of 5m is cut to that. Time has its own unit table: m is 4 here
  // but 5 among the frequencies.
  expect_value(t.step, 1, 4, "step is held to stop minus start");
  EXPECT_EQ(t.Text(), ".TIME 1m 2m 1m  P+ E- O- A+ ");
}

TEST(AnalysisTexts, EveryWrittenValueReadsBackAsWritten) {
  const auto& units = frequency_units();
  // The mantissas all lie from 1 up to below 1000, so normalising has no reason to move them to
  // another unit.
  for (int unit = 0; unit < static_cast<int>(units.size()); ++unit)
    for (double m : {1.0, 1.5, 2.25, 47.0, 123.456, 999.999}) {
      FrequencyFields f;
      f.stop = {m, unit};
      // The smallest start there is, so that no tested stop lies below it and gets raised.
      f.start = {1, 0};
      f.Normalize();
      FrequencyFields back = parsed(f.Text());
      EXPECT_EQ(back.stop.unit, unit) << m << units[unit].name;
      EXPECT_DOUBLE_EQ(back.stop.mantissa, m) << m << units[unit].name;
      EXPECT_EQ(back.Text(), f.Text());
    }
  EXPECT_EQ(EngineeringForm(0.0015), "          1.5 m");
  EXPECT_EQ(EngineeringForm(0), "            0 a");
}

TEST(Pages, FrequencyAndTimePagesWriteTheirAttributes) {
  Fixture fx;
  ComPtr<IHostSymbol> scope = ComPtr<IHostSymbol>::adopt(fx.symbol("SC2"));
  ui::CPropertySheet sheet("Instrument", nullptr);
  auto* time = new CTimeSettings;
  time->symbol = scope.get();
  auto* frequency = new CFrequencySettings;
  frequency->symbol = scope.get();
  sheet.AddPage(time);
  sheet.AddPage(frequency);
  ModalAnswers answers;
  // DoModal returns only once the dialog has closed, so the steps are queued beforehand and run
  // while it is open. The click on 1 at their end is OK.
  answers.then([&](QWidget* modal) {
    screenshot(modal, "instrument_time");
    sheet.SetActivePage(1);
    EXPECT_TRUE(frequency->IsChanged());  // no attribute yet: modified at once
    auto* start = qt_test::find<QLineEdit>(1008, frequency);
    auto* unit = qt_test::find<QComboBox>(1027, frequency);
    ASSERT_TRUE(start && unit);
    EXPECT_EQ(start->text(), "1");
    EXPECT_EQ(unit->currentText(), "kHz");
    start->setText("999");
    // Takes the typed 999 over into the page's fields before the spin step counts on from it.
    frequency->UpdateData(true);
    frequency->OnDeltaposSpin(1021, -1);  // up: the mantissa plus one
    EXPECT_EQ(start->text(), "1000");
    EXPECT_EQ(unit->currentText(), "kHz");
    // The spin leaves 1000 kHz as it is; only normalising turns it into 1 MHz.
    frequency->NormalizeValues();
    EXPECT_EQ(start->text(), "1");
    EXPECT_EQ(unit->currentText(), "MHz");
    qt_test::find<QCheckBox>(1031, frequency)->click();  // dB plot
    screenshot(modal, "instrument_frequency");
    qt_test::click(1, modal);
  });
  sheet.DoModal();
  const host::Attribute* f = fx.attribute("SC2", "SIMLINKFREQUENCY");
  ASSERT_TRUE(f);
  // The start is now equal to the default stop of 1Meg, so the stop stays. The spot keeps 1.5k
  // although that lies below the start.
  EXPECT_EQ(f->value, ".Freq 1Meg 1Meg 1.5k 100 D+ P- I- J- G- N- A- S- L- ");
  EXPECT_EQ(f->visible, 0);
  const host::Attribute* t = fx.attribute("SC2", "SIMLINKTIME");
  ASSERT_TRUE(t);
  // The time page was shown first, so OK writes its defaults although nothing on it was edited.
  EXPECT_EQ(t->value, ".TIME 0 1 1m  P- E- O- A- ");

  // Opened again, the page shows what it wrote, unmodified.
  CFrequencySettings again;
  again.symbol = scope.get();
  // This page is in no sheet, so the test itself makes the call that loads the attribute.
  again.OnSetActive();
  EXPECT_FALSE(again.IsChanged());
  EXPECT_EQ(again.fields.Text(), f->value);
}

TEST(Pages, PowerCurrentPageListsTheSheetsDevices) {
  Fixture fx;
  ComPtr<IHostSymbol> scope = ComPtr<IHostSymbol>::adopt(fx.symbol("SC1"));
  ComPtr<IHostSheet> main = ComPtr<IHostSheet>::adopt(host::make_sheet(fx.design, &fx.design->sheets[0], fx.log));
  ui::CPropertySheet sheet("Instrument", nullptr);
  auto* page = new CPowerCurrentSettings;
  page->symbol = scope.get();
  page->sheet = main.get();
  sheet.AddPage(page);
  ModalAnswers answers;
  answers.then([&](QWidget* modal) {
    auto* list = qt_test::find<QListWidget>(1025, modal);
    auto* kind = qt_test::find<QComboBox>(1026, modal);
    ASSERT_TRUE(list && kind);
    ASSERT_EQ(list->count(), 2);  // R3 has no device
    EXPECT_EQ(list->item(0)->text(), "R1");
    EXPECT_EQ(list->item(1)->text(), "R2");
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(kind->currentText(), "Current (I)");  // "i" is not "P"
    EXPECT_TRUE(page->IsChanged());  // no probe part stored
    // Moves the choice from R1 to R2, so the stored part shows the selection and not the default
    // row.
    list->setCurrentRow(1);
    screenshot(modal, "instrument_power_current");
    qt_test::click(1, modal);
  });
  sheet.DoModal();
  const host::Attribute* type = fx.attribute("SC1", "SIMLINKPROBETYPE");
  const host::Attribute* part = fx.attribute("SC1", "SIMLINKPROBEREFDES");
  ASSERT_TRUE(type && part);
  EXPECT_EQ(type->value, "I");
  EXPECT_EQ(part->value, "RX R2");
  EXPECT_EQ(part->visible, 0);
}

TEST(Dialogs, MeasurementsAndVoltImpedance) {
  Fixture fx;
  CMeasurementsDlg measurements(nullptr);
  // The flags work in both directions: kDCV set here must appear as a ticked box 1038, and box
  // 1033 ticked by the test must come back as kTransResp after OK.
  measurements.flags[kDCV] = 1;
  measurements.path = "/tmp/simlink.lst";
  ModalAnswers answers;
  answers.then([&](QWidget* modal) {
    EXPECT_TRUE(qt_test::find<QCheckBox>(1038, modal)->isChecked());
    EXPECT_EQ(qt_test::find<QLineEdit>(1042, modal)->text(), "/tmp/simlink.lst");
    qt_test::find<QCheckBox>(1033, modal)->setChecked(true);
    screenshot(modal, "select_measurements");
    qt_test::click(1, modal);
  });
  EXPECT_EQ(measurements.DoModal(), 1);
  EXPECT_EQ(measurements.flags[kTransResp], 1);

  ComPtr<IHostSymbol> scope = ComPtr<IHostSymbol>::adopt(fx.symbol("SC2"));
  std::vector<CNameValue> pairs;
  CVoltImpedanceDlg volt(nullptr);
  volt.symbol = scope.get();
  volt.pairs = &pairs;
  volt.v_flag = false;
  answers.then([&](QWidget* modal) {
    EXPECT_TRUE(qt_test::find<QRadioButton>(1040, modal)->isChecked());
    EXPECT_TRUE(qt_test::find<QRadioButton>(1035, modal)->isChecked());
    EXPECT_FALSE(qt_test::find<QRadioButton>(1036, modal)->isEnabled());
    EXPECT_EQ(qt_test::find<QLineEdit>(1034, modal)->text(), "");
    screenshot(modal, "volt_impedance");
    qt_test::click(1037, modal);
    EXPECT_EQ(volt.radio, 0);
    // Closes the dialog explicitly so that DoModal returns; the nets are read only after that.
    modal->close();
  });
  volt.DoModal();
  EXPECT_EQ(volt.plus_net, "IN");
  EXPECT_EQ(volt.minus_net, "GND");
}

}  // namespace

namespace {

// The count is held between 0 and 32767 and does not wrap. Of 40000 increments the last 7233 have
// no effect, so one decrement afterwards gives 32766.
TEST(Container, BusyCountStaysWithinItsRange) {
  CSimContainerWnd container;
  container.OnDecBusy();
  EXPECT_EQ(container.busy(), 0);
  for (int i = 0; i < 40000; ++i) container.OnIncBusy();
  EXPECT_EQ(container.busy(), 32767);
  container.OnDecBusy();
  EXPECT_EQ(container.busy(), 32766);
}

}  // namespace
