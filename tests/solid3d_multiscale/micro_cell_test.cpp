// The periodic micro cell against closed forms: numbering of a known cell,
// affine response of a homogeneous cell, Voigt and Reuss moduli of a
// laminate, the equilibrium check, the damage law and the point's history.
#include "solid3d_multiscale/micro_cell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "constitutive/elastic/elastic.h"
#include "constitutive/laws/laws.h"
#include "runtime/stop.h"
#include "support/scratch_dir.h"

namespace {

using namespace zelk;
using mstest::Cell;
using mstest::Material;

// A binary GiD stream starts with 2333 and the header string.
void expectGidBinary(const std::string& s) {
  ASSERT_GE(s.size(), 21u);
  std::int32_t magic, len;
  std::memcpy(&magic, s.data(), 4);
  std::memcpy(&len, s.data() + 4, 4);
  EXPECT_EQ(magic, 2333);
  EXPECT_EQ(std::string(s.data() + 8, 12), "GiDPostEx1.1");
}

int count(const std::string& s, const std::string& what) {
  int n = 0;
  for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

// The stress D eps of an isotropic material.
void expectElasticStress(const Material& m, const double* eps, const double* s, double tol) {
  double D[36];
  mstest::isotropic(m.E, m.nu, D);
  for (int i = 0; i < 6; ++i) {
    double want = 0.0;
    for (int j = 0; j < 6; ++j) want += D[i + 6 * j] * eps[j];
    EXPECT_NEAR(s[i], want, tol) << "component " << i;
  }
}

class MicroCell : public ::testing::Test {
 protected:
  testsupport::ScratchDir dir{"zelk-micro"};
  void TearDown() override { gid::reset(); }

  void load(const Cell& c, const std::vector<Material>& mats) {
    mstest::setUpProgram(mats);
    testsupport::writeFile("micro_01.dts", c.file());
    READMICRO();
  }
  // One micro problem as the multiscale law runs it, on the given records.
  int solve(const double* eps, MicroRecords& recs, double* stress, double& flag) {
    STARTENDPARDISO_HOMO(1);
    DISPLVERTICALNODES(eps);
    int conv = 1, it = 0;
    while (conv == 1 && it < 10) {
      MAINSOLVERPARDISO_HOMO(++it, "noelast", recs);
      HOMOSTRESS(stress, "noelast", 6, recs, flag);
      CONVER_HOMO(conv);
    }
    STARTENDPARDISO_HOMO(0);
    return conv == 2 ? it : -1;
  }
  // The homogenised matrix of a homogeneous cell is its material's (within
  // rel of its largest entry), and the homogenisation's file holds the
  // cell's one mesh, its Gauss set and the two tensor blocks of six steps.
  void expectOwnMatrixAndMesh(const Material& m, double rel, const std::string& mesh, int points,
                              const std::string& set) {
    double C[36], D[36];
    homogenise(C);
    mstest::isotropic(m.E, m.nu, D);
    const double big = *std::max_element(D, D + 36);
    for (int i = 0; i < 36; ++i) EXPECT_NEAR(C[i], D[i], rel * big) << "entry " << i;
    const std::string bin = mstest::gunzip((dir.path() / "cell_Micro_01.elas.bin").string());
    expectGidBinary(bin);
    EXPECT_EQ(count(bin, mesh), 1);
    EXPECT_EQ(count(bin, "Number Of Gauss Points: " + std::to_string(points)), 1);
    EXPECT_EQ(count(bin, "Matrix OnGaussPoints \"" + set + "\""), 12);
  }
  // The homogenised elastic matrix of the elastic homogenisation (record positions 58..93).
  void homogenise(double* C) {
    double row[100] = {};
    for (int k : {45, 46, 47, 48, 70, 71}) row[k - 1] = 1.0;
    double mae[3], vb4[213] = {};
    int flags[2];
    MODPS_HOMO(row, 0, 0.0, nullptr, nullptr, nullptr, nullptr, mae, vb4, flags, 6);
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) C[i + 6 * j] = vb4[57 + 6 * i + j];
  }
};

TEST_F(MicroCell, TwoByTwoByTwoCellNumbersOnlyItsSevenFreeNodes) {
  // 27 nodes, 8 corners, 12 slaves (3 edge lines of 3, 3 face pairs): 7 free
  // nodes that all lie in every element once slaves become masters.
  load(Cell{}, {Material{}});
  EXPECT_EQ(hom.NSLAVEM1, 12);
  EXPECT_EQ(hom.NEQM1, 21);
  STARTENDPARDISO_HOMO(1);
  EXPECT_EQ(hom.NNZ_PARD_MICRO, 21 * 21);
  EXPECT_EQ(hom.IA_PARD_MICRO(22), 442);
  // No element reaches a slave through the substituted connectivity.
  for (int s = 1; s <= hom.NSLAVEM1; ++s)
    for (long p = 1; p <= hom.CONNECTIVITYM1.extent(1); ++p)
      EXPECT_NE(hom.CONNECTIVITYM1(p, 2), hom.AUXSNMN(1, s));
}

TEST_F(MicroCell, HomogeneousCellAwayFromTheOriginFollowsTheMacroStrainExactly) {
  // A uniform strain is the exact periodic solution of a homogeneous cell:
  // u = E (x - x0) at every node, no fluctuation, stress D eps. The cell is
  // placed away from the origin and is not a cube.
  Cell c;
  c.nx = 3;
  c.ny = 2;
  c.nz = 2;
  c.lx = 1.5;
  c.ly = 0.75;
  c.lz = 1.0;
  c.ox = 5.0;
  c.oy = -3.0;
  c.oz = 2.0;
  const Material m{2000.0, 0.3};
  load(c, {m});
  const double eps[6] = {1e-3, -4e-4, 6e-4, 2e-4, -5e-4, 3e-4};
  double E[3][3] = {
      {eps[0], eps[2] / 2, eps[4] / 2}, {eps[2] / 2, eps[1], eps[5] / 2}, {eps[4] / 2, eps[5] / 2, eps[3]}};
  MicroRecords recs;
  double s[6], flag = 0;
  ASSERT_EQ(solve(eps, recs, s, flag), 1);
  EXPECT_EQ(flag, 1.0);
  // Lengths enter in single precision: 1e-7 relative covers them.
  for (int k = 0; k <= c.nz; ++k)
    for (int j = 0; j <= c.ny; ++j)
      for (int i = 0; i <= c.nx; ++i) {
        const int n = c.id(i, j, k);
        const double dx[3] = {c.x(i) - c.ox, c.y(j) - c.oy, c.z(k) - c.oz};
        for (int a = 0; a < 3; ++a) {
          const double want = E[a][0] * dx[0] + E[a][1] * dx[1] + E[a][2] * dx[2];
          EXPECT_NEAR(hom.TOTDISPLGDL(3 * (n - 1) + a + 1), want, 1e-7 * 2e-3)
              << "node " << n << " dir " << a;
        }
      }
  expectElasticStress(m, eps, s, 1e-6 * 2.0);
}

TEST_F(MicroCell, TetrahedralCellReadInAnyElementOrderIsExactUnderUniformStrain) {
  Cell c;
  c.tetra = true;
  std::string text = c.file();
  // Element entries in reverse order: each is stored under its own number.
  const std::size_t from = text.find("nodes\n") + 6, to = text.find("COORDINATES");
  auto entries = testsupport::splitLines(text.substr(from, to - from));
  std::string reversed;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) reversed += *it + "\n";
  text.replace(from, to - from, reversed);
  const Material m{1500.0, 0.2};
  mstest::setUpProgram({m});
  testsupport::writeFile("micro_01.dts", text);
  READMICRO();
  ASSERT_EQ(hom.NTETRAM1, 48);
  EXPECT_EQ(hom.NHEXAM1, 0);
  EXPECT_EQ(hom.ELEMTETRA(1), 48);
  EXPECT_EQ(hom.VARELEMM1(4, 48), 0);
  EXPECT_EQ(hom.VARELEMM1(4, 1), 4 * 47);

  const double eps[6] = {-3e-4, 8e-4, 2e-4, 1e-4, 6e-4, -7e-4};
  MicroRecords recs;
  double s[6], flag = 0;
  ASSERT_EQ(solve(eps, recs, s, flag), 1);
  // The one-point rule's weight is 1/6 in single precision: 3e-8 too large.
  expectElasticStress(m, eps, s, 5e-8 * 2.0);
  expectOwnMatrixAndMesh(m, 5e-8, "MESH \"TETRA4-G1\" dimension 3 ElemType Tetrahedra Nnode 4", 1,
                         "TETRA4-G1");
}

TEST_F(MicroCell, SerendipityHexahedraWith27PointsAreExactUnderUniformStrain) {
  Cell c;
  c.nnode = 20;
  c.ngaus = 27;
  c.ly = 0.5;
  const Material m{800.0, 0.35};
  load(c, {m});
  // 81 nodes: 27 corners and 54 mid-edge nodes of the half-step grid.
  EXPECT_EQ(hom.NPOINM1, 81);
  const double eps[6] = {5e-4, 2e-4, -6e-4, -1e-4, 3e-4, 4e-4};
  MicroRecords recs;
  double s[6], flag = 0;
  ASSERT_EQ(solve(eps, recs, s, flag), 1);
  expectElasticStress(m, eps, s, 1e-9);
  expectOwnMatrixAndMesh(m, 1e-7, "MESH \"HEXA20-G27\" dimension 3 ElemType Hexahedra Nnode 20", 27,
                         "HEXA20-G27");
}

TEST_F(MicroCell, ElasticHomogenisationOfAHomogeneousCellGivesItsOwnMatrixAndFiles) {
  Cell c;
  c.ox = -2.0;
  load(c, {Material{1000.0, 0.25}});
  double C[36], D[36];
  homogenise(C);
  mstest::isotropic(1000.0, 0.25, D);
  for (int i = 0; i < 36; ++i) EXPECT_NEAR(C[i], D[i], 1e-6) << "entry " << i;

  const auto mat = testsupport::splitLines(dir.read("cell_Micro_01.mat"));
  ASSERT_EQ(mat.size(), 20u);
  EXPECT_EQ(mat[0], " Resultados de las propiedades mec\xE1nicas del material homogeneizado");
  EXPECT_EQ(mat[2], "File Macro Name = cell    Micro Nro = 01");
  // Largest modulus 1000: four integer digits, fields of 8.
  EXPECT_EQ(mat[6], "Exx =  1000.00  Eyy =  1000.00  Ezz =  1000.00");
  EXPECT_EQ(mat[7], "Gxy =   400.00  Gxz =   400.00  Gyz =   400.00");
  EXPECT_EQ(mat[8], "Pxy =  0.2500  Pyx =  0.2500");
  // Row xx of the matrix, six fields of 8 with two blanks between.
  ASSERT_EQ(mat[14].size(), 6u * 8 + 5 * 2);
  for (int j = 0; j < 6; ++j) EXPECT_NEAR(std::stod(mat[14].substr(10 * j, 8)), D[6 * j], 0.005) << j;

  const std::string bin = mstest::gunzip((dir.path() / "cell_Micro_01.elas.bin").string());
  expectGidBinary(bin);
  EXPECT_EQ(count(bin, "MESH \"HEXA8-G8\" dimension 3 ElemType Hexahedra Nnode 8"), 1);
  EXPECT_EQ(count(bin, "GaussPoints \"HEXA8-G8\" ElemType Hexahedra"), 1);
  for (int step = 1; step <= 6; ++step) {
    const std::string s = std::to_string(step);
    EXPECT_EQ(count(bin, "Result \"DISPLA\" \"DISPLA\" " + s + " Vector OnNodes"), 1);
    EXPECT_EQ(
        count(bin, "Result \"STRAIN//TOTAL\" \"MECHANICAL\" " + s + " Matrix OnGaussPoints \"HEXA8-G8\""), 1);
    EXPECT_EQ(count(bin, "Result \"STRESSES\" \"MECHANICAL\" " + s + " Matrix OnGaussPoints \"HEXA8-G8\""),
              1);
  }
  EXPECT_EQ(count(bin, "DAMAGE"), 0);
}

TEST_F(MicroCell, LaminateGivesVoigtModuliAlongItsLayersAndReussAcross) {
  // Layers normal to z, half of each phase, no Poisson coupling: in-plane
  // normal and shear moduli average (Voigt), the ones across the layers
  // average their compliances (Reuss).
  Cell c;
  c.material = [](int, int, int k) { return k == 0 ? 1 : 2; };
  load(c, {Material{1000.0, 0.0}, Material{3000.0, 0.0}});
  double C[36];
  homogenise(C);
  const double voigtE = 2000.0, reussE = 1.0 / (0.5 / 1000.0 + 0.5 / 3000.0);
  const double voigtG = 1000.0, reussG = 1.0 / (0.5 / 500.0 + 0.5 / 1500.0);
  const struct {
    int i;
    double want;
  } diag[] = {{0, voigtE}, {1, voigtE}, {2, voigtG}, {3, reussE}, {4, reussG}, {5, reussG}};
  for (const auto& d : diag) EXPECT_NEAR(C[d.i + 6 * d.i], d.want, 1e-8 * d.want) << "component " << d.i;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      if (i != j) {
        EXPECT_NEAR(C[i + 6 * j], 0.0, 1e-8 * voigtE) << i << "," << j;
      }
}

TEST_F(MicroCell, EquilibriumCheckCases) {
  load(Cell{}, {Material{}});
  STARTENDPARDISO_HOMO(1);
  const int free = hom.IIPERMM1(1);
  const int c1 = 3 * (hom.VERTICALNODES[1] - 1) + 1, c2 = 3 * (hom.VERTICALNODES[7] - 1) + 1;
  const struct {
    const char* what;
    double corner1, corner7, freeForce, tol;
    bool converged;
  } cases[] = {
      {"nothing loaded, nothing out of balance (zero macro strain)", 0, 0, 0, 1e-8, true},
      {"nothing loaded but a free force", 0, 0, 1e-3, 1e-8, false},
      {"balanced reactions, small residual", 1, -1, 1e-12, 1e-8, true},
      {"balanced reactions, free force out of balance", 1, -1, 1.0, 1e-3, false},
      {"unbalanced reactions, no free force", 1, 0, 0, 1e-3, false},
      {"tolerance 0", 1, -1, 0, 0.0, false},
  };
  for (const auto& t : cases) {
    hom.INTFORCE.fill(0.0);
    hom.INTFORCE(c1) = t.corner1;
    hom.INTFORCE(c2) = t.corner7;
    hom.INTFORCE(free) = t.freeForce;
    ctl->TOLER = t.tol;
    int flag = 1;
    CONVER_HOMO(flag);
    EXPECT_EQ(flag, t.converged ? 2 : 1) << t.what;
    EXPECT_EQ(hom.B_PARD_MICRO(1), -t.freeForce) << t.what;
  }
}

TEST_F(MicroCell, MultiscaleLawAtZeroStrainReturnsZeroStressInOneMicroIteration) {
  load(Cell{}, {Material{}});
  cmod->IELEM = 1;
  cmod->IGAUS = 1;
  double strain[6] = {0, 0, 0, 0, 0, 0}, stress[6] = {1, 1, 1, 1, 1, 1}, flag = 0.0;
  int n = 6;
  double cell[3];
  MICROA(stress, strain, flag, n, cell);
  for (double s : stress) EXPECT_EQ(s, 0.0);
  EXPECT_EQ(flag, 1.0);
  EXPECT_EQ(hom.ITERMICRO, 1);
  // No point damaged: the point keeps no micro state.
  COMMIT_HOMO();
  EXPECT_EQ(hom.GAUSSMACRO(1).GAUSSMICRO.size(), 0u);
}

TEST(MicroDamage, EquivalentStressAndDamageOfTheLaw) {
  // E 1000, threshold 1, fracture energy per volume 0.001: A = 2.
  const double INTDAT[3] = {1.0, 0.001, 1000.0};
  const struct {
    double s[6];
    double tau, d;
  } cases[] = {
      {{1.5, 0, 0, 0, 0, 0}, 1.5, 0.754747},  // uniaxial: tau = |sigma|
      {{0, 0, 0, 2, 0, 0}, 2.0, 0.932332},
      {{4, 0, 0, 0, 0, 0}, 4.0, 0.999380},
      {{0, 0, 0.5, 0, 0, 0}, 0.5 * std::sqrt(3.0), 0.0},  // pure shear: sqrt(3) t, below threshold
      {{50, 50, 0, 50, 0, 0}, 0.0, 0.0},                  // hydrostatic: never damages
  };
  for (const auto& c : cases) {
    double s[6], v[3] = {1.0, 0.0, 1.0};
    std::copy(c.s, c.s + 6, s);
    DAMAGE01(s, 6, v, 3, INTDAT, 3);
    EXPECT_NEAR(v[1], c.d, 1e-6);
    EXPECT_NEAR(v[2], std::max(c.tau, 1.0), 1e-12);
    EXPECT_EQ(v[0], c.tau > 1.0 ? 0.0 : 1.0);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(s[i], (1 - c.d) * c.s[i], 1e-6 * 50);
  }
  // Fracture energy exactly the elastic energy at the threshold: the first
  // growth breaks the point at once.
  const double brittle[3] = {1.0, 0.0005, 1000.0};
  double s[6] = {1.01, 0, 0, 0, 0, 0}, v[3] = {1.0, 0.0, 1.0};
  DAMAGE01(s, 6, v, 3, brittle, 3);
  EXPECT_EQ(v[1], 1.0);
  EXPECT_EQ(s[0], 0.0);
}

TEST_F(MicroCell, DamagingCellKeepsOnlyItsAcceptedHistory) {
  // Homogeneous damaging cell under uniaxial strain e: every micro point sees
  // tau = 2 mu e, so the homogenised stress is (1 - d(tau)) (lambda + 2 mu) e
  // with d from the law's closed form; l = cube root of the point volume.
  Cell c;
  Material m{1000.0, 0.25, 4, 1.0, 0.001};
  load(c, {m});
  cmod->IELEM = 1;
  cmod->IGAUS = 1;
  const double lam = 400.0, mu = 400.0;
  const double lc = 0.25;  // element edge 0.5, point volume 0.25^3
  const double A = 1.0 / ((m.Gf / lc) * m.E / (m.ft * m.ft) - 0.5);
  auto damage = [&](double e) {
    const double tau = 2 * mu * e;
    return tau > m.ft ? 1.0 - (m.ft / tau) * std::exp(A * (1.0 - tau / m.ft)) : 0.0;
  };
  auto sxx = [&](double e, double d) { return (1.0 - d) * (lam + 2 * mu) * e; };
  auto eval = [&](double e, double& flag) {
    double strain[6] = {e, 0, 0, 0, 0, 0}, stress[6];
    int n = 6;
    double cell[3];
    MICROA(stress, strain, flag, n, cell);
    return stress[0];
  };
  const double over = 0.004, big = 0.002, small = 0.001;
  const double dBig = damage(big), dOver = damage(over);
  ASSERT_GT(dOver, dBig + 0.1);
  double flag = 1.0;
  // An overshooting iterate of an increment that is not accepted...
  EXPECT_NEAR(eval(over, flag), sxx(over, dOver), 1e-9);
  EXPECT_EQ(flag, 0.0);
  // ...leaves no trace on the next iterate.
  EXPECT_NEAR(eval(big, flag), sxx(big, dBig), 1e-9);
  COMMIT_HOMO();
  // Unloading keeps the accepted damage and scales the elastic stress.
  EXPECT_NEAR(eval(small, flag), sxx(small, dBig), 1e-9);
  EXPECT_EQ(flag, 1.0);
  COMMIT_HOMO();
  // A perturbed evaluation of the numerical tangent changes nothing either.
  cmod->PERTURB = 1;
  eval(over, flag);
  cmod->PERTURB = 0;
  COMMIT_HOMO();
  // Reloading to the old strain: no growth, the same stress.
  EXPECT_NEAR(eval(big, flag), sxx(big, dBig), 1e-9);
  EXPECT_EQ(flag, 1.0);
  // The accepted records hold the damage and the threshold reached.
  COMMIT_HOMO();
  const MicroRecords& r = hom.GAUSSMACRO(1).GAUSSMICRO;
  ASSERT_EQ(static_cast<int>(r.size()), hom.NGAUSM1);
  EXPECT_NEAR(r(1).REDATA(13), dBig, 1e-12);
  EXPECT_NEAR(r(1).REDATA(14), 2 * mu * big, 1e-9);
}

// The cell iterates on its secant system: a point whose damage grows takes
// several micro iterations, at most the increment card's iteration limit
// plus one; past it the run stops with the law's message.
TEST_F(MicroCell, MicroIterationsStopPastTheIncrementCardsLimit) {
  // A damaging matrix round a stiff elastic particle: the field is not
  // uniform, so the damage of each point settles over the iterations.
  Cell c;
  c.nx = c.ny = c.nz = 3;
  c.material = [](int i, int j, int k) { return i == 1 && j == 1 && k == 1 ? 2 : 1; };
  const Material matrix{1000.0, 0.25, 4, 1.0, 0.001}, particle{5000.0, 0.25};
  auto eval = [&](int limit) {
    load(c, {matrix, particle});
    cmod->IELEM = 1;
    cmod->IGAUS = 1;
    ctl->MITER = limit;
    double strain[6] = {0.004, 0, 0, 0, 0, 0}, stress[6], flag = 1.0;
    int n = 6;
    double cell[3];
    MICROA(stress, strain, flag, n, cell);
    return hom.ITERMICRO;
  };
  const int needed = eval(100);
  ASSERT_GT(needed, 1);
  EXPECT_EQ(eval(needed - 1), needed);
  try {
    eval(needed - 2);
    ADD_FAILURE() << "limit " << needed - 2 << " accepted";
  } catch (const rt::RunStop& s) {
    EXPECT_NE(s.status, 0);
    EXPECT_NE(s.message.find("se alcanza el maxiter en la micro y no converge"), std::string::npos)
        << s.message;
  }
}

TEST_F(MicroCell, DamageGrowsFromTheAcceptedStateInEveryMicroIteration) {
  // A point left at d = 0.9, r = 5 by an earlier micro iterate, accepted
  // undamaged; strain below the threshold (tau = 2 mu e = 0.8 < 1).
  mstest::setUpProgram({Material{1000.0, 0.25, 4, 1.0, 0.001}});
  SingleArrayRecord trial, accepted;
  trial.REDATA.allocate(14);
  trial.REDATA(13) = 0.9;
  trial.REDATA(14) = 5.0;
  const double e[6] = {0.001, 0, 0, 0, 0, 0};
  double s[6], flag = 0.0;
  EVALSTRESS(1, 1, 1, e, 6, "noelast", s, trial, 0.015625, flag, &accepted);
  EXPECT_NEAR(s[0], 1200.0 * 0.001, 1e-12);
  EXPECT_EQ(flag, 1.0);
  EXPECT_EQ(trial.REDATA(13), 0.0);
  EXPECT_EQ(trial.REDATA(14), 1.0);
  // Above the accepted threshold the damage is that of the strain alone.
  const double e2[6] = {0.002, 0, 0, 0, 0, 0};
  EVALSTRESS(1, 1, 1, e2, 6, "noelast", s, trial, 0.015625, flag, &accepted);
  const double A = 1.0 / (0.004 * 1000.0 - 0.5), d = 1.0 - (1.0 / 1.6) * std::exp(A * (1.0 - 1.6));
  EXPECT_NEAR(trial.REDATA(13), d, 1e-12);
  EXPECT_EQ(flag, 0.0);
}

TEST_F(MicroCell, ReaderRefusesCellsThatBreakThePeriodicRules) {
  const Cell c;
  const std::string good = c.file();
  auto replaceLine = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    const std::size_t p = s.find(from);
    EXPECT_NE(p, std::string::npos) << from;
    return s.replace(p, from.size(), to);
  };
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"element node beyond the nodes", replaceLine("1 1 8 8 1 2 5 4", "1 1 8 8 1 2 5 99")},
      {"corner listed twice", replaceLine("\n1 3 9 7 19 21 27 25\n", "\n1 3 9 7 19 21 27 1\n")},
      {"corners out of order", replaceLine("\n1 3 9 7 19 21 27 25\n", "\n3 1 9 7 19 21 27 25\n")},
      {"slave that is also a master", replaceLine("\n5 23 \n", "\n5 2 \n")},
  };
  for (const auto& t : cases) {
    mstest::setUpProgram({Material{}});
    testsupport::writeFile("micro_01.dts", t.text);
    try {
      READMICRO();
      ADD_FAILURE() << t.what << ": accepted";
    } catch (const rt::RunStop& s) {
      EXPECT_NE(s.status, 0) << t.what;
    }
  }
}

TEST_F(MicroCell, MultiscaleMaterialsAndElementsAreCheckedAtInput) {
  // Record of point g of element e: 8 (e - 1) + g, whatever the element's rule.
  EXPECT_EQ(microRecordIndex(1, 8), 8);
  EXPECT_EQ(microRecordIndex(2, 1), 9);
  EXPECT_EQ(microRecordIndex(3, 4), 20);
  const struct {
    int nnode, rule, law, imicro;
    bool refused;
  } cases[] = {
      {20, 3, 20, 1, true},   // 27 points
      {20, 2, 20, 1, false},  // 8
      {10, 3, 20, 1, false},  // a 10-node tetrahedron has 4 points whatever the rule
      {20, 3, 0, 0, false},   // not multiscale
      {8, 2, 20, 0, true},    // a law-20 material the header does not count as multiscale
      {8, 2, 0, 1, true},     // a counted multiscale material with another law
  };
  for (const auto& t : cases) {
    mstest::setUpProgram({Material{}});
    ctl->IMICRO = t.imicro;
    ctl->NMATC = 1;
    ctl->MLAYR = 1;
    mdl.VARELEM.allocate(7, 1);
    mdl.VARELEM(1, 1) = 1;
    mdl.VARELEM(5, 1) = t.nnode;
    mdl.VARELEM(6, 1) = t.rule;
    mdl.NULAY.allocate(1);
    mdl.NULAY(1) = 1;
    mdl.NUCOMF.allocate(1, 1);
    mdl.NUCOMF(1, 1) = 1;
    mdl.LCPRO.allocate(1, 1, 3);
    mdl.LCPRO(1, 1, 1) = 1;
    mdl.NTINT.allocate(1);
    mdl.NTINT(1) = t.law;
    bool refused = false;
    try {
      CHECKMICRO_V3D();
    } catch (const rt::RunStop&) {
      refused = true;
    }
    EXPECT_EQ(refused, t.refused) << t.nnode << " nodes, rule " << t.rule << ", law " << t.law;
  }
}

}  // namespace
