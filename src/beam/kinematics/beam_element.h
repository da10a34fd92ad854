// The beam element in hand: its nodes, equations, coordinates and nodal
// values gathered from the tables, the section matrices of its cross
// section, and the element tangent.
#pragma once

#include "beam/kinematics/strain_matrices.h"
#include "core/run/control.h"

namespace zelk {

struct BeamElement {
  int ielem = 0, nnode = 0, ntype = 0, ngaus = 0, nevab = 0;
  int node[kBeamMaxNodes]{};   // node numbers of the tables
  int eq[kBeamMaxNodes][6]{};  // global DOF of node a, DOF d (0: none)
  Vec3 xyz[kBeamMaxNodes]{};   // reference coordinates
  double u[kBeamMaxDofs]{};    // totals of TDISP column 1
  double v[kBeamMaxDofs]{};    // velocities, TDISP column 2
  double du[kBeamMaxDofs]{};   // latest correction ASDIS
  bool released[kBeamMaxDofs]{};
  bool anyReleased = false;
  double posgp[3]{}, weigp[3]{};
  int dof(int k) const { return eq[(k - 1) / 6][(k - 1) % 6]; }  // element DOF k from 1
  Vec3 position(int a) const {                                   // current position of node a (from 0)
    return {xyz[a][0] + u[6 * a], xyz[a][1] + u[6 * a + 1], xyz[a][2] + u[6 * a + 2]};
  }
};

// Fetches element IELEM and gathers its data; sets LSECC and IRELE.
void fetchBeamElement(int IELEM, BeamElement& el);
// f(el) for every element in turn, fetched and gathered.
template <class F>
void forEachBeamElement(F&& f);
// a(g) += v(k) for every element DOF k with a global DOF g.
template <class A>
void addAtElementDofs(const BeamElement& el, A& a, const double* v) {
  for (int k = 1; k <= el.nevab; ++k)
    if (el.dof(k) > 0) a(el.dof(k)) += v[k - 1];
}
// Section stiffness and viscosity matrices of cross section LSECC.
void CGLOB1D_B3D(SectionMat& DMANX, SectionMat& CVISC);
// Triad copy k of point g of element e, and its store.
Mat3 beamTriad(int e, int g, int k);
void storeBeamTriad(int e, int g, int k, const Mat3& L);
// Shape functions and arc-length derivatives of point g (from 1), and the
// current axis derivative x' (positions under large rotations).
AxisPoint beamAxisPoint(const BeamElement& el, int g);
Vec3 currentAxisDerivative(const BeamElement& el, const AxisPoint& p);
// Strain matrix of point g: small or large rotations.
void beamStrainMatrix(const BeamElement& el, int g, const AxisPoint& p, BeamB& B);
// Weight of point g: length factor times Gauss weight, 1 for type 30.
double beamPointWeight(const BeamElement& el, int g, const AxisPoint& p);

// Static condensation of the released DOFs of the element out of K (n x n):
// K_rr - K_rc K_cc^-1 K_cr, released rows and columns cleared. The released
// end rotation is then free, as a hinge.
void condenseReleased(BeamElemMat& K, const BeamElement& el);
// Released DOF values that balance the element's internal forces f with
// the element loads t there: u_c += K_cc^-1 (t_c - f_c). Returns false when
// nothing is released.
bool releasedCorrection(const BeamElemMat& K, const BeamElement& el, const double* f, const double* t,
                        double* uc);

// Element tangent of IELEM into ESTIF (effective stiffness in a dynamic
// stage when ITASK is 1), with EDAMP and EMASA in dynamic stages.
void RIGIB3D(int IELEM, int ITASK);
// The static tangent of the element in hand into K (material, geometric,
// point damping into C when C is given); no condensation.
void beamStaticTangent(const BeamElement& el, BeamElemMat& K, BeamElemMat* C);

template <class F>
void forEachBeamElement(F&& f) {
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BeamElement el;
    fetchBeamElement(ie, el);
    f(el);
  }
}

}  // namespace zelk
