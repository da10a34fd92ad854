// Shape functions of the 3D solids and their local derivatives.
#include <string>
#include <string_view>

#include "core/elements/work_columns.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/format.h"
#include "runtime/stop.h"
#include "solid3d/elements/kinematics.h"

namespace zelk {
namespace {

// Unit positions (a, b, c) of the 20-node hexahedron's nodes; the 8-node
// element uses the first eight.
constexpr double kHexA[20] = {-1, 1, 1, -1, -1, 1, 1, -1, 0, 1, 0, -1, -1, 1, 1, -1, 0, 1, 0, -1};
// From entry 8 on, exactly one of the three positions is zero, which tells the direction of the
// edge that the node halves. hex20 chooses its formula by this.
constexpr double kHexB[20] = {-1, -1, 1, 1, -1, -1, 1, 1, -1, 0, 1, 0, -1, -1, 1, 1, -1, 0, 1, 0};
constexpr double kHexC[20] = {-1, -1, -1, -1, 1, 1, 1, 1, -1, -1, -1, -1, 0, 0, 0, 0, 1, 1, 1, 1};

// Derivatives are stored as one column of three per node, in the order S, T, Z, which JACOB3D
// relies on when it sums over the nodes.
inline void put(double* sh, double* dv, int k, double n, double ds, double dt, double dz) {
  sh[k] = n;
  dv[3 * k] = ds;
  dv[3 * k + 1] = dt;
  dv[3 * k + 2] = dz;
}

// L1 is the fourth volume coordinate, so the functions add up to 1 and each row of derivatives
// adds up to 0. The derivatives do not depend on the point.
void tet4(double S, double T, double Z, double* sh, double* dv) {
  const double L1 = 1.0 - S - T - Z;
  put(sh, dv, 0, L1, -1, -1, -1);
  put(sh, dv, 1, S, 1, 0, 0);
  put(sh, dv, 2, T, 0, 1, 0);
  put(sh, dv, 3, Z, 0, 0, 1);
}

// Corner nodes use L * (2L - 1) and mid-edge nodes 4 * La * Lb. Nodes 4 to 9 halve the edges 0-1,
// 1-2, 2-0, 0-3, 1-3 and 2-3. At the centroid the corners give -0.125 and the mid-edges 0.25, so
// the sum is -0.5 + 1.5 = 1.
void tet10(double S, double T, double Z, double* sh, double* dv) {
  const double L1 = 1.0 - S - T - Z;
  // L1 falls by one for each unit of S, T or Z, so its corner function has the same derivative,
  // -(4 * L1 - 1), in all three directions.
  const double d1 = 1.0 - 4.0 * L1;
  put(sh, dv, 0, L1 * (2.0 * L1 - 1.0), d1, d1, d1);
  put(sh, dv, 1, S * (2.0 * S - 1.0), 4.0 * S - 1.0, 0, 0);
  put(sh, dv, 2, T * (2.0 * T - 1.0), 0, 4.0 * T - 1.0, 0);
  put(sh, dv, 3, Z * (2.0 * Z - 1.0), 0, 0, 4.0 * Z - 1.0);
  put(sh, dv, 4, 4.0 * S * L1, 4.0 * (L1 - S), -4.0 * S, -4.0 * S);
  put(sh, dv, 5, 4.0 * S * T, 4.0 * T, 4.0 * S, 0);
  put(sh, dv, 6, 4.0 * T * L1, -4.0 * T, 4.0 * (L1 - T), -4.0 * T);
  put(sh, dv, 7, 4.0 * Z * L1, -4.0 * Z, -4.0 * Z, 4.0 * (L1 - Z));
  put(sh, dv, 8, 4.0 * S * Z, 4.0 * Z, 0, 4.0 * S);
  put(sh, dv, 9, 4.0 * T * Z, 0, 4.0 * Z, 4.0 * T);
}

// At its own node each of the three factors is 2, and 0.125 * 8 = 1. At another corner at least
// one factor is 0.
void hex8(double S, double T, double Z, double* sh, double* dv) {
  for (int k = 0; k < 8; ++k) {
    const double a = kHexA[k], b = kHexB[k], c = kHexC[k];
    const double ps = 1.0 + a * S, pt = 1.0 + b * T, pz = 1.0 + c * Z;
    put(sh, dv, k, 0.125 * ps * pt * pz, 0.125 * a * pt * pz, 0.125 * b * ps * pz, 0.125 * c * ps * pt);
  }
}

void hex20(double S, double T, double Z, double* sh, double* dv) {
  for (int k = 0; k < 8; ++k) {
    const double a = kHexA[k], b = kHexB[k], c = kHexC[k];
    const double ps = 1.0 + a * S, pt = 1.0 + b * T, pz = 1.0 + c * Z;
    const double as = a * S, bt = b * T, cz = c * Z;
    // The last factor is 1 at the node itself and 0 at the middle of an adjoining edge, where the
    // sum of as, bt and cz is 2. At the centre each corner gives -0.25 and each of the twelve
    // mid-edge nodes 0.25, which add up to 1.
    put(sh, dv, k, 0.125 * ps * pt * pz * (as + bt + cz - 2.0),
        0.125 * a * pt * pz * (2.0 * as + bt + cz - 1.0), 0.125 * b * ps * pz * (as + 2.0 * bt + cz - 1.0),
        0.125 * c * ps * pt * (as + bt + 2.0 * cz - 1.0));
  }
  for (int k = 8; k < 20; ++k) {
    const double a = kHexA[k], b = kHexB[k], c = kHexC[k];
    // The function is quadratic along the direction with the zero position and linear along the
    // other two. The derivative of q is -2 * S, which turns the factor 0.25 into -0.5.
    if (a == 0.0) {
      const double q = 1.0 - S * S, pt = 1.0 + b * T, pz = 1.0 + c * Z;
      put(sh, dv, k, 0.25 * q * pt * pz, -0.5 * S * pt * pz, 0.25 * b * q * pz, 0.25 * c * q * pt);
    } else if (b == 0.0) {
      const double q = 1.0 - T * T, ps = 1.0 + a * S, pz = 1.0 + c * Z;
      put(sh, dv, k, 0.25 * ps * q * pz, 0.25 * a * q * pz, -0.5 * T * ps * pz, 0.25 * c * ps * q);
    } else {
      const double q = 1.0 - Z * Z, ps = 1.0 + a * S, pt = 1.0 + b * T;
      put(sh, dv, k, 0.25 * ps * pt * q, 0.25 * a * pt * q, 0.25 * b * ps * q, -0.5 * Z * ps * pt);
    }
  }
}

}  // namespace

// An unsupported count returns false before anything is written to sh or dv.
bool solidShapeFunctions(int nnode, double S, double T, double Z, double* sh, double* dv) {
  switch (nnode) {
    case 4:
      tet4(S, T, Z, sh, dv);
      return true;
    case 10:
      tet10(S, T, Z, sh, dv);
      return true;
    case 8:
      hex8(S, T, Z, sh, dv);
      return true;
    case 20:
      hex20(S, T, Z, sh, dv);
      return true;
    default:
      return false;
  }
}

void SFR3D(double S, double T, double Z) {
  elm->SHAPEN.fill(0.0);
  elm->DERIV.fill(0.0);
  const int nnode = ctl->NNODE;
  // This list must match the cases of solidShapeFunctions, whose result is not examined below. A
  // count added only there would still stop the run here.
  if (nnode != 4 && nnode != 10 && nnode != 8 && nnode != 20) {
    rt::writeList(6, {" INCORRECT NNODE ...NNODE = ", nnode, " SUBROUTINE : SFR3D"});
    rt::writeList(6, {" ELEMENT: ", ctl->IELEM});
    rt::stop(1, "zelk: element " + std::to_string(ctl->IELEM) + " has " + std::to_string(nnode) +
                    " nodes; the solid shape functions take 4, 8, 10 or 20");
  }
  requireWorkColumns(nnode, "SFR3D");
  solidShapeFunctions(nnode, S, T, Z, elm->SHAPEN.data(), elm->DERIV.data());
}

}  // namespace zelk
