// Tangent of the real (anisotropic) material from the mapped isotropic one.
#include "constitutive/elastic/small_products.h"
#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constmod.h"

namespace zelk {

namespace {

// Order 6 (the solids) goes through the shared product: the same sums in
// the same order.
template <int NF>
void mapTangent(const double* DMATX, const double* AEMX, const double* ASMTI, double* DMATP, int NR) {
  const int N = NF > 0 ? NF : NR;
  double AUX1[36];
  if constexpr (NF == 6) {
    // The stress mapping of an isotropic material is the unit matrix, and
    // what it gives only enters a product from zero: DMATX itself serves.
    double P[36];
    const double* A = DMATX;
    if (!isUnitMatrix(ASMTI, 6)) {
      smallMatMat6(ASMTI, DMATX, AUX1);
      A = AUX1;
    }
    smallMatMat6(A, AEMX, P);
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) DMATP[i * 6 + j] = P[i + j * 6];
    return;
  }
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) {
      double s = 0.0;
      for (int k = 0; k < N; ++k) s += ASMTI[i + k * N] * DMATX[k + j * N];
      AUX1[i + j * N] = s;
    }
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) {
      double s = 0.0;
      for (int k = 0; k < N; ++k) s += AUX1[i + k * N] * AEMX[k + j * N];
      DMATP[i * N + j] = s;
    }
}

}  // namespace

void ANISOT(const double* DMATX, const double* AEMX, const double* ASMTI, double* DMATP) {
  if (cmod->NSTRE == 6)
    mapTangent<6>(DMATX, AEMX, ASMTI, DMATP, 6);
  else
    mapTangent<0>(DMATX, AEMX, ASMTI, DMATP, cmod->NSTRE);
}

void ELRIGI(double* DMATX, const double* F, const double* AEMX, const double* ASMTI, double* DMATP,
            double& FLAG) {
  if (cmod->LARGE != 0) {
    FLAG = 0.0;
    if (cmod->NLARG != 1 && cmod->NLARG != 3) PFB_C(DMATX, F, 2);
  }
  ANISOT(DMATX, AEMX, ASMTI, DMATP);
}

}  // namespace zelk
