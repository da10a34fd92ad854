// Floating-point environment of a run: flush-to-zero, denormals-are-zero,
// traps on overflow, division by zero and invalid operations. A trap ends
// the process with one line naming the exception and exit status 3.
#pragma once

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

}  // namespace zelk::rt
