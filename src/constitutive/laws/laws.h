// The laws selected by the law switch, with their argument lists. Names of
// the arguments: SIGMA elastic trial stress, SGTOT output stress, DMATP the
// tangent block (N*N values row by row), FLAG the elastic-step flag INTVAR(9),
// DVOLA the volume ratio det F, DVOLB the point volume, S1..S3 the energy
// accumulators (damage-energy sum, step dissipation, reference-energy sum).
#pragma once

namespace zelk {

void ECUA0(const double* SIGMA, double* SGTOT, double& FLAG);  // 0 linear elastic
void ECUAA(double* SIGMA, double* STRAT, double* STRAP, double* F, double& DVOLA, double& DVOLB,
           double* DMATX, double* AEMX, double* AEMXI, double* ASMT, double* ASMTI, double& S1, double& S2,
           double& S3, double* SGTOT, double* DMATP, double& FLAG);
void ECUAB(double* SIGMA, double* STRES, double* PRESG, double* STRAP, double* F, double& DVOLA,
           double& DVOLB, double& EQSTR, double* DMATX, double* AEMX, double* ASMT, double* ASMTI, double& S1,
           double& S2, double& S3, double* SGTOT, double* DMATP, double& FLAG);
void ECUAC(double* SIGMA, double* PRESG, double* STRAP, double* STRAN, double* F, double& DVOLA,
           double& DVOLB, double* DMATX, double* AEMX, double* ASMT, double* ASMTI, double& S1, double& S2,
           double& S3, double* SGTOT, double* DMATP, double& FLAG);
void DEGRAA(double* SIGMA, double* STRAT, double* STRAP, double* F, double& DVOLA, double& DVOLB,
            double* DMATX, double* AEMX, double* ASMTI, double& S1, double& S2, double& S3, double* SGTOT,
            double* DMATP, double& FLAG);
void DEGRAB(double* SIGMA, double* STRAT, double* STRAP, double* F, double& DVOLA, double& DVOLB,
            double* DMATX, double* AEMX, double* ASMTI, double& S1, double& S2, double& S3, double* SGTOT,
            double* DMATP, double& FLAG);
// DEGRAA and DEGRAB on the strain less the hydrostatic part of a pressure
// term, that term added back to the stress (no law number selects them).
void DEGRAAIP(double* STRAT, double* STRAP, double* F, double& DVOLA, double& DVOLB, double* DMATX,
              double* AEMX, double* ASMTI, double& S1, double& S2, double& S3, double* SGTOT, double* DMATP,
              double& FLAG);
void DEGRAIP(double* STRAT, double* STRAP, double* F, double& DVOLA, double& DVOLB, double* DMATX,
             double* AEMX, double* ASMTI, double& S1, double& S2, double& S3, double* SGTOT, double* DMATP,
             double& FLAG);
void VISCOE(double* PRESG, double* STRAT, double* STRAN, double* DMATX, double& P49, double& P50,
            double& FLAG, double* SGTOT);
void VISCOK(double* STRAT, double* VSTRAT, double* VSTRAN, double* DMATX, double& DVOLB, double& DVOLA,
            double* SGTOT, double& S2, double& FLAG);
void ECUAD(double* SIGMA, double* STRAP, double* F, double& DVOLA, double& DVOLB, double* DMATX, double* AEMX,
           double* ASMT, double* ASMTI, double& S1, double& S2, double* SGTOT, double* DMATP, double& FLAG);
void ECUAE(double* SIGMA, double* STRAP, double* F, double& DVOLA, double& DVOLB, double* DMATX, double* AEMX,
           double* ASMT, double* ASMTI, double& S1, double& S2, double* SGTOT, double* DMATP, double& FLAG);
void ECUAF(double* SIGMA, double* STRAP, double* F, double& DVOLA, double& DVOLB, double* DMATX, double* AEMX,
           double* ASMT, double* ASMTI, double& S1, double& S2, double* SGTOT, double* DMATP, double& FLAG);
void VISDAM(double* SIGMA, double* STRES, double* PRESG, double* STRAT, double* STRAP, double* STRAN,
            double* DMATX, double& DVOLB, double* F, double& DVOLA, double& S1, double& S2, double& S3,
            double* SGTOT, double& FLAG);
void ECUAG(double* SIGMA, double* STRAT, double* STRAP, double* F, double& DVOLA, double& DVOLB,
           double* DMATX, double* AEMX, double* ASMT, double* ASMTI, double& S1, double& S2, double& S3,
           double* SGTOT);
void ECUAH(double* SIGMA, double* STRAT, double* STRAP, double* F, double& DVOLA, double& DVOLB,
           double* DMATX, double* DMANX, double* AEMX, double* ASMT, double* ASMTI, double& S1, double& S2,
           double& S3, double* SGTOT);
void ECUAI();                                            // 14 empty law
void ECUAJ(double* SGTOT, double* DMATP, double& FLAG);  // 15 null material
void NHOOK(double* F, double& DVOLA, double* SGTOT, double* DMATP, double& FLAG);
void OGDENIZQ(double* F, double& DVOLA, double* SGTOT, double* DMATP, double& FLAG);
void DEGRA18(double* SIGMA, double* STRAT, double& DVOLA, double& DVOLB, double& S1, double& S2, double& S3,
             double* SGTOT, double& FLAG);
void DEGRAC(double* SIGMA, double* DMATX, double* STRAT, double& DVOLA, double& DVOLB, double& S1, double& S2,
            double& S3, double* SGTOT, double& FLAG);
// Law 20, the multiscale point: the 3D program's micro cell, which its
// driver installs (MICROA). Without it the point has no micro record.
// ENERGY: the cell's damage, dissipation and damaged share per unit volume.
inline void (*microLaw)(double* SGTOT, double* STRAT, double& FLAG, int& N, double* ENERGY) = nullptr;
void ECUAK(double* F, double& DVOLA, double* STRAT, double* SGTOT, double* DMATP, double& FLAG);
void ECUAL(double* F, double& DVOLA, double* STRAT, double* SGTOT, double* DMATP, double& FLAG);

}  // namespace zelk
