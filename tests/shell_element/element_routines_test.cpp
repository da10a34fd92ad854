// Element routines over a model read from a shell data file: data
// gathering, the assembly's element matrices in global axes, and the
// numerical generalized tangent with a layer evaluation of known response.
#include "shell/element/element_routines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "constitutive/interface/constmod.h"
#include "runtime/text.h"
#include "shell/element/element_services.h"
#include "shell/element/shell_math.h"
#include "shell_element/shell_element_support.h"
#include "shell_input/shell_reader_fixture.h"

namespace zelk::testsupport {
namespace {

// A generalized response N = C e (forces and moments per generalized
// strain), shared out over the layers by their thickness fraction.
ShMat<6, 6> gC;
// Path dependence of the records: each evaluation adds to word 20 of the
// first material's database-2 record, and the stresses carry that word.
bool gHistory = false;

void linearLayer(int, int IC, int, int L, int, double* VB1, double* VB2, double*, const ShMat3&, double,
                 double TLAY, double, double G[6]) {
  const int s = shl.I_MATS(L + 1) - shl.I_MATS(L) + 1;  // layer slot
  const double* e = VB1 + (s - 1) * 130 + 65;           // state 2 of the layer slot
  const double w = TLAY / shl.J_THTOT(IC);
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 6; ++j) G[i - 1] += w * gC(i, j) * e[j - 1];
    if (gHistory) G[i - 1] += VB2[19];
  }
  if (gHistory) VB2[19] += 1.0;
}

class ShellElementRoutines : public ShellReader {
 protected:
  Laminate lam = isotropic(70000.0, 0.3, 0.04);
  void SetUp() override {
    ShellReader::SetUp();
    ASSERT_EQ(read(fixture()).status, -1);
    // The composite's laminate: blocks 1 (membrane), 2 (bending), 5 (coupling) row by row;
    // the coupling of an unsymmetric stack, B = A h / 20.
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        shl.VBAS4_MC(1 + 3 * (i - 1) + (j - 1), 1) = lam.A(i, j);
        shl.VBAS4_MC(10 + 3 * (i - 1) + (j - 1), 1) = lam.D(i, j);
        shl.VBAS4_MC(37 + 3 * (i - 1) + (j - 1), 1) = 0.05 * 0.04 * lam.A(i, j);
      }
    gC = ShMat<6, 6>{};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        gC(i, j) = lam.A(i, j), gC(3 + i, 3 + j) = lam.D(i, j);
        gC(i, 3 + j) = gC(3 + i, j) = 0.05 * 0.04 * lam.A(i, j);
      }
    gHistory = false;
    shellServices.reset();
    shellServices.bufferParameters = [](int& a, int& b, int& c, int& d, int& e) {
      a = 65, b = 53, c = 3, d = 2, e = 213;
    };
    shellServices.importElement = [] {
      cmod->ELVAR.allocate(7);
      cmod->IDMATS.allocate(2, 2);
      cmod->IDMATS(1, 1) = 1, cmod->IDMATS(1, 2) = 1, cmod->IDMATS(2, 2) = 2;
    };
    shellServices.layerStresses = linearLayer;
  }
  void TearDown() override {
    shellServices.reset();
    mainConstMod = ConstMod{};
    ShellReader::TearDown();
  }
};

TEST_F(ShellElementRoutines, StrainPerturbations) {
  const double f = 9.999999747378752E-05;
  struct Case {
    std::array<double, 6> e, pert;
  };
  const std::vector<Case> cases = {
      {{1e-3, -2e-3, 0, 5e-4, 0, 0}, {f * 1e-3, -f * 2e-3, f * 2e-3, f * 5e-4, f * 2e-3, f * 2e-3}},
      {{-1e-3, -1e-3, 0, 0, 0, 0}, {-f * 1e-3, -f * 1e-3, f * 1e-3, f * 1e-3, f * 1e-3, f * 1e-3}},
      // The relative floor g 3e-4 is below the absolute one (1e-10, and
      // 1e-10 / 0.04 for curvatures).
      {{3e-4, 0, 0, 0, 0, 0}, {f * 3e-4, 1e-10, 1e-10, 2.5e-9, 2.5e-9, 2.5e-9}},
      // No strain at all: a step of the absolute floor, never zero.
      {{0, 0, 0, 0, 0, 0}, {1e-10, 1e-10, 1e-10, 2.5e-9, 2.5e-9, 2.5e-9}},
  };
  for (const Case& c : cases) {
    ShMat<6, 7> S;
    for (int i = 1; i <= 6; ++i) S(i, 7) = c.e[i - 1];
    ShVec<6> P;
    TSM_GET_STRAINS_PERT(S, P, 0.04);
    for (int i = 1; i <= 6; ++i) {
      EXPECT_NEAR(P(i), c.pert[i - 1], 1e-15 * std::fabs(c.pert[i - 1]) + 1e-22) << i;
      for (int r = 1; r <= 6; ++r) EXPECT_EQ(S(r, i), c.e[r - 1] + (r == i ? P(i) : 0.0));
    }
  }
}

TEST_F(ShellElementRoutines, NumericalTangentRecoversALinearResponse) {
  // Element 1 at zero strain (the state of the first iterations), then at a
  // strained state with history in its records.
  tsm.TANSTIFFMAT(1).FLAG = 1;
  for (bool history : {false, true}) {
    gHistory = history;
    if (history)
      for (int j = 1; j <= 6; ++j) shl.J_BAS1EL(16 + j) = 1e-3 * j * (j % 2 ? 1 : -1);
    ShXY xy;
    ShMat3 B, A, D, C;
    double t;
    int en[3];
    DKTOPTELEMENTINFO(1, "Small_Deform", xy, B, t, en, A, D, C);
    ShMat18 KT, KE;
    TSM_GET_TANGENT_STIFFNESS_MATRIX(1, xy, t, A, D, C, KT);
    const rt::Array<double>& CTG = tsm.TANSTIFFMAT(1).CTG;
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j)
        EXPECT_NEAR(CTG(i, j), gC(i, j), 1e-6 * gC(i <= 3 ? 1 : 4, i <= 3 ? 1 : 4)) << i << j;
    // With the elastic laminate as tangent the element stiffness is the elastic one.
    DKTOPTKMAT(xy, t, A, D, C, KE);
    for (int i = 1; i <= 18; ++i)
      for (int j = 1; j <= 18; ++j) EXPECT_NEAR(KT(i, j), KE(i, j), 1e-6 * KE(1, 1));
  }
}

// The buffers start from the converged state (column 1), as the residual
// pass does: the current iterate's state (column 2) never reaches them.
TEST_F(ShellElementRoutines, LayerBuffersHoldTheConvergedState) {
  // Point 2 is the first material of element 1's SP layer.
  for (int q = 1; q <= 53; ++q) shl.J_BAS2MS(53 + q, 1) = 1000 + q, shl.J_BAS2MS(53 + q, 2) = -1.0;
  shl.J_BAS1MS(19 + 1, 1) = 7.0;   // point 2, value 19 of the library's record
  shl.J_BAS1MS(19 + 2, 1) = 0.25;  // point 2, value 1
  shl.J_BAS1MS(19 + 1, 2) = shl.J_BAS1MS(19 + 2, 2) = -1.0;
  shellServices.importElement();
  tsmBuf->TSM_VB1.allocate(65, 2, 3, 2);
  tsmBuf->TSM_VB2.allocate(53, 2, 3, 2);
  tsmBuf->TSM_VB4.allocate(213, 3, 2);
  tsmBuf->TSM_VB4.fill(5.0);
  TSM_SET_VB1_VB2(1, 2, 1);
  const ShellTangentBuffers& b = *tsmBuf;
  EXPECT_EQ(b.TSM_VB2(10, 1, 1, 2), 1010.0);
  EXPECT_EQ(b.TSM_VB2(10, 2, 1, 2), 0.0);
  EXPECT_EQ(b.TSM_VB1(19, 1, 1, 2), 7.0);
  EXPECT_EQ(b.TSM_VB1(1, 1, 1, 2), 0.25);
  // Layer slots: the elastic flag (word 9) set in both states, word 10 clear.
  for (int layer : {1, 2}) {
    const int s = layer == 1 ? 2 : 3;
    EXPECT_EQ(b.TSM_VB2(9, 1, s, layer), 1.0);
    EXPECT_EQ(b.TSM_VB2(9, 2, s, layer), 1.0);
    EXPECT_EQ(b.TSM_VB2(10, 2, s, layer), 0.0);
  }
  EXPECT_EQ(b.TSM_VB4(1, 3, 1), 0.0);  // cleared beyond the layer's slots
}

TEST_F(ShellElementRoutines, GlobalElementMatricesAndStages) {
  ShXY xy;
  ShMat3 B, A, D, C;
  double t;
  int en[3];
  DKTOPTELEMENTINFO(2, "Small_Deform", xy, B, t, en, A, D, C);
  EXPECT_EQ(xy(2, 1), 0.5);  // node 4 relative to node 2, in the XY plane
  EXPECT_EQ(xy(3, 2), 1.0);
  EXPECT_EQ(A(1, 2), lam.A(1, 2));
  // Element 2 belongs to stage 2: a token stiffness before it, full from it on.
  int e1[3], e2[3];
  ShMat18 K1, K2;
  shl.ISTAGE_ACT = 1;
  shellGlobalElementMatrix(2, false, e1, K1);
  shl.ISTAGE_ACT = 2;
  shellGlobalElementMatrix(2, false, e2, K2);
  for (int k = 0; k < 324; ++k) EXPECT_EQ(K1.a[k], K2.a[k] * rt::f32(1.0e-12));
  // Turn the model into an inclined plane: the global matrix still has the
  // six rigid motions of the element as zero-force modes.
  ShVec<3> ang;
  ang(1) = 0.5, ang(2) = 0.8, ang(3) = -0.3;
  const ShMat3 R = eulerFrame(ang);
  const rt::Array<double> flat = shl.COORD;
  for (int n = 1; n <= 4; ++n)
    for (int i = 1; i <= 3; ++i) {
      double s = 0;
      for (int k = 1; k <= 3; ++k) s += R(k, i) * flat(k, n);
      shl.COORD(i, n) = s;
    }
  for (int i = 1; i <= 3; ++i) shl.VBAS5SH(2).EANGLES(i) = 0.0;
  DKTOPTEVALELEMENTBASE();
  shellGlobalElementMatrix(2, false, e2, K2);
  const double scale = K2(1, 1) + K2(4, 4);
  for (int m = 0; m < 6; ++m) {
    double U[18] = {};
    for (int a = 0; a < 3; ++a) {
      double* u = U + 6 * a;
      if (m < 3)
        u[m] = 1.0;
      else {
        // rotation about global axis m-3 through the origin
        double w[3] = {}, x[3];
        w[m - 3] = 1.0;
        for (int i = 0; i < 3; ++i) x[i] = shl.COORD(i + 1, e2[a]);
        u[0] = w[1] * x[2] - w[2] * x[1], u[1] = w[2] * x[0] - w[0] * x[2], u[2] = w[0] * x[1] - w[1] * x[0];
        u[3 + m - 3] = 1.0;
      }
    }
    for (int i = 1; i <= 18; ++i) {
      double f = 0;
      for (int j = 1; j <= 18; ++j) f += K2(i, j) * U[j - 1];
      EXPECT_NEAR(f, 0.0, 1e-9 * scale) << m << "," << i;
    }
  }
}

TEST_F(ShellElementRoutines, CorotationalGatheringFollowsTheFibre) {
  // A corotational model: the fibre angle of the undeformed element is the
  // angle the frames stored, and a rigid rotation of the nodes keeps the
  // local coordinates and the turned laminate.
  clearAll();
  rt::resetChannels();
  ShellSizes s;
  s.LARGE = 2;
  std::string text = fixture();
  text.replace(text.find("1 2 3 0.0 0.0 0.0"), 17, "1 2 3 0.3 0.0 0.0");
  ASSERT_EQ(read(text, s).status, -1);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      shl.VBAS4_MC(1 + 3 * (i - 1) + (j - 1), 1) = lam.A(i, j) * (i == 1 && j == 1 ? 2.0 : 1.0);
      shl.VBAS4_MC(10 + 3 * (i - 1) + (j - 1), 1) = lam.D(i, j);
    }
  // The frame's rows are its axes: angles (0.3, 0, 0) put its x axis at -0.3 rad.
  const double fibre = -0.3 * 180 / M_PI;
  EXPECT_NEAR(shl.TENSORANGLES(1), fibre, 1e-12);
  ShXY xy0, xy1;
  ShMat3 B, A0, A1, D, C;
  double t;
  int en[3];
  DKTOPTELEMENTINFO(1, "Corotational", xy0, B, t, en, A0, D, C);
  const ShMat3 expect = ROTATE3X3MATRIX(
      [&] {
        ShMat3 M;
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j) M(i, j) = shl.VBAS4_MC(1 + 3 * (i - 1) + (j - 1), 1);
        return M;
      }(),
      fibre);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(A0.a[k], expect.a[k], 1e-9 * lam.A(1, 1));
  ShVec<3> ang;
  ang(1) = 1.0, ang(2) = 0.4, ang(3) = 2.0;
  const ShMat3 R = eulerFrame(ang);
  for (int n = 1; n <= 4; ++n) {
    double x[3];
    for (int i = 0; i < 3; ++i) x[i] = shl.COORD_ITERATED(i + 1, n);
    for (int i = 1; i <= 3; ++i)
      shl.COORD_ITERATED(i, n) = R(1, i) * x[0] + R(2, i) * x[1] + R(3, i) * x[2] + 5.0;
  }
  DKTOPTELEMENTINFO(1, "Corotational", xy1, B, t, en, A1, D, C);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(xy1.a[k], xy0.a[k], 1e-14);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(A1.a[k], A0.a[k], 1e-9 * lam.A(1, 1));
}

}  // namespace
}  // namespace zelk::testsupport
