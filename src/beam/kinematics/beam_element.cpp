/*
 * Builds the stiffness matrix of one beam element, and its viscous matrix in dynamic runs, from
 * the shared model arrays. fetchBeamElement must come first: it copies nodes, displacements and
 * releases into a BeamElement and sets the section number that CGLOB1D_B3D reads.
 * beamStaticTangent then sums over the integration points, each giving a strain matrix, a weight
 * and the stored section forces. RIGIB3D runs the whole sequence, condenses the released DOFs out
 * of the stiffness and leaves the result in ESTIF and EDAMP. With LARGE nonzero the current axis
 * and the second stored triad replace the first triad, and the axial force adds stiffness.
 */
#include "beam/kinematics/beam_element.h"

#include <cmath>

#include "beam/driver/point_table_b3d.h"
#include "beam/dynamics/dynamics_b3d.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"

namespace zelk {

void fetchBeamElement(int IELEM, BeamElement& el) {
  ControlVars& c = *ctl;
  c.IELEM = IELEM;
  BASE5O_B3D(IELEM);
  // Starting from a fresh element drops release flags and values of the one handled before.
  el = BeamElement{};
  el.ielem = IELEM;
  el.nnode = c.NNODE;
  el.ntype = c.NTYPE;
  el.ngaus = c.NGAUS;
  el.nevab = 6 * c.NNODE;
  cb3->LSECC = wb3->MATNO(1);
  c.IRELE = wb3->MATNO(2);
  for (int g = 1; g <= el.ngaus && g <= 3; ++g) {
    el.posgp[g - 1] = elm->POSGP(g);
    el.weigp[g - 1] = elm->WEIGP(g);
  }
  // Releases need both a nonzero code on the element and its own flag; IFLIB then picks the single
  // equations.
  const bool releases = c.IRELE != 0 && mb3.LIBEL.allocated() && mb3.LIBEL(IELEM) == 1;
  for (int a = 1; a <= el.nnode && a <= kBeamMaxNodes; ++a) {
    const int l = elm->LNODS(a);
    const int n = l < 0 ? -l : l;
    el.node[a - 1] = n;
    BASE6O_B3D(n);
    // BASE6O_B3D brings back the running equation total of node n. With LASTEQ = 12 and 6 DOFs the
    // offset is 6 and the node's equations are 7 to 12.
    const int offset = c.LASTEQ - c.NDOFNP;
    const int in = mdl.LPNINV(n);
    for (int i = 1; i <= 3; ++i) el.xyz[a - 1][i - 1] = mdl.COORD(in, i);
    for (int d = 1; d <= 6 && d <= c.NDOFNP; ++d) {
      const int e = offset + d;
      // The element vectors hold six places per node whatever NDOFNP is: DOF 3 of the second node
      // goes to index 8. Places beyond NDOFNP keep their reset value.
      const int k = 6 * (a - 1) + d - 1;
      el.eq[a - 1][d - 1] = e;
      el.u[k] = mdl.TDISP(e, 1);
      el.v[k] = mdl.TDISP(e, 2);
      el.du[k] = mdl.ASDIS.allocated() ? mdl.ASDIS(e) : 0.0;
      if (releases && mdl.IFLIB.allocated() && mdl.IFLIB(e) == 1) el.released[k] = el.anyReleased = true;
    }
  }
}

// Unpacks two symmetric 6 x 6 matrices stored as 21 upper-triangle values, row by row: k is 0 for
// (1,1), 5 for (1,6), 6 for (2,2) and 20 for (6,6). The section is the LSECC set by the last
// fetchBeamElement.
void CGLOB1D_B3D(SectionMat& DMANX, SectionMat& CVISC) {
  BASE4_B3D(cb3->LSECC, 0, 0, 2);
  int k = 0;
  for (int i = 1; i <= 6; ++i)
    for (int j = i; j <= 6; ++j, ++k) {
      DMANX(i, j) = DMANX(j, i) = wb3->VB4(cb3->KVDMANX + 1 + k);
      CVISC(i, j) = CVISC(j, i) = wb3->VB4(cb3->KVCVISC + 1 + k);
    }
}

// Returns a copy; a changed triad has to go back through storeBeamTriad.
Mat3 beamTriad(int e, int g, int k) {
  Mat3 L;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) L(i, j) = mb3.locglob(e, g, i, j, k);
  return L;
}

void storeBeamTriad(int e, int g, int k, const Mat3& L) {
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) mb3.locglob(e, g, i, j, k) = L(i, j);
}

AxisPoint beamAxisPoint(const BeamElement& el, int g) {
  AxisPoint p;
  SFR1D_B3D(el.posgp[g - 1], el.nnode, p);
  JACOB1D_B3D(el.nnode, el.xyz, p, el.ielem);
  return p;
}

Vec3 currentAxisDerivative(const BeamElement& el, const AxisPoint& p) {
  Vec3 xp{};
  for (int a = 0; a < el.nnode; ++a) {
    const Vec3 x = el.position(a);
    for (int i = 0; i < 3; ++i) xp[i] += p.CARTD[a] * x[i];
  }
  return xp;
}

void beamStrainMatrix(const BeamElement& el, int g, const AxisPoint& p, BeamB& B) {
  if (ctl->LARGE == 0)
    BMAT1DS_B3D(B, beamTriad(el.ielem, g, 1), p, el.nnode, el.ntype);
  else
    BMAT1DL_B3D(B, beamTriad(el.ielem, g, 2), currentAxisDerivative(el, p), p, el.nnode, el.ntype);
}

double beamPointWeight(const BeamElement& el, int g, const AxisPoint& p) {
  // Type 30 is not integrated over a length, so neither the Jacobian nor the Gauss weight enters.
  return el.ntype == 30 ? 1.0 : p.AXJAC * el.weigp[g - 1];
}

namespace {

// Solves A x = b in place (n x n, leading dimension 18) by elimination with
// partial pivoting; false for a singular A.
bool solveSmall(double A[kBeamMaxDofs][kBeamMaxDofs], double* b, int n) {
  // Both A and b are overwritten, so callers build A afresh for each solve.
  for (int k = 0; k < n; ++k) {
    int p = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(A[i][k]) > std::fabs(A[p][k])) p = i;
    if (A[p][k] == 0.0) return false;
    if (p != k) {
      for (int j = 0; j < n; ++j) std::swap(A[k][j], A[p][j]);
      std::swap(b[k], b[p]);
    }
    for (int i = k + 1; i < n; ++i) {
      const double f = A[i][k] / A[k][k];
      for (int j = k; j < n; ++j) A[i][j] -= f * A[k][j];
      b[i] -= f * b[k];
    }
  }
  for (int k = n - 1; k >= 0; --k) {
    for (int j = k + 1; j < n; ++j) b[k] -= A[k][j] * b[j];
    b[k] /= A[k][k];
  }
  return true;
}

// The list holds DOF numbers counted from 1, as the matrix indices are, while the released flags
// count from 0.
int releasedList(const BeamElement& el, int* list) {
  int n = 0;
  for (int k = 1; k <= el.nevab; ++k)
    if (el.released[k - 1]) list[n++] = k;
  return n;
}

}  // namespace

// Static condensation: each retained term loses what passes through the released DOFs. For a 2 x 2
// matrix with 4 on the diagonal and 2 off it, releasing the second DOF leaves 4 - 2*2/4 = 3.
void condenseReleased(BeamElemMat& K, const BeamElement& el) {
  int c[kBeamMaxDofs];
  const int nc = releasedList(el, c);
  if (nc == 0) return;
  // Column j of K_cc^-1 K_c,all, one solve per retained column.
  BeamElemMat R = K;
  for (int j = 1; j <= el.nevab; ++j) {
    if (el.released[j - 1]) continue;
    double A[kBeamMaxDofs][kBeamMaxDofs], x[kBeamMaxDofs];
    for (int a = 0; a < nc; ++a) {
      x[a] = K(c[a], j);
      for (int b = 0; b < nc; ++b) A[a][b] = K(c[a], c[b]);
    }
    if (!solveSmall(A, x, nc)) return;  // nothing holds the released DOFs: leave K as it is
    for (int i = 1; i <= el.nevab; ++i) {
      if (el.released[i - 1]) continue;
      double s = 0.0;
      for (int a = 0; a < nc; ++a) s += K(i, c[a]) * x[a];
      // The terms come from K, not R, so each column is reduced from the uncondensed matrix.
      R(i, j) = K(i, j) - s;
    }
  }
  // With their rows and columns at 0 the released DOFs add nothing to the assembled system.
  for (int a = 0; a < nc; ++a)
    for (int k = 1; k <= el.nevab; ++k) R(c[a], k) = R(k, c[a]) = 0.0;
  K = R;
}

// Solves for the released displacements that close the gap t - f and adds them to uc. K must be
// the matrix before condenseReleased, whose zeroed rows would make the solve fail. On false, uc is
// untouched.
bool releasedCorrection(const BeamElemMat& K, const BeamElement& el, const double* f, const double* t,
                        double* uc) {
  int c[kBeamMaxDofs];
  const int nc = releasedList(el, c);
  if (nc == 0) return false;
  double A[kBeamMaxDofs][kBeamMaxDofs], x[kBeamMaxDofs];
  for (int a = 0; a < nc; ++a) {
    x[a] = t[c[a] - 1] - f[c[a] - 1];
    for (int b = 0; b < nc; ++b) A[a][b] = K(c[a], c[b]);
  }
  if (!solveSmall(A, x, nc)) return false;
  for (int a = 0; a < nc; ++a) uc[c[a] - 1] += x[a];
  return true;
}

void beamStaticTangent(const BeamElement& el, BeamElemMat& K, BeamElemMat* C) {
  K.zero();
  if (C) C->zero();
  SectionMat D, V;
  CGLOB1D_B3D(D, V);
  for (int g = 1; g <= el.ngaus; ++g) {
    BASE1_B3D(el.ielem, g, 0, 2, 2);
    double strsg[6];
    for (int i = 0; i < 6; ++i) strsg[i] = wb3->VB1(b3d::kSTRSG + 1 + i);
    if (el.ntype != 1 && el.ntype != 2 && el.ntype != 30) badBeamType(el.ntype);
    const AxisPoint p = beamAxisPoint(el, g);
    BeamB B;
    beamStrainMatrix(el, g, p, B);
    const double w = beamPointWeight(el, g, p);
    const bool large = ctl->LARGE != 0;
    // The flag hands the force-dependent part of type 1 to KMATRI_B3D; the other types get theirs
    // in the block below.
    KMATRI_B3D(K, B, strsg, w, D, el.nevab, large && el.ntype == 1,
               large ? beamTriad(el.ielem, g, 2) : Mat3{}, large ? currentAxisDerivative(el, p) : Vec3{}, p,
               el.nnode);
    // An axial member turning with its axis stiffens across it by its force.
    if (large && el.ntype != 1) {
      const Vec3 xp = currentAxisDerivative(el, p);
      // The bracket below removes the direction of the axis, so the force acts across it alone.
      // For a unit axis along x the xx factor is 0 while yy and zz get the full force. Only the
      // three translations of each node are touched.
      const double len = norm(xp), nax = strsg[0] / len;
      for (int a = 0; a < el.nnode; ++a)
        for (int b = 0; b < el.nnode; ++b)
          for (int j = 1; j <= 3; ++j)
            for (int i = 1; i <= 3; ++i)
              K(6 * a + i, 6 * b + j) += w * p.CARTD[a] * p.CARTD[b] * nax *
                                         ((i == j ? 1.0 : 0.0) - xp[i - 1] * xp[j - 1] / (len * len));
    }
    // Section viscosity of the point (small rotations only).
    if (C && !large) KMATRI_B3D(*C, B, strsg, w, V, el.nevab, false, Mat3{}, Vec3{}, p, el.nnode);
  }
}

void RIGIB3D(int IELEM, int ITASK) {
  BeamElement el;
  fetchBeamElement(IELEM, el);
  BeamElemMat K, C;
  const bool dynamic = ctl->IDINA == 1;
  beamStaticTangent(el, K, dynamic ? &C : nullptr);
  double measure = 0.0;
  for (int g = 1; g <= el.ngaus; ++g) measure += beamPointWeight(el, g, beamAxisPoint(el, g));
  // Type 30 has weight 1 at each point, so its sum would be the number of points; the measure is
  // set to 1 instead.
  cb3->EMEAS = el.ntype == 30 ? 1.0 : measure;
  BASE5I_B3D(IELEM);
  // This comes after the tangent is complete, as condensing needs the full coupling between
  // released and retained DOFs.
  condenseReleased(K, el);
  ElementArrays& e = *elm;
  for (int j = 1; j <= el.nevab; ++j)
    for (int i = 1; i <= el.nevab; ++i) {
      e.ESTIF(i, j) = K(i, j);
      e.EDAMP(i, j) = C(i, j);
    }
  if (dynamic) beamDynamicTail(el, ITASK);
}

}  // namespace zelk
