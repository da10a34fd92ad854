// Plasticity and damage functions of the constitutive library: invariants
// and equivalent stresses, flow vectors, the plastic step, hardening curves
// and the hardening update, damage variables and tangents, fatigue.
//
// Conventions (those of the library): vectors have cmod->NSTRE components in
// the order xx, yy, xy, zz, xz, yz; stress-like vectors hold tensor shears,
// strain-like and flow vectors engineering shears. Matrices are NSTRE x NSTRE
// column-major with leading dimension NSTRE; a matrix travelling as a vector
// (DMATP) is row by row. FGRAD is 3 x 3 column-major. The material in hand is
// cmod->NUMAT and the point's internal variables are cmod->INTVAR (1-based).
// Scalars passed by value are inputs; references are outputs or in-out.
#pragma once

namespace zelk {

// ---- invariants, equivalent stress and principal stresses ----
// Without withLode the Lode angle is formed only where the material's
// criterion needs it for the equivalent stress (LODE 0.0 otherwise).
void PLINVA(const double* SIGMA, const double* STRAP, const double* FGRAD, double FRANG, double& EQSIG,
            double& PMEAN, double& J2DEV, double& J3DEV, double& SQRJ2, double* DEVIA, double& SIGMX,
            double& LODE, double& DFDSY, double& DFDPH, int NSTRE, bool withLode = true);
// D: kind 6 the three principal stresses (largest first); other kinds the two
// in-plane ones, S(4) and the in-plane angle.
void PRINSI(const double* S, double* D);
void PSTRE3(const double* S, double* P);
void PSTRE2(double SX, double SY, double TXY, double& S1, double& S2, double& PANG);

// ---- flow vectors ----
void PLYIEL(double FRANG, double SIGMX, double VSCAL, double J2DEV, double SQRJ2, double LODE,
            const double* DEVIA, double RATCT, double ALPHT, double GAMMT, double DELTP, int KCRIT,
            double* AVECT, double& AVNRM);
// Rescales VECTG to the length sqrt(S); S returns that length.
void NORVEC(double* VECTG, double& S);

// ---- plastic step ----
// SCRATCH (position 2) is not read.
void MODAUX(const double* SGTOT, double* SCRATCH, const double* STRAP, const double* FGRAD, double DVOLB,
            double DVOLA, const double* DMATX, const double* ASMT, const double* AEMX, int KFLUX, int KMODE,
            const double* DP, double* VECTF, double* VECTG, double* DVECT, double& PLFACT, double& EQSIG);
void MODAUX_R(const double* SGTOT, const double* STRAP, const double* FGRAD, int KFLUX, double* VECTF,
              double* VECTG, double& EQSIG);
void PLFLOW(const double* DMATX, const double* VECTF, const double* VECTG, double HKIN, double& PLFACT,
            double* DVECT);

// ---- elasto-plastic tangent ----
void PLRIGI(const double* FGRAD, const double* DMATX, const double* AEMX, const double* ASMTI, double PLFACT,
            const double* VECTG, const double* DVECT, double* DMATP, double& ELFLAG);
void PLRIGIL(const double* DE, double* DMATLARGE);

// ---- second derivatives and consistent tangent ----
void PLY2DERI(double FVAL, const double* VECTG, double* DERVECTF);
void PLY2DENU(const double* SGTOT, const double* STRAP, const double* FGRAD, double& FVAL, double* VECTF,
              const double* VECTG, double* DERVECTF);
void CALCQ(const double* DERVECTF, const double* DMATX, double DLAMB, double* QINV);

// ---- hardening curves, dissipation family (value V, slope H) ----
void PLCURV(double CAPAP, double GE, double SIGM0, int NINDI, int NHVAR, const double* HARD_VARIABLES,
            double& VALUE, double& SLOPE);
void PLEQF1(double CAPAP, double SIGM0, double SLOPI, int KSWIT, double GE, double& SLOPE, double& VALUE);
void PLEQF2(double CAPAP, double SIGM0, double& SLOPE, double& VALUE);
void PLEQF3(double CAPAP, double SIGM0, double SIGPK, double KAPPK, double& SLOPE, double& VALUE);
void PLEQF4(double CAPAP, double SIGM0, double SIGPK, double KAPPK, double& SLOPE, double& VALUE);
void PLEQF5(double CAPAP, double GE, double SIGM0, const double* HARD_VARIABLES, double& SLOPE,
            double& VALUE);
void PLEQF6(double CAPAP, double GE, double SIGM0, const double* HARD_VARIABLES, double& SLOPE,
            double& VALUE);
void LOOKFOREP(double XDISS, double GE, const double* COEFS, double AREA1, double EPS0, double& EPSP,
               int& IFAIL);
void GETCLOSER(double XDISS, double GE, const double* COEFS, double AREA1, double EPSA, double EPSB,
               double& EPSP);
void LOOKFORS(int NEXPO, double PONE, double GTAIL, double ETA, double QTAIL, double SIGS0, double& SIGS,
              int MAXIT, int& IFAIL);
void GETCLOSES(int NEXPO, double PONE, double GTAIL, double ETA, double QTAIL, double& SIGS);

// ---- hardening variable update ----
void PLVARI(double& HARDS, const double* SGTOT, const double* DP, double EQSIG, double DVOLB, double DVOLA,
            const double* VECTG, int KMODE, double* HCAPA, double& DKAPA, double& DFDSY, double& DFDPH,
            double& PREYS, double& CAPAP);
void PLHARD(double DFDSY, double DFDPH, double DANGF, const double* VECTG, double HMODU, const double* HCAPA,
            double& HARDS);
void PLEPSI(const double* SIGMA, const double* DP, double EQSIG, double& CAPAP, double* HCAPA, double& DKAPA);
void PLEPSI_E(const double* SIGMA, const double* DP, double EQSIG, double FACTE, int KMODE, double& CAPAP,
              double* HCAPA, double& DKAPA);
void PLANFI(double CAPAP, double& ANGF, double& DANGF);
void PLANSI(double ANGF, double DANGF, double& ANGS, double& DANGS);
// DVOLB (trailing): the point volume, for the characteristic length when the
// element card gives none.
void PLEQS1(double DVOLA, double CAPAP, double& PREYS, double& HMODU, double DVOLB = 0.0);
void PLEQS2(double DVOLA, double CAPAP, double& PREYS, double& HMODU, double DVOLB = 0.0);
void PLEQS3(double CAPAP, double& PREYS, double& HMODU);

// ---- dissipation capacity and equivalent hardening stress ----
void PLCAPA(const double* SIGMA, const double* DP, double EQSIG, double DVOLB, double DVOLA, double RTENS,
            double RCOMP, int KMODE, double& GFTEN, double& GFCOM, double& CAPAP, double* HCAPA,
            double& DKAPA);
void PLCAPA_B(const double* SIGMA, const double* DP, double EQSIG, double DVOLA, double RTENS, double RCOMP,
              double SUMSA, int KMODE, double& CAPAP, double* HCAPA, double& DKAPA, double& GFTEN,
              double& GFCOM, double DVOLB = 0.0);
void PLCAPA_E(double EQSIG, double DVOLA, double RTENS, double RCOMP, double SUMSB, double SUMSC, double& GE1,
              double& GE2, double& DKAPA, double& FACTE, double DVOLB = 0.0);
// GE: the two specific fracture energies (tension, compression).
void PLEQUI(double CAPAP, const double* GE, double RTENS, double RCOMP, double& PREYS, double& HMODU);
void PLEQUI_E(double DVOLA, double CAPAP, double RTENS, double RCOMP, double& PREYS, double& HMODU,
              double DVOLB = 0.0);

// ---- hardening curves, strain family ----
void PLCURV_E(double DVOLA, int NINDI, double& VALUE, double& SLOPE, double CAPAP, double GFRAC, double SIGM0,
              double SIGPK, double KAPPK, double SLOPI, int KSWIT, double DVOLB = 0.0);
void PLEQS1_E(double DVOLA, double CAPAP, double SIGM0, double QEXPO, double GFRAC, int KSWIT, double SLOPI,
              double& SLOPE, double& VALUE, double DVOLB = 0.0);
void PLEQS2_E(double DVOLA, double CAPAP, double SIGM0, double GFRAC, int KSWIT, double& SLOPE, double& VALUE,
              double DVOLB = 0.0);
void PLEQS3_E(double DVOLA, double CAPAP, double SIGM0, double GFRAC, int KSWIT, double KAPPK, double SIGPK,
              double& SLOPE, double& VALUE, double DVOLB = 0.0);

// ---- damage criteria and capacity ----
// EQUIV (position 4) is not read.
void DAVARI(const double* SIGMA, double DVOLA, double DVOLB, double EQUIV, double ENERG, double DDAMA,
            double& KAPAD, double& PREYS);
void DECAPA(double EQUIV, double DVOLB, double DVOLA, double ENERG, double DDAMA, double RTENS, double RCOMP,
            double& GFTEN, double& GFCOM, double& KAPAD, double& ZERO);
void DAEQUI(double RTENS, double RCOMP, double KAPAD, double& PREYS);
void DACURV(double KAPAD, double SIGM0, double SLIMI, int KSWIT, int NCURV, double& FCURV, double& DFCUR);
void DAEQF1(double KAPAD, double SIGM0, double SLIMI, int KSWIT, double& FCURV, double& DFCUR);
void DAEQF2(double KAPAD, double SIGM0, double& FCURV, double& DFCUR);

// ---- isotropic damage tangent ----
void DARIGI(const double* SIGMA, double DAMAG, double DERDA, const double* DMATX, const double* AEMX,
            const double* ASMTI, const double* FGRAD, const double* VECTF, double* DMATP);
void DARINU(const double* SIGMA, const double* STRAT, double DAMAG, double GFDAM, const double* DMATX,
            const double* AEMX, const double* ASMTI, const double* FGRAD, double* DMATP);

// ---- tension and compression damage (law 18) ----
void DTEN(double& TAUEQ, double& TAUTH, double STRE0, double YOUNG, double GFREG, double& DDAMA,
          double& DAMAG);
void DCOM(double& TAUEQ, double& TAUTH, double STRE0, double YOUNG, double GFREG, double& DDAMA,
          double& DAMAG);

// ---- fatigue ----
void RFATIGA(double SEQFA, double& FNORM, int& KCYCL);
void STRFAT_L(double SULTI, double& FREDU);

}  // namespace zelk
