/*
 * Gives the element routines their index maps, rotation matrix, composite property sums and small
 * matrix kernels. The property routines take their composite from ctl and their tables from mdl,
 * so both must be filled before a call. PROCOM_V and shareMean share one pass over layers and
 * components, while PROCOM reads the first layer only and weighs by property 35.
 */
#include "core/numerics/numeric_helpers.h"

#include <cmath>
#include <numbers>

#include "core/numerics/small_inverse.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/text.h"

namespace zelk {

// Read together with LF: component 5 gives 1 here and 3 there, the pair xz. Outside 1 to 6 both
// return 0, which is no valid 1-based index.
int KF(int I) {
  static constexpr int map[] = {0, 1, 2, 1, 3, 1, 2};
  return I >= 1 && I <= 6 ? map[I] : 0;
}

int LF(int I) {
  static constexpr int map[] = {0, 1, 2, 2, 3, 3, 3};
  return I >= 1 && I <= 6 ? map[I] : 0;
}

// R is the product of a turn PHI about z, THETA about x and PSI about z. With THETA 0 it reduces
// to one turn of PHI + PSI about z.
void CALRME(double PHI, double THETA, double PSI, rt::Array<double>& R) {
  const double k = std::numbers::pi;
  const double f = PHI * k / 180.0, t = THETA * k / 180.0, p = PSI * k / 180.0;
  const double cf = std::cos(f), sf = std::sin(f), ct = std::cos(t), st = std::sin(t), cp = std::cos(p),
               sp = std::sin(p);
  if (!R.allocated()) R.allocate(3, 3);
  R(1, 1) = cf * cp - sf * ct * sp;
  R(2, 1) = sf * cp + cf * ct * sp;
  R(3, 1) = st * sp;
  R(1, 2) = -cf * sp - sf * ct * cp;
  R(2, 2) = cf * ct * cp - sf * sp;
  R(3, 2) = st * cp;
  R(1, 3) = sf * st;
  R(2, 3) = -cf * st;
  R(3, 3) = ct;
}

int IEQFU(int I, int J) {
  if (ctl->NGAUY != 1) return J;
  // The order of the tests matters: NTYPE 1 or 2 decides before NINTE and NNODE are looked at.
  if (ctl->NTYPE == 1 || ctl->NTYPE == 2) return 1;
  if (ctl->NINTE == 4) return I == 3 ? 2 : 1;
  if (I == 1) return ctl->NNODE == 6 ? 3 : 1;
  if (I == 2) return 2;
  return 1;
}

int JEQFU(int J) { return ctl->NGAUX == 1 ? 1 : J; }

namespace {
// Property 33 counts only for materials whose law keeps it.
bool counts(int IPROP, int m) { return IPROP != 33 || mdl.NTINT(m) >= 3; }
}  // namespace

namespace {
// Sums over the layers and components of composite IMATC of share x
// property IPROP, and of the shares that count for it.
void shareSums(int IPROP, double& weighted, double& shares) {
  const int c = ctl->IMATC;
  const bool perLayer = mdl.NUCOMF.allocated();
  weighted = shares = 0.0;
  for (int l = 1; l <= mdl.NULAY(c); ++l) {
    int n = 0;
    // An "NT" layer has three components whatever NUCOMF holds; negativeDensityMaterial must count
    // the same way to visit the same materials.
    if (perLayer)
      n = rt::feq(mdl.TYLAY(c, l), "NT") ? 3 : mdl.NUCOMF(c, l);
    else
      n = mdl.NUCOM(c);
    double S = 0.0, W = 0.0;
    for (int k = 1; k <= n; ++k) {
      const int m = mdl.LCPRO(c, l, k);
      if (counts(IPROP, m)) S += mdl.PARTV(c, l, k) * mdl.PROPS(m, IPROP), W += mdl.PARTV(c, l, k);
    }
    weighted += S * mdl.PVLAY(c, l);
    shares += W * mdl.PVLAY(c, l);
  }
}
}  // namespace

void PROCOM_V(double& VALUE, int IPROP) {
  double shares = 0.0;
  shareSums(IPROP, VALUE, shares);
}

// With one full layer, shares 0.6 and 0.2 and values 10 and 20, PROCOM_V gives 10, while this
// divides by 0.8 and gives 12.5.
void shareMean(double& VALUE, int IPROP) {
  double shares = 0.0;
  shareSums(IPROP, VALUE, shares);
  VALUE = shares > 0.0 ? VALUE / shares : 0.0;
}

int negativeDensityMaterial() {
  const int c = ctl->IMATC;
  const bool perLayer = mdl.NUCOMF.allocated();
  for (int l = 1; l <= mdl.NULAY(c); ++l) {
    const int n = !perLayer ? mdl.NUCOM(c) : rt::feq(mdl.TYLAY(c, l), "NT") ? 3 : mdl.NUCOMF(c, l);
    for (int k = 1; k <= n; ++k)
      if (const int m = mdl.LCPRO(c, l, k); mdl.PROPS(m, 4) < 0.0) return m;
  }
  return 0;
}

void refuseNegativeDensity(int m, double rho, const std::string& use) {
  std::string name;
  // Index 0 is unused and the name table may be shorter than m, so the name is optional in the
  // message.
  if (m >= 1 && m < static_cast<int>(mdl.MATNAME.size())) name = std::string(rt::rtrim(mdl.MATNAME[m]));
  endRunWithErrorBlock(m, rho, " >>>> NEGATIVE DENSITY",
                       "material " + std::to_string(m) + (name.empty() ? "" : " (" + name + ")") +
                           ": slot 4, the density, is " + rt::gtext(rho, 6) + " (0 or more expected) " + use);
}

void PROCOM(double& VALUE, int IPROP) {
  const int c = ctl->IMATC;
  VALUE = 0.0;
  for (int k = 1; k <= ctl->NCOMP; ++k) {
    const int m = mdl.LCPRO(c, 1, k);
    if (counts(IPROP, m)) VALUE += mdl.PROPS(m, IPROP) * mdl.PROPS(m, 35);
  }
}

// Forms X times the transpose of Y, with X M x K and Y N x K. R must not overlap either, since
// they are still read while R is written.
void PROMAT(double* R, const double* X, const double* Y, int M, int N, int K) {
  if (M <= 0 || N <= 0) return;
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < M; ++i) {
      double s = 0.0;
      for (int k = 0; k < K; ++k) s += X[i + k * M] * Y[j + k * N];
      R[i + j * M] = s;
    }
}

void INGAUS_V3D(double* A, double* B, int N) {
  // Both limits are single-precision constants, widened.
  const double tiny = static_cast<double>(1.0E-30f);
  const int i = gaussJordanInverse(A, B, N, tiny, static_cast<double>(1.0E-15f));
  // A result of 0 or more is the row whose pivot failed, and that pivot is still in A for the
  // message.
  if (i >= 0) RUNEND_V3D(A[i + i * N], tiny, "  >>>> ERROR EN LA RUTINA DE INVERSION DE MATRICES");
}

}  // namespace zelk
