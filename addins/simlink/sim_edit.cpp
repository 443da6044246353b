// Editing the selected instrument: the "Instrument" sheet for SCOPE and
// MULTISCOPE, the DC run and the Volt/Impedance dialog for VOLT_IMPEDANCE.
#include "addins/framework/addin_app.h"
#include "addins/framework/command_handler.h"
#include "addins/framework/host_walk.h"
#include "addins/simlink/sim_container.h"
#include "addins/simlink/sim_pages.h"
#include "addins/simlink/sim_run.h"
#include "platform/com/bstr.h"

// The first match wins. A missing name and an empty value both give an empty string, so callers
// cannot tell them apart.
std::string FindPairValue(const std::vector<CNameValue>& pairs, const char* name) {
  for (const CNameValue& p : pairs)
    if (same_name(p.name, name)) return p.value;
  return {};
}

// Returns 0 on every path; problems are shown to the user in a message box, except that having no
// selected symbol ends silently.
LONG EditInstrument(CCommandHandler& handler, CSimJob& job) {
  IHostApplication* host = handler.host();
  ComPtr<IHostSymbol> symbol;
  ComPtr<IHostSheet> sheet;
  host->GetSelectedSymbol(symbol.out());
  host->GetActiveSheet(sheet.out());
  if (!symbol) return 0;
  std::vector<CNameValue> pairs;
  ForEachAttribute(symbol.get(), [&](IHostAttribute* a) {
    pairs.push_back({HostText(a, &IHostAttribute::GetName), HostText(a, &IHostAttribute::GetValue)});
  });
  std::string instrument = FindPairValue(pairs, "SIMLINKINSTRUMENT");
  std::string type = FindPairValue(pairs, "SIMLINKPROBETYPE");
  if (same_name(instrument, "SCOPE") || same_name(instrument, "MULTISCOPE")) {
    bool volt = same_name(type, "V");
    if (!volt && !same_name(type, "I") && !same_name(type, "P")) {
      AfxMessageBox("The value for SIMLINKPROBETYPE is not valid");
      return 0;
    }
    // A null sheet makes ShowInstrumentSheet leave out the Power/Current page. A voltage probe
    // reads its own nets and needs no part to be chosen.
    ShowInstrumentSheet(symbol.get(), volt ? nullptr : sheet.get(), host);
  } else if (same_name(instrument, "VOLT_IMPEDANCE")) {
    bool v_flag;
    if (same_name(type, "V")) v_flag = true;
    else if (same_name(type, "Z")) v_flag = false;
    else {
      AfxMessageBox("The value for SIMLINKPROBETYPE is not valid");
      return 0;
    }
    // The positions follow the Analysis enum, so only kDCV, kPhasor and kImpedance are run.
    // Reordering the enum would change this selection. Just the job's copy of the flags is
    // overwritten.
    const bool on[kAnalyses] = {false, false, false, false, false, true, true, true};
    for (int a = 0; a < kAnalyses; ++a) job.flags[a] = on[a];
    CSimContainerWnd* container = sim_container();
    // The run comes before the dialog, and its result is not looked at, so the dialog opens either
    // way. The control is null when there is no container.
    job.RunSimulation(sim_default_list_path(), container ? container->GetControl() : nullptr);
    ShowVoltImpedance(symbol.get(), pairs, v_flag);
  } else {
    AfxMessageBox("The current symbol part is not supported bij the simlink addin");
  }
  return 0;
}
