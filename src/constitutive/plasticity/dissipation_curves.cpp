// Hardening-softening curves whose variable is the normalised plastic
// dissipation (0 at the start, 1 once the curve's energy is spent), with the
// searches of the tabulated curve.
#include <algorithm>
#include <cmath>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/plasticity/plasticity.h"
#include "runtime/format.h"

namespace zelk {

namespace {

// Evaluates yield stress and its derivative with respect to the dissipation CAPAP for six curve
// shapes. PLCURV picks the shape by NINDI, checks the peak data of shapes 3 and 4, and passes the
// rest on to the PLEQF routines. Shapes 1 to 5 are closed formulas; PLEQF6 must invert an area for
// the strain, and in its tail solve for the stress. It tries Newton first (LOOKFOREP, LOOKFORS),
// and on failure takes a false-position estimate (GETCLOSER, GETCLOSES) as the start of a second
// Newton run. No state is kept between calls.
constexpr double TOL12_F = 9.999999960041972e-13;  // 1e-12 held in single precision
constexpr char LOW_ENERGY[] = " >>>>  ERROR !!! -- Fracture energy too low. Reduce element size";

// Polynomial of the tabulated curve, its derivative and its integral from 0.
double poly(const double* c, double x) {
  double v = 0.0;
  for (int k = 6; k >= 0; --k) v = v * x + c[k];
  return v;
}
double polyDer(const double* c, double x) {
  double v = 0.0;
  for (int k = 6; k >= 1; --k) v = v * x + k * c[k];
  return v;
}
double polyInt(const double* c, double x) {
  // Each coefficient is divided by its new power and the last product supplies the missing x: for
  // 2 + 3x at x = 2, (1.5 * 2 + 2) * 2 = 10.
  double v = 0.0;
  for (int k = 6; k >= 0; --k) v = v * x + c[k] / (k + 1);
  return v * x;
}

// Tail equation of the tabulated curve and its derivative in the stress x.
struct Tail {
  int n;
  double P1, G, eta, Q;
  double nm1() const { return static_cast<double>(static_cast<float>(n) - 1.0f); }
  // Rounded to single precision, so n = 4 gives about 1.33333337. F and dF share this ratio, which
  // keeps the derivative matched to the function.
  double ratio() const { return static_cast<double>(static_cast<float>(n) / (static_cast<float>(n) - 1.0f)); }
  double base(double x) const { return (Q - x) / (nm1() * eta * P1); }
  double F(double x) const { return G * eta * std::pow(base(x), n) + ratio() * x - Q / nm1(); }
  double dF(double x) const { return ratio() * (1.0 - std::pow(base(x), nm1()) * G / P1); }
};

// False position for R on [a, b], at most 20 steps, stopping once |R| < tol.
template <class Fn>
double falsePosition(const Fn& R, double a, double b, double tol) {
  double Ra = R(a), Rb = R(b), x = a;
  for (int it = 0; it < 20; ++it) {
    if (Rb == Ra) break;
    // The ends must have residuals of opposite sign for x to fall between them: -1 at 0 and 3 at 4
    // give x = 1. The result may be unconverged after 20 steps; callers use it only as a starting
    // point.
    x = a + (b - a) * std::fabs(Ra) / std::fabs(Rb - Ra);
    const double Rx = R(x);
    if (std::fabs(Rx) < tol) break;
    if (Ra * Rx < 0.0) {
      b = x;
      Rb = Rx;
    } else {
      a = x;
      Ra = Rx;
    }
  }
  return x;
}

// First segment of the diagram curves: linear from (0, s0) to (eps1, s1) in
// plastic strain, of area h, as a function of the dissipation.
void firstSegment(double k, double g, double h, double s0, double s1, double& V, double& H) {
  // Stress squared grows linearly with the work done. With s0 = 10, s1 = 20, h = 3 and g = 30, B
  // is 3000, and at k = h / g = 0.1 V reaches sqrt(400) = 20, the start of the next segment.
  const double B = (g / h) * (s1 * s1 - s0 * s0);
  V = std::sqrt(s0 * s0 + k * B);
  H = B / (2.0 * V);
}

}  // namespace

void PLCURV(double CAPAP, double GE, double SIGM0, int NINDI, int NHVAR, const double* HARD_VARIABLES,
            double& VALUE, double& SLOPE) {
  const double* hv = HARD_VARIABLES;
  switch (NINDI) {
    case 1:
      // The shape routines return SLOPE before VALUE, the reverse of this function's own order.
      PLEQF1(CAPAP, SIGM0, hv[2], static_cast<int>(hv[3]), GE, SLOPE, VALUE);
      break;
    case 2:
      PLEQF2(CAPAP, SIGM0, SLOPE, VALUE);
      break;
    case 3:
    case 4:
      // Both curves peak at the dissipation hv[0] inside (0, 1), the first one
      // rising to hv[1] from SIGM0: other data divide by zero or take a root of
      // a negative number.
      if (!(hv[0] > 0.0 && hv[0] < 1.0))
        ENDSERROR("PEAK PLASTIC DISSIPATION OUTSIDE 0..1, ERROR IN PLCURV", hv[0], 0.0);
      if (NINDI == 3 && !(hv[1] > 0.0 && hv[1] >= SIGM0))
        ENDSERROR("PEAK YIELD STRESS BELOW THE INITIAL ONE, ERROR IN PLCURV", hv[1], SIGM0);
      if (NINDI == 3)
        PLEQF3(CAPAP, SIGM0, hv[1], hv[0], SLOPE, VALUE);
      else
        PLEQF4(CAPAP, SIGM0, hv[1], hv[0], SLOPE, VALUE);
      break;
    case 5:
      PLEQF5(CAPAP, GE, SIGM0, hv, SLOPE, VALUE);
      break;
    case 6:
      PLEQF6(CAPAP, GE, SIGM0, hv, SLOPE, VALUE);
      break;
    default:
      ENDSERROR("NINDI MUST HAVE VALUES FROM 1 TO 5, ERROR IN PLCURV", 0.0, 0.0);
  }
}

void PLEQF1(double CAPAP, double SIGM0, double SLOPI, int KSWIT, double GE, double& SLOPE, double& VALUE) {
  if (CAPAP <= 1.0 && GE > 0.0) {
    // Slope of the straight stress-strain line whose triangle has area GE. For SIGM0 = 10 and GE =
    // 5 it is -10, and at CAPAP = 0.75 the stress is sqrt(100 - 75) = 5.
    double b = -SIGM0 * SIGM0 / (2.0 * GE);
    if (KSWIT != 0) {
      // A steeper imposed slope would make the radicand below negative before CAPAP reaches 1.
      if (SLOPI < b) ENDSERROR(" >>>>  ERROR !!! -- pend. impuesta debe ser > ", b, 0.0);
      b = SLOPI;
    }
    const double c = std::sqrt(SIGM0 * SIGM0 + 2.0 * b * CAPAP * GE);
    VALUE = c;
    SLOPE = b * GE / c;
  } else {
    SLOPE = 0.0;
    VALUE = 1e-11;
  }
}

void PLEQF2(double CAPAP, double SIGM0, double& SLOPE, double& VALUE) {
  if (CAPAP <= 1.0) {
    // Linear in dissipation, hence exponential in plastic strain, since the dissipation rate is
    // itself proportional to the stress.
    VALUE = (1.0 - CAPAP) * SIGM0;
    SLOPE = -SIGM0;
  } else {
    SLOPE = 0.0;
    VALUE = 1e-11;
  }
}

void PLEQF3(double CAPAP, double SIGM0, double SIGPK, double KAPPK, double& SLOPE, double& VALUE) {
  if (CAPAP > 1.0) {
    SLOPE = 0.0;
    VALUE = -1e-11;
    return;
  }
  const double k = CAPAP;
  const double a = std::sqrt(1.0 - SIGM0 / SIGPK);
  // d is chosen so that B equals 1 at KAPPK, where the value is SIGPK and the slope zero. B starts
  // at (1 - a)^2, which returns SIGM0, and ends at 4, which returns zero.
  const double d =
      std::exp(std::log((1.0 - (1.0 - a) * (1.0 - a)) / ((3.0 - a) * (1.0 + a) * KAPPK)) / (1.0 - KAPPK));
  const double dk = std::pow(d, 1.0 - k);
  const double B = (1.0 - a) * (1.0 - a) + (3.0 - a) * (1.0 + a) * k * dk;
  VALUE = SIGPK * (2.0 * std::sqrt(B) - B);
  SLOPE = SIGPK * (1.0 / std::sqrt(B) - 1.0) * (3.0 - a) * (1.0 + a) * dk * (1.0 - k * std::log(d));
}

void PLEQF4(double CAPAP, double SIGM0, double SIGPK, double KAPPK, double& SLOPE, double& VALUE) {
  const double k = CAPAP, kp = KAPPK;
  if (k > 1.0) {
    SLOPE = 0.0;
    VALUE = -1e-11;
  } else if (k <= kp) {
    // Parabola with its vertex at the peak: SIGM0 = 10, SIGPK = 20 and kp = 0.2 give c = -250 and
    // a value of 17.5 at k = 0.1. The cubic beyond starts and ends with zero slope.
    const double c = (SIGM0 - SIGPK) / (kp * kp);
    VALUE = SIGPK + c * (k - kp) * (k - kp);
    SLOPE = 2.0 * c * (k - kp);
  } else {
    const double t = (k - kp) / (1.0 - kp);
    VALUE = SIGPK * (1.0 - 3.0 * t * t + 2.0 * t * t * t);
    SLOPE =
        SIGPK * (6.0 * (k - kp) * (k - kp) / std::pow(1.0 - kp, 3) - 6.0 * (k - kp) / std::pow(1.0 - kp, 2));
  }
}

void PLEQF5(double CAPAP, double GE, double SIGM0, const double* HARD_VARIABLES, double& SLOPE,
            double& VALUE) {
  const double e1 = HARD_VARIABLES[0], s1 = HARD_VARIABLES[1], e2 = HARD_VARIABLES[2], s2 = HARD_VARIABLES[3];
  const double g = GE, k = CAPAP, s0 = SIGM0;
  const double h = (s0 + s1) / 2.0 * e1;
  const double f = (s1 + 2.0 * s2) * (e2 - e1) / 3.0;
  // Energy left for the tail once the linear part h and the parabola f are paid. With s0, s1, s2 =
  // 10, 20, 30, e1 = 0.01, e2 = 0.04 and g = 2, h is 0.15, f is 0.8 and m is 1.05, so the segments
  // change at t = 0.075 and fp = 0.475.
  const double m = g - h - f;
  if (m < 0.0) ENDSERROR(LOW_ENERGY, m, 0.0);
  const double t = h / g, fp = f / g + t;
  if (k < t) {
    firstSegment(k, g, h, s0, s1, VALUE, SLOPE);
  } else if (k <= fp) {
    const double C = (s2 - s1) / (2.0 * s2 * s2 * s2);
    const double E = 3.0 * g / (e2 - e1);
    const double G = (s1 + 2.0 * s2) - (k - t) * E;
    const double I = std::acos(1.0 - C * G * G);
    VALUE = s2 * (2.0 * std::cos(I / 3.0) - 1.0);
    // Exact derivative of the value: d(2 cos(I/3))/dI carries 2/3 and dI/dkappa 2.
    const double root = std::sqrt(2.0 * C - C * C * G * G);
    SLOPE = root > 0.0 ? 4.0 / 3.0 * s2 * std::sin(I / 3.0) * C * E / root : 0.0;
  } else {
    const double w = 1.5 * s2 / m;
    // q runs from 1 at fp to 2 at k = 1, taking the stress from s2 to zero.
    const double q = std::sqrt(2.0 * (k - fp) * w * g / s2 + 1.0);
    VALUE = s2 * q * (2.0 - q);
    SLOPE = 2.0 * w * g * (1.0 / q - 1.0);
  }
}

void PLEQF6(double CAPAP, double GE, double SIGM0, const double* HARD_VARIABLES, double& SLOPE,
            double& VALUE) {
  const double e1 = HARD_VARIABLES[0], s1 = HARD_VARIABLES[1], e2 = HARD_VARIABLES[2],
               eta = HARD_VARIABLES[3];
  const double* C = HARD_VARIABLES + 4;
  const double g = GE, k = CAPAP, s0 = SIGM0;
  const double T = (s0 + s1) / 2.0 * e1;
  const double A1 = polyInt(C, e1), Ap = polyInt(C, e2) - A1;
  const double m = g - T - Ap;
  if (m < 0.0) {
    rt::writeList(6, {LOW_ENERGY});
    ENDSERROR(LOW_ENERGY, m, 0.0);
  }
  const double t = T / g, fp = Ap / g + t;
  if (k < t) {
    firstSegment(k, g, T, s0, s1, VALUE, SLOPE);
  } else if (k <= fp) {
    // Start Newton from the end nearer in dissipation: t = 0.1, fp = 0.5 and k = 0.2 choose e1.
    const double start = (fp - k) > (k - t) ? e1 : e2;
    double eps = start;
    int fail = 0;
    LOOKFOREP(k - t, g, C, A1, start, eps, fail);
    if (fail == 1) {
      double start2 = start;
      GETCLOSER(k - t, g, C, A1, e1, e2, start2);
      LOOKFOREP(k - t, g, C, A1, start2, eps, fail);
    }
    VALUE = poly(C, eps);
    // Chain rule: a strain step costs VALUE / g of dissipation, so the strain slope is multiplied
    // by g / VALUE.
    SLOPE = g * polyDer(C, eps) / VALUE;
  } else {
    const double D = polyDer(C, e2);
    const double K = -4.0 * m * D / (eta * eta);
    int n = 2;
    // A steep descent at e2 needs a higher exponent to keep the root in N real. K = 6 gives n = 5,
    // where (n + 1)^2 = 36 exceeds K n = 30.
    if (K > 4.0) n = std::max(2, static_cast<int>(std::ceil(0.5 * (K - 2.0 + std::sqrt(K * (K - 2.0))))));
    const double N =
        ((n + 1) * eta + std::sqrt(std::pow((n + 1) * eta, 2) + 4.0 * m * D * n)) / (2.0 * n * m);
    const double G = (D + eta * N) / (eta * N * (n - 1));
    const double P1 = 1.0 + G;
    // At k = fp the tail equation has the root eta, joining the polynomial part; N makes Q vanish
    // at k = 1, where the stress is zero.
    const double Q = (P1 * n - G) * eta - (k - fp) * g * N * n;
    double V;
    if (n == 2) {
      V = Q - (P1 / G) * (eta * P1 - std::sqrt(std::pow(eta * P1, 2) - G * eta * Q));
    } else {
      int fail = 0;
      LOOKFORS(n, P1, G, eta, Q, eta, V, 30, fail);
      if (fail == 1) {
        double start2 = eta;
        GETCLOSES(n, P1, G, eta, Q, start2);
        LOOKFORS(n, P1, G, eta, Q, start2, V, 1500, fail);
      }
    }
    VALUE = V;
    SLOPE = g * N * (std::pow((Q - V) / (eta * P1 * (n - 1)), n) * eta * G * (n - 1) / V - 1.0);
  }
}

void LOOKFOREP(double XDISS, double GE, const double* COEFS, double AREA1, double EPS0, double& EPSP,
               int& IFAIL) {
  // polyInt integrates from zero strain, so the area up to the first segment's end is added to the
  // target.
  const double target = XDISS * GE + AREA1, tol = TOL12_F * target;
  auto R = [&](double e) { return target - polyInt(COEFS, e); };
  double e = EPS0;
  IFAIL = 0;
  if (std::fabs(R(e)) > tol) {
    IFAIL = 1;
    for (int it = 0; it < 30; ++it) {
      // The residual's derivative is minus the polynomial, hence the plus sign. EPSP receives the
      // last iterate even when IFAIL stays 1.
      e = e + R(e) / poly(COEFS, e);
      if (std::fabs(R(e)) <= tol) {
        IFAIL = 0;
        break;
      }
    }
  }
  EPSP = e;
}

void GETCLOSER(double XDISS, double GE, const double* COEFS, double AREA1, double EPSA, double EPSB,
               double& EPSP) {
  const double target = XDISS * GE + AREA1;
  // Within the polynomial segment the residual is at least zero at EPSA and at most zero at EPSB,
  // the bracket that false position needs.
  EPSP = falsePosition([&](double e) { return target - polyInt(COEFS, e); }, EPSA, EPSB, TOL12_F * target);
}

void LOOKFORS(int NEXPO, double PONE, double GTAIL, double ETA, double QTAIL, double SIGS0, double& SIGS,
              int MAXIT, int& IFAIL) {
  const Tail tl{NEXPO, PONE, GTAIL, ETA, QTAIL};
  const double tol = std::min(TOL12_F * ETA, 1e-12);
  double x = SIGS0;
  if (std::fabs(tl.F(x)) <= tol) {
    IFAIL = 0;
    SIGS = x;
    return;
  }
  for (int it = 0;; ++it) {
    // The test comes before the step, so MAXIT = 30 allows 31 Newton steps.
    if (it > MAXIT) {
      IFAIL = 1;
      SIGS = x;
      return;
    }
    const double xn = x - tl.F(x) / tl.dF(x);
    if (std::fabs(xn - x) / std::fabs(xn) < TOL12_F || std::fabs(tl.F(xn)) <= tol) {
      IFAIL = 0;
      SIGS = xn;
      return;
    }
    x = xn;
  }
}

void GETCLOSES(int NEXPO, double PONE, double GTAIL, double ETA, double QTAIL, double& SIGS) {
  const Tail tl{NEXPO, PONE, GTAIL, ETA, QTAIL};
  // Stress in the tail lies between ETA and zero, so these two values serve as the ends.
  SIGS = falsePosition([&](double x) { return tl.F(x); }, ETA, 0.0, TOL12_F);
}

}  // namespace zelk
