// Small products, principal values, the anisotropy mapping of tangents and
// the inverse of the return-mapping matrix of the beam component laws.
#include <algorithm>
#include <cmath>

#include "beam/laws/laws_b3d.h"
#include "beam/model/tables_b3d.h"
#include "beam/section/section_b3d.h"
#include "constitutive/plasticity/plasticity.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/stop.h"
#include "runtime/text.h"

namespace zelk {

namespace {
constexpr int M = 6;  // leading dimension of every matrix of the family
// Indices are one-based and the storage runs down the columns, so at(2, 3) is 1 + 2 * 6 = 13.
inline int at(int i, int j) { return (i - 1) + (j - 1) * M; }
double PROPS_B3D(int k) { return mdl.PROPS(lb3.NUMAT, k); }
}  // namespace

// Replaces EVECT by a product with EMATR. Task 1 is the usual matrix times vector; task 2 scales
// each component by the sum of its own matrix row. With a first row (2, 1) and the vector (3, 4),
// the first result is 10 under task 1 and 9 under task 2. N may not exceed 6, and any other task
// returns zeros.
void PROVEC_B3D(const double* EMATR, double* EVECT, int ITASK, int N) {
  double R[M] = {};
  for (int i = 1; i <= N; ++i) {
    R[i - 1] = 0.0;
    for (int j = 1; j <= N; ++j) {
      if (ITASK == 1) R[i - 1] += EMATR[at(i, j)] * EVECT[j - 1];
      if (ITASK == 2) R[i - 1] += EVECT[i - 1] * EMATR[at(i, j)];
    }
  }
  // The copy waits until every row is done, because task 1 reads the whole of EVECT for each row.
  for (int i = 0; i < N; ++i) EVECT[i] = R[i];
}

// Same two tasks as PROVEC_B3D, but written straight into RVECT. RVECT must therefore not be the
// array EVECT: its first component would be overwritten before the second row reads it.
void PROVEC1_B3D(const double* EVECT, const double* EMATR, double* RVECT, int ITASK, int N) {
  for (int i = 1; i <= N; ++i) {
    RVECT[i - 1] = 0.0;
    for (int j = 1; j <= N; ++j) {
      if (ITASK == 1) RVECT[i - 1] += EMATR[at(i, j)] * EVECT[j - 1];
      if (ITASK == 2) RVECT[i - 1] += EVECT[i - 1] * EMATR[at(i, j)];
    }
  }
}

void PRODOT_B3D(double& DOT, const double* B, const double* C, int N) {
  DOT = 0.0;
  for (int i = 0; i < N; ++i) DOT = B[i] * C[i] + DOT;
}

// Forms the transpose of B times C, so that passing one gradient F twice gives F^T F, as
// PLRIGI_B3D does for its Cauchy-Green tensor.
void PROMATT_B3D(double* A, const double* B, const double* C, int N1, int N2, int N3) {
  for (int i = 1; i <= N1; ++i)
    for (int j = 1; j <= N2; ++j) {
      // every caller multiplies square 3 x 3 tensors: one leading dimension
      double& a = A[(i - 1) + (j - 1) * N1];
      // The sum builds up directly in A, so A must not overlap B or C.
      a = 0.0;
      for (int k = 1; k <= N3; ++k) a = B[(k - 1) + (i - 1) * N1] * C[(k - 1) + (j - 1) * N1] + a;
    }
}

// Forms B times C without a transpose. As in PROMATT_B3D, N1 is the leading dimension of all three
// arrays and A must be separate storage.
void PROMAD_B3D(double* A, const double* B, const double* C, int N1, int N2, int N3) {
  for (int i = 1; i <= N1; ++i)
    for (int j = 1; j <= N2; ++j) {
      double& a = A[(i - 1) + (j - 1) * N1];
      a = 0.0;
      for (int k = 1; k <= N3; ++k) a = B[(i - 1) + (k - 1) * N1] * C[(k - 1) + (j - 1) * N1] + a;
    }
}

// The closed forms are those of the constitutive library.
void PSTRE3_B3D(const double* STRES, double* PSTRE) { PSTRE3(STRES, PSTRE); }

void PSTRE2_B3D(double SXX, double SYY, double SXY, double& S1, double& S2, double& PRANG) {
  PSTRE2(SXX, SYY, SXY, S1, S2, PRANG);
}

// D needs room for four values: three principal stresses and a fourth that is set to zero. Types
// other than 1, 2 and 30 end in the stop below, which also binds VISDAM_B3D, since it calls this
// for each point.
void PRINSI_B3D(const double* S, double* D) {
  const int t = ctl->NTYPE;
  if (t == 1 || t == 2 || t == 30) {
    PSTRE3_B3D(S, D);
    D[3] = 0.0;
    return;
  }
  rt::writeRecord(2, " NTYPE > 3 , REVISAR POR QUE ESTO NO EXISTE");
  rt::stop(1, "principal stresses asked for element type " + std::to_string(t) +
                  ", which the beam laws do not serve");
}

// Computes ASMTI * DMATX * AEMX in two passes. Both run over the full 6 x 6 size whatever NSTRE
// is, so callers must have set all 36 entries of DMATX, with zeros where a component is not in
// use.
void ANISOT_B3D(const double* DMATX, const double* AEMX, const double* ASMTI, double* DMATP) {
  double AUX1[M * M] = {}, AUXI[M * M] = {};
  for (int k = 1; k <= M; ++k)
    for (int j = 1; j <= M; ++j)
      for (int i = 1; i <= M; ++i) AUX1[at(k, j)] += ASMTI[at(k, i)] * DMATX[at(i, j)];
  for (int k = 1; k <= M; ++k)
    for (int j = 1; j <= M; ++j)
      for (int i = 1; i <= M; ++i) AUXI[at(k, j)] += AUX1[at(k, i)] * AEMX[at(i, j)];
  const int n = ctl->NSTRE;
  // The result is packed row after row with no gap, unlike the 6-wide column storage of the
  // inputs. With NSTRE = 3, entry (2, 1) lands at index 3.
  int c = 0;
  for (int j = 1; j <= n; ++j)
    for (int k = 1; k <= n; ++k) DMATP[c++] = AUXI[at(j, k)];
}

void pullBackTangent(double* DMATX, const double* FDEF) {
  rt::Array<double> A(M, M);
  for (int j = 1; j <= M; ++j)
    for (int i = 1; i <= M; ++i) A(i, j) = DMATX[at(i, j)];
  PFB_C_B3D(A, FDEF, 2);
  for (int j = 1; j <= M; ++j)
    for (int i = 1; i <= M; ++i) DMATX[at(i, j)] = A(i, j);
}

// Brings the tangent to the reference frame where the large-strain options ask for it, then
// applies the anisotropy mapping. DMATX is changed in place by the first step, so a caller that
// still needs it must pass a copy. TANFLG is cleared only when LARGE is nonzero.
void ELRIGI_B3D(double* DMATX, double* DMATP, const double* AEMX, const double* ASMTI, double& TANFLG,
                const double* FDEF) {
  if (ctl->LARGE != 0) {
    TANFLG = 0.0;
    const int k1 = ctl->KLAR1, k2 = ctl->KLAR2;
    if (!(k2 == 1 || (k1 == 1 && k2 == 3))) pullBackTangent(DMATX, FDEF);
  }
  ANISOT_B3D(DMATX, AEMX, ASMTI, DMATP);
}

// Builds the strain-dependent part of the tangent that PLRIGI_B3D adds to DMATX. Each entry is
// linear in DE, so zero strain gives a zero matrix. Components 1, 2 and 4 are the normal ones and
// make up the trace; component 3 is the shear.
void PLRIGIL_B3D(double* DMATLARGE, const double* DE) {
  for (int k = 0; k < M * M; ++k) DMATLARGE[k] = 0.0;
  // The Lame constants follow from the larger of the two moduli; nu must stay below 0.5, where the
  // divisor of la vanishes. E = 210 and nu = 0.3 give mu = 80.8 and la = 121.2.
  const double E = std::max(PROPS_B3D(1), PROPS_B3D(37)), nu = PROPS_B3D(2);
  const double mu = E / ((1.0 + nu) * 2.0), la = E * nu / ((1.0 + nu) * (1.0 - nu - nu));
  const double e1 = DE[0], e2 = DE[1], e3 = DE[2], e4 = DE[3], tr = e1 + e2 + e4;
  const double rows[4][4] = {
      {-8 * mu * e1 - 2 * la * e1 - 2 * la * tr, -2 * la * e2, -2 * mu * e3 - la * e3, -2 * la * e4},
      {-2 * la * e1, -8 * mu * e2 - 2 * la * e2 - 2 * la * tr, -2 * mu * e3 - la * e3, -2 * la * e4},
      {-2 * mu * e3, -2 * mu * e3, -2 * mu * (e1 + e2) - la * tr, 0.0},
      {-2 * la * e1, -2 * la * e2, -la * e3, -8 * mu * e4 - 2 * la * e4 - 2 * la * tr}};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) DMATLARGE[at(i, j)] = rows[i - 1][j - 1];
}

// Gauss-Jordan inversion without row exchanges: B starts as the identity and receives each row
// operation made on A. A is destroyed on the way. Both arrays are packed with leading dimension N,
// not 6, which agree for CALCQ_B3D because it passes M.
void INGAUS_B3D(double* A, double* B, int N) {
  if (N < 1) return;
  const double eps1 = 1.0000000031710769E-30, eps2 = 1.0000000036274937E-15;
  auto a = [&](int i, int j) -> double& { return A[(i - 1) + (j - 1) * N]; };
  auto b = [&](int i, int j) -> double& { return B[(i - 1) + (j - 1) * N]; };
  // A vanishing diagonal term is lifted to a value above the pivot limit before elimination
  // starts. The test inside the loop then catches pivots that elimination itself brings to zero.
  for (int i = 1; i <= N; ++i)
    if (std::fabs(a(i, i)) < eps1) a(i, i) = eps2;
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) b(i, j) = i == j ? 1.0 : 0.0;
  for (int i = 1; i <= N; ++i) {
    const double p = a(i, i);
    if (std::fabs(p) < eps1)
      stopB3D("  >>>> ERROR EN LA RUTINA DE INVERSION DE MATRICES", p, eps1,
              "singular return-mapping matrix: pivot " + std::to_string(i) + " is " + numberText(p));
    const double r = 1.0 / p;
    for (int j = 1; j <= N; ++j) {
      b(i, j) *= r;
      a(i, j) *= r;
    }
    // Rows above the pivot are cleared as well as those below, so no back substitution is needed.
    for (int j = 1; j <= N; ++j) {
      if (j == i) continue;
      // The multiplier is saved first because the inner loop overwrites a(j, i) when k reaches i.
      const double m = a(j, i);
      for (int k = 1; k <= N; ++k) {
        a(j, k) -= a(i, k) * m;
        b(j, k) -= b(i, k) * m;
      }
    }
  }
}

// Returns the inverse of I + DLAMB * DMATX * DERVECTF. With DLAMB = 0 this is the identity; in one
// dimension, DMATX = 200, DERVECTF = 0.01 and DLAMB = 0.5 give 1 / (1 + 1) = 0.5.
void CALCQ_B3D(const double* DERVECTF, const double* DMATX, double DLAMB, double* QINV) {
  double CQ[M * M] = {};
  for (int i = 0; i < M * M; ++i) QINV[i] = 0.0;
  const int n = ctl->NSTRE;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      for (int k = 1; k <= n; ++k) CQ[at(j, i)] += DMATX[at(j, k)] * DERVECTF[at(k, i)];
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) CQ[at(i, j)] *= DLAMB;
  // The unit diagonal covers all six rows, not just NSTRE, so the unused rows stay invertible.
  for (int i = 1; i <= M; ++i) CQ[at(i, i)] += 1.0;
  INGAUS_B3D(CQ, QINV, M);
}

}  // namespace zelk
