// Plane-stress return of the elasto-plastic laws on the solid's components.
#include "plane2d/laws/plane_stress_return2d.h"

#include <algorithm>

#include "plane2d/driver/runend2d.h"

namespace zelk {

bool isotropicSolid2D(const double* DMATX, double* D4) {
  // Only the in-plane 3 x 3 block is tested, each entry to within 1e-10 of d11; D4 stays unwritten
  // when the test fails.
  const double d11 = m4(DMATX, 1, 1), d12 = m4(DMATX, 1, 2);
  const double eps = 1.0e-10 * std::abs(d11);
  const bool isotropic = d11 > 0.0 && std::abs(m4(DMATX, 2, 2) - d11) <= eps &&
                         std::abs(m4(DMATX, 2, 1) - d12) <= eps &&
                         std::abs(m4(DMATX, 3, 3) - 0.5 * (d11 - d12)) <= eps &&
                         std::abs(m4(DMATX, 1, 3)) <= eps && std::abs(m4(DMATX, 2, 3)) <= eps &&
                         std::abs(m4(DMATX, 3, 1)) <= eps && std::abs(m4(DMATX, 3, 2)) <= eps;
  if (!isotropic) return false;
  const double nu = d12 / d11;
  // Near nu = 0.5 the factor 1 - 2 nu below vanishes and L grows without bound.
  if (!(nu > -0.999 && nu < 0.499)) return false;
  // Inverts d11 = E / (1 - nu^2): d11 = 1 and d12 = 0.25 give nu = 0.25, E = 0.9375, and G = L =
  // 0.375.
  const double E = d11 * (1.0 - nu * nu), G = 0.5 * E / (1.0 + nu);
  const double L = E * nu / ((1.0 + nu) * (1.0 - 2.0 * nu));
  std::fill(D4, D4 + 16, 0.0);
  for (int i : {1, 2, 4})
    for (int j : {1, 2, 4}) m4(D4, i, j) = L + (i == j ? 2.0 * G : 0.0);
  m4(D4, 3, 3) = G;
  return true;
}

void PlaneStressSave2D::save(const PlaneStressPoint2D& p) {
  std::copy(p.SIGMA, p.SIGMA + 4, SIGMA);
  std::copy(p.STRES, p.STRES + 4, STRES);
  std::copy(p.STRAP, p.STRAP + 4, STRAP);
  std::copy(p.RECORD, p.RECORD + 33, RECORD);
  // The law runs once per pass, so trial puts these sums back each time and only the last pass
  // counts in them.
  SCALA = *p.SCALA, DISINC = ctl->DISINC, DAMNUM = ctl->DAMNUM, DAMDEN = ctl->DAMDEN;
}

void PlaneStressSave2D::trial(const PlaneStressPoint2D& p, const double* D4, double z) const {
  std::copy(STRAP, STRAP + 4, p.STRAP);
  std::copy(RECORD, RECORD + 33, p.RECORD);
  *p.SCALA = SCALA, ctl->DISINC = DISINC, ctl->DAMNUM = DAMNUM, ctl->DAMDEN = DAMDEN;
  // The plane-stress trial is the solid's at the out-of-plane elastic strain
  // that zeroes sigma_zz; z more of that strain adds D4 e_zz z.
  for (int i = 1; i <= 4; ++i) {
    // Column 4 of D4 is L, L, 0, L + 2G, so z shifts xx and yy equally and leaves the shear alone.
    const double add = m4(D4, i, 4) * z;
    v4(p.SIGMA, i) = (i < 4 ? v4(SIGMA, i) : 0.0) + add;
    v4(p.STRES, i) = (i < 4 ? v4(STRES, i) : 0.0) + add;
    v4(p.SGTOT, i) = v4(p.SIGMA, i);
  }
  double* DMATP = p.RECORD + 17;
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) DMATP[(i - 1) * 4 + (j - 1)] = m4(D4, i, j);
}

void condensePlaneStress2D(double* RECORD, const PlaneStressSave2D& saved) {
  double C[4][4];
  double* DMATP = RECORD + 17;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) C[i][j] = DMATP[i * 4 + j];
  // Words past the in-plane block keep what the record held.
  std::copy(saved.RECORD + 17, saved.RECORD + 33, DMATP);
  // Setting the sigma_zz increment to zero eliminates e_zz. With L = G = 0.375 the elastic entry
  // becomes 1.125 - 0.375^2 / 1.125 = 1, the plane-stress d11 again. A zero C[3][3] leaves the
  // block uncondensed.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      DMATP[i * 3 + j] = C[3][3] != 0.0 ? C[i][j] - C[i][3] * C[3][j] / C[3][3] : C[i][j];
}

// Reached when pass 50 still leaves sigma_zz, passed as SZZ, above the tolerance.
void planeStressNoConvergence2D(double SZZ) {
  stop2D("  >>>>  >>>>  PLANE STRESS NOT REACHED IN THE PLASTIC RETURN", ctl->IELEM, SZZ);
}

}  // namespace zelk
