// Edge and face functions and the plane Jacobian: boundary integrals of the
// solids and the beam program's output.
#include "core/elements/face_functions.h"

#include <algorithm>
#include <string>

#include "core/elements/work_columns.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/stop.h"

namespace zelk {
namespace {

// GPCOD arrives as a bare pointer, so this is its only bound here: the caller must supply room for
// 2 x 36 doubles.
constexpr int kGpcodColumns = 36;
constexpr int kPlaneMaxNodes = 9;

// Unit positions (a, b) of the 8- and 9-node quadrilaterals.
constexpr double kQuadA[9] = {-1, 0, 1, 1, 1, 0, -1, -1, 0};
// The order starts at corner (-1, -1) and runs counterclockwise with each midside node between its
// two corners. The centre comes last, so the 8-node element uses the first eight entries.
constexpr double kQuadB[9] = {-1, -1, -1, 0, 1, 1, 1, 0, 0};

// Fills rows 1 and 2 of the node's column; with ld = 3 the third row keeps what it held.
inline void put2(double* sh, double* dv, int k, double n, double ds, double dt, int ld) {
  sh[k] = n;
  dv[ld * k] = ds;
  dv[ld * k + 1] = dt;
}

// One-dimensional quadratic of the node at a = -1, 0 or 1: a = 1 gives 1 at x = 1 and 0 at x = 0
// and x = -1.
inline double lag(double a, double x) {
  return a < 0 ? 0.5 * x * (x - 1.0) : a > 0 ? 0.5 * x * (x + 1.0) : 1.0 - x * x;
}
inline double dlag(double a, double x) { return a < 0 ? x - 0.5 : a > 0 ? x + 0.5 : -2.0 * x; }

}  // namespace

void lineFunctions(double S, int ld, const char* routine) {
  // Any node count other than 2 is taken as the 3-node line.
  const int n = ctl->NNODE == 2 ? 2 : 3;
  requireWorkColumns(n, routine, ld);
  double* sh = elm->SHAPEN.data();
  double* dv = elm->DERIV.data();
  if (n == 2) {
    sh[0] = 0.5 * (1.0 - S);
    sh[1] = 0.5 * (1.0 + S);
    dv[0] = -0.5;
    dv[ld] = 0.5;
  } else {
    sh[0] = 0.5 * (S * S - S);
    sh[1] = 1.0 - S * S;
    sh[2] = 0.5 * (S + S * S);
    dv[0] = S - 0.5;
    dv[ld] = -2.0 * S;
    dv[2 * ld] = S + 0.5;
  }
}

// T comes before S in the arguments, while row 1 of DERIV holds the derivative by S and row 2 the
// one by T. For a node count without a case the cleared columns stay zero and the run goes on.
void planeFunctions(double T, double S, int ld, const char* routine) {
  double* sh = elm->SHAPEN.data();
  double* dv = elm->DERIV.data();
  // Clearing up to NNODM keeps values of an earlier element with more nodes out of the unused
  // columns. It runs before requireWorkColumns, so it needs its own limits from the array sizes.
  const int nclear = std::min<long>(ctl->NNODM, static_cast<long>(elm->SHAPEN.size()));
  for (int k = 0; k < nclear; ++k) {
    sh[k] = 0.0;
    if (ld * k + 1 < static_cast<int>(elm->DERIV.size())) {
      dv[ld * k] = 0.0;
      dv[ld * k + 1] = 0.0;
    }
  }
  const int nnode = ctl->NNODE;
  if (nnode != 3 && nnode != 4 && nnode != 6 && nnode != 8 && nnode != 9) return;
  requireWorkColumns(nnode, routine, ld);
  // Third area coordinate: it falls by 1 with S and with T alike, which gives the -1 pair of the
  // first 3-node function.
  const double L = 1.0 - S - T;
  switch (nnode) {
    case 3:
      put2(sh, dv, 0, L, -1, -1, ld);
      put2(sh, dv, 1, S, 1, 0, ld);
      put2(sh, dv, 2, T, 0, 1, ld);
      break;
    case 6:
      put2(sh, dv, 0, L * (2.0 * L - 1.0), 1.0 - 4.0 * L, 1.0 - 4.0 * L, ld);
      put2(sh, dv, 1, 4.0 * S * L, 4.0 * (L - S), -4.0 * S, ld);
      put2(sh, dv, 2, S * (2.0 * S - 1.0), 4.0 * S - 1.0, 0, ld);
      put2(sh, dv, 3, 4.0 * S * T, 4.0 * T, 4.0 * S, ld);
      put2(sh, dv, 4, T * (2.0 * T - 1.0), 0, 4.0 * T - 1.0, ld);
      put2(sh, dv, 5, 4.0 * T * L, -4.0 * T, 4.0 * (L - T), ld);
      break;
    case 4: {
      constexpr double a4[4] = {-1, 1, 1, -1}, b4[4] = {-1, -1, 1, 1};
      for (int k = 0; k < 4; ++k) {
        const double a = a4[k], b = b4[k];
        put2(sh, dv, k, 0.25 * (1.0 + a * S) * (1.0 + b * T), 0.25 * a * (1.0 + b * T),
             0.25 * b * (1.0 + a * S), ld);
      }
      break;
    }
    case 8:
      for (int k = 0; k < 8; ++k) {
        const double a = kQuadA[k], b = kQuadB[k];
        // A corner has both positions nonzero; a midside node is quadratic along the direction
        // where its position is 0 and linear across it.
        if (a != 0.0 && b != 0.0) {
          put2(sh, dv, k, 0.25 * (1.0 + a * S) * (1.0 + b * T) * (a * S + b * T - 1.0),
               0.25 * a * (1.0 + b * T) * (2.0 * a * S + b * T),
               0.25 * b * (1.0 + a * S) * (a * S + 2.0 * b * T), ld);
        } else if (a == 0.0) {
          put2(sh, dv, k, 0.5 * (1.0 - S * S) * (1.0 + b * T), -S * (1.0 + b * T), 0.5 * b * (1.0 - S * S),
               ld);
        } else {
          put2(sh, dv, k, 0.5 * (1.0 + a * S) * (1.0 - T * T), 0.5 * a * (1.0 - T * T), -T * (1.0 + a * S),
               ld);
        }
      }
      break;
    default:
      for (int k = 0; k < 9; ++k) {
        const double a = kQuadA[k], b = kQuadB[k];
        put2(sh, dv, k, lag(a, S) * lag(b, T), dlag(a, S) * lag(b, T), lag(a, S) * dlag(b, T), ld);
      }
      break;
  }
}

// SHAPEN and DERIV must already hold the functions of this point, filled with the same ld. Each
// call clears the whole of GPCOD, so afterwards only the column of the current point is set.
void planeJacobian(double* XJACM, double& DJACB, double* GPCOD, int ld, const char* routine) {
  const int nnode = ctl->NNODE;
  requireWorkColumns(nnode, routine, ld);
  const double* sh = elm->SHAPEN.data();
  const double* dv = elm->DERIV.data();
  const double* xc = elm->ELCOD.data();
  for (int k = 0; k < 2 * kGpcodColumns; ++k) GPCOD[k] = 0.0;
  // The coordinates table has 36 columns: a counter past it is a fault of
  // the caller's loop, not something to write over memory for.
  const int kg = ctl->KGPNT;
  if (kg < 1 || kg > kGpcodColumns) {
    setStopText((std::string(" >>>>GAUSS POINT COUNTER OUT OF RANGE IN ") + routine).c_str());
    RUNEND_V3D(static_cast<double>(kg), static_cast<double>(ctl->IELEM), ctl->STOP_TEXT);
  }
  for (int i = 0; i < 2; ++i) {
    double s = 0.0;
    for (int k = 0; k < nnode; ++k) s += xc[i + ld * k] * sh[k];
    GPCOD[i + 2 * (kg - 1)] = s;
  }
  // XJACM is stored by columns, entry (i, j) being the derivative of coordinate j by local
  // direction i. A 4-node rectangle 2 wide and 4 high, numbered counterclockwise from its lower
  // left corner, gives {1, 0, 0, 2} and DJACB = 2, a quarter of its area.
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      double s = 0.0;
      for (int k = 0; k < nnode; ++k) s += dv[i + ld * k] * xc[j + ld * k];
      XJACM[i + 2 * j] = s;
    }
  DJACB = XJACM[0] * XJACM[3] - XJACM[2] * XJACM[1];
  // This must come before the divisions by DJACB; an element numbered clockwise has a negative
  // determinant and ends the run here.
  if (DJACB <= 0.0) stopOnJacobian("JACOB2D");
  const double xjaci[4] = {XJACM[3] / DJACB, -XJACM[1] / DJACB, -XJACM[2] / DJACB, XJACM[0] / DJACB};
  double* cd = elm->CARTD.data();
  const int nclear = std::min<long>(kPlaneMaxNodes, elm->CARTD.allocated() ? elm->CARTD.extent(2) : 0);
  for (int k = 0; k < nclear; ++k) {
    cd[ld * k] = 0.0;
    cd[ld * k + 1] = 0.0;
  }
  // Chain rule: the inverse turns the local derivatives into those by the two coordinates.
  for (int k = 0; k < nnode; ++k)
    for (int i = 0; i < 2; ++i) cd[i + ld * k] = xjaci[i] * dv[ld * k] + xjaci[i + 2] * dv[1 + ld * k];
}

}  // namespace zelk
