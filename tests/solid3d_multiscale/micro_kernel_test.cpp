// Micro element kernel: the finite-strain strain-displacement matrix against
// a finite difference of the Green-Lagrange strain, rigid rotations, and the
// secant stiffness of damaged points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solid3d_multiscale/micro_cell.h"
#include "support/scratch_dir.h"

namespace {

using namespace zelk;

// Every test starts from a fresh 2 x 1 x 0.5 cell that SetUp writes and reads back. SetUp does not
// set ctl->LARGE, so each test sets it before a call whose result depends on the strain measure.
class MicroKernel : public ::testing::Test {
 protected:
  testsupport::ScratchDir dir{"zelk-micro-kernel"};
  void SetUp() override {
    mstest::Cell c;
    c.lx = 2.0;
    c.ly = 1.0;
    c.lz = 0.5;
    mstest::setUpProgram({mstest::Material{1000.0, 0.3, 4, 1.0, 0.01}});
    testsupport::writeFile("micro_01.dts", c.file());
    READMICRO();
  }
  // Coordinates of element e's nodes, and its Cartesian derivatives at point g.
  void geometry(int e, int g, double* ELCOD, double* CARTD) {
    // ELCOD is stored by columns, coordinate j of local node a at j + 3 * a. VARELEMM1(4, e) is
    // the offset of the element's node list in CONNECTIVITYM1, hence the + a + 1 for one-based
    // access.
    for (int a = 0; a < 8; ++a)
      for (int j = 0; j < 3; ++j)
        ELCOD[j + 3 * a] = hom.COORDM1(j + 1, hom.CONNECTIVITYM1(hom.VARELEMM1(4, e) + a + 1, 1));
    double P[3], W, SH[8], DV[24], XJ[9], DJ;
    POSIPI_HOMO(e, g, P, W);
    SFR3D_HOMO(e, P, SH, DV);
    JACOB3D_HOMO(e, XJ, DJ, DV, ELCOD, CARTD);
  }
  // CARTD is passed in and held fixed, so the six strains vary with ELDIS alone and can be
  // differenced against it.
  std::vector<double> strain(int e, const double* ELDIS, const double* CARTD) {
    double F[9], STRAN[6];
    std::vector<double> E(6, 0.0);
    GRADEF_HOMO(e, F, ELDIS, CARTD);
    DEFOR_HOMO(F, STRAN, E.data());
    return E;
  }
};

TEST_F(MicroKernel, FiniteStrainMatrixIsTheDerivativeOfTheGreenLagrangeStrain) {
  ctl->LARGE = 1;
  double ELCOD[24], CARTD[24], ELDIS[24], F[9], B[6 * 24];
  geometry(1, 3, ELCOD, CARTD);
  // The sine gives 24 unequal displacements of at most 0.05, so F is a general gradient and not a
  // symmetric special case.
  for (int i = 0; i < 24; ++i) ELDIS[i] = 0.05 * std::sin(1.0 + 2.3 * i);
  GRADEF_HOMO(1, F, ELDIS, CARTD);
  BMAT_HOMO(1, B, F, CARTD);
  const double h = 1e-6;
  for (int q = 0; q < 24; ++q) {
    double up[24], dn[24];
    for (int i = 0; i < 24; ++i) up[i] = dn[i] = ELDIS[i];
    up[q] += h;
    dn[q] -= h;
    const auto Ep = strain(1, up, CARTD), Em = strain(1, dn, CARTD);
    // Central difference of a quadratic: exact up to round-off (1e-16 / 1e-6).
    for (int r = 0; r < 6; ++r) EXPECT_NEAR(B[r + 6 * q], (Ep[r] - Em[r]) / (2 * h), 1e-8) << r << "," << q;
  }
  // With F = I it is the small-strain matrix.
  double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, B1[6 * 24], B0[6 * 24];
  BMAT_HOMO(1, B1, I, CARTD);
  ctl->LARGE = 0;
  // F is still the deformed gradient here; matching B1 exactly shows that it has no effect when
  // LARGE is 0.
  BMAT_HOMO(1, B0, F, CARTD);
  for (int i = 0; i < 6 * 24; ++i) EXPECT_EQ(B1[i], B0[i]);
}

TEST_F(MicroKernel, RigidRotationStrainsOnlyUnderSmallStrains) {
  double ELCOD[24], CARTD[24], ELDIS[24];
  geometry(2, 5, ELCOD, CARTD);
  const double t = 0.3, c = std::cos(t), s = std::sin(t);
  // Nodal displacements are (R - I) x for a turn of 0.3 rad about z.
  for (int a = 0; a < 8; ++a) {
    const double x = ELCOD[3 * a], y = ELCOD[3 * a + 1];
    ELDIS[3 * a] = c * x - s * y - x;
    ELDIS[3 * a + 1] = s * x + c * y - y;
    ELDIS[3 * a + 2] = 0.0;
  }
  ctl->LARGE = 1;
  for (double e : strain(2, ELDIS, CARTD)) EXPECT_NEAR(e, 0.0, 1e-14);
  ctl->LARGE = 0;
  const auto E = strain(2, ELDIS, CARTD);
  // The linear strain keeps only the symmetric part of R - I: the shears -s and +s cancel, and cos
  // 0.3 - 1 = -0.0447 remains on two normals.
  const double want[6] = {c - 1, c - 1, 0, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(E[i], want[i], 1e-14);
}

TEST_F(MicroKernel, DamagedPointsScaleTheMicroStiffnessOnlyInTheNonlinearMode) {
  STARTENDPARDISO_HOMO(1);
  MicroRecords none, damaged;
  damaged.allocate(hom.NGAUSM1);
  // All records carry the same damage, so the whole matrix scales by 1 - 0.25 = 0.75; uneven
  // damage would give no single factor.
  for (auto& r : damaged) {
    r.REDATA.allocate(14);
    r.REDATA(13) = 0.25;
  }
  KGLOB_HOMO(2, "elastic", none);
  // A copy is needed because later KGLOB_HOMO calls refill A_PARD_MICRO.
  const rt::Array<double> elastic = hom.A_PARD_MICRO;
  const struct {
    const char* name;
    double factor;
  } cases[] = {{"noelast", 0.75}, {"elastic", 1.0}, {"NOELAST", 1.0}, {"other  ", 1.0}};
  // The damaged case runs first, so a factor of 1.0 afterwards also shows that the matrix is
  // rebuilt on each call. The mode name is case-sensitive: "NOELAST" ignores the damage.
  for (const auto& t : cases) {
    KGLOB_HOMO(2, t.name, damaged);
    for (long p = 1; p <= static_cast<long>(elastic.size()); ++p)
      EXPECT_NEAR(hom.A_PARD_MICRO(p), t.factor * elastic(p), 1e-12 * std::fabs(elastic(p)) + 1e-12)
          << t.name;
    for (long q = 1; q <= static_cast<long>(hom.B_PARD_MICRO.size()); ++q)
      EXPECT_EQ(hom.B_PARD_MICRO(q), 0.0);
  }
  // An undamaged point in the nonlinear mode keeps the elastic matrix.
  KGLOB_HOMO(2, "noelast", none);
  for (long p = 1; p <= static_cast<long>(elastic.size()); ++p) EXPECT_EQ(hom.A_PARD_MICRO(p), elastic(p));
}

}  // namespace
