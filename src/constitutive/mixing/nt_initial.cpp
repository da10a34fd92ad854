// Initial elastic tensor and density of an "NT" layer from the model input:
// the undamaged parallel share of fibre and matrix and their serial pair,
// with the fibre stiffened by the layer's factor f2.
#include <algorithm>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/mixing/managers.h"
#include "constitutive/mixing/mixing_algebra.h"

namespace zelk {

void NPARORI(const rt::Array<double>& PROPS, const rt::Array<int>& LCPRO, const rt::Array<double>& PARTV,
             int IC, int IL, int NMATS, int NMATC, int MLAYR, const double* NTDATA, double& XNPAR) {
  const int m2 = LCPRO(IC, IL, 2), m3 = LCPRO(IC, IL, 3);
  XNPAR = mix::shearLagAbscissa(PARTV(IC, IL, 2), PARTV(IC, IL, 3), PROPS(m2, 1), PROPS(m3, 1), PROPS(m3, 2),
                                PROPS(m3, 43), NTDATA[0], NTDATA[1]) /
          NTDATA[1];
}

void CLAY_NT(const rt::Array<double>& PROPS, const rt::Array<int>& NTINT, const rt::Array<int>& LCPRO,
             const rt::Array<double>& PARTV, const rt::Array<double>& MAEULER, const double* NTDATA, int IC,
             int IL, int NMATS, int NMATC, int MLAYR, const rt::Array<double>& BAS4_V3D, double* D, double* V,
             double& DENS) {
  double n;
  NPARORI(PROPS, LCPRO, PARTV, IC, IL, NMATS, NMATC, MLAYR, NTDATA, n);
  // No composition of viscous matrices is defined for this rule.
  std::fill(V, V + 36, 0.0);
  DENS = 0.0;
  const double f2 = NTDATA[2];
  double C[3][36], CI[3][36], k[3];
  for (int j = 0; j < 3; ++j) {
    const int m = LCPRO(IC, IL, j + 1);
    k[j] = PARTV(IC, IL, j + 1);
    DENS += PROPS(m, 4) * k[j];
    double VD[36], VDI[36];
    for (int i = 0; i < 36; ++i) {
      VD[i] = BAS4_V3D(58 + i, m);
      VDI[i] = BAS4_V3D(100 + i, m);
    }
    COMPON(VD, C[j], 36, 1, 1, 6);
    COMPON(VDI, CI[j], 36, 1, 1, 6);
    if (j == 1)
      for (int i = 0; i < 36; ++i) {
        C[j][i] *= f2;
        CI[j][i] /= f2;
      }
    const double a[3] = {MAEULER(1, m), MAEULER(2, m), MAEULER(3, m)};
    if (hasAngles(a)) {
      ROTM(C[j], a, 6, 2);
      // A compliance does not turn like a stiffness: invert the turned one.
      if (j > 0) mix::invertOrStop(6, C[j], CI[j]);
    }
  }
  const double c2 = k[1] / (k[1] + k[2]), c3 = k[2] / (k[1] + k[2]);
  double C23I[36], CSER[36];
  for (int i = 0; i < 36; ++i) C23I[i] = c2 * CI[1][i] + c3 * CI[2][i];
  INVMTX(6, C23I, CSER);
  for (int i = 0; i < 36; ++i)
    D[i] = k[0] * C[0][i] + (k[1] + k[2]) * (n * (c2 * C[1][i] + c3 * C[2][i]) + (1.0 - n) * CSER[i]);
}

}  // namespace zelk
