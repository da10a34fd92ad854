/*
 * Builds a right-handed orthonormal triad at the axis points of each beam element. LOCVERT loads
 * an element, gathers its node coordinates, lets orientationCase choose the reference direction
 * and forms the tangent from the shape derivatives. LOCAMVI then solves for the y axis and gets z
 * as a cross product. The results go to the shared triad table and the listing. The loop counter
 * is the shared IELEM itself, so code called inside the loop must not change it.
 */
#include "beam/kinematics/local_axes.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "beam/kinematics/line_element.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/format.h"
#include "runtime/stop.h"

namespace zelk {

void LOCPCRU(double a1, double a2, double a3, double b1, double b2, double b3, double& c1, double& c2,
             double& c3) {
  c1 = a2 * b3 - a3 * b2;
  c2 = a3 * b1 - a1 * b3;
  c3 = a1 * b2 - a2 * b1;
}

// The division has no guard, so v must not be zero; LOCAMVI checks this before calling.
void LOCNORM(const Vec3& v, Vec3& u) {
  const double l = norm(v);
  for (int i = 0; i < 3; ++i) u[i] = v[i] / l;
}

namespace {
[[noreturn]] void degenerate(int ielem, int icase) {
  stopB3D(" >>>> EJES LOCALES: EJE DE ELEMENTO SIN DIRECCION", static_cast<double>(static_cast<float>(ielem)),
          static_cast<double>(icase),
          "zelk: the local axes of beam element " + std::to_string(ielem) +
              " cannot be formed: its axis has no length or no direction for the local y axis");
}
}  // namespace

// The tilt fixes one component of y. The conditions y . e = 0 and |y| = 1 give the other two, with
// two solutions A and B, and the sign of one z component decides between them. The second vector
// argument is not used.
void LOCAMVI(const Vec3& t, const Vec3&, double beta, int icase, Mat3& L, int ielem) {
  constexpr double eps = 1.0e-13;
  Vec3 e;
  if (norm(t) == 0.0) degenerate(ielem, icase);
  LOCNORM(t, e);
  // This equals sin(beta), so without tilt y has practically no component along global Z in case
  // 1, or along global X in case 2.
  const double c = std::cos(0.5 * 3.141592653589793 - beta);
  Vec3 yA{}, yB{};
  // The fixed component of y is f; (p, q) index the two unknown components.
  const int f = icase == 1 ? 2 : 0;
  const int p = icase == 1 ? 0 : 1;
  const int q = icase == 1 ? 1 : 2;
  yA[f] = yB[f] = c;
  const double ep = e[p], eq = e[q], ef = e[f];
  if (std::fabs(ep) >= eps && std::fabs(eq) >= eps) {
    // y[p] = N y[q] + M with y . e = 0, and |y| = 1 gives a quadratic in y[q]
    const double N = -eq / ep, M = -(ef / ep) * c;
    // Coefficients of P y[q]^2 + O y[q] + Q = 0. For e = (0.6, 0.8, 0), case 1 and no tilt, N =
    // -4/3, P = 25/9 and D = 100/9, so y[q] is 0.6 or -0.6. Solution A is y = (-0.8, 0.6, 0), with
    // z = (0, 0, 1).
    const double P = N * N + 1.0, O = 2.0 * M * N, Q = M * M - 1.0 + c * c;
    const double D = O * O - 4.0 * P * Q;
    if (D < eps) degenerate(ielem, icase);
    yA[q] = (std::sqrt(D) - O) / (2.0 * P);
    yB[q] = (-O - std::sqrt(D)) / (2.0 * P);
    yA[p] = N * yA[q] + M;
    yB[p] = N * yB[q] + M;
  } else if (std::fabs(ep) < eps && std::fabs(eq) < eps) {
    degenerate(ielem, icase);
  } else {
    // one of the two unknowns follows from y . e = 0, the other from |y| = 1
    const int known = std::fabs(ep) < eps ? q : p;
    const int free = known == q ? p : q;
    yA[known] = yB[known] = -(ef / e[known]) * c;
    const double r = 1.0 - yA[known] * yA[known] - c * c;
    if (r < eps) degenerate(ielem, icase);
    yA[free] = std::sqrt(r);
    yB[free] = -std::sqrt(r);
  }
  Vec3 zA, zB;
  LOCPCRU(e[0], e[1], e[2], yA[0], yA[1], yA[2], zA[0], zA[1], zA[2]);
  LOCPCRU(e[0], e[1], e[2], yB[0], yB[1], yB[2], zB[0], zB[1], zB[2]);
  // Below a quarter turn of tilt, z must point towards positive global Z in case 1 or positive
  // global X in case 2; from a quarter turn on the choice flips. An untilted vertical axis e = (0,
  // 0, 1) has zA = (-1, 0, 0), so B is taken, with y = (0, -1, 0) and z = (1, 0, 0).
  const double sel = icase == 1 ? zA[2] : zA[0];
  const bool takeA = std::fabs(beta) < 0.5 * 3.141592653589793 ? sel > eps : sel < eps;
  const Vec3& y = takeA ? yA : yB;
  const Vec3& z = takeA ? zA : zB;
  for (int i = 0; i < 3; ++i) {
    L(i + 1, 1) = e[i];
    L(i + 1, 2) = y[i];
    L(i + 1, 3) = z[i];
  }
}

// A single pair of neighbouring nodes apart in X or Y is enough for case 1. Writing the bound as a
// + 1 < size keeps the unsigned index from wrapping on an empty list, which returns 2.
int orientationCase(const std::vector<Vec3>& xyz) {
  const double tau = static_cast<double>(1.0e-7f);
  for (std::size_t a = 0; a + 1 < xyz.size(); ++a) {
    const double dx = std::fabs(xyz[a][0] - xyz[a + 1][0]);
    const double dy = std::fabs(xyz[a][1] - xyz[a + 1][1]);
    if (dx >= tau || dy >= tau) return 1;
  }
  return 2;
}

void LOCVERT(int) {
  ControlVars& c = *ctl;
  for (c.IELEM = 1; c.IELEM <= c.NELEM; ++c.IELEM) {
    BASE5O_B3D(c.IELEM);
    if (c.NNODE != 2 && c.NNODE != 3) {
      rt::writeList(0, {"STOP IN SUBROUTINE : ........... VERTIC"});
      rt::writeList(0, {});
      rt::writeList(0, {"INCORRECT NUMBER OF NODES : ", c.NNODE});
      rt::stop(kRunEndStatus, "zelk: beam element " + std::to_string(c.IELEM) + " has " +
                                  std::to_string(c.NNODE) + " nodes; beam elements have 2 or 3");
    }
    std::vector<Vec3> xyz(c.NNODE);
    for (int a = 1; a <= c.NNODE; ++a) {
      // The sign of the connectivity entry is dropped before it is used as an index into LPNINV.
      const int n = mdl.LPNINV(std::abs(elm->LNODS(a)));
      xyz[a - 1] = {mdl.COORD(n, 1), mdl.COORD(n, 2), mdl.COORD(n, 3)};
    }
    const int icase = orientationCase(xyz);
    for (int g = 1; g <= c.NGAUS && g <= 3; ++g) {
      double N[3], D[3];
      LOCFR1D(elm->POSGP(g), c.NNODE, N, D);
      // This tangent is not of unit length; LOCAMVI normalises it. One case serves the whole
      // element, while a curved three-node element can have a different tangent at each point.
      Vec3 t{};
      for (int a = 0; a < c.NNODE; ++a)
        for (int i = 0; i < 3; ++i) t[i] += D[a] * xyz[a][i];
      Mat3 L;
      LOCAMVI(t, {0, 0, 0}, 0.0, icase, L, c.IELEM);
      // All three copies start equal, so each one holds the initial triad until it is stored
      // again.
      for (int k = 1; k <= 3; ++k)
        for (int j = 1; j <= 3; ++j)
          for (int i = 1; i <= 3; ++i) mb3.locglob(c.IELEM, g, i, j, k) = L(i, j);
      rt::writeList(2, {"--------------- LOCAL AXES ---------------"});
      rt::writeList(2, {});
      rt::writeList(2, {"IELEM : ", c.IELEM, " IGAUS : ", g});
      rt::writeList(2, {"------------------------------------------"});
      rt::writeList(2, {"LOCX: ", L(1, 1), L(2, 1), L(3, 1)});
      rt::writeList(2, {"LOCY: ", L(1, 2), L(2, 2), L(3, 2)});
      rt::writeList(2, {"LOCZ: ", L(1, 3), L(2, 3), L(3, 3)});
    }
  }
}

}  // namespace zelk
