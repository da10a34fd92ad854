// Kernel of the micro elements: the 3D solids' shape functions and Gauss
// rules, driven by the micro element table instead of the current macro
// element, with every array passed in (the macro element in hand must not
// be touched while one of its points is being evaluated).
#include <string>

#include "core/elements/work_columns.h"
#include "core/run/control.h"
#include "core/run/runend.h"
#include "runtime/format.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "solid3d/elements/kinematics.h"
#include "solid3d/multiscale/multiscale.h"

namespace zelk {

// Evaluates micro elements one Gauss point at a time, from shape functions to strain and
// stiffness. The natural derivatives made here become Cartesian ones in JACOB3D_HOMO, which then
// feed the deformation gradient and the B matrix; KMAT_HOMO adds the point's share to the element
// stiffness. Node and Gauss-point counts come from hom.VARELEMM1, while results go to arrays the
// caller owns, stored by columns. Strain components run x, y, xy, z, xz, yz throughout.
void SFR3D_HOMO(int IELEM, const double* POSGP, double* SHAPEN, double* DERIV) {
  const int nnode = hom.VARELEMM1(2, IELEM);
  if (!solidShapeFunctions(nnode, POSGP[0], POSGP[1], POSGP[2], SHAPEN, DERIV)) {
    rt::writeList(6, {" INCORRECT NNODE ...NNODE = ", nnode, " SUBROUTINE : SFR3D"});
    rt::writeList(6, {" ELEMENT: ", IELEM});
    rt::stop(1, "zelk: micro element " + std::to_string(IELEM) + " has " + std::to_string(nnode) + " nodes");
  }
}

// Tetrahedra take 1 or 4 points and hexahedra 8 or 27. The rule is looked up only after both
// counts pass, and any refusal ends the run with the element and point numbers. STOP_TEXT is
// replaced even when the point is found.
void POSIPI_HOMO(int IELEM, int IGAUS, double* POSGP, double& WEIGP) {
  setStopText("  >Elemento no implementado aun");
  const int nnode = hom.VARELEMM1(2, IELEM), ngaus = hom.VARELEMM1(3, IELEM);
  const bool tetra = nnode == 4 || nnode == 10;
  const bool known = tetra || nnode == 8 || nnode == 20;
  const bool ruleOk = tetra ? (ngaus == 1 || ngaus == 4) : (ngaus == 8 || ngaus == 27);
  if (!known || !ruleOk || !solidGaussPoint(tetra, ngaus, IGAUS, POSGP, WEIGP))
    RUNEND_V3D(static_cast<double>(IELEM), static_cast<double>(IGAUS), ctl->STOP_TEXT);
}

// XJACM(i,j) is the derivative of coordinate j along natural direction i, summed over the nodes.
// Its inverse times the natural derivatives gives CARTD, three values per node.
void JACOB3D_HOMO(int IELEM, double* XJACM, double& DJACB, const double* DERIV, const double* ELCOD,
                  double* CARTD) {
  const int nnode = hom.VARELEMM1(2, IELEM);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      double s = 0.0;
      for (int k = 0; k < nnode; ++k) s += DERIV[i + 3 * k] * ELCOD[j + 3 * k];
      XJACM[i + 3 * j] = s;
    }
  DETERM3D(XJACM, 3, DJACB);
  // A determinant of zero or less means a flat or inverted element, whose inverse is meaningless,
  // so this test must come before INVERT3D.
  if (DJACB <= 0.0) {
    ctl->IELEM = IELEM;  // the block names the micro element
    stopOnJacobian("JACOB3D");
  }
  double xj[9], XJACI[9], work[9];
  // The inversion gets a copy, so the caller receives XJACM as it was built.
  for (int k = 0; k < 9; ++k) xj[k] = XJACM[k];
  INVERT3D(3, xj, XJACI, work);
  for (int k = 0; k < nnode; ++k)
    for (int i = 0; i < 3; ++i)
      CARTD[i + 3 * k] =
          XJACI[i] * DERIV[3 * k] + XJACI[i + 3] * DERIV[1 + 3 * k] + XJACI[i + 6] * DERIV[2 + 3 * k];
}

// F is the identity plus the displacement gradient, so a cell at rest gives exactly the identity.
// ELDIS holds displacements, not positions, with three values per node.
void GRADEF_HOMO(int IELEM, double* FGRAD, const double* ELDIS, const double* CARTD) {
  const int nnode = hom.VARELEMM1(2, IELEM);
  for (int b = 0; b < 3; ++b)
    for (int a = 0; a < 3; ++a) {
      double s = 0.0;
      for (int k = 0; k < nnode; ++k) s += ELDIS[a + 3 * k] * CARTD[b + 3 * k];
      FGRAD[a + 3 * b] = s + (a == b ? 1.0 : 0.0);
    }
}

// STRAT must hold the previous total strain on entry; STRAN returns the change and STRAT the new
// total, so a second call with the same F gives a zero increment. A stretch of F(0,0) = 1.1 alone
// gives 0.105 with LARGE set and 0.1 without.
void DEFOR_HOMO(const double* FGRAD, double* STRAN, double* STRAT) {
  auto F = [FGRAD](int a, int b) { return FGRAD[a + 3 * b]; };
  double E[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      if (ctl->LARGE != 0) {
        double c = 0.0;
        for (int m = 0; m < 3; ++m) c += F(m, i) * F(m, j);
        E[i][j] = 0.5 * c - (i == j ? 0.5 : 0.0);
      } else {
        E[i][j] = 0.5 * (F(i, j) + F(j, i)) - (i == j ? 1.0 : 0.0);
      }
    }
  // Shear entries are the sum of both off-diagonal terms, that is engineering shear, to match the
  // shear rows of BMAT_HOMO.
  const double v[6] = {E[0][0], E[1][1], E[0][1] + E[1][0], E[2][2], E[0][2] + E[2][0], E[1][2] + E[2][1]};
  for (int i = 0; i < 6; ++i) {
    STRAN[i] = v[i] - STRAT[i];
    STRAT[i] += STRAN[i];
  }
}

void BMAT_HOMO(int IELEM, double* BMATX, const double* FGRAD, const double* CARTD) {
  const int nnode = hom.VARELEMM1(2, IELEM);
  const int ncol = 3 * nnode;
  for (int i = 0; i < 6 * ncol; ++i) BMATX[i] = 0.0;
  auto B = [BMATX](int row, int col) -> double& { return BMATX[row + 6 * col]; };
  if (ctl->LARGE != 0 && ctl->LARGE != 1) {
    ctl->STOP_TEXT = rt::fpad(" >>>>ERROR IN LARGE SELECTION (ONLY 0 OR 1 IT IS POSSIBLE) ", 64);
    RUNEND_V3D(static_cast<double>(ctl->LARGE), 0.0, ctl->STOP_TEXT);
  }
  const double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // With LARGE = 0 the identity replaces F and the rows reduce to the small-strain form: the x
  // column of a node then holds only bx, by and bz, in the x, xy and xz rows.
  const double* F = ctl->LARGE == 1 ? FGRAD : I;
  for (int n = 0; n < nnode; ++n) {
    const double bx = CARTD[3 * n], by = CARTD[3 * n + 1], bz = CARTD[3 * n + 2];
    for (int a = 0; a < 3; ++a) {
      const double f1 = F[a], f2 = F[a + 3], f3 = F[a + 6];  // F(a, 1..3)
      const int col = 3 * n + a;
      B(0, col) = f1 * bx;
      B(1, col) = f2 * by;
      B(2, col) = f1 * by + f2 * bx;
      B(3, col) = f3 * bz;
      B(4, col) = f1 * bz + f3 * bx;
      B(5, col) = f2 * bz + f3 * by;
    }
  }
}

// ESTIF is added to, never cleared, so the caller must zero it before the element's first Gauss
// point. It is a full N x N array stored by columns.
void KMAT_HOMO(int IELEM, const double* BMATX, double DVOLU, const double* DMATX, int, double* ESTIF) {
  const int N = 3 * hom.VARELEMM1(2, IELEM);
  // DB = D B, then ESTIF += B^T DB dV over the whole square (D may be unsymmetric).
  double DB[6 * 60];
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < 6; ++i) {
      double s = 0.0;
      for (int k = 0; k < 6; ++k) s += DMATX[i + 6 * k] * BMATX[k + 6 * j];
      DB[i + 6 * j] = s;
    }
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) {
      double s = 0.0;
      for (int k = 0; k < 6; ++k) s += BMATX[k + 6 * i] * DB[k + 6 * j];
      ESTIF[i + N * j] += s * DVOLU;
    }
}

}  // namespace zelk
