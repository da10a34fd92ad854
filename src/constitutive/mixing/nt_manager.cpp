// "NT" layer rule: material 1 in parallel; fibre (2) and matrix (3) in
// parallel with the shear-lag share n and, with the share 1 - n, as a
// serial pair (components 4 and 5) iterated to equal stresses. The fibre
// works with its stiffness scaled by the layer's factor f2.
#include <algorithm>
#include <cmath>
#include <vector>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constitutive.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/mixing/managers.h"
#include "constitutive/mixing/mixing_algebra.h"

namespace zelk {

namespace {

// Solves one layer by summing the components that take the layer strain and then running a Newton
// iteration for the serial pair. NT_MNGER_V3D first fixes the share n through CALNPAR, and
// LAYPAR_NT3D supplies the pair's starting strains and matrices. Each pass corrects the strain of
// component 5 until CONVER_NT3D accepts the stress gap. AZEDB2_NT3D follows only on convergence,
// because it reads the updated copy of the component records. Layer, material, component and pass
// numbers travel through the shared cmod object, so the order of calls matters.
constexpr int MAXITER = 160;
constexpr double STRESS_FLOOR = 1.000000013351432e-10;  // 1e-10 held in single precision

// Elastic record of component k with the packed and full stiffness scaled by f.
const double* scaledRecord(const double* VB4_V3DL, int k, double f) {
  // One buffer per thread serves every call, so the returned record holds its contents only until
  // the next call on that thread. Use it before asking for another component.
  static thread_local std::vector<double> aux;  // grown once to the record length
  const ConstMod& c = *cmod;
  const int L4 = c.LREC4(), LDMATX = c.LAYOUT[38], IDMANX = c.LAYOUT[27], LDMANX = c.LAYOUT[39];
  if (aux.size() < static_cast<size_t>(L4)) aux.resize(L4);
  const double* r = mix::rec4(VB4_V3DL, k);
  std::copy(r, r + L4, aux.begin());
  for (int i = 0; i < LDMATX; ++i) aux[i] *= f;
  for (int i = 0; i < LDMANX; ++i) aux[IDMANX + i] *= f;
  return aux.data();
}

// Serial stiffness (c2 A^-1 + c3 B^-1)^-1 from two compliances.
void serialStiffness(double c2, const double* AI, double c3, const double* BI, int n, double* CSER) {
  double S[36];
  // Compliances add in series, weighted by fraction. As scalars, stiffnesses 200 and 4 with c2 =
  // 0.6 and c3 = 0.4 give 0.003 + 0.1 = 0.103, hence a serial stiffness of about 9.71.
  for (int i = 0; i < n * n; ++i) S[i] = c2 * AI[i] + c3 * BI[i];
  mix::invertOrStop(n, S, CSER);
}

}  // namespace

namespace mix {

// Solves cosh(beta a) = cosh(beta L) / 3 for a. With beta L = 3, cosh is 10.07, a third of it is
// 3.356 and its arcosh 1.881, so the result is 0.627 L. The result stays below L for valid
// positive data.
double shearLagAbscissa(double kf, double km, double Ef, double Em, double num, double Gm, double r,
                        double L) {
  // A zero shear modulus is replaced by the isotropic value: Em = 3 and num = 0.25 give 1.2.
  if (Gm == 0.0) Gm = Em / ((num + 1.0) * 2.0);
  const double beta = std::sqrt((Gm + Gm) / (Ef * (r * r) * std::log(std::sqrt(km / kf + 1.0))));
  const double x = L * beta;
  double a;
  if (x > 700.0) {
    // cosh would overflow; arcosh(cosh(x)/3) is x - ln 3 to double precision.
    a = x - std::log(3.0);
  } else {
    const double t = std::cosh(x) / 3.0;
    // A fibre too short for cosh to reach 3 transfers no load in parallel.
    a = t < 1.0 ? 0.0 : std::log(t + std::sqrt(t * t - 1.0));
  }
  return a / beta;
}

}  // namespace mix

// Turns the abscissa into a share of the length and reduces it by the damage: 0.627 with DAMIZ =
// 0.25 leaves 0.470. Full damage gives a share of 0, so the pair then carries everything. On
// return c.NUMAT points at the material of component 3.
void CALNPAR(double DAMIZ, double& XNPAR) {
  ConstMod& c = *cmod;
  const int l = c.ILAY;
  c.NUMAT = c.IDMATS(2, l);
  const double kf = c.VOLFMAT(2, l), Ef = c.MATPROPS(1, c.NUMAT);
  const double r = c.NTDATOS(1, l), L = c.NTDATOS(2, l);
  c.NUMAT = c.IDMATS(3, l);
  const double km = c.VOLFMAT(3, l), Em = c.MATPROPS(1, c.NUMAT), num = c.MATPROPS(2, c.NUMAT),
               Gm = c.MATPROPS(43, c.NUMAT);
  XNPAR = mix::shearLagAbscissa(kf, km, Ef, Em, num, Gm, r, L) * (1.0 - DAMIZ) / L;
}

// Fills stiffness, compliance and accepted strain for components 4 and 5, turned by the material's
// angles where it has some. The outputs seed both the predictor and the Newton matrix in
// NT_MNGER_V3D.
void LAYPAR_NT3D(double* CNT, double* CNTI, double* CIZ, double* CIZI, double* STRAT0NT, double* STRAT0IZ,
                 const double* VB1_V3DL, const double* VB2_V3DL, const double* VB4_V3DL, int MSTRE) {
  ConstMod& c = *cmod;
  const int N = MSTRE, ISTRAT = c.LAYOUT[1], IDMANX = c.LAYOUT[27], IDMANXI = c.LAYOUT[30];
  const double f2 = c.NTDATOS(3, c.ILAY);
  struct Out {
    int comp, mat;
    double *C, *CI, *e;
  } outs[2] = {{4, 2, CNT, CNTI, STRAT0NT}, {5, 3, CIZ, CIZI, STRAT0IZ}};
  for (const Out& o : outs) {
    const double* r1 = mix::rec1(VB1_V3DL, 1, o.comp);
    const double* r2 = mix::rec2(VB2_V3DL, 1, o.comp);
    for (int k = 0; k < N; ++k) o.e[k] = r1[ISTRAT + k];
    bool invertAfter = false;
    if (c.KRESL > 1 && r2[8] == 0.0) {
      // The stored tangent has no stored inverse to go with it, so the compliance must be computed
      // below.
      mix::getTangent(r2, N, o.C);
      invertAfter = true;
    } else {
      double VD[36], VDI[36];
      const double* r4 = mix::rec4(VB4_V3DL, o.comp);
      std::copy(r4 + IDMANX, r4 + IDMANX + 36, VD);
      std::copy(r4 + IDMANXI, r4 + IDMANXI + 36, VDI);
      COMPON(VD, o.C, 36, 1, 1, 6);
      COMPON(VDI, o.CI, 36, 1, 1, 6);
      // The fibre's law runs with f2 times its stiffness: so must its
      // matrices here, or the iteration works against the law.
      if (o.comp == 4)
        for (int i = 0; i < N * N; ++i) {
          o.C[i] *= f2;
          // The compliance takes the reciprocal factor so that C and CI remain inverses of each
          // other: f2 = 0.5 halves C and doubles CI.
          o.CI[i] /= f2;
        }
    }
    c.NUMAT = c.IDMATS(o.mat, c.ILAY);
    const double* a = c.MATAEULER.ptr(1, c.NUMAT);
    if (hasAngles(a)) {
      ROTV(o.e, a, N, 2, 1);
      ROTM(o.C, a, N, 2);
      // A compliance does not turn like a stiffness: invert the turned one.
      invertAfter = true;
    }
    if (invertAfter) mix::invertOrStop(N, o.C, o.CI);
  }
}

// Leaves SIGIZ - SIGNT in RESNT even when the test fails, since the caller uses it as the Newton
// residual. Its sign must match the subtraction there.
void CONVER_NT3D(int& ICONV, const double* STRAT, const double* CIZ, const double* SIGIZ, const double* CNT,
                 const double* SIGNT, double* RESNT, int MSTRE) {
  const int N = MSTRE;
  ICONV = 0;
  double s = std::min(mix::norm(SIGIZ, N), mix::norm(SIGNT, N));
  // With one stress still zero the relative test has no scale, so the stresses that the layer
  // strain would cause through each matrix supply it. For norms 200 and 180 the tolerance is 180 *
  // 1e-5 = 0.0018.
  if (s == 0.0) {
    double a[6], b[6];
    mix::mul(N, N, 1, CIZ, STRAT, a);
    mix::mul(N, N, 1, CNT, STRAT, b);
    s = std::min(mix::norm(a, N), mix::norm(b, N));
  }
  const double tol = std::max(STRESS_FLOOR, s) * 1e-5;
  for (int i = 0; i < N; ++i) RESNT[i] = SIGIZ[i] - SIGNT[i];
  // A NaN norm compares false here, so it cannot be taken for convergence.
  if (std::islessequal(mix::norm(RESNT, N), tol)) ICONV = 1;
}

void AZEDB2_NT3D(const double* VOLNT, const double* CIZ, const double* CNT, const double* /*VB1_V3DL*/,
                 double* VB2_V3DL, double XNPAR, const double* CTNT, int MSTRE) {
  ConstMod& c = *cmod;
  const int N = MSTRE, L = c.NUMATS(c.ILAY) + 1;
  const double k1 = VOLNT[0], k2 = VOLNT[1], k3 = VOLNT[2], n = XNPAR;
  // The five weights add up to k1 + k2 + k3. For fractions 0.1, 0.6, 0.3 and n = 0.5 they are 0.1,
  // 0.3, 0.15, 0.3 and 0.15.
  const double w[5] = {k1, n * k2, n * k3, (1.0 - n) * k2, (1.0 - n) * k3};
  double* lay = mix::rec2(VB2_V3DL, 2, L);
  double flag = 1.0;
  for (int s = 0; s < c.LREC2(); ++s) {
    if (s == 8) continue;
    double v = 0.0;
    for (int k = 0; k < 5; ++k) v += w[k] * mix::rec2(VB2_V3DL, 2, k + 1)[s];
    lay[s] = v;
  }
  // Slot 9 is a flag, not an averaged quantity: one component with a zero makes the whole layer's
  // flag zero.
  for (int k = 1; k <= 5; ++k) flag *= mix::rec2(VB2_V3DL, 2, k)[8];
  lay[8] = flag;
  double CLAY[36];
  // When no flag is zero, the matrix assembled before the iteration is reused. Otherwise the
  // parallel part is rebuilt from the updated tangents and the serial part from the last CNT and
  // CIZ.
  if (flag != 0.0) {
    std::copy(CTNT, CTNT + N * N, CLAY);
  } else {
    std::fill(CLAY, CLAY + N * N, 0.0);
    for (int k = 1; k <= 3; ++k) {
      double CTMAT[36];
      mix::getTangent(mix::rec2(VB2_V3DL, 2, k), N, CTMAT);
      c.NUMAT = c.IDMATS(k, c.ILAY);
      const double* a = c.MATAEULER.ptr(1, c.NUMAT);
      if (hasAngles(a)) ROTM(CTMAT, a, N, 2);
      for (int i = 0; i < N * N; ++i) CLAY[i] += w[k - 1] * CTMAT[i];
    }
    double CNTI[36], CIZI[36], CSER[36];
    mix::invertOrStop(N, CNT, CNTI);
    mix::invertOrStop(N, CIZ, CIZI);
    serialStiffness(k2 / (k2 + k3), CNTI, k3 / (k2 + k3), CIZI, N, CSER);
    for (int i = 0; i < N * N; ++i) CLAY[i] += (1.0 - n) * (k2 + k3) * CSER[i];
  }
  const double* a = c.LAYAEULER.ptr(1, c.ILAY);
  if (hasAngles(a)) ROTM(CLAY, a, N, 2);
  mix::putTangent(CLAY, N, lay);
}

void NT_MNGER_V3D(double* LSTRSG, double* LSTRPL, double* STRAT, double* STRAN, double DVOLU, double* VSTRAT,
                  double* VSTRAN, double* FGRAD, double* VB1_V3DL, double* VB2_V3DL, double* VB4_V3DL,
                  int MSTRE, double DETF, double& DAMNUM, double& DISINC, double& DAMDEN, double TEMPL) {
  ConstMod& c = *cmod;
  const int N = MSTRE, l = c.ILAY;
  if (N != 6) ENDSERROR(" >>> NT MIXING RULE NEEDS 6 STRESS COMPONENTS", N, 6);
  const double f2 = c.NTDATOS(3, l);
  static thread_local double VOLNT[3];
  for (int i = 0; i < N; ++i) LSTRSG[i] = LSTRPL[i] = 0.0;
  double sig[3][6], P[3][6], E[3][6];
  // The parallel share n comes from the accepted state alone.
  double n;
  // n is set once and then held, so the weights cannot shift between passes.
  CALNPAR(mix::rec2(VB2_V3DL, 1, 5)[5], n);
  for (int k = 1; k <= 3; ++k) {
    std::fill(sig[k - 1], sig[k - 1] + N, 0.0);
    c.ICOMP = k;
    VOLNT[k - 1] = c.VOLFMAT(k, l);
    const double* r4 = k == 2 ? scaledRecord(VB4_V3DL, 2, f2) : mix::rec4(VB4_V3DL, k);
    EnergyShare share(DAMNUM, DISINC, DAMDEN);
    MODUCO(sig[k - 1], P[k - 1], E[k - 1], STRAT, STRAN, DVOLU, VSTRAT, VSTRAN, FGRAD,
           mix::rec1(VB1_V3DL, 1, k), mix::rec2(VB2_V3DL, 1, k), r4, N, DETF, DAMNUM, DISINC, DAMDEN, TEMPL);
    share.keep(k == 1 ? VOLNT[0] : n * VOLNT[k - 1]);
  }
  const double k1 = VOLNT[0], k2 = VOLNT[1], k3 = VOLNT[2];
  // The parallel sum must be taken here, because the iteration reuses sig[1], sig[2], P[1] and
  // P[2] for components 4 and 5.
  for (int i = 0; i < N; ++i) {
    LSTRSG[i] = k1 * sig[0][i] + n * (k2 * sig[1][i] + k3 * sig[2][i]);
    LSTRPL[i] = k1 * P[0][i] + n * (k2 * P[1][i] + k3 * P[2][i]);
  }
  double CNT[36], CNTI[36], CIZ[36], CIZI[36], STRAT0NT[6], STRAT0IZ[6];
  LAYPAR_NT3D(CNT, CNTI, CIZ, CIZI, STRAT0NT, STRAT0IZ, VB1_V3DL, VB2_V3DL, VB4_V3DL, N);
  const double c2 = k2 / (k2 + k3), c3 = k3 / (k2 + k3);
  double D[6], CSER[36];
  // D is the layer strain not yet covered by the weighted accepted strains of the pair.
  for (int i = 0; i < N; ++i) D[i] = STRAT[i] - (c2 * STRAT0NT[i] + c3 * STRAT0IZ[i]);
  serialStiffness(c2, CNTI, c3, CIZI, N, CSER);

  double VDMANX[36], C1[36];
  std::copy(mix::rec4(VB4_V3DL, 1) + c.LAYOUT[27], mix::rec4(VB4_V3DL, 1) + c.LAYOUT[27] + 36, VDMANX);
  COMPON(VDMANX, C1, 36, 1, 1, 6);
  c.NUMAT = c.IDMATS(1, l);
  if (hasAngles(c.MATAEULER.ptr(1, c.NUMAT))) ROTM(C1, c.MATAEULER.ptr(1, c.NUMAT), N, 2);
  double CTNT[36];
  for (int i = 0; i < N * N; ++i)
    CTNT[i] = k1 * C1[i] + n * (k2 * CNT[i] + k3 * CIZ[i]) + (1.0 - n) * (k2 + k3) * CSER[i];

  double STRATIZ[6], STRATNT[6], STRANNT[6], STRANIZ[6], RESNT[6], t[6];
  // CSER D is the common stress increment of the pair, and CIZI turns it into the strain increment
  // of component 5.
  mix::mul(N, N, 1, CSER, D, t);
  mix::mul(N, N, 1, CIZI, t, STRATIZ);
  for (int i = 0; i < N; ++i) STRATIZ[i] += STRAT0IZ[i];

  // Every pass starts components 4 and 5 again from the accepted state, so
  // each pass must also start the run totals from where they stood.
  const double DAMNUM0 = DAMNUM, DISINC0 = DISINC, DAMDEN0 = DAMDEN;
  for (int ITER = 1;; ++ITER) {
    c.NPASS = ITER;
    for (int i = 0; i < N; ++i) {
      // Follows from c2 STRATNT + c3 STRATIZ = STRAT. With k2 = 0.6, k3 = 0.3, STRAT = 0.01 and
      // STRATIZ = 0.016 it gives 0.015 - 0.008 = 0.007.
      STRATNT[i] = STRAT[i] / c2 - (k3 / k2) * STRATIZ[i];
      STRANNT[i] = STRATNT[i] - STRAT0NT[i];
      STRANIZ[i] = STRATIZ[i] - STRAT0IZ[i];
    }
    DAMNUM = DAMNUM0;
    DISINC = DISINC0;
    DAMDEN = DAMDEN0;
    EnergyShare share(DAMNUM, DISINC, DAMDEN);
    std::fill(sig[1], sig[1] + N, 0.0);
    c.ICOMP = 4;
    MODUCO(sig[1], P[1], E[1], STRATNT, STRANNT, DVOLU, VSTRAT, VSTRAN, FGRAD, mix::rec1(VB1_V3DL, 1, 4),
           mix::rec2(VB2_V3DL, 1, 4), scaledRecord(VB4_V3DL, 4, f2), N, DETF, DAMNUM, DISINC, DAMDEN, TEMPL);
    share.keep((1.0 - n) * k2);
    std::fill(sig[2], sig[2] + N, 0.0);
    c.ICOMP = 5;
    MODUCO(sig[2], P[2], E[2], STRATIZ, STRANIZ, DVOLU, VSTRAT, VSTRAN, FGRAD, mix::rec1(VB1_V3DL, 1, 5),
           mix::rec2(VB2_V3DL, 1, 5), mix::rec4(VB4_V3DL, 5), N, DETF, DAMNUM, DISINC, DAMDEN, TEMPL);
    share.keep((1.0 - n) * k3);
    int ICONV = 0;
    CONVER_NT3D(ICONV, STRAT, CIZ, sig[2], CNT, sig[1], RESNT, N);
    if (ICONV == 1) {
      // At convergence both stresses agree within the tolerance, so component 4's stands for the
      // pair.
      for (int i = 0; i < N; ++i) LSTRSG[i] += (1.0 - n) * (k2 + k3) * sig[1][i];
      AZEDB2_NT3D(VOLNT, CIZ, CNT, VB1_V3DL, VB2_V3DL, n, CTNT, N);
      return;
    }
    if (ITER == MAXITER) {
      // Reached only if the last allowed pass also fails the test. LSTRSG then holds just the
      // parallel part, and the layer record is not written.
      c.IERR_NT = 2;
      return;
    }
    if (c.KRESL > 1 && mix::rec2(VB2_V3DL, 2, 4)[8] == 0.0) OBCTAN(CNT, 4, N, mix::rec2(VB2_V3DL, 2, 4));
    if (c.KRESL > 1 && mix::rec2(VB2_V3DL, 2, 5)[8] == 0.0) OBCTAN(CIZ, 5, N, mix::rec2(VB2_V3DL, 2, 5));
    double JAC[36], JACI[36];
    // Derivative of SIGIZ - SIGNT with respect to STRATIZ. The k3 / k2 term is there because
    // raising STRATIZ lowers STRATNT by that ratio.
    for (int i = 0; i < N * N; ++i) JAC[i] = (k3 / k2) * CNT[i] + CIZ[i];
    mix::invertOrStop(N, JAC, JACI);
    mix::mul(N, N, 1, JACI, RESNT, t);
    for (int i = 0; i < N; ++i) STRATIZ[i] -= t[i];
  }
}

}  // namespace zelk
