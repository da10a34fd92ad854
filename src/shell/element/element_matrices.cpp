/*
 * Builds the strain and stiffness matrices of a three-node flat shell triangle that joins a
 * membrane with drilling rotations to a discrete Kirchhoff bending part. Stiffness and force
 * routines share one three-point loop, which supplies the weight and both strain matrices at each
 * mid-side point, so the two stay consistent with each other. Results are formed with the nine
 * membrane DOFs first and the nine bending DOFs after them. They must be reordered node by node
 * before the rotation to global axes is applied. No state is kept between calls; the geometry must
 * be a triangle with non-zero area.
 */
#include "shell/element/element_matrices.h"

#include <cmath>

#include "shell/element/shell_math.h"

namespace zelk {

namespace {

// Coordinate differences, first index minus second: x12 is x1 - x2. Each set of three sums to zero
// around the triangle, and swapping the indices flips the sign, which the formulas below depend
// on.
struct Diffs {
  double x12, x23, x31, y12, y23, y31;
};
Diffs diffs(const ShXY& xy) {
  return {xy(1, 1) - xy(2, 1), xy(2, 1) - xy(3, 1), xy(3, 1) - xy(1, 1),
          xy(1, 2) - xy(2, 2), xy(2, 2) - xy(3, 2), xy(3, 2) - xy(1, 2)};
}

// The element's signed area, as SHAP2H forms it.
double signedArea(const ShXY& xy);

// Area coordinates (xi, eta) of the mid-points of sides 1-2, 2-3 and 3-1:
// the membrane's higher-order blocks are taken at the same points.
constexpr double kMid[3][2] = {{0.5, 0.0}, {0.5, 0.5}, {0.0, 0.5}};

// The three mid-side points of the element's rule, weight A/3 each: at
// point m the membrane strain matrix is the basic block plus the m-th
// higher-order block (the OPT template exactly), the curvature matrix the
// DKT one at the same point. use(w, Bm, Bb) is called at each.
template <class Use>
void forEachRulePoint(const ShXY& xy, const ShMat3& emem, const Diffs& p, Use use) {
  // The sign is kept: nodes numbered counter-clockwise give a positive weight, while clockwise
  // numbering would make the weights, and with them the stiffness, negative.
  const double A = signedArea(xy);
  ShMat<3, 36> BM;
  OPTBMAT(xy, emem, BM);
  const double w = A / 3.0;
  for (int m = 1; m <= 3; ++m) {
    ShMat<3, 9> Bm, Bb;  // membrane strains, curvatures
    // BM holds the basic block in columns 1 to 9 and the block of point m in columns 9m + 1 to 9m
    // + 9. For m = 2, k = 3 the sum is column 3 plus column 21.
    for (int i = 1; i <= 3; ++i)
      for (int k = 1; k <= 9; ++k) Bm(i, k) = BM(i, k) + BM(i, 9 * m + k);
    ShMat<9, 3> BB;
    DKTOPT_COROTATIONAL_SCHEME_BMAT(kMid[m - 1][0], kMid[m - 1][1], p.x12, p.x23, p.x31, p.y12, p.y23, p.y31,
                                    BB);
    // The curvature routine returns one row per DOF, so its result is transposed to match the
    // membrane matrix.
    for (int i = 1; i <= 3; ++i)
      for (int k = 1; k <= 9; ++k) Bb(i, k) = BB(k, i);
    use(w, Bm, Bb);
  }
}

// Stiffness of the triangle in formulation order from its membrane (Dmm),
// bending (Dbb) and coupling (Dmb: forces per curvature, Dbm: moments per
// membrane strain) matrices, on the rule above. The matrices enter as given
// (B^T D B).
void triangleStiffness(const ShXY& xy, const ShMat3& emem, const ShMat3& Dmm, const ShMat3& Dbb,
                       const ShMat3& Dmb, const ShMat3& Dbm, const Diffs& p, ShMat18& KE) {
  // KE is cleared here, so callers get the stiffness alone and not a sum with what they passed in.
  KE = ShMat18{};
  forEachRulePoint(xy, emem, p, [&](double w, const ShMat<3, 9>& Bm, const ShMat<3, 9>& Bb) {
    // D B for the four blocks, then B^T (D B).
    ShMat<3, 9> DmmBm, DbbBb, DmbBb, DbmBm;
    // Forming the products with D first means the loop over r and c needs only three
    // multiplications per block and entry.
    for (int i = 1; i <= 3; ++i)
      for (int k = 1; k <= 9; ++k)
        for (int j = 1; j <= 3; ++j) {
          DmmBm(i, k) += Dmm(i, j) * Bm(j, k);
          DbbBb(i, k) += Dbb(i, j) * Bb(j, k);
          DmbBb(i, k) += Dmb(i, j) * Bb(j, k);
          DbmBm(i, k) += Dbm(i, j) * Bm(j, k);
        }
    for (int r = 1; r <= 9; ++r)
      for (int c = 1; c <= 9; ++c) {
        double mm = 0, bb = 0, mb = 0, bm = 0;
        for (int i = 1; i <= 3; ++i) {
          mm += Bm(i, r) * DmmBm(i, c);
          bb += Bb(i, r) * DbbBb(i, c);
          mb += Bm(i, r) * DmbBb(i, c);
          bm += Bb(i, r) * DbmBm(i, c);
        }
        // Rows and columns 1 to 9 are membrane DOFs, 10 to 18 bending DOFs. KE is symmetric only
        // if Dmm and Dbb are symmetric and Dbm is the transpose of Dmb; nothing here enforces
        // that.
        KE(r, c) += w * mm;
        KE(9 + r, 9 + c) += w * bb;
        KE(r, 9 + c) += w * mb;
        KE(9 + r, c) += w * bm;
      }
  });
}

// Only the area is wanted; the derivatives and side data that SHAP2H also returns are dropped.
double signedArea(const ShXY& xy) {
  ShMat<2, 6> dn;
  double A = 0.0;
  ShVec<3> sl;
  ShMat<2, 3> sd;
  SHAP2H(xy, dn, A, sl, sd);
  return A;
}

// Used to turn the laminate's membrane matrix into one per unit thickness, so the thickness passed
// to the callers must not be zero.
ShMat3 scaled(const ShMat3& D, double f) {
  ShMat3 r;
  for (int k = 0; k < 9; ++k) r.a[k] = D.a[k] * f;
  return r;
}
ShMat3 transposed(const ShMat3& D) {
  ShMat3 r;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r(i, j) = D(j, i);
  return r;
}

}  // namespace

// Evaluates, at the centroid, the derivatives of three linear corner functions and of three
// quadratic functions that are 1 at a mid-side, for sides 1-2, 2-3 and 3-1. It also returns the
// signed area and each side's length and unit direction.
void SHAP2H(const ShXY& XYCOORD, ShMat<2, 6>& DNXY, double& ELAREA, ShVec<3>& SIDEL, ShMat<2, 3>& SIDEDIR) {
  const double xi = 1.0 / 3.0, eta = 1.0 / 3.0, L = 1.0 - xi - eta;
  const double D[2][6] = {{-1.0, 1.0, 0.0, 4.0 * (L - xi), 4.0 * eta, -4.0 * eta},
                          {-1.0, 0.0, 1.0, -4.0 * xi, 4.0 * xi, 4.0 * (L - eta)}};
  // Only the corner functions enter, so the sides are straight and J is constant over the
  // triangle.
  double J[4] = {};  // column-major 2 x 2
  for (int i = 0; i < 2; ++i)
    for (int c = 0; c < 2; ++c)
      for (int a = 0; a < 3; ++a) J[i + 2 * c] += D[i][a] * XYCOORD(a + 1, c + 1);
  // MATDET works on a copy because J itself is still needed for the inverse.
  double Jc[4] = {J[0], J[1], J[2], J[3]}, det = 0.0;
  MATDET(Jc, 2, det);
  // Corners (0, 0), (4, 0), (0, 3) give a determinant of 12 and an area of 6.
  ELAREA = 0.5 * det;
  double Ji[4] = {};
  DKTOPTINVERTMATRIX(2, J, Ji);
  for (int i = 1; i <= 2; ++i)
    for (int k = 1; k <= 6; ++k) DNXY(i, k) = Ji[i - 1] * D[0][k - 1] + Ji[i - 1 + 2] * D[1][k - 1];
  // The third side runs from node 1 to node 3. DKTBMAT uses the same node pairs in the same order,
  // so the directions and lengths stored here must not be reordered on their own.
  const int from[3] = {1, 2, 1}, to[3] = {2, 3, 3};
  for (int s = 1; s <= 3; ++s) {
    const double dx = XYCOORD(to[s - 1], 1) - XYCOORD(from[s - 1], 1);
    const double dy = XYCOORD(to[s - 1], 2) - XYCOORD(from[s - 1], 2);
    // Two coincident nodes would give length 0 and a division by zero in the next lines.
    SIDEL(s) = std::sqrt(dx * dx + dy * dy);
    SIDEDIR(1, s) = dx / SIDEL(s);
    SIDEDIR(2, s) = dy / SIDEL(s);
  }
}

// Curvature matrix of the discrete Kirchhoff triangle at the point (XI, ETA), with one row per DOF
// and one column per curvature. It takes coordinate differences instead of coordinates, so the
// caller chooses the geometry.
void DKTOPT_COROTATIONAL_SCHEME_BMAT(double XI, double ETA, double X12, double X23, double X31, double Y12,
                                     double Y23, double Y31, ShMat<9, 3>& BB) {
  double P[7], t[7], q[7], r[7];
  auto side = [&](int s, double X, double Y) {
    // For a side with X = 3 and Y = 4 the squared length is 25, which gives P = -0.72, t = -0.96,
    // q = 1.44 and r = 1.92.
    const double l2 = X * X + Y * Y;
    P[s] = -6.0 * X / l2;
    t[s] = -6.0 * Y / l2;
    q[s] = 3.0 * X * Y / l2;
    r[s] = 3.0 * Y * Y / l2;
  };
  // Indices 4, 5 and 6 stand for sides 2-3, 3-1 and 1-2, a different order from the side order of
  // SHAP2H.
  side(4, X23, Y23);
  side(5, X31, Y31);
  side(6, X12, Y12);
  const double x = XI, e = ETA, a = 1.0 - 2.0 * x, b = 1.0 - 2.0 * e;
  // H1 and H3 are the derivatives of the first rotation's shape functions with respect to XI and
  // ETA; H2 and H4 are those of the second rotation. Each list runs over the three DOFs of node 1,
  // then node 2, then node 3.
  const double H1[9] = {P[6] * a + (P[5] - P[6]) * e,
                        q[6] * a - (q[5] + q[6]) * e,
                        -4.0 + 6.0 * (x + e) + r[6] * a - (r[5] + r[6]) * e,
                        -P[6] * a + (P[4] + P[6]) * e,
                        q[6] * a - (q[6] - q[4]) * e,
                        -2.0 + 6.0 * x + r[6] * a + (r[4] - r[6]) * e,
                        -(P[4] + P[5]) * e,
                        (q[4] - q[5]) * e,
                        -(r[5] - r[4]) * e};
  const double H2[9] = {t[6] * a + (t[5] - t[6]) * e,
                        1.0 + r[6] * a - (r[5] + r[6]) * e,
                        -q[6] * a + (q[5] + q[6]) * e,
                        -t[6] * a + (t[4] + t[6]) * e,
                        -1.0 + r[6] * a + (r[4] - r[6]) * e,
                        -q[6] * a - (q[4] - q[6]) * e,
                        -(t[4] + t[5]) * e,
                        (r[4] - r[5]) * e,
                        -(q[4] - q[5]) * e};
  const double H3[9] = {-P[5] * b - (P[6] - P[5]) * x,
                        q[5] * b - (q[5] + q[6]) * x,
                        -4.0 + 6.0 * (x + e) + r[5] * b - (r[5] + r[6]) * x,
                        (P[4] + P[6]) * x,
                        (q[4] - q[6]) * x,
                        -(r[6] - r[4]) * x,
                        P[5] * b - (P[4] + P[5]) * x,
                        q[5] * b + (q[4] - q[5]) * x,
                        -2.0 + 6.0 * e + r[5] * b + (r[4] - r[5]) * x};
  const double H4[9] = {-t[5] * b - (t[6] - t[5]) * x,
                        1.0 + r[5] * b - (r[5] + r[6]) * x,
                        -q[5] * b + (q[5] + q[6]) * x,
                        (t[4] + t[6]) * x,
                        (r[4] - r[6]) * x,
                        -(q[4] - q[6]) * x,
                        t[5] * b - (t[4] + t[5]) * x,
                        -1.0 + r[5] * b + (r[4] - r[5]) * x,
                        -q[5] * b - (q[4] - q[5]) * x};
  // Twice the signed area. Corners (0, 0), (4, 0), (0, 3) have X12 = -4 and Y31 = 3, with X31 and
  // Y12 zero, so A2 = 12.
  const double A2 = X31 * Y12 - X12 * Y31;
  BB = ShMat<9, 3>{};
  for (int k = 0; k < 9; ++k) {
    BB(k + 1, 1) = (Y31 * H1[k] + Y12 * H3[k]) / A2;
    BB(k + 1, 2) = (-X31 * H2[k] - X12 * H4[k]) / A2;
    // The shear column is the sum of both cross derivatives, so it is the engineering twist, twice
    // the tensor component.
    BB(k + 1, 3) = (-X31 * H1[k] - X12 * H3[k] + Y31 * H2[k] + Y12 * H4[k]) / A2;
  }
}

// Curvature matrix from the derivatives and side data in the form SHAP2H returns them. The nodal
// slopes vary linearly, and each mid-side function adds the slope along its side that a cubic
// deflection requires. The result is valid at the point where CARTD was taken.
void DKTBMAT(const ShMat<2, 6>& CARTD, const ShMat<2, 3>& SIVEC, const ShVec<3>& LONGS, ShMat<3, 9>& BMATX) {
  const int NOLAD[3][2] = {{1, 2}, {2, 3}, {1, 3}};
  ShMat<3, 9> S;  // columns w, sx, sy of each node
  auto w = [](int j) { return 3 * j - 2; };
  auto sx = [](int j) { return 3 * j - 1; };
  auto sy = [](int j) { return 3 * j; };
  for (int j = 1; j <= 3; ++j) {
    S(1, sx(j)) = CARTD(1, j);
    S(2, sy(j)) = CARTD(2, j);
    S(3, sx(j)) = CARTD(2, j);
    S(3, sy(j)) = CARTD(1, j);
  }
  for (int k = 1; k <= 3; ++k) {
    const int c = NOLAD[k - 1][0], d = NOLAD[k - 1][1];
    const double tx = SIVEC(1, k), ty = SIVEC(2, k), L = LONGS(k);
    const double Nx = CARTD(1, k + 3), Ny = CARTD(2, k + 3);
    const double BHERK[3] = {tx * Nx, ty * Ny, ty * Nx + tx * Ny};
    for (int m = 1; m <= 3; ++m) {
      // A cubic along the side has the mid-side slope 1.5(wd - wc)/L - (sc + sd)/4. The linear
      // part already supplies (sc + sd)/2, so the mid-side function carries 1.5/L on the
      // deflections and -3/4 on the end slopes.
      S(m, w(c)) -= (1.5 / L) * BHERK[m - 1];
      S(m, w(d)) += (1.5 / L) * BHERK[m - 1];
      const double tt = 0.75 * BHERK[m - 1];
      S(m, sx(c)) -= tx * tt;
      S(m, sy(c)) -= ty * tt;
      S(m, sx(d)) -= tx * tt;
      S(m, sy(d)) -= ty * tt;
    }
  }
  BMATX = ShMat<3, 9>{};
  for (int m = 1; m <= 3; ++m)
    for (int j = 1; j <= 3; ++j) {
      // Curvature is minus the derivative of the slopes. The change from slopes to rotations, with
      // the y slope equal to the first rotation and the x slope to minus the second, swaps the two
      // columns and leaves the last one positive.
      BMATX(m, w(j)) = -S(m, w(j));
      BMATX(m, 3 * j - 1) = -S(m, sy(j));
      BMATX(m, 3 * j) = S(m, sx(j));
    }
}

// PAR(1) scales the drilling terms of the basic part, PAR(2) is beta0 and PAR(3) to PAR(11) are
// beta1 to beta9. An ISET outside 1 to 6 leaves PAR as it came.
void OPTFREEPARAMETERS(int ISET, const ShMat3& EMEM, ShVec<11>& PAR) {
  static const double sets[5][11] = {
      {1.0, 4.0 / 9.0, 1.0 / 12.0, 5.0 / 12.0, 0.5, 0.0, 1.0 / 3.0, -1.0 / 3.0, -1.0 / 12.0, -0.5,
       -5.0 / 12.0},
      {1.0, 4.0 / 9.0, 0.25, 1.25, 1.5, 0.0, 1.0, -1.0, -0.25, -1.5, -1.25},
      {1.0, 4.0 / 9.0, 3.0 / 20.0, 0.75, 0.9, 0.0, 0.6, -0.6, -3.0 / 20.0, -0.9, -0.75},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {4.0 / 3.0, 0.5, 2.0 / 3.0, -2.0 / 3.0, 0.0, 0.0, -4.0 / 3.0, 4.0 / 3.0, -2.0 / 3.0, 0.0, 2.0 / 3.0}};
  if (ISET >= 1 && ISET <= 5) {
    for (int k = 1; k <= 11; ++k) PAR(k) = sets[ISET - 1][k - 1];
  } else if (ISET == 6) {
    const double opt[11] = {1.5, 0.0, 1.0, 2.0, 1.0, 0.0, 1.0, -1.0, -1.0, -1.0, -2.0};
    for (int k = 1; k <= 11; ++k) PAR(k) = opt[k - 1];
    // The 0.0 in the second place of the list only holds the slot; beta0 depends on the material
    // and is written here.
    OPTFINDBOPARAMETER(EMEM, PAR(2));
  }
}

// Picks beta0 from the membrane matrix. The determinant and S are both cubic in the entries, so
// multiplying EMEM by a constant does not change the result apart from rounding.
void OPTFINDBOPARAMETER(const ShMat3& EMEM, double& BETA0) {
  ShMat3 c = EMEM;
  double det = 0.0;
  MATDET(c.a.data(), 3, det);
  const double E11 = EMEM(1, 1), E12 = EMEM(1, 2), E13 = EMEM(1, 3), E22 = EMEM(2, 2), E23 = EMEM(2, 3),
               E33 = EMEM(3, 3);
  const double S = 5 * E11 * E11 * E22 + 3 * E11 * E11 * E33 + 5 * E11 * E22 * E22 - 5 * E11 * E12 * E12 +
                   6 * E11 * E12 * E22 - 14 * E11 * E13 * E23 - 3 * E11 * E13 * E13 - 5 * E12 * E12 * E22 +
                   82 * E11 * E22 * E33 - 75 * E11 * E23 * E23 + 20 * E11 * E33 * E33 + 92 * E12 * E13 * E23 +
                   14 * E12 * E13 * E13 + 14 * E12 * E23 * E23 - 24 * E12 * E33 * E33 + 20 * E22 * E33 * E33 -
                   24 * E12 * E12 * E33 - 6 * E12 * E12 * E12 - 14 * E13 * E22 * E23 + 24 * E13 * E23 * E33 -
                   75 * E13 * E13 * E22 - 20 * E13 * E13 * E33 - 3 * E22 * E23 * E23 + 3 * E22 * E22 * E33 -
                   20 * E23 * E23 * E33;
  // No number from the formula (a singular or empty matrix) keeps the floor.
  BETA0 = 0.01;
  if (det != 0.0 && S != 0.0) {
    // The expression equals 256 det / S - 1.5. With E11 = E22 = 1, E33 = 0.5 and the rest zero,
    // det = 0.5 and S = 64, so beta0 = 0.5. An isotropic matrix with Poisson's ratio 0.5 gives 0
    // and keeps the floor of 0.01, so the square root taken later has a positive argument.
    const double b = 2.0 / (S / (128.0 * det)) - 1.5;
    if (b > BETA0) BETA0 = b;
  }
}

// Returns the basic matrix Bb, constant over the triangle, and one higher-order matrix per point
// in Bh, which must have room for NP of them. L gives the three area coordinates of each point.
// PAR(2) must not be negative, since its root is taken.
void shellOptMembraneParts(const ShVec<11>& PAR, double x12, double x23, double x31, double y12, double y23,
                           double y31, int NP, const double (*L)[3], ShMat<3, 9>& Bb, ShMat<3, 9>* Bh) {
  const double ab = PAR(1), b0 = PAR(2);
  const double x21 = -x12, x32 = -x23, x13 = -x31;
  const double y21 = -y12, y32 = -y23, y13 = -y31;
  const double A = 0.5 * (x21 * y31 - x31 * y21), A2 = 2.0 * A;
  const double l21 = x21 * x21 + y21 * y21, l32 = x32 * x32 + y32 * y32, l13 = x13 * x13 + y13 * y13;
  const double basic[3][9] = {
      {y23, 0.0, ab / 6.0 * y23 * (y13 - y21), y31, 0.0, ab / 6.0 * y31 * (y21 - y32), y12, 0.0,
       ab / 6.0 * y12 * (y32 - y13)},
      {0.0, x32, ab / 6.0 * x32 * (x31 - x12), 0.0, x13, ab / 6.0 * x13 * (x12 - x23), 0.0, x21,
       ab / 6.0 * x21 * (x23 - x31)},
      {x32, y23, ab / 6.0 * 2.0 * (x31 * y13 - x12 * y21), x13, y31, ab / 6.0 * 2.0 * (x12 * y21 - x23 * y32),
       x21, y12, ab / 6.0 * 2.0 * (x23 * y32 - x31 * y13)}};
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 9; ++k) Bb(i, k) = basic[i - 1][k - 1] / A2;

  ShMat<3, 9> Ttu;
  const double rowT[9] = {x32, y32, 0.0, x13, y13, 0.0, x21, y21, 0.0};
  for (int i = 1; i <= 3; ++i) {
    // Each row of Ttu gives one corner's drilling rotation less the mean rotation of the linear
    // displacement field. A rigid rotation makes the two equal, so it produces no higher-order
    // strain.
    for (int k = 1; k <= 9; ++k) Ttu(i, k) = rowT[k - 1] / (4.0 * A);
    Ttu(i, 3 * i) = 4.0 * A / (4.0 * A);
  }
  ShMat3 Te;
  // Te turns strains measured along the three sides into Cartesian strains. Its column for a side
  // carries that side's squared length.
  const double f = 1.0 / (4.0 * A * A);
  Te(1, 1) = y23 * y13 * l21 * f, Te(1, 2) = y31 * y21 * l32 * f, Te(1, 3) = y12 * y32 * l13 * f;
  Te(2, 1) = x23 * x13 * l21 * f, Te(2, 2) = x31 * x21 * l32 * f, Te(2, 3) = x12 * x32 * l13 * f;
  Te(3, 1) = (y23 * x31 + x32 * y13) * l21 * f, Te(3, 2) = (y31 * x12 + x13 * y21) * l32 * f,
        Te(3, 3) = (y12 * x23 + x21 * y32) * l13 * f;
  auto be = [&](int k) { return PAR(k + 2); };  // beta_k
  // q[c][i][j] is the number of the beta that stands at (i, j) in corner c's matrix. Summed over
  // the corners, each position collects three betas; in set 6 position (1, 1) takes beta1 + beta9
  // + beta5 = 1 - 2 + 1 = 0.
  const int q[3][3][3] = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}},
                          {{9, 7, 8}, {3, 1, 2}, {6, 4, 5}},
                          {{5, 6, 4}, {8, 9, 7}, {2, 3, 1}}};
  const double rowL[3] = {l21, l32, l13};
  // Scaled so that the three-point rule of the stiffness, (A/3) sum of
  // (Bb + Bm)^T D (Bb + Bm), is the template's higher-order stiffness with
  // the factor 9/4 beta0: with it a rectangle pair in pure in-plane bending
  // stores the exact energy for any aspect ratio and Poisson's ratio (the
  // property beta0 is chosen for); with 3/4 beta0 it stores 5/6 of it.
  const double cf = 1.5 * std::sqrt(b0);
  for (int p = 0; p < NP; ++p) {
    // The corner matrices Q1..Q3 interpolated linearly at the point.
    ShMat3 Q, TQ;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        double s = 0.0;
        for (int c = 0; c < 3; ++c) s += L[p][c] * be(q[c][i - 1][j - 1]);
        // Row i is divided by the squared side length that column i of Te carries, so the lengths
        // cancel in TQ.
        Q(i, j) = A2 / 3.0 * s / rowL[i - 1];
      }
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        for (int k = 1; k <= 3; ++k) TQ(i, j) += Te(i, k) * Q(k, j);
    for (int i = 1; i <= 3; ++i)
      for (int k = 1; k <= 9; ++k) {
        double s = 0.0;
        for (int j = 1; j <= 3; ++j) s += TQ(i, j) * Ttu(j, k);
        // The factor enters the stiffness squared: beta0 = 0.5 gives cf of about 1.061 and a
        // factor of 1.125.
        Bh[p](i, k) = cf * s;
      }
  }
}

void OPTBMAT(const ShXY& XYCOORD, const ShMat3& EMEM, ShMat<3, 36>& BM) {
  BM = ShMat<3, 36>{};
  ShVec<11> PAR;
  // EMEM affects the result only through beta0; the other parameters of set 6 are fixed.
  OPTFREEPARAMETERS(6, EMEM, PAR);
  const Diffs d = diffs(XYCOORD);
  // The mid-points of sides 1-2, 2-3 and 3-1.
  static const double mid[3][3] = {{0.5, 0.5, 0.0}, {0.0, 0.5, 0.5}, {0.5, 0.0, 0.5}};
  ShMat<3, 9> Bb, Bh[3];
  shellOptMembraneParts(PAR, d.x12, d.x23, d.x31, d.y12, d.y23, d.y31, 3, mid, Bb, Bh);
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 9; ++k) {
      BM(i, k) = Bb(i, k);
      for (int m = 1; m <= 3; ++m) BM(i, 9 * m + k) = Bh[m - 1](i, k);
    }
}

// Elastic stiffness. The moment coupling is passed as the transpose of the force coupling, so
// symmetric DMANX and DBENX give a symmetric KE.
void DKTOPTKMAT(const ShXY& XYCOORD, double THICK, const ShMat3& DMANX, const ShMat3& DBENX,
                const ShMat3& DMEBEN, ShMat18& KE) {
  triangleStiffness(XYCOORD, scaled(DMANX, 1.0 / THICK), DMANX, DBENX, DMEBEN, transposed(DMEBEN),
                    diffs(XYCOORD), KE);
}

// The differences passed in shape only the curvature part; the area and the membrane matrices are
// still taken from XYCOORD. Both must therefore describe the same triangle.
void DKTOPT_COROTATIONAL_SCHEME_DKTOPTKMAT(const ShXY& XYCOORD, double THICK, const ShMat3& DMANX,
                                           const ShMat3& DBENX, const ShMat3& DMEBEN, double X12, double X23,
                                           double X31, double Y12, double Y23, double Y31, ShMat18& KE) {
  triangleStiffness(XYCOORD, scaled(DMANX, 1.0 / THICK), DMANX, DBENX, DMEBEN, transposed(DMEBEN),
                    Diffs{X12, X23, X31, Y12, Y23, Y31}, KE);
}

// Computes the nodal forces of the displacements U by way of strains and stress resultants at the
// three points, without forming the stiffness. The points, weights and matrices are those of the
// stiffness routine above, so F equals that stiffness times U apart from rounding.
void corotationalTriangleForce(const ShXY& XYCOORD, double THICK, const ShMat3& DMANX, const ShMat3& DBENX,
                               const ShMat3& DMEBEN, double X12, double X23, double X31, double Y12,
                               double Y23, double Y31, const double* U, double* F) {
  // Formulation position (0-based) of each nodal-order DOF.
  static const int form[18] = {0, 1, 9, 10, 11, 2, 3, 4, 12, 13, 14, 5, 6, 7, 15, 16, 17, 8};
  double u[18], f[18] = {};
  for (int i = 0; i < 18; ++i) u[form[i]] = U[i];
  const ShMat3 Dbm = transposed(DMEBEN);
  forEachRulePoint(XYCOORD, scaled(DMANX, 1.0 / THICK), Diffs{X12, X23, X31, Y12, Y23, Y31},
                   [&](double w, const ShMat<3, 9>& Bm, const ShMat<3, 9>& Bb) {
                     double e[3] = {}, k[3] = {}, N[3] = {}, M[3] = {};
                     for (int i = 1; i <= 3; ++i)
                       for (int c = 1; c <= 9; ++c) {
                         e[i - 1] += Bm(i, c) * u[c - 1];
                         k[i - 1] += Bb(i, c) * u[8 + c];
                       }
                     for (int i = 1; i <= 3; ++i)
                       for (int j = 1; j <= 3; ++j) {
                         N[i - 1] += DMANX(i, j) * e[j - 1] + DMEBEN(i, j) * k[j - 1];
                         M[i - 1] += Dbm(i, j) * e[j - 1] + DBENX(i, j) * k[j - 1];
                       }
                     for (int c = 1; c <= 9; ++c)
                       for (int i = 1; i <= 3; ++i) {
                         f[c - 1] += w * Bm(i, c) * N[i - 1];
                         f[8 + c] += w * Bb(i, c) * M[i - 1];
                       }
                   });
  // The same map read the other way returns the forces in the order of U.
  for (int i = 0; i < 18; ++i) F[i] = f[form[i]];
}

// Tangent version: the current matrices enter the products, while DMANX and THICK serve only to
// choose beta0, which therefore stays at its elastic value. The two coupling matrices are
// separate, so KE can be unsymmetric.
void TSM_DKTOPTKMAT(const ShXY& XYCOORD, double THICK, const ShMat3& DMANX, const ShMat3& CTGMM,
                    const ShMat3& CTGBB, const ShMat3& CTGMB, const ShMat3& CTGBM, ShMat18& KE) {
  triangleStiffness(XYCOORD, scaled(DMANX, 1.0 / THICK), CTGMM, CTGBB, CTGMB, CTGBM, diffs(XYCOORD), KE);
}

// Uses one mean strain matrix for the whole triangle with a full 6 by 6 matrix, membrane strains
// first and curvatures after. The result is added to KE, so the caller must clear it or pass the
// stiffness it is meant to extend.
void shellMeanStrainStiffness(const ShXY& XYCOORD, double THICK, const ShMat3& DMANX, const ShMat<6, 6>& DC,
                              ShMat18& KE) {
  const double A = signedArea(XYCOORD);
  ShMat<3, 36> BM;
  OPTBMAT(XYCOORD, scaled(DMANX, 1.0 / THICK), BM);
  // The higher-order membrane blocks sum to zero: the mean membrane strain
  // is the basic block's. The curvature is linear: its mean is the mean of
  // the three mid-side matrices.
  ShMat<6, 18> Bbar;
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 9; ++k) Bbar(i, k) = BM(i, k);
  const Diffs p = diffs(XYCOORD);
  for (int m = 0; m < 3; ++m) {
    ShMat<9, 3> BB;
    DKTOPT_COROTATIONAL_SCHEME_BMAT(kMid[m][0], kMid[m][1], p.x12, p.x23, p.x31, p.y12, p.y23, p.y31, BB);
    // A third from each mid-side point makes the mean, which is exact because the curvature varies
    // linearly.
    for (int i = 1; i <= 3; ++i)
      for (int k = 1; k <= 9; ++k) Bbar(3 + i, 9 + k) += BB(k, i) / 3.0;
  }
  ShMat<6, 18> DB;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j)
      if (const double d = DC(i, j); d != 0.0)
        for (int k = 1; k <= 18; ++k) DB(i, k) += d * Bbar(j, k);
  for (int r = 1; r <= 18; ++r)
    for (int c = 1; c <= 18; ++c) {
      double s = 0.0;
      for (int i = 1; i <= 6; ++i) s += Bbar(i, r) * DB(i, c);
      KE(r, c) += A * s;
    }
}

// Reorders KE from membrane-then-bending to six DOFs per node. The list is the one-based form of
// the map in corotationalTriangleForce: new entry (3, 3) comes from (10, 10), the first bending
// DOF.
void DKTOPTEXPANSTIFFMAT(ShMat18& KE) {
  static const int p[18] = {1, 2, 10, 11, 12, 3, 4, 5, 13, 14, 15, 6, 7, 8, 16, 17, 18, 9};
  // The reordering reads entries that it has already overwritten, so it has to work from a copy.
  const ShMat18 c = KE;
  for (int i = 1; i <= 18; ++i)
    for (int j = 1; j <= 18; ++j) KE(i, j) = c(p[i - 1], p[j - 1]);
}

// Puts BASE on the diagonal six times, for the translations and the rotations of three nodes. Only
// those blocks of L are written, so L must arrive zeroed. The rows of BASE are the local axes: L
// takes global components to local ones and LT takes them back. A MODE other than 1 changes
// nothing.
void DKTOPTCONST_L_MAT(const ShMat3& BASE, ShMat18& L, ShMat18& LT, int MODE) {
  if (MODE != 1) return;
  for (int b = 0; b < 6; ++b)
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) L(3 * b + i, 3 * b + j) = BASE(i, j);
  for (int i = 1; i <= 18; ++i)
    for (int j = 1; j <= 18; ++j) LT(j, i) = L(i, j);
}

}  // namespace zelk
