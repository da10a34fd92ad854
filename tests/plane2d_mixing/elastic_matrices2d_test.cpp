// Elastic matrices of a load case checked against closed forms: orthotropic
// stiffness as the inverse of the compliance, serial/parallel layers as
// Voigt along the fibre and Reuss across, rotated layers as the rotated
// compliance, and parallel mixtures as fraction-weighted sums.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/mixing/mixing2d.h"
#include "plane2d/state2d.h"
#include "runtime/stop.h"
#include "support/scratch_dir.h"

namespace zelk {
namespace {

using Mat = std::array<double, 16>;
double at(const Mat& m, int i, int j) { return m[(i - 1) + 4 * (j - 1)]; }

struct Ortho {
  double E1, E2, E3, v12, v13, v23, G;  // nu_ij / E_i = nu_ji / E_j gives the other three
};

// Stiffness of one orthotropic material from MODAN_V2D (full storage).
Mat modan(const Ortho& o, int ntype) {
  ctl->NTYPE = ntype, ctl->MSTRE = 4;
  const double v21 = o.v12 * o.E2 / o.E1, v31 = o.v13 * o.E3 / o.E1, v32 = o.v23 * o.E3 / o.E2;
  double v[16], t[10];
  MODAN_V2D(v, t, 16, 1, o.E1, o.v12, v21, o.E2, o.v13, v31, o.E3, o.v23, v32, o.G, 0.0, 0.0);
  Mat d{};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) d[(i - 1) + 4 * (j - 1)] = v[4 * (i - 1) + j - 1];
  return d;
}

class ElasticMatrices2D : public ::testing::Test {
 protected:
  void SetUp() override { resetPlaneState(), law2d.reset(); }
  void TearDown() override { resetPlaneState(), law2d.reset(); }
};

TEST_F(ElasticMatrices2D, OrthotropicStiffnessIsTheInverseOfTheCompliance) {
  // Plane stress inverts the in-plane compliance; plane strain and
  // axisymmetry the xx, yy, zz compliance. The first case is the one where
  // nu12 and nu21 were once swapped (D12 = 0.628, D21 = 0.157).
  const std::vector<Ortho> mats = {{2.0, 1.0, 1.0, 0.3, 0.0, 0.0, 0.5},
                                   {140.0, 10.0, 10.0, 0.3, 0.3, 0.45, 5.0},
                                   {1.0, 3.0, 2.0, 0.1, 0.2, 0.25, 0.7}};
  for (int ntype : {3, 4, 5})
    for (const Ortho& o : mats) {
      SCOPED_TRACE("NTYPE " + std::to_string(ntype) + " E1 " + std::to_string(o.E1));
      const Mat d = modan(o, ntype);
      const double v21 = o.v12 * o.E2 / o.E1, v31 = o.v13 * o.E3 / o.E1, v32 = o.v23 * o.E3 / o.E2;
      // Compliance over (xx, yy, zz): S_ij = -nu_ij / E_i off the diagonal.
      double S[3][3] = {{1 / o.E1, -v21 / o.E2, -v31 / o.E3},
                        {-o.v12 / o.E1, 1 / o.E2, -v32 / o.E3},
                        {-o.v13 / o.E1, -o.v23 / o.E2, 1 / o.E3}};
      const int idx[3] = {1, 2, 4};
      const int n = ntype == 3 ? 2 : 3;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          double p = 0.0;
          for (int k = 0; k < n; ++k) p += at(d, idx[i], idx[k]) * S[k][j];
          EXPECT_NEAR(p, i == j ? 1.0 : 0.0, 1e-12);
          EXPECT_NEAR(at(d, idx[i], idx[j]), at(d, idx[j], idx[i]), 1e-12 * at(d, 1, 1));
        }
      EXPECT_DOUBLE_EQ(at(d, 3, 3), o.G);
    }
  const Mat d = modan(mats[0], 3);
  EXPECT_NEAR(at(d, 1, 2), 0.3 / 0.955, 1e-14);
  EXPECT_NEAR(at(d, 2, 1), 0.3 / 0.955, 1e-14);
}

TEST_F(ElasticMatrices2D, StorageFlagsAndConductivity) {
  ctl->NTYPE = 4, ctl->MSTRE = 4;
  const double E = 10.0, nu = 0.25, G = E / (2 * (1 + nu));
  double full[16], packed[10], t[10];
  MODAN_V2D(full, t, 16, 1, E, nu, nu, E, nu, nu, E, nu, nu, G, 7.0, 8.0);
  MODAN_V2D(packed, t, 10, 0, E, nu, nu, E, nu, nu, E, nu, nu, G, 7.0, 8.0);
  const double lam = E * nu / ((1 + nu) * (1 - 2 * nu));
  EXPECT_NEAR(full[0], lam + 2 * G, 1e-12);
  EXPECT_NEAR(full[1], lam, 1e-12);
  EXPECT_NEAR(full[3], lam, 1e-12);
  // Upper triangle row by row: (1,1) (1,2) (1,3) (1,4) (2,2) ...
  const int upper[10] = {0, 1, 2, 3, 5, 6, 7, 10, 11, 15};
  for (int k = 0; k < 10; ++k) EXPECT_DOUBLE_EQ(packed[k], full[upper[k]]);
  for (double x : t) EXPECT_EQ(x, 0.0);
  ctl->NTYPE = 6;
  MODAN_V2D(packed, t, 10, 0, E, nu, nu, E, nu, nu, E, nu, nu, G, 7.0, 8.0);
  for (double x : packed) EXPECT_EQ(x, 0.0);
  const double expectT[10] = {7, 0, 0, 0, 8, 0, 0, 0, 0, 0};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(t[k], expectT[k]);
  ctl->NTYPE = 4;
  MODAN_V2D(full, t, 16, 2, E, nu, nu, E, nu, nu, E, nu, nu, G, 7.0, 8.0);
  for (double x : full) EXPECT_EQ(x, 0.0);
}

// One composite of NMAT materials (isotropic unless changed) in one layer.
struct Material {
  double E = 1.0, nu = 0.0, angle = 0.0;
  int law = 0;
  double eta = 0.0, rho = 0.0, thick = 1.0;
};

void buildModel(const std::string& kind, const std::vector<Material>& mats, const std::vector<double>& frac,
                int ntype) {
  const int n = static_cast<int>(mats.size());
  ctl->NTYPE = ntype, ctl->MSTRE = 4, ctl->NMATS = n, ctl->NMATC = 1, ctl->MLAYR = 1, ctl->NELEM = 0;
  c2d.NSYMP = 10, c2d.NFULP = 16;
  mdl.PROPS.allocate(n, 100);
  mdl.NTINT.allocate(n);
  for (int m = 1; m <= n; ++m) {
    const Material& p = mats[m - 1];
    for (int k : {1, 37, 40}) mdl.PROPS(m, k) = p.E;
    for (int k : {2, 36, 38, 39, 41, 42}) mdl.PROPS(m, k) = p.nu;
    mdl.PROPS(m, 43) = 0.0;  // derived shear modulus
    mdl.PROPS(m, 44) = p.angle;
    for (int k = 45; k <= 48; ++k) mdl.PROPS(m, k) = 1.0;
    mdl.PROPS(m, 3) = p.thick, mdl.PROPS(m, 4) = p.rho, mdl.PROPS(m, 50) = p.eta;
    mdl.NTINT(m) = p.law;
  }
  mdl.NUCOM.allocate(1), mdl.NULAY.allocate(1), mdl.PVLAY.allocate(1, 1);
  mdl.NUCOM(1) = n, mdl.NULAY(1) = 1, mdl.PVLAY(1, 1) = 1.0;
  mdl.LCPRO.allocate(1, 1, n + 2), mdl.PARTV.allocate(1, 1, n), mdl.LOCMA.allocate(1, 1, n + 2);
  for (int k = 1; k <= n; ++k) mdl.LCPRO(1, 1, k) = k, mdl.PARTV(1, 1, k) = frac[k - 1];
  m2d.TYCOM.allocate(1), m2d.FIBUCK.allocate(1, 1, 6);
  m2d.TYCOM(1) = kind;
  OTABR02_V2D();
}

// Full matrix at a record word offset (row by row).
Mat recordMatrix(int icomp, int offset) {
  BASE4_V2D(1, icomp, 2);
  Mat d{};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) d[(i - 1) + 4 * (j - 1)] = db2d.VB4(offset + 4 * (i - 1) + j);
  return d;
}

void expectInverses(const Mat& a, const Mat& b) {
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      double p = 0.0;
      for (int k = 1; k <= 4; ++k) p += at(a, i, k) * at(b, k, j);
      EXPECT_NEAR(p, i == j ? 1.0 : 0.0, 1e-12);
    }
}

TEST_F(ElasticMatrices2D, SerialParallelLayerIsVoigtAlongTheFibreAndReussAcross) {
  // Poisson ratios 0 decouple the components, so the rule of mixtures is
  // exact: E_L = km Em + kf Ef along the fibre, 1/E_T = km/Em + kf/Ef across
  // (and the same for shear); turned by theta the compliance along x is
  // c^4/E_L + s^4/E_T + c^2 s^2/G_LT.
  const double Em = 3.0, Ef = 70.0, km = 0.4, kf = 0.6;
  const double EL = km * Em + kf * Ef, ET = 1.0 / (km / Em + kf / Ef);
  const double GLT = 1.0 / (km / (Em / 2) + kf / (Ef / 2));
  for (double theta : {0.0, 30.0, 90.0, -50.0}) {
    SCOPED_TRACE("theta " + std::to_string(theta));
    resetPlaneState(), law2d.reset();
    buildModel("SP", {{Em, 0.0, 10.0}, {Ef, 0.0, theta}}, {km, kf}, 4);
    CALCIN_V2D();
    const Mat D = recordMatrix(0, c2d.KVDMANX), DI = recordMatrix(0, c2d.KVDMANXI);
    expectInverses(D, DI);
    const double c = std::cos(theta * M_PI / 180), s = std::sin(theta * M_PI / 180);
    EXPECT_NEAR(at(DI, 1, 1), c * c * c * c / EL + s * s * s * s / ET + c * c * s * s / GLT, 1e-12);
    EXPECT_NEAR(at(DI, 2, 2), s * s * s * s / EL + c * c * c * c / ET + c * c * s * s / GLT, 1e-12);
    // Shear strain from a stress along x turns sign with the fibre angle.
    EXPECT_NEAR(at(DI, 3, 1), 2 * c * s * (c * c / EL - s * s / ET) - (c * c - s * s) * c * s / GLT, 1e-12);
    EXPECT_NEAR(at(D, 4, 4), ET, 1e-12);  // zz is serial
    EXPECT_NEAR(m2d.FIBUCK(1, 1, 6), Ef, 1e-12);
    if (theta == 0.0) {
      EXPECT_NEAR(at(D, 1, 1), EL, 1e-12);
      EXPECT_NEAR(at(D, 2, 2), ET, 1e-12);
      EXPECT_NEAR(at(D, 3, 3), GLT, 1e-12);
    }
    // The own record keeps only the mixed matrices.
    BASE4_V2D(1, 0, 2);
    for (int w = 1; w <= c2d.KVDMANX; ++w) EXPECT_EQ(db2d.VB4(w), 0.0) << "word " << w;
  }
}

TEST_F(ElasticMatrices2D, ParallelCompositeIsTheFractionWeightedSum) {
  // Two isotropic plane-strain components; the second visco-elastic (law 7).
  const double E1 = 10.0, n1 = 0.2, E2 = 4.0, n2 = 0.3, w1 = 0.7, w2 = 0.5, t = 2.5;
  buildModel("P", {{E1, n1, 0.0, 0, 0.0, 3.0, 2.0}, {E2, n2, 20.0, 7, t, 1.0, 1.0}}, {w1, w2}, 4);
  CALCIN_V2D();
  auto iso = [](double E, double nu, int i, int j) {
    const double l = E * nu / ((1 + nu) * (1 - 2 * nu)), g = E / (2 * (1 + nu));
    if (i == 3 || j == 3) return i == j ? g : 0.0;
    return l + (i == j ? 2 * g : 0.0);
  };
  const Mat D = recordMatrix(0, c2d.KVDMANX), V = recordMatrix(0, c2d.KVCVISC);
  expectInverses(D, recordMatrix(0, c2d.KVDMANXI));
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      // Isotropic components are unchanged by their angle.
      EXPECT_NEAR(at(D, i, j), w1 * iso(E1, n1, i, j) + w2 * iso(E2, n2, i, j), 1e-12);
      EXPECT_NEAR(at(V, i, j), w2 * t * iso(E2, n2, i, j), 1e-12);
    }
  // Component records: each its own matrix, and the mapped-space law gives
  // back the elastic matrix: ASMTI . DMATX . AEMX = DMANX (DMATX isotropic).
  for (int k = 1; k <= 2; ++k) {
    const Mat Dk = recordMatrix(k, c2d.KVDMANX), A = recordMatrix(k, c2d.KAEMX);
    const Mat SI = recordMatrix(k, c2d.KASMTI);
    const double E = k == 1 ? E1 : E2, nu = k == 1 ? n1 : n2;
    Mat DT{};
    BASE4_V2D(1, k, 2);
    double packed[10];
    for (int w = 0; w < 10; ++w) packed[w] = db2d.VB4(c2d.KVDMATX + w + 1);
    COMPON_V2D(packed, DT.data(), 10, 0, 1);
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j) {
        EXPECT_NEAR(at(Dk, i, j), iso(E, nu, i, j), 1e-12);
        EXPECT_NEAR(at(DT, i, j), iso(E, nu, i, j), 1e-12);
        double p = 0.0;
        for (int a = 1; a <= 4; ++a)
          for (int b = 1; b <= 4; ++b) p += at(SI, i, a) * at(DT, a, b) * at(A, b, j);
        EXPECT_NEAR(p, iso(E, nu, i, j), 1e-11);
      }
  }
}

TEST_F(ElasticMatrices2D, ZeroStressMappingIsRefusedInsteadOfGivingNoStress) {
  testsupport::ScratchDir dir("zeromap");  // the run end writes its listing
  buildModel("P", {{10.0, 0.2, 0.0, 0, 0.0, 1.0, 1.0}}, {1.0}, 4);
  mdl.PROPS(1, 46) = 0.0;
  try {
    CALCIN_V2D();
    FAIL() << "a zero mapping value was accepted";
  } catch (const rt::RunStop& s) {
    EXPECT_NE(s.status, 0);
    EXPECT_NE(s.message.find("ZERO STRESS-MAPPING"), std::string::npos) << s.message;
  }
}

TEST_F(ElasticMatrices2D, RotatedOrthotropicComponentSwapsItsAxesAtNinetyDegrees) {
  buildModel("P", {{1.0, 0.0, 90.0}}, {1.0}, 4);
  mdl.PROPS(1, 1) = 5.0, mdl.PROPS(1, 37) = 2.0, mdl.PROPS(1, 40) = 1.0;
  CALCIN_V2D();
  const Mat D = recordMatrix(1, c2d.KVDMANX);
  EXPECT_NEAR(at(D, 1, 1), 2.0, 1e-12);
  EXPECT_NEAR(at(D, 2, 2), 5.0, 1e-12);
  // Derived shear modulus 1 / (1/E1 + 1/E2) with zero Poisson ratios.
  EXPECT_NEAR(at(D, 3, 3), 1.0 / (1.0 / 5.0 + 1.0 / 2.0), 1e-12);
  BASE4_V2D(1, 1, 2);
  // Axes matrix row by row: (0, -1, 0), (1, 0, 0), (0, 0, 1).
  const double R[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(db2d.VB4(c2d.KA33 + k + 1), R[k], 1e-15);
}

}  // namespace
}  // namespace zelk
