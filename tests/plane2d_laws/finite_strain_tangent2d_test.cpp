// The material tangent a plane point hands the element under finite strains
// is the derivative of its second Piola-Kirchhoff stress by the
// Green-Lagrange strain: central differences of the stress along the
// deformation gradient at a finitely stretched and sheared state, reached in
// ten converged steps. The element's own part (B of F and the initial-stress
// term) is checked against its internal force in the elements' tests; with
// this tangent the stiffness is the derivative of the internal force.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "law_point.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/state2d.h"

namespace zelk::test2d {
namespace {

using F3 = std::array<double, 9>;  // column-major 3 x 3

// Green-Lagrange strain (xx, yy, 2 xy, zz) of F; plane stress takes the
// thickness strain of sigma_zz = 0 as the element does.
Vec strainOf(const F3& F, double nu) {
  auto C = [&](int i, int j) {
    double s = 0.0;
    for (int k = 0; k < 3; ++k) s += F[k + 3 * i] * F[k + 3 * j];
    return s;
  };
  Vec e{(C(0, 0) - 1.0) / 2.0, (C(1, 1) - 1.0) / 2.0, C(0, 1), (C(2, 2) - 1.0) / 2.0};
  if (ctl->NTYPE == 3) e[3] = -nu / (1.0 - nu) * (e[0] + e[1]);
  return e;
}

struct Case {
  const char* name;
  int law, ntype, klar1, klar2;
  double hardening = 100.0;
  int nflug = 2;  // 1: the flow of the trial stress
  double yield = 20.0;
};

// u = G X in the plane (row-major 2 x 2) and the hoop stretch of
// axisymmetry.
constexpr double kG[4] = {0.25, 0.15, -0.1, 0.5};
constexpr double kHoop = 0.2;

F3 gradientAt(double t, int ntype) {
  return {1.0 + t * kG[0],
          t * kG[2],
          0.0,
          t * kG[1],
          1.0 + t * kG[3],
          0.0,
          0.0,
          0.0,
          ntype == 5 ? 1.0 + t * kHoop : 1.0};
}

class FiniteStrainTangent2D : public LawPoint {
 protected:
  Vec stepAt(const F3& F, double nu) {
    std::copy(F.begin(), F.end(), fgrad);
    const Mat keep = Dman;
    const Vec s = step(strainOf(F, nu));
    Dman = keep;
    return s;
  }
  // Largest departure of the tangent from the central difference of the
  // stress, relative to the largest entry of the tangent.
  double tangentError(const Case& c) {
    const double E = 1000.0, nu = 0.3, s0 = c.yield;
    SetUp();
    setup(c.law, c.ntype, E, nu);
    ctl->LARGE = 1, ctl->KLAR1 = c.klar1, ctl->KLAR2 = c.klar2;
    ctl->TOLER = 1e-8, ctl->KRESL = 2;  // the returns converge to 1e-12 of the yield stress
    if (c.law != 0) {
      vonMisesTable(s0, c.hardening, c.nflug);
      mdl.NMATX(1) = 2;  // algorithmic tangent
      ctl->NSOLV = 2;    // a solver of the whole matrix takes an unsymmetric tangent
    }
    for (int k = 1; k <= 9; ++k) {
      stepAt(gradientAt(0.1 * k, c.ntype), nu);
      commit();
    }
    const F3 F = gradientAt(1.0, c.ntype);
    stepAt(F, nu);
    const Mat T = tangent;
    if (c.law != 0) {
      EXPECT_EQ(word(9), 0.0) << "the last step is plastic";
    }
    const int ns = ctl->NSTRE;
    double tmax = 0.0, err = 0.0;
    for (int j = 0; j < ns; ++j)
      for (int i = 0; i < ns; ++i) tmax = std::max(tmax, std::fabs(T[i + 4 * j]));
    const double h = 1e-6;
    for (int d : {0, 1, 3, 4, 8}) {
      if (d == 8 && c.ntype != 5) continue;
      F3 Fp = F, Fm = F;
      Fp[d] += h, Fm[d] -= h;
      const Vec sp = stepAt(Fp, nu), sm = stepAt(Fm, nu);
      const Vec ep = strainOf(Fp, nu), em = strainOf(Fm, nu);
      for (int i = 0; i < ns; ++i) {
        double predicted = 0.0;
        for (int j = 0; j < ns; ++j) predicted += T[i + 4 * j] * (ep[j] - em[j]) / (2 * h);
        err = std::max(err, std::fabs(predicted - (sp[i] - sm[i]) / (2 * h)));
      }
    }
    return err / tmax;
  }
};

// St Venant-Kirchhoff on the push-forward path (flags 2 2) and von Mises
// with the algorithmic tangent on both paths (hardening and perfectly
// plastic on the push-forward one, where the return hangs on the metric
// through the pushed elastic matrix), in plane strain (4), plane stress (3)
// and axisymmetry (5).
TEST_F(FiniteStrainTangent2D, TangentIsTheDerivativeOfTheStress) {
  const Case cases[] = {
      {"elastic", 0, 4, 2, 2},
      {"elastic", 0, 3, 2, 2},
      {"elastic", 0, 5, 2, 2},
      {"von Mises", 8, 4, 1, 1},
      {"von Mises", 8, 3, 1, 1},
      {"von Mises", 8, 5, 1, 1},
      {"von Mises", 8, 4, 2, 2},
      {"von Mises", 8, 3, 2, 2},
      {"von Mises", 8, 5, 2, 2},
      {"perfectly plastic", 8, 4, 2, 2, 0.0},
      {"perfectly plastic", 8, 3, 2, 2, 0.0},
      // The flow of the trial stress: the return line, turned by the pushed
      // matrix, misses the surface of a lower yield stress at these steps.
      {"trial flow", 8, 4, 2, 2, 100.0, 1, 150.0},
      {"trial flow", 8, 3, 2, 2, 100.0, 1, 150.0},
      {"trial flow", 8, 5, 2, 2, 100.0, 1, 150.0},
      {"trial flow, perfectly plastic", 8, 4, 2, 2, 0.0, 1, 150.0},
      {"law 1", 1, 4, 2, 2},
      {"law 9", 9, 3, 2, 2},
      {"law 14, perfectly plastic", 14, 5, 2, 2, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(c.ntype) + " flags " +
                 std::to_string(c.klar1) + " " + std::to_string(c.klar2));
    EXPECT_LT(tangentError(c), 1e-6);
  }
}

}  // namespace
}  // namespace zelk::test2d
