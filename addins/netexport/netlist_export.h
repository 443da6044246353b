// The export job: reads the active design from the host, and writes the net
// list and the component list beside it for the layout program.
//
// A former file of either name is kept as its own backup (name + ".bak":
// "BOARD.net.bak", "BOARD.plc.bak"), so exporting never loses the previous
// pair. Where keeping the backup or creating a file fails, the user is
// asked for another name; Cancel ends the run.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "addins/netexport/netlist_format.h"
#include "outside/host/host_interfaces.h"

class CNetlistExport {
 public:
  // Takes a reference to host and to its active design (none when no
  // design is open), with no variant selected, so the whole design is read.
  explicit CNetlistExport(IHostApplication* host);
  ~CNetlistExport();
  CNetlistExport(const CNetlistExport&) = delete;
  CNetlistExport& operator=(const CNetlistExport&) = delete;

  // Collects, sorts and writes both files, with progress through the host
  // (0 to 1000). FALSE when there is no design, a file cannot be opened
  // (and the user cancels), or a file cannot be written completely.
  bool Run();
  // The design's full path (UTF-8, as files are named); "" without a design.
  std::string GetDesignPath() const;

 private:
  void Collect();
  void CollectNet(IHostNet* net);
  void CollectPart(IHostPart* part);
  void SortNets();
  bool OpenFiles();
  FILE* OpenOutput(const std::string& directory, const char* filter, std::string* name);
  bool WriteNetList();
  bool WritePartList();
  void Progress(LONG value);

  IHostApplication* host = nullptr;  // one reference for the job's life
  IHostDesign* design = nullptr;     // one reference; null when no design is open
  std::vector<CExportNet> nets;
  std::vector<CExportPart> parts;
  FILE* netFile = nullptr;
  FILE* partFile = nullptr;
};
