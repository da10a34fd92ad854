// Integrals over the quadrilateral patches of a section and over the pieces
// a Jourawski cut leaves of them.
#include <cmath>

#include "beam/model/beam_state.h"
#include "beam/section/section_b3d.h"

namespace zelk {

namespace {

// 1/sqrt(3) rounded to single precision, as the section rule has always used it.
constexpr double kG = 0.5773502588272095;
// Two-point Gauss abscissae for each direction. Their weights are 1, which is why the sums below
// carry no weight factor.
constexpr double kPts[2] = {-kG, kG};

// Gathers the (Y, Z) corners of patch j in the order of LVERT; that order fixes the sign of the
// determinant.
void corners(int s, int j, double c[4][2]) {
  for (int k = 0; k < 4; ++k) {
    const int v = mb3.LVERT(s, j, k + 1);
    c[k][0] = mb3.CDVER(s, v, 1);
    c[k][1] = mb3.CDVER(s, v, 2);
  }
}

// Jacobian determinant (dY/deta dZ/dxi - dZ/deta dY/dxi) at (xi, eta).
double jacobian(const double c[][2], const double D[2][4]) {
  double J[2][2] = {};
  for (int r = 0; r < 2; ++r)
    for (int q = 0; q < 2; ++q)
      for (int k = 0; k < 4; ++k) J[r][q] += D[r][k] * c[k][q];
  // Positive for corners listed counter-clockwise. The unit square (0,0), (1,0), (1,1), (0,1)
  // gives 0.5 * 0.5 = 0.25 at each point, and the four points add up to its area of 1.
  return J[0][0] * J[1][1] - J[0][1] * J[1][0];
}

}  // namespace

// Bilinear shape functions for corners at (XI, ETA) = (-1,-1), (-1,1), (1,1), (1,-1). Row 0 of D
// holds the derivatives by ETA and row 1 those by XI, the order the determinant above expects.
void GEODERI(double XI, double ETA, double N[4], double D[2][4]) {
  N[0] = (1.0 - XI) * (1.0 - ETA) / 4.0;
  N[1] = (1.0 - XI) * (1.0 + ETA) / 4.0;
  N[2] = (1.0 + XI) * (1.0 + ETA) / 4.0;
  N[3] = (1.0 + XI) * (1.0 - ETA) / 4.0;
  D[0][0] = (XI - 1.0) / 4.0;
  D[0][1] = (1.0 - XI) / 4.0;
  D[0][2] = (1.0 + XI) / 4.0;
  D[0][3] = -(1.0 + XI) / 4.0;
  D[1][0] = (ETA - 1.0) / 4.0;
  D[1][1] = -(1.0 + ETA) / 4.0;
  D[1][2] = (1.0 + ETA) / 4.0;
  D[1][3] = (1.0 - ETA) / 4.0;
}

void GEOAREA() {
  const int s = cb3->LSECC, j = cb3->JTRAP;
  double c[4][2], N[4], D[2][4];
  corners(s, j, c);
  double area = 0.0;
  for (double xi : kPts)
    for (double eta : kPts) {
      GEODERI(xi, eta, N, D);
      area += jacobian(c, D);
    }
  mb3.AREA(s, j) = area;
  // At the middle of the patch all four functions equal 1/4, so the stored point is the mean of
  // the corners.
  GEODERI(0.0, 0.0, N, D);
  double y = 0.0, z = 0.0;
  for (int k = 0; k < 4; ++k) {
    y += N[k] * c[k][0];
    z += N[k] * c[k][1];
  }
  mb3.YCG(s, j) = y;
  mb3.ZCG(s, j) = z;
}

// Adds to I1 and I2 without clearing them, so a caller can sum over patches but must zero them
// first. CGY and CGZ of the section must already be set. A unit square centred there adds about
// 1/12 to each.
void GEOINER(double& I1, double& I2) {
  const int s = cb3->LSECC, j = cb3->JTRAP;
  double c[4][2], N[4], D[2][4];
  corners(s, j, c);
  for (double xi : kPts)
    for (double eta : kPts) {
      GEODERI(xi, eta, N, D);
      const double y = ((N[0] * c[0][0] + N[1] * c[1][0]) + N[2] * c[2][0]) + N[3] * c[3][0];
      const double z = ((N[0] * c[0][1] + N[1] * c[1][1]) + N[2] * c[2][1]) + N[3] * c[3][1];
      const double dy = y - mb3.CGY(s), dz = z - mb3.CGZ(s);
      const double det = jacobian(c, D);
      I1 += (det * dy) * dy;
      I2 += (det * dz) * dz;
    }
}

void GEONODO(int& Q1, int& Q2, int& Q3, int& Q4, int N, int FLAG2, int FLAG3) {
  // The four values arrive by copy, so expressions built on Q1 are evaluated before Q1 is
  // overwritten.
  auto set = [&](int a, int b, int c, int d) {
    Q1 = a;
    Q2 = b;
    Q3 = c;
    Q4 = d;
  };
  // Sets only the neighbours of corner Q1, the next in Q2 and the previous in Q3: Q1 = 4 gives 1
  // and 3. Q4 keeps its value, and a Q1 outside 1..4 changes nothing.
  if (N == 1) {
    if (Q1 >= 1 && Q1 <= 4) {
      const int q = Q1;
      Q2 = q % 4 + 1;
      Q3 = (q + 2) % 4 + 1;
    }
  } else if (N == 2) {
    // Rotates the corner cycle to start at Q1: 3 gives 3, 4, 1, 2. Combinations not listed leave
    // the arguments as they came.
    if (FLAG2 == 1 && Q1 >= 1 && Q1 <= 3)
      set(Q1, Q1 + 1, (Q1 + 1) % 4 + 1, (Q1 + 2) % 4 + 1);
    else if (FLAG2 == 0 && (Q1 == 1 || Q1 == 4))
      set(4, 1, 2, 3);
  } else if (N == 3) {
    if (FLAG3 == 1 && Q1 == 1)
      set(1, 2, 3, 4);
    else if (FLAG3 == 1)
      set(2, 3, 4, 1);
    else if (FLAG3 == 0 && FLAG2 == 1)
      set(4, 1, 2, 3);
    else if (FLAG3 == 0)
      set(3, 4, 1, 2);
  }
}

// First moments of a four-cornered piece about the section centre, SMY from the Y distances and
// SMZ from the Z distances. The results are cleared here, and BASE stays zero unless ITASK is 1.
void GEOMEST(double& SMY, double& SMZ, int ITASK, const double ELCOD_I[][2], double BASE[2]) {
  SMY = SMZ = BASE[0] = BASE[1] = 0.0;
  const int s = cb3->LSECC;
  double N[4], D[2][4];
  for (double xi : kPts)
    for (double eta : kPts) {
      GEODERI(xi, eta, N, D);
      double y = 0.0, z = 0.0;
      for (int k = 0; k < 4; ++k) {
        y += N[k] * ELCOD_I[k][0];
        z += N[k] * ELCOD_I[k][1];
      }
      const double det = jacobian(ELCOD_I, D);
      SMY += det * (y - mb3.CGY(s));
      SMZ += det * (z - mb3.CGZ(s));
    }
  if (ITASK == 1) {
    // The Y and Z extents of the side between the third and fourth corners.
    BASE[0] = std::abs(ELCOD_I[2][0] - ELCOD_I[3][0]);
    BASE[1] = std::abs(ELCOD_I[2][1] - ELCOD_I[3][1]);
  }
}

void GEOMESTT(double& SMY, double& SMZ, int ITASK, const double ELCOD_I[][2], double BASE[2]) {
  SMY = SMZ = BASE[0] = BASE[1] = 0.0;
  const int s = cb3->LSECC;
  const double(*c)[2] = ELCOD_I;
  // Twice the signed area of the triangle. Each edge midpoint below weighs a sixth of it, so
  // (0,0), (1,0), (0,1) has det = 1 and total weight 1/2, its area; the midpoint rule is exact for
  // these linear integrands.
  const double det = (c[1][0] - c[0][0]) * (c[2][1] - c[0][1]) - (c[2][0] - c[0][0]) * (c[1][1] - c[0][1]);
  const int edges[3][2] = {{1, 2}, {0, 1}, {0, 2}};
  for (const auto& e : edges) {
    const double y = (c[e[0]][0] + c[e[1]][0]) / 2.0, z = (c[e[0]][1] + c[e[1]][1]) / 2.0;
    SMY += det * (1.0 / 6.0) * (y - mb3.CGY(s));
    SMZ += det * (1.0 / 6.0) * (z - mb3.CGZ(s));
  }
  if (ITASK == 1) {
    BASE[0] = std::abs(c[0][0] - c[1][0]);
    BASE[1] = std::abs(c[0][1] - c[1][1]);
  }
}

}  // namespace zelk
