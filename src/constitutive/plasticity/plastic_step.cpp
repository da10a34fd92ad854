// What an elasto-plastic law needs at one plastic step: back stress,
// equivalent stress, flow vectors in the real space, hardening update, and
// the elastic matrix times the yield gradient with the inverse of the
// plastic-multiplier denominator.
#include <cmath>

#include "constitutive/elastic/small_products.h"
#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/plasticity/plasticity.h"
#include "constitutive/plasticity/plasticity_detail.h"

namespace zelk {

using namespace plast;

namespace {

// Weight of component i in a tensor product of two engineering-shear vectors.
double tensorWeight(int i) { return i == 2 || i == 4 || i == 5 ? 0.5 : 1.0; }

bool hasFlow(const double* VECTF, const double* VECTG, int n) {
  for (int i = 0; i < n; ++i)
    if (VECTF[i] != 0.0 || VECTG[i] != 0.0) return true;
  return false;
}

// Invariants and flow vectors of a stress; both step routines share them.
struct Invariants {
  double PMEAN, J2DEV, J3DEV = 0.0, SQRJ2, DEVIA[6], SIGMX = 0.0, LODE;
  double DFDSY = -1.0, DFDPH = 0.0;  // criteria without an equivalent stress leave them
};

// The flow vectors take the Lode angle only through these criteria.
bool flowTakesLode() {
  const int m = cmod->NUMAT;
  return takesLode(cmod->FLXCRIT(m)) || takesLode(cmod->POTSCH(m));
}

void flowVectors(const Invariants& v, double* VECTF, double* VECTG, double& S, bool compareRatios) {
  const int m = cmod->NUMAT;
  PLYIEL(iv(2), v.SIGMX, 1.0, v.J2DEV, v.SQRJ2, v.LODE, v.DEVIA, prop(20), prop(23), prop(24), prop(25),
         cmod->FLXCRIT(m), VECTF, S);
  const bool same = cmod->FLXCRIT(m) == cmod->POTSCH(m) && std::fabs(iv(2) - iv(3)) <= ONE_MILLI_F &&
                    (!compareRatios || std::fabs(prop(20) - prop(26)) <= ONE_MILLI_F);
  const int n = cmod->NSTRE;
  if (same) {
    for (int i = 0; i < n; ++i) VECTG[i] = VECTF[i];
  } else {
    PLYIEL(iv(3), v.SIGMX, 1.0, v.J2DEV, v.SQRJ2, v.LODE, v.DEVIA, prop(26), prop(27), prop(28), prop(29),
           cmod->POTSCH(m), VECTG, S);
  }
  const double scale = iv(11);
  if (scale < 1.0)
    for (int i = 0; i < n; ++i) VECTF[i] /= scale;
}

}  // namespace

void MODAUX(const double* SGTOT, double* SCRATCH, const double* STRAP, const double* FGRAD, double DVOLB,
            double DVOLA, const double* DMATX, const double* ASMT, const double* AEMX, int KFLUX, int KMODE,
            const double* DP, double* VECTF, double* VECTG, double* DVECT, double& PLFACT, double& EQSIG) {
  const int n = cmod->NSTRE;
  const double HKIN = prop(32);
  double FK[6] = {};
  for (int i = 0; i < n; ++i) FK[i] = SGTOT[i];
  if (HKIN != 0.0) {
    // Prager's rule on the tensor plastic strain: DP carries engineering shears.
    for (int i = 0; i < n; ++i) {
      iv(18 + i) += (2.0 / 3.0) * HKIN * tensorWeight(i) * DP[i];
      FK[i] = SGTOT[i] - iv(18 + i);
    }
  }
  Invariants v;
  PLINVA(FK, STRAP, FGRAD, iv(2), EQSIG, v.PMEAN, v.J2DEV, v.J3DEV, v.SQRJ2, v.DEVIA, v.SIGMX, v.LODE,
         v.DFDSY, v.DFDPH, n, flowTakesLode());
  // Length of the potential vector as formed; without a new one, its length
  // on entry. Only a large-strain run rescales to it.
  double S = 0.0;
  if (cmod->LARGE != 0)
    for (int i = 0; i < n; ++i) S += VECTG[i] * VECTG[i];
  // Only a vector formed anew is carried into the real space: one kept from
  // an earlier evaluation (the trial's, for the constant flow) is there
  // already, and mapped again at every pass it would turn by the mapping
  // each time, so that the return chases a flow that never settles.
  if (KFLUX == 2) {
    flowVectors(v, VECTF, VECTG, S, true);
    const bool planeOrSolid = kind() >= 3 && kind() <= 6;
    if (cmod->LARGE != 0 && cmod->NLARG == 2 && planeOrSolid) PFB_STR(VECTG, FGRAD, 4);
    // An isotropic material's stress mapping is the unit matrix: its product
    // would only turn a -0 into +0, which the product by AEMX from zero hides.
    double t[6];
    if (isUnitMatrix(ASMT, n))
      for (int i = 0; i < n; ++i) t[i] = VECTG[i];
    else
      smallMatTVec(ASMT, VECTG, t, n);
    smallMatVec(AEMX, t, VECTG, n);
    if (cmod->LARGE != 0) {
      if (cmod->NLARG == 2) {
        if (planeOrSolid) PFB_STR(VECTG, FGRAD, 3);
        NORVEC(VECTG, S);
      } else if (cmod->NLARG != 3) {
        NORVEC(VECTG, S);
      }
    }
  }
  double HCAPA[6], DKAPA;
  PLVARI(iv(5), SGTOT, DP, EQSIG, DVOLB, DVOLA, VECTG, KMODE, HCAPA, DKAPA, v.DFDSY, v.DFDPH, iv(4), iv(1));
  iv(12) = iv(4);
  PLFLOW(DMATX, VECTF, VECTG, HKIN, PLFACT, DVECT);
}

void MODAUX_R(const double* SGTOT, const double* STRAP, const double* FGRAD, int KFLUX, double* VECTF,
              double* VECTG, double& EQSIG) {
  Invariants v;
  PLINVA(SGTOT, STRAP, FGRAD, iv(2), EQSIG, v.PMEAN, v.J2DEV, v.J3DEV, v.SQRJ2, v.DEVIA, v.SIGMX, v.LODE,
         v.DFDSY, v.DFDPH, cmod->NSTRE, flowTakesLode());
  if (iv(11) < 1.0) EQSIG /= iv(11);
  double S;
  if (KFLUX == 2 || cmod->IITER == 1) flowVectors(v, VECTF, VECTG, S, false);
}

void PLFLOW(const double* DMATX, const double* VECTF, const double* VECTG, double HKIN, double& PLFACT,
            double* DVECT) {
  const int n = cmod->NSTRE;
  smallMatVec(DMATX, VECTF, DVECT, n);
  if (kind() == 3) DVECT[3] = 0.0;
  double den = iv(5) / iv(11);
  for (int i = 0; i < n; ++i) den += VECTG[i] * DVECT[i];
  if (HKIN != 0.0) {
    // The back stress moves with the tensor plastic strain (see MODAUX).
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += tensorWeight(i) * VECTF[i] * VECTG[i];
    den += (2.0 / 3.0) * HKIN * s;
  }
  // A zero deviator has no flow direction (the gradients are not formed
  // there): without hardening the denominator is then 0, and no plastic
  // multiplier is wanted, as the point is inside a surface of positive size.
  if (den == 0.0 && !hasFlow(VECTF, VECTG, n)) {
    PLFACT = 0.0;
    return;
  }
  PLFACT = 1.0 / den;
}

}  // namespace zelk
