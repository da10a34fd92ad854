// Stress invariants, the yield value of each criterion and the gradient of a
// criterion for the plane element types (components xx, yy, xy, zz). The
// yield value has the dimension of a stress and equals the uniaxial
// (compressive for the pressure-sensitive criteria) strength on the surface.
#include <algorithm>
#include <cmath>

#include "constitutive/plasticity/plasticity_detail.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/driver2d.h"
#include "plane2d/laws/laws2d.h"

namespace zelk {

namespace {

constexpr double SQ3 = 1.7320508075688772;
constexpr double PI = 3.14159265358979323846;
constexpr double TWO3 = 0.6666666865348816;  // 2/3 as the single-precision constant

bool metricBranch() { return ctl->LARGE != 0 && ctl->KLAR2 == 3 && ctl->NTYPE <= 5; }

// C = F^T F (3 x 3, column-major) and its inverse.
void metric(const double* F, double* C, double* Ci) {
  PROMATT_V2D(C, F, F, 3, 3, 3);
  inverseMetric2D(C, Ci);
}

// S = [[d1, d3, 0], [d3, d2, 0], [0, 0, d4]], column-major.
void deviatorTensor(const double* d, double* S) {
  for (int i = 0; i < 9; ++i) S[i] = 0.0;
  S[0] = d[0], S[4] = d[1], S[1] = S[3] = d[2], S[8] = d[3];
}

void mul3(const double* A, const double* B, double* R) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += A[i + 3 * k] * B[k + 3 * j];
      R[i + 3 * j] = s;
    }
}

}  // namespace

void inverseMetric2D(const double* C, double* Ci) {
  const double det = C[0] * (C[4] * C[8] - C[7] * C[5]) - C[3] * (C[1] * C[8] - C[7] * C[2]) +
                     C[6] * (C[1] * C[5] - C[4] * C[2]);
  Ci[0] = (C[4] * C[8] - C[5] * C[7]) / det, Ci[3] = (C[6] * C[5] - C[3] * C[8]) / det;
  Ci[6] = (C[3] * C[7] - C[6] * C[4]) / det, Ci[1] = (C[7] * C[2] - C[1] * C[8]) / det;
  Ci[4] = (C[0] * C[8] - C[6] * C[2]) / det, Ci[7] = (C[6] * C[1] - C[0] * C[7]) / det;
  Ci[2] = (C[1] * C[5] - C[4] * C[2]) / det, Ci[5] = (C[3] * C[2] - C[0] * C[5]) / det;
  Ci[8] = (C[0] * C[4] - C[3] * C[1]) / det;
}

double metricJ2_2D(const double* d, const double* C) {
  double S[9], A[9], B[9];
  deviatorTensor(d, S);
  mul3(S, C, A);  // S C
  mul3(A, A, B);  // S C S C
  return 0.5 * (B[0] + B[4] + B[8]);
}

void PLINVA_V2D(const double* SIGMA, double PHI, double& PMEAN, double& J2, double& J3, double* DEVIA,
                double& SQRJ2, double& SIGMX, double& THETA, double& DFDSY, double& DFDPH, double& YIELD,
                double HKIN, const double* BACK, const double* FGRAD) {
  const int imat = ctl->IMAT;
  const double s1 = SIGMA[0], s2 = SIGMA[1], s3 = SIGMA[2], s4 = SIGMA[3];
  double C[9], Ci[9];
  const bool metr = metricBranch();
  if (metr) {
    metric(FGRAD, C, Ci);
    PMEAN = (C[0] * s1 + C[4] * s2 + C[8] * s4 + 2.0 * C[3] * s3) / 3.0;
    DEVIA[0] = s1 - Ci[0] * PMEAN, DEVIA[1] = s2 - Ci[4] * PMEAN;
    DEVIA[2] = s3 - Ci[3] * PMEAN, DEVIA[3] = s4 - Ci[8] * PMEAN;
  } else {
    PMEAN = (s1 + s2 + s4) / 3.0;
    DEVIA[0] = s1 - PMEAN, DEVIA[1] = s2 - PMEAN, DEVIA[2] = s3, DEVIA[3] = s4 - PMEAN;
  }
  if (mdl.NTINT(imat) == 3)
    for (int i = 0; i < 4; ++i) DEVIA[i] -= TWO3 * HKIN * BACK[i];
  const double* d = DEVIA;
  J3 = (d[0] * d[1] - d[2] * d[2]) * d[3];
  if (metr) {
    J2 = metricJ2_2D(d, C);
  } else {
    J2 = d[2] * d[2] + (d[0] * d[0] + d[1] * d[1] + d[3] * d[3]) / 2.0;
  }
  SQRJ2 = std::sqrt(J2);
  double x = 1.0;
  if (J2 * SQRJ2 != 0.0) x = -3.0 * SQ3 * J3 / (2.0 * J2 * SQRJ2);
  // Only rounding carries x past +-1: a state near a corner keeps its own
  // Lode angle (snapped to the corner, Tresca would lose up to 5 %).
  x = std::clamp(x, -1.0, 1.0);
  THETA = std::asin(x) / 3.0;

  const double q = SQRJ2, p = PMEAN, s = std::sin(PHI), c = std::cos(PHI);
  switch (mdl.NCRIT(imat)) {
    case 1:
      YIELD = 2.0 * std::cos(THETA) * q;
      DFDPH = 0.0;
      break;
    case 2:
      YIELD = SQ3 * q;
      DFDPH = 0.0;
      break;
    case 3: {
      const double R = mdl.PROPS(imat, 20);
      const double t = std::tan(PI / 4.0 + PHI / 2.0), k = 2.0 * t / c, r = R / (t * t);
      const double K = s == 0.0 ? 1.0e23 : 0.5 * (1.0 + r) + 0.5 * (r - 1.0) / s;
      const double ct = std::cos(THETA), st = std::sin(THETA);
      const double T = q * (0.5 * ((1.0 + r) - (1.0 - r) * s) * ct - st * s * K / SQ3) +
                       p * 0.5 * ((1.0 + r) * s - (1.0 - r));
      YIELD = k * T;
      if (s == 0.0) {
        DFDPH = 0.0;  // the derivative divides by sin^2 phi: no value there
      } else {
        const double h = -0.5 * c * (1.0 - r);
        const double cq = std::cos(PI / 4.0 + PHI / 2.0);
        const double Tp =
            q * (ct * h - c * st * K / SQ3 - st * s * (h / (s * s)) / SQ3) + 0.5 * c * (1.0 + r) * p;
        DFDPH = (c / (cq * cq) + 2.0 * t * s) * T / (c * c) + k * Tp;
      }
      break;
    }
    case 4: {
      const double G = q + 6.0 * s * p / (SQ3 * (3.0 - s));
      YIELD = -(SQ3 * (3.0 - s) / (3.0 * s - 3.0)) * G;
      DFDPH = 6.0 * SQ3 * c * G / ((3.0 * s - 3.0) * (3.0 * s - 3.0)) -
              ((3.0 - s) * SQ3 / (3.0 * s - 3.0)) * 6.0 * SQ3 * c * p / ((3.0 - s) * (3.0 - s));
      break;
    }
    case 5: {
      const double alpha = mdl.PROPS(imat, 23), gamma = mdl.PROPS(imat, 24);
      const double b = (1.0 - alpha) * mdl.PROPS(imat, 20) - 1.0 - alpha;
      SIGMX = (2.0 * q / SQ3) * std::sin(THETA + 2.0 * PI / 3.0) + p;
      // -gamma <-smax> = +gamma smax: the sign the gradient carries.
      const double m = SIGMX > 0.0 ? b : (SIGMX < 0.0 ? gamma : 0.0);
      YIELD = (SIGMX * m + std::sqrt(3.0 * J2) + 3.0 * alpha * p) / (1.0 - alpha);
      DFDPH = 0.0;
      break;
    }
    default:
      return;
  }
  DFDSY = -1.0;
}

void PLYIEL_V2D(double* AVECT, double PHI, int KCRIT, const double* PROPV, double J2, const double* DEVIA,
                double SQRJ2, double SIGMX, double THETA, double& ALENG, const double* FGRAD) {
  if (SQRJ2 == 0.0) return;
  const int n = ctl->NSTR1;
  const double* d = DEVIA;
  double A1[4] = {1.0, 1.0, 0.0, 1.0}, A2[4], A3[4];
  for (int i = 0; i < 4; ++i) A2[i] = d[i] / (2.0 * SQRJ2);
  A2[2] *= 2.0;
  A3[0] = d[1] * d[3] + J2 / 3.0, A3[1] = d[0] * d[3] + J2 / 3.0, A3[2] = -2.0 * d[2] * d[3];
  A3[3] = d[0] * d[1] - d[2] * d[2] + J2 / 3.0;
  double C1 = 0.0, C2 = 0.0, C3 = 0.0;
  plast::criterionCoefficients(KCRIT, PHI, SIGMX, J2, THETA, PROPV[0], PROPV[1], PROPV[2], PROPV[3], C1, C2,
                               C3);
  switch (KCRIT) {
    case 6:
      if (d[0] == 0.0 && d[1] == 0.0)
        C1 = 1.0;  // no in-plane deviator: take the tensile direction
      else
        C1 = std::abs(d[0]) > std::abs(d[1]) ? std::abs(d[0]) / d[0] : std::abs(d[1]) / d[1];
      A1[1] = A1[3] = 0.0;
      break;
    default:
      break;
  }
  ALENG = 0.0;
  for (int i = 0; i < n; ++i) {
    AVECT[i] = C1 * A1[i] + C2 * A2[i] + C3 * A3[i];
    // The yield value is divided by the temperature factor in every
    // analysis, so its gradient is too: the return lands on the surface.
    AVECT[i] /= law2d.TEMFAC;
    ALENG += AVECT[i] * AVECT[i];
  }
  if (mdl.NTINT(ctl->IMAT) == 3) {
    const double f = std::sqrt(ALENG * TWO3);
    for (int i = 0; i < n; ++i) AVECT[i] /= f;
  }
  if (metricBranch()) {
    double C[9], Ci[9], S[9], A[9], U[9];
    metric(FGRAD, C, Ci);
    deviatorTensor(d, S);
    mul3(C, S, A);
    mul3(A, C, U);
    const double f = 2.0 * SQ3 / (std::sqrt(2.0 * J2) * 2.8284271247461903);
    AVECT[0] = f * U[0], AVECT[1] = f * U[4], AVECT[2] = 2.0 * f * U[3], AVECT[3] = f * U[8];
  }
}

void NORMAL(double* V, double& P) {
  double n = 0.0;
  for (int i = 0; i < ctl->NSTR1; ++i) n += V[i] * V[i];
  n = std::sqrt(n);
  P = std::sqrt(P);
  if (n == 0.0) return;  // no direction to rescale
  for (int i = 0; i < ctl->NSTR1; ++i) V[i] = P * V[i] / n;
}

void PLPDXV_V2D(const double* VECTO, const double* DMATX, double* DXVEC, int N) {
  for (int i = 1; i <= N; ++i) {
    double s = 0.0;
    for (int j = 1; j <= N; ++j) s += m4(DMATX, i, j) * v4(VECTO, j);
    v4(DXVEC, i) = s;
  }
}

void PLFLOW_V2D(const double* VECTF, double& BETA, const double* DMATX, double AHARD, const double* VECTG,
                double* DVECT, double STRFAC) {
  PLPDXV_V2D(VECTF, DMATX, DVECT, ctl->NSTRE);
  if (ctl->NTYPE == 3) v4(DVECT, 4) = 0.0;
  double s = AHARD / STRFAC;
  for (int i = 1; i <= ctl->NSTRE; ++i) s += v4(VECTG, i) * v4(DVECT, i);
  // No gradient yet (a stress-free point) and no hardening: no plastic flow.
  BETA = s != 0.0 ? 1.0 / s : 0.0;
}

void CALCQ_V2D(const double* DERVECTF, const double* DMATX, double DLAMB, double* CQ) {
  double A[16] = {};
  for (int i = 0; i < 16; ++i) CQ[i] = 0.0;
  const int n = ctl->NSTRE;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      double s = 0.0;
      for (int k = 1; k <= n; ++k) s += m4(DMATX, j, k) * m4(DERVECTF, k, i);
      m4(A, j, i) = DLAMB * s;
    }
  for (int k = 1; k <= 4; ++k) m4(A, k, k) += 1.0;
  INGAUS_V2D(A, CQ, 4);
}

}  // namespace zelk
