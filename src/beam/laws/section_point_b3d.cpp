// Section-level helpers of the beam laws: plane shape functions and the
// temperature of the point, the transforms of stress and strain vectors with
// a deformation gradient, and the stress resultants of a section.
#include <cmath>

#include "beam/laws/laws_b3d.h"
#include "beam/model/beam_state.h"
#include "core/elements/face_functions.h"
#include "core/numerics/numeric_helpers.h"
#include "core/numerics/small_matrix.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"

namespace zelk {

// The plane family of the solid program, whose arrays the beam shares.
void SFR2D_B3D(double ETASP, double EXISP) { planeFunctions(ETASP, EXISP, 3, "SFR2D_B3D"); }

// Interpolates nodal temperatures with the shape functions already held in elm->SHAPEN, so these
// must be evaluated at the point beforehand, as MATTEMP1_B3D does. The coupling mode and element
// type select the nodal array. Weights 0.25 and 0.75 on 20 and 40 give 35.
void GAUSSPVAR_B3D(double& TGAUS) {
  TGAUS = 0.0;
  for (int i = 1; i <= ctl->NNODE; ++i) {
    const int n = elm->LNODS(i);
    if (ctl->ICOUP == 1 && ctl->NTYPE >= 3 && ctl->NTYPE <= 5)
      TGAUS += static_cast<double>(mdl.FIXEMT(n)) * elm->SHAPEN(i);
    else if (ctl->ICOUP == 1)
      TGAUS += elm->SHAPEN(i) * mdl.TDISP(n, 1);
    else
      TGAUS += elm->SHAPEN(i) * mdl.TDISPT(n, 1);
  }
}

// Applies F1 * S * F2 to a symmetric tensor kept as a vector, by building the equivalent component
// matrix. SVE is replaced.
void P_FB_2_B3D(double* SVE, const double* F1, const double* F2) {
  const int n = ctl->NSTR1;
  auto f1 = [&](int a, int b) { return F1[(a - 1) + 3 * (b - 1)]; };
  auto f2 = [&](int a, int b) { return F2[(a - 1) + 3 * (b - 1)]; };
  double A[36] = {}, T[6] = {};
  for (int I = 1; I <= n; ++I)
    for (int J = 1; J <= n; ++J) {
      const int a = KF(I), b = LF(I), c = KF(J), d = LF(J);
      double v = f1(a, c) * f2(d, b);
      // A shear component stands for two equal tensor entries, so its column also takes the term
      // with c and d exchanged.
      if (J == 3 || J >= 5) v += f1(a, d) * f2(c, b);
      A[(I - 1) + 6 * (J - 1)] = v;
    }
  for (int I = 0; I < n; ++I)
    for (int J = 0; J < n; ++J) T[I] += A[I + 6 * J] * SVE[J];
  for (int I = 0; I < n; ++I) SVE[I] = T[I];
}

// Task 2 gives F^-1 S F^-T, task 3 F^-T E F^-1, task 4 F^T E F, and other values F S F^T. Tasks 3
// and 4 undo each other for the same F, which MODAUX_B3D relies on.
void PFB_STR_B3D(double* SVE, const double* F, int ITASK) {
  double FT[9], FIN[9] = {}, FIT[9], work[9], Fc[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) FT[i + 3 * j] = F[j + 3 * i];
  if (ITASK == 2 || ITASK == 3) {
    for (int k = 0; k < 9; ++k) Fc[k] = F[k];
    INVERT3D(3, Fc, FIN, work);
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) FIT[i + 3 * j] = FIN[j + 3 * i];
  const double* F1 = F;
  const double* F2 = FT;
  if (ITASK == 2) {
    F1 = FIN;
    F2 = FIT;
  } else if (ITASK == 3) {
    F1 = FIT;
    F2 = FIN;
  } else if (ITASK == 4) {
    F1 = FT;
    F2 = F;
  }
  // Strain vectors hold doubled shears: 0.02 is halved to 0.01 for the tensor product and the
  // result doubled again. Components 5 and 6 are scaled for type 6 only.
  const bool strain = ITASK >= 3, all = ctl->NTYPE == 6;
  auto scale = [&](double f) {
    SVE[2] *= f;
    if (all) {
      SVE[4] *= f;
      SVE[5] *= f;
    }
  };
  if (strain) scale(0.5);
  P_FB_2_B3D(SVE, F1, F2);
  if (strain) scale(2.0);
}

// Sums the point stresses of the current section into axial force, two moments, torque and two
// shear forces, in that order.
void TRANESF(double* STRSG) {
  const int s = lb3.ISECC;
  double N = 0, M2 = 0, M3 = 0, T = 0, Q2 = 0, Q3 = 0;
  // A section number outside the table gives no points, hence zero resultants.
  const int nq = s >= 1 && static_cast<int>(mb3.NTRAP.size()) >= s ? mb3.NTRAP(s) : 0;
  for (int i = 1; i <= nq; ++i) {
    const double sg = lb3.V(2, i), t2 = lb3.V(3, i), t3 = lb3.V(4, i);
    switch (ctl->NTYPE) {
      case 1: {
        // Lever arms are measured from (CGY, CGZ). Two areas of 2 at z = 0.1 and -0.1 carrying 50
        // and -50 give N = 0 and M2 = 20.
        const double A = mb3.AREA(s, i), y = mb3.YCG(s, i) - mb3.CGY(s), z = mb3.ZCG(s, i) - mb3.CGZ(s);
        N += sg * A;
        M2 += z * sg * A;
        M3 += sg * y * A;
        T += (t3 * y - t2 * z) * A;
        Q2 += t2 * A;
        Q3 += t3 * A;
        break;
      }
      case 2:
        N += sg * mb3.AREA(s, i);
        break;
      case 30:
        // Here the values are added without an area factor.
        N += sg;
        break;
      default:
        break;
    }
  }
  STRSG[0] = N;
  STRSG[1] = M2;
  STRSG[2] = M3;
  STRSG[3] = T;
  STRSG[4] = Q2;
  STRSG[5] = Q3;
}

}  // namespace zelk
