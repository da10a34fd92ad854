// Return of a Lubliner-Oller point in its principal axes, where the fold
// (the largest principal stress changing sign) and the corner (the two
// largest equal) are held as faces of their own: there the gradient jumps,
// and the general return's passes cycle across them.
#include <algorithm>
#include <cmath>

#include "constitutive/plasticity/plasticity_detail.h"

namespace zelk::plast {

namespace {

// Solves A x = b (order n <= 6, column-major, b of nr columns) by partial
// pivoting: the constraint rows hold zeros on the diagonal.
bool solve(int n, double* A, double* b, int nr) {
  for (int k = 0; k < n; ++k) {
    int p = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(A[i + n * k]) > std::fabs(A[p + n * k])) p = i;
    if (!(std::fabs(A[p + n * k]) > 0.0)) return false;
    if (p != k) {
      for (int j = 0; j < n; ++j) std::swap(A[k + n * j], A[p + n * j]);
      for (int j = 0; j < nr; ++j) std::swap(b[k + n * j], b[p + n * j]);
    }
    for (int i = k + 1; i < n; ++i) {
      const double f = A[i + n * k] / A[k + n * k];
      if (f == 0.0) continue;
      for (int j = k; j < n; ++j) A[i + n * j] -= f * A[k + n * j];
      for (int j = 0; j < nr; ++j) b[i + n * j] -= f * b[k + n * j];
    }
  }
  for (int j = 0; j < nr; ++j)
    for (int k = n - 1; k >= 0; --k) {
      double v = b[k + n * j];
      for (int i = k + 1; i < n; ++i) v -= A[k + n * i] * b[i + n * j];
      b[k + n * j] = v / A[k + n * k];
    }
  return true;
}

// Where the returned stress lies: the face whose principal stress is the
// largest one (0, or 1 on the corner), the side of the fold (true beta),
// and the linear constraints held (fold s = 0, corner s0 = s1).
struct Mode {
  int face;
  bool tension;
  int ncon;
  double con[2][3];
};
const Mode kFaceT = {0, true, 0, {}}, kFaceC = {0, false, 0, {}}, kFold = {0, false, 1, {{1, 0, 0}}},
           kCornerT = {1, true, 1, {{1, -1, 0}}}, kCornerC = {1, false, 1, {{1, -1, 0}}},
           kFoldCorner = {1, false, 2, {{0, 1, 0}, {1, -1, 0}}};

}  // namespace

double foldValue(const FoldSurface& CRIT, const double* S) {
  const double p = (S[0] + S[1] + S[3]) / 3.0, a = S[0] - p, b = S[1] - p, c = S[3] - p;
  const double J2 = 0.5 * (a * a + b * b + c * c) + S[2] * S[2] + S[4] * S[4] + S[5] * S[5];
  const double J3 =
      a * (b * c - S[5] * S[5]) - S[2] * (S[2] * c - S[4] * S[5]) + S[4] * (S[2] * S[5] - b * S[4]);
  const double r = std::sqrt(J2);
  // Only the rounding of the sine is taken to the corner.
  double x = r * J2 != 0.0 ? -(3.0 * SQ3) * J3 / (2.0 * J2 * r) : 1.0;
  if (std::fabs(x) > 1.0 - 1.0e-12) x = x > 0.0 ? 1.0 : -1.0;
  const double smax = (2.0 / SQ3) * r * std::sin(std::asin(x) / 3.0 + 2.0 * PI / 3.0) + p;
  const double g = smax > 0.0 ? CRIT.beta : (smax < 0.0 ? CRIT.gamma : 0.0);
  return (3.0 * CRIT.alpha * p + SQ3 * r + g * smax) / (1.0 - CRIT.alpha);
}

bool foldReturn(int N, const double* TRIAL, double G, double K, const FoldSurface& CRIT,
                const FoldSurface& POT, double FSCALE, double THRESHOLD, double HARD, bool CONSISTENT,
                double* STRESS, double* PLASTIC, double* TANGENT, int* MODE) {
  double t[3], m[3][3];
  if (!principalAxes(N, TRIAL, t, m)) return false;
  const double L = K - 2.0 * G / 3.0;
  auto elastic = [&](const double* v, double* out) {
    const double tr = L * (v[0] + v[1] + v[2]);
    for (int i = 0; i < 3; ++i) out[i] = tr + 2.0 * G * v[i];
  };
  const double size = std::max(std::fabs(t[0]), std::fabs(t[2])) + THRESHOLD;
  const double tol = 1.0e-10 * size;

  // Newton on R = s - t + D (L np + sum nu c) = 0, f(s) = THRESHOLD + HARD L,
  // c . s = 0; J is left factored for the tangent.
  double s[3], lam, nu[2], J[36], Jc[36], np[3];
  auto attempt = [&](const Mode& md) {
    const int nu_ = 4 + md.ncon;
    const double gc = md.tension ? CRIT.beta : CRIT.gamma, gp = md.tension ? POT.beta : POT.gamma;
    std::copy(t, t + 3, s);
    lam = 0.0, nu[0] = nu[1] = 0.0;
    for (int it = 0; it < 40; ++it) {
      const double p = (s[0] + s[1] + s[2]) / 3.0, d[3] = {s[0] - p, s[1] - p, s[2] - p};
      const double q = std::sqrt(1.5 * (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
      if (!(q > 1.0e-12 * size)) return false;
      double nf[3], flow[3], Dflow[3], Dnp[3], Dc[2][3];
      for (int i = 0; i < 3; ++i) {
        const double e = i == md.face ? 1.0 : 0.0, dq = 1.5 * d[i] / q;
        np[i] = (POT.alpha + dq + gp * e) / (1.0 - POT.alpha);
        nf[i] = (CRIT.alpha + dq + gc * e) / (1.0 - CRIT.alpha) / FSCALE;
      }
      const double f = (CRIT.alpha * 3.0 * p + q + gc * s[md.face]) / (1.0 - CRIT.alpha) / FSCALE;
      for (int i = 0; i < 3; ++i) {
        flow[i] = lam * np[i];
        for (int c = 0; c < md.ncon; ++c) flow[i] += nu[c] * md.con[c][i];
      }
      elastic(flow, Dflow);
      elastic(np, Dnp);
      for (int c = 0; c < md.ncon; ++c) elastic(md.con[c], Dc[c]);
      double res[6], worst = 0.0;
      for (int i = 0; i < 3; ++i) res[i] = s[i] - t[i] + Dflow[i];
      res[3] = f - THRESHOLD - HARD * lam;
      for (int c = 0; c < md.ncon; ++c)
        res[4 + c] = md.con[c][0] * s[0] + md.con[c][1] * s[1] + md.con[c][2] * s[2];
      for (int i = 0; i < nu_; ++i) worst = std::max(worst, std::fabs(res[i]));
      // The potential's curvature: (1.5 P / q - 2.25 d d^T / q^3) / (1 - alpha).
      double Hp[9], DH[9];
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
          Hp[i + 3 * j] = (1.5 * ((i == j ? 1.0 : 0.0) - 1.0 / 3.0) / q - 2.25 * d[i] * d[j] / (q * q * q)) /
                          (1.0 - POT.alpha);
      for (int j = 0; j < 3; ++j) elastic(Hp + 3 * j, DH + 3 * j);
      for (double* A : {J, Jc}) {
        const double w = A == J || CONSISTENT ? lam : 0.0;
        std::fill(A, A + nu_ * nu_, 0.0);
        for (int j = 0; j < 3; ++j)
          for (int i = 0; i < 3; ++i) A[i + nu_ * j] = (i == j ? 1.0 : 0.0) + w * DH[i + 3 * j];
        for (int i = 0; i < 3; ++i) {
          A[i + nu_ * 3] = Dnp[i];
          A[3 + nu_ * i] = nf[i];
          for (int c = 0; c < md.ncon; ++c)
            A[i + nu_ * (4 + c)] = Dc[c][i], A[4 + c + nu_ * i] = md.con[c][i];
        }
        A[3 + nu_ * 3] = -HARD;
      }
      if (worst <= 1.0e-12 * size) return true;
      double dx[6];
      for (int i = 0; i < nu_; ++i) dx[i] = -res[i];
      double W[36];
      std::copy(J, J + nu_ * nu_, W);
      if (!solve(nu_, W, dx, 1)) return false;
      for (int i = 0; i < 3; ++i) s[i] += dx[i];
      lam += dx[3];
      for (int c = 0; c < md.ncon; ++c) nu[c] += dx[4 + c];
      // A mode that does not hold can send the passes off: stop before the
      // numbers overflow.
      if (!(std::fabs(s[0]) + std::fabs(s[1]) + std::fabs(s[2]) < 1.0e6 * size)) return false;
    }
    return false;
  };
  // The answer must lie where its mode says, with multipliers in the normal
  // cone there: on the fold the flow mixes the potential's beta and gamma,
  // on the corner the two largest stresses' gradients.
  auto holds = [&](const Mode& md) {
    const double k = lam / (1.0 - POT.alpha), ktol = 1.0e-9 * (k * std::max(POT.beta, 1.0) + 1.0e-300);
    if (lam < -1.0e-12 * size / G) return false;
    auto within = [&](double v, double a, double b) {
      return v >= std::min(a, b) - ktol && v <= std::max(a, b) + ktol;
    };
    const double top = md.face == 0 ? s[0] : s[1], rest = md.face == 0 ? std::max(s[1], s[2]) : s[2];
    if (top < rest - tol) return false;
    if (md.ncon == 0) return md.tension ? top >= -tol : top <= tol;
    if (md.ncon == 2)
      return s[2] <= tol && nu[1] >= -ktol && within(nu[0], 0.0, k * (POT.beta - POT.gamma)) &&
             nu[0] - nu[1] + k * POT.gamma >= -ktol;
    if (md.face == 0) return within(nu[0], 0.0, k * (POT.beta - POT.gamma));
    const double g = md.tension ? POT.beta : POT.gamma;
    return (md.tension ? top >= -tol : top <= tol) && within(nu[0], 0.0, k * g);
  };
  const bool up = t[0] > 0.0, upCorner = t[0] + t[1] > 0.0;
  const Mode* order[6] = {up ? &kFaceT : &kFaceC,           up ? &kFaceC : &kFaceT,           &kFold,
                          upCorner ? &kCornerT : &kCornerC, upCorner ? &kCornerC : &kCornerT, &kFoldCorner};
  int which = -1;
  for (int k = 0; k < 6 && which < 0; ++k)
    if (attempt(*order[k]) && holds(*order[k])) which = k;
  if (which < 0) return false;
  const Mode& md = *order[which];
  const int nu_ = 4 + md.ncon;
  if (MODE) *MODE = md.ncon == 0 ? 0 : (md.ncon == 2 ? 3 : (md.face == 0 ? 1 : 2));

  double ep[3];
  for (int i = 0; i < 3; ++i) {
    ep[i] = lam * np[i];
    for (int c = 0; c < md.ncon; ++c) ep[i] += nu[c] * md.con[c][i];
  }
  // ds = (J^-1)_ss D de. A held fold or corner has no stiffness across it:
  // a millionth of 2G there, and only there, keeps a pivot for a body whose
  // points all sit on it (the uniaxial bar), and Newton its rate.
  double X[18] = {};
  for (int j = 0; j < 3; ++j) {
    double e[3] = {}, De[3];
    e[j] = 1.0;
    elastic(e, De);
    for (int i = 0; i < 3; ++i) X[i + nu_ * j] = De[i];
  }
  if (!solve(nu_, Jc, X, 3)) return false;
  double T[3][3], spin[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      T[i][j] = X[i + nu_ * j];
      for (int c = 0; c < md.ncon; ++c) {
        const double* v = md.con[c];
        T[i][j] += 2.0e-6 * G * v[i] * v[j] / (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      }
    }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      if (i == j) continue;
      const double d = t[i] - t[j];
      if (!CONSISTENT)
        spin[i][j] = 2.0 * G;
      else if (std::fabs(d) > 1.0e-9 * size)
        spin[i][j] = 2.0 * G * (s[i] - s[j]) / d;
      else
        spin[i][j] = 0.5 * (T[i][i] - T[i][j] + T[j][j] - T[j][i]);
    }
  principalToVoigt(N, m, s, ep, T, spin, STRESS, PLASTIC, TANGENT);
  return true;
}

}  // namespace zelk::plast
