// The bridge control's identity, shared with its container: class ids, the
// dispatch identifiers of its members and events.
#pragma once
#include "platform/com/com_types.h"

namespace ddebridge {

// Fixes the numbers and names by which containers find this control and call it. Registration
// builds its registry paths from the braced GUID strings, and the class factory entry point
// compares the requested class with the control's. Containers may hold dispatch ids in compiled
// code, so existing values must not shift.
inline const char kLibId[] = "{287C1983-6E6C-11D1-A395-0040952008EB}";
inline const char kDispatchIid[] = "{287C1984-6E6C-11D1-A395-0040952008EB}";
inline const char kEventsIid[] = "{287C1985-6E6C-11D1-A395-0040952008EB}";
inline const char kControlClsid[] = "{287C1986-6E6C-11D1-A395-0040952008EB}";
inline const char kPageClsid[] = "{287C1987-6E6C-11D1-A395-0040952008EB}";
inline const char kControlProgId[] = "DDEBRIDGE.DdebridgeCtrl.1";
inline const char kPageProgId[] = "DDEBRIDGE.DdebridgePropPage.1";

// Properties 1 to 20, methods 21 to 58.
enum Dispid : DISPID {
  // Unnumbered members count up from the one before, so an insertion in the middle renumbers those
  // after it.
  kLogfile = 1, kLogFileEnable, kTraceIds, kLogFreqScale, kdBMode, kPhasePlot, kCartesian,
  kGroupDelay, kNegativeFreqs, kAutoDispersion, kPrecharge, kOptimisation, kAutoTimeStep,
  kCascadeFamilies, kRadians, kLineSpectra, kGrid, kThickTrace, kExtendible, kComplexPlane,
  kFreqResp = 21, kImpResp, kNoiseResp, kRefCoResp, kRefCoSwp, kTransResp, kDCQuieV,
  kDCQuieVSwp, kFourier, kSpotPhasor, kPhaSwp, kSpotImp, kImpSwp, kCloseGraphs, kIconiseGraphs,
  kRestoreGraphs, kTileChildWindows, kCascadeChildWindows, kExplodeNetlist, kImplodeNetlist,
  kPrintNetlist, kType, kWait, kLoad, kSave, kExportNetlist, kTidyEditor, kClearEditor,
  kImportFFTData, kImportText, kUpdateNetlist, kFileNew, kBringToFront, kGetNetlistAsText,
  kIsSimulatorActive, kIsSimulatorBusy, kSetSimulatorName, kSetSimulatorPath,
};

// Events start again at 1, as they belong to a separate interface from the properties and methods.
enum EventDispid : DISPID {
  kRequestBackAnnotate = 1, kRequestUpdate, kIncBusy, kDecBusy, kSimulatorFail,
  kSimulatorMessage,
};

}  // namespace ddebridge
