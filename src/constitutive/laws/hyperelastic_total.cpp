// Hyperelastic laws on the whole deformation gradient: the neo-Hookean law
// of the hybrid element (16) and the three-term compressible Ogden law (23).
// Both answer in the updated (Kirchhoff stress, spatial tangent) or the total
// (second Piola-Kirchhoff stress, material tangent) Lagrangian formulation.
#include <cmath>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/laws/hyperelastic_kinematics.h"
#include "constitutive/laws/laws.h"

namespace zelk {

namespace {

// Single-precision literals of the laws, widened.
constexpr double EXP_M23 = -0.6666666865348816;  // -2/3
constexpr double EXP_M13 = -0.3333333432674408;  // -1/3
constexpr double TWO3 = 0.6666666865348816;
constexpr double FOUR9 = 0.4444444477558136;
constexpr double FOUR3 = 1.3333333730697632;
constexpr double COINCIDE = 1.5e-8;  // relative gap of coinciding squared stretches

[[noreturn]] void lawStop(const char* msg) {
  ENDSERROR(msg, static_cast<double>(cmod->IELEM), static_cast<double>(cmod->IGAUS));
}

inline double kron(int i, int j) { return i == j ? 1.0 : 0.0; }

}  // namespace

void NHOOK(double* F, double& DVOLA, double* SGTOT, double* DMATP, double& FLAG) {
  using namespace hyper;
  ConstMod& c = *cmod;
  if (c.ELVAR(3) != 8 || c.LARGE == 0) lawStop(">>DETENIDO EN -NEOHOOK- Requiere grandes def 3D-HIBRIDOS");
  const double A = c.MATPROPS(81, c.NUMAT);
  const double J = DVOLA, pJ = c.PRESEL * DVOLA;
  const double Jm23 = std::pow(J, EXP_M23);
  Tensor4 D;
  if (c.NLARG == 2) {
    if (c.NMATX_M(c.NUMAT) == 3) lawStop(">>MATRIZ TANGENTE POR PERT. NO IMPLEMENTADA EN NEOHOOKE CON U.L.");
    double b[9];
    leftCauchyGreen(F, b);
    for (double& v : b) v *= Jm23;
    const double I1 = b[0] + b[4] + b[8];
    for (int m = 0; m < 6; ++m) {
      const int i = PAIR[m][0], j = PAIR[m][1];
      SGTOT[m] = 2.0 * A * (b[i + 3 * j] - kron(i, j) * I1 / 3.0) - kron(i, j) * pJ;
    }
    // Linearising -p J I with p held gives -p J I x I + p J (I (x) I symmetrised).
    const double c1 = FOUR9 * A * I1 - pJ, c2 = -FOUR3 * A, c3 = TWO3 * A * I1 + pJ;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l)
            D[i][j][k][l] = c1 * kron(i, j) * kron(k, l) +
                            c2 * (b[i + 3 * j] * kron(k, l) + kron(i, j) * b[k + 3 * l]) +
                            c3 * (kron(i, k) * kron(j, l) + kron(i, l) * kron(j, k));
  } else if (c.NLARG == 1) {
    if (c.NMATX_M(c.NUMAT) == 3)
      lawStop(
          ">>MATRIZ TANGENTE POR PERT. NO IMPLEMENTADA CON ELEM.H\xCD"
          "BRIDOS");
    double C[9], Ci[9] = {};
    rightCauchyGreen(F, C);
    INVMTX(3, C, Ci);
    const double I1 = C[0] + C[4] + C[8];
    for (int m = 0; m < 6; ++m) {
      const int i = PAIR[m][0], j = PAIR[m][1];
      const double ci = Ci[i + 3 * j];
      SGTOT[m] = 2.0 * A * Jm23 * (kron(i, j) - I1 / 3.0 * ci) - pJ * ci;
    }
    const double I1b = Jm23 * I1;
    const double c1 = FOUR9 * A * I1b - pJ, c2 = -FOUR3 * A * Jm23, c3 = TWO3 * A * I1b + pJ;
    auto ci = [&](int i, int j) { return Ci[i + 3 * j]; };
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l)
            D[i][j][k][l] = c1 * ci(i, j) * ci(k, l) + c2 * (kron(i, j) * ci(k, l) + ci(i, j) * kron(k, l)) +
                            c3 * (ci(i, k) * ci(j, l) + ci(i, l) * ci(j, k));
  } else {
    lawStop("  >>>> DETENIDO EN -NEOHOOK- (NLARG INCORRECTO) ");
  }
  double CMAT[36];
  tangentToVector(D, CMAT);
  storeTangent(DMATP, CMAT);
  FLAG = 0.0;
}

void ECUAL(double* F, double& DVOLA, double* STRAT, double* SGTOT, double* DMATP, double& FLAG) {
  using namespace hyper;
  ConstMod& c = *cmod;
  if (c.ELVAR(3) != 6 || c.LARGE == 0) lawStop(">>DETENIDO EN -ECUAL- Requiere grandes def 3D");
  const int mat = c.NUMAT;
  const double K = c.MATPROPS(80, mat);
  const double mu[3] = {c.MATPROPS(81, mat), c.MATPROPS(82, mat), c.MATPROPS(83, mat)};
  const double al[3] = {c.MATPROPS(84, mat), c.MATPROPS(85, mat), c.MATPROPS(86, mat)};
  const bool numerical = c.NMATX_M(mat) == 3;
  const bool spatial = c.NLARG == 2;
  double T[9], Ci[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, J = DVOLA;
  if (spatial) {
    if (numerical) lawStop(">>MATRIZ TANGENTE POR PERT. NO IMPLEMENTADA EN OGDEN CON U.L.");
    leftCauchyGreen(F, T);
  } else if (c.NLARG == 1) {
    if (numerical) {
      // The caller perturbs the strain: C and J come from it, not from F.
      T[0] = 2.0 * STRAT[0] + 1.0;
      T[4] = 2.0 * STRAT[1] + 1.0;
      T[8] = 2.0 * STRAT[3] + 1.0;
      T[1] = T[3] = STRAT[2];
      T[2] = T[6] = STRAT[4];
      T[5] = T[7] = STRAT[5];
      double detC = 0.0;
      DETERM(T, 3, detC);
      J = std::sqrt(detC);
    } else {
      rightCauchyGreen(F, T);
    }
    INVMTX(3, T, Ci);
  } else {
    lawStop("  >>>> DETENIDO EN -ECUAL- (NLARG INCORRECTO)");
  }
  double V[9], W[3];
  for (int i = 0; i < 9; ++i) V[i] = T[i];
  SYMEIG3(V, W);
  const double Jm13 = std::pow(J, EXP_M13);
  double lam[3], lbar[3], ma[3][9];
  for (int a = 0; a < 3; ++a) {
    lam[a] = std::sqrt(W[a]);
    lbar[a] = Jm13 * lam[a];
    const double s = spatial ? 1.0 : 1.0 / (lam[a] * lam[a]);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) ma[a][i + 3 * j] = V[i + 3 * a] * V[j + 3 * a] * s;
  }
  double lp[3][3], sum[3];  // lp[p][a] = lbar_a^alpha_p, sum over a
  for (int p = 0; p < 3; ++p) {
    sum[p] = 0.0;
    for (int a = 0; a < 3; ++a) sum[p] += lp[p][a] = std::pow(lbar[a], al[p]);
  }
  double beta[3];
  for (int a = 0; a < 3; ++a) {
    beta[a] = 0.0;
    for (int p = 0; p < 3; ++p) beta[a] += mu[p] * (lp[p][a] - sum[p] / 3.0);
  }
  const double pK = K * (J - 1.0);
  for (int m = 0; m < 6; ++m) {
    const int i = PAIR[m][0], j = PAIR[m][1];
    double dev = 0.0;
    for (int a = 0; a < 3; ++a) dev += beta[a] * ma[a][i + 3 * j];
    SGTOT[m] = pK * Ci[i + 3 * j] + dev;
  }

  if (!numerical) {
    // Principal-axes form of the tangent (u_a = n_a in the spatial, n_a / lambda_a
    // in the material formulation, so that m_a = u_a u_a): the derivative of
    // beta_a, minus 2 beta_a from the stretch of its own direction, and the
    // turning of each pair of directions. The pair term has a finite limit
    // where two stretches coincide (F = I, uniaxial stretch), so the shear
    // stiffness is kept there.
    double u[3][3];
    for (int a = 0; a < 3; ++a)
      for (int i = 0; i < 3; ++i) u[a][i] = V[i + 3 * a] * (spatial ? 1.0 : 1.0 / lam[a]);
    double GAMA[3][3];
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) {
        GAMA[a][b] = 0.0;
        for (int p = 0; p < 3; ++p)
          GAMA[a][b] +=
              mu[p] * al[p] *
              (a == b ? sum[p] / 9.0 + lp[p][a] / 3.0 : sum[p] / 9.0 - lp[p][a] / 3.0 - lp[p][b] / 3.0);
      }
    double turn[3][3] = {};
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) {
        if (a == b) continue;
        const double x = W[a], y = W[b];
        // Below sqrt(machine epsilon) the difference quotient loses more than the limit.
        if (std::fabs(y - x) > COINCIDE * (x + y))
          turn[a][b] = (beta[b] * x - beta[a] * y) / (y - x);
        else
          turn[a][b] = 0.5 * (GAMA[b][b] - GAMA[a][b]) - beta[b];
      }
    Tensor4 D;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) {
            // Linearising K (J - 1) G: K J G x G from the pressure, the rest
            // from the change of G.
            double d = K * J * Ci[i + 3 * j] * Ci[k + 3 * l] -
                       pK * (Ci[i + 3 * k] * Ci[j + 3 * l] + Ci[i + 3 * l] * Ci[j + 3 * k]);
            for (int a = 0; a < 3; ++a)
              for (int b = 0; b < 3; ++b) {
                const double g = GAMA[a][b] - (a == b ? 2.0 * beta[a] : 0.0);
                d += g * ma[a][i + 3 * j] * ma[b][k + 3 * l];
                if (a != b) d += turn[a][b] * u[a][i] * u[b][j] * (u[a][k] * u[b][l] + u[b][k] * u[a][l]);
              }
            D[i][j][k][l] = d;
          }
    double CMAT[36];
    tangentToVector(D, CMAT);
    storeTangent(DMATP, CMAT);
  }
  FLAG = 0.0;
}

}  // namespace zelk
