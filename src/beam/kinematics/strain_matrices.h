// Strain-displacement matrices of the beam element at one axis point, small
// and large rotations, and the stiffness contribution of a point.
//
// Generalised strains (rows): 1 axial, 2 curvature about local y, 3 minus the
// curvature about local z, 4 twist, 5 and 6 shear along local y and z.
// Columns: six per node, translations then rotations about global X, Y, Z.
// Both paths carry minus the curvature about z in row 3, as the section
// matrices expect.
#pragma once

#include "beam/kinematics/line_element.h"
#include "beam/kinematics/rotation_algebra.h"

namespace zelk {

constexpr int kBeamStrains = 6;   // MSTRE of the beam program
constexpr int kBeamMaxNodes = 3;  // nodes an element uses
constexpr int kBeamMaxDofs = 6 * kBeamMaxNodes;

// 6 x 18, column-major: B(r, c), r and c from 1.
struct BeamB {
  double v[kBeamStrains * kBeamMaxDofs]{};
  double& operator()(int r, int c) { return v[(r - 1) + kBeamStrains * (c - 1)]; }
  double operator()(int r, int c) const { return v[(r - 1) + kBeamStrains * (c - 1)]; }
};

// Square element matrix up to 18 x 18, column-major, (i, j) from 1.
struct BeamElemMat {
  double v[kBeamMaxDofs * kBeamMaxDofs]{};
  double& operator()(int i, int j) { return v[(i - 1) + kBeamMaxDofs * (j - 1)]; }
  double operator()(int i, int j) const { return v[(i - 1) + kBeamMaxDofs * (j - 1)]; }
  void zero() {
    for (double& x : v) x = 0.0;
  }
};

// 6 x 6 section matrix, (i, j) from 1.
struct SectionMat {
  double v[36]{};
  double& operator()(int i, int j) { return v[(i - 1) + 6 * (j - 1)]; }
  double operator()(int i, int j) const { return v[(i - 1) + 6 * (j - 1)]; }
};

// Small rotations: triad L (columns local x, y, z) of the point; element
// type 1 fills all six rows, types 2 and 30 the axial row from the
// translations. Any other type writes the BAD NTYPE block and stops.
void BMAT1DS_B3D(BeamB& B, const Mat3& L, const AxisPoint& p, int nnode, int ntype);
// Large rotations: current triad L and the current axis derivative x' of the
// point. At the reference state (x' = local x) it equals the small matrix.
void BMAT1DL_B3D(BeamB& B, const Mat3& L, const Vec3& xprime, const AxisPoint& p, int nnode, int ntype);
// The BAD NTYPE block on the console and the listing, then the stop.
[[noreturn]] void badBeamType(int ntype);

// ESTIF += DLENG B^T D B over nevab columns and, when `geometric`, the
// geometric stiffness of the stresses STRSG with the current triad L and
// axis derivative x'.
void KMATRI_B3D(BeamElemMat& ESTIF, const BeamB& B, const double* STRSG, double DLENG, const SectionMat& D,
                int nevab, bool geometric, const Mat3& L, const Vec3& xprime, const AxisPoint& p, int nnode);

// Generalised strains of the large-rotation beam at a point. The iterative
// rotations DEINC[a] of the nodes are interpolated, the triad `triad` and
// the spatial curvature tensor `curv` advanced in place; xprime is the
// current axis derivative. STRAT receives the total strains (row 3 minus the
// curvature about z), STRAN the change of the force strains.
void DEFO1DL_B3D(const Vec3& xprime, const Vec3* DEINC, const AxisPoint& p, int nnode, Mat3& triad,
                 Mat3& curv, double* STRAN, double* STRAT);

// Small rotations: STRAN = B u - STRAT, STRAT = B u, over nstre rows and the
// nevab element values u.
void DEFO1DS_B3D(const BeamB& B, const double* u, int nevab, int nstre, double* STRAN, double* STRAT);

}  // namespace zelk
