// Transverse shear forces from smoothed bending moments. Each element's
// moments are turned into a tensor in global axes, averaged by area at the
// nodes (SMOBEND holds the 3 x 3 tensor of each node), brought back into
// every element's own axes and differentiated with the linear functions of
// the triangle: Qx = dMx/dx + dMxy/dy, Qy = dMxy/dx + dMy/dy.
#include "core/numerics/small_inverse.h"
#include "core/run/control.h"
#include "shell/corotational/element_access.h"
#include "shell/driver/shell_driver.h"
#include "shell/model/shell_module.h"
#include "shell/residual/residual.h"

namespace zelk {

long shellElementBlock(int e) { return static_cast<long>(e - 1) * (shl.IPOS_BAS1EL[20] - 1); }

void shellMomentDerivative(const double* coords, const int* ENOD, const double* E, const double* MX,
                           const double* MY, const double* MXY, double& QX, double& QY) {
  // coords: (3, *) column-major node coordinates; E rows = element axes.
  double xy[3][2];
  for (int k = 0; k < 3; ++k) {
    double r[3];
    for (int i = 0; i < 3; ++i) r[i] = coords[i + 3 * (ENOD[k] - 1)] - coords[i + 3 * (ENOD[0] - 1)];
    for (int a = 0; a < 2; ++a) xy[k][a] = E[a] * r[0] + E[a + 3] * r[1] + E[a + 6] * r[2];
  }
  const double DN[2][3] = {{-1, 1, 0}, {-1, 0, 1}};
  double J[4], JI[4] = {};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += DN[i][k] * xy[k][j];
      J[i + 2 * j] = s;
    }
  QX = QY = 0.0;
  // A degenerate triangle has no gradient: its shear forces stay 0.
  if (!closedFormInverse(2, J, JI) || (JI[0] == 0.0 && JI[1] == 0.0 && JI[2] == 0.0 && JI[3] == 0.0)) return;
  for (int k = 0; k < 3; ++k) {
    const double dx = JI[0] * DN[0][k] + JI[2] * DN[1][k];
    const double dy = JI[1] * DN[0][k] + JI[3] * DN[1][k];
    QX += dx * MX[k] + dy * MXY[k];
    QY += dy * MY[k] + dx * MXY[k];
  }
}

void DKTOPTEVALMOMENDERIVATIVE(const int* ENOD, const double* E, const double* MXL, const double* MYL,
                               const double* MXYL, double& QX, double& QY) {
  const double mx[3] = {MXL[0], MXL[3], MXL[6]}, my[3] = {MYL[1], MYL[4], MYL[7]},
               mxy[3] = {MXYL[0], MXYL[3], MXYL[6]};
  shellMomentDerivative(shl.COORD.data(), ENOD, E, mx, my, mxy, QX, QY);
}

void smoothShearForces(void (*frameOf)(int e, double* R), bool currentCoords, int readPos, int writePos) {
  const int NPOIN = ctl->NPOIN, NELEM = ctl->NELEM;
  shl.SMOBEND.fill(0.0);
  // Node pass: area-weighted mean of the moment tensors R^T M R. Each node
  // sums its own elements in their order, on whichever thread.
  auto nodeMean = [&](int n) {
    double R[9];
    for (int k = 1; k <= 9; ++k) shl.SMOBEND(k, n) = 0.0;
    for (int p = shl.I_AREA(n); p < shl.I_AREA(n + 1); ++p) {
      const int e = shl.J_AREA(p);
      const double w = shl.VBAS5SH(e).EAREA / shl.ARSUELEM(n);
      const long b = shellElementBlock(e);
      const double mx = shl.J_BAS1EL(b + readPos), my = shl.J_BAS1EL(b + readPos + 1),
                   mxy = shl.J_BAS1EL(b + readPos + 2);
      frameOf(e, R);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          // sum over the in-plane axes a, c of R(a,i) M(a,c) R(c,j)
          const double v = R[0 + 3 * i] * (mx * R[0 + 3 * j] + mxy * R[1 + 3 * j]) +
                           R[1 + 3 * i] * (mxy * R[0 + 3 * j] + my * R[1 + 3 * j]);
          shl.SMOBEND(1 + i + 3 * j, n) += w * v;
        }
    }
  };
  // Element pass: the nodal tensors in the element's axes, differentiated.
  const double* coords = currentCoords ? shl.COORD_ITERATED.data() : shl.COORD.data();
  auto elementShear = [&](int e) {
    double R[9];
    const ShellElementRecord& rec = shl.VBAS5SH(e);
    const int ENOD[3] = {rec.ENOD(1), rec.ENOD(2), rec.ENOD(3)};
    frameOf(e, R);
    double mx[3], my[3], mxy[3];
    for (int k = 0; k < 3; ++k) {
      auto local = [&](int a, int c) {
        double s = 0.0;
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) s += R[a + 3 * i] * shl.SMOBEND(1 + i + 3 * j, ENOD[k]) * R[c + 3 * j];
        return s;
      };
      mx[k] = local(0, 0);
      my[k] = local(1, 1);
      mxy[k] = local(0, 1);
    }
    double QX, QY;
    shellMomentDerivative(coords, ENOD, R, mx, my, mxy, QX, QY);
    const long b = shellElementBlock(e);
    shl.J_BAS1EL(b + writePos) = QX;
    shl.J_BAS1EL(b + writePos + 1) = QY;
  };
  // Both passes write only their own node's or element's values: a loop
  // given up is run again whole on one thread.
  const int threads = shellElementThreads(NELEM);
  if (!shellElementLoop(NPOIN, nodeMean, threads))
    for (int n = 1; n <= NPOIN; ++n) nodeMean(n);
  if (!shellElementLoop(NELEM, elementShear, threads))
    for (int e = 1; e <= NELEM; ++e) elementShear(e);
}

namespace {
void eulerFrameOf(int e, double* R) { shellEulerBase(shl.VBAS5SH(e).EANGLES.v.data(), R); }
}  // namespace

void DKTOPTSMOOTHBEND() { smoothShearForces(eulerFrameOf, false, 28, 31); }

}  // namespace zelk
