// Micro stresses: strain and stress of every micro Gauss point, the cell's
// internal forces, the volume-averaged (homogenised) stress, the micro
// damage law and the equilibrium check of the cell.
#include <cmath>
#include <string>

#include "constitutive/interface/constmod.h"
#include "constitutive/laws/damage_measures.h"
#include "core/run/control.h"
#include "core/run/runend.h"
#include "runtime/text.h"
#include "solid3d/multiscale/multiscale.h"

namespace zelk {

// Integrates the micro cell's response to its current displacements and judges whether the cell is
// in equilibrium. HOMOSTRESS clears the cell sums and walks the elements; RESIDU_HOMO integrates
// each one, and EVALSTRESS turns a point's strain into stress and updates its record. The results
// meet in the shared `hom` group: internal forces, damage and dissipation sums. CONVER_HOMO must
// run after HOMOSTRESS, because it reads those forces, and it leaves the right-hand side for the
// next solve.
void microElasticMatrix(int m, double* D);
void gatherMicroElement(int IELEM, double* ELCOD, double* ELDIS);

// D is column-major with a fixed stride of 6, so it needs 36 entries even if N is smaller. The
// stress is built up column by column, one strain component at a time.
void PREDICELASTIC(int M, const double* STRAIN, int N, double* D, double* STRESS) {
  microElasticMatrix(M, D);
  for (int j = 0; j < N; ++j) STRESS[j] = 0.0;
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) STRESS[j] += D[j + 6 * i] * STRAIN[i];
}

// INTVAR holds a flag (set to 0 when damage grows), the damage and the largest equivalent stress
// reached; INTDAT holds strength, fracture energy per volume and E. SGTOT arrives as the undamaged
// elastic stress and is scaled in place.
void DAMAGE01(double* SGTOT, int N, double* INTVAR, int, const double* INTDAT, int) {
  // Normal components sit at 0, 1 and 3 and shears at 2, 4 and 5, so tau is the von Mises stress
  // sqrt(3 J2).
  const double p = (SGTOT[0] + SGTOT[1] + SGTOT[3]) / 3.0;
  const double s1 = SGTOT[0] - p, s2 = SGTOT[1] - p, s4 = SGTOT[3] - p;
  const double tau = std::sqrt(3.0 * (0.5 * (s1 * s1 + s2 * s2 + s4 * s4) + SGTOT[2] * SGTOT[2] +
                                      SGTOT[4] * SGTOT[4] + SGTOT[5] * SGTOT[5]));
  if (tau > INTVAR[2]) {
    INTVAR[2] = tau;
    INTVAR[0] = 0.0;
    const double r0 = INTDAT[0];
    // With r0 = 2 and INTDAT[1] * INTDAT[2] = 6, den = 6/4 - 0.5 = 1; at tau = 4 the damage is 1 -
    // 0.5 exp(-1), about 0.82.
    const double den = INTDAT[1] * INTDAT[2] / (r0 * r0) - 0.5;
    // At den = 0 the softening is instantaneous (A infinite): full damage.
    double d = den == 0.0 ? 1.0 : 1.0 - (r0 / tau) * std::exp((1.0 / den) * (1.0 - tau / r0));
    if (d > 1.0) d = 1.0;
    INTVAR[1] = d;
  }
  // Applied even when the threshold did not move, so unloading keeps the damage already reached.
  for (int i = 0; i < N; ++i) SGTOT[i] *= 1.0 - INTVAR[1];
}

void EVALSTRESS(int, int, int M, const double* STRAIN, int N, std::string_view NAME, double* STRESS,
                SingleArrayRecord& RECORD, double DVOLU, double& FLAG, const SingleArrayRecord* HISTORY) {
  double D[36];
  PREDICELASTIC(M, STRAIN, N, D, STRESS);
  FLAG = 1.0;
  rt::Array<double>& R = RECORD.REDATA;
  auto store = [&R, STRAIN, STRESS](int n) {
    if (static_cast<int>(R.size()) < n) R.allocate(n);
    for (int i = 1; i <= 6; ++i) {
      R(i) = STRAIN[i - 1];
      R(6 + i) = STRESS[i - 1];
    }
  };
  if (rt::feq(NAME, "elastic")) {
    // Twelve entries leave no room for damage and threshold, so the size tests elsewhere read this
    // record as undamaged.
    R.allocate(12);
    store(12);
    return;
  }
  if (!rt::feq(NAME, "noelast")) return;
  const int law = cmod->INTSCH.allocated() ? cmod->INTSCH(M) : 0;
  if (law == 0) {
    store(12);
  } else if (law == 4) {
    double INTVAR[3];
    const double ft = cmod->MATPROPS(30, M), E = cmod->MATPROPS(1, M), Gf = cmod->MATPROPS(54, M);
    if (!(ft > 0.0) || !(E > 0.0)) {
      ctl->STOP_TEXT = rt::fpad("MICRO DAMAGE MATERIAL NEEDS A POSITIVE STRENGTH AND E (MAT, FT)", 64);
      RUNEND_V3D(M, ft, ctl->STOP_TEXT);
    }
    // With a history, repeated micro iterations all start from the accepted state and damage does
    // not build up from one iteration to the next.
    const rt::Array<double>& from = HISTORY ? HISTORY->REDATA : R;
    INTVAR[0] = 1.0;
    // Read before R is enlarged: `from` may be R itself, and after the allocation the size test
    // would pass and the threshold would no longer fall back to ft.
    INTVAR[1] = from.size() >= 14 ? from(13) : 0.0;
    INTVAR[2] = from.size() >= 14 ? from(14) : ft;
    if (R.size() < 14) R.allocate(14);
    // Dividing Gf by the cube root of the point's volume turns energy per area into energy per
    // volume, so dissipation does not depend on element size.
    const double lc = std::cbrt(DVOLU);
    const double INTDAT[3] = {ft, Gf / lc, E};
    // The elastic energy at the threshold may not exceed the available energy. This keeps den at
    // or above zero: ft = 2 and E = 100 need at least 0.02, where den is exactly 0.
    if (ft * ft / (2.0 * E) > INTDAT[1]) {
      ctl->STOP_TEXT = rt::fpad("La energia minima necesaria es", 64);
      RUNEND_V3D(lc * ft * ft / (2.0 * E), Gf, ctl->STOP_TEXT);
    }
    const double accepted = INTVAR[2];
    // Must come before DAMAGE01, which overwrites the elastic stress that psi is computed from.
    const double psi = damage::energyDensity(STRAIN, STRESS, N);
    DAMAGE01(STRESS, N, INTVAR, 3, INTDAT, 3);
    FLAG = INTVAR[0];
    const double den = INTDAT[1] * E / (ft * ft) - 0.5, tau = INTVAR[2];
    // Softening at once (den 0) dissipates the energy held at the threshold.
    const double W = FLAG != 0.0 ? 0.0
                     : den == 0.0
                         ? (accepted > ft ? 0.0 : psi * ft * ft / (tau * tau))
                         : damage::softeningStepEnergy(false, ft, 1.0 / den, psi, tau, accepted, tau);
    hom.DAMMICRO += DVOLU * INTVAR[1];
    hom.DISMICRO += DVOLU * W;
    if (INTVAR[1] > 0.0) hom.DAMVMICRO += DVOLU;
    // Stored after DAMAGE01, so entries 7 to 12 hold the damaged stress.
    store(14);
    R(13) = INTVAR[1];
    R(14) = INTVAR[2];
  }
}

// SE returns the volume integral of stress, not yet divided by the cell volume. FE is the product
// of the point flags, so one point with growing damage makes it 0.
void RESIDU_HOMO(int IELEM, double* SE, std::string_view NAME, int N, SingleArrayRecord* RECORDS, double& FE,
                 const SingleArrayRecord* HISTORY) {
  const int k = hom.VARELEMM1(2, IELEM), g = hom.VARELEMM1(3, IELEM), m = hom.VARELEMM1(1, IELEM);
  const int off = hom.VARELEMM1(4, IELEM);
  double ELCOD[60], ELDIS[60], SHAPEN[20], DERIV[60], CARTD[60], BMATX[6 * 60], F[60];
  gatherMicroElement(IELEM, ELCOD, ELDIS);
  for (int i = 0; i < N; ++i) SE[i] = 0.0;
  for (int q = 0; q < 3 * k; ++q) F[q] = 0.0;
  FE = 1.0;
  for (int p = 1; p <= g; ++p) {
    double POSGP[3], WEIGP = 0.0, XJACM[9], DJACB = 0.0, FGRAD[9];
    POSIPI_HOMO(IELEM, p, POSGP, WEIGP);
    SFR3D_HOMO(IELEM, POSGP, SHAPEN, DERIV);
    JACOB3D_HOMO(IELEM, XJACM, DJACB, DERIV, ELCOD, CARTD);
    GRADEF_HOMO(IELEM, FGRAD, ELDIS, CARTD);
    const double DVOLU = DJACB * WEIGP;
    BMAT_HOMO(IELEM, BMATX, FGRAD, CARTD);
    double STRAT[6] = {0, 0, 0, 0, 0, 0}, STRAN[6], STRESS[6], fp = 1.0;
    DEFOR_HOMO(FGRAD, STRAN, STRAT);
    EVALSTRESS(IELEM, p, m, STRAT, N, NAME, STRESS, RECORDS[p - 1], DVOLU, fp,
               HISTORY ? &HISTORY[p - 1] : nullptr);
    for (int q = 0; q < 3 * k; ++q) {
      double s = 0.0;
      for (int i = 0; i < N; ++i) s += BMATX[i + 6 * q] * STRESS[i];
      F[q] += DVOLU * s;
    }
    for (int i = 0; i < N; ++i) SE[i] += DVOLU * STRESS[i];
    FE *= fp;
  }
  for (int j = 1; j <= k; ++j) {
    // Column 2 has masters in place of slaves, so forces on a slave node are added to its master's
    // equations.
    const int b = hom.CONNECTIVITYM1(off + j, 2);
    for (int c = 1; c <= 3; ++c) hom.INTFORCE(3 * (b - 1) + c) += F[3 * (j - 1) + c - 1];
  }
}

void HOMOSTRESS(double* STRESS, std::string_view NAME, int N, MicroRecords& GAUSSMICRO, double& FLAG,
                const MicroRecords* HISTORY) {
  for (int i = 0; i < N; ++i) STRESS[i] = 0.0;
  hom.INTFORCE.fill(0.0);
  hom.DAMMICRO = hom.DISMICRO = hom.DAMVMICRO = 0.0;
  const float vol = hom.CELLSIZE[0] * hom.CELLSIZE[1] * hom.CELLSIZE[2];
  const double V = vol;
  FLAG = 1.0;
  bool created = false;
  if (!GAUSSMICRO.allocated() || GAUSSMICRO.size() == 0) {
    GAUSSMICRO.allocate(hom.NGAUSM1);
    created = true;
  }
  // An empty history is the undamaged state: every point starts afresh.
  static const SingleArrayRecord kVirgin[27] = {};
  // A history too short for the cell counts as empty, and the elements then read the undamaged
  // records instead.
  const bool have = HISTORY && HISTORY->allocated() && static_cast<int>(HISTORY->size()) >= hom.NGAUSM1;
  int r = 1;
  for (int e = 1; e <= hom.NELEMM1; ++e) {
    double SE[6], fe = 1.0;
    // r is the one-based index of the element's first record: with 8 points per element it runs 1,
    // 9, 17.
    RESIDU_HOMO(e, SE, NAME, N, &GAUSSMICRO(r), fe, HISTORY ? (have ? &(*HISTORY)(r) : kVirgin) : nullptr);
    r += hom.VARELEMM1(3, e);
    for (int i = 0; i < N; ++i) STRESS[i] += SE[i];
    FLAG *= fe;
  }
  for (int i = 0; i < N; ++i) STRESS[i] /= V;
  // Only points where damage has started keep a micro state.
  if (FLAG != 0.0 && created) GAUSSMICRO.deallocate();
}

// FLAG is only ever set to 2 and otherwise left as it was, so the caller must give it another
// value beforehand.
void CONVER_HOMO(int& FLAG) {
  hom.SUMFORCE = {0.0, 0.0, 0.0};
  for (int j = 1; j <= 8; ++j) {
    const int n = hom.VERTICALNODES[j];
    for (int k = 1; k <= 3; ++k) {
      const double f = hom.INTFORCE(3 * (n - 1) + k);
      hom.SUMFORCE[k - 1] += f;
      hom.REACFORCE(3 * (j - 1) + k) = f;
    }
  }
  double R2 = 0.0;
  for (int i = 1; i <= 24; ++i) R2 += hom.REACFORCE(i) * hom.REACFORCE(i);
  const double R = std::sqrt(R2);
  const double S = std::sqrt(hom.SUMFORCE[0] * hom.SUMFORCE[0] + hom.SUMFORCE[1] * hom.SUMFORCE[1] +
                             hom.SUMFORCE[2] * hom.SUMFORCE[2]);
  double B2 = 0.0;
  for (int j = 1; j <= hom.NEQM1; ++j) {
    // Filled before any return, so the negative residual is ready for the next solve whatever the
    // outcome.
    hom.B_PARD_MICRO(j) = -hom.INTFORCE(hom.IIPERMM1(j));
    B2 += hom.B_PARD_MICRO(j) * hom.B_PARD_MICRO(j);
  }
  const double B = std::sqrt(B2);
  if (R == 0.0) {
    // No reactions: the cell carries no load. It is in equilibrium exactly
    // when nothing is out of balance either (a zero macro strain).
    if (B == 0.0) FLAG = 2;
    return;
  }
  const double TOLER = ctl->TOLER;
  // Both the resultant of the corner forces and the free residual are measured against the corner
  // reactions. With R = 100, S = 0.01, B = 0.05 and a tolerance of 0.001, the ratios 0.0001 and
  // 0.0005 both pass.
  if (TOLER > S / R && TOLER > B / R) FLAG = 2;
}

}  // namespace zelk
