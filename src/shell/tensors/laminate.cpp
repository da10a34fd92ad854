// Laminate tensors of the shell's composites: parallel and serial-parallel
// layer rules, and the membrane, coupling and bending matrices about the
// mid-surface.
#include <algorithm>
#include <string>

#include "core/numerics/small_inverse.h"
#include "core/run/control.h"
#include "core/run/memory.h"
#include "runtime/text.h"
#include "shell/model/shell_module.h"
#include "shell/tensors/shell_tensors.h"
#include "shell/tensors/small_matrix.h"

namespace zelk {

namespace {

void inverseOrZero3(const double* A, double* AI) {
  shell_mat::zero<3>(AI);
  closedFormInverse(3, A, AI);
}

// The plane-stress tensor (rows 7-15 of VBAS4_2D, already turned by the
// material's own angle) of simple material m.
void storedPlaneStressTensor(int m, double* K) {
  DKTOPTSWITCHVECTTOMXT(shl.VBAS4_2D.ptr(7, m), K, 9, 1, 1, 3);
}

bool kindIs(const std::string& kind, const char* word) { return rt::feq(kind, word); }

}  // namespace

void DKTOPTPARALLELCONSTENSORINTEGRATED(int K, int ILAYC, double* A, double* AI) {
  const int g = ILAYC + K;
  const double t = shl.J_THLAY(g);
  double T[9], KM[9];
  DKTOPTEVALROTATIONMATRIX2DCASE(shl.J_LAEULER(1, g), T);
  shell_mat::zero<3>(A);
  for (int q = shl.I_MATS(g) + 1; q <= shl.I_MATS(g + 1); ++q) {
    storedPlaneStressTensor(shl.J_MATS(q), KM);
    shell_mat::congruence<3>(T, KM);
    const double f = t * shl.J_PARTV(q);
    for (int i = 0; i < 9; ++i) A[i] += f * KM[i];
  }
  inverseOrZero3(A, AI);
}

void DKTOPT_COROTATIONAL_SP_GET_TENSORS(int ILAYC, int K, double* C1, double* C2) {
  // The stored tensors already carry the material's own angle; turning them by
  // it once more (as the parallel rule does not) would count the angle twice.
  const int g = ILAYC + K;
  storedPlaneStressTensor(shl.J_MATS(shl.I_MATS(g) + 1), C1);
  storedPlaneStressTensor(shl.J_MATS(shl.I_MATS(g) + 2), C2);
}

void DKTOPTSERIALPARALLELCONSTENSOREVAL(const double* C1, double K1, const double* C2, double K2,
                                        const int* F, double* C) {
  using namespace shell_mat;
  double P[9] = {}, S[9] = {};
  const int flag[3] = {F[0], F[1], F[3]};
  for (int i = 0; i < 3; ++i) {
    P[i + 3 * i] = flag[i] == 1 ? 1.0 : 0.0;
    S[i + 3 * i] = 1.0 - P[i + 3 * i];
  }
  auto block = sandwich<3>;
  double PP1[9], PS1[9], SP1[9], SS1[9], PP2[9], PS2[9], SP2[9], SS2[9];
  block(P, C1, P, PP1);
  block(P, C1, S, PS1);
  block(S, C1, P, SP1);
  block(S, C1, S, SS1);
  block(P, C2, P, PP2);
  block(P, C2, S, PS2);
  block(S, C2, P, SP2);
  block(S, C2, S, SS2);
  double N[9], Q[9];
  for (int i = 0; i < 9; ++i) N[i] = K2 * SS1[i] + K1 * SS2[i];
  for (int i = 0; i < 3; ++i)
    if (flag[i] == 1) {
      for (int j = 0; j < 3; ++j) N[i + 3 * j] = 0.0;
      N[i + 3 * i] = K2 + K1;
    }
  zero<3>(Q);
  closedFormInverse(3, N, Q);

  double W[9], X[9];
  zero<3>(C);
  auto addTriple = [&](double f, const double* L, const double* R) {
    mul<3>(L, Q, W);
    mul<3>(W, R, X);
    for (int i = 0; i < 9; ++i) C[i] += f * X[i];
  };
  addTriple(1.0, SS1, SS2);
  addTriple(K1, SS2, SP1);
  addTriple(K2, SS1, SP2);
  addTriple(K1, PS1, SS2);
  addTriple(K2, PS2, SS1);
  double dPS[9], dSP[9];
  for (int i = 0; i < 9; ++i) {
    C[i] += K1 * PP1[i] + K2 * PP2[i];
    dPS[i] = PS1[i] - PS2[i];
    dSP[i] = SP1[i] - SP2[i];
  }
  addTriple(-K1 * K2, dPS, dSP);
}

void DKTOPTSERIALPARALLELCONSTENSORMNGER(int ILAYC, int K, double* C) {
  const int g = ILAYC + K;
  int F[6];
  for (int i = 0; i < 6; ++i) F[i] = shl.J_SPDFLAG(i + 1, g);
  const double k1 = shl.J_PARTV(shl.I_MATS(g) + 1), k2 = shl.J_PARTV(shl.I_MATS(g) + 2);
  double C1[9], C2[9], T[9];
  DKTOPT_COROTATIONAL_SP_GET_TENSORS(ILAYC, K, C1, C2);
  DKTOPTSERIALPARALLELCONSTENSOREVAL(C1, k1, C2, k2, F, C);
  DKTOPTEVALROTATIONMATRIX2DCASE(shl.J_LAEULER(1, g), T);
  shell_mat::congruence<3>(T, C);
}

void DKTOPTSERIALPARALLELCONSTENSORINTEGRATED(int K, int ILAYC, double* A, double* AI) {
  const double t = shl.J_THLAY(ILAYC + K);
  DKTOPTSERIALPARALLELCONSTENSORMNGER(ILAYC, K, A);
  for (int i = 0; i < 9; ++i) A[i] *= t;
  inverseOrZero3(A, AI);
}

void laminateMatrices(ShellLaminateLayer* L, int n, double* DMEBEN, double* DBENX, double* YPS) {
  double h = 0.0;
  for (int k = 0; k < n; ++k) {
    L[k].ZFROMBOTTOM = h + 0.5 * L[k].THICKNESS;
    h += L[k].THICKNESS;
  }
  const double mid = 0.5 * h;
  for (int i = 0; i < 9; ++i) {
    DMEBEN[i] = DBENX[i] = 0.0;
    YPS[i] = mid;  // every component refers to the mid-surface
  }
  // The layers' middles are counted from the mid-surface, their faces' heights
  // from the bottom, so that the coupling of a symmetric stack cancels to
  // zero and its bending matrix keeps its bits.
  double zb = -mid;
  for (int k = 0; k < n; ++k) {
    const double t = L[k].THICKNESS, z = zb + 0.5 * t;
    zb += t;
    if (t == 0.0) continue;
    // The mid-surface's heights above the layer's bottom and top faces.
    const double a = mid - (L[k].ZFROMBOTTOM - 0.5 * t), b = mid - (L[k].ZFROMBOTTOM + 0.5 * t);
    for (int i = 0; i < 9; ++i) {
      DMEBEN[i] += z * L[k].MEMBRANE[i];
      DBENX[i] += (L[k].MEMBRANE[i] / t) * (a * a * a - b * b * b) / 3.0;
    }
  }
}

void DKTOPT_EVALNEUTALAXIS(double* DMEBEN, double* DBENX, double* YPS) {
  const int n = shl.CDMANX.size() > 0 ? shl.CDMANX(1).NLAYERS : 0;
  laminateMatrices(shl.CDMANX.data(), n, DMEBEN, DBENX, YPS);
}

void DKTOPTEVALMCCONSTITUTIVETENSORS() {
  const int NMATC = ctl->NMATC;
  int most = 0;
  for (int c = 1; c <= NMATC; ++c) most = std::max(most, shl.NULAY(c));
  AMEMAUXZ(shl.CDMANX, most, "CDmanx", "DKTOPTEvalMCConstitutiveTensors");
  rt::Array<double> YPS(9, std::max(NMATC, 0));

  for (int c = 1; c <= NMATC; ++c) {
    double DMANX[9] = {}, DBENX[9], DMANXI[9], DBENXI[9], DMEBEN[9] = {};
    const int nl = shl.NULAY(c);
    for (int k = 1; k <= nl; ++k) {
      const int g = shl.I_LAY(c) + k;
      double A[9] = {}, AI[9];
      // A layer of another kind has no rule: it adds no stiffness.
      if (kindIs(shl.J_TYLAY(g), "P"))
        DKTOPTPARALLELCONSTENSORINTEGRATED(k, shl.I_LAY(c), A, AI);
      else if (kindIs(shl.J_TYLAY(g), "SP"))
        DKTOPTSERIALPARALLELCONSTENSORINTEGRATED(k, shl.I_LAY(c), A, AI);
      for (int i = 0; i < 9; ++i) DMANX[i] += A[i];
      ShellLaminateLayer& r = shl.CDMANX(k);
      r.NLAYERS = nl;
      r.THICKNESS = shl.J_THLAY(g);
      r.ZMIDPLANE = shl.J_ZHLAY(g);
      r.ZFROMBOTTOM = 0.0;
      std::copy(A, A + 9, r.MEMBRANE);
    }
    if (nl > 0)
      DKTOPT_EVALNEUTALAXIS(DMEBEN, DBENX, YPS.ptr(1, c));
    else
      for (int i = 0; i < 9; ++i) DBENX[i] = 0.0;
    // The inverse of the whole membrane block, not the sum of the layers' inverses.
    inverseOrZero3(DMANX, DMANXI);
    inverseOrZero3(DBENX, DBENXI);
    DKTOPTSWITCHVECTTOMXT(shl.VBAS4_MC.ptr(1, c), DMANX, 9, 1, 2, 3);
    DKTOPTSWITCHVECTTOMXT(shl.VBAS4_MC.ptr(10, c), DBENX, 9, 1, 2, 3);
    DKTOPTSWITCHVECTTOMXT(shl.VBAS4_MC.ptr(19, c), DMANXI, 9, 1, 2, 3);
    DKTOPTSWITCHVECTTOMXT(shl.VBAS4_MC.ptr(28, c), DBENXI, 9, 1, 2, 3);
    DKTOPTSWITCHVECTTOMXT(shl.VBAS4_MC.ptr(37, c), DMEBEN, 9, 1, 2, 3);
  }
  for (int e = 1; e <= ctl->NELEM; ++e) {
    ShellElementRecord& rec = shl.VBAS5SH(e);
    const int c = rec.IMATC;
    if (c < 1 || c > NMATC) continue;
    for (int i = 0; i < 9; ++i) rec.EBLOCK.a[i] = YPS(i + 1, c);
  }
}

}  // namespace zelk
