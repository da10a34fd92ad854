// Stresses at the points of the cross section: the history curves and the
// section-point GiD files of a beam under axial force and bending, against
// N / A + M z / I and the composite section's two moduli.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "e2e_beam/beam_data.h"
#include "support/scratch_dir.h"

namespace zelk::e2e {
namespace {

using namespace beam;

constexpr double E = 2.1e5, nu = 0.3, rho = 7.85e-9;
constexpr double b = 0.1, h = 0.2, A = b * h, I = b * h * h * h / 12;
constexpr double Px = 40, My = 4;

// The section-point list: element 1, axis point 1, component 0 (stresses,
// strains, internal variable 11) and component 1 (stresses, KAPAD).
const char* kPointList =
    "TWO WORDS\n"
    "    2\n"
    "1\n1 1 0\n0 0 0 0 0 0 0 0 0 0 1 0\n1 1 0 0 0 0\n"
    "2\n1 1 1\n0 0 0 0 0 0 0 0 1 0 0 0\n1 0 0 0 0 0\n";

// A rectangle in two patches, lower and upper half, sharing vertices 3 and
// 4; vertex 7 belongs to no patch.
std::string halvesSection(bool list, int lower = 1, int upper = 1) {
  std::ostringstream o;
  o << std::string(30, 'x') << "SECTION\n1 2 7 0 " << (list ? 1 : 0) << "\n1 2 7\n";
  const double y[7] = {-b / 2, b / 2, b / 2, -b / 2, b / 2, -b / 2, 0};
  const double z[7] = {-h / 2, -h / 2, 0, 0, h / 2, h / 2, 5 * h};
  for (int v = 0; v < 7; ++v) o << v + 1 << " " << num(y[v]) << " " << num(z[v]) << "\n";
  o << "1 1 2 3 4 " << lower << "\n2 4 3 5 6 " << upper << "\n";
  if (list) o << kPointList;
  return o.str();
}

// The rows of the blocks named `result` of a GiD section-point file, per
// block: vertex, values.
std::vector<std::vector<std::vector<double>>> blocks(const std::string& file, const std::string& result) {
  std::vector<std::vector<std::vector<double>>> all;
  std::istringstream in(file);
  std::string line;
  bool inside = false, wanted = false;
  while (std::getline(in, line)) {
    if (line.rfind(" Result ", 0) == 0) {
      wanted = line.find("\"" + result + "\"") != std::string::npos;
      if (wanted) all.emplace_back();
    } else if (line.find("Values") != std::string::npos) {
      inside = line.find("End") == std::string::npos && wanted;
    } else if (inside) {
      std::istringstream l(line);
      std::vector<double> row;
      double x;
      while (l >> x) row.push_back(x);
      all.back().push_back(row);
    }
  }
  return all;
}

// A cantilever of four elements under an axial force and a moment at its
// tip: every section carries N = Px and M-YY = My, so the patch centres at
// z = -h/4 and h/4 carry Px / A -+ My (h / 4) / I.
TEST(BeamSectionPoints, StressesOfTheHalvesInCurvesAndFiles) {
  ZelkRun run;
  Beam m = cantilever(4, 2.0, E, nu, rho);
  m.curves =
      "CURV,    5\nTOP\nX IINCS    0    0    0    0    0\nY STRES    1    1    1    0    2\n"
      "BOTTOM STRAIN\nX IINCS    0    0    0    0    0\nY STRAI    1    1    1    1    1\n"
      "KAPAD\nX EHIST    4    1    9    1    2\nY EHIST    4    1    9    0    0\n"
      "ANGLE AS STRES\nX ANGLE    1    1    1    1    2\nY STRES    1    1    1    0    0\n"
      "YIELD\nX EHIST    2    1    4    1    1\nY EHIST    3    1   12    1    0\n";
  const std::string card = "2 0.5 1.0 1e-4 30 0 3 0 0 2 0 0 0 0 1\n";
  run.write("sp.dts", m.model() + "1\n" +
                          nodalLoads("TIP", 2, {{m.nodes(), num(Px) + " 0 0 0 " + num(My) + " 0"}}) +
                          fixity({{1, "111111"}}) + card);
  run.write("sp.sec", halvesSection(true));
  const RunResult r = run.run("sp.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const double top = Px / A + My * (h / 4) / I, bottom = Px / A - My * (h / 4) / I;
  ASSERT_GT(top, 2 * Px / A);  // the bending part is not small

  auto lastRow = [&](const std::string& f) {
    const auto lines = testsupport::splitLines(run.read(f));
    double x = 0, y = 0;
    std::istringstream(lines.back()) >> x >> y;
    return std::pair{x, y};
  };
  EXPECT_NEAR(lastRow("sp.AA").second, top, 1e-6 * top);
  EXPECT_NEAR(lastRow("sp.AB").second, bottom / E, 1e-6 * std::abs(bottom / E));
  // The material's own elastic mark, and the one the section law sets on
  // the point as a whole.
  EXPECT_EQ(lastRow("sp.AC").first, 1.0);
  EXPECT_EQ(lastRow("sp.AC").second, 1.0);
  // ANGLE reads the word STRES reads; patch 0 asks for nothing.
  EXPECT_NEAR(lastRow("sp.AD").first, top, 1e-6 * top);
  EXPECT_EQ(lastRow("sp.AD").second, 0.0);
  // The initial internal variables hold the material's threshold (its
  // seventh property, 250), patch 0 a copy of patch 1.
  EXPECT_EQ(lastRow("sp.AE").first, 250.0);
  EXPECT_EQ(lastRow("sp.AE").second, 250.0);

  const std::string res0 = run.read("sp_E1_G1_M0.post.res");
  const auto stres = blocks(res0, "STRES");
  ASSERT_EQ(stres.size(), 2u);  // two increments
  // Vertex 7 is used by no patch and is left out; the shared vertices 3 and
  // 4 carry the mean of the two halves, the axial stress alone.
  const auto& v = stres[1];
  ASSERT_EQ(v.size(), 6u);
  const double expected[6] = {bottom, bottom, Px / A, Px / A, top, top};
  for (int k = 0; k < 6; ++k) {
    ASSERT_EQ(v[k].size(), 4u);
    EXPECT_EQ(v[k][0], k + 1);
    EXPECT_NEAR(v[k][1], expected[k], 1e-7 * top) << "vertex " << k + 1;
    EXPECT_NEAR(v[k][2], 0.0, 1e-7 * top);  // no shear
  }
  // Half the load at the first increment.
  EXPECT_NEAR(stres[0][4][1], top / 2, 1e-7 * top);
  const auto strai = blocks(res0, "STRAI");
  ASSERT_EQ(strai.size(), 2u);
  EXPECT_NEAR(strai[1][0][1], bottom / E, 1e-8);
  EXPECT_EQ(blocks(res0, "STRAN").size(), 0u);
  const auto st = blocks(res0, "ST   ");
  ASSERT_EQ(st.size(), 2u);
  EXPECT_EQ(st[1].size(), 6u);
  EXPECT_EQ(res0.find("nan"), std::string::npos);

  const std::string res1 = run.read("sp_E1_G1_M1.post.res");
  const auto kapad = blocks(res1, "KAPAD");
  ASSERT_EQ(kapad.size(), 2u);
  for (const auto& row : kapad[1]) EXPECT_EQ(row[1], 1.0);
  EXPECT_NEAR(blocks(res1, "STRES")[1][5][1], top, 1e-7 * top);

  const std::vector<std::string> res = testsupport::splitLines(res1);
  EXPECT_EQ(res[0], " GiD Post Results File 1.0");
  EXPECT_NE(res1.find(" Result \"STRES\" \"SECTION\"    2.00000 Vector OnNodes\nComponentNames \"STRES-XX\" "
                      "\"STRES-XY\" \"STRES-XZ\"\n"),
            std::string::npos)
      << res1;
  EXPECT_NE(res0.find("\"ST   \" \"SECTION\"    1.00000 Scalar OnNodes\nComponentNames    \"ST   \"\n"),
            std::string::npos);

  const std::vector<std::string> mesh = testsupport::splitLines(run.read("sp_E1_G1_M0.post.msh"));
  ASSERT_EQ(mesh.size(), 14u);
  EXPECT_EQ(mesh[2], "              1             -0.050000             -0.100000 0");
  EXPECT_EQ(mesh[12], "             2             4             3             5             6         1");
  const std::string report = run.read("sp.mec.sec");
  EXPECT_NE(report.find("POST PROCESO SECCIONES :   TWO"), std::string::npos);
  EXPECT_NE(report.find("MATERIAL.......................:    1"), std::string::npos);
  EXPECT_NE(report.find("CODIGO PARA TENSIONES...........:           1 1 0 0 0 0"), std::string::npos);
}

// The section-point files take the data file's whole name, blanks and
// dots in it, less ".dts", as the listing does.
TEST(BeamSectionPoints, FilesAreNamedAfterTheWholeDataFileName) {
  ZelkRun run;
  Beam m = cantilever(2, 2.0, E, nu, rho);
  run.write("my beam.v2.dts", m.model() + "1\n" +
                                  nodalLoads("TIP", 1, {{m.nodes(), num(Px) + " 0 0 0 0 0"}}) +
                                  fixity({{1, "111111"}}) + "1 1.0 1.0 1e-4 30 0 3 0 0 2 0 0 0 0 1\n");
  run.write("my beam.v2.sec", halvesSection(true));
  const RunResult r = run.run("my beam.v2.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(run.exists("my beam.v2.mec.sal"));
  EXPECT_TRUE(run.exists("my beam.v2_E1_G1_M0.post.msh"));
  EXPECT_TRUE(run.exists("my beam.v2_E1_G1_M1.post.res"));
  EXPECT_FALSE(run.exists("_E1_G1_M0.post.res"));
}

// Stresses in pascals run to millions: every digit reaches the GiD file,
// none is lost to a field too narrow. The axial stress is P / A on every
// patch vertex.
TEST(BeamSectionPoints, LargeStressesKeepTheirDigits) {
  ZelkRun run;
  const double Es = 2.1e11, P = 3.0e5;
  Beam m = cantilever(2, 2.0, Es, nu, 7850.0);
  run.write("big.dts", m.model() + "1\n" + nodalLoads("TIP", 1, {{m.nodes(), num(P) + " 0 0 0 0 0"}}) +
                           fixity({{1, "111111"}}) + "1 1.0 1.0 1e-4 30 0 3 0 0 2 0 0 0 0 1\n");
  run.write("big.sec", halvesSection(true));
  const RunResult r = run.run("big.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string res = run.read("big_E1_G1_M0.post.res");
  EXPECT_EQ(res.find('*'), std::string::npos);
  const auto stres = blocks(res, "STRES");
  ASSERT_EQ(stres.size(), 1u);
  ASSERT_EQ(stres[0].size(), 6u);
  ASSERT_GT(P / A, 1e7);
  for (const auto& row : stres[0]) {
    ASSERT_EQ(row.size(), 4u);
    EXPECT_NEAR(row[1], P / A, 1e-7 * P / A) << "vertex " << row[0];
  }
}

// A frame drawn in millimetres lies thousands of units from the origin, on
// either side: every node's coordinates reach the GiD mesh file as numbers
// of their own (a negative one of four digits ran into the one before it).
TEST(BeamSectionPoints, MeshCoordinatesKeepTheirDigits) {
  ZelkRun run;
  Beam m = cantilever(4, -3.0e5, 2.1e5, nu, 7.85e-9);
  run.write("mm.dts", m.model() + "1\n" + nodalLoads("TIP", 1, {{m.nodes(), "0 0 10 0 0 0"}}) +
                          fixity({{1, "111111"}}) + increments(1, 1.0));
  run.write("mm.sec", sectionFile(rectangle(-50, 50, -100, 100, 2, 4)));
  const RunResult r = run.run("mm.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream in(run.read("mm.post.msh"));
  std::string line;
  while (std::getline(in, line) && line.find("Coordinates") == std::string::npos) {
  }
  for (int n = 1; n <= m.nodes(); ++n) {
    ASSERT_TRUE(std::getline(in, line));
    std::istringstream row(line);
    int id = 0;
    double x = 1, y = 1, z = 1;
    ASSERT_TRUE(row >> id >> x >> y >> z) << line;
    EXPECT_EQ(id, n);
    EXPECT_NEAR(x, -3.0e5 * (n - 1) / 4, 1e-6) << line;
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(z, 0.0);
  }
}

// Without the list the section file ends after its sections and no
// section-point file is made. Listing code 3 adds the component lines of
// every axis point under its own line.
TEST(BeamSectionPoints, NoListNoFilesAndComponentLines) {
  ZelkRun run;
  Beam m = cantilever(2, 2.0, E, nu, rho);
  run.write("nl.dts", m.model() + "1\n" + nodalLoads("TIP", 1, {{m.nodes(), num(Px) + " 0 0 0 0 0"}}) +
                          fixity({{1, "111111"}}) + "1 1.0 1.0 1e-4 30 0 3 1 0 2 0 0 0 0 1\n");
  run.write("nl.sec", halvesSection(false));
  const RunResult r = run.run("nl.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(run.exists("nl_E1_G1_M0.post.res"));
  const std::string listing = run.read("nl.mec.sal");
  const std::size_t at = listing.find("------> ELEMENT NO. =    2", listing.rfind("GENERALIZED STRESSES"));
  ASSERT_NE(at, std::string::npos);
  std::istringstream in(listing.substr(at));
  std::string line;
  std::vector<std::vector<double>> rows;
  while (std::getline(in, line) && rows.size() < 2) {
    std::istringstream l(line);
    std::vector<double> v;
    double x;
    while (l >> x) v.push_back(x);
    if (v.size() == 9) rows.push_back(v);
  }
  ASSERT_EQ(rows.size(), 2u);
  // Point 1, one component: the point's own record (N = Px), then the
  // component's.
  EXPECT_EQ(rows[0][1], 1);
  EXPECT_EQ(rows[0][2], 0);
  EXPECT_NEAR(rows[0][3], Px, 1e-5 * Px);
  EXPECT_EQ(rows[1][2], 1);
}

// A malformed section-point list or request ends the run with a message
// naming it, before any point file is half written.
TEST(BeamSectionPoints, BadListsAndRequestsEndWithAMessage) {
  struct Case {
    const char* what;
    std::string list, curve;  // section-point list, history curve
    const char* reason;
  };
  const std::string point = "1 1 0\n0 0 0 0 0 0 0 0 0 0 0 0\n1 0 0 0 0 0\n";
  const std::string none = "CURV,    0\n";
  const Case cases[] = {
      {"an element outside the model", "T\n    1\n1\n9 1 0\n0 0 0 0 0 0 0 0 0 0 0 0\n1 0 0 0 0 0\n", none,
       "element 9 outside 1..2"},
      {"points out of order", "T\n    1\n2\n" + point, none, "point 1 is numbered 2"},
      {"a component beyond the materials", "T\n    1\n1\n1 1 3\n0 0 0 0 0 0 0 0 0 0 0 0\n1 0 0 0 0 0\n", none,
       "component 3 (0..1)"},
      {"more points than channels", "T\n   26\n", none, "26 points listed, at most 25"},
      {"a list cut short", "T\n    1\n1\n1 1 0\n0 0 0\n", none, "twelve internal-variable flags"},
      {"a curve word beyond the record", "T\n    0\n",
       "CURV,    1\nC\nX IINCS    0    0    0    0    0\nY STRES    1    1    7    0    1\n",
       "history curve 1 asks for word 7"},
  };
  for (const Case& c : cases) {
    ZelkRun run;
    Beam m = cantilever(2, 2.0, E, nu, rho);
    m.curves = c.curve;
    run.write("bad.dts", m.model() + "1\n" + nodalLoads("TIP", 1, {{m.nodes(), num(Px) + " 0 0 0 0 0"}}) +
                             fixity({{1, "111111"}}) + "1 1.0 1.0 1e-4 30 0 3 0 0 2 0 0 0 0 1\n");
    std::string sec = halvesSection(false);
    sec.replace(sec.find("1 2 7 0 0"), 9, "1 2 7 0 1");
    run.write("bad.sec", sec + c.list);
    const RunResult r = run.run("bad.dts");
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.what << ": " << r.err;
  }
}

// The section-point tables are sized for the largest section: a model too
// large for them ends before anything is allocated.
TEST(BeamSectionPoints, TablesTooLargeEndWithAMessage) {
  ZelkRun run;
  Beam m = cantilever(2000, 2.0, E, nu, rho);
  run.write("big.dts", m.model() + "1\n" + nodalLoads("TIP", 1, {{m.nodes(), num(Px) + " 0 0 0 0 0"}}) +
                           fixity({{1, "111111"}}) + increments(1, 1.0));
  std::string sec = halvesSection(false);
  sec.replace(sec.find("1 2 7 0 0"), 9, "1 300 7 0 0");
  run.write("big.sec", sec);
  const RunResult r = run.run("big.dts");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("2000 elements x 301 patches x 2 components"), std::string::npos) << r.err;
}

// The lower half four times as stiff as the upper: under an axial force and
// a moment each half carries E_i (N / EA + M (z_i - z_c) / EI), about the
// mechanical centre z_c; under a transverse force the mean shear stresses
// of the halves stand as their shear moduli and add up to the force.
TEST(BeamSectionPoints, CompositeHalvesCarryTheirModuli) {
  const double E1 = 2.0e5, E2 = 0.5e5, Pz = 30;
  auto runWith = [&](const std::string& loads, const std::string& tag) {
    ZelkRun run;
    Beam m;
    m.nel = 4;
    m.L = 2.0;
    m.ncomposites = 2;
    m.composites = "1 1 1\n2 1 2\n";
    m.materials = materialCard(1, E1, nu, rho) + materialCard(2, E2, nu, rho);
    m.curves = "CURV,    4\n";
    const char* what[4] = {"Y STRES    1    1    1    1    1", "Y STRES    1    1    1    1    2",
                           "Y STRES    1    1    5    1    1", "Y STRES    1    1    5    1    2"};
    for (const char* w : what) m.curves += std::string("C\nX IINCS    0    0    0    0    0\n") + w + "\n";
    run.write(tag + ".dts", m.model() + "1\n" + nodalLoads("TIP", 1, {{m.nodes(), loads}}) +
                                fixity({{1, "111111"}}) + increments(1, 1.0));
    run.write(tag + ".sec", halvesSection(false, 1, 2));
    const RunResult r = run.run(tag + ".dts");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<double> v;
    for (const char* f : {".AA", ".AB", ".AC", ".AD"}) {
      const auto lines = testsupport::splitLines(run.read(tag + f));
      double x = 0, y = 0;
      std::istringstream(lines.back()) >> x >> y;
      v.push_back(y);
    }
    return v;
  };
  const double Ah = A / 2, Ih = b * std::pow(h / 2, 3) / 12, zc = (E1 * (-h / 4) + E2 * (h / 4)) / (E1 + E2);
  const double EA = (E1 + E2) * Ah,
               EI = E1 * (Ih + Ah * std::pow(-h / 4 - zc, 2)) + E2 * (Ih + Ah * std::pow(h / 4 - zc, 2));
  const auto n = runWith(num(Px) + " 0 0 0 " + num(My) + " 0", "cn");
  const double lower = E1 * (Px / EA + My * (-h / 4 - zc) / EI),
               upper = E2 * (Px / EA + My * (h / 4 - zc) / EI);
  EXPECT_NEAR(n[0], lower, 1e-6 * std::abs(lower));
  EXPECT_NEAR(n[1], upper, 1e-6 * std::abs(upper));
  // The resultants are the applied force and moment, the latter with the
  // bending of each half about its own centre.
  EXPECT_NEAR((n[0] + n[1]) * Ah, Px, 1e-6 * Px);
  EXPECT_NEAR(n[0] * Ah * (-h / 4 - zc) + n[1] * Ah * (h / 4 - zc) + (E1 + E2) * Ih * My / EI, My, 1e-6 * My);

  const auto v = runWith("0 0 " + num(Pz) + " 0 0 0", "cv");
  const double G1 = E1 / (2 * (1 + nu)), G2 = E2 / (2 * (1 + nu));
  EXPECT_NEAR(v[2] / v[3], G1 / G2, 1e-6 * G1 / G2);
  EXPECT_NEAR(std::abs(v[2] + v[3]) * Ah, Pz, 1e-6 * Pz);
}

}  // namespace
}  // namespace zelk::e2e
