// The checks of the 3D model data as the listing shows them: the diagnostic
// line, where the run stopped and the two numbers, and the copy of the data
// left after an error.
#include "solid3d/driver/checks3d.h"

#include <string>
#include <vector>

#include "../solid3d_input/fixture3d.h"
#include "core/run/runend.h"

namespace zelk::test3d {
namespace {

using Checks3D = Model3D;

// " -->" and a 64-character text in a field of 70.
std::string arrow(const std::string& text) { return " -->      " + rt::fpad(text, 64) + "\n"; }

TEST_F(Checks3D, HeaderSizesAndTheCoupledRestart) {
  struct Case {
    const char* what;
    int npoin, nincm, nelem, nmatc, nmats;
    const char* diag;
    const char* stop;
    const char* values;
  };
  const char* chkcon = "  >>>> DETENIDO EN LA RUTINA CHKCON ";
  const std::vector<Case> cases = {
      {"no nodes", 0, 1, 1, 1, 1, "*** DIAGNOSTICO DE CHKCON, NUMERO DE PUNTOS MENOR O IGUAL 0", chkcon,
       "               0.0000E+00     0.0000E+00"},
      {"no increments", 8, 0, 1, 1, 1, "*** DIAGNOSTICO DE CHKCON, NUMERO DE INCREMENTOS DE CARGA < 1",
       chkcon, "               0.0000E+00     0.0000E+00"},
      {"no elements", 8, 1, -2, 1, 1, "*** DIAGNOSTICO DE CHKCON, MINIMO NUMERO DE ELEMENTOS SUPERADO",
       chkcon, "              -0.2000E+01     0.1000E+01"},
      {"no composites", 8, 1, 1, 0, 1, "*** DIAGNOSTICO DE CHKCON, MINIMO NUMERO DE MAT.COMP.NO SUPERADO",
       chkcon, "               0.0000E+00     0.1000E+01"},
      {"no materials", 8, 1, 1, 1, 0, "*** DIAGNOSTICO DE CHKCON, MINIMO NUMERO DE MATERIALES < 1", chkcon,
       "               0.0000E+00     0.1000E+01"},
      // Sizes that pass: a restart of the coupled problem is refused all the same.
      {"restart", 8, 1, 1, 1, 1, "*** DIAGNOSTICO DE VER2D, START2 NO APLICA",
       "  >>>> DETENIDO EN LA RUTINA VER2D ", "               0.0000E+00     0.0000E+00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetAll();
    begin("", {c.npoin, c.nelem, c.nmatc, c.nmats}, "VURI3Z", "START2");
    ctl->NINCM = c.nincm;
    EXPECT_THROW(CHKCON_V3D(), rt::RunStop);
    const std::string out = listing();
    EXPECT_EQ(out.substr(0, 75), arrow(c.diag)) << out;
    EXPECT_NE(out.find(arrow(c.stop) + c.values + "\n"), std::string::npos) << out;
  }
}

// After the node-list check fails, the lines still unread in the data file
// are copied behind 20 blanks in 80 columns, at most 1000 of them.
TEST_F(Checks3D, DataLeftAfterAnErrorIsCopiedUpToAThousandLines) {
  for (int left : {3, 1000, 1003}) {
    SCOPED_TRACE(left);
    std::string text;
    for (int i = 1; i <= left; ++i) text += "card " + std::to_string(i) + "\n";
    resetAll();
    begin(text, {12, 2});
    ECHO_V3D();
    const auto l = testsupport::splitLines(listing());
    ASSERT_EQ(l.size(), 4u + std::min(left, 1000));
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], "");
    EXPECT_EQ(l[2], " SIGUE LA LISTA DE TARJETAS POST-ERROR ");
    EXPECT_EQ(l[3], "");
    EXPECT_EQ(l[4], std::string(20, ' ') + rt::fpad("card 1", 80));
    EXPECT_EQ(l.back(), std::string(20, ' ') + rt::fpad("card " + std::to_string(std::min(left, 1000)), 80));
  }
}

// Orthotropic constants: the first product pair that differs names the
// fault, through the header checks' run end with the material and the ratio.
TEST_F(Checks3D, UnsymmetricOrthotropicConstantsNameTheirPair) {
  begin("", {12, 2});
  mdl.PROPS.allocate(2, 100);
  auto set = [](int m, double exx, double eyy, double ezz, double pxy, double pyx, double pxz, double pzx,
                double pyz, double pzy) {
    mdl.PROPS(m, 1) = exx, mdl.PROPS(m, 37) = eyy, mdl.PROPS(m, 40) = ezz;
    mdl.PROPS(m, 2) = pxy, mdl.PROPS(m, 36) = pyx, mdl.PROPS(m, 38) = pxz, mdl.PROPS(m, 39) = pzx;
    mdl.PROPS(m, 41) = pyz, mdl.PROPS(m, 42) = pzy;
  };
  set(1, 200.0, 100.0, 100.0, 0.2, 0.1, 0.2, 0.1, 0.3, 0.3);
  CHKMAT_V3D(1);  // symmetric: returns
  // Exx Pyx = Eyy Pxy and Exx Pzx = Ezz Pxz, but Eyy Pzy = 40 against Ezz Pyz = 20.
  set(2, 200.0, 100.0, 100.0, 0.2, 0.1, 0.2, 0.1, 0.2, 0.4);
  EXPECT_THROW(CHKMAT_V3D(2), rt::RunStop);
  const std::string out = listing();
  EXPECT_EQ(out.find(" -->      *** DIAGNOSTICO DE CHKMAT, Exx"), std::string::npos) << out;
  EXPECT_NE(out.find(arrow("*** DIAGNOSTICO DE CHKMAT, Eyy*Pzy NO IGUAL A Ezz*Pyz") +
                     "               0.2000E+01     0.2000E+01\n"),
            std::string::npos)
      << out;
}

}  // namespace
}  // namespace zelk::test3d
