/*
 * Defines the identifiers by which the host's COM interfaces are requested; two are written out in
 * full, the rest come from a macro.
 */
#include "outside/host/host_interfaces.h"

const IID IID_IHostAddIn = {0xAFB8DE94, 0x26CB, 0x11D1, {0xA0, 0x73, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const IID IID_IHostApplication = {0x5C3CD2E1, 0x26D3, 0x11D1, {0xA0, 0x73, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// The host's model interfaces: one family, told apart by the first word.
#define HOST_IID(name, n) \
  const IID name = {0x5C3CD300u + (n), 0x26D3, 0x11D1, {0xA0, 0x73, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}}
// The second argument is added to the first word, so 10 gives 0x5C3CD30A. Each number may be used
// once, or two interfaces could not be told apart.
HOST_IID(IID_IHostDesign, 1);
HOST_IID(IID_IHostSheet, 2);
HOST_IID(IID_IHostSymbol, 3);
HOST_IID(IID_IHostPart, 4);
HOST_IID(IID_IHostPin, 5);
HOST_IID(IID_IHostNetPin, 6);
HOST_IID(IID_IHostNet, 7);
HOST_IID(IID_IHostAttribute, 8);
HOST_IID(IID_IHostFont, 9);
HOST_IID(IID_IHostWire, 10);
HOST_IID(IID_IHostShape, 11);
HOST_IID(IID_IHostSubShape, 12);
HOST_IID(IID_IHostShapePin, 13);
HOST_IID(IID_IHostPinData, 14);
HOST_IID(IID_IHostGraphics, 15);

