// Element matrices of the plane solids: stiffness with its initial-stress
// part, viscous damping, the constitutive matrices of a Gauss point, and the
// entry through which the solvers ask for an element.
#include <cmath>

#include "core/numerics/numeric_helpers.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/state2d.h"
#include "runtime/one_based.h"
#include "runtime/stop.h"

namespace zelk {

void DBE_V2D(const double* BMATX, double* DBMAT, const double* D, int NCOMP) {
  for (int I = 1; I <= NCOMP; ++I)
    for (int J = 1; J <= ctl->NEVAB; ++J) {
      double s = 0.0;
      for (int L = 1; L <= NCOMP; ++L) s += D[(I - 1) + 4 * (L - 1)] * BMATX[(L - 1) + 4 * (J - 1)];
      DBMAT[(I - 1) + 4 * (J - 1)] = s;
    }
}

namespace {

// B^T M B dV into A, M one of the point's 4 x 4 matrices.
void addBtMB(rt::Array<double>& A, const double* BMATX, double dv, const double* M, int ncomp) {
  double DBMAT[4 * 18] = {};
  DBE_V2D(BMATX, DBMAT, M, ncomp);
  const int n = ctl->NEVAB;
  for (int J = 1; J <= n; ++J)
    for (int I = 1; I <= n; ++I) {
      double s = 0.0;
      for (int K = 1; K <= ncomp; ++K)
        s += (dv * BMATX[(K - 1) + 4 * (I - 1)]) * DBMAT[(K - 1) + 4 * (J - 1)];
      A(I, J) += s;
    }
}

// Plane strain integrates xx, yy, xy only: its zz strain is zero.
int productComponents() { return ctl->NTYPE == 4 ? 3 : ctl->NSTRE; }

}  // namespace

void KMATRI_V2D(const double* BMATX, const double* STRSG, const double* GPCOD, double DVOLU,
                const double* DMATX) {
  addBtMB(elm->ESTIF, BMATX, DVOLU, DMATX, productComponents());
  if (ctl->LARGE <= 0) return;
  const double sxx = STRSG[0], syy = STRSG[1], sxy = STRSG[2];
  const int nd = ctl->NDOFN;
  const double r = GPCOD[2 * (ctl->KGPNT - 1)];
  for (int a = 1; a <= ctl->NNODE; ++a)
    for (int bb = 1; bb <= ctl->NNODE; ++bb) {
      const double xa = elm->CARTD(1, a), ya = elm->CARTD(2, a), xb = elm->CARTD(1, bb),
                   yb = elm->CARTD(2, bb);
      const double g = ((sxx * xb + sxy * yb) * xa + (sxy * xb + syy * yb) * ya) * DVOLU;
      for (int k = 1; k <= nd; ++k) elm->ESTIF((a - 1) * nd + k, (bb - 1) * nd + k) += g;
      if (ctl->NTYPE == 5)
        elm->ESTIF((a - 1) * nd + 1, (bb - 1) * nd + 1) +=
            DVOLU * STRSG[3] * elm->SHAPEN(a) * elm->SHAPEN(bb) / (r * r);
    }
}

void DMATRI_V2D(const double* BMATX, double DVOLU, const double* CVISC) {
  addBtMB(elm->EDAMP, BMATX, DVOLU, CVISC, productComponents());
}

void CGLOB2D(double* AUX1, double* CVISC, double* DMANT, double* VECT, double& THICK, int IELEM, int IGAUS,
             int JGAUS) {
  BASE4_V2D(ctl->IMATC, 0, 2);
  const auto vb4 = rt::oneBased<const double>(db2d.VB4.data());
  const Control2D& c = c2d;
  int t = 0;
  for (int i = 0; i < 4; ++i)  // full matrices packed row by row, DMANT as its upper triangle
    for (int j = 0; j < 4; ++j) {
      AUX1[i + 4 * j] = vb4[c.KVDMANX + 4 * i + j + 1];
      CVISC[i + 4 * j] = vb4[c.KVCVISC + 4 * i + j + 1];
      if (j >= i) DMANT[i + 4 * j] = DMANT[j + 4 * i] = vb4[c.KVDMANT + ++t];
    }
  shareMean(THICK, 3);
  BASE2_V2D(IELEM, IGAUS, JGAUS, 0, 2, 2);
  const auto vb2 = rt::oneBased<const double>(db2d.VB2_V2D.data());
  const int i9 = static_cast<int>(vb2[9]);
  const bool pastFirst = ctl->ISTAGE > 1 || ctl->IINCS > 1 || ctl->IITER > 1;
  const int ns = ctl->NSTRE;
  if (pastFirst && (i9 == 0 || ctl->LARGE != 0) && ctl->IREAS < 2 && ctl->NTYPE < 6)
    for (int i = 1; i <= ns; ++i)
      for (int j = 1; j <= ns; ++j) AUX1[(i - 1) + 4 * (j - 1)] = vb2[17 + (i - 1) * ns + j];
  for (int k = 0; k < 4; ++k) VECT[k] = 0.0;
  if (i9 == 0 && ctl->IREAS < 2 && ctl->NTYPE >= 30 && !(ctl->IINCS == 1 && ctl->IITER == 1)) {
    std::fill(DMANT, DMANT + 16, 0.0);
    DMANT[0] = vb2[20];
    DMANT[5] = vb2[21];
    VECT[0] = vb2[18];
    VECT[3] = vb2[19];
  }
}

void RIGI_V2D(int IELEM, int ITASK) {
  const ThicknessScope2D element;
  ctl->IELEM = IELEM;  // the element the stop messages name
  BASE5O_V2D(IELEM);
  ctl->IMATC = m2d.MATNO(1);
  ctl->NCOMP = mdl.NUCOM(ctl->IMATC);
  ctl->IRELE = m2d.MATNO(2);
  if (barElement2D()) {
    barStiffness2D();
    BASE5I_V2D(IELEM);
    return;
  }
  double thick = 0.0;
  shareMean(thick, 3);
  gatherElement2D(false);
  const int n = ctl->NEVAB;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) elm->EDAMP(i, j) = elm->ESTIF(i, j) = 0.0;
  ctl->KGPNT = 0;
  const bool firstVolume = ctl->IINCS == 1 && ctl->IITER == 1 && ctl->IFRONT == 1;
  if (firstVolume) c2d.VOLEL = 0.0;
  double* GPCOD = m2d.GPCOD.data();
  double* F = e2d.FGRAD.data();
  for (int ig = 1; ig <= ctl->NGAUX; ++ig) {
    const double s = elm->POSGP(ig);
    for (int jg = 1; jg <= ctl->NGAUY; ++jg) {
      const double t = elm->POSGP(IEQFU(ig, jg));
      ++ctl->KGPNT;
      ++law2d.KGASP;
      BASE1_V2D(IELEM, ig, jg, 0, 2, 2);
      double STRSG[4] = {};
      for (int k = 1; k <= ctl->NSTR1; ++k) STRSG[k - 1] = db2d.VB1_V2D(c2d.KSTRSG + k);
      if (ctl->NTYPE < 3 || ctl->NTYPE > 5) rt::stop(1, "UNKNOWN ELEMENT, SUBROUTINE : RIGI");
      double det = 0.0;
      SFR2D(t, s);
      JACOB2D(det);
      GRADEF(F, GPCOD, e2d.ELDIS.data(), 1, db2d.VB1_V2D.data() + c2d.KSTRAP);
      const double w2 = secondWeight2D(jg);
      double dv = (w2 * det) * elm->WEIGP(ig);
      // The element's measure for the characteristic length of the laws is
      // its area: the hoop factor 2 pi r is not a length of the element.
      if (firstVolume) c2d.VOLEL += dv;
      if (ctl->NTYPE == 5) dv *= kTwoPi2D * m2d.GPCOD(1, ctl->KGPNT);
      if (thick != 0.0) dv *= thick;
      BMAT2D(e2d.BMATX.data(), GPCOD, F);
      double vect[4];
      CGLOB2D(e2d.AUX1.data(), e2d.CVISC.data(), e2d.DMANT.data(), vect, thick, IELEM, ig, jg);
      KMATRI_V2D(e2d.BMATX.data(), STRSG, GPCOD, dv, e2d.AUX1.data());
      // The law's stress already holds its viscous part eta D de/dt: its
      // matrix belongs in the effective stiffness, never in the damping
      // forces of the Newmark loads (task 2).
      if (ctl->IDINA == 1 && ITASK == 1) DMATRI_V2D(e2d.BMATX.data(), dv, e2d.CVISC.data());
    }
  }
  BASE5I_V2D(IELEM);
  if (ctl->IDINA == 1) {
    MASMAT_V2D(IELEM);
    DAMPM_V2D();
    if (ITASK == 1) EQSTIF_V2D();
  }
}

// The solvers' element: its matrices with the dynamic terms. The mass pass
// the global loop could run first is left out: RIGI_V2D forms EMASA itself
// whenever it is used, and the solvers never assemble it.
void ELEMENT_MATRICES_V2D(int IELEM) { RIGI_V2D(IELEM, 1); }

}  // namespace zelk
