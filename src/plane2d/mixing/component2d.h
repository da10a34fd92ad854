// Working set of one component of a composite point for the law
// dispatcher, shared by the parallel and the serial/parallel managers.
#pragma once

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

}  // namespace zelk
