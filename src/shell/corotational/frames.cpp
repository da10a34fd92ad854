// Frames, nodal triads and coordinates of the corotational road. The
// reference of every element is its configuration when it enters the
// model: frames and triads are not reset between increments, so the
// deformational displacements stay total.
#include <cmath>

#include "core/run/control.h"
#include "shell/corotational/corotational.h"
#include "shell/model/shell_module.h"
#include "shell/tensors/small_matrix.h"

namespace zelk {

namespace {

// Builds the right-handed frame of a triangle from its corners: e1 along side 1-2, e3 along the
// normal, e2 = e3 x e1. Reference and current frames both come from here, so they follow one
// convention and can be compared. Both len and area are divisors: coincident or collinear nodes
// give no usable frame. For the current triangle, checkCurrentTriangle has to run first.
void elementFrame(const double* p1, const double* p2, const double* p3, double* e1, double* e2, double* e3,
                  double& area, double& len) {
  double a[3], b[3], n[3];
  for (int i = 0; i < 3; ++i) {
    a[i] = p2[i] - p1[i];
    b[i] = p3[i] - p1[i];
  }
  len = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  for (int i = 0; i < 3; ++i) e1[i] = a[i] / len;
  n[0] = a[1] * b[2] - a[2] * b[1];
  n[1] = a[2] * b[0] - a[0] * b[2];
  n[2] = a[0] * b[1] - a[1] * b[0];
  area = 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // The cross product n is twice the area long, so this division gives a unit normal.
  for (int i = 0; i < 3; ++i) e3[i] = n[i] / (2.0 * area);
  e2[0] = e3[1] * e1[2] - e3[2] * e1[1];
  e2[1] = e3[2] * e1[0] - e3[0] * e1[2];
  e2[2] = e3[0] * e1[1] - e3[1] * e1[0];
}

// Reference of element e := positions in `coords`, triads := identity.
void setElementReference(int e, const rt::Array<double>& coords) {
  const ShellElementRecord& rec = shl.VBAS5SH(e);
  for (int a = 1; a <= 3; ++a)
    for (int i = 1; i <= 3; ++i) shl.COROT_REFCOORD(i, a, e) = coords(i, rec.ENOD(a));
  // Nine entries per node; k = 0, 4 and 8 are the diagonal.
  for (int a = 0; a < 3; ++a)
    for (int k = 0; k < 9; ++k) shl.mTs(9 * a + k + 1, e) = (k % 4 == 0) ? 1.0 : 0.0;
  double e1[3], e2[3], e3[3], area, len;
  elementFrame(shl.COROT_REFCOORD.ptr(1, 1, e), shl.COROT_REFCOORD.ptr(1, 2, e),
               shl.COROT_REFCOORD.ptr(1, 3, e), e1, e2, e3, area, len);
  // Column i takes component i of the three axes, which puts the axes in the rows of TE0.
  for (int i = 0; i < 3; ++i) {
    shl.TE0(3 * i + 1, e) = e1[i];
    shl.TE0(3 * i + 2, e) = e2[i];
    shl.TE0(3 * i + 3, e) = e3[i];
  }
}

}  // namespace

// R = I + f (S + S^2/2), S being the column-major spin of th. R is orthogonal for any th, so
// repeated products keep the triads orthonormal up to rounding. The angle is 2 atan(|th|/2), not
// |th|: th = (0, 0, 2) gives f = 0.5 and a quarter turn about the third axis.
void cayleyRotation(const double* th, double* R) {
  double S[9] = {0.0, th[2], -th[1], -th[2], 0.0, th[0], th[1], -th[0], 0.0};
  double S2[9];
  shell_mat::mul<3>(S, S, S2);
  const double f = 1.0 / (1.0 + 0.25 * (th[0] * th[0] + th[1] * th[1] + th[2] * th[2]));
  for (int i = 0; i < 9; ++i) R[i] = f * (S[i] + 0.5 * S2[i]);
  for (int i = 0; i < 3; ++i) R[i + 3 * i] += 1.0;
}

void DKTOPT_COROTATIONAL_SCHEME_SETSINITIALBASES() {
  const int NELEM = ctl->NELEM;
  // Taken on the first call only; later calls keep the references and triads and just clear ASDIS.
  if (!shl.COROT_REFCOORD.allocated()) {
    shl.COROT_REFCOORD.allocate(3, 3, NELEM);
    for (int e = 1; e <= NELEM; ++e) setElementReference(e, shl.COORD_REFERENCE);
  }
  shl.ASDIS.fill(0.0);
}

void DKTOPT_COROTATIONAL_SCHEME_INITIALPARAMETERS(int IELEM, double& x12, double& x23, double& x31,
                                                  double& y12, double& y23, double& y31, double* E1,
                                                  double* E2, double* E3, double& AREA, double& THICK,
                                                  double* TE, double* TS, double* REF_COORDS,
                                                  double* CUR_COORDS) {
  const ShellElementRecord& rec = shl.VBAS5SH(IELEM);
  THICK = shl.J_THTOT(rec.IMATC);
  for (int a = 1; a <= 3; ++a)
    for (int i = 1; i <= 3; ++i) {
      REF_COORDS[(i - 1) + 3 * (a - 1)] = shl.COROT_REFCOORD(i, a, IELEM);
      CUR_COORDS[(i - 1) + 3 * (a - 1)] = shl.COORD_ITERATED(i, rec.ENOD(a));
    }
  double len;
  elementFrame(CUR_COORDS, CUR_COORDS + 3, CUR_COORDS + 6, E1, E2, E3, AREA, len);
  double k = 0.0, h = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double d = CUR_COORDS[6 + i] - CUR_COORDS[i];
    k += d * E1[i];
    h += d * E2[i];
  }
  // In the frame, node 1 is the origin, node 2 is (len, 0) and node 3 is (k, h); xij stands for xi
  // - xj. Nodes (0, 0), (4, 0), (1, 3) give x12 = -4, x23 = 3, x31 = 1, y23 = -3, y31 = 3, and
  // each set sums to zero.
  x12 = -len;
  x23 = len - k;
  x31 = k;
  y12 = 0.0;
  y23 = -h;
  y31 = h;
  for (int i = 0; i < 9; ++i) TE[i] = shl.TE0(i + 1, IELEM);
  for (int i = 0; i < 27; ++i) TS[i] = shl.mTs(i + 1, IELEM);
}

// Adds the correction in ASDIS to positions and triads, so it must run exactly once per solve. It
// follows the convergence test, whose reactions add tangent times ASDIS to the forces of the state
// before this update; moving first would count the correction twice.
void DKTOPT_COROTATIONAL_SCHEME_UPDATECURRENTBASES() {
  for (int n = 1; n <= ctl->NPOIN; ++n)
    for (int k = 1; k <= 3; ++k) shl.COORD_ITERATED(k, n) += shl.ASDIS(6 * (n - 1) + k);
  for (int e = 1; e <= ctl->NELEM; ++e) {
    const ShellElementRecord& rec = shl.VBAS5SH(e);
    for (int a = 0; a < 3; ++a) {
      const int W = rec.ENOD(a + 1);
      // Rotations are the last three of a node's six DOFs: 10, 11 and 12 for node 2.
      const double th[3] = {shl.ASDIS(6 * W - 2), shl.ASDIS(6 * W - 1), shl.ASDIS(6 * W)};
      double R[9], T[9];
      cayleyRotation(th, R);
      // mTs holds each triad row by row, T is column-major, hence the swapped index order here and
      // in the write back.
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) T[i + 3 * j] = shl.mTs(9 * a + 3 * i + j + 1, e);
      shell_mat::mul<3>(R, T, T);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) shl.mTs(9 * a + 3 * i + j + 1, e) = T[i + 3 * j];
    }
  }
}

void DKTOPT_COROTATIONAL_SCHEME_UPDATEREFERENCECOORDS() {
  // Rebuilt from COORD plus the accumulated DDISP instead of being incremented, so a repeated call
  // gives the same positions.
  for (int n = 1; n <= ctl->NPOIN; ++n)
    for (int k = 1; k <= 3; ++k) shl.COORD_REFERENCE(k, n) = shl.COORD(k, n) + shl.DDISP(6 * (n - 1) + k, 1);
  // An element not yet in the model is carried along undeformed: when it
  // enters, its reference is the configuration in which it does.
  if (shl.COROT_REFCOORD.allocated())
    for (int e = 1; e <= ctl->NELEM; ++e)
      if (shl.VBAS5SH(e).IFASE > shl.ISTAGE_ACT) setElementReference(e, shl.COORD_ITERATED);
}

}  // namespace zelk
