// Arc-length control: the load factor of an increment becomes a variable of
// the iteration, fixed by a constraint on the displacements.
#include <cmath>
#include <cstdlib>

#include "core/control.h"
#include "core/model_arrays.h"
#include "core/runend.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/iteration/iteration.h"
#include "solvers/solvers.h"

namespace zelk {

namespace {

// Global DOF `dof` of the node with input number p; 0 when there is none.
int globalDof(int p, int dof) {
  if (p < 1 || p > ctl.NPOIN) return 0;
  BASE6O_V3D(mdl.LPNTN(p));
  if (dof < 1 || dof > ctl.NDOFNP) return 0;
  const int g = ctl.LASTEQ - ctl.NDOFNP + dof;
  return g >= 1 && g <= ctl.NEQNS ? g : 0;
}

double u(int g) { return mdl.DDISP(g, 1) + mdl.ASDIS(g); }

// Point pair i of NPM: (DOF at the second point, DOF at the first).
bool pairDofs(int i, int& ga, int& gb) {
  const double a = mdl.NPM(i, 2), b = mdl.NPM(i, 1);
  if (!(std::fabs(a) < 2.0e9 && std::fabs(b) < 2.0e9)) return false;
  ga = globalDof(static_cast<int>(a), ctl.IDFAR);
  gb = globalDof(static_cast<int>(b), ctl.IDFAR);
  return ga != 0 && gb != 0;
}

int pairCount() {
  return mdl.NPM.allocated() ? std::min<int>(ctl.NPAIR, static_cast<int>(mdl.NPM.extent(1))) : 0;
}

[[noreturn]] void stopWith(const char* text, double v1, double v2) {
  ctl.STOP_TEXT = rt::fpad(text, 64);
  RUNEND_V3D(v1, v2, ctl.STOP_TEXT);
}

// Larger root of A x^2 + 2B x + (C - L^2) = 0 on the spherical path.
double sphericalRoot(double A, double B, double C) {
  const double L = ctl.ARCLN;
  const double b = 2.0 * B, c = C - L * L;
  if (A == 0.0) return b != 0.0 ? -c / b : 0.0;
  const double D = b * b - 4.0 * A * c;
  if (D < 0.0) stopWith("ARC_LENGTH: SPHERICAL; RADICANDO < 0 ", D, 0.0);
  const double m = 0.5 * b / A, e = 0.5 * std::sqrt(D) / A;
  const double l1 = e - m, l2 = -(m + e);
  double s1 = 0.0, s2 = 0.0;
  for (int i = 1; i <= ctl.NEQNS; ++i) {
    s1 += (u(i) + l1 * mdl.DISPM(i, 1)) * mdl.DDISP(i, 1);
    s2 += (u(i) + l2 * mdl.DISPM(i, 1)) * mdl.DDISP(i, 1);
  }
  if (s1 < 0.0 && !(s1 * s2 < 0.0)) stopWith("FACTOR INICIAL MUY ALTO EN: SPHERICAL PATH", s1, s2);
  return l1;
}

double loadFactorCorrection() {
  const int n = ctl.NEQNS;
  const double L = ctl.ARCLN;
  switch (ctl.IARCL) {
    case 1: {
      double a = 0.0, b = 0.0, c = 0.0;
      for (int i = 1; i <= n; ++i) {
        const double d = mdl.DDISP(i, 1);
        a += d * d, b += mdl.ASDIS(i) * d, c += mdl.DISPM(i, 1) * d;
      }
      return c != 0.0 ? (L * L - a - b) / c : 0.0;
    }
    case 2: {
      double a = 0.0, b = 0.0, c = 0.0;
      for (int i = 1; i <= n; ++i) a += mdl.DDISP(i, 1), b += mdl.ASDIS(i), c += mdl.DISPM(i, 1);
      return c != 0.0 ? (L - a - b) / c : 0.0;
    }
    case 3: {
      double A = 0.0, B = 0.0, C = 0.0;
      for (int i = 1; i <= n; ++i) {
        const double r = mdl.DISPM(i, 1), x = u(i);
        A += r * r, B += r * x, C += x * x;
      }
      return sphericalRoot(A, B, C);
    }
    case 4: {
      const int g = globalDof(ctl.NODAR, ctl.IDFAR);
      if (g == 0) {
        ctl.STOP_TEXT = rt::fpad("ARC_LENGTH: NODO O GRADO DE LIBERTAD INEXISTENTE", 64);
        RUNEND_V3D(ctl.NODAR, ctl.IDFAR, ctl.STOP_TEXT);
      }
      const double r = mdl.DISPM(g, 1);
      return r != 0.0 ? (L - mdl.DDISP(g, 1) - mdl.ASDIS(g)) / r : 0.0;
    }
    case 5: {
      double E = 0.0, S = 0.0;
      for (int i = 1; i <= pairCount(); ++i) {
        int ga = 0, gb = 0;
        if (!pairDofs(i, ga, gb)) stopWith("ARC_LENGTH: PAR DE PUNTOS INEXISTENTE", i, 0.0);
        E += u(ga) - u(gb);
        S += mdl.DISPM(ga, 1) - mdl.DISPM(gb, 1);
      }
      return S != 0.0 ? (L - E) / S : 0.0;
    }
    case 6: {
      double A = 0.0, B = 0.0, C = 0.0;
      for (int i = 1; i <= pairCount() / 2; ++i) {
        int ga = 0, gb = 0;
        if (!pairDofs(i, ga, gb)) stopWith("ARC_LENGTH: PAR DE PUNTOS INEXISTENTE", i, 0.0);
        const double r = mdl.DISPM(ga, 1) - mdl.DISPM(gb, 1), x = u(ga) - u(gb);
        A += r * r, B += r * x, C += x * x;
      }
      return sphericalRoot(A, B, C);
    }
    default:
      return 0.0;
  }
}

}  // namespace

void ARCLE_V3D() {
  const int n = ctl.NEQNS;
  for (int i = 1; i <= n; ++i) mdl.FIXWO(i) = mdl.FIXEM(i);
  SOLVER_V3D(2);
  const double dl = loadFactorCorrection();
  ctl.DFACT += dl;
  ctl.FACTA += dl;
  if (dl != 0.0) {
    for (int ie = 1; ie <= ctl.NELEM; ++ie) {
      ctl.IELEM = ie;
      BASE5O_V3D(ie);
      for (int k = 1; k <= ctl.NEVAB; ++k) {
        const int j = (k - 1) / ctl.NDOFN + 1, m = (k - 1) % ctl.NDOFN + 1;
        const int node = std::abs(mdl.LNODS(j));
        if (node < 1 || node > ctl.NPOIN) continue;
        BASE6O_V3D(node);
        const int g = ctl.LASTEQ - ctl.NDOFNP + m;
        if (g >= 1 && g <= n && mdl.IFFIX(g, 1) == 0) mdl.TLOAD(k) += dl * mdl.RLOAD(k, 1);
      }
      BASE5I_V3D(ie);
    }
    ctl.IELEM = ctl.NELEM + 1;
  }
  for (int i = 1; i <= n; ++i) mdl.ASDIS(i) += dl * mdl.DISPM(i, 1);
}

}  // namespace zelk
