// History curves of the beam program: one file per curve, appended to at
// every listing call, and the damage file after them.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "beam/driver/driver_b3d.h"
#include "beam/driver/driver_state_b3d.h"
#include "beam/driver/point_table_b3d.h"
#include "beam/laws/laws_b3d.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "core/run/control.h"
#include "core/run/curve_files.h"
#include "core/run/model_arrays.h"
#include "core/run/run_records.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace zelk {

// Evaluates one axis of one curve. VALUE keeps what the caller put in it when the key is unknown
// or a component is out of range, so callers pass it in as 0. The key is characters 3 to 7 of the
// descriptor, and its first character decides whether X or Y receives the result. Several keys
// fetch a node or element and so change the current one.
void BUSCUR_B3D(double& VALUE, double& X, double& Y, int ICURV, int IAXIS) {
  ControlVars& c = *ctl;
  const std::string& desc = mdl.CURVA(ICURV, IAXIS);
  const std::string key = desc.substr(2, 5);
  int K[6] = {};
  // Each axis owns five of the ten integers in a KDATS row: IAXIS 2 reads words 1 to 5 and IAXIS 3
  // reads words 6 to 10.
  for (int k = 1; k <= 5; ++k) K[k] = mdl.KDATS(ICURV, (IAXIS == 2 ? 0 : 5) + k);
  auto badNode = [&](const char* what) {
    stopB3D(" >>>> CURVA: NODO INEXISTENTE", K[1], ICURV,
            "zelk: history curve " + std::to_string(ICURV) + " asks for " + what + " of node " +
                std::to_string(K[1]));
  };
  if (key == "IINCS") {
    if (c.IDINA == 0 || c.IDINA == 1) VALUE = cb3->TOFFS != 0.0 ? cb3->TOFFS : c.TREAL;
  } else if (key == "DISPL") {
    if (K[1] < 1 || K[1] > c.NPOIN) badNode("a displacement");
    // K[1] is a node number as the input gives it; LPNTN turns it into the number the tables use.
    // The fetch sets LASTEQ and NDOFNP, which the equation index below needs.
    BASE6O_B3D(mdl.LPNTN(K[1]));
    if (K[2] >= 1 && K[2] <= c.NDOFNP && K[3] >= 1 && K[3] <= 3)
      VALUE = mdl.TDISP(c.LASTEQ - c.NDOFNP + K[2], K[3]);
  } else if (key == "TREAC") {
    if (K[1] < 1 || K[1] > c.NPOIN) badNode("the reaction");
    const int p = mdl.LPNTN(K[1]);
    int row = 0;
    // Both sides are compared after LPNTN, and the sign of the NOFIX entry is dropped. The search
    // ends at the first match, and row 0 means there is none.
    for (int r = 1; r <= c.NFIXN && row == 0; ++r)
      if (mdl.LPNTN(std::abs(mdl.NOFIX(r))) == p) row = r;
    if (row == 0)
      stopB3D("ERROR EN BUSCUR: NO ENCUENTRO IPOIN = ", K[1], 0.0,
              "zelk: history curve " + std::to_string(ICURV) + " asks for the reaction of node " +
                  std::to_string(K[1]) + ", which the load case does not restrain");
    if (K[2] >= 1 && K[2] <= c.MDOFN) VALUE = mdl.TREACM(row, K[2]);
  } else if (key == "FORCE") {
    c.IELEM = K[1];
    BASE5O_B3D(K[1]);
    if (K[2] >= 1 && K[2] <= c.NEVAB) VALUE = elm->TLOAD(K[2]);
  }
  const bool tensor = key == "STRES" || key == "STRAI" || key == "STRAP" || key == "ANGLE";
  if (tensor || key == "EHIST") {
    c.IELEM = K[1];
    lb3.ICOMP = K[4];
    BASE5O_B3D(K[1]);
    // Tensor keys address six words and EHIST a whole material record, so the upper limit of K[3]
    // depends on the key. The check precedes the record fetches, which use these indices.
    const bool words = K[3] >= 1 && K[3] <= (tensor ? 6 : b3d::kMaterialWords);
    if (!words || K[2] < 1 || K[2] > b3d::kAxisPoints || K[4] < 0 || K[4] > c.NMATS || K[5] < 0)
      stopB3D(" >>>> CURVA: PUNTO DE SECCION INEXISTENTE", K[1], ICURV,
              "zelk: history curve " + std::to_string(ICURV) + " asks for word " + std::to_string(K[3]) +
                  " of axis point " + std::to_string(K[2]) + ", component " + std::to_string(K[4]) +
                  " of element " + std::to_string(K[1]));
    if (key == "EHIST") {
      BASE2_B3D(K[1], K[2], K[5], K[4], 1, 2);
      VALUE = wb3->VB2(K[3]);
    } else if ((c.NTYPE == 1 || c.NTYPE == 2 || c.NTYPE == 30) && K[5] != 0) {
      BASE3_B3D(K[1], K[2], K[5], K[4], 1, 2);
      // The offset is the word before the chosen tensor in the record, so K[3] = 1 reads its first
      // word. Section point 0 leaves VALUE as it was.
      const int before = key == "STRAI" ? b3d::kSTRATC : (key == "STRAP" ? b3d::kSTRAPC : b3d::kSTRSGC);
      VALUE = wb3->VB3(before + K[3]);
    }
  }
  if (desc[0] == 'X')
    X = VALUE;
  else
    Y = VALUE;
}

void OUTCU_B3D() {
  ControlVars& c = *ctl;
  ++db3.NCURCALL;
  const std::string base = std::string(rt::rtrim(c.FILES[files::CURVE_BASE])).substr(0, std::max(0, c.NBASE));
  auto real20 = [](double v) { return rt::fmtEReadable(v, 20, 8); };
  for (int i = 1; i <= c.NCURV + 1; ++i) {
    double X = 0.0, Y = 0.0;
    // Two letters counted in base 25 name the curve: i = 1 gives AA, i = 25 gives AY and i = 26
    // gives BA, so Z does not occur.
    const std::string name =
        base + "." + static_cast<char>('A' + (i - 1) / 25) + static_cast<char>('A' + (i - 1) % 25);
    const int unit = 35 + i;
    openCurveFile(unit, name);
    if (i <= c.NCURV) {
      const bool tempe = mdl.CURVA(i, 2).substr(2, 5) == "TEMPE" || mdl.CURVA(i, 3).substr(2, 5) == "TEMPE";
      // The header and the zero starting record go out on the first call alone; a curve with a
      // TEMPE axis gets neither.
      if (db3.NCURCALL == 1 && !tempe && c.NTYPE < 40) {
        rt::write(unit, "('#',I5,1X,'(2E20.8)',/,'#',I5,4X,'0',/,'#',A16)",
                  {1, db3.NCURCALL, mdl.CURVA(i, 1)});
        for (int j = 2; j <= 3; ++j) {
          const int o = j == 2 ? 0 : 5;
          rt::write(unit, "('#',A16,5I4)",
                    {mdl.CURVA(i, j), mdl.KDATS(i, o + 1), mdl.KDATS(i, o + 2), mdl.KDATS(i, o + 3),
                     mdl.KDATS(i, o + 4), mdl.KDATS(i, o + 5)});
        }
        rt::write(unit, "(2E20.8)", {0.0, 0.0});
      }
      for (int j = 2; j <= 3; ++j) {
        // A fresh zero for each axis keeps the value of the first from passing into the second
        // when the second sets nothing.
        double v = 0.0;
        BUSCUR_B3D(v, X, Y, i, j);
      }
      // The test comes after both axes because BUSCUR_B3D may have fetched an element, which
      // replaces NTYPE.
      if (c.NTYPE == 1 || c.NTYPE == 2 || c.NTYPE == 30) rt::writeRecord(unit, real20(X) + real20(Y));
    } else if (c.NTYPE < 40) {
      // The file after the last curve holds the time and the two damage values DAMGLO and DAMFOR.
      rt::writeRecord(unit, real20(c.TREAL) + real20(db3.DAMGLO) + real20(db3.DAMFOR));
    }
    rt::close(unit);
  }
}

// The per-component pass of the curves: every curve's axes evaluated once for
// each component of every composite, the values dropped. It writes nothing;
// what stays is what the value routine leaves (the element last loaded, the
// records last fetched, the component index).
void OUTCUPC_B3D() {
  ControlVars& c = *ctl;
  if (!mdl.NUCOM.allocated()) return;
  const int nmat = std::min(c.NMATC, static_cast<int>(mdl.NUCOM.extent(1)));
  for (int m = 1; m <= nmat; ++m) {
    if (mdl.NUCOM(m) < 0) continue;
    // Both ends are included, so NUCOM(m) = 2 gives three passes. A negative count skips the
    // composite, while 0 still gives one pass.
    for (int k = 0; k <= mdl.NUCOM(m); ++k) {
      lb3.ICOMP = k;
      for (int i = 1; i <= c.NCURV; ++i)
        for (int j = 2; j <= 3; ++j) {
          double v = 0.0, X = 0.0, Y = 0.0;
          // A curve that names a missing node, an unrestrained reaction node or a bad section
          // point ends the run here too, although the value is dropped.
          BUSCUR_B3D(v, X, Y, i, j);
        }
    }
  }
}

}  // namespace zelk
