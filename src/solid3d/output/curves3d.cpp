// History curves of the 3D program: one text file per curve, one X, Y line
// per converged increment, and the extraction of each axis value from the
// accepted state.
#include <cmath>
#include <string>

#include "core/run/control.h"
#include "core/run/curve_files.h"
#include "core/run/model_arrays.h"
#include "core/run/run_records.h"
#include "core/run/runend.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/output/output3d.h"

namespace zelk {

namespace {

// Takes characters 3 to 7 of a descriptor, so "X-STRES" gives "STRES". The result is a view into
// the descriptor and must not outlive it. A text shorter than seven characters gives an empty
// keyword, which matches no branch of BUSCUR_V3D.
std::string_view keyword(const std::string& descriptor) {
  std::string_view d(descriptor);
  return d.size() >= 7 ? d.substr(2, 5) : std::string_view();
}

// One TEMPE axis is enough to mark the whole curve; OUTCU_V3D then opens its file but writes
// neither heading nor values.
bool hasTempe(int i) { return keyword(mdl.CURVA(i, 2)) == "TEMPE" || keyword(mdl.CURVA(i, 3)) == "TEMPE"; }

// An index of a curve definition outside the array it addresses ends the run
// with the array's name, before anything is read.
void checkIndex(long v, long lo, long hi, const char* array, int icurv) {
  if (v >= lo && v <= hi) return;
  ctl->STOP_TEXT = rt::fpad(std::string("ERROR EN BUSCUR: INDICE FUERA DE ") + array, 64);
  RUNEND_V3D(static_cast<double>(icurv), static_cast<double>(v), ctl->STOP_TEXT);
}

// The record selector of a Gauss-point keyword: 0 the point itself, else
// component D4 of layer D5 of the element's composite.
int recordOf(int elem, int gauss, int comp, int layer, int icurv) {
  // The bound comes from the element's own node count and integration order, so meshes with mixed
  // elements are checked correctly.
  checkIndex(gauss, 1, gaussPointCount(mdl.VARELEM(VE_NNODE, elem), mdl.VARELEM(VE_NGAUS, elem)), "POINT_12",
             icurv);
  if (comp == 0) return 0;
  const int c = mdl.VARELEM(VE_COMPOSITE, elem);
  checkIndex(layer, 1, mdl.LOCMA.extent(2), "LOCMA", icurv);
  checkIndex(comp, 1, mdl.LOCMA.extent(3), "LOCMA", icurv);
  const int ilayc = mdl.LOCMA(c, layer, comp);
  // Selector 0 is the point itself, so selector n sits at position n + 1 of the first dimension of
  // POINT_12.
  checkIndex(ilayc + 1, 1, db3d.POINT_12.extent(1), "POINT_12", icurv);
  return ilayc;
}

}  // namespace

// Builds a two-letter suffix in base 25: curve 1 gives AA, 25 gives AY and 26 gives BA, so the
// second letter is never Z. Curve numbers start at 1.
std::string curveFileName(std::string_view base, int icurv) {
  const char first = static_cast<char>('A' + (icurv - 1) / 25);
  const char second = static_cast<char>('A' + (icurv - 1) % 25);
  return std::string(base) + "." + first + second;
}

// Finds the value of one curve axis. A keyword that matches no branch leaves VALUE as the caller
// passed it, and only one of XVAL and YVAL is written per call, so the caller must initialise all
// three.
void BUSCUR_V3D(double& VALUE, double& XVAL, double& YVAL, int ICURV, int IAXIS) {
  const std::string& desc = mdl.CURVA(ICURV, IAXIS);
  const std::string_view K = keyword(desc);
  // Each axis owns six integers of the curve's KDATS row: 1 to 6 for descriptor 2, 7 to 12 for
  // descriptor 3. D[0] stays unused so that D[1] to D[6] keep that numbering.
  const int b = IAXIS == 2 ? 0 : 6;
  int D[7];
  for (int j = 1; j <= 6; ++j) D[j] = mdl.KDATS(ICURV, b + j);

  // This keyword is served for every NTYPE; the others below need NTYPE under 20.
  if (K == "IINCS") VALUE = ctl->CYCLE != 0.0 ? ctl->CYCLE : ctl->TREAL;

  if (ctl->NTYPE < 20) {
    if (K == "DISPL") {
      checkIndex(D[1], 1, ctl->NPOIN, "LPNTN", ICURV);
      BASE6O_V3D(mdl.LPNTN(D[1]));
      // LASTEQ and NDOFNP are those of the node just passed to BASE6O_V3D. With LASTEQ 12 and
      // NDOFNP 3, component 1 is equation 10.
      const int e = ctl->LASTEQ - ctl->NDOFNP + D[2];
      checkIndex(e, 1, mdl.TDISP.extent(1), "TDISP", ICURV);
      checkIndex(D[3], 1, 3, "TDISP", ICURV);
      VALUE = mdl.TDISP(e, D[3]);
    } else if (K == "TREAC") {
      checkIndex(D[1], 1, ctl->NPOIN, "LPNTN", ICURV);
      const int p = mdl.LPNTN(D[1]);
      int found = 0;
      for (int i = 1; i <= ctl->NFIXN && !found; ++i) {
        const int n = mdl.NOFIX(i);
        // Nodes are compared through LPNTN, not by their own numbers, and the first match wins.
        // Its position in NOFIX is also the reaction's row in TREACM.
        if (n >= 1 && n <= ctl->NPOIN && mdl.LPNTN(n) == p) found = i;
      }
      if (!found) {
        ctl->STOP_TEXT = rt::fpad("ERROR EN BUSCUR: NO ENCUENTRO IPOIN = ", 64);
        endRunWithErrorBlock(static_cast<double>(mdl.LPNINV(p)), 0.0, ctl->STOP_TEXT,
                             unheldReaction(ICURV, D[1]));
      }
      checkIndex(D[2], 1, mdl.TREACM.extent(2), "TREACM", ICURV);
      VALUE = mdl.TREACM(found, D[2]);
    } else if (K == "RCTOT") {
      VALUE = 0.0;
      bool added = false;
      checkIndex(D[1], 1, mdl.TREACM.extent(2), "TREACM", ICURV);
      for (int i = 1; i <= ctl->NFIXN; ++i) {
        const int n = mdl.NOFIXM(i);
        checkIndex(n, 1, ctl->NPOIN, "LPNTN", ICURV);
        BASE6O_V3D(mdl.LPNTN(n));
        const int e = ctl->LASTEQ - ctl->NDOFNP + D[1];
        checkIndex(e, 1, mdl.FIXEMM.extent(1), "FIXEMM", ICURV);
        // Only DOFs flagged as fixed with a prescribed value of exactly zero are summed; a support
        // with an imposed movement is left out.
        if (mdl.IFFIXM(e, 1) == 1 && mdl.FIXEMM(e) == 0.0) {
          VALUE += mdl.TREACM(i, D[1]);
          added = true;
        }
      }
      // The flag tells a true zero resultant from a sum with no terms, which ends the run.
      if (!added) {
        ctl->STOP_TEXT = rt::fpad("ERROR EN BUSCUR: NO SE SUMAN REACC EN RCTOT ", 64);
        RUNEND_V3D(static_cast<double>(D[1]), 0.0, ctl->STOP_TEXT);
      }
    } else if (K == "FORCE") {
      checkIndex(D[1], 1, ctl->NELEM, "VBAS5", ICURV);
      BASE5O_V3D(D[1]);
      checkIndex(D[3], 1, elm->TLOAD.extent(1), "TLOAD", ICURV);
      VALUE = elm->TLOAD(D[3]);
    } else if (K == "STRES" || K == "STRAI" || K == "STRAP" || K == "EHIST") {
      checkIndex(D[1], 1, ctl->NELEM, "VBAS5", ICURV);
      BASE5O_V3D(D[1]);
      // The indices are checked here before either database is read with them.
      const int ilayc = recordOf(D[1], D[2], D[4], D[5], ICURV);
      if (K == "EHIST") {
        checkIndex(D[3], 1, vb3d->VB2_V3D.extent(1), "VB2_V3D", ICURV);
        BASE2_V3D(D[1], D[2], ilayc, 1, 2);
        VALUE = vb3d->VB2_V3D(D[3]);
      } else {
        BASE1_V3D(D[1], D[2], ilayc, 1, 2);
        const int nstr = std::min(ctl->NSTR1, 6);
        double v[6] = {0, 0, 0, 0, 0, 0};
        if (K == "STRES") {
          // Component 0 is allowed for stresses only and asks for the equivalent stress below.
          checkIndex(D[3], 0, nstr, "STRSGLOC", ICURV);
          for (int k = 0; k < nstr; ++k) v[k] = vb3d->VB1_V3D(k + 1);
          // The conversion comes before the component is picked, so the equivalent stress also
          // uses converted values. D[6] equal to 3 keeps the stored stress.
          if (ctl->LARGE != 0 && D[6] != 3) CAUCHY_V3D(v, D[1], D[2], D[6]);
          if (D[3] != 0) {
            VALUE = v[D[3] - 1];
          } else {
            const double s1 = v[0], s2 = v[1], s3 = v[2], s4 = v[3], s5 = v[4], s6 = v[5];
            // Von Mises stress in the order xx, yy, xy, zz, xz, yz: s4 is the zz stress, and s3,
            // s5 and s6 are shears. Uniaxial s1 = 100 gives 100; pure shear s3 = 100 gives about
            // 173.2.
            VALUE = std::sqrt(0.5 * ((s1 - s2) * (s1 - s2) + (s2 - s4) * (s2 - s4) + (s1 - s4) * (s1 - s4) +
                                     6.0 * (s3 * s3 + s5 * s5 + s6 * s6)));
          }
        } else if (K == "STRAI") {
          checkIndex(D[3], 1, nstr, "STRATLOC", ICURV);
          for (int k = 0; k < nstr; ++k) v[k] = vb3d->VB1_V3D(ctl->NPOS1[pos1::STRAIN] + k + 1);
          if (ctl->LARGE != 0 && D[6] == 1) ALMANS_V3D(v, D[1], D[2]);
          VALUE = v[D[3] - 1];
        } else {
          checkIndex(D[3], 1, nstr, "VB1_V3D", ICURV);
          VALUE = vb3d->VB1_V3D(ctl->NPOS1[pos1::PLASTIC_STRAIN] + D[3]);
        }
      }
    }
  }

  // The descriptor's first character, not IAXIS, decides which output receives the value.
  if (!desc.empty() && desc[0] == 'X')
    XVAL = VALUE;
  else
    YVAL = VALUE;
}

void OUTCU_V3D() {
  // The counter advances only when ICOUP is 1; the heading below is tied to its value 1.
  if (ctl->ICOUP == 1) ++ctl->NOUT2;
  const std::string& dts = ctl->FILES[files::CURVE_BASE];
  // NBASE is clamped to between zero and the length of the text, so substr stays within it.
  const std::string base = dts.substr(0, std::min<std::size_t>(std::max(ctl->NBASE, 0), dts.size()));
  auto real20 = [](double v) { return rt::fmtEReadable(v, 20, 8); };
  for (int i = 1; i <= ctl->NCURV; ++i) {
    const int unit = 35 + i;
    openCurveFile(unit, curveFileName(base, i));
    const bool tempe = hasTempe(i);
    if (ctl->NOUT2 == 1 && !tempe && ctl->NTYPE < 20) {
      rt::writeRecord(unit, "#" + rt::fpad(mdl.CURVA(i, 1), 16));
      for (int ax = 2; ax <= 3; ++ax) {
        const int b = ax == 2 ? 0 : 6;
        std::string line = "#" + rt::fpad(mdl.CURVA(i, ax), 16) + rt::fmtI(mdl.KDATS(i, b + 1), 7);
        for (int j = 2; j <= 6; ++j) line += rt::fmtI(mdl.KDATS(i, b + j), 4);
        rt::writeRecord(unit, line);
      }
      // The curve starts at the origin, ahead of the first computed point.
      rt::writeRecord(unit, real20(0.0) + real20(0.0));
    }
    // An axis without a recognised keyword is written as zero because of these initial values.
    double X = 0.0, Y = 0.0;
    for (int ax = 2; ax <= 3; ++ax) {
      double value = 0.0;
      BUSCUR_V3D(value, X, Y, i, ax);
    }
    if (!tempe && ctl->NTYPE < 20) rt::writeRecord(unit, real20(X) + real20(Y));
    rt::close(unit);
  }
}

}  // namespace zelk
