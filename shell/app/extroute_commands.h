// The frame's commands for the outside routers: the batch router's settings,
// run and results, autoroute and place, and the gridless router's round trip.
#pragma once
#include <string>

class CMainFrame;

void bind_extroute_commands(CMainFrame& frame);
// The project directory of the batch files: the design's directory.
std::string batch_project_dir();
// The batch run ("&Setup" ending with Run).
void RunBatchRouter();
