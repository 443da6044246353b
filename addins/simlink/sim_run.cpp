/*
 * Turns an add-in command into simulator runs. SimlinkCommand finds the active design, derives a
 * list path beside it and passes control to RunSimulation or to the instrument editor.
 * RunSimulation collects the sheet, lets the user pick analyses, starts the simulator if its DDE
 * server is not running, then writes and imports a list per instrument and sends the chosen
 * analyses. The choices live in one shared settings object, so a SaveSettings without an earlier
 * LoadSettings would overwrite the stored values.
 */
#include "addins/simlink/sim_run.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <thread>

#include "addins/framework/addin_app.h"
#include "addins/framework/command_handler.h"
#include "addins/framework/file_dialog.h"
#include "addins/simlink/sim_container.h"
#include "platform/com/bstr.h"
#include "platform/dde/dde.h"
#include "platform/sys/process.h"
#include "platform/sys/profile.h"
#include "platform/sys/registry.h"
#include "platform/ui/property_sheet.h"
#include "shared/paths.h"

using ui::place;

namespace {

const char kSettingsKey[] = "Software\\Korvanti Technology BV\\simlinkAddIn\\Settings";
// Indexed by analysis number, so the order must match that of the flags; a renamed entry no longer
// finds the value a user has stored.
const char* const kValueNames[kAnalyses] = {"FreqResp", "TransResp", "Fourier", "Noise",
                                            "Reflection", "DCV", "Phasor", "Impedance"};

// Any result but REG_OK gives def. The registry number is unsigned, so the cast brings a stored
// 0xFFFFFFFF back as -1.
int32_t read_setting(const char* name, int32_t def) {
  uint32_t n = 0;
  return sys::reg_read_number(HKEY_CURRENT_USER, kSettingsKey, name, &n) == sys::REG_OK
             ? static_cast<int32_t>(n)
             : def;
}

}  // namespace

SimSettings& sim_settings() {
  static SimSettings s;
  return s;
}

void LoadSettings() {
  SimSettings& s = sim_settings();
  s.temp_file_remove = read_setting("TempFileRemove", 1) == 1 ? 1 : 0;
  for (int i = 0; i < kAnalyses; ++i) s.flags[i] = read_setting(kValueNames[i], 0);
}

void SaveSettings() {
  const SimSettings& s = sim_settings();
  sys::reg_write_number(HKEY_CURRENT_USER, kSettingsKey, "TempFileRemove", s.temp_file_remove);
  for (int i = 0; i < kAnalyses; ++i)
    sys::reg_write_number(HKEY_CURRENT_USER, kSettingsKey, kValueNames[i],
                          static_cast<uint32_t>(s.flags[i]));
}

std::string& sim_default_list_path() {
  static std::string path;
  return path;
}

// The index is not range checked and must lie in 0 to kAnalyses - 1. The constructor and
// DoDataExchange both take their ids from here, which ties each box to its flag.
int measurement_check_id(int analysis) {
  static const int ids[kAnalyses] = {1034, 1033, 1035, 1036, 1037, 1038, 1039, 1040};
  return ids[analysis];
}

CMeasurementsDlg::CMeasurementsDlg(QWidget* parent) : Dialog(132, parent) {
  setWindowTitle("Select measurements");
  setFixedSize(ui::dlu(0, 0, 230, 170).size());
  static const char* const captions[kAnalyses] = {
      "Frequency Response", "&Transient Response", "Fourier analysis",
      "Noise Response",     "Reflection coeff response", "DC Quiescent V",
      "Spot phasor",        "spot impedance"};
  // In the order of their ids down the dialog.
  static const int order[kAnalyses] = {kTransResp, kFreqResp, kFourier, kNoise,
                                       kReflection, kDCV, kPhasor, kImpedance};
  for (int row = 0; row < kAnalyses; ++row) {
    int a = order[row];
    place(this, new QCheckBox(captions[a]), measurement_check_id(a), 12, 10 + 13 * row, 140, 10);
  }
  place(this, new QLabel("Output path for netlist file."), -1, 12, 118, 200, 9);
  place(this, new QLineEdit, 1042, 12, 129, 180, 13);
  auto* browse = place(this, new QPushButton("..."), 1043, 196, 129, 22, 13);
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowseList(); });
  auto* ok = place(this, new QPushButton("OK"), 1, 112, 150, 50, 14);
  ok->setDefault(true);
  place(this, new QPushButton("Cancel"), 2, 168, 150, 50, 14);
}

void CMeasurementsDlg::DoDataExchange(ui::DataExchange& dx) {
  for (int a = 0; a < kAnalyses; ++a) dx.check(measurement_check_id(a), flags[a]);
  dx.text(1042, path);
}

void CMeasurementsDlg::OnBrowseList() {
  // Takes the typed path and the ticked boxes into the members first; otherwise UpdateData(false)
  // below would put the old values back on screen.
  UpdateData(true);
  std::string name = path;
  if (file_dialog(true, nullptr, "", "Update netlist files (*.lst)|*.lst||",
                  OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, &name)) {
    // The search for a dot starts after the last separator, so C:\a.b\run becomes C:\a.b\run.lst
    // while run.txt stays as it is. Without a separator npos + 1 wraps to 0 and the whole name is
    // searched.
    if (name.find('.', name.find_last_of("/\\") + 1) == std::string::npos) name += ".lst";
    path = name;
    UpdateData(false);
  }
}

BOOL CSimJob::StartSimulator() {
  std::string dir = sys::profile_get_string("win.ini", "SIMLINK", "ExeDir", "C:\\simlink\\")
                        .substr(0, 260);
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  int error = 0;
  pid_t pid = sys::spawn({dir + "simlink.exe"}, &error);
  if (pid < 0) {
    char text[64];
    std::snprintf(text, sizeof text, "Failed to execute : simlink\n\nError code 0x%x",
                  static_cast<unsigned>(error));
    AfxMessageBox(text);
    return FALSE;
  }
  // TRUE means only that the process was spawned; RunSimulation itself waits for the DDE server to
  // appear.
  sys::reap_in_background(pid);
  return TRUE;
}

BOOL CSimJob::RunSimulation(const std::string& list_path, CDdebridge* control) {
  CMeasurementsDlg dialog(addin_main_widget());
  if (!control) return FALSE;
  if (!Collect()) return FALSE;
  for (int a = 0; a < kAnalyses; ++a) dialog.flags[a] = flags[a];
  dialog.path = list_path;
  if (dialog.DoModal() == ui::IDOK) {
    if (!dde_server_running("simlink")) StartSimulator();
    using Clock = std::chrono::steady_clock;
    const auto limit = std::chrono::milliseconds(dde_timing("start_wait", 10000));
    const auto nap = std::chrono::milliseconds(dde_timing("start_sleep", 1000));
    auto start = Clock::now();
    // Polls until the server shows up or the limit has passed, about ten looks at 10000 and 1000
    // ms. The steady clock keeps a change of system time from altering the wait.
    while (!dde_server_running("simlink") && Clock::now() - start < limit)
      std::this_thread::sleep_for(nap);
    control->ClearEditor();
    for (int a = 0; a < kAnalyses; ++a) flags[a] = dialog.flags[a];
    std::string path = dialog.path;
    SeparateInstruments();
    control->SetLogFileEnable(false);
    // This return skips the store at the end, so the choices just made are not remembered.
    if (instruments.empty()) {
      AfxMessageBox("No instruments found in the sheet, so no simlink list is created");
      return FALSE;
    }
    // Every instrument reuses the same path, so its list must be closed and imported before the
    // next one is opened. A failed open ends the run with the earlier instruments already
    // simulated.
    for (auto& instrument : instruments) {
      if (!OpenListFile(path)) return FALSE;
      WriteListFile();
      WriteProbeLines(*instrument);
      CloseListFile();
      control->ClearEditor();
      control->ImportText(path);
      for (int a = 0; a < kAnalyses; ++a) {
        if (!flags[a]) continue;
        switch (a) {
          case kFreqResp: control->FreqResp(); break;
          case kTransResp: control->TransResp(); break;
          case kFourier: control->Fourier(); break;
          case kNoise: control->NoiseResp(); break;
          case kReflection: control->RefCoResp(); break;
          case kDCV: control->DCQuieV(); break;
          case kPhasor: control->SpotPhasor(); break;
          default: control->SpotImp(); break;
        }
        // Holds back the next analysis, and the next instrument's use of the list file, until Wait
        // returns.
        control->Wait();
      }
    }
  }
  // Also reached after Cancel, when flags still holds what Collect left there.
  SimSettings& s = sim_settings();
  for (int a = 0; a < kAnalyses; ++a) s.flags[a] = flags[a];
  s.temp_file_remove = temp_file_remove;
  return TRUE;
}

// The mode comes in through *data and the result goes out through it: -1 for no active design or
// an unknown mode, 1 when RunSimulation returns TRUE, Cancel included. A failed run leaves the 0
// that came in.
void SimlinkCommand(CCommandHandler& handler, LONG* data) {
  IHostApplication* host = handler.host();
  LONG input = *data;
  CSimJob job(host);
  ComPtr<IHostDesign> design;
  if (!host || FAILED(host->GetActiveDesign(design.out())) || !design) {
    *data = -1;
    return;
  }
  BStr full;
  design->GetPath(full.out());
  std::string drive, dir, name, ext;
  SplitPath(full.ansi().c_str(), drive, dir, name, ext);
  // A design at C:\work\amp.sch gives C:\work\simlink.lst.
  sim_default_list_path() = drive + dir + "simlink.lst";
  CSimContainerWnd* container = sim_container();
  CDdebridge* control = container ? container->GetControl() : nullptr;
  if (input == 0) {
    if (job.RunSimulation(sim_default_list_path(), control)) *data = 1;
  } else if (input == 1) {
    host->EnableModeless(0);
    *data = EditInstrument(handler, job);
    host->EnableModeless(VARIANT_TRUE);
  } else {
    *data = -1;
  }
}
