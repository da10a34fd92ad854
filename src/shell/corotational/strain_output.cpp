// Output of an accepted corotational increment: every element's total
// generalized strains and stresses from its deformational displacements,
// turned to the element's reference axes, the shear forces of the smoothed
// moments and the strains and stresses of every layer's materials.
#include <cmath>
#include <string>

#include "core/run/control.h"
#include "runtime/text.h"
#include "shell/corotational/corotational.h"
#include "shell/corotational/element_access.h"
#include "shell/driver/shell_driver.h"
#include "shell/driver/shell_steps.h"
#include "shell/model/shell_module.h"
#include "shell/residual/residual.h"
#include "shell/tensors/shell_tensors.h"
#include "shell/tensors/small_matrix.h"

namespace zelk {

namespace {

// v := components in axes turned by theta degrees; strains with the strain
// transformation, stresses (forces, moments) with the stress one, T^-T.
void turnStrain(double* v, double theta) {
  double T[9];
  DKTOPTEVALROTATIONMATRIX2DCASE(theta, T);
  shell_mat::mulVec<3>(T, v, v);
}
void turnStress(double* v, double theta) {
  double T[9];
  DKTOPTEVALROTATIONMATRIX2DCASE(-theta, T);
  shell_mat::mulTVec<3>(T, v, v);
}

// The current side-1-2 frame of element e turned by its reference angle:
// the axes of its output strains and moments (rows).
void outputFrameOf(int e, double* R) {
  const ShellElementRecord& rec = shl.VBAS5SH(e);
  double X[9], B[9];
  for (int a = 0; a < 3; ++a)
    for (int i = 0; i < 3; ++i) X[a + 3 * i] = shl.COORD_ITERATED(i + 1, rec.ENOD(a + 1));
  shellSideFrame(X, B);
  const double t = shl.TENSORANGLES(e) * 3.141592653589793 / 180.0, c = std::cos(t), s = std::sin(t);
  for (int j = 0; j < 3; ++j) {
    R[0 + 3 * j] = c * B[0 + 3 * j] + s * B[1 + 3 * j];
    R[1 + 3 * j] = -s * B[0 + 3 * j] + c * B[1 + 3 * j];
    R[2 + 3 * j] = B[2 + 3 * j];
  }
}

bool active(int e) { return shl.VBAS5SH(e).IFASE <= shl.ISTAGE_ACT; }

// Layer strain at the layer's mid-plane in its own axes, from the element's
// converged generalized strains less those it had when its stage began.
void layerStrain(int IELEM, int ILAY, int& g, double* eps) {
  const long b = shellElementBlock(IELEM);
  double e[6];
  for (int i = 0; i < 6; ++i) e[i] = shl.J_BAS1EL(b + 1 + i);
  const int s = shl.ISTAGE_ACT;
  // A phase of a stage past NFASE has no stage record: none of its elements
  // joined late.
  if (s >= 2 && shl.J_FASE.allocated() && s - 1 <= shl.J_FASE.extent(1) && shl.J_FASE(s - 1).IDONE == 1) {
    const ShellFaseRecord& f = shl.J_FASE(s - 1);
    for (int i = 1; i <= f.NELFASE; ++i)
      if (f.ELEMENTS(i) == IELEM)
        for (int k = 0; k < 6; ++k) e[k] -= f.STRAIN(6 * (i - 1) + k + 1);
  }
  g = shl.I_LAY(shl.VBAS5SH(IELEM).IMATC) + ILAY;
  const double z = shl.J_ZHLAY(g);
  for (int i = 0; i < 3; ++i) eps[i] = e[i] + z * e[3 + i];
  turnStrain(eps, shl.J_LAEULER(1, g));
}

void storeLayerRecord(int IELEM, int ILAY, int j, const double* eps, const double* sig) {
  const long nrec = shl.IPOS_BAS1MS[20] - 1;
  const long r = shl.I_BAS1MS(shl.I_BAS1L(IELEM) + ILAY) + j;
  const long o = nrec * (r - 1);
  const int places[3] = {0, 1, 3};  // xx, yy, xy of the shell's order xx, yy, zz, xy, xz, yz
  for (int i = 0; i < 3; ++i) {
    shl.J_BAS1MS(o + shl.IPOS_BAS1MS[2] + places[i], 1) = sig[i];
    shl.J_BAS1MS(o + shl.IPOS_BAS1MS[3] + places[i], 1) = eps[i];
  }
}

}  // namespace

void DKTOPT_COROTATIONAL_SCHEME_STRAIN_STRESS(const double* UD, const double* XL, double THICK, double x12,
                                              double x23, double x31, double y12, double y23, double y31,
                                              const double* A, const double* D, const double* B, double* GS,
                                              double* GN) {
  for (int i = 0; i < 6; ++i) GS[i] = GN[i] = 0.0;
  double EMEM[9], BM[108], BT[3][27];
  for (int i = 0; i < 9; ++i) EMEM[i] = A[i] / THICK;
  const double um[9] = {UD[0], UD[1], UD[5], UD[6], UD[7], UD[11], UD[12], UD[13], UD[17]};
  const double ub[9] = {UD[2], UD[3], UD[4], UD[8], UD[9], UD[10], UD[14], UD[15], UD[16]};
  shellOptBmat(XL, EMEM, BM);
  const double pts[3][2] = {{0.5, 0.0}, {0.5, 0.5}, {0.0, 0.5}};
  for (int p = 0; p < 3; ++p) shellDktBmat(pts[p][0], pts[p][1], x12, x23, x31, y12, y23, y31, BT[p]);
  const double third = 0.3333333333333333;
  for (int p = 0; p < 3; ++p)
    for (int r = 0; r < 3; ++r) {
      double sm = 0.0, sb = 0.0;
      for (int c = 0; c < 9; ++c) {
        sm += (BM[r + 3 * c] + BM[r + 3 * (9 * (p + 1) + c)]) * um[c];
        sb += BT[p][c + 9 * r] * ub[c];
      }
      GS[r] += third * sm;
      GS[3 + r] += third * sb;
    }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      GN[i] += A[i + 3 * j] * GS[j] + B[i + 3 * j] * GS[3 + j];
      GN[3 + i] += B[i + 3 * j] * GS[j] + D[i + 3 * j] * GS[3 + j];
    }
}

void SWEETOUTPUT_COROTATIONAL_STRAINS() {
  // Each element writes only its own block: on the free processors, and
  // again whole on one thread if the loop is given up.
  auto one = [](int e) {
    ShellElementData d;
    shellElementData(e, true, d);
    double x12, x23, x31, y12, y23, y31, E1[3], E2[3], E3[3], AREA, THICK, TE[9], TS[27], RC[9], CC[9],
        UD[18];
    DKTOPT_COROTATIONAL_SCHEME_INITIALPARAMETERS(e, x12, x23, x31, y12, y23, y31, E1, E2, E3, AREA, THICK, TE,
                                                 TS, RC, CC);
    DKTOPT_COROTATIONAL_SCHEME_EVALPUREDISPLACEMENTS(RC, CC, E1, E2, E3, TS, TE, UD);
    double GS[6], GN[6];
    DKTOPT_COROTATIONAL_SCHEME_STRAIN_STRESS(UD, d.XY, THICK, x12, x23, x31, y12, y23, y31, d.A, d.D, d.B, GS,
                                             GN);
    const double th = shl.TENSORANGLES(e);
    turnStrain(GS, th);
    turnStrain(GS + 3, th);
    turnStress(GN, th);
    turnStress(GN + 3, th);
    if (!active(e))
      for (double& v : GN) v = 0.0;
    // Total strains and stresses: the deformational displacements are
    // measured from the element's reference, not from the increment's start.
    const long b = shellElementBlock(e);
    for (int i = 1; i <= 6; ++i) {
      shl.J_BAS1EL(b + i) = GS[i - 1];
      shl.J_BAS1EL(b + 8 + i) = GN[i - 1];
      shl.J_BAS1EL(b + 24 + i) = GN[i - 1];
    }
  };
  if (!shellElementLoop(ctl->NELEM, one))
    for (int e = 1; e <= ctl->NELEM; ++e) one(e);
  corotationalInternalForces(false);
  DKTOPT_COROTATIONAL_SMOOTHBEND();
  DKTOPT_COROTATIONAL_EVALLAYERSTRAINS();
}

void DKTOPT_COROTATIONAL_EVALLAYERSTRAINS() {
  // Every element's own layer records, as above.
  auto one = [](int e) {
    const int c = shl.VBAS5SH(e).IMATC;
    for (int j = 1; j <= shl.NULAY(c); ++j) {
      const std::string& kind = shl.J_TYLAY(shl.I_LAY(c) + j);
      if (rt::feq(kind, "P"))
        DKTOPT_COROTATIONAL_EVALLAYERSTRAINS_P(e, j);
      else if (rt::feq(kind, "SP"))
        DKTOPT_COROTATIONAL_EVALLAYERSTRAINS_SP(e, j);
    }
  };
  if (!shellElementLoop(ctl->NELEM, one))
    for (int e = 1; e <= ctl->NELEM; ++e) one(e);
}

void DKTOPT_COROTATIONAL_EVALLAYERSTRAINS_P(int IELEM, int ILAY) {
  int g;
  double eps[3];
  layerStrain(IELEM, ILAY, g, eps);
  const bool on = active(IELEM);
  for (int j = 1; j <= shl.I_MATS(g + 1) - shl.I_MATS(g); ++j) {
    const int m = shl.J_MATS(shl.I_MATS(g) + j);
    double D[9], sig[3], e[3] = {eps[0], eps[1], eps[2]};
    DKTOPTSWITCHVECTTOMXT(shl.VBAS4_2D.ptr(7, m), D, 9, 1, 1, 3);
    // The material's own stress: the layer's is the fraction-weighted sum of
    // these, which the writers form; scaling here would count the fraction twice.
    shell_mat::mulVec<3>(D, e, sig);
    if (!on)
      for (int i = 0; i < 3; ++i) e[i] = sig[i] = 0.0;
    storeLayerRecord(IELEM, ILAY, j, e, sig);
  }
}

void DKTOPT_COROTATIONAL_EVALLAYERSTRAINS_SP(int IELEM, int ILAY) {
  int g;
  double eps[3];
  layerStrain(IELEM, ILAY, g, eps);
  const double vf1 = shl.J_PARTV(shl.I_MATS(g) + 1), vf2 = shl.J_PARTV(shl.I_MATS(g) + 2);
  int F[6];
  for (int i = 0; i < 6; ++i) F[i] = shl.J_SPDFLAG(i + 1, g);
  double C1[9], C2[9], PP[9], PS[9], e1[3], s1[3], S1[3], e2[3], s2[3], S2[3];
  DKTOPT_COROTATIONAL_SP_GET_TENSORS(shl.I_LAY(shl.VBAS5SH(IELEM).IMATC), ILAY, C1, C2);
  DKTOPT_COROTATIONAL_SP_INITIAL_STRA(eps, F, C1, vf1, C2, vf2, PP, PS, e1, s1, S1, e2, s2, S2);
  // Linear tensors: the split solves the serial balance exactly. A correction
  // step would change none of the values stored, so a split whose serial
  // stresses disagree (a singular serial block, a fraction of 0) ends the run
  // instead of repeating it for ever.
  int agree = 0;
  DKTOPT_COROTATIONAL_SP_CONVERGENCE(eps, s1, s2, C1, C2, PS, agree);
  if (agree != 1)
    shellRunEnd(" >>>> SP LAYER: SERIAL STRESSES OF ITS MATERIALS DO NOT AGREE", IELEM, ILAY,
                "ZELK: the serial stresses of the two materials of layer " + std::to_string(ILAY) +
                    " of element " + std::to_string(IELEM) + " do not agree (volume fractions " +
                    std::to_string(vf1) + ", " + std::to_string(vf2) + ")");
  if (!active(IELEM))
    for (int i = 0; i < 3; ++i) e1[i] = s1[i] = e2[i] = s2[i] = 0.0;
  storeLayerRecord(IELEM, ILAY, 1, e1, s1);
  storeLayerRecord(IELEM, ILAY, 2, e2, s2);
}

void DKTOPT_COROTATIONAL_EVALMOMENDERIVATIVE(const int* ENOD, const double* B, const double* MXL,
                                             const double* MYL, const double* MXYL, double& QX, double& QY) {
  const double mx[3] = {MXL[0], MXL[3], MXL[6]}, my[3] = {MYL[1], MYL[4], MYL[7]},
               mxy[3] = {MXYL[0], MXYL[3], MXYL[6]};
  shellMomentDerivative(shl.COORD_ITERATED.data(), ENOD, B, mx, my, mxy, QX, QY);
}

// Signed moments of the output axes, smoothed as tensors: the shear forces
// keep their sign and do not depend on how the nodes' frames differ.
void DKTOPT_COROTATIONAL_SMOOTHBEND() { smoothShearForces(outputFrameOf, true, 28, 15); }

}  // namespace zelk
