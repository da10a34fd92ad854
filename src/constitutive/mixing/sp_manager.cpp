// Serial/parallel layer rule: matrix and fibre share the parallel strain
// components and carry equal serial stresses. The matrix's serial strain is
// predicted once and corrected by Newton steps until the serial stresses of
// both component laws agree.
#include <algorithm>
#include <cmath>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constitutive.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/mixing/managers.h"
#include "constitutive/mixing/mixing_algebra.h"

namespace zelk {

namespace {
// Iterates on a single unknown, the matrix's serial strain, and derives the fibre's strain from it
// by the volume fractions. LAYPAR_SP3D gathers accepted strains and stiffnesses, and STRAPRED_SP3D
// makes the first guess from them. SP_MNGER_V3D then runs both component laws in each pass and
// lets CONVER_SP3D judge the stress gap. Layer stresses are formed only after convergence, when
// AZEDB2_SP3D also writes the layer record. The projectors PP and PS, built once per call, decide
// which components count as parallel or serial throughout.
constexpr int MAXITER = 160;
constexpr double STRESS_FLOOR = 9.999999717180685e-10;  // 1e-9 held in single precision
}  // namespace

// Component 1 is the matrix and component 2 the fibre, an order that the rest of the solution
// relies on. Strains come from the accepted copy and are turned together with the stiffness, so
// that both refer to the same axes.
void LAYPAR_SP3D(double& VOLMAT, double& VOLFIB, double* MSTRA0, double* FSTRA0, double* CMAT, double* CFIB,
                 const double* VB1_V3DL, const double* VB2_V3DL, const double* VB4_V3DL, int MSTRE) {
  ConstMod& c = *cmod;
  const int N = MSTRE, ISTRAT = c.LAYOUT[1], IDMANX = c.LAYOUT[27];
  VOLMAT = c.VOLFMAT(1, c.ILAY);
  VOLFIB = c.VOLFMAT(2, c.ILAY);
  double* strain[2] = {MSTRA0, FSTRA0};
  double* stiff[2] = {CMAT, CFIB};
  for (int k = 1; k <= 2; ++k) {
    const double* r1 = mix::rec1(VB1_V3DL, 1, k);
    const double* r2 = mix::rec2(VB2_V3DL, 1, k);
    for (int i = 0; i < N; ++i) strain[k - 1][i] = r1[ISTRAT + i];
    // A component that left the elastic range last time starts from its tangent.
    if (c.KRESL > 1 && r2[8] == 0.0) {
      mix::getTangent(r2, N, stiff[k - 1]);
    } else {
      double VDMANX[36];
      std::copy(mix::rec4(VB4_V3DL, k) + IDMANX, mix::rec4(VB4_V3DL, k) + IDMANX + 36, VDMANX);
      COMPON(VDMANX, stiff[k - 1], 36, 1, 1, 6);
    }
    c.NUMAT = c.IDMATS(k, c.ILAY);
    const double* a = c.MATAEULER.ptr(1, c.NUMAT);
    if (hasAngles(a)) {
      ROTV(strain[k - 1], a, N, 2, 1);
      ROTM(stiff[k - 1], a, N, 2);
    }
  }
}

// Solves the linearised condition of equal serial stresses for the matrix's serial strain
// increment. The fibre's increment is eliminated through the layer average. Only MSTRAT is
// returned, because the manager derives the fibre strain itself.
void STRAPRED_SP3D(const double* NEWSTRAT, const double* MSTRA0, const double* FSTRA0, double* MSTRAT,
                   const double* CMAT, const double* CFIB, double VOLMAT, double VOLFIB, const int* PP,
                   const int* PS, int MSTRE, int NPAR) {
  using mix::mul;
  const mix::Split sp(PP, PS, MSTRE, NPAR);
  const int N = MSTRE, P = sp.NP, S = sp.NS;
  double MPSTRA0[6], MSSTRA0[6], FSSTRA0[6], CSSTRA0[6], CSTRA0[6], DSTRA[6], DPSTRA[6], DSSTRA[6];
  sp.par(MSTRA0, MPSTRA0);
  sp.ser(MSTRA0, MSSTRA0);
  sp.ser(FSTRA0, FSSTRA0);
  // The layer's accepted serial strain is the fraction-weighted mean of the two, while its
  // parallel strain is simply the matrix's, as both components share it.
  for (int m = 0; m < S; ++m) CSSTRA0[m] = VOLMAT * MSSTRA0[m] + VOLFIB * FSSTRA0[m];
  sp.join(MPSTRA0, CSSTRA0, CSTRA0);
  for (int i = 0; i < N; ++i) DSTRA[i] = NEWSTRAT[i] - CSTRA0[i];
  sp.par(DSTRA, DPSTRA);
  sp.ser(DSTRA, DSSTRA);
  double CSSM[36], CSSF[36], CSPM[36], CSPF[36], ASER[36], ASERI[36];
  sp.blocks(CMAT, nullptr, nullptr, CSPM, CSSM);
  sp.blocks(CFIB, nullptr, nullptr, CSPF, CSSF);
  // The weights look crossed because the equation was multiplied by VOLFIB after the fibre
  // increment was replaced by (DSSTRA - VOLMAT DMSSTRA) / VOLFIB.
  for (int i = 0; i < S * S; ++i) ASER[i] = VOLFIB * CSSM[i] + VOLMAT * CSSF[i];
  double DMSSTRA[6] = {};
  // A singular serial stiffness keeps the matrix's serial strain where it
  // was; the iteration then decides.
  if (mix::invert(S, ASER, ASERI)) {
    double D[36], R[6], T[6];
    // This term balances the serial stresses that the parallel increment causes by coupling.
    // Without it, with VOLMAT = 0.4, VOLFIB = 0.6, serial stiffnesses 4 and 200 and an increment
    // of 0.01, the result is 2 / 82.4 = 0.0243.
    for (int i = 0; i < S * P; ++i) D[i] = VOLFIB * (CSPF[i] - CSPM[i]);
    mul(S, P, 1, D, DPSTRA, R);
    mul(S, S, 1, CSSF, DSSTRA, T);
    for (int i = 0; i < S; ++i) R[i] += T[i];
    mul(S, S, 1, ASERI, R, DMSSTRA);
  }
  double mp[6], ms[6];
  for (int i = 0; i < P; ++i) mp[i] = MPSTRA0[i] + DPSTRA[i];
  for (int i = 0; i < S; ++i) ms[i] = MSSTRA0[i] + DMSSTRA[i];
  sp.join(mp, ms, MSTRAT);
}

// Compares serial stresses only, since the parallel ones may differ freely. MFSTRE still receives
// the full difference, from which the manager extracts the Newton residual.
void CONVER_SP3D(int& ICONV, const double* STRAT, const double* CMAT, const double* MSTRSG,
                 const double* CFIB, const double* FSTRSG, double* MFSTRE, const int* PS, int MSTRE,
                 int NPAR) {
  const mix::Split ss(nullptr, PS, MSTRE, NPAR);
  const int S = ss.NS;
  ICONV = 0;
  double ms[6], fs[6];
  ss.ser(MSTRSG, ms);
  ss.ser(FSTRSG, fs);
  double SREF = std::min(mix::norm(ms, S), mix::norm(fs, S));
  if (SREF == 0.0) {
    // Reference from what the two serial stiffnesses give for the layer strain.
    double es[6], CSSM[36], CSSF[36], a[6], b[6];
    ss.ser(STRAT, es);
    ss.blocks(CMAT, nullptr, nullptr, nullptr, CSSM);
    ss.blocks(CFIB, nullptr, nullptr, nullptr, CSSF);
    mix::mul(S, S, 1, CSSM, es, a);
    mix::mul(S, S, 1, CSSF, es, b);
    SREF = std::min(mix::norm(a, S), mix::norm(b, S));
  }
  // The smaller stress norm sets the scale: norms 50 and 40 give a tolerance of 0.004. The floor
  // keeps it above zero when both references vanish.
  const double STOL = 1e-4 * std::max(SREF, STRESS_FLOOR);
  for (int i = 0; i < MSTRE; ++i) MFSTRE[i] = MSTRSG[i] - FSTRSG[i];
  double d[6];
  ss.ser(MFSTRE, d);
  // The comparison is false for a NaN norm, so such a pass goes on instead of being accepted.
  if (std::islessequal(mix::norm(d, S), STOL)) ICONV = 1;
}

void AZEDB2_SP3D(double VOLMAT, const double* CMAT, double VOLFIB, const double* CFIB, double* VB2_V3DL,
                 const int* PP, const int* PS, int MSTRE, int NPAR) {
  ConstMod& c = *cmod;
  const int L = c.NUMATS(c.ILAY) + 1;
  double* lay = mix::rec2(VB2_V3DL, 2, L);
  const double* m = mix::rec2(VB2_V3DL, 2, 1);
  const double* f = mix::rec2(VB2_V3DL, 2, 2);
  // Slot 9 is multiplied, so it is nonzero only if both components' flags are. The other slots are
  // averages by volume fraction.
  for (int k = 0; k < c.LREC2(); ++k) lay[k] = (k == 8) ? m[k] * f[k] : VOLMAT * m[k] + VOLFIB * f[k];
  double CLAY[36];
  // Composed in the axes in which the iteration ran. The layer's own angles are applied only
  // afterwards, to the finished matrix.
  CCOMP_SP3D(CMAT, CFIB, VOLMAT, VOLFIB, PP, PS, MSTRE, NPAR, MSTRE - NPAR, CLAY);
  const double* a = c.LAYAEULER.ptr(1, c.ILAY);
  if (hasAngles(a)) ROTM(CLAY, a, MSTRE, 2);
  mix::putTangent(CLAY, MSTRE, lay);
}

// Returns stresses, the layer record and the updated run totals on success. On failure it sets
// IERR_SP to 2 and leaves LSTRSG and LSTRPL at the zeros set below.
void SP_MNGER_V3D(double* LSTRSG, double* LSTRPL, double* STRAT, double DVOLU, double* VSTRAT, double* VSTRAN,
                  double* FGRAD, double* VB1_V3DL, double* VB2_V3DL, double* VB4_V3DL, int MSTRE, double DETF,
                  double& DAMNUM, double& DISINC, double& DAMDEN, double TEMPL) {
  using mix::mul;
  ConstMod& c = *cmod;
  const int N = MSTRE;
  if (N > mix::MAXN) ENDSERROR(" >>> SERIAL/PARALLEL LAYER WITH MORE THAN 6 COMPONENTS", N, mix::MAXN);
  int flags[mix::MAXN], PP[36], PS[36];
  for (int i = 0; i < N; ++i) flags[i] = c.SPCOMP(i + 1, c.ILAY);
  const int NPAR = mix::buildProjectors(flags, N, PP, PS);
  const mix::Split sp(PP, PS, N, NPAR);
  const int S = sp.NS;
  for (int i = 0; i < N; ++i) LSTRSG[i] = LSTRPL[i] = 0.0;

  double VOLMAT, VOLFIB, MSTRA0[6], FSTRA0[6], CMAT[36], CFIB[36], MSTRAT[6];
  LAYPAR_SP3D(VOLMAT, VOLFIB, MSTRA0, FSTRA0, CMAT, CFIB, VB1_V3DL, VB2_V3DL, VB4_V3DL, N);
  STRAPRED_SP3D(STRAT, MSTRA0, FSTRA0, MSTRAT, CMAT, CFIB, VOLMAT, VOLFIB, PP, PS, N, NPAR);

  // Every pass starts the components again from the accepted state, so each
  // pass must also start the run totals from where they stood.
  const double DAMNUM0 = DAMNUM, DISINC0 = DISINC, DAMDEN0 = DAMDEN;
  double CPSTRA[6], CSSTRA[6], MPSTRA[6], MSSTRA[6], FSSTRA[6], FSTRAT[6], MSTRAN[6], FSTRAN[6];
  double MSTRSG[6], FSTRSG[6], MSTRPL[6], FSTRPL[6], MSTRAP[6], FSTRAP[6], MFSTRE[6];
  int ICONV = 0;
  for (int ITER = 1;; ++ITER) {
    c.NPASS = ITER;
    sp.par(STRAT, CPSTRA);
    sp.ser(STRAT, CSSTRA);
    sp.par(MSTRAT, MPSTRA);
    sp.ser(MSTRAT, MSSTRA);
    // Keeps VOLMAT MSSTRA + VOLFIB FSSTRA equal to the layer's serial strain. With fractions 0.4
    // and 0.6, a layer strain of 0.01 and a matrix strain of 0.0243, the fibre gets about 0.0005.
    for (int s = 0; s < S; ++s) FSSTRA[s] = CSSTRA[s] / VOLFIB - (VOLMAT / VOLFIB) * MSSTRA[s];
    sp.join(CPSTRA, FSSTRA, FSTRAT);
    DAMNUM = DAMNUM0;
    DISINC = DISINC0;
    DAMDEN = DAMDEN0;
    for (int i = 0; i < N; ++i) {
      MSTRSG[i] = FSTRSG[i] = 0.0;
      // Increments are measured from the accepted strains, not from the previous pass, because the
      // laws restart from the accepted records.
      MSTRAN[i] = MSTRAT[i] - MSTRA0[i];
      FSTRAN[i] = FSTRAT[i] - FSTRA0[i];
    }
    EnergyShare share(DAMNUM, DISINC, DAMDEN);
    c.ICOMP = 1;
    MODUCO(MSTRSG, MSTRPL, MSTRAP, MSTRAT, MSTRAN, DVOLU, VSTRAT, VSTRAN, FGRAD, mix::rec1(VB1_V3DL, 1, 1),
           mix::rec2(VB2_V3DL, 1, 1), mix::rec4(VB4_V3DL, 1), N, DETF, DAMNUM, DISINC, DAMDEN, TEMPL);
    share.keep(VOLMAT);
    c.ICOMP = 2;
    MODUCO(FSTRSG, FSTRPL, FSTRAP, FSTRAT, FSTRAN, DVOLU, VSTRAT, VSTRAN, FGRAD, mix::rec1(VB1_V3DL, 1, 2),
           mix::rec2(VB2_V3DL, 1, 2), mix::rec4(VB4_V3DL, 2), N, DETF, DAMNUM, DISINC, DAMDEN, TEMPL);
    share.keep(VOLFIB);
    CONVER_SP3D(ICONV, STRAT, CMAT, MSTRSG, CFIB, FSTRSG, MFSTRE, PS, N, NPAR);
    // Leaving before the tangents are refreshed means the layer matrix is composed from the
    // stiffnesses that were in use during this last pass.
    if (ICONV == 1) break;
    if (ITER == MAXITER) {
      c.IERR_SP = 2;
      return;
    }
    // Refreshed only after the law has written copy 2, and only if its flag is zero. Otherwise the
    // matrix from the previous pass stays in use.
    if (c.KRESL > 1 && mix::rec2(VB2_V3DL, 2, 1)[8] == 0.0) OBCTAN(CMAT, 1, N, mix::rec2(VB2_V3DL, 2, 1));
    if (c.KRESL > 1 && mix::rec2(VB2_V3DL, 2, 2)[8] == 0.0) OBCTAN(CFIB, 2, N, mix::rec2(VB2_V3DL, 2, 2));
    double CSSM[36], CSSF[36], JACOB[36], JACINV[36], MFSSTRE[6], DMSSTRA[6];
    sp.blocks(CMAT, nullptr, nullptr, nullptr, CSSM);
    sp.blocks(CFIB, nullptr, nullptr, nullptr, CSSF);
    // Derivative of the serial stress gap with respect to the matrix's serial strain. A rise in
    // that strain lowers the fibre's by VOLMAT / VOLFIB, so the fibre's stiffness adds instead of
    // subtracting.
    for (int i = 0; i < S * S; ++i) JACOB[i] = CSSM[i] + (VOLMAT / VOLFIB) * CSSF[i];
    // No correction exists from a singular iteration matrix: the layer fails.
    if (!mix::invert(S, JACOB, JACINV)) {
      c.IERR_SP = 2;
      return;
    }
    sp.ser(MFSTRE, MFSSTRE);
    mul(S, S, 1, JACINV, MFSSTRE, DMSSTRA);
    for (int s = 0; s < S; ++s) MSSTRA[s] -= DMSSTRA[s];
    // The parallel part goes back unchanged, as the correction touches the serial strain alone.
    sp.join(MPSTRA, MSSTRA, MSTRAT);
  }
  for (int i = 0; i < N; ++i) {
    LSTRSG[i] = VOLMAT * MSTRSG[i] + VOLFIB * FSTRSG[i];
    LSTRPL[i] = VOLMAT * MSTRPL[i] + VOLFIB * FSTRPL[i];
  }
  AZEDB2_SP3D(VOLMAT, CMAT, VOLFIB, CFIB, VB2_V3DL, PP, PS, N, NPAR);
}

}  // namespace zelk
