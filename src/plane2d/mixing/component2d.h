// Working set of one component of a composite point for the law
// dispatcher, shared by the parallel and the serial/parallel managers.
#pragma once

#include <vector>

namespace zelk {

// Argument set of one component for the law dispatcher (4 x 4 column-major).
struct Component2D {
  double DMATX[16], DMANX[16], DMANXI[16], AEMX[16], ASMT[16], AEMXI[16], ASMTI[16], ROTM3[9];
  double STRSG[4], STRES[4], STRAP[4], STRANT[4], STRAT[4], STRAN[4], VSTRAT[4], VSTRAN[4];
  double SCALA = 0.0, SCALB = 0.0;
};

// Fills the set of component law2d.KCOMP of layer law2d.ILAYR from its
// elastic record and its converged state; the component strain is STRAT.
void DECOMP_V2D(Component2D& c, int IELEM, const double* STRAT, const double* STRAN, const double* VSTRAT,
                const double* VSTRAN, const double* F, int IGAUS, int JGAUS);
// Turns the component's stress and strains back to the element axes and
// stores them, with its scalars, as its current record.
void storeComponent2D(Component2D& c, int IELEM, int IGAUS, int JGAUS);

// What a mixing manager hands on to every component law.
struct LawInputs2D {
  double DVOLU;
  const double *VSTRAT, *VSTRAN, *F;
  double T, S;
};

// Updates component law2d.KCOMP of layer law2d.ILAYR for the strain STRAT
// (STRA0 handed to the law as the increment); D < -1 switches the buckling
// model off, D = -1 returns the layer's damage in D.
void MODUCO_SP2D(double* STRSG, double* STRAP, const double* STRAT, const double* STRA0, double& S1C,
                 double& S2C, const LawInputs2D& in, int IGAUS, int JGAUS, double& D, double* C,
                 const double* BUCKM);

// Forward-difference tangent (column j the stress change over the step of
// strain component j) of component k of layer law2d.ILAYR at STRAIN; each
// evaluation starts from the records AUXDB1, AUXDB2, and the stored-tangent
// block of AUXDB2 receives the result. STRAIN and STRESS come back as given.
void GETCT_V2D(double* CTAN, double* STRAIN, const double* STRAIN0, double* STRESS, int k,
               const std::vector<double>& AUXDB1, std::vector<double>& AUXDB2, int IELEM,
               const LawInputs2D& in, int IGAUS, int JGAUS);
void GETCT_SP2D(double* CTAN, double* STRAIN, const double* STRAIN0, double* STRESS, int k,
                const std::vector<double>& AUXDB1, std::vector<double>& AUXDB2, const LawInputs2D& in,
                int IGAUS, int JGAUS);
// Numerical tangent C of component k at STRAIN: its current records keep
// the unperturbed state with C in their tangent words; plane stress takes
// row and column 4 from the elastic matrix.
void perturbationTangent2D(double* C, double* STRAIN, const double* STRAIN0, double* STRESS, int k, int IELEM,
                           const LawInputs2D& in, int IGAUS, int JGAUS);
// Row NSTR1 and column MSTRE of DMATX from the elastic matrix of slot ICOMP.
void FILLCTAN(double* DMATX, int ICOMP);
// Temperature at the current Gauss point and the thermal strain (xx, yy,
// xy, zz, xz, yz) of material ctl->IMAT turned by its material axes R.
void GAUSSPVAR_V3D(double& TEMP);
void DEFOAL_V3D(const double* R, double* EPS);

}  // namespace zelk
