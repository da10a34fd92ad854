// The elastic, null and empty laws.
#include "constitutive/interface/constmod.h"
#include "constitutive/laws/laws.h"

namespace zelk {

void ECUA0(const double* SIGMA, double* SGTOT, double& FLAG) {
  for (int i = 0; i < cmod->NSTRE; ++i) SGTOT[i] = SIGMA[i];
  FLAG = 1.0;
}

void ECUAI() {}

// Overwrites the NSTRE stresses and the whole NSTRE x NSTRE tangent, so no value of an earlier
// call stays in the caller's arrays.
void ECUAJ(double* SGTOT, double* DMATP, double& FLAG) {
  const int n = cmod->NSTRE;
  for (int i = 0; i < n; ++i) SGTOT[i] = 0.0;
  for (int j = 0; j < n * n; ++j) DMATP[j] = 0.0;
  FLAG = 0.0;
}

}  // namespace zelk
