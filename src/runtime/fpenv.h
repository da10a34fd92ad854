// Floating-point environment of a run: flush-to-zero, denormals-are-zero,
// traps on overflow, division by zero and invalid operations. A trap ends
// the process with one line naming the exception and exit status 3.
#pragma once

#include <fenv.h>

namespace zelk::rt {

void setFpEnvironment();

// Turns the traps off for its lifetime (a computation that must pass through
// a NaN or an infinity) and restores them after.
class FpTrapsOff {
 public:
  FpTrapsOff();
  ~FpTrapsOff();
  FpTrapsOff(const FpTrapsOff&) = delete;
  FpTrapsOff& operator=(const FpTrapsOff&) = delete;

 private:
  int saved_;
};

// A thread's floating-point settings (modes and traps, and the SSE control
// word with flush-to-zero), taken so that the threads of a loop compute as
// the thread that started it.
struct FpSettings {
  fenv_t env{};
  unsigned csr = 0;
  static FpSettings current();
};

// Takes `from` over for its lifetime and puts the thread's own back after.
class AdoptFpSettings {
 public:
  explicit AdoptFpSettings(const FpSettings& from);
  ~AdoptFpSettings();
  AdoptFpSettings(const AdoptFpSettings&) = delete;
  AdoptFpSettings& operator=(const AdoptFpSettings&) = delete;

 private:
  FpSettings own_;
};

}  // namespace zelk::rt
