// Consistent nodal forces of a uniform face pressure, or of a traction
// given at the face nodes, integrated with the face functions over the
// curved face: n dA = (dx/dS x dx/dT) dS dT.
#include <cmath>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/stop.h"
#include "solid3d/elements/kinematics.h"
#include "solid3d/loads/loads.h"

namespace zelk {

namespace {

// Degree-5 rule on the triangle (0,0), (1,0), (0,1); weights sum to 1/2.
struct TriRule {
  double s[7], t[7], w[7];
  TriRule() {
    const double r15 = std::sqrt(15.0);
    const double a1 = (6.0 - r15) / 21.0, a2 = (6.0 + r15) / 21.0;
    const double w1 = (155.0 - r15) / 2400.0, w2 = (155.0 + r15) / 2400.0;
    s[0] = t[0] = 1.0 / 3.0;
    w[0] = 9.0 / 80.0;
    const double p1[3][2] = {{a1, a1}, {1.0 - 2.0 * a1, a1}, {a1, 1.0 - 2.0 * a1}};
    const double p2[3][2] = {{a2, a2}, {1.0 - 2.0 * a2, a2}, {a2, 1.0 - 2.0 * a2}};
    for (int k = 0; k < 3; ++k) {
      s[1 + k] = p1[k][0], t[1 + k] = p1[k][1], w[1 + k] = w1;
      s[4 + k] = p2[k][0], t[4 + k] = p2[k][1], w[4 + k] = w2;
    }
  }
};

// Mid-edge node between two corners (local positions), 0 when none.
int midEdge(int nnode, int a, int b) {
  static const int tet[6][3] = {{1, 2, 5}, {2, 3, 6}, {3, 1, 7}, {1, 4, 8}, {2, 4, 9}, {3, 4, 10}};
  static const int hex[12][3] = {{1, 2, 9},  {2, 3, 10}, {3, 4, 11}, {4, 1, 12}, {1, 5, 13}, {2, 6, 14},
                                 {3, 7, 15}, {4, 8, 16}, {5, 6, 17}, {6, 7, 18}, {7, 8, 19}, {8, 5, 20}};
  const int(*e)[3] = (nnode == 4 || nnode == 10) ? tet : hex;
  const int n = (nnode == 4 || nnode == 10) ? 6 : 12;
  for (int k = 0; k < n; ++k)
    if ((e[k][0] == a && e[k][1] == b) || (e[k][0] == b && e[k][1] == a)) return e[k][2];
  return 0;
}

}  // namespace

int faceLocalNodes(int NNODE, const int* CORNER, int NCORNER, int* FACE) {
  const bool tet = NNODE == 4 || NNODE == 10;
  const bool hex = NNODE == 8 || NNODE == 20;
  if (!tet && !hex) return 0;
  if (NCORNER != (tet ? 3 : 4)) return 0;
  const int ncorner = tet ? 4 : 8;
  for (int i = 0; i < NCORNER; ++i) {
    if (CORNER[i] < 1 || CORNER[i] > ncorner) return 0;
    for (int j = 0; j < i; ++j)
      if (CORNER[i] == CORNER[j]) return 0;
  }
  if (hex) {
    // Four corners in a ring of edges of the hexahedron are one of its faces.
    for (int i = 0; i < 4; ++i)
      if (midEdge(20, CORNER[i], CORNER[(i + 1) % 4]) == 0) return 0;
  }
  const bool quadratic = NNODE == 10 || NNODE == 20;
  int n = 0;
  for (int i = 0; i < NCORNER; ++i) {
    FACE[n++] = CORNER[i];
    if (quadratic) FACE[n++] = midEdge(NNODE, CORNER[i], CORNER[(i + 1) % NCORNER]);
  }
  return n;
}

namespace {

// Calls point(n, w) at each point of the face rule with the face functions
// of the point in elm->SHAPEN, n = dx/dS x dx/dT and the rule's weight w.
template <class Point>
void integrateFace(int NFACE, const double* XYZ, Point point) {
  if (NFACE != 3 && NFACE != 4 && NFACE != 6 && NFACE != 8) return;
  if (static_cast<long>(elm->SHAPEN.size()) < NFACE || static_cast<long>(elm->DERIV.size()) < 3L * NFACE)
    rt::stop(2, "face load: element work arrays are smaller than the face");
  static const TriRule tri;
  static const double g[3] = {-0.7745966692414834, 0.0, 0.7745966692414834};
  static const double gw[3] = {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0};
  const bool triangle = NFACE == 3 || NFACE == 6;
  const int npts = triangle ? 7 : 9;
  const int keepNnode = ctl->NNODE;
  ctl->NNODE = NFACE;
  for (int p = 0; p < npts; ++p) {
    double s, t, w;
    if (triangle) {
      s = tri.s[p], t = tri.t[p], w = tri.w[p];
    } else {
      s = g[p % 3], t = g[p / 3], w = gw[p % 3] * gw[p / 3];
    }
    SFR2D_V3D(t, s);
    double xs[3] = {0, 0, 0}, xt[3] = {0, 0, 0};
    for (int k = 1; k <= NFACE; ++k)
      for (int m = 0; m < 3; ++m) {
        xs[m] += elm->DERIV(1, k) * XYZ[3 * (k - 1) + m];
        xt[m] += elm->DERIV(2, k) * XYZ[3 * (k - 1) + m];
      }
    const double n[3] = {xs[1] * xt[2] - xs[2] * xt[1], xs[2] * xt[0] - xs[0] * xt[2],
                         xs[0] * xt[1] - xs[1] * xt[0]};
    point(n, w);
  }
  ctl->NNODE = keepNnode;
}

}  // namespace

void faceLoadConsistent(int NFACE, const double* XYZ, double P, double* F) {
  integrateFace(NFACE, XYZ, [&](const double* n, double w) {
    for (int k = 1; k <= NFACE; ++k) {
      const double c = -P * w * elm->SHAPEN(k);
      for (int m = 0; m < 3; ++m) F[3 * (k - 1) + m] += c * n[m];
    }
  });
}

void faceTractionConsistent(int NFACE, const double* XYZ, const double* T, double* F) {
  integrateFace(NFACE, XYZ, [&](const double* n, double w) {
    const double dA = w * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    double t[3] = {0, 0, 0};
    for (int k = 1; k <= NFACE; ++k)
      for (int m = 0; m < 3; ++m) t[m] += elm->SHAPEN(k) * T[3 * (k - 1) + m];
    for (int k = 1; k <= NFACE; ++k)
      for (int m = 0; m < 3; ++m) F[3 * (k - 1) + m] += elm->SHAPEN(k) * t[m] * dA;
  });
}

}  // namespace zelk
