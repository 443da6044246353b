/*
 * Carries conversations between processes over Unix-domain stream sockets, with client and server
 * side in the same code and on the caller's thread. A client call sends an encoded Frame and then
 * polls in wait_answer, which meanwhile serves this process's own services. Frames that reach a
 * service pass through serve_conv and handle_server_frame to the instance's call-back, whose
 * answer goes back as the reply. Call-backs may re-enter these functions, so the shared State
 * counts the depth of waits, and closed conversations and ended instances are deleted by purge
 * once that depth is 0. An instance from DdeInitialize must exist before services or conversations
 * can be made, and nothing here locks the state.
 */
#include "platform/dde/dde.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <memory>
#include <utility>
#include <vector>

#include "platform/sys/config.h"

// Frames on the socket: a 32-bit little-endian length, then the body. The
// body is an operation byte, a 32-bit transaction number, and the fields of
// the operation (numbers as 32 bits, texts and data as a length and bytes).
namespace {

// The values travel as the first byte of a body, counting up from 1 to kData = 10, so both
// processes must agree on the order. Inserting an entry in the middle renumbers those after it.
enum Op : uint8_t {
  kConnect = 1,  // topic, service
  kConnectOk,
  kConnectRefused,
  kExecute,  // fmt, data
  kPoke,     // fmt, item, data
  kRequest,  // fmt, item
  kAck,
  kBusy,
  kNack,
  kData,  // data
};

// Upper bound on the length a peer may announce; decode treats more as malformed instead of
// buffering towards it.
constexpr uint32_t kMaxFrame = 64u << 20;
constexpr int kConnectTimeoutMs = 10000;
// Longest single poll inside wait_answer, so the idle hook gets a turn about every 20 ms even when
// no socket is ready.
constexpr int kPollSliceMs = 20;

struct Frame {
  Op op = kAck;
  uint32_t tx = 0;
  uint32_t fmt = 0;
  std::string a;  // topic, item
  std::string b;  // service, data
};

// Low byte first whatever the host's order: 0x01020304 is appended as 04 03 02 01.
void put32(std::string* s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}
// The step through uint8_t matters: a char of 0x80 or more may be negative, and widening it
// directly would set all the higher bits.
uint32_t get32(const char* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(p[i])) << (8 * i);
  return v;
}

// Every operation uses the same layout, with unused fields left zero or empty. An execute with 3
// bytes of data gives a body of 1+4+4+4+0+4+3 = 20 bytes, and 24 with the length in front.
std::string encode(const Frame& f) {
  std::string body;
  body.push_back(static_cast<char>(f.op));
  put32(&body, f.tx);
  put32(&body, f.fmt);
  put32(&body, static_cast<uint32_t>(f.a.size()));
  body += f.a;
  put32(&body, static_cast<uint32_t>(f.b.size()));
  body += f.b;
  std::string out;
  put32(&out, static_cast<uint32_t>(body.size()));
  return out + body;
}

// One frame off the front of buf: 1 taken, 0 incomplete, -1 malformed.
int decode(std::string* buf, Frame* f) {
  if (buf->size() < 4) return 0;
  uint32_t n = get32(buf->data());
  // 13 bytes cover the operation, two numbers and the first text's length, so the reads up to
  // there stay inside the frame. The second length is checked separately below.
  if (n > kMaxFrame || n < 13) return -1;
  // An incomplete frame leaves buf untouched, so the caller can try again after the next receive.
  if (buf->size() < 4 + size_t{n}) return 0;
  const char* p = buf->data() + 4;
  const char* end = p + n;
  f->op = static_cast<Op>(static_cast<uint8_t>(p[0]));
  f->tx = get32(p + 1);
  f->fmt = get32(p + 5);
  p += 9;
  uint32_t la = get32(p);
  p += 4;
  // The first test must come first: it keeps the subtraction in the second from wrapping. The
  // second makes sure the 4 bytes of the next length are there.
  if (la > static_cast<size_t>(end - p) || static_cast<size_t>(end - p) - la < 4) return -1;
  f->a.assign(p, la);
  p += la;
  uint32_t lb = get32(p);
  p += 4;
  // The second text must end exactly where the frame does; left-over bytes count as malformed.
  if (lb != static_cast<size_t>(end - p)) return -1;
  f->b.assign(p, lb);
  // Erased last, because p points into buf until both texts are copied out.
  buf->erase(0, 4 + size_t{n});
  return 1;
}

// A stream send may take part of the bytes, hence the loop. MSG_NOSIGNAL makes a vanished peer
// show up as a false return instead of a SIGPIPE that would end the process.
bool send_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Reads what is waiting; false at the end of the stream or on an error.
bool receive(int fd, std::string* buf) {
  char chunk[4096];
  for (;;) {
    ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n > 0) {
      buf->append(chunk, static_cast<size_t>(n));
      // A short read means the socket is drained for now; a full chunk may have more behind it, so
      // the loop reads again.
      if (static_cast<size_t>(n) < sizeof chunk) return true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    // Bytes read before the end stay in buf, which wait_answer relies on to find a last answer.
    return false;
  }
}

using Clock = std::chrono::steady_clock;

// Based on the steady clock, so a change of the system time neither shortens nor stretches a
// time-out.
int64_t ms_since(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// The socket file of a service: its name without case, with characters that
// a file name cannot hold replaced.
std::string socket_path(std::string_view service) {
  // For example "Sim.Link/1" becomes "sim_link_1.sock". Client and server both come through here,
  // which is how they meet at the same file.
  std::string name = lower(service);
  for (char& c : name)
    if (c == '/' || c == '\0' || c == '.') c = '_';
  return dde_dir() + "/" + name + ".sock";
}

bool fill_address(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  // Equal length is refused too, so that a zero byte from the memset still ends the path.
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.data(), path.size());
  return true;
}

// Gives a descriptor the caller must close, or -1. It succeeds as soon as a socket is listening,
// before any accept, so it also serves as a probe for a live server.
int connect_to(const std::string& path) {
  sockaddr_un addr;
  if (!fill_address(path, &addr)) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Asks the kernel for the peer's user id; when that fails, the peer counts as a stranger.
bool same_user(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::geteuid();
}

}  // namespace

// Handles from DdeCreateStringHandle belong to their caller. Those given to a call-back live on
// the stack of call(), so a call-back must neither free nor keep them.
struct DdeString {
  std::string text;
};

// What a data handle points to when it is not one of the small flag values; is_flag must be asked
// before dereferencing.
struct DdeData {
  std::string bytes;
  UINT fmt = 0;
  int access = 0;
};

// One end of a conversation, client or server; its address is the HCONV. After retire it has no
// socket but stays allocated until purge.
struct DdeConv {
  DWORD inst = 0;
  int fd = -1;
  bool client = true;
  bool closed = false;
  bool in_callback = false;  // a server conversation whose frame is being handled
  bool confirmed = false;    // a server conversation past its connect
  int waiting = 0;           // client waits in progress on it
  std::string service, topic;
  std::string inbuf;
  // Numbers the client's frames; the server echoes the number, so a late answer is not taken for
  // the current one.
  uint32_t next_tx = 1;
};

namespace {

// Has no destructor: the listening socket and its file are released by DdeNameService with
// DNS_UNREGISTER.
struct Service {
  std::string name;
  std::string path;
  int fd = -1;
};

// Once ended is set, find no longer returns the instance, but it stays in the map until purge
// because callers further up the stack may still use it.
struct Instance {
  PFNCALLBACK callback = nullptr;
  bool client_only = false;
  bool ended = false;
  UINT last_error = 0;
  std::vector<Service> services;
  std::vector<DdeConv*> convs;  // client and server conversations
};

struct State {
  std::map<DWORD, std::unique_ptr<Instance>> instances;
  DWORD next_inst = 1;
  int depth = 0;                    // waits and call-backs in progress
  std::vector<DdeConv*> retired;    // deleted when depth returns to 0
  // Lets a handle be looked up by its address alone, so a stale one is refused without being
  // dereferenced.
  std::set<const DdeConv*> live;    // conversations whose handles are valid
  DdeIdleHook idle;
};

State& state() {
  static State s;
  return s;
}

Instance* find(DWORD inst) {
  auto it = state().instances.find(inst);
  return it == state().instances.end() || it->second->ended ? nullptr : it->second.get();
}

HDDEDATA flag_true() { return reinterpret_cast<HDDEDATA>(1); }
// The largest flag is DDE_FACK, 0x8000, and data objects on the heap lie above it. Null counts as
// a flag as well.
bool is_flag(HDDEDATA h) { return reinterpret_cast<uintptr_t>(h) <= 0x8000; }

// Does nothing while a wait or call-back is running; the outermost DepthGuard calls it again at
// the end.
void purge() {
  State& s = state();
  if (s.depth > 0) return;
  for (DdeConv* c : s.retired) delete c;
  s.retired.clear();
  for (auto it = s.instances.begin(); it != s.instances.end();)
    it = it->second->ended ? s.instances.erase(it) : std::next(it);
}

// With a client call made inside a call-back of another, depth goes to 2; the inner guard brings
// it back to 1 and deletes nothing, the outer one reaches 0 and purges.
struct DepthGuard {
  DepthGuard() { ++state().depth; }
  ~DepthGuard() {
    --state().depth;
    purge();
  }
};

// Closes the conversation's socket at once (the peer sees it end); the
// object itself goes when no wait or call-back may still hold it.
void retire(DdeConv* c) {
  // Keeps a second call harmless; without it the object would be queued, and later deleted, twice.
  if (c->closed) return;
  c->closed = true;
  state().live.erase(c);
  if (c->fd >= 0) ::close(c->fd);
  c->fd = -1;
  if (Instance* in = find(c->inst)) std::erase(in->convs, c);
  state().retired.push_back(c);
}

// Runs the instance's call-back; without one the answer is null, which refuses connects and
// requests. The call-back may close the conversation or end the instance, so callers must check
// again afterwards. An empty s2 is passed as null, except for a connect.
HDDEDATA call(Instance* in, UINT type, UINT fmt, HCONV conv, const std::string& s1,
              const std::string& s2, HDDEDATA data) {
  if (!in->callback) return nullptr;
  DdeString h1{s1}, h2{s2};
  return in->callback(type, fmt, conv, &h1, s2.empty() && type != XTYP_CONNECT ? nullptr : &h2,
                      data, 0, 0);
}

// Handles one frame that a client sent to a server conversation.
void handle_server_frame(Instance* in, DdeConv* c, const Frame& f) {
  Frame reply;
  reply.tx = f.tx;
  // Until a connect has been accepted, any other frame ends the conversation.
  if (!c->confirmed) {
    if (f.op != kConnect) {
      retire(c);
      return;
    }
    c->topic = f.a;
    HDDEDATA ok = call(in, XTYP_CONNECT, 0, nullptr, f.a, c->service, nullptr);
    reply.op = ok ? kConnectOk : kConnectRefused;
    c->confirmed = ok != nullptr;
    // The call-back may already have closed the conversation, leaving fd at -1. A refusal is sent
    // before the socket is closed, so the client gets an answer.
    if (c->fd >= 0 && !send_all(c->fd, encode(reply))) retire(c);
    if (!ok) retire(c);
    return;
  }
  HDDEDATA answer = nullptr;
  if (f.op == kExecute || f.op == kPoke) {
    // Lives on this stack frame: the call-back may read the handle but must not free or keep it.
    DdeData data{f.b, f.fmt, 0};
    answer = call(in, f.op == kExecute ? XTYP_EXECUTE : XTYP_POKE, f.fmt, c, c->topic,
                  f.op == kPoke ? f.a : std::string(), &data);
    // Only the exact flag values count; any other answer, even 1, becomes kNack.
    reply.op = answer == DDE_FACK ? kAck : answer == DDE_FBUSY ? kBusy : kNack;
  } else if (f.op == kRequest) {
    answer = call(in, XTYP_REQUEST, f.fmt, c, c->topic, f.a, nullptr);
    // Flags must be sorted out before answer is used as a pointer.
    if (answer == DDE_FBUSY) {
      reply.op = kBusy;
    } else if (answer && !is_flag(answer)) {
      reply.op = kData;
      reply.b = answer->bytes;
      // A data handle returned for a request passes to this function, which frees it after copying
      // the bytes.
      DdeFreeDataHandle(answer);
    } else {
      reply.op = kNack;
    }
  } else {
    retire(c);
    return;
  }
  if (!c->closed && !send_all(c->fd, encode(reply))) retire(c);
}

void accept_on(Instance* in, const Service& svc) {
  int fd = ::accept4(svc.fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  // Only the user who runs this server may talk to it.
  if (!same_user(fd)) {
    ::close(fd);
    return;
  }
  auto* c = new DdeConv;
  c->inst = 0;
  // The map is searched backwards for the number, because conversations keep that rather than a
  // pointer.
  for (auto& [id, p] : state().instances)
    if (p.get() == in) c->inst = id;
  c->fd = fd;
  c->client = false;
  c->service = svc.name;
  in->convs.push_back(c);
  state().live.insert(c);
}

// Reads and handles what is waiting on a server conversation.
void serve_conv(Instance* in, DdeConv* c) {
  if (!receive(c->fd, &c->inbuf)) {
    // Called before retire, so the handle is still valid inside the call-back.
    call(in, XTYP_DISCONNECT, 0, c, std::string(), std::string(), nullptr);
    retire(c);
    return;
  }
  // Makes server_fds skip this conversation while a call-back waits on a client call, so its next
  // frame is not handled in the middle of this one.
  c->in_callback = true;
  Frame f;
  int r;
  // closed is tested before every decode, since the last frame's call-back may have ended the
  // conversation. c is still allocated then, because the callers hold a DepthGuard.
  while (!c->closed && (r = decode(&c->inbuf, &f)) != 0) {
    if (r < 0) {
      retire(c);
      break;
    }
    handle_server_frame(in, c, f);
  }
  c->in_callback = false;
}

// Tells what a pollfd belongs to. The instance is kept by number and looked up again when served,
// since an earlier call-back in the same round may have ended it.
struct Watch {
  DWORD inst;
  DdeConv* conv;  // null: the listening socket of services[index]
  size_t index;
};

// The server sockets of every instance that may be served now.
void server_fds(std::vector<pollfd>* fds, std::vector<Watch>* watches) {
  for (auto& [id, in] : state().instances) {
    if (in->ended) continue;
    for (size_t i = 0; i < in->services.size(); ++i) {
      fds->push_back({in->services[i].fd, POLLIN, 0});
      watches->push_back({id, nullptr, i});
    }
    for (DdeConv* c : in->convs)
      if (!c->client && !c->in_callback && !c->closed) {
        fds->push_back({c->fd, POLLIN, 0});
        watches->push_back({id, c, 0});
      }
  }
}

// Serves the ready entries of fds from `from` on; true when any was ready.
bool serve_ready(const std::vector<pollfd>& fds, const std::vector<Watch>& watches,
                 size_t from) {
  bool any = false;
  for (size_t i = from; i < fds.size(); ++i) {
    // Any event counts, not just POLLIN: a hang-up has to reach receive so that the conversation
    // gets closed.
    if (!fds[i].revents) continue;
    const Watch& w = watches[i - from];
    Instance* in = find(w.inst);
    if (!in) continue;
    any = true;
    if (!w.conv) {
      // Services may have been unregistered since the poll, shifting the indexes; comparing the
      // descriptor catches that.
      if (w.index < in->services.size() && in->services[w.index].fd == fds[i].fd)
        accept_on(in, in->services[w.index]);
    } else if (!w.conv->closed && std::find(in->convs.begin(), in->convs.end(), w.conv) !=
                                      in->convs.end()) {
      serve_conv(in, w.conv);
    }
  }
  return any;
}

// Waits for the answer to transaction tx on a client conversation, serving
// this process's servers and running the idle hook meanwhile. False on time-
// out (*err = timeout_error) or when the conversation ended.
bool wait_answer(DdeConv* c, uint32_t tx, int64_t timeout_ms, UINT timeout_error, Frame* out,
                 UINT* err) {
  // Keeps c allocated even if a call-back or the idle hook disconnects it during the wait.
  DepthGuard guard;
  ++c->waiting;
  struct Unwait {
    DdeConv* c;
    ~Unwait() { --c->waiting; }
  } unwait{c};
  auto start = Clock::now();
  for (;;) {
    if (c->closed) {
      *err = DMLERR_NO_CONV_ESTABLISHED;
      return false;
    }
    int r;
    // Buffered bytes are decoded before the time is checked, so an answer that arrived in the last
    // slice still counts.
    while ((r = decode(&c->inbuf, out)) != 0) {
      if (r < 0) {
        *err = DMLERR_SYS_ERROR;
        return false;
      }
      if (out->tx == tx) return true;  // answers to timed-out calls are dropped
    }
    // Time spent in call-backs and the idle hook counts too. With 50 ms and nothing arriving, the
    // polls last about 20, 20 and 10 ms.
    int64_t left = timeout_ms - ms_since(start);
    if (left <= 0) {
      *err = timeout_error;
      return false;
    }
    // The client's own socket must be entry 0: it is read here, and serve_ready starts at 1.
    std::vector<pollfd> fds{{c->fd, POLLIN, 0}};
    std::vector<Watch> watches;
    server_fds(&fds, &watches);
    int n = ::poll(fds.data(), fds.size(), static_cast<int>(std::min<int64_t>(left, kPollSliceMs)));
    if (n > 0 && fds[0].revents) {
      if (!receive(c->fd, &c->inbuf)) {
        // Whatever arrived before the end still counts.
        while ((r = decode(&c->inbuf, out)) > 0)
          if (out->tx == tx) return true;
        *err = DMLERR_SERVER_DIED;
        return false;
      }
    }
    if (n > 0) serve_ready(fds, watches, 1);
    if (state().idle) {
      // Runs a copy, because the hook may replace itself through dde_set_idle_hook and would
      // otherwise be destroyed while running.
      DdeIdleHook hook = state().idle;
      hook();
    }
  }
}

}  // namespace

// The mode is set on each call, so a folder that already existed with wider access is narrowed as
// well.
std::string dde_dir() {
  std::string dir = sys::config_dir() + "/dde";
  sys::ensure_dir(dir);
  ::chmod(dir.c_str(), 0700);
  return dir;
}

UINT DdeInitialize(DWORD* inst, PFNCALLBACK callback, DWORD cmd, DWORD) {
  if (!inst) return DMLERR_INVALIDPARAMETER;
  auto in = std::make_unique<Instance>();
  in->callback = callback;
  in->client_only = (cmd & APPCMD_CLIENTONLY) != 0;
  State& s = state();
  *inst = s.next_inst++;
  s.instances[*inst] = std::move(in);
  return DMLERR_NO_ERROR;
}

BOOL DdeUninitialize(DWORD inst) {
  Instance* in = find(inst);
  if (!in) return FALSE;
  // Services and conversations go before ended is set, because DdeNameService and retire look the
  // instance up with find.
  DdeNameService(inst, nullptr, nullptr, DNS_UNREGISTER);
  // Walks a copy, since retire removes each conversation from in->convs.
  for (DdeConv* c : std::vector<DdeConv*>(in->convs)) retire(c);
  in->ended = true;
  purge();
  return TRUE;
}

UINT DdeGetLastError(DWORD inst) {
  Instance* in = find(inst);
  if (!in) return DMLERR_DLL_NOT_INITIALIZED;
  return std::exchange(in->last_error, DMLERR_NO_ERROR);
}

HSZ DdeCreateStringHandle(DWORD inst, const char* text, int) {
  if (!find(inst) || !text) return nullptr;
  return new DdeString{text};
}

BOOL DdeFreeStringHandle(DWORD, HSZ hsz) {
  if (!hsz) return FALSE;
  delete hsz;
  return TRUE;
}

// "hello" with max 4 copies "hel" and returns 3, the length copied; with a null buf or max 0 it
// returns the full 5.
DWORD DdeQueryString(DWORD, HSZ hsz, char* buf, DWORD max, int) {
  if (!hsz) return 0;
  DWORD n = static_cast<DWORD>(hsz->text.size());
  if (buf && max > 0) {
    DWORD k = std::min(n, max - 1);
    std::memcpy(buf, hsz->text.data(), k);
    buf[k] = '\0';
    return k;
  }
  return n;
}

// A null handle compares like an empty text.
int DdeCmpStringHandles(HSZ a, HSZ b) {
  std::string x = a ? lower(a->text) : std::string(), y = b ? lower(b->text) : std::string();
  return x == y ? 0 : x < y ? -1 : 1;
}

HDDEDATA DdeNameService(DWORD inst, HSZ service, HSZ, UINT cmd) {
  Instance* in = find(inst);
  if (!in) return nullptr;
  // Tested first, so it wins if both bits are set. It reports success even when no service
  // matched.
  if (cmd & DNS_UNREGISTER) {
    for (auto it = in->services.begin(); it != in->services.end();) {
      if (service && lower(it->name) != lower(service->text)) {
        ++it;
        continue;
      }
      ::close(it->fd);
      ::unlink(it->path.c_str());
      it = in->services.erase(it);
    }
    return flag_true();
  }
  if (!(cmd & DNS_REGISTER) || !service || in->client_only) {
    in->last_error = DMLERR_INVALIDPARAMETER;
    return nullptr;
  }
  std::string path = socket_path(service->text);
  sockaddr_un addr;
  if (!fill_address(path, &addr)) {
    in->last_error = DMLERR_SYS_ERROR;
    return nullptr;
  }
  // A socket file that no server answers on is left from a server that ended.
  int probe = connect_to(path);
  // An answer means the name is taken, be it by another process or by this one, so registering a
  // service twice fails here.
  if (probe >= 0) {
    ::close(probe);
    in->last_error = DMLERR_DLL_USAGE;
    return nullptr;
  }
  ::unlink(path.c_str());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The mask makes bind create the socket file without access for group or others. It applies to
  // the whole process, so it is restored right after.
  mode_t old = ::umask(0077);
  bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::listen(fd, 16) == 0;
  ::umask(old);
  if (!ok) {
    if (fd >= 0) ::close(fd);
    in->last_error = DMLERR_SYS_ERROR;
    return nullptr;
  }
  in->services.push_back({service->text, path, fd});
  return flag_true();
}

HCONV DdeConnect(DWORD inst, HSZ service, HSZ topic, const void*) {
  Instance* in = find(inst);
  if (!in) return nullptr;
  if (!service || !topic) {
    in->last_error = DMLERR_INVALIDPARAMETER;
    return nullptr;
  }
  // Keeps the new conversation allocated while wait_answer runs call-backs that may close it.
  DepthGuard guard;
  int fd = connect_to(socket_path(service->text));
  if (fd < 0) {
    in->last_error = DMLERR_NO_CONV_ESTABLISHED;
    return nullptr;
  }
  auto* c = new DdeConv;
  c->inst = inst;
  c->fd = fd;
  c->service = service->text;
  c->topic = topic->text;
  in->convs.push_back(c);
  state().live.insert(c);
  Frame f;
  f.op = kConnect;
  f.tx = c->next_tx++;
  f.a = c->topic;
  f.b = c->service;
  Frame answer;
  UINT err = 0;
  // A server in this same process can answer too, because wait_answer serves it during the wait.
  if (send_all(fd, encode(f)) &&
      wait_answer(c, f.tx, kConnectTimeoutMs, DMLERR_NO_CONV_ESTABLISHED, &answer, &err) &&
      answer.op == kConnectOk)
    return c;
  retire(c);
  // A call-back may have ended the instance during the wait, so it is looked up again.
  if (Instance* still = find(inst)) still->last_error = DMLERR_NO_CONV_ESTABLISHED;
  return nullptr;
}

BOOL DdeDisconnect(HCONV conv) {
  if (!state().live.count(conv)) return FALSE;
  retire(conv);
  purge();
  return TRUE;
}

HDDEDATA DdeClientTransaction(const BYTE* data, DWORD size, HCONV conv, HSZ item, UINT fmt,
                              UINT type, DWORD timeout, DWORD* result) {
  if (result) *result = 0;
  DepthGuard guard;  // conv stays allocated until the call returns
  // Server conversations, as handed to call-backs, cannot start transactions.
  if (!state().live.count(conv) || !conv->client) return nullptr;
  Instance* in = find(conv->inst);
  if (!in) return nullptr;
  DWORD inst = conv->inst;
  Frame f;
  f.tx = conv->next_tx++;
  f.fmt = fmt;
  UINT timeout_error = DMLERR_EXECACKTIMEOUT;
  switch (type) {
    case XTYP_EXECUTE:
      f.op = kExecute;
      break;
    case XTYP_POKE:
      f.op = kPoke;
      timeout_error = DMLERR_POKEACKTIMEOUT;
      break;
    case XTYP_REQUEST:
      f.op = kRequest;
      timeout_error = DMLERR_DATAACKTIMEOUT;
      break;
    default:
      in->last_error = DMLERR_INVALIDPARAMETER;
      return nullptr;
  }
  if (f.op != kExecute) {
    if (!item) {
      in->last_error = DMLERR_INVALIDPARAMETER;
      return nullptr;
    }
    f.a = item->text;
  }
  // Requests send no data even if the caller passes some.
  if (f.op != kRequest && data) f.b.assign(reinterpret_cast<const char*>(data), size);
  if (!send_all(conv->fd, encode(f))) {
    in->last_error = DMLERR_SERVER_DIED;
    return nullptr;
  }
  Frame answer;
  UINT err = 0;
  bool got = wait_answer(conv, f.tx, timeout, timeout_error, &answer, &err);
  // A call-back may have ended the instance meanwhile.
  in = find(inst);
  if (!got) {
    if (in) in->last_error = err;
    return nullptr;
  }
  UINT fail = answer.op == kBusy ? DMLERR_BUSY : DMLERR_NOTPROCESSED;
  // The answer must suit the kind: kAck for an execute or poke, kData for a request. Anything else
  // but kBusy ends as DMLERR_NOTPROCESSED.
  if (answer.op == kAck && f.op != kRequest) return flag_true();
  if (answer.op == kData && f.op == kRequest) return new DdeData{answer.b, fmt, 0};
  if (in) in->last_error = fail;
  return nullptr;
}

HDDEDATA DdeCreateDataHandle(DWORD inst, const BYTE* src, DWORD size, DWORD offset, HSZ,
                             UINT fmt, UINT) {
  if (!find(inst)) return nullptr;
  auto* d = new DdeData;
  d->fmt = fmt;
  // offset applies to src: size bytes are taken from src + offset. With a null src the handle
  // holds size zero bytes for the caller to fill.
  if (src) d->bytes.assign(reinterpret_cast<const char*>(src) + offset, size);
  else d->bytes.assign(size, '\0');
  return d;
}

DWORD DdeGetData(HDDEDATA data, BYTE* dst, DWORD max, DWORD offset) {
  // The offset check keeps the subtraction below from wrapping. Of 10 bytes at offset 4, a null
  // dst gives 6, and max 3 copies and returns 3.
  if (!data || is_flag(data) || offset > data->bytes.size()) return 0;
  DWORD n = static_cast<DWORD>(data->bytes.size() - offset);
  if (!dst) return n;
  n = std::min(n, max);
  std::memcpy(dst, data->bytes.data() + offset, n);
  return n;
}

// The pointer goes straight into the handle's bytes, so it ends with DdeFreeDataHandle.
BYTE* DdeAccessData(HDDEDATA data, DWORD* size) {
  if (!data || is_flag(data)) return nullptr;
  if (size) *size = static_cast<DWORD>(data->bytes.size());
  ++data->access;
  return reinterpret_cast<BYTE*>(data->bytes.data());
}

BOOL DdeUnaccessData(HDDEDATA data) {
  if (!data || is_flag(data) || data->access == 0) return FALSE;
  --data->access;
  return TRUE;
}

// Flag values own nothing and are refused, so an execute's or poke's result may be passed here.
BOOL DdeFreeDataHandle(HDDEDATA data) {
  if (!data || is_flag(data)) return FALSE;
  delete data;
  return TRUE;
}

DdeIdleHook dde_set_idle_hook(DdeIdleHook hook) { return std::exchange(state().idle, std::move(hook)); }

bool dde_serve(int timeout_ms) {
  DepthGuard guard;
  std::vector<pollfd> fds;
  std::vector<Watch> watches;
  server_fds(&fds, &watches);
  if (fds.empty()) {
    // With nothing to watch this just sleeps, so a caller's loop does not spin.
    if (timeout_ms > 0) ::poll(nullptr, 0, timeout_ms);
    return false;
  }
  // A poll cut short by a signal also returns false, like a time-out.
  if (::poll(fds.data(), fds.size(), timeout_ms) <= 0) return false;
  return serve_ready(fds, watches, 0);
}

// The probe is a real connection, which the server sees end without a frame.
bool dde_server_running(std::string_view service) {
  int fd = connect_to(socket_path(service));
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

DWORD dde_timing(std::string_view name, DWORD value) {
  const char* env = std::getenv("KORVANTI_TIMES");
  if (!env) return value;
  std::string_view all(env);
  // For "a=5,b=70" and name "b", the first round drops "a=5" and the second returns 70. The first
  // match wins, entries without "=" are skipped, and a value that is not a number reads as 0.
  while (!all.empty()) {
    size_t comma = all.find(',');
    std::string_view entry = all.substr(0, comma);
    all = comma == std::string_view::npos ? std::string_view() : all.substr(comma + 1);
    size_t eq = entry.find('=');
    if (eq != std::string_view::npos && entry.substr(0, eq) == name)
      return static_cast<DWORD>(std::strtoul(std::string(entry.substr(eq + 1)).c_str(), nullptr, 10));
  }
  return value;
}
