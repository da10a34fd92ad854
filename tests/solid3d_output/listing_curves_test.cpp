// Results listing, energy and damage lines, and history-curve files of the
// 3D program on a one-element model.
#include <cmath>
#include <cstdlib>

#include "model3d_fixture.h"
#include "runtime/stop.h"
#include "runtime/text.h"

namespace {

using namespace zelk;
using namespace zelk::testing3d;

class Listing3D : public Model3DTest {
 protected:
  void SetUp() override {
    Model3DTest::SetUp();
    build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {Elem{4, 1, {1, 2, 3, 4}}});
    rt::open(2, "run.mec.sal", {rt::Status::Replace});
    BASE5O_V3D(1);
  }
  std::vector<std::string> listing() {
    rt::close(2);
    return linesOf(slurp("run.mec.sal"));
  }
};

TEST_F(Listing3D, LevelThreeBlocksWithPrincipalValues) {
  mdl.NOUTP(1) = 0;
  mdl.NOUTP(2) = 3;
  ctl->IITER = 1;
  ctl->ICONV = 0;  // converged at the first iteration: level NOUTP(2)
  ctl->FACTA = 1.5;
  ctl->NFIXN = 1;
  mdl.NOFIX.allocate(1);
  mdl.NOFIX(1) = 1;
  mdl.TREACM.allocate(1, 3);
  mdl.TREACM(1, 1) = -100;
  mdl.TDISP(4, 1) = 1e-3;
  // Uniaxial stress 100 along x with the strains of nu = 0.3, E = 1e5.
  putRecord1(1, 1, 0, {100, 0, 0, 0, 0, 0}, {1e-3, -3e-4, 0, -3e-4, 0, 0}, {}, 0.5);
  OUTPUT_V3D(1);
  const std::string z = "  0.000000E+00";
  std::vector<std::string> want = {
      "          FACTOR DE CARGA TOTAL ACUMULADO =   1.50000",
      std::string(80, '_'),
      std::string(80, '\xAC'),
      "",
      "",
      "  DISPLACEMENTS",
      "    NODO      X-DESP.       Y-DESP.       Z-DESP.",
      "       1" + z + z + z,
      "       2  0.100000E-02" + z + z,
      "       3" + z + z + z,
      "       4" + z + z + z,
      "  REACTIONS",
      "    NODO     X-REAC.       Y-REAC.       Z-REAC.",
      "       1 -0.100000E+03" + z + z,
      " G.P.     XX-STRESS     YY-STRESS     XY-STRESS     ZZ-STRESS     XZ-STRESS     YZ-STRESS"
      "       P.S. 1        P.S. 2        P.S. 3        E.P.S.",
      "---> ELEMENT NO. =    1",
      "stress row",
      std::string(80, '.'),
      "0 G.P.         XX-STRAIN     YY-STRAIN     XY-STRAIN     ZZ-STRAIN     XZ-STRAIN     YZ-STRAIN"
      "       P.S. 1        P.S. 2        P.S. 3        DEFvol.",
      "0     ------> ELEMENT NO. =    1",
      " 1  0  0  0.100000E-02 -0.300000E-03" + z + " -0.300000E-03" + z + z +
          "  0.100000E-02 -0.300000E-03 -0.300000E-03  0.400000E-03",
      std::string(80, '.'),
      "0 G.P.      XX-STRAIP     YY-STRAIP     XY-STRAIP     ZZ-STRAIP     XZ-STRAIP     YZ-STRAIP"
      "       P.S. 1        P.S. 2        P.S. 3        DEFvolP.",
      "0     ------> ELEMENT NO. =    1",
      " 1  0  0" + z + z + z + z + z + z + z + z + z + z,
  };
  auto got = listing();
  ASSERT_EQ(got.size(), want.size());
  // Principal values of the uniaxial state: 100, 0, 0 within rounding of the
  // trigonometric formula.
  const std::string row = got[16];
  EXPECT_EQ(row.substr(0, 8 + 7 * 14), " 1  0  0  0.100000E+03" + z + z + z + z + z + "  0.100000E+03");
  EXPECT_NEAR(std::stod(row.substr(8 + 7 * 14, 14)), 0.0, 1e-12);
  EXPECT_NEAR(std::stod(row.substr(8 + 8 * 14, 14)), 0.0, 1e-12);
  EXPECT_EQ(row.substr(8 + 9 * 14), "  0.500000E+00");
  got[16] = "stress row";
  EXPECT_EQ(got, want);
}

// Strain rows hold engineering shears: the volume change is the sum of the
// normal strains alone, and the principal strains are those of the tensor
// (half the engineering shear). Simple shear g: principal +g/2, 0, -g/2 and
// no volume change. The plastic row (1..6)e-3: trace 7e-3, and the squares
// of the principal values sum to those of the tensor's entries,
// 1 + 4 + 16 + 2 (1.5^2 + 2.5^2 + 3^2) = 56 (e-6).
TEST_F(Listing3D, VolumeChangeAndPrincipalStrainsOfTheStrainTensor) {
  mdl.NOUTP(1) = 3;
  ctl->IITER = 1;
  ctl->ICONV = 0;
  mdl.NOUTP(2) = 3;
  const double g = 2e-3;
  putRecord1(1, 1, 0, {}, {0, 0, g, 0, 0, 0}, {1e-3, 2e-3, 3e-3, 4e-3, 5e-3, 6e-3});
  OUTPUT_V3D(1);
  const auto got = listing();
  const auto field = [](const std::string& row, int k) { return std::stod(row.substr(8 + 14 * k, 14)); };
  std::vector<std::string> rows;
  for (std::size_t i = 0; i + 1 < got.size(); ++i)
    if (got[i] == "0     ------> ELEMENT NO. =    1") rows.push_back(got[i + 1]);
  ASSERT_EQ(rows.size(), 2u);
  const double tol = 1e-9;  // printed to six digits of values near 1e-3
  EXPECT_NEAR(field(rows[0], 6), g / 2, tol);
  EXPECT_NEAR(field(rows[0], 7), 0.0, tol);
  EXPECT_NEAR(field(rows[0], 8), -g / 2, tol);
  EXPECT_EQ(field(rows[0], 9), 0.0);
  const double p1 = field(rows[1], 6), p2 = field(rows[1], 7), p3 = field(rows[1], 8);
  EXPECT_NEAR(p1 + p2 + p3, 7e-3, 3 * tol);
  EXPECT_NEAR(p1 * p1 + p2 * p2 + p3 * p3, 56e-6, 1e-9);  // 2 |p| times the print rounding, thrice
  EXPECT_NEAR(field(rows[1], 9), 7e-3, tol);
}

TEST_F(Listing3D, LevelZeroAndTheFirstUnconvergedIteration) {
  mdl.NOUTP(1) = 0;
  mdl.NOUTP(2) = 3;
  ctl->IITER = 1;
  ctl->ICONV = 1;  // first iteration not converged: level NOUTP(1) = 0
  OUTPUT_V3D(2);
  EXPECT_EQ(listing().size(), 5u);
}

TEST_F(Listing3D, DynamicLevelOneAndTheCyclicFilter) {
  mdl.NOUTP(2) = 1;
  ctl->IITER = 2;
  ctl->IDINA = 1;
  mdl.TDISP(4, 2) = 0.5;     // node 2: x velocity
  mdl.TDISP(12, 3) = -9.81;  // node 4: z acceleration
  // A cyclic run driven by its tables lists only the flagged increments.
  ctl->ICYCL = 1;
  out3d.ITABSW = 0;
  mdl.FLEC.allocate(5000, 3);
  ctl->IINCS = 3;
  OUTPUT_V3D(1);
  mdl.FLEC(3, 3) = 1.0;
  OUTPUT_V3D(1);
  const std::string z = "  0.000000E+00";
  auto got = listing();
  ASSERT_EQ(got.size(), 5u + 6 + 6);
  EXPECT_EQ(got[11], "  VELOCIDAD Y ACELERACION");
  EXPECT_EQ(got[12],
            "    NODO     X-VELO        Y-VELO        Z-VELO        X-ACEL        Y-ACEL        Z-ACEL");
  EXPECT_EQ(got[14], "       2       0.500000E+00" + z + z + z + z + z);
  EXPECT_EQ(got[16], "       4     " + z + z + z + z + z + " -0.981000E+01");
}

TEST_F(Listing3D, EnergyBalanceAndDamageLines) {
  ctl->DTIME = 0.5;
  ctl->NTYPE = 6;
  for (int e = 1; e <= 12; ++e) elm->TLOAD(e) = 1.0;
  BASE5I_V3D(1);
  for (int q = 1; q <= 12; ++q) mdl.TDISP(q, 2) = 2.0;
  MENERG_V3D();  // P_in = 12 * 1 * 2 = 24, E_in = 0.5 dt (24 + 0) = 6
  MENERG_V3D();  // E_in = 6 + 0.5 dt (24 + 24) = 18
  EXPECT_DOUBLE_EQ(out3d.POTINT, 24.0);
  EXPECT_DOUBLE_EQ(out3d.ENEINT, 18.0);
  out3d.DAMGLOB = 0.25;
  out3d.DISGLOB = 1234.5;
  DAMAGE_V3D();
  auto l = listing();
  ASSERT_EQ(l.size(), 2u * 9 + 3);
  EXPECT_EQ(l[0], std::string(72, '-'));
  EXPECT_EQ(l[5], " Pot. introducida           :    0.240000E+02");
  EXPECT_EQ(l[15], " Energ. introducida         :    0.180000E+02");
  EXPECT_EQ(l[18], "********  DANO GLOBAL -medida energetica-:         0.250000E+00  ********");
  EXPECT_EQ(l[19], "********  DISIPACI\xD3N GLOBAL -medida energetica-:   0.123450E+04  ********");
  EXPECT_EQ(l[20], "");
}

// The balance only observes the accepted state: forming the element
// matrices for it must not reset a damage threshold that grew in the
// increment (the initial-damage set-up of a first increment), nor change the
// element records the next increment starts from.
TEST_F(Listing3D, EnergyBalanceLeavesTheAcceptedStateAlone) {
  ctl->DTIME = 0.5;
  ctl->IELMF = 1;  // initial damage on the first iteration of a first increment
  ctl->IINCS = 1;
  ctl->IITER = 1;
  mdl.NTINT.allocate(1);
  mdl.NTINT(1) = 4;
  mdl.PROPS.allocate(1, 100);
  mdl.PROPS(1, 1) = 1.0;   // E
  mdl.PROPS(1, 30) = 1.0;  // strength
  mdl.PROPS(1, 31) = 1.0;
  mdl.PROPS(1, 51) = 1.0;   // linear softening
  mdl.PROPS(1, 54) = 10.0;  // fracture energy
  const int rec = db3d.POINT_12(mdl.LOCMA(1, 1, 1) + 1, 1, 1);
  db3d.BAS2_V3D(6, rec) = 0.5;  // initial damage
  db3d.BAS2_V3D(8, rec) = 5.0;  // threshold reached in the increment
  for (int e = 1; e <= 12; ++e) elm->ELOAD(e, 1) = 0.25 * e;
  BASE5I_V3D(1);
  const auto bas2 = db3d.BAS2_V3D;
  const auto bas5 = db3d.VBAS5;
  MENERG_V3D();
  for (int i = 1; i <= bas2.extent(1); ++i)
    for (int r = 1; r <= bas2.extent(2); ++r) EXPECT_EQ(db3d.BAS2_V3D(i, r), bas2(i, r)) << i << " " << r;
  for (int i = 1; i <= bas5.extent(1); ++i) EXPECT_EQ(db3d.VBAS5(i, 1), bas5(i, 1)) << i;
}

class Curves3D : public Listing3D {
 protected:
  void defineCurve(int i, const std::string& title, const std::string& a, std::vector<int> ka,
                   const std::string& b, std::vector<int> kb) {
    mdl.CURVA(i, 1) = rt::fpad(title, 64);
    mdl.CURVA(i, 2) = rt::fpad(a, 64);
    mdl.CURVA(i, 3) = rt::fpad(b, 64);
    for (int j = 0; j < 6; ++j) {
      mdl.KDATS(i, 1 + j) = j < static_cast<int>(ka.size()) ? ka[j] : 0;
      mdl.KDATS(i, 7 + j) = j < static_cast<int>(kb.size()) ? kb[j] : 0;
    }
  }
  void SetUp() override {
    Listing3D::SetUp();
    ctl->FILES[21] = rt::fpad("run.dts", 64);
    ctl->NBASE = 3;
    ctl->ICOUP = 1;
    ctl->NCURV = 2;
    mdl.CURVA.allocate(3, 3);
    mdl.KDATS.allocate(2, 12);
    defineCurve(1, "Desplazamiento del nudo 2", "X DISPL node 2 x", {2, 1, 1}, "Y STRES von Mises",
                {1, 1, 0, 0, 0, 3});
    defineCurve(2, "temperatura", "X IINCS", {}, "Y TEMPE", {1});
    putRecord1(1, 1, 0, {0, 0, 5, 0, 0, 0});  // pure shear 5: von Mises 5 sqrt(3)
  }
};

TEST_F(Curves3D, HeaderOnceThenOneLinePerIncrement) {
  mdl.TDISP(4, 1) = 1234.5;
  OUTCU_V3D();
  mdl.TDISP(4, 1) = -0.001;
  OUTCU_V3D();
  // A value beyond 1e99 keeps the letter of its exponent and reads back.
  mdl.TDISP(4, 1) = -1.4772452e99;
  OUTCU_V3D();
  auto l = linesOf(slurp("run.AA"));
  std::vector<std::string> want = {
      "#Desplazamiento d",
      "#X DISPL node 2 x      2   1   1   0   0   0",
      "#Y STRES von Mise      1   1   0   0   0   3",
      "      0.00000000E+00      0.00000000E+00",
      "      0.12345000E+04      0.86602540E+01",
      "     -0.10000000E-02      0.86602540E+01",
      "    -0.14772452E+100      0.86602540E+01",
  };
  EXPECT_EQ(l, want);
  ASSERT_EQ(l.size(), want.size());
  EXPECT_EQ(std::strtod(l.back().substr(0, 20).c_str(), nullptr), -1.4772452e99);
  // A curve with a temperature axis gets its file and nothing in it.
  EXPECT_TRUE(std::filesystem::exists("run.AB"));
  EXPECT_EQ(slurp("run.AB"), "");
  EXPECT_EQ(curveFileName("b", 25), "b.AY");
  EXPECT_EQ(curveFileName("b", 26), "b.BA");
}

TEST_F(Curves3D, ExtractionRules) {
  double v, x, y;
  // Uniaxial stress: von Mises |s|; both descriptors "X": the second wins.
  putRecord1(1, 1, 0, {-7, 0, 0, 0, 0, 0});
  defineCurve(1, "t", "X STRES", {1, 1, 0, 0, 0, 3}, "X STRES", {1, 1, 1, 0, 0, 3});
  x = y = 0;
  v = 0;
  BUSCUR_V3D(v, x, y, 1, 2);
  EXPECT_DOUBLE_EQ(x, 7.0);
  v = 0;
  BUSCUR_V3D(v, x, y, 1, 3);
  EXPECT_DOUBLE_EQ(x, -7.0);
  EXPECT_EQ(y, 0.0);
  // The abscissa "IINCS" is the analysis time, or the cycle counter once it runs.
  ctl->TREAL = 2.5;
  defineCurve(1, "t", "X IINCS", {}, "Y IINCS", {});
  v = 0;
  BUSCUR_V3D(v, x, y, 1, 2);
  EXPECT_EQ(x, 2.5);
  ctl->CYCLE = 3;
  v = 0;
  BUSCUR_V3D(v, x, y, 1, 3);
  EXPECT_EQ(y, 3.0);
}

TEST_F(Curves3D, ReactionsOfNodesNotRestrainedAndIndicesOutOfRangeStopTheRun) {
  ctl->NFIXN = 0;
  mdl.NOFIX.allocate(1);
  mdl.TREACM.allocate(1, 3);
  double v = 0, x = 0, y = 0;
  defineCurve(1, "t", "X TREAC", {3, 1}, "Y IINCS", {});
  try {
    BUSCUR_V3D(v, x, y, 1, 2);
    FAIL() << "no stop";
  } catch (const rt::RunStop& s) {
    EXPECT_NE(s.status, 0);
  }
  rt::resetChannels();
  rt::open(2, "run.mec.sal", {rt::Status::Replace});
  defineCurve(1, "t", "X DISPL", {99, 1, 1}, "Y IINCS", {});
  try {
    BUSCUR_V3D(v, x, y, 1, 2);
    FAIL() << "no stop";
  } catch (const rt::RunStop& s) {
    EXPECT_NE(s.status, 0);
  }
  rt::resetChannels();
  std::string sal = slurp("run.mec.sal");
  EXPECT_NE(sal.find("LPNTN"), std::string::npos);
}

}  // namespace
