// The GiD result step of the 3D program on a small two-element model.
#include <cmath>
#include <cstdlib>
#include <map>

#include "model3d_fixture.h"
#include "post/gidpost.h"

namespace {

using namespace zelk;
using namespace zelk::testing3d;

class GidResultStep : public Model3DTest {
 protected:
  // Two 4-node tetrahedra with four Gauss points each: element 1 of
  // composite 1 (one "P" layer of STEEL) turned 45 degrees about z, element
  // 2 of composite 2 (one "NT" layer MATRIX, FIBRE, RESIN); composite 3 has
  // a layer and no element.
  void SetUp() override {
    Model3DTest::SetUp();
    Layer nt{{2, 3, 4, 3, 4}, "NT"};
    build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}},
          {Elem{4, 2, {1, 2, 3, 4}, 1, 1, {45, 0, 0}}, Elem{4, 2, {2, 3, 4, 5}, 2, 1}},
          {{Layer{{1}}}, {nt}, {Layer{{1}}}}, {"STEEL", "MATRIX", "FIBRE", "RESIN"});
    gid::init();
    ctl->IGIDRES = GID_FOPENPOSTRESULTFILE("m.post.res", GID_POST_ASCII).fileId;
    ctl->TREAL = 0.5;
    BASE5O_V3D(2);  // the driver leaves the last element unpacked
    // Pure shear 2 in xy, as stress, total strain and plastic strain, on
    // every point of both elements and on every layer component.
    for (int e = 1; e <= 2; ++e)
      for (int g = 1; g <= 4; ++g)
        for (int k = 0; k <= 5; ++k) {
          if (k > 0 && e == 1 && k > 1) break;
          const int ilayc = k == 0 ? 0 : mdl.LOCMA(e, 1, k);
          const double tag = 10 * e + g + 0.125 * k;  // tells points and layers apart
          putRecord1(e, g, ilayc, {tag, 0, 2, 0, 0, 0}, {tag, 0, 2, 0, 0, 0}, {tag, 0, 2, 0, 0, 0});
          putRecord2(e, g, ilayc, 3, tag);
          putRecord2(e, g, ilayc, 7, -tag);
        }
  }
  std::string close() {
    gid::close(GiDFile{ctl->IGIDRES});
    return slurp("m.post.res");
  }
};

std::vector<std::string> resultNames(const std::string& text) {
  std::vector<std::string> v;
  for (auto& l : linesOf(text))
    if (l.rfind("Result ", 0) == 0) v.push_back(l.substr(7, l.find('"', 8) - 7 + 1));
  return v;
}

// The value rows of result `name`, element ids carried down to rows without one.
std::vector<std::vector<double>> rowsOf(const std::string& text, const std::string& name) {
  std::vector<std::vector<double>> rows;
  bool in = false;
  double id = 0;
  for (auto& l : linesOf(text)) {
    if (l.rfind("Result \"" + name + "\"", 0) == 0)
      in = true;
    else if (l == "End Values")
      in = false;
    else if (in && l != "Values" && l.rfind("ComponentNames", 0) != 0) {
      std::vector<double> r;
      std::stringstream ss(l);
      if (l[0] != ' ') ss >> id;
      r.push_back(id);
      for (double x; ss >> x;) r.push_back(x);
      rows.push_back(r);
    }
  }
  return rows;
}

TEST_F(GidResultStep, BlocksInTheirFixedOrderWithLayerNames) {
  db3d.IPOST3D(1) = 1;
  db3d.IPOST3D(2) = 1;
  db3d.IPOST3D(3) = 1;
  db3d.IPOST3D(4) = 1;
  db3d.IIFLAG(3) = 1;
  db3d.IIFLAG(7) = 2;  // only a flag of exactly 1 selects
  ctl->IMIXED = 1;
  mdl.NOUTP(3) = 1;
  POSPRO_V3D();
  std::string f = close();
  std::vector<std::string> want = {"\"DISPLACEMENTS\"", "\"PRESSURE\""};
  for (std::string main :
       {"Stresses//Composite", "Strains//Total//Composite", "Strains//Plastic//Composite"}) {
    want.push_back("\"" + main + "\"");
    for (std::string s : {"01//Layer01//STEEL", "02//Layer01//MATRIX", "02//Layer01//FIBRE-Parallel",
                          "02//Layer01//RESIN-Parallel", "02//Layer01//FIBRE-Series",
                          "02//Layer01//RESIN-Series", "03//Layer01//STEEL"})
      want.push_back("\"" + main + s + "\"");
  }
  want.push_back("\"Int.Var.//Composite//ANGSI\"");
  for (std::string s : {"01//Layer01//STEEL//", "02//Layer01//MATRIX//", "02//Layer01//FIBRE-Parallel//",
                        "02//Layer01//RESIN-Parallel//", "02//Layer01//FIBRE-Series//",
                        "02//Layer01//RESIN-Series//", "03//Layer01//STEEL//"})
    want.push_back("\"Int.Var.//Composite" + s + "ANGSI\"");
  EXPECT_EQ(resultNames(f), want);

  // Headers: analysis names, step, set name; a composite without elements
  // gives an empty block GiD can read.
  EXPECT_NE(f.find("Result \"DISPLACEMENTS\" \"DISPLACEMENTS\" 0.5 Vector OnNodes\n"
                   "ComponentNames \"Dx\" \"Dy\" \"Dz\"\nValues\n"),
            std::string::npos);
  EXPECT_NE(f.find("Result \"PRESSURE\" \"PRESSURE\" 0.5 Scalar OnGaussPoints \"TETRA4-G4\"\n"
                   "ComponentNames \"\"\n"),
            std::string::npos);
  EXPECT_NE(f.find("Result \"Strains//Plastic//Composite03//Layer01//STEEL\" \"MECHANICAL\" 0.5 "
                   "Matrix OnGaussPoints \"TETRA4-G4\"\n"
                   "ComponentNames \"Exx\" \"Eyy\" \"Ezz\" \"Exy\" \"Exz\" \"Eyz\"\nValues\nEnd Values\n"),
            std::string::npos);
  // Layer values come from each component's own record, unrotated.
  auto rows = rowsOf(f, "Stresses//Composite02//Layer01//FIBRE-Series");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[2], (std::vector<double>{2, 23.5, 0, 0, 2, 0, 0}));
  auto rowsI = rowsOf(f, "Int.Var.//Composite//ANGSI");
  ASSERT_EQ(rowsI.size(), 8u);
  EXPECT_EQ(rowsI[5], (std::vector<double>{2, 22}));
  EXPECT_EQ(rowsOf(f, "PRESSURE").size(), 8u);
}

TEST_F(GidResultStep, SwitchTwoTurnsMainTensorsIntoTheElementAxes) {
  db3d.IPOST3D(2) = 2;
  db3d.IPOST3D(3) = 2;
  mdl.NOUTP(3) = 0;
  POSPRO_V3D();
  std::string f = close();
  EXPECT_EQ(resultNames(f),
            (std::vector<std::string>{"\"Stresses//Composite\"", "\"Strains//Total//Composite\""}));
  // Element 1 at 45 degrees about z: the stress shear 2 becomes normals 2 and
  // -2; the engineering strain shear 2 becomes 1 and -1. Element 2 has no
  // angles and is written as stored (file order xx yy zz xy xz yz).
  auto s = rowsOf(f, "Stresses//Composite");
  auto e = rowsOf(f, "Strains//Total//Composite");
  ASSERT_EQ(s.size(), 8u);
  ASSERT_EQ(e.size(), 8u);
  for (int g = 0; g < 4; ++g) {
    const double tag = 11 + g;
    const double sWant[7] = {1, tag / 2 + 2, tag / 2 - 2, 0, -tag / 2, 0, 0};
    const double eWant[7] = {1, tag / 2 + 1, tag / 2 - 1, 0, -tag, 0, 0};
    for (int i = 0; i < 7; ++i) {
      EXPECT_NEAR(s[g][i], sWant[i], 1e-5 * std::max(1.0, std::fabs(sWant[i]))) << g << " " << i;
      EXPECT_NEAR(e[g][i], eWant[i], 1e-5 * std::max(1.0, std::fabs(eWant[i]))) << g << " " << i;
    }
    EXPECT_EQ(s[4 + g], (std::vector<double>{2, 21.0 + g, 0, 0, 2, 0, 0}));
  }
}

TEST_F(GidResultStep, DisplacementsByInputNumberAndTheIncrementFilter) {
  for (int q = 1; q <= ctl->NEQNS; ++q) mdl.TDISP(q, 1) = q;
  // Input node 1 has internal number 2 and the other way round.
  mdl.LPNTN(1) = 2;
  mdl.LPNTN(2) = 1;
  db3d.IPOST3D(1) = 2;  // the displacement switch must be exactly 1
  POSPRO_V3D();
  db3d.IPOST3D(1) = 1;
  // A dynamic stage driven by its tables writes only flagged increments.
  ctl->IDINA = 1;
  out3d.ITABSW = 0;
  mdl.FLEC.allocate(5000, 3);
  ctl->IINCS = 7;
  POSPRO_V3D();
  mdl.FLEC(7, 3) = 1.0;
  POSPRO_V3D();
  std::string f = close();
  EXPECT_EQ(resultNames(f), std::vector<std::string>{"\"DISPLACEMENTS\""});
  auto rows = rowsOf(f, "DISPLACEMENTS");
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], (std::vector<double>{1, 4, 5, 6}));
  EXPECT_EQ(rows[1], (std::vector<double>{2, 1, 2, 3}));
}

TEST(GidNames, TwoCharacterNumbers) {
  EXPECT_EQ(twoDigits(7), "07");
  EXPECT_EQ(twoDigits(12), "12");
  EXPECT_EQ(twoDigits(100), "**");
}

}  // namespace
