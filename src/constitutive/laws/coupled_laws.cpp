// Coupled damage and plasticity: law 12 runs the isotropic damage law on the
// elastic strain and the implicit plastic law on the undamaged trial stress,
// then scales the plastic stress by (1 - d); law 13 runs the iterative
// damage law first and the plastic law in the damaged space. Neither hands
// back a tangent: the component laws' tangents and flags are dropped.
#include "constitutive/interface/constmod.h"
#include "constitutive/laws/laws.h"

namespace zelk {

void ECUAG(double* SIGMA, double* STRAT, double* STRAP, double* F, double& DVOLA, double& DVOLB,
           double* DMATX, double* AEMX, double* ASMT, double* ASMTI, double& S1, double& S2, double& S3,
           double* SGTOT) {
  const int N = cmod->NSTRE;
  double SIGMA1[6], SIGMA2[6], STRAT1[6], SGTOT2[6] = {}, scratch[6] = {}, tangent[36], flag = 0.0;
  for (int i = 0; i < N; ++i) {
    SIGMA1[i] = SIGMA2[i] = SIGMA[i];
    STRAT1[i] = STRAT[i] - STRAP[i];  // elastic strain of the start of the step
  }
  DEGRAA(SIGMA1, STRAT1, STRAP, F, DVOLA, DVOLB, DMATX, AEMX, ASMTI, S1, S2, S3, scratch, tangent, flag);
  ECUAD(SIGMA2, STRAP, F, DVOLA, DVOLB, DMATX, AEMX, ASMT, ASMTI, S1, S2, SGTOT2, tangent, flag);
  const double d = cmod->INTVAR(6);
  for (int i = 0; i < N; ++i) SGTOT[i] = (1.0 - d) * SGTOT2[i];
}

void ECUAH(double* SIGMA, double* STRAT, double* STRAP, double* F, double& DVOLA, double& DVOLB,
           double* DMATX, double* DMANX, double* AEMX, double* ASMT, double* ASMTI, double& S1, double& S2,
           double& S3, double* SGTOT) {
  const int N = cmod->NSTRE;
  double scratch[6], SGTOT2[6] = {}, DMATX1[36], tangent[36], flag = 0.0;
  // Law 5 reads its stress argument on entry as the trial stress.
  for (int i = 0; i < N; ++i) scratch[i] = SIGMA[i];
  DEGRAB(SIGMA, STRAT, STRAP, F, DVOLA, DVOLB, DMATX, AEMX, ASMTI, S1, S2, S3, scratch, tangent, flag);
  const double d = cmod->INTVAR(6);
  for (int i = 0; i < N; ++i) SIGMA[i] *= 1.0 - d;
  if (d >= 1.0) {
    // A fully damaged point carries nothing; the plastic law would divide by
    // its zero stiffness.
    for (int i = 0; i < N; ++i) SGTOT[i] = 0.0;
    return;
  }
  for (int i = 0; i < N * N; ++i) DMATX1[i] = (1.0 - d) * DMATX[i];
  ECUAD(SIGMA, STRAP, F, DVOLA, DVOLB, DMATX1, AEMX, ASMT, ASMTI, S1, S2, SGTOT2, tangent, flag);
  for (int i = 0; i < N; ++i) SGTOT[i] = SGTOT2[i];
}

}  // namespace zelk
