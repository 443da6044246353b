// Dynamic data exchange between processes of one user, shaped like the
// management calls the bridge control and the simulator make: instances
// with a call-back, string handles, conversations by service and topic,
// client transactions (execute, request, poke) with a time-out, and
// services that a server registers.
//
// The carrier is a Unix-domain stream socket per registered service in the
// configuration directory's "dde/" folder (mode 0700); a server accepts a
// connection only from a peer of its own user id. Everything runs on the
// caller's thread: while a client call waits for its answer, the process's
// own servers are served and the idle hook runs, so call-backs can arrive
// in the middle of a call.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/sys/win_types.h"

struct DdeString;
struct DdeConv;
struct DdeData;
using HSZ = DdeString*;
using HCONV = DdeConv*;
// A data handle, or for executes and pokes a flag: 1 (success) or 0.
using HDDEDATA = DdeData*;

using PFNCALLBACK = HDDEDATA (*)(UINT type, UINT fmt, HCONV conv, HSZ hsz1, HSZ hsz2,
                                 HDDEDATA data, uintptr_t data1, uintptr_t data2);

constexpr UINT CF_TEXT = 1;
constexpr int CP_WINANSI = 1004;

// DdeInitialize commands.
constexpr DWORD APPCLASS_STANDARD = 0x0;
constexpr DWORD APPCMD_CLIENTONLY = 0x10;

// Transaction kinds, as the call-back receives them and the client sends them.
constexpr UINT XTYP_CONNECT = 0x1062;
constexpr UINT XTYP_WILDCONNECT = 0x20E2;
constexpr UINT XTYP_EXECUTE = 0x4050;
constexpr UINT XTYP_POKE = 0x4090;
constexpr UINT XTYP_REQUEST = 0x20B0;
constexpr UINT XTYP_DISCONNECT = 0x80C2;

// DdeNameService commands.
constexpr UINT DNS_REGISTER = 0x1;
constexpr UINT DNS_UNREGISTER = 0x2;

// Answers of a server call-back to an execute or a poke.
inline HDDEDATA const DDE_FACK = reinterpret_cast<HDDEDATA>(0x8000);
inline HDDEDATA const DDE_FBUSY = reinterpret_cast<HDDEDATA>(0x4000);
inline HDDEDATA const DDE_FNOTPROCESSED = nullptr;

constexpr UINT DMLERR_NO_ERROR = 0;
constexpr UINT DMLERR_BUSY = 0x4001;
constexpr UINT DMLERR_DATAACKTIMEOUT = 0x4002;
constexpr UINT DMLERR_DLL_NOT_INITIALIZED = 0x4003;
constexpr UINT DMLERR_DLL_USAGE = 0x4004;
constexpr UINT DMLERR_EXECACKTIMEOUT = 0x4005;
constexpr UINT DMLERR_INVALIDPARAMETER = 0x4006;
constexpr UINT DMLERR_NOTPROCESSED = 0x4009;
constexpr UINT DMLERR_NO_CONV_ESTABLISHED = 0x400A;
constexpr UINT DMLERR_POKEACKTIMEOUT = 0x400B;
constexpr UINT DMLERR_SERVER_DIED = 0x400E;
constexpr UINT DMLERR_SYS_ERROR = 0x400F;

// A new instance in *inst; 0 (DMLERR_NO_ERROR) or the error. APPCMD_CLIENTONLY
// makes an instance that can register no service.
UINT DdeInitialize(DWORD* inst, PFNCALLBACK callback, DWORD cmd, DWORD reserved);
// Ends the instance: its conversations close, its services are unregistered.
BOOL DdeUninitialize(DWORD inst);
UINT DdeGetLastError(DWORD inst);  // and clears it

HSZ DdeCreateStringHandle(DWORD inst, const char* text, int codepage);
BOOL DdeFreeStringHandle(DWORD inst, HSZ hsz);
// Copies the text (cut to max - 1 and terminated) when buf is not null; its
// length.
DWORD DdeQueryString(DWORD inst, HSZ hsz, char* buf, DWORD max, int codepage);
// 0 when equal without case, else -1 or 1.
int DdeCmpStringHandles(HSZ a, HSZ b);

// DNS_REGISTER: serve the service; DNS_UNREGISTER with a null service: all of
// the instance's services. Null on failure (already served by a live server,
// client-only instance, socket failure).
HDDEDATA DdeNameService(DWORD inst, HSZ service, HSZ reserved, UINT cmd);

// A conversation with the server of service that accepts topic; null with
// DMLERR_NO_CONV_ESTABLISHED when there is none.
HCONV DdeConnect(DWORD inst, HSZ service, HSZ topic, const void* context);
BOOL DdeDisconnect(HCONV conv);
// One client transaction. Request: the data handle (the caller frees it).
// Execute and poke: 1. Null on failure, with the instance's last error:
// DMLERR_BUSY, DMLERR_NOTPROCESSED, the acknowledgement time-out of the kind,
// DMLERR_SERVER_DIED when the server went away.
HDDEDATA DdeClientTransaction(const BYTE* data, DWORD size, HCONV conv, HSZ item, UINT fmt,
                              UINT type, DWORD timeout, DWORD* result);

HDDEDATA DdeCreateDataHandle(DWORD inst, const BYTE* src, DWORD size, DWORD offset, HSZ item,
                             UINT fmt, UINT cmd);
// Copies up to max bytes from offset when dst is not null; the bytes there are.
DWORD DdeGetData(HDDEDATA data, BYTE* dst, DWORD max, DWORD offset);
BYTE* DdeAccessData(HDDEDATA data, DWORD* size);
BOOL DdeUnaccessData(HDDEDATA data);
BOOL DdeFreeDataHandle(HDDEDATA data);

// Runs while a client call waits (after serving the process's own servers);
// null: none. Returns the previous hook.
using DdeIdleHook = std::function<void()>;
DdeIdleHook dde_set_idle_hook(DdeIdleHook hook);
// Serves this process's registered services: waits up to timeout_ms for work
// (0: only what is waiting), handles it; true when anything was handled.
bool dde_serve(int timeout_ms);
// True when a live server (of this user) has registered service; names
// compared without case.
bool dde_server_running(std::string_view service);
// The folder of the sockets: config_dir() + "/dde", made with mode 0700.
std::string dde_dir();

// The one seam for the simulator link's waits: value, unless the environment
// variable KORVANTI_TIMES ("name=ms,name=ms") gives another for name. Tests
// shorten time-outs through it; the program keeps its values.
DWORD dde_timing(std::string_view name, DWORD value);
