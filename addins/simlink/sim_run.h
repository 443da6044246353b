// The simulation command: the Select measurements dialog, the run over the
// instruments, starting the simulator, and the add-in's command method.
#pragma once
#include <string>

#include "addins/simlink/sim_job.h"
#include "platform/ui/dialog.h"

class CCommandHandler;

class CMeasurementsDlg : public ui::Dialog {
 public:
  explicit CMeasurementsDlg(QWidget* parent);
  int32_t flags[kAnalyses] = {};
  std::string path;
  void OnBrowseList();

 protected:
  void DoDataExchange(ui::DataExchange& dx) override;
};

// The check box of each analysis, in the settings' order.
int measurement_check_id(int analysis);

// The command method body: 0 simulates, 1 edits the selected instrument.
void SimlinkCommand(CCommandHandler& handler, LONG* data);
// The editor of the selected instrument (answers 0).
LONG EditInstrument(CCommandHandler& handler, CSimJob& job);
// The default list path of the last command.
std::string& sim_default_list_path();
