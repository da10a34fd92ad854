// A buckled fibre as a curved beam on the elastic foundation of its matrix:
// the integration constants, the apparent stiffness of the wavy fibre and
// the reduced fibre stress and tangent after buckling.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/mixing/fibre_foundation.h"
#include "plane2d/mixing/mixing2d.h"
#include "plane2d/state2d.h"
#include "runtime/format.h"
#include "runtime/stop.h"

namespace zelk {

namespace {
constexpr double PI = 3.141592653589793;
}

void BUCK_MESSAGE(const char* text, int width) {
  // The text is held padded to the field width, so it stands at the left.
  std::string t(text);
  t.resize(static_cast<size_t>(std::max(width, 0)), ' ');
  rt::write(72, "(2X,A" + std::to_string(width) + ")", {t});
  rt::write(72, "(4X,A6,I4,2X,A6,I4,2X,A6,I4)",
            {"IINCS:", ctl->IINCS, "IITER:", ctl->IITER, "IELEM:", ctl->IELEM});
}

void INTCON(double P, int MODE) {
  CubefVar& v = CUBEF_VAR;
  const double th = v.THETAL, al = v.ALPHA, be = v.BETA;
  const double a = v.EF * v.XI / (v.R * v.R), b = v.EF * v.XI / (v.R * v.R * v.R);
  if (al * th > 710.0) {
    rt::writeList(6, {" "});
    rt::writeList(6, {"FIBRE INITIAL MISALIGNMENTS ARE TOO LARGE"});
    rt::writeList(6, {"COMPUTE THE PROBLEM USING STRAIGHT FIBRE THEORY"});
    rt::writeList(6, {" "});
    rt::stop(1, "FIBRE INITIAL MISALIGNMENTS ARE TOO LARGE");
  }
  const double k = 2 * al * be / (al * al + be * be);
  auto J = [&](int code) { return INTEG(code, th) - INTEG(code, 0.0); };
  const double J1 = J(2120), J2 = J(1220);
  const double sh = std::sinh(al * th), ch = std::cosh(al * th), sb = std::sin(be * th),
               cb = std::cos(be * th);
  const double s = std::sin(th), c = std::cos(th);
  double M[9];  // by columns
  M[0] = -a, M[3] = 2 * a * al * be * sh * sb, M[6] = -2 * a * al * be * ch * cb;
  M[1] = c + th * s, M[4] = 1 - k * (al * J1 - be * J2), M[7] = k * (be * J1 + al * J2);
  if (MODE == 2) {
    const double J3 = J(2110), J4 = J(1210);
    M[2] = s - th * c, M[5] = -k * (al * J3 - be * J4), M[8] = k * (be * J3 + al * J4);
  } else {
    M[2] = v.R * v.K * c;
    M[5] = 2 * b * al * be * ((sh * c - al * ch * s) * sb - be * sh * cb * s);
    M[8] = 2 * b * al * be * ((al * sh * s - ch * c) * cb - be * ch * sb * s);
  }
  double rhs[3] = {0.0, 0.0, P};
  SOLSYS(M, rhs, 3);
  v.C0 = rhs[0], v.C1 = rhs[1], v.C2 = rhs[2];
  v.C1P = v.C1;
}

void CUBEF(double r, double A, double W, double EM, double XNUM, double EF, double& K, double* WORK,
           const double* STRAIN, double* PAIR, double& D) {
  CubefVar& v = CUBEF_VAR;
  const double R = (A * A + 0.25 * W * 0.25 * W) / (2 * A), th = std::asin(0.25 * W / R);
  const double I = 0.25 * PI * r * r * r * r, Af = PI * r * r;
  const double l = std::sqrt(R * R * R * R * EM / (EF * I) + 1.0);
  v.r = r, v.THETAL = th, v.s = XNUM, v.K = EM, v.EF = EF, v.XI = I, v.R = R;
  v.ALPHA = std::sqrt(0.5 * (l - 1.0)), v.BETA = std::sqrt(0.5 * (l + 1.0));
  const double P = -EF * STRAIN[0] * Af;
  INTCON(P, 1);
  PAIR[0] = HDIS(th);
  PAIR[1] = VDIS(0.0);
  const double D1 = PAIR[0] / (R * std::sin(th)), K1 = (-P / Af) / D1;
  const double u0 = -R * R * R * P * th / (2 * EF * I), D2 = u0 / (R * std::sin(th)), K2 = (-P / Af) / D2;
  if (K2 > K1) {
    // The matrix would stiffen the arc less than the free arc: take the free arc.
    BUCK_MESSAGE("Computing fibre stiffness without matrix", 40);
    K = K2, D = D2;
    const double c = std::cos(th), s = std::sin(th);
    PAIR[0] = u0;
    PAIR[1] = R * R * R * P / (EF * I) * ((0.5 + c) * s * s - c * c * (1 - c) - th * c * s);
    WORK[1] = WORK[2] = 0.0;
  } else {
    K = K1, D = D1;
    const double Gm = EM / ((1 + XNUM) * 2), cth = static_cast<double>(0.99999f) * th;
    WORK[1] = EM * WDIS(0.0) / (-4 * r);
    WORK[2] = Gm * ((HDIS(cth) - HDIS(th)) / ((std::cos(cth) - std::cos(th)) * R) +
                    (VDIS(cth) - VDIS(th)) / ((std::sin(th) - std::sin(cth)) * R));
  }
}

void PREV_CUBEF(double DM, double* FSTRAN, const double* RMAT3, double& RHO, double DF, double* WORK,
                double& A, double& W) {
  const int ic = ctl->IMATC, il = law2d.ILAYR;
  const int mat = mdl.LCPRO(ic, il, 1), fib = mdl.LCPRO(ic, il, 2);
  const double r = m2d.FIBUCK(ic, il, 1);
  const double Em = (1 - DM) * mdl.PROPS(mat, 1), num = mdl.PROPS(mat, 2);
  const double Efd = (1 - DF) * mdl.PROPS(fib, 1);
  ROTV_SP(FSTRAN, RMAT3, ctl->MSTRE, 1, 1);
  // The arc problem is linear in its load: without a strain along the fibre
  // the stiffness comes from a probe load and the shape does not move.
  double probe[6];
  std::copy(FSTRAN, FSTRAN + ctl->MSTRE, probe);
  if (probe[0] == 0.0) probe[0] = -1.0e-3;
  double K = 0.0, D = 0.0, pair[2];
  CUBEF(r, A, W, Em, num, Efd, K, WORK, probe, pair, D);
  const double Ef = mdl.PROPS(fib, 1);
  const double Es = 1.0 / (1.0 / K + 1.0 / Ef);
  // Share of the fibre strain taken by the arc's geometry over the solved one.
  const double s = Ef * FSTRAN[0] / (K + Ef) / D;
  pair[0] *= s, pair[1] *= s;
  for (int k = 0; k < 3; ++k) WORK[k] *= s;
  W += 4 * pair[0];
  A += pair[1];
  RHO = 1.0 - Es / Ef;
}

void HASBUCKLED(double PCR, double LAMBDA, double* LSTRES, const double* STRAT, const double* STRAN,
                const double* RMAT3, const double* CFIB, const double* CFIBI, double DM, double AF, double EF,
                double EM, double* CFIB_T, double& A, double& W, double& RHO, double DF, double* WORK) {
  (void)STRAN;
  const int N = ctl->MSTRE;
  double LSTRAT[4], LCFIB[16], LCFIBI[16], SPRE[4], EPRE[4], EPOST[4];
  std::copy(STRAT, STRAT + N, LSTRAT);
  std::copy(CFIB, CFIB + N * N, LCFIB);
  std::copy(CFIBI, CFIBI + N * N, LCFIBI);
  ROTV_SP(LSTRAT, RMAT3, N, 1, 1);
  ROTM_SP(LCFIB, RMAT3, N, 1);
  ROTM_SP(LCFIBI, RMAT3, N, 1);
  // Share of the stress carried when the fibre buckles, and its strain.
  const double kappa = PCR / AF / LSTRES[0];
  for (int i = 0; i < N; ++i) SPRE[i] = kappa * LSTRES[i];
  MVPROD(LCFIBI, SPRE, N, EPRE);
  for (int i = 0; i < N; ++i) EPOST[i] = LSTRAT[i] - EPRE[i];
  double unused = 0.0;
  NEWFIBSHAPE(LAMBDA, -EPRE[0], EM, EF, AF, A, W, unused);
  ROTV_SP(EPOST, RMAT3, N, 2, 1);
  PREV_CUBEF(DM, EPOST, RMAT3, RHO, DF, WORK, A, W);
  LSTRES[0] *= (1 - RHO);
  std::copy(LCFIB, LCFIB + N * N, CFIB_T);
  CFIB_T[0] = (1 - RHO) * LCFIB[0];
  RHO = -RHO;  // negative: the fibre has buckled
}

}  // namespace zelk
