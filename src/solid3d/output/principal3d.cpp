// Principal values of stress and strain vectors and the deformed-configuration
// measures of the listing and the history curves.
#include <algorithm>
#include <cmath>
#include <vector>

#include "constitutive/plasticity/plasticity.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "solid3d/database/database3d.h"
#include "solid3d/elements/kinematics.h"
#include "solid3d/output/output3d.h"

namespace zelk {

void PRINSI_V3D(const double* S, double* D) {
  if (ctl->NTYPE == 6 || ctl->NTYPE == 8) {
    PSTRE3_V3D(S, D);
    D[3] = 0.0;
  } else {
    PSTRE2_V3D(S[0], S[1], S[2], D[0], D[1], D[3]);
    D[2] = S[3];
  }
}

// The constitutive library's principal-stress solvers serve the listing too.
void PSTRE3_V3D(const double* S, double* D) { PSTRE3(S, D); }

void PSTRE2_V3D(double SXX, double SYY, double SXY, double& S1, double& S2, double& ANGLE) {
  PSTRE2(SXX, SYY, SXY, S1, S2, ANGLE);
}

namespace {

// Reference coordinates and total displacements of the current element,
// then (solid types only) the deformation gradient F at point IGAUS.
// False when the element is not a 3D solid.
bool gradientAt(int IELEM, int IGAUS, double* F) {
  static std::vector<double> eldis;
  const int mdofn = std::max(ctl->MDOFN, ctl->NDOFN), nnodm = std::max(ctl->NNODM, ctl->NNODE);
  if (eldis.size() < static_cast<std::size_t>(mdofn * nnodm))
    eldis.resize(static_cast<std::size_t>(mdofn * nnodm));
  std::fill(eldis.begin(), eldis.end(), 0.0);
  for (int i = 1; i <= ctl->NNODE; ++i) {
    const int n = std::abs(elm->LNODS(i));
    for (int j = 1; j <= 3; ++j) elm->ELCOD(j, i) = mdl.COORD(j, mdl.LPNINV(n));
    BASE6O_V3D(n);
    const int first = ctl->LASTEQ - ctl->NDOFNP;
    for (int q = 1; q <= ctl->NDOFN; ++q)
      eldis[static_cast<std::size_t>((i - 1) * mdofn + q - 1)] = mdl.TDISP(first + q, 1);
  }
  if (ctl->NTYPE != 6 && ctl->NTYPE != 8) return false;
  double pos[3], w, xjacm[9], djacb;
  POSIPI(IELEM, IGAUS, pos, w);
  SFR3D(pos[0], pos[1], pos[2]);
  JACOB3D(xjacm, djacb);
  GRADEF_V3D(F, eldis.data());
  return true;
}

}  // namespace

void CAUCHY_V3D(double* STRSG, int IELEM, int IGAUS, int MODE) {
  double F[9];
  if (!gradientAt(IELEM, IGAUS, F)) return;
  if (MODE == 1 || MODE == 2) {
    PFB_STR_V3D(STRSG, F, 1);
    if (MODE == 1)
      for (int i = 0; i < ctl->MSTRE; ++i) STRSG[i] /= ctl->DETF;
    return;
  }
  // First Piola-Kirchhoff P = F S: not symmetric, its lower triangle is kept.
  const double* s = STRSG;
  const double S[3][3] = {{s[0], s[2], s[4]}, {s[2], s[1], s[5]}, {s[4], s[5], s[3]}};
  double P[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) sum += F[i + 3 * k] * S[k][j];
      P[i][j] = sum;
    }
  STRSG[0] = P[0][0];
  STRSG[1] = P[1][1];
  STRSG[2] = P[1][0];
  STRSG[3] = P[2][2];
  STRSG[4] = P[2][0];
  STRSG[5] = P[2][1];
}

void ALMANS_V3D(double* STRAT, int IELEM, int IGAUS) {
  double F[9];
  if (!gradientAt(IELEM, IGAUS, F)) return;
  PFB_STR_V3D(STRAT, F, 3);
}

}  // namespace zelk
