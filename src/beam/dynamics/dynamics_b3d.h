// Dynamics of the beam element with small rotations: element mass,
// Rayleigh damping, Newmark effective stiffness and forces, ground
// acceleration loads.
#pragma once

#include <vector>

#include "beam/kinematics/beam_element.h"

namespace zelk {

// Newmark constants of the time step into AZERO (c0), AONE (c1), DTINV (c2):
// the beta terms for the Newmark scheme (ITIMS 1) only. A zero time step, or
// a beta that is not positive with the Newmark scheme, ends the run.
void newmarkConstantsB3D();
// Mass of the element in hand into M, integrated exactly along the axis:
// with IMASS 1 the consistent mass of the section density matrix, any other
// value the lumped one (each node its share of the density's diagonal, on
// its own block), turned from the section's local axes to the global DOFs.
void MASMATB3D(const BeamElement& el, BeamElemMat& M);
// The element masses of the load case's mass option, kept for the run:
// they are formed in the reference triads, which no step changes, so only
// the mass option changes them. Element ie's mass starts at at[ie - 1] of
// M, NEVAB x NEVAB by columns (-1: an element without one).
struct ElementMassesB3D {
  std::vector<double> M;
  std::vector<long> at;
  int imass = 0;
  bool formed = false;
  void reset() { *this = ElementMassesB3D{}; }
};
inline ElementMassesB3D emb3;
// Forms the table for the mass option in force unless it holds it; on the
// main thread, outside the element loops.
void formElementMassesB3D();
// The element mass M(i, j) of column-major storage with leading dimension ld.
struct BeamMassView {
  const double* v;
  int ld;
  double operator()(int i, int j) const { return v[(i - 1) + ld * (j - 1)]; }
};
// f(M) with the mass of the element in hand: from the table when it holds
// it, else formed here (the same bits either way).
template <class F>
void withElementMass(const BeamElement& el, F&& f) {
  const ElementMassesB3D& t = emb3;
  if (t.formed && t.imass == ctl->IMASS && el.ielem >= 1 && el.ielem <= static_cast<int>(t.at.size()) &&
      t.at[el.ielem - 1] >= 0) {
    f(BeamMassView{t.M.data() + t.at[el.ielem - 1], el.nevab});
    return;
  }
  BeamElemMat M;
  MASMATB3D(el, M);
  f(BeamMassView{M.v, kBeamMaxDofs});
}
// EDAMP += RAYLM EMASA + RAYLK ESTIF; ESTIF += c0 EMASA + c1 EDAMP (Newmark)
// or c2 EDAMP, the latter for ITASK 1 only. Large rotations end the run.
void beamDynamicTail(const BeamElement& el, int ITASK);
// First-iteration right-hand side and the inertia and damping forces of an
// iteration, element by element into ELOAD column 1.
void EQFOR0_B3D();
void EQFOR1_B3D();
// Large rotations: the Newmark rates of point g of the element in hand
// (after its strains), the inertia tangent of the element (Newmark factors
// included), and the first-iteration and iteration inertia forces.
void DEFO1VL_B3D(const BeamElement& el, int g, const AxisPoint& p);
void MASMATLB3D(const BeamElement& el, BeamElemMat& K);
// A released end DOF belongs to the element alone, condensed out of its
// stiffness: it takes none of the element's inertia (rows and columns of
// K cleared), as under small rotations.
void releasedEndsCarryNoInertia(const BeamElement& el, BeamElemMat& K);
void EQFOR0L_B3D();
void EQFOR1L_B3D();
// Rate of the kinetic energy of the element in hand from the rates of its
// axis points (large rotations).
double kineticPowerL(const BeamElement& el);
// Inertia loads of the ground acceleration change of the increment into
// RLOAD column 1 of every element.
void FMASIC_B3D();

}  // namespace zelk
