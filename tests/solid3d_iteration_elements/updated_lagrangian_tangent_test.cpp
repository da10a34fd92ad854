// Finite-strain hexahedron on both kinematics: its stiffness is the
// symmetric part of the derivative of its own internal force at a finitely
// stretched and sheared state, elastic and von Mises with the algorithmic
// tangent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "iteration_fixture.h"
#include "solid3d/elements/kinematics.h"

namespace zelk::itertest {
namespace {

Mesh distortedHexahedron() {
  Mesh m = latticeMesh(8, 1, 0.0, 2);
  for (std::size_t i = 0; i < m.xyz.size(); ++i)
    for (int j = 0; j < 3; ++j) m.xyz[i][j] += 0.06 * std::sin(3.1 * i + 1.7 * j + 0.4);
  return m;
}

struct Case {
  const char* name;
  int law;
  double hardening;  // plastic slope of von Mises (law 8)
};

// Finitely stretched and sheared: u = G X, G row-major.
constexpr double kG[9] = {0.3, 0.12, -0.05, 0.08, -0.15, 0.1, 0.02, 0.09, 0.2};

class UpdatedLagrangianTangent : public IterationModel {
 protected:
  // Largest entry of K less the symmetric part of dF/du by central
  // differences, relative to the largest of K (the updated Lagrangian
  // element takes the symmetric part of its tangent; the total Lagrangian
  // one is symmetric).
  static double tangentError() {
    const std::vector<double> D = internalForceDerivative(1e-7);
    const int n = ctl->NEVAB;
    ctl->IITER = 2;
    RIGIV3D(1, 1);
    double kmax = 0.0, err = 0.0;
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) kmax = std::max(kmax, std::fabs(elm->ESTIF(i, j)));
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        err = std::max(err, std::fabs(elm->ESTIF(i + 1, j + 1) - 0.5 * (D[i + n * j] + D[j + n * i])));
    return err / kmax;
  }
};

// Total (flags 1 1 1 1) and updated (1 1 2 2) Lagrangian paths; von Mises
// with the algorithmic tangent, perfectly plastic and hardening, ten
// increments to a stretch of 1.3 with shear, checked at the last two (each
// from a plastic strain of its own).
TEST_F(UpdatedLagrangianTangent, StiffnessIsTheInternalForceDerivative) {
  const Case cases[] = {{"elastic", 0, 0.0}, {"von Mises", 8, 0.0}, {"von Mises hardening", 8, 300.0}};
  for (int klar : {1, 2})
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << ", kinematics " << klar);
      resetAll();
      Material mat;
      mat.E = 1000.0;
      mat.law = c.law;
      build(distortedHexahedron(), mat, {0, 0, 0}, 1);
      ctl->KLAR1 = ctl->KLAR2 = klar;
      ctl->TOLER = 1e-8;  // the returns converge to 1e-12 of the yield stress
      ctl->KRESL = 2;     // full Newton-Raphson: the laws form their tangents
      if (c.law == 8) {
        mdl.NCRIT(1) = mdl.NCRIP(1) = 2;
        mdl.NFLUG(1) = 1;
        mdl.NHARD(1) = 3;
        mdl.NMATX(1) = 2;
        // Groups 2 and 3 of the card (a straight hardening curve), slots 20 and 26 (ratios 1).
        mdl.PROPS(1, 7) = 20.0;
        for (int g : {8, 14}) {
          const double curve[6] = {1, 1, 1, c.hardening, 1, 0};
          for (int k = 0; k < 6; ++k) mdl.PROPS(1, g + k) = curve[k];
        }
        mdl.PROPS(1, 20) = mdl.PROPS(1, 26) = 1.0;
        ZERO_V3D();
        startStage();
      }
      // Ten increments to u = G X, the last two checked.
      for (int inc = 1; inc <= 10; ++inc) {
        SCOPED_TRACE(::testing::Message() << "increment " << inc);
        double G[9];
        for (int k = 0; k < 9; ++k) G[k] = 0.1 * inc * kG[k];
        linearField(G, {0, 0, 0});
        ctl->IINCS = inc;
        ctl->IITER = 1;
        if (inc >= 9) {
          EXPECT_LT(tangentError(), 1e-7);
        } else {
          RESIDU_V3D();
        }
        FINISH_V3D();
      }
      if (c.law == 8) {  // well past yield, from a plastic strain of its own
        BASE1_V3D(1, 1, 0, 1, 2);
        EXPECT_GT(std::fabs(vb3d->VB1_V3D(ctl->NPOS1[pos1::PLASTIC_STRAIN] + 1)), 0.1);
      }
    }
}

}  // namespace
}  // namespace zelk::itertest
