// Neo-Hookean law 22 and Ogden law 17 (hybrid elements), in the total or the
// updated Lagrangian formulation. In the updated one the law returns the
// Kirchhoff stress and the spatial tangent of the Kirchhoff stress; the
// component driver pulls both back with F^-1 and no factor J, so the spatial
// tangent carries no 1/J either: its pull-back is then dS/dE of the stress
// the driver hands on.
#include <cmath>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/laws/laws.h"
#include "constitutive/laws/stretch_kinematics.h"
#include "core/numerics/small_matrix.h"

namespace zelk {

using hyper::delta;

namespace {

// The laws call this without a return after it and would go on with unset tensors if it came back,
// so ENDSERROR must not return.
[[noreturn]] void lawStop(const char* text) { ENDSERROR(text, cmod->IELEM, cmod->IGAUS); }

// Second Piola-Kirchhoff stress of the Ogden law from C, with J held by
// the caller and the pressure p fixed.
void ogdenPK2(const double* C, double J, double p, const double* MU, const double* AL, double* S) {
  // V goes in as C and is read afterwards as the eigenvectors, column a belonging to W[a]. The
  // inverse works on a separate copy, A.
  double V[9], W[3], CI[9] = {}, work[9], A[9];
  for (int i = 0; i < 9; ++i) V[i] = A[i] = C[i];
  SYMEIG3(V, W);
  INVERT3D(3, A, CI, work);
  // Same rounded exponent as in OGDENIZQ, so the differenced stress and the stress returned there
  // use the same modified stretches.
  const double Jm13 = std::pow(J, -0.3333333432674408);
  double T[9];
  for (int i = 0; i < 9; ++i) T[i] = -p * J * CI[i];
  for (int r = 0; r < 3; ++r) {
    double pw[3], sum = 0.0;
    for (int a = 0; a < 3; ++a) sum += pw[a] = std::pow(Jm13 * std::sqrt(W[a]), AL[r]);
    for (int a = 0; a < 3; ++a) {
      const double beta = MU[r] * (pw[a] - sum / 3.0) / W[a];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) T[i + 3 * j] += beta * V[i + 3 * a] * V[j + 3 * a];
    }
  }
  hyper::tensorToVoigt(T, S);
}

// Tangent where stretches coincide, where the spectral form loses the
// derivative of the eigenprojections (at F = I the whole shear stiffness):
// central difference of the stress, an isotropic and so smooth function of
// C, pushed forward with F for the updated formulation.
void coincidentStretchTangent(double* FGRAD, double J, double p, const double* MU, const double* AL, bool ul,
                              double* DMATP) {
  double C[9], detC = 0.0, CMAT[36];
  hyper::rightCauchyGreen(FGRAD, C);
  DETERM3D(C, 3, detC);
  const double h = 1e-6;
  for (int q = 0; q < 6; ++q) {
    double Sp[6], Sm[6];
    for (int sgn : {1, -1}) {
      double Cq[9];
      for (int i = 0; i < 9; ++i) Cq[i] = C[i];
      // dC = 2 dE for a unit strain q (engineering shear).
      const int k = hyper::KF[q], l = hyper::LF[q];
      // A normal strain h changes one diagonal entry of C by 2h. An engineering shear h is a
      // tensor shear h / 2, so each of the two symmetric entries changes by h. At F = I, q = 0
      // gives C(0, 0) = 1.000002 and 0.999998.
      if (k == l)
        Cq[k + 3 * k] += sgn * 2.0 * h;
      else {
        Cq[k + 3 * l] += sgn * h;
        Cq[l + 3 * k] += sgn * h;
      }
      double d = 0.0;
      DETERM3D(Cq, 3, d);
      // J has to follow the perturbed C, otherwise the volumetric part of the stiffness is lost.
      // Scaling the caller's J by the root of the determinant ratio does this and returns exactly
      // J for no perturbation; p stays fixed, as in the closed tangent.
      ogdenPK2(Cq, J * std::sqrt(d / detC), p, MU, AL, sgn > 0 ? Sp : Sm);
    }
    for (int i = 0; i < 6; ++i) CMAT[i + 6 * q] = (Sp[i] - Sm[i]) / (2.0 * h);
  }
  if (ul) PFB_C(CMAT, FGRAD, 1);
  // CMAT is column-major while DMATP is filled row by row, hence the swapped strides.
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) DMATP[i * 6 + j] = CMAT[i + 6 * j];
}

}  // namespace

// Compressible neo-Hookean law: the stress grows with mu times the distance of b (or C^-1) from
// the identity and with lam ln J. It is zero at F = I, where the tangent reduces to linear
// isotropic elasticity. ln J needs a positive determinant.
void ECUAK(double* FGRAD, double& DETF, double* STRAT, double* SGTOT, double* DMATP, double& IELAS) {
  const ConstMod& c = *cmod;
  if (c.NTYPEL != 6 || c.LARGE == 0) lawStop(">>DETENIDO EN -ECUAK- Requiere grandes def 3D");
  const int m = c.NUMAT;
  const double E = c.MATPROPS(1, m), nu = c.MATPROPS(2, m);
  // Lamé constants from E and nu: E = 200 and nu = 0.25 give lam = 50 / (1.25 * 0.5) = 80 and mu =
  // 200 / 2.5 = 80. nu = 0.5 makes the divisor zero, so this law needs a compressible material.
  const double lam = E * nu / ((1.0 + nu) * (1.0 - nu - nu));
  const double mu = E / ((nu + 1.0) * 2.0);
  const bool perturbed = c.NMATX_M(m) == 3;
  double T[9];
  if (c.NLARG == 2) {
    if (perturbed) lawStop(">>MATRIZ TANGENTE POR PERT. NO IMPLEMENTADA EN NEOHOOKE CON U.L.");
    double b[9];
    hyper::leftCauchyGreen(FGRAD, b);
    const double lnJ = std::log(DETF);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) T[i + 3 * j] = mu * (b[i + 3 * j] - delta(i, j)) + lam * lnJ * delta(i, j);
    // Shear factor of the tangent: the lam ln J part of the stress also acts on the symmetrised
    // identity, with opposite sign. It equals mu at J = 1 and falls as the volume grows.
    const double g = mu - lam * lnJ;
    hyper::storeTangent(
        [&](int i, int j, int k, int l) {
          return lam * delta(i, j) * delta(k, l) +
                 g * (delta(i, k) * delta(j, l) + delta(i, l) * delta(j, k));
        },
        DMATP);
  } else if (c.NLARG == 1) {
    double C[9], CI[9] = {}, work[9];
    double J = DETF;
    if (perturbed) {
      // The perturbation tangent changes the strain vector, not F.
      C[0] = 1.0 + 2.0 * STRAT[0];
      // The vector order is xx, yy, xy, zz, xz, yz, so zz sits at index 3. Shears are engineering
      // values, already twice the tensor strain, and enter C without a factor 2.
      C[4] = 1.0 + 2.0 * STRAT[1];
      C[8] = 1.0 + 2.0 * STRAT[3];
      C[3] = C[1] = STRAT[2];
      C[6] = C[2] = STRAT[4];
      C[7] = C[5] = STRAT[5];
      double detC = 0.0;
      DETERM3D(C, 3, detC);
      J = std::sqrt(detC);
    } else {
      hyper::rightCauchyGreen(FGRAD, C);
    }
    INVERT3D(3, C, CI, work);
    const double lnJ = std::log(J);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        T[i + 3 * j] = mu * (delta(i, j) - CI[i + 3 * j]) + lam * lnJ * CI[i + 3 * j];
    // In perturbation mode only the stress is returned and DMATP keeps what the caller had in it.
    if (!perturbed) {
      const double g = mu - lam * lnJ;
      auto ci = [&](int i, int j) { return CI[i + 3 * j]; };
      hyper::storeTangent(
          [&](int i, int j, int k, int l) {
            return lam * ci(i, j) * ci(k, l) + g * (ci(i, k) * ci(j, l) + ci(i, l) * ci(j, k));
          },
          DMATP);
    }
  } else {
    lawStop("  >>>> DETENIDO EN -ECUAK- (NLARG INCORRECTO)");
  }
  hyper::tensorToVoigt(T, SGTOT);
  IELAS = 0.0;
}

// Ogden law with the pressure given from outside. One spectral decomposition feeds both stress and
// tangent; the closed tangent is written first and then replaced as a whole if stretches nearly
// coincide. Perturbation mode is refused in both formulations, so F alone describes the
// deformation.
void OGDENIZQ(double* FGRAD, double& DETF, double* SGTOT, double* DMATP, double& IELAS) {
  const ConstMod& c = *cmod;
  if (c.NTYPEL != 8 || c.LARGE == 0) lawStop(">>DETENIDO EN -OGDENizq- Requiere grandes def 3D-HIBRIDOS");
  const int m = c.NUMAT;
  double MU[3], AL[3];
  for (int r = 0; r < 3; ++r) {
    MU[r] = c.MATPROPS(81 + r, m);
    AL[r] = c.MATPROPS(84 + r, m);
  }
  if (c.NLARG != 1 && c.NLARG != 2) lawStop("  >>>> DETENIDO EN -OGDENizq- (NLARG INCORRECTO) ");
  const bool ul = c.NLARG == 2;
  if (c.NMATX_M(m) == 3)
    lawStop(ul ? ">>MATRIZ TANGENTE POR PERT. NO IMPLEMENTADA EN OGDEN CON U.L."
               : ">>MATRIZ TANGENTE POR PERT. NO IMPLEMENTADA CON ELEM.H\xCD"
                 "BRIDOS");

  // Holds b in the updated and C in the total formulation. Both have the squared stretches as
  // eigenvalues, so BETA, GAMA and DA below serve either case; only the eigenvectors differ,
  // spatial or material.
  double BSTRE[9];
  if (ul)
    hyper::leftCauchyGreen(FGRAD, BSTRE);
  else
    hyper::rightCauchyGreen(FGRAD, BSTRE);
  const double I1 = BSTRE[0] + BSTRE[4] + BSTRE[8];
  double I3 = 0.0;
  DETERM3D(BSTRE, 3, I3);
  double V[9], W[3];
  for (int i = 0; i < 9; ++i) V[i] = BSTRE[i];
  if (SYMEIG3(V, W) != 0) lawStop(">>DETENIDO EN -OGDENizq- FALLO EN VALORES PROPIOS");

  // The pressure is read from PRESEL, not computed from J, and enters as -p J, so positive p is
  // compression. The tangent therefore holds p constant.
  const double J = DETF, p = c.PRESEL;
  const double Jm13 = std::pow(J, -0.3333333432674408);
  double LAMBDA[3], POWR[3][3], SUMR[3] = {}, MA[3][9];
  for (int a = 0; a < 3; ++a) {
    LAMBDA[a] = std::sqrt(W[a]);
    for (int r = 0; r < 3; ++r) {
      POWR[r][a] = std::pow(Jm13 * LAMBDA[a], AL[r]);
      SUMR[r] += POWR[r][a];
    }
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) MA[a][i + 3 * j] = V[i + 3 * a] * V[j + 3 * a];
  }
  double BETA[3] = {}, GAMA[3][3] = {}, DA[3], DEVDA[3];
  for (int a = 0; a < 3; ++a) {
    for (int r = 0; r < 3; ++r) {
      // BETA is the deviatoric principal Kirchhoff stress and sums to zero over a. For one term
      // with exponent 2, J = 1 and squared stretches 4, 0.5, 0.5, the sum is 5 and BETA is MU
      // times 7/3, -7/6, -7/6. GAMA is its derivative by the logarithms of the stretches,
      // symmetric in a and b.
      BETA[a] += MU[r] * (POWR[r][a] - SUMR[r] / 3.0);
      for (int b = 0; b < 3; ++b)
        GAMA[a][b] +=
            MU[r] * AL[r] * (delta(a, b) * POWR[r][a] - (POWR[r][a] + POWR[r][b]) / 3.0 + SUMR[r] / 9.0);
    }
    const double l = LAMBDA[a];
    // DA[a] equals the product of the gaps between W[a] and the other two eigenvalues, so it
    // vanishes when stretch a is repeated. For W = 4, 2, 1 the first is 32 - 28 + 2 = 6 = (4 -
    // 2)(4 - 1). DEVDA is its derivative by the stretch with I1 and I3 held.
    DA[a] = 2.0 * std::pow(l, 4) - I1 * l * l + I3 / (l * l);
    DEVDA[a] = 8.0 * l * l * l - 2.0 * I1 * l - 2.0 * I3 / (l * l * l);
  }
  // Eigenprojection terms of repeated eigenvalues are left out here and the
  // whole tangent is formed by difference below.
  const double DTOL = 9.999999960041972e-13;
  auto ma = [&](int a, int i, int j) { return MA[a][i + 3 * j]; };
  auto bs = [&](int i, int j) { return BSTRE[i + 3 * j]; };

  double T[9];
  if (ul) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double s = -p * J * delta(i, j);
        for (int a = 0; a < 3; ++a) s += BETA[a] * ma(a, i, j);
        T[i + 3 * j] = s;
      }
    hyper::storeTangent(
        [&](int i, int j, int k, int l) {
          const double dd = delta(i, j) * delta(k, l),
                       sym = delta(i, k) * delta(j, l) + delta(i, l) * delta(j, k);
          double d = -p * J * (dd - sym);
          for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) d += GAMA[a][b] * ma(a, i, j) * ma(b, k, l);
          for (int a = 0; a < 3; ++a) {
            if (std::fabs(DA[a]) <= DTOL) continue;
            const double x = W[a];
            const double B =
                0.5 * (bs(i, k) * bs(j, l) + bs(i, l) * bs(j, k)) - bs(i, j) * bs(k, l) +
                x * (bs(i, j) * ma(a, k, l) + ma(a, i, j) * bs(k, l)) +
                (I3 / x) * (dd - 0.5 * sym - (delta(i, j) * ma(a, k, l) + ma(a, i, j) * delta(k, l))) -
                0.5 * DEVDA[a] * LAMBDA[a] * ma(a, i, j) * ma(a, k, l);
            // 2 B / DA[a] is the change of eigenprojection a with strain, so this term carries the
            // turning of the principal axes.
            d += 2.0 * BETA[a] / DA[a] * B;
          }
          return d;
        },
        DMATP);
  } else {
    double CSTREI[9] = {}, work[9];
    INVERT3D(3, BSTRE, CSTREI, work);
    auto ci = [&](int i, int j) { return CSTREI[i + 3 * j]; };
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double s = -p * J * ci(i, j);
        // MA holds plain unit-vector products, so the material form divides by W[a] here and by
        // W[a] W[b] in the tangent.
        for (int a = 0; a < 3; ++a) s += BETA[a] / W[a] * ma(a, i, j);
        T[i + 3 * j] = s;
      }
    hyper::storeTangent(
        [&](int i, int j, int k, int l) {
          const double cc = ci(i, j) * ci(k, l), csym = ci(i, k) * ci(j, l) + ci(i, l) * ci(j, k);
          double d = p * J * (csym - cc);
          for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) d += GAMA[a][b] * ma(a, i, j) * ma(b, k, l) / (W[a] * W[b]);
          for (int a = 0; a < 3; ++a) {
            if (std::fabs(DA[a]) <= DTOL) continue;
            const double x = W[a];
            const double B =
                0.5 * (delta(i, k) * delta(j, l) + delta(i, l) * delta(j, k)) - delta(i, j) * delta(k, l) +
                (delta(i, j) * ma(a, k, l) + ma(a, i, j) * delta(k, l)) +
                (I3 / x) * (cc - 0.5 * csym - (ci(i, j) * ma(a, k, l) + ma(a, i, j) * ci(k, l)) / x) -
                0.5 * DEVDA[a] * LAMBDA[a] * ma(a, i, j) * ma(a, k, l) / (x * x);
            d += 2.0 * BETA[a] / DA[a] * B;
          }
          return d;
        },
        DMATP);
  }
  // Squared mean eigenvalue, of the same degree as DA, which makes the test below relative. For W
  // = 1, 1, 4 it is 4 and the limit 4e-6. As DA is a product of two gaps, three nearly equal
  // eigenvalues meet the limit at relative gaps near 1e-3, a lone pair at far smaller ones.
  double scale = I1 / 3.0;
  scale *= scale;
  for (int a = 0; a < 3; ++a)
    if (std::fabs(DA[a]) <= 1e-6 * scale) {
      coincidentStretchTangent(FGRAD, J, p, MU, AL, ul, DMATP);
      // One call rewrites all 36 entries, so a second coinciding stretch needs no further work.
      break;
    }
  // T comes from the closed form in either case; the difference tangent replaces DMATP only.
  hyper::tensorToVoigt(T, SGTOT);
  IELAS = 0.0;
}

}  // namespace zelk
