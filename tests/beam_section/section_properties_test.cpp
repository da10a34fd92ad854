// Section geometry against hand calculation: patch integrals, mechanical
// centres, inertias, shear factors and density matrices.
#include <array>
#include <cmath>
#include <functional>

#include "beam_input/beam_fixture.h"

namespace zelk::testb3d {
namespace {

// Patch 1 of section 1 with the four corners given, centre at (cy, cz).
void onePatch(const double y[4], const double z[4], double cy = 0.0, double cz = 0.0) {
  resetBeamState();
  cb3->NSECC = cb3->MAXC = 1;
  mb3.CDVER.allocate(1, 4, 2);
  mb3.LVERT.allocate(1, 1, 4);
  for (auto* a : {&mb3.AREA, &mb3.YCG, &mb3.ZCG}) a->allocate(1, 1);
  mb3.CGY.allocate(1);
  mb3.CGZ.allocate(1);
  for (int k = 1; k <= 4; ++k) {
    mb3.CDVER(1, k, 1) = y[k - 1];
    mb3.CDVER(1, k, 2) = z[k - 1];
    mb3.LVERT(1, 1, k) = k;
  }
  mb3.CGY(1) = cy;
  mb3.CGZ(1) = cz;
  cb3->LSECC = cb3->JTRAP = 1;
}

TEST(SectionPatch, AreaCentreAndSecondMoments) {
  const double ty[4] = {0, 4, 3, 1}, tz[4] = {0, 0, 2, 2};
  onePatch(ty, tz);
  GEOAREA();
  EXPECT_NEAR(mb3.AREA(1, 1), 6.0, 1e-14);
  EXPECT_DOUBLE_EQ(mb3.YCG(1, 1), 2.0);  // the mean of the corners, not the centroid
  EXPECT_DOUBLE_EQ(mb3.ZCG(1, 1), 1.0);
  const double ry[4] = {1, 3, 4, 0}, rz[4] = {2, 2, 0, 0};
  onePatch(ry, rz);
  GEOAREA();
  EXPECT_NEAR(mb3.AREA(1, 1), -6.0, 1e-14);  // clockwise corners
  const double qy[4] = {0, 2, 2, 0}, qz[4] = {0, 0, 4, 4};
  onePatch(qy, qz, 1.0, 2.0);
  double I1 = 0.0, I2 = 0.0;
  GEOINER(I1, I2);
  // b h^3 / 12 with the rule's single-precision abscissa.
  EXPECT_NEAR(I1, 8.0 / 3.0, 1e-6);
  EXPECT_NEAR(I2, 32.0 / 3.0, 1e-6);
  EXPECT_NEAR(I1, 2.666666570942766, 1e-15);
}

TEST(SectionPatch, StaticalMomentsOfPieces) {
  const double y[4] = {0, 0, 0, 0}, z[4] = {0, 0, 0, 0};
  onePatch(y, z);
  const double sq[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  double smy = 0, smz = 0, base[2];
  GEOMEST(smy, smz, 1, sq, base);
  EXPECT_NEAR(smy, 0.5, 1e-14);
  EXPECT_NEAR(smz, 0.5, 1e-14);
  EXPECT_EQ(base[0], 1.0);
  EXPECT_EQ(base[1], 0.0);
  const double tri[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  GEOMESTT(smy, smz, 1, tri, base);
  EXPECT_NEAR(smy, 1.0 / 6.0, 1e-15);
  EXPECT_NEAR(smz, 1.0 / 6.0, 1e-15);
  int q1 = 1, q2 = 0, q3 = 0, q4 = 0;
  GEONODO(q1, q2, q3, q4, 2, 0, 0);
  EXPECT_EQ(q1 * 1000 + q2 * 100 + q3 * 10 + q4, 4123);
  q1 = 3;
  GEONODO(q1, q2, q3, q4, 3, 0, 0);
  EXPECT_EQ(q1 * 1000 + q2 * 100 + q3 * 10 + q4, 3412);
}

// Reads the model and sections and runs the geometric pre-processing.
class SectionGeometry : public Beam {
 protected:
  void prepare(const std::vector<Section>& secs, const std::string& materials, const std::string& composites,
               Sizes s = {}) {
    begin(model(materials, kElements, composites), sectionFile(secs), s);
    ASSERT_EQ(run([&] { sections(); }), 0) << message();
  }
};

constexpr double kE = 2.0e11;

TEST_F(SectionGeometry, RectangleCentreInertiasAndShearFactors) {
  // b = 0.1 along Y, h = 0.2 along Z, off the origin; 1 patch, then strips.
  const double b = 0.1, h = 0.2;
  struct Case {
    int ny, nz;
    double gamay, gamaz, tol;
  } cases[] = {{1, 1, 4.0 / 9.0, 4.0 / 9.0, 1e-6},
               {2, 1, 64.0 / 81.0, 4.0 / 9.0, 1e-6},
               {200, 1, 5.0 / 6.0, 4.0 / 9.0, 1e-4},
               {1, 200, 4.0 / 9.0, 5.0 / 6.0, 1e-4}};
  for (const Case& k : cases) {
    resetAll();
    testsupport::ScratchDir d("zelkb3dsec");
    prepare({rectangle(0.3, 0.3 + b, 1.0, 1.0 + h, k.ny, k.nz)}, materialCard(1, kE, 0.3, 7850.0), "1 1 1\n");
    EXPECT_NEAR(mb3.CGY(1), 0.35, 1e-12);
    EXPECT_NEAR(mb3.CGZ(1), 1.1, 1e-12);
    EXPECT_NEAR(mb3.GAMAY(1), k.gamay, k.tol) << k.ny << "x" << k.nz;
    EXPECT_NEAR(mb3.GAMAZ(1), k.gamaz, k.tol) << k.ny << "x" << k.nz;
    double A = 0, I1 = 0, I2 = 0;
    cb3->LSECC = 1;
    for (cb3->JTRAP = 1; cb3->JTRAP <= mb3.NTRAP(1); ++cb3->JTRAP) {
      A += mb3.AREA(1, cb3->JTRAP);
      GEOINER(I1, I2);
    }
    EXPECT_NEAR(A, b * h, 1e-15);
    EXPECT_NEAR(I1 / (h * b * b * b / 12.0), 1.0, 1e-6);
    EXPECT_NEAR(I2 / (b * h * h * h / 12.0), 1.0, 1e-6);
  }
}

TEST_F(SectionGeometry, ShearFactorOfStripsConvergesAtSecondOrder) {
  auto gamay = [&](int n) {
    resetAll();
    testsupport::ScratchDir d("zelkb3dsec");
    prepare({rectangle(0, 0.2, 0, 0.1, n, 1)}, materialCard(1, kE, 0.3, 7850.0), "1 1 1\n");
    return mb3.GAMAY(1);
  };
  // The midpoint sum of (h^2/4 - y^2)^2 loses its second-order error, whose
  // derivative term vanishes at both free edges: the error falls as n^-4.
  const double e1 = std::abs(gamay(20) - 5.0 / 6.0), e2 = std::abs(gamay(40) - 5.0 / 6.0);
  EXPECT_NEAR(e1 / e2, 16.0, 0.2);
}

// Reference shear factor of a section made of layers across Z, each of width
// b and modulus E: the energy of the Jourawski shear flow, k = (EI)^2 /
// (EA * integral of Q_E^2 / (E b^2) dA), Q_E the stiffness-weighted moment
// beyond the cut, integrated on a fine grid.
struct Layer {
  double z0, z1, b, E;
};
double referenceShearFactor(const std::vector<Layer>& layers) {
  double EA = 0, EAz = 0;
  for (const Layer& l : layers) {
    EA += l.E * l.b * (l.z1 - l.z0);
    EAz += l.E * l.b * (l.z1 * l.z1 - l.z0 * l.z0) / 2.0;
  }
  const double zc = EAz / EA;
  double EI = 0;
  for (const Layer& l : layers) EI += l.E * l.b * (std::pow(l.z1 - zc, 3) - std::pow(l.z0 - zc, 3)) / 3.0;
  // Q_E(z) from the top down, on slices.
  const int n = 200000;
  const double top = layers.back().z1, bottom = layers.front().z0, dz = (top - bottom) / n;
  auto at = [&](double z) -> const Layer& {
    for (const Layer& l : layers)
      if (z <= l.z1) return l;
    return layers.back();
  };
  double Q = 0, sum = 0;
  for (int i = n - 1; i >= 0; --i) {
    const double z = bottom + (i + 0.5) * dz;
    const Layer& l = at(z);
    const double half = l.E * l.b * (z - zc) * dz / 2.0;
    Q += half;  // moment beyond the slice's middle
    sum += Q * Q / (l.E * l.b * l.b) * l.b * dz;
    Q += half;
  }
  return EI * EI / (EA * sum);
}

TEST_F(SectionGeometry, TwoMaterialShearFactorWeighsTheMomentsByStiffness) {
  // A soft layer (E) under a stiff one (10 E), 100 strips each across Z.
  Section s = rectangle(-0.05, 0.05, 0.0, 0.1, 1, 100, 1);
  add(s, rectangle(-0.05, 0.05, 0.1, 0.15, 1, 100, 2));
  Sizes two;
  two.nmatc = two.nmats = 2;
  prepare({s}, materialCard(1, kE, 0.3, 7850.0) + materialCard(2, 10 * kE, 0.3, 7850.0), "1 1 1\n2 1 2\n",
          two);
  const double k = referenceShearFactor({{0.0, 0.1, 0.1, kE}, {0.1, 0.15, 0.1, 10 * kE}});
  EXPECT_NEAR(mb3.GAMAZ(1) / k, 1.0, 1e-3) << mb3.GAMAZ(1) << " " << k;
  // The moment beyond the lowest cut holds almost the whole section, whose
  // stiffness-weighted moment about the mechanical centre is zero.
  double largest = 0;
  for (int j = 1; j <= 200; ++j) largest = std::max(largest, std::abs(mb3.SJOUW(1, j, 2)));
  EXPECT_LT(std::abs(mb3.SJOUW(1, 1, 2)), 0.02 * largest);
  // Homogeneous: scaling every modulus leaves the factor.
  resetAll();
  testsupport::ScratchDir d("zelkb3dsec");
  prepare({s}, materialCard(1, kE, 0.3, 7850.0) + materialCard(2, kE, 0.3, 7850.0), "1 1 1\n2 1 2\n", two);
  EXPECT_NEAR(mb3.GAMAZ(1), 5.0 / 6.0, 1e-4);
}

TEST_F(SectionGeometry, ISectionCentreInertiaAndShearFactor) {
  // Bottom flange 0.2 x 0.02, web 0.01 x 0.2, top flange 0.1 x 0.02.
  Section s = rectangle(-0.1, 0.1, 0.0, 0.02, 1, 20);
  add(s, rectangle(-0.005, 0.005, 0.02, 0.22, 1, 200));
  add(s, rectangle(-0.05, 0.05, 0.22, 0.24, 1, 20));
  prepare({s}, materialCard(1, kE, 0.3, 7850.0), "1 1 1\n");
  const double A1 = 0.2 * 0.02, A2 = 0.01 * 0.2, A3 = 0.1 * 0.02;
  const double zc = (A1 * 0.01 + A2 * 0.12 + A3 * 0.23) / (A1 + A2 + A3);
  EXPECT_NEAR(mb3.CGZ(1), zc, 1e-12);
  EXPECT_NEAR(mb3.CGY(1), 0.0, 1e-14);
  auto part = [&](double b, double t, double z) {
    return b * t * t * t / 12.0 + b * t * (z - zc) * (z - zc);
  };
  const double Iyy = part(0.2, 0.02, 0.01) + part(0.01, 0.2, 0.12) + part(0.1, 0.02, 0.23);
  double I1 = 0, I2 = 0;
  cb3->LSECC = 1;
  for (cb3->JTRAP = 1; cb3->JTRAP <= mb3.NTRAP(1); ++cb3->JTRAP) GEOINER(I1, I2);
  EXPECT_NEAR(I2 / Iyy, 1.0, 1e-6);
  const double k =
      referenceShearFactor({{0.0, 0.02, 0.2, kE}, {0.02, 0.22, 0.01, kE}, {0.22, 0.24, 0.1, kE}});
  EXPECT_NEAR(mb3.GAMAZ(1) / k, 1.0, 2e-3) << mb3.GAMAZ(1) << " " << k;
}

TEST_F(SectionGeometry, DensityMatrixAndSectionMass) {
  // A rectangle of two components (fractions 0.3 and 0.7) of densities 1000 and 3000.
  const double b = 0.1, h = 0.2;
  Sizes two;
  two.nmats = 2;
  prepare({rectangle(-h / 2, h / 2, -b / 2, b / 2, 1, 1)},
          materialCard(1, kE, 0.3, 1000.0, 0.3) + materialCard(2, kE, 0.3, 3000.0, 0.7), "1 2 1 2\n", two);
  const double rho = 0.3 * 1000 + 0.7 * 3000;
  auto M = [](int i, int j) { return mb3.MDENSY(1, i, j); };
  EXPECT_NEAR(M(1, 1), rho * b * h, 1e-9);
  EXPECT_EQ(M(2, 2), M(1, 1));
  EXPECT_EQ(M(3, 3), M(1, 1));
  EXPECT_NEAR(M(6, 6) / (rho * b * h * h * h / 12.0), 1.0, 1e-6);
  EXPECT_NEAR(M(5, 5) / (rho * h * b * b * b / 12.0), 1.0, 1e-6);
  EXPECT_NEAR(M(4, 4), M(5, 5) + M(6, 6), 1e-12);
  EXPECT_NEAR(M(1, 5), 0.0, 1e-12);
  // The gravity of the first load case needs the mass per length now.
  EXPECT_NEAR(mdl.DENSV(1), rho * b * h, 1e-9);
}

TEST_F(SectionGeometry, ReportListsSectionsCentresAndShearFactors) {
  prepare({rectangle(0.3, 0.4, 1.0, 1.2, 1, 1)}, materialCard(1, kE, 0.3, 7850.0), "1 1 1\n");
  const std::string r = file("model.mec.sec");
  const std::vector<std::string> lines = testsupport::splitLines(r);
  ASSERT_GT(lines.size(), 40u);
  EXPECT_EQ(lines[2], "               ---- INFORME SECCIONES ----");
  EXPECT_EQ(lines[4], std::string(30, ' ') + rt::fpad("SECTIONS OF THE TEST", 50));
  EXPECT_EQ(lines[8], "NUMERO DE SECCIONES DEL PROBLEMA : ......    1");
  EXPECT_NE(r.find("SECCION \xBA :     1     \xBA CUADRILATEROS :     1     \xBA VERTICES :     4"),
            std::string::npos);
  EXPECT_NE(r.find("              4              0.300000              1.200000\n"), std::string::npos);
  EXPECT_NE(r.find("             1             1             2             3             4         1\n"),
            std::string::npos);
  EXPECT_NE(r.find("                         1        0.350000        1.100000"), std::string::npos);
  // 4/9 with the rule's single-precision abscissa; E b h = 2e11 * 0.02.
  EXPECT_NE(r.find("                         1        0.44444441      0.44444441        4000000000.00000\n"),
            std::string::npos)
      << r;
}

// Section files that end the run, each with a message naming the record.
TEST_F(Beam, BrokenSectionFilesEndTheRunWithAClearMessage) {
  const std::string good = sectionFile({rectangle(0, 0.1, 0, 0.2, 1, 1)});
  auto edit = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  struct Case {
    const char* name;
    std::string file;
    const char* console;
  } cases[] = {
      {"material above NMATC", edit("1 1 2 3 4 1\n", "1 1 2 3 4 2\n"), "material 2 above NMATC 1"},
      {"material 0", edit("1 1 2 3 4 1\n", "1 1 2 3 4 0\n"), "material 0 below 1"},
      {"section number 2 of 1", edit("\n1 1 4\n", "\n2 1 4\n"), "names section 2, outside 1..1"},
      {"more patches than MAXC", edit("\n1 1 4\n", "\n1 2 4\n"), "has 2 patches, outside 0..MAXC 1"},
      {"vertex above MAXV", edit("1 1 2 3 4 1\n", "1 1 2 3 9 1\n"), "vertex 9 outside 1..MAXV 4"},
      {"non-convex patch", edit("3 0.1 0.2", "3 0.02 0.03"), "do not form a convex patch"},
      {"negative count", edit("1 1 4 0 0\n", "-1 1 4 0 0\n"), "header counts NSECC -1"},
      {"huge count", edit("1 1 4 0 0\n", "1 99999 4 0 0\n"), "section table too large"},
      {"ends in a patch record", good.substr(0, good.rfind("1 1 2")), "patch record 1 of section 1"},
      {"text for a coordinate", edit("3 0.1 0.2", "3 0.1 high"), "vertex record 3 of section 1"},
      {"empty file", "", "empty"},
  };
  for (const Case& k : cases) {
    resetAll();
    testsupport::ScratchDir d("zelkb3dbadsec");
    Sizes s;
    s.nmats = 5;
    begin(model(materialCard(1, kE, 0.3, 7850.0)), k.file, s);
    EXPECT_NE(run([&] { sections(); }), 0) << k.name;
    EXPECT_NE(message().find(k.console), std::string::npos) << k.name << ": " << message();
  }
}

}  // namespace
}  // namespace zelk::testb3d

namespace zelk::testb3d {
namespace {

// The part of a convex polygon where coordinate `axis` is at least `at`.
std::vector<std::array<double, 2>> clip(const std::vector<std::array<double, 2>>& p, int axis, double at) {
  std::vector<std::array<double, 2>> out;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    const bool ina = a[axis] >= at, inb = b[axis] >= at;
    if (ina) out.push_back(a);
    if (ina != inb) {
      const double t = (at - a[axis]) / (b[axis] - a[axis]);
      out.push_back({a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])});
    }
  }
  return out;
}

// First moment of a polygon about `ref` along `axis` (shoelace).
double firstMoment(const std::vector<std::array<double, 2>>& p, int axis, double ref) {
  double A = 0, S = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    const double cr = a[0] * b[1] - b[0] * a[1];
    A += cr / 2;
    S += (a[axis] + b[axis]) * cr / 6;
  }
  return S - ref * A;
}

// Width of a convex polygon along the line where `axis` equals `at`.
double chord(const std::vector<std::array<double, 2>>& p, int axis, double at) {
  double lo = 1e300, hi = -1e300;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    if ((a[axis] - at) * (b[axis] - at) > 0 || a[axis] == b[axis]) continue;
    const double t = (at - a[axis]) / (b[axis] - a[axis]);
    const double v = a[1 - axis] + t * (b[1 - axis] - a[1 - axis]);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  return hi > lo ? hi - lo : 0.0;
}

TEST_F(SectionGeometry, JourawskiCutsOfSkewPatchesMatchPolygonClipping) {
  // Irregular convex patches (counter-clockwise) whose cuts leave one, two
  // or three corners beyond.
  Section s;
  s.patches.push_back({{0, 4, 0.5, 0}, {0, 0, 1, 1}, 1});
  s.patches.push_back({{1.0, 2.7, 2.2, 0.8}, {1.2, 1.6, 3.1, 2.5}, 1});
  s.patches.push_back({{-1.5, 0.3, 0.9, -0.7}, {-0.4, -1.3, 0.6, 0.9}, 1});
  s.patches.push_back({{2.0, 0.0, 0.2, 2.2}, {1.0, 1.2, -1.0, -0.8}, 1});  // corners 4 and 1 on one side
  s.patches.push_back({{0.0, 0.2, 0.2, 0.0}, {4.9, 4.9, 5.1, 5.1}, 1});    // cuts at Y = 0.1 and Z = 5
  s.patches.push_back({{0.9, 1.1, 1.1, 0.9}, {6.0, 6.0, 6.2, 6.2}, 1});    // cuts at Y = 1
  prepare({s}, materialCard(1, kE, 0.3, 7850.0), "1 1 1\n");
  std::vector<std::vector<std::array<double, 2>>> polys;
  for (const Patch& p : s.patches)
    polys.push_back({{p.y[0], p.z[0]}, {p.y[1], p.z[1]}, {p.y[2], p.z[2]}, {p.y[3], p.z[3]}});
  for (int j = 1; j <= 6; ++j)
    for (int axis = 0; axis < 2; ++axis) {
      const double at = axis == 0 ? mb3.YCG(1, j) : mb3.ZCG(1, j);
      const double ref = axis == 0 ? mb3.CGY(1) : mb3.CGZ(1);
      double Q = 0, b = 0;
      for (const auto& p : polys) {
        const auto part = clip(p, axis, at);
        if (part.size() >= 3) Q += firstMoment(part, axis, ref);
        b += chord(p, axis, at);
      }
      EXPECT_NEAR(mb3.SJOUW(1, j, axis + 1) / kE, Q, 1e-6 * std::abs(Q) + 1e-12) << j << " " << axis;
      EXPECT_NEAR(mb3.BASEQ(1, j, 2 - axis), b, 1e-12) << j << " " << axis;
    }
}

}  // namespace
}  // namespace zelk::testb3d
