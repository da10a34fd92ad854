// Parallel rule of mixtures of the plane program: every component of the
// composite takes the point strain; stress, plastic stress, scalar states,
// record and tangent of the point are the fraction-weighted sums.
#include <algorithm>
#include <vector>

#include "constitutive/interface/constitutive.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/mixing/component2d.h"
#include "plane2d/mixing/mixing2d.h"
#include "plane2d/state2d.h"

namespace zelk {

namespace {

double* vb4(int offset) { return &db2d.VB4(offset + 1); }

void unpack(int offset, int n, int nonsym, double* M) {
  std::fill(M, M + 16, 0.0);
  COMPON_V2D(vb4(offset), M, n, nonsym, 1);
}

}  // namespace

void DECOMP_V2D(Component2D& c, int IELEM, const double* STRAT, const double* STRAN, const double* VSTRAT,
                const double* VSTRAN, const double* F, int IGAUS, int JGAUS) {
  const Control2D& k = c2d;
  const int slot = mdl.LOCMA(ctl->IMATC, law2d.ILAYR, law2d.KCOMP);
  BASE4_V2D(ctl->IMATC, slot, 2);
  unpack(k.KVDMATX, k.NSYMP, 0, c.DMATX);
  unpack(k.KVDMANX, k.NFULP, 1, c.DMANX);
  unpack(k.KVDMANXI, k.NFULP, 1, c.DMANXI);
  unpack(k.KAEMX, k.NFULP, 1, c.AEMX);
  unpack(k.KASMT, k.NFULP, 1, c.ASMT);
  unpack(k.KAEMXI, k.NFULP, 1, c.AEMXI);
  unpack(k.KASMTI, k.NFULP, 1, c.ASMTI);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c.ROTM3[i + 3 * j] = db2d.VB4(k.KA33 + 3 * i + j + 1);
  for (int i = 0; i < 4; ++i) {
    c.STRAT[i] = STRAT[i];
    c.STRAN[i] = STRAN[i];
    c.VSTRAT[i] = VSTRAT[i];
    c.VSTRAN[i] = VSTRAN[i];
    c.STRANT[i] = 0.0;
  }
  if (ctl->ICOUP == 2 || thermalField2D()) {
    double EPS[6];
    DEFOAL_V3D(c.ROTM3, EPS);
    for (int i = 0; i < 4; ++i) c.STRANT[i] = EPS[i];
  }
  CALTEN_V2D(c.DMANX, c.STRES, c.STRAT);
  BASE1_V2D(IELEM, IGAUS, JGAUS, slot, 1, 2);
  for (int i = 1; i <= 4; ++i) {
    c.STRSG[i - 1] = i <= ctl->NSTR1 ? db2d.VB1_V2D(k.KSTRSG + i) : 0.0;
    c.STRAP[i - 1] = i <= ctl->NSTR1 ? db2d.VB1_V2D(k.KSTRAP + i) : 0.0;
  }
  c.SCALA = db2d.VB1_V2D(k.ISCAL2);
  c.SCALB = db2d.VB1_V2D(k.ISCAL1);
}

void storeComponent2D(Component2D& c, int IELEM, int IGAUS, int JGAUS) {
  const Control2D& k = c2d;
  const int n = ctl->NSTR1;
  const int slot = mdl.LOCMA(ctl->IMATC, law2d.ILAYR, law2d.KCOMP);
  PROVEC_V2D(c.ASMTI, c.STRSG, 1, n);
  for (double* v : {c.STRAT, c.STRAN, c.STRAP, c.VSTRAT}) PROVEC_V2D(c.AEMXI, v, 1, n);
  BASE1_V2D(IELEM, IGAUS, JGAUS, slot, 1, 2);
  for (int i = 1; i <= n; ++i) {
    db2d.VB1_V2D(k.KSTRSG + i) = c.STRSG[i - 1];
    db2d.VB1_V2D(k.KSTRAT + i) = c.STRAT[i - 1];
    db2d.VB1_V2D(k.KSTRAP + i) = c.STRAP[i - 1];
    db2d.VB1_V2D(k.KVSTRAT + i) = c.VSTRAT[i - 1];
  }
  db2d.VB1_V2D(k.ISCAL2) = c.SCALA;
  db2d.VB1_V2D(k.ISCAL1) = c.SCALB;
  BASE1_V2D(IELEM, IGAUS, JGAUS, slot, 2, 1);
}

namespace {

// Turns the component back to the global axes, adds its weighted share to
// the sums and the point record, and stores its own state record.
void RECOMP_V2D(Component2D& c, int IELEM, int IGAUS, int JGAUS, double* SMSTR, double* SMSTP, double& SUMA,
                double& SUMB, double& MARKER) {
  const Control2D& k = c2d;
  const int n = ctl->NSTR1;
  const int slot = mdl.LOCMA(ctl->IMATC, law2d.ILAYR, law2d.KCOMP);
  storeComponent2D(c, IELEM, IGAUS, JGAUS);
  const double f = mdl.PARTV(ctl->IMATC, 1, law2d.KCOMP);
  for (int i = 0; i < n; ++i) {
    SMSTR[i] += f * c.STRSG[i];
    double s = 0.0;
    for (int j = 0; j < n; ++j) s += c.DMANX[i + 4 * j] * c.STRAP[j];
    SMSTP[i] += f * s;
  }
  SUMA += f * c.SCALA;
  SUMB += f * c.SCALB;
  // Point record plus f times the component's; the elastic-step marker is
  // the product of the components' markers.
  BASE2_V2D(IELEM, IGAUS, JGAUS, slot, 2, 2);
  const std::vector<double> comp(db2d.VB2_V2D.data(), db2d.VB2_V2D.data() + k.NVB2);
  BASE2_V2D(IELEM, IGAUS, JGAUS, 0, 2, 2);
  for (int w = 1; w <= k.NVB2; ++w) {
    if (w == 9) {
      MARKER *= comp[8];
      db2d.VB2_V2D(9) = MARKER;
    } else {
      db2d.VB2_V2D(w) += f * comp[w - 1];
    }
  }
  BASE2_V2D(IELEM, IGAUS, JGAUS, 0, 2, 1);
}

// Replaces the tangent the law left for the current component by the
// numerical one, in DMATX and in the component's current record. The law
// left the component's strain and stress in its mapped space, but every
// perturbed evaluation starts from the element axes and returns the stress
// there: the reference strain and stress are taken in the element axes
// too, else a material whose mapping is not the identity gets a tangent
// off by the mapping divided by the step and its runs stop converging.
void CTAN_V2D(Component2D& c, const double* STRAT, const double* STRAN, int IELEM, const LawInputs2D& in,
              int IGAUS, int JGAUS) {
  double strain[4], stress[4];
  std::copy(STRAT, STRAT + 4, strain);
  std::copy(c.STRSG, c.STRSG + 4, stress);
  PROVEC_V2D(c.ASMTI, stress, 1, ctl->NSTR1);
  perturbationTangent2D(c.DMATX, strain, STRAN, stress, law2d.KCOMP, IELEM, in, IGAUS, JGAUS);
}

}  // namespace

void MODUCO_V2D(int IELEM, double* STRSG, double* STRAP, double* STRAT, double* STRAN, double& S14,
                double& S13, const double* DINV, double DVOLU, double* VSTRAT, double* VSTRAN, double* F,
                double T, double S, int IGAUS, int JGAUS) {
  const int n = ctl->NSTR1;
  // The caller keeps the point's own state in the work record.
  const std::vector<double> keep1(db2d.VB1_V2D.data(), db2d.VB1_V2D.data() + c2d.NVB1);
  std::fill(db2d.VB2_V2D.data(), db2d.VB2_V2D.data() + c2d.NVB2, 0.0);
  BASE2_V2D(IELEM, IGAUS, JGAUS, 0, 2, 1);
  int NUMTAN = 0;
  double SMSTR[4] = {}, SMSTP[4] = {}, SUMA = 0.0, SUMB = 0.0, MARKER = 1.0;
  static Component2D c;
  for (int kc = 1; kc <= ctl->NCOMP; ++kc) {
    law2d.KCOMP = kc;
    ctl->IMAT = mdl.LCPRO(ctl->IMATC, 1, kc);
    DECOMP_V2D(c, IELEM, STRAT, STRAN, VSTRAT, VSTRAN, F, IGAUS, JGAUS);
    EnergyShare share(ctl->DAMNUM, ctl->DISINC, ctl->DAMDEN);
    MODULP_V2D(c.STRSG, c.STRES, c.STRAP, c.STRANT, c.DMATX, DVOLU, c.SCALA, c.SCALB, c.STRAT, c.STRAN,
               c.AEMX, c.ASMT, c.DMANX, c.ROTM3, c.ASMTI, c.VSTRAN, c.VSTRAT, F, NUMTAN, S, T, IGAUS, JGAUS);
    share.keep(mdl.PARTV(ctl->IMATC, 1, kc));
    // NUMTAN stays raised for the later components of the point.
    if (NUMTAN == 1 && mdl.NMATX(ctl->IMAT) == 3 && ctl->KRESL > 1)
      CTAN_V2D(c, STRAT, STRAN, IELEM, {DVOLU, c.VSTRAT, c.VSTRAN, F, T, S}, IGAUS, JGAUS);
    RECOMP_V2D(c, IELEM, IGAUS, JGAUS, SMSTR, SMSTP, SUMA, SUMB, MARKER);
  }
  for (int i = 0; i < n; ++i) {
    STRSG[i] = SMSTR[i];
    double s = 0.0;
    for (int j = 0; j < n; ++j) s += DINV[i + 4 * j] * SMSTP[j];
    STRAP[i] = s;
  }
  S14 = SUMA;
  S13 = SUMB;
  std::copy(keep1.begin(), keep1.end(), db2d.VB1_V2D.data());
}

}  // namespace zelk
