// Load-factor correction of arc-length control, shared by the 3D, plane and
// beam programs (types 1 to 6 of the increment card).
#include "core/analysis/arc_length.h"

#include <algorithm>
#include <cmath>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/text.h"

namespace zelk {

namespace {

[[noreturn]] void stopWith(const char* text, double v1, double v2) {
  ctl->STOP_TEXT = rt::fpad(text, 64);
  RUNEND_V3D(v1, v2, ctl->STOP_TEXT);
}

double u(int g) { return mdl.DDISP(g, 1) + mdl.ASDIS(g); }

// Point pair i of NPM: (DOF at the second point, DOF at the first).
bool pairDofs(GlobalDof globalDof, int i, int& ga, int& gb) {
  const double a = mdl.NPM(i, 2), b = mdl.NPM(i, 1);
  if (!(std::fabs(a) < 2.0e9 && std::fabs(b) < 2.0e9)) return false;
  ga = globalDof(static_cast<int>(a), ctl->IDFAR);
  gb = globalDof(static_cast<int>(b), ctl->IDFAR);
  return ga != 0 && gb != 0;
}

int pairCount() {
  return mdl.NPM.allocated() ? std::min<int>(ctl->NPAIR, static_cast<int>(mdl.NPM.extent(1))) : 0;
}

// Root of A x^2 + 2B x + (C - L^2) = 0 on the spherical path. Both roots
// put the increment on the sphere; with `forward` the one whose increment
// makes the smaller angle with the reference direction (Crisfield's rule):
// the last converged increment when given (first iteration, where the
// increment so far is zero), else the increment so far. The larger root
// alone would climb back up the path past a limit point, and on a steep
// softening branch even while it still points forward. Without `forward`,
// the larger root.
//
// P is the square of u less its projection on the reference solution,
// summed apart: D = 4 A (L^2 - P), and the roots -B/A +- sqrt((L^2 - P)/A)
// keep their digits where the increment so far is long beside the arc
// (the card's factor on a nearly free body), where C - L^2 would lose them.
double sphericalRoot(double A, double B, double C, double P, bool forward, const double* last) {
  const double L = ctl->ARCLN;
  const double b = 2.0 * B, c = C - L * L;
  if (A == 0.0) return b != 0.0 ? -c / b : 0.0;
  const double r = L * L - P, D = 4.0 * A * r;
  if (D < 0.0) stopWith("ARC_LENGTH: SPHERICAL; RADICANDO < 0 ", D, 0.0);
  const double m = B / A, e = std::sqrt(r / A);
  const double l1 = e - m, l2 = -(m + e);
  double s1 = 0.0, s2 = 0.0, ref = 0.0;
  for (int i = 1; i <= ctl->NEQNS; ++i) {
    const double d = last ? last[i - 1] : mdl.DDISP(i, 1);
    s1 += (u(i) + l1 * mdl.DISPM(i, 1)) * d;
    s2 += (u(i) + l2 * mdl.DISPM(i, 1)) * d;
    ref += d * d;
  }
  // No direction to follow (the first increment of a run or a stage): the
  // card's factor gives it by its sign, so that a negative card unloads.
  if (ref == 0.0) return ctl->DFACT < 0.0 ? l2 : l1;
  if (!last && s1 < 0.0 && !(s1 * s2 < 0.0)) stopWith("FACTOR INICIAL MUY ALTO EN: SPHERICAL PATH", s1, s2);
  if (last || forward) return s2 > s1 ? l2 : l1;
  return l1;
}

// The spherical path over every DOF.
double sphereOverAll(bool forward, const double* last) {
  double A = 0.0, B = 0.0, C = 0.0, P = 0.0;
  for (int i = 1; i <= ctl->NEQNS; ++i) {
    const double r = mdl.DISPM(i, 1), x = u(i);
    A += r * r, B += r * x, C += x * x;
  }
  const double t = A != 0.0 ? B / A : 0.0;
  for (int i = 1; i <= ctl->NEQNS; ++i) P += (u(i) - t * mdl.DISPM(i, 1)) * (u(i) - t * mdl.DISPM(i, 1));
  return sphericalRoot(A, B, C, P, forward, last);
}

}  // namespace

double arcLengthFactor(GlobalDof globalDof, bool forwardRoot, const double* lastIncrement) {
  const int n = ctl->NEQNS;
  const double L = ctl->ARCLN;
  switch (ctl->IARCL) {
    case 1: {
      // Newton on |DDISP + ASDIS + x DISPM|^2 = L^2 about the increment so
      // far: a + 2 (b + x c) = L^2. Without the factor 2 each iteration
      // gives the length L^2 / (the last one's), which swings about L and
      // never closes on it. With nothing moved yet there is no direction to
      // linearise about: the step starts on the sphere, as type 3 does.
      double a = 0.0, b = 0.0, c = 0.0;
      for (int i = 1; i <= n; ++i) {
        const double d = mdl.DDISP(i, 1);
        a += d * d, b += mdl.ASDIS(i) * d, c += mdl.DISPM(i, 1) * d;
      }
      if (a == 0.0) return sphereOverAll(forwardRoot, lastIncrement);
      return c != 0.0 ? (0.5 * (L * L - a) - b) / c : 0.0;
    }
    case 2: {
      double a = 0.0, b = 0.0, c = 0.0;
      for (int i = 1; i <= n; ++i) a += mdl.DDISP(i, 1), b += mdl.ASDIS(i), c += mdl.DISPM(i, 1);
      return c != 0.0 ? (L - a - b) / c : 0.0;
    }
    case 3:
      return sphereOverAll(forwardRoot, lastIncrement);
    case 4: {
      const int g = globalDof(ctl->NODAR, ctl->IDFAR);
      if (g == 0) {
        ctl->STOP_TEXT = rt::fpad("ARC_LENGTH: NODO O GRADO DE LIBERTAD INEXISTENTE", 64);
        RUNEND_V3D(ctl->NODAR, ctl->IDFAR, ctl->STOP_TEXT);
      }
      const double r = mdl.DISPM(g, 1);
      return r != 0.0 ? (L - mdl.DDISP(g, 1) - mdl.ASDIS(g)) / r : 0.0;
    }
    case 5: {
      double E = 0.0, S = 0.0;
      for (int i = 1; i <= pairCount(); ++i) {
        int ga = 0, gb = 0;
        if (!pairDofs(globalDof, i, ga, gb)) stopWith("ARC_LENGTH: PAR DE PUNTOS INEXISTENTE", i, 0.0);
        E += u(ga) - u(gb);
        S += mdl.DISPM(ga, 1) - mdl.DISPM(gb, 1);
      }
      return S != 0.0 ? (L - E) / S : 0.0;
    }
    case 6: {
      double A = 0.0, B = 0.0, C = 0.0, P = 0.0;
      for (int pass = 1; pass <= 2; ++pass) {
        const double t = A != 0.0 ? B / A : 0.0;
        for (int i = 1; i <= pairCount() / 2; ++i) {
          int ga = 0, gb = 0;
          if (!pairDofs(globalDof, i, ga, gb)) stopWith("ARC_LENGTH: PAR DE PUNTOS INEXISTENTE", i, 0.0);
          const double r = mdl.DISPM(ga, 1) - mdl.DISPM(gb, 1), x = u(ga) - u(gb);
          if (pass == 1)
            A += r * r, B += r * x, C += x * x;
          else
            P += (x - t * r) * (x - t * r);
        }
      }
      return sphericalRoot(A, B, C, P, forwardRoot, lastIncrement);
    }
    default:
      return 0.0;
  }
}

}  // namespace zelk
