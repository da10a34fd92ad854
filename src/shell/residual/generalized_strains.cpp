// Element displacements, generalized strains and elastic generalized
// stresses of the small-deformation road, and the element internal forces
// from the generalized stresses handed over by the thickness integration.
#include <cmath>

#include "core/run/control.h"
#include "shell/corotational/element_access.h"
#include "shell/driver/shell_driver.h"
#include "shell/model/shell_module.h"
#include "shell/residual/residual.h"

namespace zelk {

namespace {

// Weighted point strains and elastic stresses (6 x 3) of an element's local
// displacements; the weight 1/3 of the three-point rule is included.
void pointStrainsStresses(const double* DISPLLOC, const double* XY, double THICK, const double* A,
                          const double* D, const double* B, double* GSTRA_GP, double* GSTRE_GP) {
  double EMEM[9], BM[108], BT[3][27];
  for (int i = 0; i < 9; ++i) EMEM[i] = A[i] / THICK;
  const double um[9] = {DISPLLOC[0], DISPLLOC[1],  DISPLLOC[2],  DISPLLOC[6], DISPLLOC[7],
                        DISPLLOC[8], DISPLLOC[12], DISPLLOC[13], DISPLLOC[14]};
  const double ub[9] = {DISPLLOC[3],  DISPLLOC[4],  DISPLLOC[5],  DISPLLOC[9], DISPLLOC[10],
                        DISPLLOC[11], DISPLLOC[15], DISPLLOC[16], DISPLLOC[17]};
  shellOptBmat(XY, EMEM, BM);
  const double x12 = XY[0] - XY[1], x23 = XY[1] - XY[2], x31 = XY[2] - XY[0];
  const double y12 = XY[3] - XY[4], y23 = XY[4] - XY[5], y31 = XY[5] - XY[3];
  const double pts[3][2] = {{0.5, 0.0}, {0.5, 0.5}, {0.0, 0.5}};
  for (int p = 0; p < 3; ++p) shellDktBmat(pts[p][0], pts[p][1], x12, x23, x31, y12, y23, y31, BT[p]);
  const double third = 1.0 / 3.0;
  for (int p = 0; p < 3; ++p) {
    double e[6] = {};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 9; ++c) {
        e[r] += third * (BM[r + 3 * c] + BM[r + 3 * (9 * (p + 1) + c)]) * um[c];
        e[3 + r] += third * BT[p][c + 9 * r] * ub[c];
      }
    for (int r = 0; r < 3; ++r) {
      GSTRA_GP[r + 6 * p] = e[r];
      GSTRA_GP[3 + r + 6 * p] = e[3 + r];
      double sm = 0.0, sb = 0.0;
      for (int c = 0; c < 3; ++c) {
        sm += A[r + 3 * c] * e[c] + B[r + 3 * c] * e[3 + c];
        sb += B[c + 3 * r] * e[c] + D[r + 3 * c] * e[3 + c];
      }
      GSTRE_GP[r + 6 * p] = sm;
      GSTRE_GP[3 + r + 6 * p] = sb;
    }
  }
}

bool active(int e) { return shl.VBAS5SH(e).IFASE <= shl.ISTAGE_ACT; }

}  // namespace

void DKTOPTELEMENTDISPL(int IELEM, const double* BASE, double* DISPLLOC) {
  const ShellElementRecord& rec = shl.VBAS5SH(IELEM);
  for (int k = 0; k < 3; ++k) {
    const int n = rec.ENOD(k + 1);
    double loc[6];
    for (int h = 0; h < 2; ++h)
      for (int i = 0; i < 3; ++i) {
        double s = 0.0;
        for (int j = 0; j < 3; ++j) s += BASE[i + 3 * j] * shl.TDISP(6 * (n - 1) + 3 * h + j + 1, 1);
        loc[3 * h + i] = s;
      }
    const int order[6] = {0, 1, 5, 2, 3, 4};  // u, v, thz, w, thx, thy
    for (int i = 0; i < 6; ++i) DISPLLOC[6 * k + i] = loc[order[i]];
  }
}

void DKTOPTELEMENTSTRAINSTRESS(const double* DISPLLOC, const double* XYCOORD, double THICK, const double* A,
                               const double* D, const double* B, double* GENSTRA, double* GENSTRE,
                               double* BFACT) {
  double SA[18], SE[18];
  pointStrainsStresses(DISPLLOC, XYCOORD, THICK, A, D, B, SA, SE);
  for (int j = 0; j < 6; ++j) {
    GENSTRA[j] = SA[j] + SA[j + 6] + SA[j + 12];
    GENSTRE[j] = SE[j] + SE[j + 6] + SE[j + 12];
    for (int i = 0; i < 3; ++i)
      // A component whose elastic mean is 0 spreads an integrated value evenly.
      BFACT[j + 6 * i] = std::abs(GENSTRE[j]) > 0.0 ? SE[j + 6 * i] / GENSTRE[j] : 1.0 / 3.0;
  }
}

void DKTOPTEVALGENERALIZEDSTRESSES() {
  // Every element writes only its own records: on the free processors, and
  // again whole on one thread if the loop is given up.
  auto one = [](int e) {
    ShellElementData d;
    shellElementData(e, false, d);
    double DL[18], GS[6], GN[6], BF[18];
    DKTOPTELEMENTDISPL(e, d.BASE, DL);
    DKTOPTELEMENTSTRAINSTRESS(DL, d.XY, d.THICK, d.A, d.D, d.B, GS, GN, BF);
    ShellElementRecord& rec = shl.VBAS5SH(e);
    for (int i = 0; i < 18; ++i) rec.BFACT.data()[i] = BF[i];
    const long b = shellElementBlock(e);
    for (int i = 1; i <= 6; ++i) {
      shl.J_BAS1EL(b + 16 + i) = GS[i - 1];
      shl.J_BAS1EL(b + 24 + i) = active(e) ? GN[i - 1] : 0.0;
    }
  };
  if (!shellElementLoop(ctl->NELEM, one))
    for (int e = 1; e <= ctl->NELEM; ++e) one(e);
  DKTOPTSETSFASESSTRAINS(2);
}

void shellElementForceVector(int IELEM, const double* GSTRE, double* FG) {
  ShellElementData d;
  shellElementData(IELEM, false, d);
  const double area = shl.VBAS5SH(IELEM).EAREA;
  double DL[18], SA[18], SE[18], P[18];
  // The element's stresses act at its mean strains; each point adds its
  // elastic departure from the mean. Scaling the elastic point stresses by
  // the ratio of the means instead would divide by a mean that may vanish,
  // and no stiffness is the derivative of it.
  DKTOPTELEMENTDISPL(IELEM, d.BASE, DL);
  pointStrainsStresses(DL, d.XY, d.THICK, d.A, d.D, d.B, SA, SE);
  for (int j = 0; j < 6; ++j) {
    const double mean = SE[j] + SE[j + 6] + SE[j + 12];
    for (int i = 0; i < 3; ++i) P[j + 6 * i] = SE[j + 6 * i] + (GSTRE[j] - mean) / 3.0;
  }
  double EMEM[9], BM[108], BT[27];
  for (int i = 0; i < 9; ++i) EMEM[i] = d.A[i] / d.THICK;
  shellOptBmat(d.XY, EMEM, BM);
  const double* XY = d.XY;
  const double x12 = XY[0] - XY[1], x23 = XY[1] - XY[2], x31 = XY[2] - XY[0];
  const double y12 = XY[3] - XY[4], y23 = XY[4] - XY[5], y31 = XY[5] - XY[3];
  const double pts[3][2] = {{0.5, 0.0}, {0.5, 0.5}, {0.0, 0.5}};
  double Fm[9] = {}, Fb[9] = {};
  for (int p = 0; p < 3; ++p) {
    shellDktBmat(pts[p][0], pts[p][1], x12, x23, x31, y12, y23, y31, BT);
    for (int c = 0; c < 9; ++c)
      for (int r = 0; r < 3; ++r) {
        Fm[c] += area * (BM[r + 3 * c] + BM[r + 3 * (9 * (p + 1) + c)]) * P[r + 6 * p];
        Fb[c] += area * BT[c + 9 * r] * P[3 + r + 6 * p];
      }
  }
  for (int k = 0; k < 3; ++k) {
    const double loc[6] = {Fm[3 * k], Fm[3 * k + 1], Fb[3 * k], Fb[3 * k + 1], Fb[3 * k + 2], Fm[3 * k + 2]};
    for (int h = 0; h < 2; ++h)
      for (int j = 0; j < 3; ++j) {
        double s = 0.0;
        for (int i = 0; i < 3; ++i) s += d.BASE[i + 3 * j] * loc[3 * h + i];
        FG[6 * k + 3 * h + j] = s;
      }
  }
}

void shellAddElementForces(int IELEM, const double* FG) {
  const ShellElementRecord& rec = shl.VBAS5SH(IELEM);
  for (int k = 0; k < 3; ++k) {
    const long o = 6L * (rec.ENOD(k + 1) - 1);
    for (int i = 1; i <= 6; ++i) shl.J_LHS(o + i) += FG[6 * k + i - 1];
  }
}

void DKTOPTEVALELASTICLOADS(int IELEM, const double* GSTRE) {
  double FG[18];
  shellElementForceVector(IELEM, GSTRE, FG);
  shellAddElementForces(IELEM, FG);
}

}  // namespace zelk
