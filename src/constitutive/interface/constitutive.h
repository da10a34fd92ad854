// Per-layer entry of the constitutive library, the component driver, the
// law switch and the numerical tangent. Vectors have N = 6 components
// (xx, yy, xy, zz, xz, yz, engineering shear strains); matrices are N x N
// column-major; F is the 3 x 3 deformation gradient.
#pragma once

namespace zelk {

// Hands layer ILAY of the current point to its mixing manager ("P", "SP",
// "NT"). The 3D caller tests cmod->IERR_SP / IERR_NT afterwards.
void CONSTITUTIVEMAIN(double* VB1_V3DL, double* VB2_V3DL, double* VB4_V3DL, double* STRAN, double* STRAT,
                      double* VSTRAN, double* VSTRAT, double* FGRAD, double DVOLU, double DETF, int N,
                      double& DAMNUM, double& DISINC, double& DAMDEN, double* LSTRSG, double* LSTRPL,
                      double TEMPL);

// A law adds its damage and dissipation sums over the whole point volume; a
// component or a layer fills only its share of that volume, so what it added
// since the last keep() is scaled by that share.
class EnergyShare {
 public:
  EnergyShare(double& DAMNUM, double& DISINC, double& DAMDEN)
      : num_(DAMNUM), dis_(DISINC), den_(DAMDEN), num0_(DAMNUM), dis0_(DISINC), den0_(DAMDEN) {}
  void keep(double share) {
    num0_ = num_ = num0_ + share * (num_ - num0_);
    dis0_ = dis_ = dis0_ + share * (dis_ - dis0_);
    den0_ = den_ = den0_ + share * (den_ - den0_);
  }

 private:
  double &num_, &dis_, &den_;
  double num0_, dis0_, den0_;
};

// One component material (cmod->ICOMP of layer cmod->ILAY). VB1/VB2: the
// component's record pair (block 1 then block 2); VB4 its tangent record.
void MODUCO(double* STRSGC, double* STRPLC, double* STRAPC, const double* STRAT, const double* STRAN,
            double DVOLU, const double* VSTRAT, const double* VSTRAN, const double* F, double* VB1,
            double* VB2, const double* VB4, int N, double DETF, double& DAMNUM, double& DISINC,
            double& DAMDEN, double T);

void DECOMP(double* DMATX, double* DMANX, double* STRSGC, double* STRES, double* STRATC, double* STRANC,
            double* STRAPC, const double* STRAT, const double* STRAN, double* VSTRATC, double* VSTRANC,
            const double* VSTRAT, const double* VSTRAN, double* STRANTC, double& EQSTR, double* AEMX,
            double* AEMXI, double* ASMT, double* ASMTI, const double* F, const double* VB1, const double* VB2,
            const double* VB4, int N, double T);
void RECOMP(const double* DMANX, double* STRSGC, double* STRPLC, double* STRAPC, const double* STRATC,
            const double* VSTRATC, double EQSTR, double* VB1B2, double* VB2B2, int N);

// Component tangent in layer axes from the component's record-2 block.
void OBCTAN(double* CMAT, int K, int N, const double* VB2);
// S = D * E.
void CALTEN(const double* D, double* S, const double* E, int N);

// Law switch of the component cmod->NUMAT.
void MODULP(double* STRES, double* STRSG, double* STRAT, double* STRAN, double* STRAP, double* STRANT,
            double* VSTRAT, double* VSTRAN, double& EQSTR, double* DMANX, double* DMATX, double* ASMT,
            double* AEMX, double* AEMXI, double* ASMTI, double* F, double& DVOLU, double& DETF,
            double& DAMNUM, double& DISINC, double& DAMDEN);

// Forward-difference tangent of the component; written into the tangent
// block of cmod->INTVAR. VB1/VB2: the component's record pairs. STRANTC and
// VSTRANC (thermal strain, viscous strain increment, material axes) make the
// perturbed evaluations see what the reference evaluation saw.
void CTANG(double* DMATX, double* DMANX, double* CMAT, const double* STRSGORI, const double* STRATORI,
           const double* STRAPORI, const double* VSTRATORI, double EQSTR, double* AEMX, double* AEMXI,
           double* ASMT, double* ASMTI, double* F, double DVOLU, const double* VB1, const double* VB2, int N,
           double DETF, double& DAMNUM, double& DISINC, double& DAMDEN, const double* STRANTC,
           const double* VSTRANC);

}  // namespace zelk
