// A column of order 6 in two vector registers, entries 0-3 and 4-5: the
// kernels of the material points and of their small inverses work on it
// lane by lane, each lane rounding as the scalar loop of its entry.
#pragma once

namespace zelk::lanes {

typedef double Quad __attribute__((vector_size(32)));
typedef double Pair __attribute__((vector_size(16)));

[[gnu::always_inline]] inline void load6(const double* p, Quad& a, Pair& b) {
  __builtin_memcpy(&a, p, sizeof a);
  __builtin_memcpy(&b, p + 4, sizeof b);
}

[[gnu::always_inline]] inline void store6(double* p, const Quad& a, const Pair& b) {
  __builtin_memcpy(p, &a, sizeof a);
  __builtin_memcpy(p + 4, &b, sizeof b);
}

}  // namespace zelk::lanes
