// Checks of the 3D model data and the report of a fatal input fault.
#include "solid3d/driver/checks3d.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/input/model_reader_ext.h"

namespace zelk {

// Takes its texts from STOP_TEXT and DIAG_TEXT, so a caller must set both first, as failInput3D
// does. The listing record is written before the run end because that call does not come back.
void CHECK4_V3D(double V1, double V2, std::string_view detail) {
  rt::writeRecord(2, " -->" + rt::fmtA(ctl->DIAG_TEXT, 70));
  // The console gets the routine, the diagnosis and its two values.
  const std::string why = inputFaultLine(ctl->STOP_TEXT, ctl->DIAG_TEXT, V1, V2, detail);
  endRunWithErrorBlock(V1, V2, ctl->STOP_TEXT, why);
}

void failInput3D(const char* stopText, const char* diagText, double V1, double V2, std::string_view detail) {
  ctl->STOP_TEXT = rt::fpad(stopText, 64);
  ctl->DIAG_TEXT = rt::fpad(diagText, 64);
  CHECK4_V3D(V1, V2, detail);
}

// Tests the card values now in ctl, one after another. Since failInput3D never returns, the first
// test that fails decides the message, and later tests may rely on the earlier ones.
void CHECK1_V3D() {
  const char* stop = "  >>>> DETENIDO EN LA RUTINA CHECK1 ";
  // Equality passes: 10 elements of 8 nodes give 80, so NPOIN 80 is accepted and 81 stops the run.
  // The cast comes before the product so that it is formed in long, not int.
  if (static_cast<long>(ctl->NELEM) * ctl->NNODE < ctl->NPOIN)
    failInput3D(
        stop, "*** DIAGNOSTICO DE CHECK1, SIN CONGRUENCIA ENTRE NPOIN Y NELEM", 0, 0,
        "element record " + std::to_string(ctl->IELEM) + ": NELEM times the node count of this card, " +
            std::to_string(ctl->NELEM) + " x " + std::to_string(ctl->NNODE) + " = " +
            std::to_string(static_cast<long>(ctl->NELEM) * ctl->NNODE) +
            ", is below NPOIN = " + std::to_string(ctl->NPOIN) +
            " (every card is held to it: elements all of this count would leave a node in none, "
            "and a model that mixes node counts needs NELEM times its smallest count to reach NPOIN)");
  // Lets 20 and 21 through only so that the next test can refuse them with their own message;
  // types 6 and 8 are the ones that pass both.
  if (ctl->NTYPE != 6 && ctl->NTYPE != 8 && ctl->NTYPE != 20 && ctl->NTYPE != 21)
    failInput3D(stop, "*** DIAGNOSTICO DE CHECK1, ERROR EN EL TIPO DE ELEMENTO", 0, 0);
  // Types 20 and 21 have no shape functions, stiffness or residual: refuse
  // them here rather than stopping later inside the element code.
  if (ctl->NTYPE == 20 || ctl->NTYPE == 21)
    failInput3D(stop, "*** DIAGNOSTICO DE CHECK1, ELEMENTOS TIPO 20 Y 21 NO DISPONIBLES", ctl->IELEM,
                ctl->NTYPE);
  if (ctl->NNODE > 21)
    failInput3D(stop, "*** DIAG. DE CHECK1, MAXIMO NUM. DE NODOS POR ELEMENTOS SUPERADO", 0, 0);
  // Three points per direction give at most 27 Gauss points, which is the column count POINT_12
  // reserves per element.
  if (ctl->NGAUS > 3) failInput3D(stop, "*** DIAG. DE CHECK1, MAXIMO CUADRATURA SUPERADA", 0, 0);
  // A rule without points would give an element without Gauss-point records.
  if (ctl->NGAUS < 1)
    failInput3D(stop, "*** DIAG. DE CHECK1, NUMERO DE PUNTOS DE GAUSS MENOR QUE 1", ctl->IELEM, ctl->NGAUS);
}

// Two passes with different manners: a bad material number stops at the first element that has
// one, while bad node numbers are counted over the whole mesh and reported together.
void CHECK2_V3D() {
  int nzero = 0, nout = 0;
  // Set on entry, so it tells that this check was begun, not that the model passed it.
  ctl->modelCheck2Done = true;
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    const int m = mdl.VARELEM(VE_COMPOSITE, ie);
    if (m <= 0 || m > ctl->NMATC)
      failInput3D("  >>>> DETENIDO EN LA RUTINA CHECK2", "*** NUMERO DE MATERIAL 0 O MAYOR A NMATC ", ie, m);
  }
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V3D(ie);
    const int nn = mdl.VARELEM(VE_NNODE, ie);
    for (int i = 1; i <= nn; ++i) {
      const int n = elm->LNODS(i);
      if (n == 0) ++nzero;
      // The sign is ignored here: with NPOIN 100, both 101 and -101 count, while -100 does not. A
      // 0 goes into the other count only.
      if (std::abs(n) > ctl->NPOIN) ++nout;
    }
  }
  bool written = false;
  const int codes[2] = {15, 16};
  const int counts[2] = {nzero, nout};
  const char* meaning[2] = {"element node numbers that are 0", "element node numbers above NPOIN"};
  std::string why = ">>>> DETENIDO EN LA RUTINA CHECK2:";
  for (int k = 0; k < 2; ++k) {
    if (counts[k] == 0) continue;
    rt::writeRecord(2, "");
    rt::writeRecord(2, "");
    rt::write(2, "(' *** DIAGNOSTICO DE CHECK2, ERROR',I3,6X,'ASOCIADO','  CON EL NUMERO',I5)",
              {codes[k], counts[k]});
    // With 2 zeros and 3 numbers too large, the line ends "error 15, 2 element node numbers that
    // are 0; error 16, 3 element node numbers above NPOIN".
    why += std::string(written ? ";" : "") + " error " + std::to_string(codes[k]) + ", " +
           std::to_string(counts[k]) + " " + meaning[k];
    written = true;
  }
  if (written) {
    // Must precede the run end, which does not return; it reads on from where the data file
    // stands.
    ECHO_V3D();
    ctl->STOP_TEXT = rt::fpad("  >>>> DETENIDO EN LA RUTINA CHECK2", 64);
    endRunWithErrorBlock(0.0, 0.0, ctl->STOP_TEXT, why);
  }
}

// Where two values are passed on, they are the count found and the least one allowed, 1.
void CHKCON_V3D() {
  const char* stop = "  >>>> DETENIDO EN LA RUTINA CHKCON ";
  if (ctl->NPOIN <= 0) failInput3D(stop, "*** DIAGNOSTICO DE CHKCON, NUMERO DE PUNTOS MENOR O IGUAL 0", 0, 0);
  if (ctl->NINCM <= 0)
    failInput3D(stop, "*** DIAGNOSTICO DE CHKCON, NUMERO DE INCREMENTOS DE CARGA < 1", 0, 0);
  if (ctl->NELEM <= 0)
    failInput3D(stop, "*** DIAGNOSTICO DE CHKCON, MINIMO NUMERO DE ELEMENTOS SUPERADO", ctl->NELEM, 1);
  if (ctl->NMATC <= 0)
    failInput3D(stop, "*** DIAGNOSTICO DE CHKCON, MINIMO NUMERO DE MAT.COMP.NO SUPERADO", ctl->NMATC, 1);
  if (ctl->NMATS <= 0)
    failInput3D(stop, "*** DIAGNOSTICO DE CHKCON, MINIMO NUMERO DE MATERIALES < 1", ctl->NMATS, 1);
  if (rt::startsWith(ctl->RESTART, "START2"))
    failInput3D("  >>>> DETENIDO EN LA RUTINA VER2D ", "*** DIAGNOSTICO DE VER2D, START2 NO APLICA", 0, 0);
}

// Requires three pairs of products to agree and reports only the first pair that does not. A
// material with slots 36 to 42 all zero passes, since both sides are then 0.
void CHKMAT_V3D(int M) {
  const auto P = [&](int k) { return mdl.PROPS(M, k); };
  const double Exx = P(1), Pxy = P(2), Pyx = P(36), Eyy = P(37), Pxz = P(38), Pzx = P(39), Ezz = P(40),
               Pyz = P(41), Pzy = P(42);
  double ratio = 0.0;
  const char* diag = nullptr;
  // Exact comparison: a NaN on either side counts as different.
  if (!(Exx * Pyx == Eyy * Pxy)) {
    // Shows how far the pair is from agreement: Exx 200, Pyx 0.3, Eyy 100 and Pxy 0.2 give 60 / 20
    // = 3, where 1 would be a match.
    ratio = Exx * Pyx / (Eyy * Pxy);
    diag = "*** DIAGNOSTICO DE CHKMAT, Exx*Pyx NO IGUAL A Eyy*Pxy";
  } else if (!(Exx * Pzx == Ezz * Pxz)) {
    ratio = Exx * Pzx / (Ezz * Pxz);
    diag = "*** DIAGNOSTICO DE CHKMAT, Exx*Pzx NO IGUAL A Ezz*Pxz";
  } else if (!(Eyy * Pzy == Ezz * Pyz)) {
    ratio = Eyy * Pzy / (Ezz * Pyz);
    diag = "*** DIAGNOSTICO DE CHKMAT, Eyy*Pzy NO IGUAL A Ezz*Pyz";
  } else {
    return;
  }
  ctl->STOP_TEXT = rt::fpad("  >>>> DETENIDO EN LA RUTINA CHKMAT ", 64);
  ctl->DIAG_TEXT = rt::fpad(diag, 64);
  RUNEND(ctl->DIAG_TEXT, M, ratio);
}

void ECHO_V3D() {
  rt::writeRecord(2, "");
  rt::writeRecord(2, "");
  rt::writeRecord(2, " SIGUE LA LISTA DE TARJETAS POST-ERROR ");
  rt::writeRecord(2, "");
  std::string line;
  for (int i = 0; i < 1000; ++i) {
    // Ends early when no further record can be read, so a short remainder is copied whole.
    if (!rt::readRecord(1, line)) break;
    rt::writeRecord(2, std::string(20, ' ') + rt::fpad(line, 80));
  }
}

}  // namespace zelk
