// Composite layers of two elastic materials without lateral contraction
// (E1 = 100000, E2 = 300000, volume fractions 0.6 and 0.4) against the closed
// forms of the mixing rules: along a parallel direction the strains are
// equal, sigma = (k1 E1 + k2 E2) eps; along a serial one the stresses are,
// sigma = eps / (k1 / E1 + k2 / E2).
#include <gtest/gtest.h>

#include <string>

#include "e2e/damage_bars.h"
#include "e2e/run_zelk.h"
#include "e2e_nonlinear3d/listing_lines.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

TEST(Nonlinear3dComposite, LayersFollowTheParallelAndSerialRules) {
  const double eps = 1e-3, k1 = 0.6, k2 = 0.4, E1 = 100000, E2 = 300000;
  const double voigt = (k1 * E1 + k2 * E2) * eps, reuss = eps / (k1 / E1 + k2 / E2);
  struct Case {
    const char* file;
    int component;  // stress component loaded: 0 xx, 1 yy, 3 zz
    double stress;
  };
  // The "SP" layer is parallel in its xx direction only; turned by 90
  // degrees about z, its parallel direction is the global y.
  const Case cases[] = {
      {"composite_p_x.dts", 0, voigt},         {"composite_p_z.dts", 3, voigt},
      {"composite_sp_x.dts", 0, voigt},        {"composite_sp_z.dts", 3, reuss},
      {"composite_sp_turned_y.dts", 1, voigt}, {"composite_sp_turned_x.dts", 0, reuss},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ZelkRun run;
    run.copy(std::string("e2e_nonlinear3d/") + c.file, "c.dts");
    const RunResult r = run.run("c.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto stress = lastStressTable(run.read("c.mec.sal"));
    ASSERT_EQ(stress.size(), 8u);
    for (const GaussStress& g : stress)
      for (int k = 0; k < 6; ++k)  // print rounding of values up to 200
        EXPECT_NEAR(g.s[k], k == c.component ? c.stress : 0.0, 1e-3)
            << "point " << g.point << " component " << k;
  }
}

// One element of unit size pulled by the damage bar's displacement
// (e2e/damage_bars.h), in the 3D or the plane program: the strain is imposed,
// so each damaging component of a composite damages as the material alone
// and dissipates its share of the alone's energy. The composite block
// replaces the bar's own; material 2 is elastic of the same modulus.
std::string compositeBar(const bars::Bar& b, bool plane, const std::string& block, int layers,
                         int nmats = 2) {
  std::string s = plane ? bars::plane(b) : bars::solid(b);
  bars::Bar two = b;
  two.elements = 2;
  const std::string withElastic = plane ? bars::plane(two) : bars::solid(two);
  const auto from = withElastic.find("ELASTIC\n"), to = withElastic.find("END_MATERIALS");
  const std::string elastic = withElastic.substr(from, to - from);
  s.insert(s.find("END_MATERIALS"), elastic);
  if (nmats == 3) s.insert(s.find("END_MATERIALS"), "ELASTIC\n3\n" + elastic.substr(10));
  const std::string sizes = plane ? "4 1 1 1 1 1 " : "8 1 1 1 1 1 ";
  s.replace(s.find(sizes), sizes.size(),
            sizes.substr(0, 6) + std::to_string(layers) + " " + std::to_string(nmats) + " 1 ");
  const std::string own = plane ? "1 P 1\n1 1.0\n" : "1 1\nP 1.0 0.0 0.0 0.0\n1 1 1.0\n";
  s.replace(s.find(own), own.size(), block);
  return s;
}

TEST(Nonlinear3dComposite, DissipationCountsEachComponentByItsShare) {
  bars::Bar b;
  const double alone = bars::dissipatedAt(b, b.u, b.ft, b.Gf);
  EXPECT_GT(alone, 0.9 * b.Gf);  // far down the branch
  struct Case {
    const char* what;
    bool plane;
    std::string block;
    int layers;
    double share;  // of the damage material in the point volume
    int nmats = 2;
  };
  const Case cases[] = {
      {"P 0.4 damage + 0.6 elastic", false, "1 1\nP 1.0 0.0 0.0 0.0\n2 1 0.4 2 0.6\n", 1, 0.4},
      {"P damage named twice", false, "1 1\nP 1.0 0.0 0.0 0.0\n2 1 0.4 1 0.6\n", 1, 1.0},
      {"layers 0.4 damage + 0.6 elastic", false,
       "1 2\nP 0.4 0.0 0.0 0.0\n1 1 1.0\nP 0.6 0.0 0.0 0.0\n1 2 1.0\n", 2, 0.4},
      {"SP 0.4 damage matrix + 0.6 elastic fibre", false,
       "1 1\nSP 1.0 0.0 0.0 0.0\n1 0.4 2 0.6 0 0 0 1 0 0\n", 1, 0.4},
      {"SP 0.6 elastic matrix + 0.4 damage fibre", false,
       "1 1\nSP 1.0 0.0 0.0 0.0\n2 0.6 1 0.4 0 0 0 1 0 0\n", 1, 0.4},
      {"plane SP 0.6 elastic matrix + 0.4 damage fibre", true, "1 SP 1\n1.0 2 0.6 1 0.4 0 0 0 0 0\n", 1, 0.4},
      {"NT of the damage material alone", false, "1 1\nNT 1.0 0.0 0.0 0.0\n1 0.2 1 0.4 1 0.4 1.0 15.0 1.0\n",
       1, 1.0, 3},
      {"plane P 0.4 damage + 0.6 elastic", true, "1 P 2\n1 0.4 2 0.6\n", 1, 0.4},
      {"plane SP 0.4 damage matrix + 0.6 elastic fibre", true, "1 SP 1\n1.0 1 0.4 2 0.6 0 0 0 0 0\n", 1, 0.4},
      {"plane SP layers 0.4 (half damage) + 0.6 elastic", true,
       "1 SP 2\n0.4 1 0.5 2 0.5 0 0 0 0 0\n0.6 2 0.5 2 0.5 0 0 0 0 0\n", 2, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZelkRun run;
    run.write("bar.dts", compositeBar(b, c.plane, c.block, c.layers, c.nmats));
    const RunResult r = run.run("bar.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(dissipated(run.read("bar.mec.sal")), c.share * alone, 1e-5 * b.Gf);
  }
}

// The layers' volume fractions share the point: a sum above 1 is refused
// naming the composite, one below it leaves the rest void, and a sum that
// is 1 but for round-off is taken, as are a layer's participations.
// Negative participations, which an even count of them slipped past the
// sign test, are refused too.
TEST(Nonlinear3dComposite, LayerFractionsAddUpToAtMostOne) {
  const double voigt = (0.6 * 100000 + 0.4 * 300000) * 1e-3;
  const std::string layer = " 0.0 0.0 0.0\n2 1 0.6 2 0.4\n";
  struct Case {
    const char* what;
    std::string block;
    int layers;
    double share;           // of the Voigt stress; 0: refused
    int nmats = 2;          // 3: a copy of material 2 as material 3
    const char* says = "";  // the refusal
  };
  const char* layersAbove = "Suma Frac. Vol. de Layers mayor a 1, Layers nro, Compuesto nro, 2 1";
  const Case cases[] = {
      {"two layers of 0.6", "1 2\nP 0.6" + layer + "P 0.6" + layer, 2, 0.0, 2, layersAbove},
      {"layers 0.5 + 0.501, past round-off", "1 2\nP 0.5" + layer + "P 0.501" + layer, 2, 0.0, 2,
       layersAbove},
      {"one layer of 0.8", "1 1\nP 0.8" + layer, 1, 0.8},
      {"P participations -0.4 and -0.6", "1 1\nP 1.0 0.0 0.0 0.0\n2 1 -0.4 2 -0.6\n", 1, 0.0, 2,
       "Part. Vol. negativa en la Layer P nro, Compuesto nro, 1 1"},
      {"SP participations -0.4 and -0.6", "1 1\nSP 1.0 0.0 0.0 0.0\n1 -0.4 2 -0.6 1 0 0 0 0 0\n", 1, 0.0, 2,
       "Part. Vol. negativa en la Layer SP nro, Compuesto nro, 1 1"},
      {"P participations 0.6 + 0.401, past round-off", "1 1\nP 1.0 0.0 0.0 0.0\n2 1 0.6 2 0.401\n", 1, 0.0, 2,
       "Suma Part. Vol. es mayor a 1 en la Layer P nro, Compuesto nro, 1 1"},
      {"SP participations 0.6 + 0.401", "1 1\nSP 1.0 0.0 0.0 0.0\n1 0.6 2 0.401 1 0 0 0 0 0\n", 1, 0.0, 2,
       "Suma Part. Vol. es mayor a 1 en la Layer SP nro, Compuesto nro, 1 1"},
      {"0.33 + 0.56 + 0.11, 1 + 2e-16", "1 3\nP 0.33" + layer + "P 0.56" + layer + "P 0.11" + layer, 3, 1.0},
      {"P participations 0.33 + 0.56 + 0.11", "1 1\nP 1.0 0.0 0.0 0.0\n3 1 0.33 2 0.56 1 0.11\n", 1,
       (0.44 * 100000 + 0.56 * 300000) * 1e-3 / voigt, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZelkRun run;
    std::string s = ZelkRun::slurp(std::string(ZelkRun::dataDir()) + "/e2e_nonlinear3d/composite_p_x.dts");
    s.replace(s.find("8 1 1 1 2 "), 10,
              "8 1 1 " + std::to_string(c.layers) + " " + std::to_string(c.nmats) + " ");
    if (c.nmats == 3) {
      const std::size_t from = s.find("FIBRE\n2\n"), to = s.find("END_MATERIALS");
      s.insert(to, "FIBRE\n3\n" + s.substr(from + 8, to - from - 8));
    }
    const std::string own = "1 1\nP 1.0" + layer;
    s.replace(s.find(own), own.size(), c.block);
    run.write("c.dts", s);
    const RunResult r = run.run("c.dts");
    if (c.share == 0.0) {
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    for (const GaussStress& g : lastStressTable(run.read("c.mec.sal")))
      EXPECT_NEAR(g.s[0], c.share * voigt, 1e-3) << "point " << g.point;
  }
}

// A layer's components are counted against NMATS, whatever materials they
// name: one material named twice in a P layer needs NMATS 2, an SP layer
// needs 2 and an NT layer 3.
TEST(Nonlinear3dComposite, ComponentCountsAreBoundedByNMATS) {
  const std::string layer = "1 1\nP 1.0 0.0 0.0 0.0\n2 1 0.6 2 0.4\n";
  struct Case {
    const char* what;
    std::string block;
    int nmats;
    const char* says;  // empty: runs, with the stress of material 1 alone
  };
  const Case cases[] = {
      {"P naming material 1 twice, NMATS 2", "1 1\nP 1.0 0.0 0.0 0.0\n2 1 0.5 1 0.5\n", 2, ""},
      {"P naming material 1 twice, NMATS 1", "1 1\nP 1.0 0.0 0.0 0.0\n2 1 0.5 1 0.5\n", 1,
       "Mas componentes que NMATS en la Layer P nro, Compuesto nro, 1 1"},
      {"SP, NMATS 1", "1 1\nSP 1.0 0.0 0.0 0.0\n1 0.5 1 0.5 1 0 0 0 0 0\n", 1,
       "Layer SP requiere NMATS >= 2, Layer nro, Compuesto nro, 1 1"},
      {"NT, NMATS 2", "1 1\nNT 1.0 0.0 0.0 0.0\n1 0.2 1 0.4 2 0.4 1.0 15.0 1.0\n", 2,
       "Layer NT requiere NMATS >= 3, Layer nro, Compuesto nro, 1 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string s = ZelkRun::slurp(std::string(ZelkRun::dataDir()) + "/e2e_nonlinear3d/composite_p_x.dts");
    s.replace(s.find(layer), layer.size(), c.block);
    if (c.nmats == 1) {
      s.replace(s.find("8 1 1 1 2 "), 10, "8 1 1 1 1 ");
      s.erase(s.find("FIBRE\n"), s.find("END_MATERIALS") - s.find("FIBRE\n"));
    }
    ZelkRun run;
    run.write("c.dts", s);
    const RunResult r = run.run("c.dts");
    if (*c.says == '\0') {
      ASSERT_EQ(r.status, 0) << r.err;
      for (const GaussStress& g : lastStressTable(run.read("c.mec.sal")))
        EXPECT_NEAR(g.s[0], 100000 * 1e-3, 1e-3) << "point " << g.point;
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// A layer of a kind other than P, SP and NT (a lower-case "p" among them) has
// no data line to read: the line the user wrote for it would be read as the
// next record, and the run stop elsewhere or not at all. It is refused where
// it stands, naming its layer, its composite and its line.
TEST(Nonlinear3dComposite, UnknownLayerKindIsRefusedNamingItsLine) {
  const std::string data = " 0.0 0.0 0.0\n2 1 0.6 2 0.4\n";
  struct Case {
    const char* what;
    std::string block;
    int layers;
    const char* says;  // empty: runs
  };
  const Case cases[] = {
      {"one layer written p", "1 1\np 1.0" + data, 1,
       "kind \"p\" of layer 1 of composite 1 (file c.dts, line 8)"},
      {"second layer of kind PX", "1 2\nP 0.5" + data + "PX 0.5" + data, 2,
       "kind \"PX\" of layer 2 of composite 1 (file c.dts, line 10)"},
      {"two P layers", "1 2\nP 0.5" + data + "P 0.5" + data, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string s = ZelkRun::slurp(std::string(ZelkRun::dataDir()) + "/e2e_nonlinear3d/composite_p_x.dts");
    s.replace(s.find("8 1 1 1 2 "), 10, "8 1 1 " + std::to_string(c.layers) + " 2 ");
    const std::string own = "1 1\nP 1.0" + data;
    s.replace(s.find(own), own.size(), c.block);
    ZelkRun run;
    run.write("c.dts", s);
    const RunResult r = run.run("c.dts");
    if (*c.says == '\0') {
      ASSERT_EQ(r.status, 0) << r.err;
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("UNKNOWN MIXING RULE OF A COMPOSITE LAYER"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Refused as read: no element was formed.
    EXPECT_EQ(run.read("c.mec.sal").find("NUMERO DE INCREMENTO"), std::string::npos);
  }
}

}  // namespace
}  // namespace zelk::e2e
