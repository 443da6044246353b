// The links to the outside routers: the gridless router ("SvVmp.EXE" and
// "Vmp.EXE", exchange ".ddo" and router ".rtf" beside the design), the batch
// router "zomek.exe" on the design itself (result ".bae") and over the passes
// of the setup file. Programs are always started from an argument vector.
// What belongs to the window (route preparation, the wait box, the
// document's save and open, the dialogs) comes through RouterLinkPort.
#pragma once
#include <cstdint>
#include <string>

struct RouterLinkPort {
  // The route preparation with its last question; non-zero refuses the run.
  // Headless: 0.
  int32_t (*prepare_routing)(int32_t question) = nullptr;
  void (*wait_start)(const char* text) = nullptr;
  void (*wait_stop)() = nullptr;
  // The document: saved to the design path (true done), opened from path
  // (true done), modified flag set or cleared. Headless: the core's design.
  bool (*doc_save)() = nullptr;
  bool (*doc_open)(const char* path) = nullptr;
  void (*doc_set_modified)(bool modified) = nullptr;
  bool (*doc_modified)() = nullptr;
  // The settings dialog before a run without a setup file: its result (2
  // Cancel). Headless: 2.
  int32_t (*settings_dialog)() = nullptr;
  // The results dialog: the chosen pass number, -1 for none. Headless: -1.
  int32_t (*results_dialog)() = nullptr;
};
// Installs port (fields left null keep the headless behaviour).
void router_links_set_port(const RouterLinkPort& port);

// The directory the links look for the routers in; the program directory
// (the core's data directory) when not set.
std::string router_dir();
void router_dir_set(const char* dir);
// "zomek.exe" exists in the router directory: the batch commands are enabled.
bool batch_router_present();

// "To Quendavar VMP": 0 done, 1 ended early.
int32_t vmp_send();
// "From Quendavar VMP": 0 read, 1 ended early (nothing read).
int32_t vmp_read_back();
// The read-back wait's bound and step (ms); tests shorten them.
void vmp_wait_set(int32_t limit_ms, int32_t step_ms);

// "Autoroute/Place": 0 done (routed design taken or declined), 1 ended early.
int32_t autoroute_place();

// The batch run over the setup file of project_dir: 0 done, 1 ended early.
int32_t batch_run(const std::string& project_dir);
// Copies pass n's routed design over the design and opens it again ("R&esults"
// and the end of a run). 0 copied, 1 not (the design is opened again anyway).
int32_t batch_take_result(const std::string& project_dir, int32_t n);
