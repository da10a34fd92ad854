#include "runtime/fpenv.h"

#include <fenv.h>
#include <signal.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <cstdio>
#include <cstring>

#include "runtime/channel_table.h"
#include "runtime/channels.h"
#include "runtime/parallel_guard.h"

namespace zelk::rt {
namespace {

constexpr int kTraps = FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID;

void say(const char* s) {
  ssize_t r = ::write(2, s, std::strlen(s));
  (void)r;
}

void onTrap(int, siginfo_t* info, void*) {
  const char* what = "unknown";
  switch (info->si_code) {
    case FPE_FLTDIV:
      what = "division by zero";
      break;
    case FPE_FLTOVF:
      what = "overflow";
      break;
    case FPE_FLTINV:
      what = "invalid operation";
      break;
    case FPE_FLTUND:
      what = "underflow";
      break;
    case FPE_FLTRES:
      what = "inexact result";
      break;
    case FPE_INTDIV:
      what = "integer division by zero";
      break;
    case FPE_INTOVF:
      what = "integer overflow";
      break;
    default:
      break;
  }
  // Keep what the run wrote so far; not signal-safe, but the process ends here
  // (also from a thread of a parallel loop, which may reach the channels now).
  fedisableexcept(FE_ALL_EXCEPT);
  inParallelLoop = false;
  detail::finishConsoleLine();
  flushAll();
  std::fflush(stdout);
  say("zelk: floating-point exception: ");
  say(what);
  say("\n");
  // No destructor runs past here: a record file's replacement begun goes.
  detail::removeUnfinishedFile();
  _exit(3);
}

}  // namespace

void setFpEnvironment() {
  // Flush-to-zero (bit 15) and denormals-are-zero (bit 6).
  _mm_setcsr(_mm_getcsr() | 0x8040);
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(kTraps);
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_sigaction = onTrap;
  sa.sa_flags = SA_SIGINFO;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGFPE, &sa, nullptr);
}

FpTrapsOff::FpTrapsOff() : saved_(fegetexcept()) { fedisableexcept(FE_ALL_EXCEPT); }

FpTrapsOff::~FpTrapsOff() {
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(saved_);
}

FpSettings FpSettings::current() {
  FpSettings s;
  fegetenv(&s.env);
  s.csr = _mm_getcsr();
  return s;
}

AdoptFpSettings::AdoptFpSettings(const FpSettings& from) : own_(FpSettings::current()) {
  fesetenv(&from.env);
  _mm_setcsr(from.csr);
}

AdoptFpSettings::~AdoptFpSettings() {
  fesetenv(&own_.env);
  _mm_setcsr(own_.csr);
}

}  // namespace zelk::rt
