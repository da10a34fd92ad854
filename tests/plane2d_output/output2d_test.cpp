// Result output of the plane program against closed forms and hand-filled
// Gauss-point records: current-configuration measures, principal strains,
// the GiD files of a mesh of two element kinds, the energy powers, the
// results listing and the history curves.
#include "plane2d/output/output2d.h"

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "plane2d/driver/database2d.h"
#include "runtime/format.h"
#include "support/plane2d_fixture.h"

namespace zelk::test2d {
namespace {

constexpr double kPi = std::numbers::pi;

// 3 x 3 products for the closed forms (row-major).
using M3 = std::array<double, 9>;
M3 mul(const M3& a, const M3& b) {
  M3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[3 * i + j] += a[3 * i + k] * b[3 * k + j];
  return r;
}
M3 tr(const M3& a) {
  M3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[3 * i + j] = a[3 * j + i];
  return r;
}

TEST(PlaneMeasures, CauchyAndAlmansiMatchTheirDefinitions) {
  // F: stretch, shear and hoop stretch together; Green strain E = (F^T F - I)/2
  // must go to the Almansi strain e = (I - F^-T F^-1)/2, and S to J^-1 F S F^T.
  const M3 F = {1.2, 0.3, 0.0, -0.1, 0.9, 0.0, 0.0, 0.0, 1.05};
  const double J = 1.05 * (1.2 * 0.9 + 0.03);
  const M3 C = mul(tr(F), F);
  double E[4] = {0.5 * (C[0] - 1), 0.5 * (C[4] - 1), C[1], 0.5 * (C[8] - 1)};
  pullBackStrain2D(E, tr(F).data());
  const M3 B = mul(F, tr(F));  // e = (I - B^-1)/2
  const double det = B[0] * B[4] - B[1] * B[3];
  const double e[4] = {0.5 * (1 - B[4] / det), 0.5 * (1 - B[0] / det), B[1] / det, 0.5 * (1 - 1 / B[8])};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(E[k], e[k], 1e-14) << k;

  // Rigid rotation by 30 degrees of a uniaxial S along x: sigma is the
  // rotated tensor, J = 1.
  const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
  const M3 R = {c, -s, 0, s, c, 0, 0, 0, 1};
  double S[4] = {100.0, 0.0, 0.0, 5.0};
  pushForwardStress2D(S, tr(R).data(), 1.0);
  EXPECT_NEAR(S[0], 100 * c * c, 1e-12);
  EXPECT_NEAR(S[1], 100 * s * s, 1e-12);
  EXPECT_NEAR(S[2], 100 * s * c, 1e-12);
  EXPECT_NEAR(S[3], 5.0, 1e-12);

  // Uniaxial stretch lambda: sigma_xx = lambda S_xx, e_xx = E_xx / lambda^2.
  const double lam = 1.5;
  const M3 U = {lam, 0, 0, 0, 1, 0, 0, 0, 1};
  double S2[4] = {10.0, 0, 0, 0}, E2[4] = {0.5 * (lam * lam - 1), 0, 0, 0};
  pushForwardStress2D(S2, U.data(), lam);  // diagonal: either storage order
  pullBackStrain2D(E2, U.data());
  EXPECT_NEAR(S2[0], lam * 10.0, 1e-12);
  EXPECT_NEAR(E2[0], 0.5 * (lam * lam - 1) / (lam * lam), 1e-14);
  (void)J;
}

TEST(PlaneMeasures, PrincipalStrainsUseTheTensorShear) {
  // A uniaxial strain eps along a direction theta seen in x, y axes:
  // exx = eps c^2, eyy = eps s^2, g_xy = 2 eps s c. Its principal strains
  // are eps and 0 along theta, its volume change eps.
  struct Case {
    double eps, thetaDeg;
  };
  for (const Case& k : {Case{1e-3, 30.0}, Case{-2e-3, 60.0}, Case{5e-4, 0.0}}) {
    SCOPED_TRACE(k.thetaDeg);
    const double t = k.thetaDeg * kPi / 180, c = std::cos(t), s = std::sin(t);
    const double E[4] = {k.eps * c * c, k.eps * s * s, 2 * k.eps * s * c, 0.0};
    double e1 = 0, e2 = 0, a = 0;
    principalStrain2D(E, e1, e2, a);
    EXPECT_NEAR(std::max(e1, e2), std::max(k.eps, 0.0), 1e-15);
    EXPECT_NEAR(std::min(e1, e2), std::min(k.eps, 0.0), 1e-15);
    // The major direction is theta for a stretch, theta + 90 for a shortening.
    EXPECT_NEAR(std::fmod(a + 360.0, 180.0), std::fmod(k.thetaDeg + (k.eps > 0 ? 0 : 90) + 360.0, 180.0),
                1e-9);
    EXPECT_NEAR(volumetricStrain2D(E, 4), k.eps, 1e-15);
  }
  // Pure shear: +-g/2 at 45 degrees, no volume change.
  const double G[4] = {0.0, 0.0, 2e-3, 0.0};
  double e1 = 0, e2 = 0, a = 0;
  principalStrain2D(G, e1, e2, a);
  EXPECT_NEAR(e1, 1e-3, 1e-15);
  EXPECT_NEAR(e2, -1e-3, 1e-15);
  EXPECT_NEAR(a, 45.0, 1e-7);
  EXPECT_EQ(volumetricStrain2D(G, 4), 0.0);
}

// v . M a and v . C v of an element, C once whatever its composite's
// layers and laws: the Newmark loads apply it so.
TEST(PlaneEnergy, ElementPowersAreVelocityTimesMassTimesAccelerationAndVelocityTimesDampingTimesVelocity) {
  resetPlaneState();
  const int n = 4;
  elm->EMASA.allocate(n, n), elm->EDAMP.allocate(n, n), elm->EDISP.allocate(n, 3);
  elm->EMASA.fill(0.0), elm->EDAMP.fill(0.0);
  const double v[n] = {1.0, -2.0, 0.5, 3.0}, acc[n] = {0.1, 0.2, -0.3, 0.4};
  for (int i = 1; i <= n; ++i) {
    elm->EMASA(i, i) = 2.0;
    elm->EDAMP(i, i) = 0.25;
    elm->EDISP(i, 2) = v[i - 1], elm->EDISP(i, 3) = acc[i - 1];
  }
  // A coupling term of the damping: 2 C12 v1 v2.
  elm->EDAMP(1, 2) = elm->EDAMP(2, 1) = 0.1;
  double vv = 0, va = 0;
  for (int i = 0; i < n; ++i) vv += v[i] * v[i], va += v[i] * acc[i];
  double pcin = 1.0, pdis = 1.0;  // added to
  elementPowers2D(n, pcin, pdis);
  EXPECT_NEAR(pcin, 1.0 + 2.0 * va, 1e-14);
  EXPECT_NEAR(pdis, 1.0 + 0.25 * vv + 2 * 0.1 * v[0] * v[1], 1e-14);
  resetPlaneState();
}

// The two-element model with element 2 turned into a one-point triangle
// (nodes 2 3 6), read and given hand-filled Gauss-point records.
class PlaneOutput : public Plane2D {
 protected:
  void readMixed() {
    std::string model = twoQuadModel();
    const std::string q = "2 2 0 0.25 3 1 4 2 1\n   2 3 6 5\n", t = "2 2 0 0.25 3 1 3 1 4\n   2 3 6\n";
    model.replace(model.find(q), q.size(), t);
    begin(model, {6, 2, 2, 2, 1});
    ctl->FILES[10] = rt::fpad("model.post.msh", 64);
    ctl->FILES[11] = rt::fpad("model.post.res", 64);
    ASSERT_EQ(read(), 0) << message() << listing().substr(listing().find("AN ERROR"), 600);
    mdl.ACTIV.fill(1);
    mdl.NOUTP.fill(0);
    mdl.TDISP.fill(0.0);
  }
  // Point (i, j) of element e, own record, both states.
  void setRecord(int e, int i, int j, const std::vector<std::pair<int, double>>& entries) {
    db2d.VB1_V2D.fill(0.0);
    for (auto [k, v] : entries) db2d.VB1_V2D(k) = v;
    for (int s = 1; s <= 2; ++s) BASE1_V2D(e, i, j, 0, s, 1);
  }
  std::vector<std::string> linesOf(const std::string& file) {
    rt::flushAll();
    std::istringstream in(readFile(file));
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
};

std::size_t indexOf(const std::vector<std::string>& v, const std::string& s, std::size_t from = 0) {
  for (std::size_t i = from; i < v.size(); ++i)
    if (v[i].find(s) != std::string::npos) return i;
  return v.size();
}

// Natural points of the unit squares of twoQuadModel (element 1 over
// 0 < x < 1, element 2 over 1 < x < 2): x = x0 + (1 + S) / 2,
// y = (1 + T) / 2; the table numbers every element's 2 x 2 points on.
TEST_F(PlaneOutput, GaussPointCoordinatesOfTheBilinearMap) {
  begin(twoQuadModel(), {6, 2, 2, 2, 1});
  ASSERT_EQ(read(), 0) << message();
  BASE5O_V2D(2);
  double xy[2], table[72] = {};
  GAUSPC_V2D(-0.5, 0.25, xy);
  EXPECT_NEAR(xy[0], 1.25, 1e-15);
  EXPECT_NEAR(xy[1], 0.625, 1e-15);
  GAUSPO_V2D(0.5, -1.0, 3, table);
  EXPECT_NEAR(table[4], 1.75, 1e-15);
  EXPECT_NEAR(table[5], 0.0, 1e-15);

  GAUSPOST_V2D();
  const std::vector<std::string> l = linesOf("fort.28");
  ASSERT_EQ(l.size(), 9u);
  EXPECT_EQ(l[0], "PUNTOS DE GAUSS       0       4       0       0       0");
  const double g = 0.5 / std::sqrt(3.0), digit = 1e-7;  // the eighth printed digit of values up to 2
  for (int p = 1; p <= 8; ++p) {
    const int e = (p - 1) / 4, i = ((p - 1) % 4) / 2, j = (p - 1) % 2;  // the first coordinate outer
    EXPECT_EQ(std::stoi(l[p].substr(0, 5)), p);
    EXPECT_NEAR(std::stod(l[p].substr(5, 15)), e + 0.5 + (i == 0 ? -g : g), digit) << "point " << p;
    EXPECT_NEAR(std::stod(l[p].substr(20, 15)), 0.5 + (j == 0 ? -g : g), digit) << "point " << p;
  }

  // The node list alone, signs kept; the element in hand stays as it was.
  db2d.VBAS5(c2d.KLNODS + 2, 2) = -3.0;
  ctl->NTYPE = 99;
  READNODE_V2D(2);
  EXPECT_EQ(ctl->NTYPE, 99);
  EXPECT_EQ(elm->LNODS(1), mdl.LPNTN(2));
  EXPECT_EQ(elm->LNODS(2), -mdl.LPNTN(3));
  EXPECT_EQ(elm->LNODS(4), mdl.LPNTN(5));
  for (int k = 1; k <= ctl->LREC5; ++k) EXPECT_EQ(db2d.VB5(k), db2d.VBAS5(k, 2));
}

TEST_F(PlaneOutput, MixedMeshWritesOneBlockPerElementKind) {
  readMixed();
  GEOPOST_V2D();
  const auto msh = linesOf("model.post.msh");
  EXPECT_EQ(msh[0], "MESH TRIA3 dimension            2 Elemtype Triangle Nnode            3");
  EXPECT_EQ(msh[2], "        1    0.000000    0.000000");
  std::size_t tri = indexOf(msh, "\"TRI3\""), quad = indexOf(msh, "\"CUA4\"");
  ASSERT_LT(tri, quad);
  EXPECT_EQ(msh[tri + 4], "        2        2        3        6        2");
  EXPECT_EQ(msh[quad + 4], "        1        1        2        5        4        1");

  // Stress xx of element 1 at (i, j) is 10 i + j; of the triangle 99.
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) setRecord(1, i, j, {{1, 10.0 * i + j}, {7, 2e-3}});
  setRecord(2, 1, 1, {{1, 99.0}, {7, 2e-3}});
  ctl->IPOSTF = 5, ctl->TREAL = 0.5, ctl->IINCS = 1;
  POSPRO_V2D(1);
  const auto res = linesOf("model.post.res");
  // Sets in table order: the triangle's before the quadrilateral's.
  const std::size_t g1 = indexOf(res, "GaussPoints \"G1T3\" Elemtype Triangle \"TRI3\"");
  const std::size_t g4 = indexOf(res, "GaussPoints \"G4C4\" Elemtype Quadrilateral \"CUA4\"");
  ASSERT_LT(g1, g4);
  ASSERT_LT(g4, res.size());
  EXPECT_EQ(res[g4 + 1], "Number of Gauss Points: 4");

  // Result name, A16 analysis name, F12.6 step, kind, location, set: the
  // four stress components are a plane-deformation matrix, the principal
  // values (two and an angle) a vector.
  auto head = [](const char* result, const char* name, const char* set, const char* kind) {
    return std::string("Result ") + result + " " + rt::fpad(name, 16) + " " + rt::fmtF(0.5, 12, 6) + " " +
           kind + " OnGaussPoints " + set;
  };
  const char* matrix = "PlainDeformationMatrix";
  const std::size_t sT = indexOf(res, head("\"STRESSES\"", "STRESSES-00", "\"G1T3\"", matrix));
  const std::size_t sQ = indexOf(res, head("\"STRESSES\"", "STRESSES-00", "\"G4C4\"", matrix));
  ASSERT_LT(sT, res.size());
  ASSERT_LT(sQ, res.size());
  EXPECT_EQ(res[sT + 1], "ComponentNames \"Sxx\" \"Syy\" \"Sxy\" \"Szz\"");
  EXPECT_EQ(res[sT + 3], rt::fmtI(2, 9) + rt::fmtE(99.0, 27, 15) + rt::fmtE(0.0, 27, 15) +
                             rt::fmtE(0.0, 27, 15) + rt::fmtE(0.0, 27, 15));
  EXPECT_EQ(res[sT + 4], " End Values");
  // GiD's order of a 2 x 2 rule: (1,1), (2,1), (2,2), (1,2).
  const double expect[4] = {11, 21, 22, 12};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(res[sQ + 3 + k].substr(9, 27), rt::fmtE(expect[k], 27, 15)) << k;
  EXPECT_EQ(res[sQ + 3].substr(0, 9), rt::fmtI(1, 9));
  EXPECT_EQ(res[sQ + 7], " End Values");

  // Principal strains of a pure shear g = 2e-3 (entry 7): +-1e-3 at 45 degrees.
  const std::size_t pQ = indexOf(res, head("\"STRAINS_PR\"", "STRAINS-00", "\"G4C4\"", "Vector"));
  ASSERT_LT(pQ, res.size());
  EXPECT_EQ(res[pQ + 3], rt::fmtI(1, 9) + rt::fmtE(1e-3, 25, 15) + rt::fmtE(-1e-3, 25, 15) +
                             rt::fmtE(180.0 * 0.7853981635 / kPi, 25, 15));
  // Displacement block: one line per node, two values.
  const std::size_t d = indexOf(res, "DISPLACEMENTS");
  EXPECT_EQ(res[d + 3].size(), 41u);
}

TEST_F(PlaneOutput, ListingPrintsPrincipalAndVolumetricStrains) {
  readMixed();
  ctl->NFIXN = 0, ctl->NCURV = 0;
  mdl.NOUTP(2) = 3, ctl->IITER = 2;
  // Element 1, point (1,1): strains exx = 1e-3, eyy = -1e-3, g = 2e-3, ezz = 5e-4.
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) setRecord(1, i, j, {{5, 1e-3}, {6, -1e-3}, {7, 2e-3}, {8, 5e-4}});
  setRecord(2, 1, 1, {});
  OUTPUT_V2D(1);
  const auto l = linesOf("listing.sal");
  const std::size_t h = indexOf(l, "XX-STRAIN");
  ASSERT_LT(h, l.size());
  const std::size_t g = indexOf(l, "------> ELEMENT NO. =    1", h);
  // Principal strains (1e-3 +- sqrt(1e-6 + 1e-6)) / ... : tensor shear 1e-3.
  const double r = std::sqrt(1e-6 + 1e-6);
  std::vector<double> v = {1e-3, -1e-3, 2e-3, 5e-4, r, -r, 22.5, 5e-4};
  std::string want = rt::fmtI(1, 5) + " " + rt::fmtI(0, 2) + " " + rt::fmtI(0, 2) + "  ";
  for (double x : v) want += rt::fmtE(x, 14, 6);
  EXPECT_EQ(l[g + 1], want);
}

TEST_F(PlaneOutput, CurveFilesGetHeaderThenRecords) {
  readMixed();
  // Curve 1: X-DISPL node 5 DOF 2 column 1 against Y-FORCE; curve 2: X-IINCS
  // against Y-TREAC of node 1.
  BASE6O_V2D(mdl.LPNTN(5));
  mdl.TDISP(c2d.LEQNOD, 1) = 1.5;
  ctl->NFIXN = 1;
  mdl.NOFIX.allocate(1), mdl.TREACM.allocate(1, 3);
  mdl.NOFIX(1) = 1, mdl.TREACM(1, 1) = -0.25;
  ctl->TREAL = 2.0, c2d.DAMAGI = 0.125, out2d.DAMFOR = 0.5;
  ctl->NOUT2 = 0, ctl->ICOUP = 1;  // a fresh plane run
  OUTCU_V2D();
  OUTCU_V2D();
  const auto aa = linesOf("model.AA");
  ASSERT_EQ(aa.size(), 8u);
  EXPECT_EQ(aa[0], "#    1 (2E20.8)");
  EXPECT_EQ(aa[1], "#    1    0");
  EXPECT_EQ(aa[2], "#DISPLACEMENT LON");
  EXPECT_EQ(aa[5], "      0.00000000E+00      0.00000000E+00");
  EXPECT_EQ(aa[6].substr(0, 20), "      0.15000000E+01");
  const auto ab = linesOf("model.AB");
  EXPECT_EQ(ab.back(), "      0.20000000E+01     -0.25000000E+00");
  const auto ac = linesOf("model.AC");
  ASSERT_EQ(ac.size(), 2u);
  EXPECT_EQ(ac[0], "      0.20000000E+01      0.12500000E+00      0.50000000E+00");

  // A reaction curve of a node that is not restrained ends the run.
  mdl.NOFIX(1) = 2;
  std::string msg;
  EXPECT_NE(runEnds([] { OUTCU_V2D(); }, &msg), 0);
  EXPECT_NE(listing().find("ERROR EN BUSCUR: NO ENCUENTRO IPOIN ="), std::string::npos);
}

TEST_F(PlaneOutput, GaussPointNumbersToIndexPairs) {
  readMixed();
  // Quadrilaterals count the first index fastest, triangles use one index.
  struct Case {
    int elem, point, i, j;
  };
  for (const Case& c :
       {Case{1, 1, 1, 1}, Case{1, 2, 2, 1}, Case{1, 3, 1, 2}, Case{1, 4, 2, 2}, Case{2, 1, 1, 1}}) {
    int i = 0, j = 0;
    NUMGAU(c.elem, c.point, i, j);
    EXPECT_EQ(std::make_pair(i, j), std::make_pair(c.i, c.j)) << c.elem << " " << c.point;
  }
}

TEST_F(PlaneOutput, RestoredResultFileGoesOnFromTheSavedStep) {
  readMixed();
  GEOPOST_V2D();
  ctl->IPOSTF = 2, ctl->TREAL = 1.0, ctl->IINCS = 1;
  POSPRO_V2D(1);
  std::int32_t mode = -1;
  double length = -1.0;
  planeGidResumePoint(mode, length);
  const std::string saved = readFile("model.post.res");
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(length, static_cast<double>(saved.size()));
  // Steps after the save are lost with the run; the restore cuts them off.
  ctl->TREAL = 2.0;
  POSPRO_V2D(1);
  rt::close(kRes2DUnit);
  REOPENPOST_V2D(mode, length);
  ctl->TREAL = 3.0;
  POSPRO_V2D(1);
  const auto res = linesOf("model.post.res");
  EXPECT_EQ(readFile("model.post.res").substr(0, saved.size()), saved);
  int steps = 0;
  for (const auto& l : res) steps += l.find("\"DISPLACEMENTS\"") != std::string::npos;
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(indexOf(res, " 2.0000"), res.size());
}

TEST_F(PlaneOutput, StaticEnergyBlockAndForceMeasureOfDamage) {
  readMixed();
  mdl.TDISP.fill(0.0);
  // Element loads R and internal forces 0.75 R: the force measure is 0.25.
  for (int e = 1; e <= 2; ++e) {
    BASE5O_V2D(e);
    for (int r = 1; r <= ctl->NEVAB; ++r) elm->TLOAD(r) = r + e, elm->ELOAD(r, 2) = 0.75 * (r + e);
    BASE5I_V2D(e);
  }
  ctl->DTIME = 1.0, c2d.DAMAGI = 0.125, c2d.DISIPT = 0.375;
  MENERG_V2D();
  DAMAGE_V2D();
  EXPECT_NEAR(out2d.DAMFOR, 0.25, 1e-14);
  const auto l = linesOf("listing.sal");
  const std::size_t b = indexOf(l, " Pot. deformativa           :");
  ASSERT_LT(b + 9, l.size());
  EXPECT_EQ(l[b - 1], std::string(72, '-'));
  // At rest every power and energy is zero.
  for (std::size_t k = b; k < b + 7; ++k) EXPECT_EQ(l[k].substr(29), "  " + rt::fmtE(0.0, 14, 6)) << l[k];
  EXPECT_EQ(l[b + 8], "********  DANO GLOBAL -medida energetica--: " + rt::fmtE(0.125, 15, 6));
  EXPECT_EQ(l[b + 9], "********  DANO GLOBAL -medida en fuerza-- : " + rt::fmtE(0.25, 15, 6));
  ASSERT_LT(b + 10, l.size());
  EXPECT_EQ(l[b + 10], "********  DISIPACI\xD3N GLOBAL -medida energetica-: " + rt::fmtE(0.375, 15, 6));
}

TEST_F(PlaneOutput, CauchyAndAlmansiOfAStretchedElement) {
  readMixed();
  // Element 1 is the unit square; u_x = (lambda - 1) x stretches it
  // uniformly: F = diag(lambda, 1, 1) at every point.
  const double lam = 1.25;
  ctl->LARGE = 1, ctl->KLAR2 = 2;
  for (int n = 1; n <= 6; ++n) {
    BASE6O_V2D(mdl.LPNTN(n));
    mdl.TDISP(c2d.LEQNOD - c2d.NDFNOD + 1, 1) = (lam - 1.0) * mdl.COORD(n, 1);
  }
  BASE5O_V2D(1);
  for (auto [i, j] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{1, 2}}) {
    double S[4] = {10.0, 4.0, 2.0, 1.0}, E[4] = {0.5 * (lam * lam - 1), 0.01, 0.02, 0.0};
    CAUCHY(S, i, j);
    ALMANS(E, i, j);
    // sigma = J^-1 F S F^T with J = lambda; e = F^-T E F^-1.
    EXPECT_NEAR(S[0], lam * 10.0, 1e-12);
    EXPECT_NEAR(S[1], 4.0 / lam, 1e-12);
    EXPECT_NEAR(S[2], 2.0, 1e-12);
    EXPECT_NEAR(E[0], 0.5 * (lam * lam - 1) / (lam * lam), 1e-14);
    EXPECT_NEAR(E[1], 0.01, 1e-14);
    EXPECT_NEAR(E[2], 0.02 / lam, 1e-14);
  }
  ctl->LARGE = 0, ctl->KLAR2 = 0;
}

TEST(PlaneGid, ElementKindsAndTheirGaussPointSets) {
  // Set numbers in the writing order: 1 G1T3 .. 8 G4C4 .. 18 G9C9, 19 G1B2
  // .. 22 G2B3; 0 for a kind without a set.
  struct Case {
    const char* problem;
    int nnode, points, set;
  };
  const std::vector<Case> cases = {
      {"MEC2D", 3, 1, 1},  {"MEC2D", 3, 3, 2},    {"ACOP2D", 6, 6, 6},   {"MEC2D", 4, 4, 8},
      {"MEC2D", 8, 9, 14}, {"MEC2D", 9, 1, 15},   {"MEC2D", 3, 2, 0},    {"MEC2D", 2, 1, 0},
      {"MEC2D", 5, 4, 0},  {"VIGAS2D", 2, 2, 20}, {"VIGAS2D", 3, 1, 21}, {"VIGAS2D", 4, 4, 0},
  };
  for (const Case& c : cases) {
    ctl->PTYPE = rt::fpad(c.problem, 64);
    EXPECT_EQ(planeGaussSet(c.nnode, c.points), c.set) << c.problem << " " << c.nnode << " " << c.points;
  }
  ctl->PTYPE = rt::fpad("", 64);
}

TEST(PlaneGid, BlockSelectionMarksMaterialsMetInSeveralLayers) {
  resetPlaneState();
  // Composite 1: layer 1 {1, 3}, layer 2 {3, none}; composite 2: layer 1 {2}.
  ctl->NMATS = 3, ctl->NMATC = 2, ctl->MLAYR = 2;
  mdl.NULAY.allocate(2), mdl.NUCOM.allocate(2), mdl.LCPRO.allocate(2, 2, 2);
  mdl.LCPRO.fill(0);
  mdl.NULAY(1) = 2, mdl.NUCOM(1) = 2, mdl.NULAY(2) = 1, mdl.NUCOM(2) = 1;
  mdl.LCPRO(1, 1, 1) = 1, mdl.LCPRO(1, 1, 2) = 3, mdl.LCPRO(1, 2, 1) = 3, mdl.LCPRO(2, 1, 1) = 2;
  rt::Array<int> MATLAY(4, 2);
  int X[9], Y[9];
  std::string set = "      ";
  POST_PARAM_V2D(X, Y, set, MATLAY);
  const int want[4][2] = {{2, 2}, {1, 0}, {1, 0}, {2, 2}};
  for (int m = 0; m <= 3; ++m)
    for (int l = 1; l <= 2; ++l) EXPECT_EQ(MATLAY(m + 1, l), want[m][l - 1]) << m << " " << l;
  EXPECT_EQ(numberText2D(7), "07");
  EXPECT_EQ(numberText2D(12), "12");
  resetPlaneState();
}

TEST_F(PlaneOutput, ListingAddsTheLayerComponentsOnRequest) {
  readMixed();
  ctl->NFIXN = 0, ctl->NCURV = 0;
  mdl.NOUTP(2) = 3, mdl.NOUTP(3) = 1, ctl->IITER = 2;
  ctl->IPATH = 1;  // committed rows are the ones listed
  // Element 1 (composite 1: one layer of materials 1 and 2): the point's own
  // record and each component's record carry their own xx stress.
  for (int p = 0; p <= 2; ++p) {
    db2d.VB1_V2D.fill(0.0);
    db2d.VB1_V2D(1) = 100.0 + p;
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) BASE1_V2D(1, i, j, p == 0 ? 0 : mdl.LOCMA(1, 1, p), 1, 1);
  }
  OUTPUT_V2D(1);
  const auto l = linesOf("listing.sal");
  const std::size_t e = indexOf(l, "------> ELEMENT NO. =    1", indexOf(l, "XX-STRESS"));
  ASSERT_LT(e + 3, l.size());
  for (int p = 0; p <= 2; ++p) {
    const int pos = p == 0 ? 0 : mdl.LOCMA(1, 1, p);
    EXPECT_EQ(l[e + 1 + p].substr(0, 27), rt::fmtI(1, 5) + " " + rt::fmtI(2, 2) + " " + rt::fmtI(pos, 2) +
                                              "  " + rt::fmtE(100.0 + p, 14, 6));
  }
  // The second point follows the three lines of the first.
  EXPECT_EQ(l[e + 4].substr(0, 5), rt::fmtI(2, 5));
}

}  // namespace
}  // namespace zelk::test2d
