/*
 * Runs graph tasks off the calling thread, in spawned processes and on one local thread, and hands
 * back the replies one at a time. fromSettings fixes the command line and environment, the
 * HelperPool constructor spawns from them, and runHere or submit then give out tasks whose replies
 * next() collects. A graph travels in a memory file whose descriptor goes along with a fixed-size
 * Wire; the helper appends its result to that file before it answers, so an answer means the data
 * is there. Only the state under local_.m is guarded, so one thread must drive the pool.
 */
#include "solvers/cholesky/ordering_helpers.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/thread_ceiling.h"

extern char** environ;

namespace zelk::solv {

namespace {

using Long = std::int64_t;

// The helper's end of its socket.
constexpr int kHelperFd = 3;

// What goes before a graph and before its result; count: the graph's
// entries, or the result's length (-1 when the task failed).
struct Wire {
  // Sent as raw bytes, so both ends need the same layout. kind holds a GraphTask; an answer
  // repeats kind and n, which lets next() match it to the task it gave.
  std::uint32_t magic = 0, kind = 0;
  Long n = 0, count = 0, seed = -1;
};
// One mark for each direction, so a request is not taken for an answer.
constexpr std::uint32_t kAsk = 0x5a4f5231, kAnswer = 0x5a4f5232;
// METIS counts nodes and entries in 32 bits.
constexpr Long kMaxCount = INT32_MAX;

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// --- Both sides: the graph and the result go through a memory file handed
// over with the request; the socket carries the requests and answers.

// Moves len bytes by calls of io(done, left) (a read or write of what is
// left), again after a signal, and after a full or empty buffer while
// `wait` says so.
template <class Io, class Wait>
bool wholly(std::size_t len, Io io, Wait wait) {
  // A short transfer moves on by what was done: of 10 bytes with 6 moved, the next call is io(6,
  // 4). A return of 0 (stream closed, end of file) is a failure, and errno is read only after a
  // negative return.
  for (std::size_t done = 0; done < len;) {
    const ssize_t r = io(done, len - done);
    if (r > 0)
      done += static_cast<std::size_t>(r);
    else if (r == 0 || (errno != EINTR && ((errno != EAGAIN && errno != EWOULDBLOCK) || !wait())))
      return false;
  }
  return true;
}
// The wait for the memory file: there is no peer to wait for, so EAGAIN is a plain failure.
bool never() { return false; }

bool writeAt(int fd, const void* from, std::size_t len, off_t at) {
  const char* p = static_cast<const char*>(from);
  return wholly(
      len,
      [&](std::size_t done, std::size_t left) {
        return ::pwrite(fd, p + done, left, at + static_cast<off_t>(done));
      },
      never);
}

bool readAt(int fd, void* to, std::size_t len, off_t at) {
  char* p = static_cast<char*>(to);
  return wholly(
      len,
      [&](std::size_t done, std::size_t left) {
        return ::pread(fd, p + done, left, at + static_cast<off_t>(done));
      },
      never);
}

// The -1 for a failed fstat or anything but a regular file matches no expected size, since even an
// empty graph takes 8 bytes for its one start entry.
off_t fileSize(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : -1;
}

// --- The helper's side: blocking, on its one socket.

// 1: a request and its file; 0: the caller closed; -1: anything else.
int receiveRequest(Wire& ask, int& file) {
  // Set before anything can fail: the caller closes whatever is left here, also when the request
  // is refused.
  file = -1;
  // Room for more descriptors than the one expected, so that surplus ones arrive where they can be
  // closed; beyond that the kernel sets MSG_CTRUNC, which is refused below.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)];
  iovec io{&ask, sizeof ask};
  msghdr m{};
  m.msg_iov = &io;
  m.msg_iovlen = 1;
  m.msg_control = control;
  m.msg_controllen = sizeof control;
  ssize_t r;
  do r = ::recvmsg(kHelperFd, &m, MSG_WAITALL | MSG_CMSG_CLOEXEC);
  while (r < 0 && errno == EINTR);
  int fds = 0;
  // r > 0 is tested before c is read: after a failed or empty receive the control buffer holds
  // nothing valid.
  for (cmsghdr* c = CMSG_FIRSTHDR(&m); r > 0 && c; c = CMSG_NXTHDR(&m, c))
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS)
      for (std::size_t k = 0; k < (c->cmsg_len - CMSG_LEN(0)) / sizeof(int); ++k) {
        int fd;
        std::memcpy(&fd, CMSG_DATA(c) + k * sizeof(int), sizeof fd);
        if (fds++ == 0)
          file = fd;
        else
          ::close(fd);
      }
  if (r == 0) return 0;
  if (r != static_cast<ssize_t>(sizeof ask) || fds != 1 || (m.msg_flags & MSG_CTRUNC)) return -1;
  return 1;
}

bool sendAnswer(const Wire& answer) {
  ssize_t r;
  do r = ::send(kHelperFd, &answer, sizeof answer, MSG_NOSIGNAL);
  while (r < 0 && errno == EINTR);
  return r == static_cast<ssize_t>(sizeof answer);
}

// One request: its graph read and checked, its task run, the result after
// the graph in the same file. False: nothing was answered.
bool answer(const Wire& ask, int file) {
  const auto task = static_cast<GraphTask>(ask.kind);
  // The ranges are checked before the sizes are computed from them, which keeps the sum and the
  // product below well within 64 bits.
  if ((task != GraphTask::bisect && task != GraphTask::order) || ask.n < 0 || ask.n > kMaxCount ||
      ask.count < 0 || ask.count > kMaxCount || ask.seed < -1 || ask.seed > kMaxCount)
    return false;
  // The file is n + 1 starts, then count entries, 8 bytes each: n = 3 and count = 4 give 64 bytes,
  // and the result goes in at offset 64. The size must match before memory is taken for the graph.
  const off_t bytes = static_cast<off_t>((ask.n + 1 + ask.count) * static_cast<Long>(sizeof(Long)));
  if (fileSize(file) != bytes) return false;
  NodeGraph g;
  g.p.resize(static_cast<std::size_t>(ask.n) + 1);
  g.i.resize(static_cast<std::size_t>(ask.count));
  if (!readAt(file, g.p.data(), g.p.size() * sizeof(Long), 0) ||
      !readAt(file, g.i.data(), g.i.size() * sizeof(Long), static_cast<off_t>(g.p.size() * sizeof(Long))) ||
      !isNodeGraph(g))
    return false;
  std::vector<Long> out;
  const bool ok = runGraphTask(task, static_cast<int>(ask.seed), g, out);
  if (ok && !writeAt(file, out.data(), out.size() * sizeof(Long), bytes)) return false;
  // A failed task is still answered, with count -1, and the helper stays in its loop. The answer
  // goes last because the caller reads the file as soon as it has it.
  return sendAnswer(Wire{kAnswer, ask.kind, ask.n, ok ? ask.n : -1, ask.seed});
}

// --- The caller's side: every wait bounded by the task's deadline.

bool receiveAll(int fd, void* to, std::size_t len, double deadline) {
  char* p = static_cast<char*>(to);
  return wholly(
      len, [&](std::size_t done, std::size_t left) { return ::recv(fd, p + done, left, MSG_DONTWAIT); },
      [&] {
        // Rounded up to whole milliseconds: 0.4 ms would become 0 and make the wait spin. A
        // timeout or a signal also returns true, so one more recv is tried before the deadline
        // stops it.
        const double left = deadline - now();
        pollfd q{fd, POLLIN, 0};
        return left > 0.0 &&
               (::poll(&q, 1, static_cast<int>(std::ceil(left * 1000.0))) >= 0 || errno == EINTR);
      });
}

bool sendRequest(int fd, const Wire& ask, int file) {
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  iovec io{const_cast<Wire*>(&ask), sizeof ask};
  msghdr m{};
  m.msg_iov = &io;
  m.msg_iovlen = 1;
  m.msg_control = control;
  m.msg_controllen = sizeof control;
  cmsghdr* c = CMSG_FIRSTHDR(&m);
  c->cmsg_level = SOL_SOCKET;
  c->cmsg_type = SCM_RIGHTS;
  c->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(c), &file, sizeof file);
  ssize_t r;
  // Does not block: a request that cannot go out whole at once counts as failed, and submit then
  // retires the helper.
  do r = ::sendmsg(fd, &m, MSG_NOSIGNAL | MSG_DONTWAIT);
  while (r < 0 && errno == EINTR);
  return r == static_cast<ssize_t>(sizeof ask);
}

bool startsWith(const char* s, const char* prefix) {
  return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

int orderingHelperMain(int argc, char** argv) {
  // Ends with the thread that started it, and at once when that is gone.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (argc != 3) return 2;
  char* end = nullptr;
  const long parent = std::strtol(argv[2], &end, 10);
  // Compared after the prctl call: a parent that died before it sends no signal, but by then
  // getppid() has changed.
  if (end == argv[2] || *end != '\0' || parent <= 1 || getppid() != parent) return 2;
  for (;;) {
    Wire ask;
    int file = -1;
    const int got = receiveRequest(ask, file);
    if (got == 0) return 0;
    const bool answered = got > 0 && ask.magic == kAsk && answer(ask, file);
    // Closed after each request, or the helper would keep every graph's memory alive. The caller
    // reads the result through its own descriptor.
    if (file >= 0) ::close(file);
    if (!answered) return 2;
  }
}

HelperLaunch HelperLaunch::fromSettings(int wanted) {
  HelperLaunch launch;
  const OrderingHelperSettings& s = orderingHelperSettings;
  int count = s.count;
  // The setting comes first, then the variable, then the processors less one for the caller. A
  // variable that is not a number counts as 0, and so does a negative one: neither falls through
  // to the processors. With 6 asked for and wanted = 4, the clamp leaves 4.
  if (count < 0)
    if (const char* v = std::getenv("ZELK_ORDER_HELPERS"); v && *v) count = std::max(0, std::atoi(v));
  if (count < 0) count = rt::withinCeiling(rt::processorsHere(), rt::Pool::plain) - 1;
  launch.count = std::clamp(count, 0, std::max(wanted, 0));
  launch.minSeconds = s.minSeconds;
  launch.secondsPerEntry = s.secondsPerEntry;
  if (launch.count == 0) return launch;
  launch.argv = s.command.empty() ? std::vector<std::string>{"/proc/self/exe"} : s.command;
  launch.argv.push_back(kOrderingHelperFlag);
  // One thread each: METIS needs no more, and the run has the processors.
  const char* const own[] = {"OPENBLAS_NUM_THREADS=", "OMP_NUM_THREADS=", "GOTO_NUM_THREADS="};
  for (char** e = environ; e && *e; ++e)
    if (std::none_of(std::begin(own), std::end(own), [e](const char* o) { return startsWith(*e, o); }))
      launch.env.emplace_back(*e);
  // The inherited settings were left out above, so each name occurs once, with the value 1.
  for (const char* o : own) launch.env.push_back(std::string(o) + "1");
  return launch;
}

HelperPool::HelperPool(const HelperLaunch& launch, int count) : launch_(launch) {
  if (count <= 0 || launch.argv.empty()) return;
  std::vector<std::string> args = launch.argv;
  // The helper compares this with its getppid(). With the default command its arguments are the
  // program, the flag and this number, the three that orderingHelperMain insists on.
  args.push_back(std::to_string(getpid()));
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // These point into launch_.env, the pool's own copy, which must not change while the helpers are
  // being spawned.
  for (const std::string& e : launch_.env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  // Blocked and ignored signals survive an exec, so the helper gets an empty mask and default
  // actions. SIGKILL and SIGSTOP are left out because their actions cannot be set.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  for (int k = 0; k < count; ++k) {
    int sv[2];
    // Closed on exec, so that no other program started meanwhile holds an end open: each side
    // learns of the other's end by its stream closing. A failure here or in the spawn leaves the
    // pool with the helpers it has, possibly none.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) break;
    posix_spawn_file_actions_t fa;
    posix_spawnattr_t at;
    posix_spawn_file_actions_init(&fa);
    posix_spawnattr_init(&at);
    // Its socket, nothing to read or write beside it, and none of the run's files.
    posix_spawn_file_actions_adddup2(&fa, sv[1], kHelperFd);
    // These come after the dup2: had the socket itself been given a number from 0 to 2, opening
    // first would have overwritten it.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&fa, kHelperFd + 1);
    posix_spawnattr_setsigmask(&at, &none);
    posix_spawnattr_setsigdefault(&at, &all);
    posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &fa, &at, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&at);
    ::close(sv[1]);
    if (rc != 0) {
      ::close(sv[0]);
      break;
    }
    // Affects this end alone; the helper's end is a separate open description and keeps blocking
    // in recvmsg.
    fcntl(sv[0], F_SETFL, fcntl(sv[0], F_GETFL) | O_NONBLOCK);
    Helper h;
    h.pid = pid;
    h.fd = sv[0];
    helpers_.push_back(h);
    ++started_;
  }
}

HelperPool::~HelperPool() {
  // The helpers are killed whatever they are doing, but the local thread can only be joined once
  // its running task has returned, so that task's graph must live until then.
  for (std::size_t h = 0; h < helpers_.size(); ++h) retire(static_cast<int>(h));
  if (!local_.thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(local_.m);
    local_.stop = true;
  }
  local_.wake.notify_one();
  local_.thread.join();
  ::close(local_.done[0]);
  ::close(local_.done[1]);
}

void HelperPool::work() {
  std::unique_lock<std::mutex> lock(local_.m);
  for (;;) {
    local_.wake.wait(lock, [this] { return local_.given || local_.stop; });
    // stop wins over given: a task not yet picked up is dropped.
    if (local_.stop) return;
    const GraphTask kind = local_.kind;
    const int seed = local_.seed;
    const NodeGraph* g = local_.graph;
    // Unlocked while the task runs, so that the caller can go on submitting to helpers and waiting
    // for them.
    lock.unlock();
    std::vector<std::int64_t> out;
    bool ok = false;
    try {
      ok = runGraphTask(kind, seed, *g, out);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
    lock.lock();
    local_.result = std::move(out);
    local_.ok = ok;
    local_.given = false;
    // Wakes settleHere, which waits on the same condition variable; the byte below is for next(),
    // which waits in poll and cannot see the variable.
    local_.wake.notify_all();
    const char byte = 1;
    while (::write(local_.done[1], &byte, 1) < 0 && errno == EINTR) {
    }
  }
}

void HelperPool::runHere(int id, GraphTask task, int seed, const NodeGraph& g) {
  // The thread starts with the first task: most orderings have none.
  if (!local_.thread.joinable()) {
    // Throws before any state of the task is set, so the thread still counts as idle.
    if (::pipe2(local_.done, O_CLOEXEC) != 0) throw std::bad_alloc();
    local_.thread = std::thread([this] { work(); });
  }
  {
    std::lock_guard<std::mutex> lock(local_.m);
    local_.kind = task;
    local_.seed = seed;
    // Only the pointer is kept, and a second task would overwrite the first: call this only when
    // idleHere() is true, with an id of 0 or more, as a negative one means idle.
    local_.graph = &g;
    local_.given = true;
  }
  local_.task = id;
  local_.wake.notify_one();
}

void HelperPool::settleHere() {
  if (local_.task < 0) return;
  std::unique_lock<std::mutex> lock(local_.m);
  local_.wake.wait(lock, [this] { return !local_.given; });
  // The byte is taken out too; left in the pipe, it would make next() report the following task as
  // done before it is.
  char byte;
  while (::read(local_.done[0], &byte, 1) < 0 && errno == EINTR) {
  }
  local_.task = -1;
  local_.result.clear();
}

bool HelperPool::busy() const {
  return local_.task >= 0 ||
         std::any_of(helpers_.begin(), helpers_.end(), [](const Helper& h) { return h.task >= 0; });
}

bool HelperPool::idleHelper() const {
  return std::any_of(helpers_.begin(), helpers_.end(),
                     [](const Helper& h) { return h.pid > 0 && h.task < 0; });
}

void HelperPool::retire(int helper) {
  Helper& h = helpers_[static_cast<std::size_t>(helper)];
  // A slot already retired is left alone, so a second call does no harm. Slots are emptied, not
  // erased, which keeps the helper numbers in replies valid.
  if (h.pid <= 0) return;
  ::close(h.fd);
  if (h.file >= 0) ::close(h.file);
  ::kill(h.pid, SIGKILL);
  // Waited for at once, so no zombie stays behind; until then the pid cannot pass to another
  // process.
  while (::waitpid(h.pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  h = Helper{};
}

bool HelperPool::submit(int id, GraphTask task, int seed, const NodeGraph& g) {
  const auto it =
      std::find_if(helpers_.begin(), helpers_.end(), [](const Helper& h) { return h.pid > 0 && h.task < 0; });
  if (it == helpers_.end()) return false;
  Helper& h = *it;
  const Long n = g.size(), nnz = static_cast<Long>(g.i.size());
  // Grows with the graph: with the default limits, n = 100000 and nnz = 600000 give 2 + 0.00005 *
  // 700000 = 37 seconds. The clock starts before the graph is written.
  h.deadline = now() + launch_.minSeconds + launch_.secondsPerEntry * static_cast<double>(n + nnz);
  h.file = static_cast<int>(::syscall(SYS_memfd_create, "zelk-node-graph", MFD_CLOEXEC));
  const bool sent =
      h.file >= 0 && writeAt(h.file, g.p.data(), g.p.size() * sizeof(Long), 0) &&
      writeAt(h.file, g.i.data(), g.i.size() * sizeof(Long), static_cast<off_t>(g.p.size() * sizeof(Long))) &&
      sendRequest(h.fd, Wire{kAsk, static_cast<std::uint32_t>(task), n, nnz, seed}, h.file);
  if (!sent) {
    // A request may have gone out in part, after which the stream can no longer be trusted to
    // start at a Wire; retire also closes the memory file.
    retire(static_cast<int>(it - helpers_.begin()));
    return false;
  }
  // Set only once the request is out, since this is what makes the helper count as busy.
  h.task = id;
  h.kind = task;
  h.n = n;
  h.at = static_cast<off_t>((n + 1 + nnz) * static_cast<Long>(sizeof(Long)));
  return true;
}

HelperPool::Reply HelperPool::next() {
  for (;;) {
    std::vector<pollfd> fds;
    std::vector<int> who;  // -1: the thread here
    int soonest = -1;
    if (local_.task >= 0) {
      fds.push_back(pollfd{local_.done[0], POLLIN, 0});
      who.push_back(-1);
    }
    for (std::size_t k = 0; k < helpers_.size(); ++k) {
      const Helper& h = helpers_[k];
      if (h.task < 0) continue;
      fds.push_back(pollfd{h.fd, POLLIN, 0});
      who.push_back(static_cast<int>(k));
      if (soonest < 0 || h.deadline < helpers_[static_cast<std::size_t>(soonest)].deadline)
        soonest = static_cast<int>(k);
    }
    // Nothing is running: the reply has id -1, which no task has.
    if (fds.empty()) return Reply{};
    // No time limit when only the local thread is at work, as it cannot be ended from here.
    int timeout = -1;
    if (soonest >= 0) {
      const double left = helpers_[static_cast<std::size_t>(soonest)].deadline - now();
      // Looked at before the sockets: an answer that lies unread past its deadline is dropped. The
      // reply is built first because retire clears the slot it is taken from.
      if (left <= 0.0) {
        Reply r{helpers_[static_cast<std::size_t>(soonest)].task, soonest, false, {}};
        retire(soonest);
        return r;
      }
      timeout = static_cast<int>(std::ceil(left * 1000.0));
    }
    if (const int r = ::poll(fds.data(), fds.size(), timeout); r < 0) {
      if (errno == EINTR) continue;
      // Nothing to wait with: each is read in turn, waiting on it alone.
      for (pollfd& f : fds) f.revents = POLLIN;
    }
    for (std::size_t k = 0; k < fds.size(); ++k) {
      if (fds[k].revents == 0) continue;
      if (who[k] < 0) {
        char byte;
        while (::read(local_.done[0], &byte, 1) < 0 && errno == EINTR) {
        }
        // work() writes its byte with the lock held, after storing the result, so both fields are
        // complete once the lock is taken here.
        std::lock_guard<std::mutex> lock(local_.m);
        Reply r{local_.task, -1, local_.ok, std::move(local_.result)};
        local_.task = -1;
        return r;
      }
      const int helper = who[k];
      Helper& h = helpers_[static_cast<std::size_t>(helper)];
      Reply r{h.task, helper, false, {}};
      Wire answer;
      // A count of -1 from a failed task differs from h.n too, so that helper is retired like one
      // that broke off.
      r.ok = receiveAll(h.fd, &answer, sizeof answer, h.deadline) && answer.magic == kAnswer &&
             answer.kind == static_cast<std::uint32_t>(h.kind) && answer.n == h.n && answer.count == h.n;
      if (r.ok) {
        r.result.resize(static_cast<std::size_t>(h.n));
        // The exact size shows that n values were written: with the result at 64 and n = 3, the
        // file must have 88 bytes.
        r.ok = fileSize(h.file) == h.at + static_cast<off_t>(r.result.size() * sizeof(Long)) &&
               readAt(h.file, r.result.data(), r.result.size() * sizeof(Long), h.at);
      }
      ::close(h.file);
      // Cleared so that retire below does not close the same number again.
      h.file = -1;
      h.task = -1;
      if (!r.ok) {
        r.result.clear();
        retire(helper);
      }
      return r;
    }
  }
}

}  // namespace zelk::solv
