// Return of a Tresca or Mohr-Coulomb point at an edge of its prism, where
// two faces meet and neither gradient alone is the flow direction.
#include <algorithm>
#include <cmath>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/plasticity/plasticity_detail.h"

namespace zelk::plast {

namespace {

// Voigt components (xx yy xy zz xz yz) of the 3 x 3 tensor entries.
constexpr int kRow[6] = {0, 1, 0, 2, 0, 1}, kCol[6] = {0, 1, 1, 2, 2, 2};

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The elastic matrix in the principal axes: a solid's (isotropic), or a
// plane-stress point's, whose thickness stress stays at zero whatever its
// thickness strain (no row or column for that axis).
struct PrincipalElastic {
  double D[3][3];
  void apply(const double* v, double* out) const {
    for (int i = 0; i < 3; ++i) out[i] = D[i][0] * v[0] + D[i][1] * v[1] + D[i][2] * v[2];
  }
};

PrincipalElastic solidElastic(double G, double K) {
  PrincipalElastic e;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) e.D[i][j] = (K - 2.0 * G / 3.0) + (i == j ? 2.0 * G : 0.0);
  return e;
}

bool faceReturn(int N, const double* s, const double (*m)[3], const PrincipalElastic& De, double G,
                const double* FCOEF, const double* GCOEF, double THRESHOLD, double HARD, bool CONSISTENT,
                double* STRESS, double* PLASTIC, double* TANGENT, bool ANYFACE, bool* TWOFACES, double SPLIT,
                double REG);

}  // namespace

bool principalAxes(int N, const double* TRIAL, double* s, double (*m)[3]) {
  double A[9] = {};
  for (int k = 0; k < N; ++k) A[kRow[k] + 3 * kCol[k]] = A[kCol[k] + 3 * kRow[k]] = TRIAL[k];
  double W[3];
  if (SYMEIG3(A, W) != 0) return false;
  s[0] = W[2], s[1] = W[1], s[2] = W[0];
  for (int i = 0; i < 3; ++i)
    for (int r = 0; r < 3; ++r) m[i][r] = A[r + 3 * (2 - i)];
  return true;
}

void principalToVoigt(int N, const double (*m)[3], const double* sn, const double* ep, const double (*T)[3],
                      const double (*spin)[3], double* STRESS, double* PLASTIC, double* TANGENT) {
  for (int k = 0; k < N; ++k) {
    const int r = kRow[k], c = kCol[k];
    double sv = 0.0, ev = 0.0;
    for (int i = 0; i < 3; ++i) sv += sn[i] * m[i][r] * m[i][c], ev += ep[i] * m[i][r] * m[i][c];
    STRESS[k] = sv, PLASTIC[k] = r == c ? ev : 2.0 * ev;
  }
  for (int col = 0; col < N; ++col) {
    // Unit strain of component col (engineering shear) as a tensor.
    double e[3][3] = {};
    const int r = kRow[col], c = kCol[col];
    if (r == c)
      e[r][r] = 1.0;
    else
      e[r][c] = e[c][r] = 0.5;
    double ep3[3][3];  // e in the principal axes
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double v = 0.0;
        for (int p = 0; p < 3; ++p)
          for (int q = 0; q < 3; ++q) v += m[i][p] * e[p][q] * m[j][q];
        ep3[i][j] = v;
      }
    double ds[3][3] = {};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) ds[i][j] = i == j ? 0.0 : spin[i][j] * ep3[i][j];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) ds[i][i] += T[i][j] * ep3[j][j];
    for (int k = 0; k < N; ++k) {
      const int rr = kRow[k], cc = kCol[k];
      double v = 0.0;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) v += ds[i][j] * m[i][rr] * m[j][cc];
      TANGENT[k + N * col] = v;
    }
  }
}

bool principalCoefficients(int KCRIT, double FRANG, double RATCT, double* f) {
  if (KCRIT == 1) {
    f[0] = 1.0, f[1] = 0.0, f[2] = -1.0;
    return true;
  }
  if (KCRIT != 3) return false;
  // The equivalent stress of the Mohr-Coulomb code written on the sextant:
  // q cos(theta) = (s1 - s3) / 2 and q sin(theta) = sqrt(3) / 2 (s2 - p).
  const double s = std::sin(FRANG), c = std::cos(FRANG), t = std::tan(0.25 * PI + FRANG / 2.0);
  const double r = RATCT / (t * t), k = 2.0 * t / c;
  const double B = 0.5 * ((1.0 + r) - (1.0 - r) * s), E = 0.5 * ((1.0 + r) * s - (1.0 - r));
  const double sK = s == 0.0 ? 0.0 : s * (0.5 * (1.0 + r) + 0.5 * (r - 1.0) / s);
  // k [B (s1 - s3) / 2 - sK (s2 - p) / 2 + E p]
  const double pm = (sK / 2.0 + E) / 3.0;
  f[0] = k * (B / 2.0 + pm), f[1] = k * (-sK / 2.0 + pm), f[2] = k * (-B / 2.0 + pm);
  return true;
}

bool edgeReturn(int N, const double* TRIAL, double G, double K, const double* FCOEF, const double* GCOEF,
                double THRESHOLD, double HARD, bool CONSISTENT, double* STRESS, double* PLASTIC,
                double* TANGENT, bool ANYFACE, bool* TWOFACES) {
  double s[3], m[3][3];
  if (!principalAxes(N, TRIAL, s, m)) return false;
  return faceReturn(N, s, m, solidElastic(G, K), G, FCOEF, GCOEF, THRESHOLD, HARD, CONSISTENT, STRESS,
                    PLASTIC, TANGENT, ANYFACE, TWOFACES, N == 6 ? 1.0e-6 : 0.0, 0.0);
}

bool planeStressEdgeReturn(const double* TRIAL, double E, double NU, const double* FCOEF, const double* GCOEF,
                           double THRESHOLD, double HARD, bool CONSISTENT, double* STRESS, double* PLASTIC,
                           double* TANGENT, bool ANYFACE, bool* TWOFACES) {
  // The in-plane principal axes, and the thickness axis z whatever the
  // in-plane values: a uniaxial stress has two principal stresses of zero,
  // whose axes the eigenvectors of the solid would mix.
  const double c = 0.5 * (TRIAL[0] + TRIAL[1]), h = 0.5 * (TRIAL[0] - TRIAL[1]);
  const double r = std::hypot(h, TRIAL[2]), t = 0.5 * std::atan2(TRIAL[2], h);
  double v[3] = {c + r, c - r, TRIAL[3]};
  const double ax[3][3] = {
      {std::cos(t), std::sin(t), 0.0}, {-std::sin(t), std::cos(t), 0.0}, {0.0, 0.0, 1.0}};
  int order[3] = {0, 1, 2};
  std::stable_sort(order, order + 3, [&](int a, int b) { return v[a] > v[b]; });
  double s[3], m[3][3];
  PrincipalElastic De{};
  const double d = E / (1.0 - NU * NU);
  for (int i = 0; i < 3; ++i) {
    s[i] = v[order[i]];
    for (int k = 0; k < 3; ++k) m[i][k] = ax[order[i]][k];
    for (int j = 0; j < 3; ++j)
      if (order[i] != 2 && order[j] != 2) De.D[i][j] = i == j ? d : NU * d;
  }
  return faceReturn(4, s, m, De, 0.5 * E / (1.0 + NU), FCOEF, GCOEF, THRESHOLD, HARD, CONSISTENT, STRESS,
                    PLASTIC, TANGENT, ANYFACE, TWOFACES, 0.0, 1.0e-3);
}

namespace {

bool faceReturn(int N, const double* s, const double (*m)[3], const PrincipalElastic& De, double G,
                const double* FCOEF, const double* GCOEF, double THRESHOLD, double HARD, bool CONSISTENT,
                double* STRESS, double* PLASTIC, double* TANGENT, bool ANYFACE, bool* TWOFACES, double SPLIT,
                double REG) {
  // One face: the return keeps the order of the principal stresses. The
  // criterion's gradient serves it, unless the trial stress lies within the
  // degree of a corner where that gradient is the corner's mean one.
  const double tol = 1.0e-10 * (std::fabs(s[0]) + std::fabs(s[2]) + std::fabs(THRESHOLD));
  double Dg[3];
  De.apply(GCOEF, Dg);
  // A trial on the surface within the rounding of its value (one at the
  // yield stress, which the criterion's own value put a last bit past it) is
  // its own return, on the edge where two of its principal stresses agree
  // as closely: the face of whichever of them rounding made the larger
  // would take the stress off the edge at the next strain.
  const double excess = dot3(FCOEF, s) - THRESHOLD;
  const bool onSurface = std::fabs(excess) <= tol;
  const double lam = onSurface ? 0.0 : excess / (dot3(FCOEF, Dg) + HARD);
  double one[3];
  for (int i = 0; i < 3; ++i) one[i] = s[i] - lam * Dg[i];
  bool upper = one[1] - one[0] > tol, lower = one[2] - one[1] > tol;
  if (onSurface && !upper && !lower) upper = s[0] - s[1] <= tol, lower = !upper && s[1] - s[2] <= tol;
  const bool edge = upper || lower;
  // A one-face return that lands within the degree serves too: there the
  // general return would take the corner's mean gradient for the face's.
  auto nearCorner = [](const double* x) {
    const double p = (x[0] + x[1] + x[2]) / 3.0, d[3] = {x[0] - p, x[1] - p, x[2] - p};
    const double J2 = (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) / 2.0, J3 = d[0] * d[1] * d[2];
    const double sin3 = J2 > 0.0 ? -3.0 * SQ3 * J3 / (2.0 * J2 * std::sqrt(J2)) : 0.0;
    return std::fabs(sin3) >= std::sin(3.0 * 29.0 / 57.29577951308);
  };
  if (!edge && !ANYFACE && !nearCorner(s) && !(lam > 0.0 && nearCorner(one))) return false;

  // Two faces: the largest or the least principal stress shared with the
  // middle one, the second face the first with those two swapped.
  const int a = upper ? 0 : 1, b = upper ? 1 : 2;
  double fa[3], fb[3], ga[3], gb[3];
  for (int i = 0; i < 3; ++i) fa[i] = fb[i] = FCOEF[i], ga[i] = gb[i] = GCOEF[i];
  std::swap(fb[a], fb[b]), std::swap(gb[a], gb[b]);
  double Dga[3], Dgb[3], Dfa[3], Dfb[3];
  De.apply(ga, Dga), De.apply(gb, Dgb), De.apply(fa, Dfa), De.apply(fb, Dfb);
  // M [la lb] = residuals; one face: M = [m 0; 0 1], lb = 0.
  double M[4] = {dot3(fa, Dga) + HARD, 0.0, 0.0, 1.0};
  if (edge) M[1] = dot3(fb, Dga) + HARD, M[2] = dot3(fa, Dgb) + HARD, M[3] = dot3(fb, Dgb) + HARD;
  const double det = M[0] * M[3] - M[1] * M[2];
  if (det == 0.0) return false;
  const double ra = dot3(fa, s) - THRESHOLD, rb = edge ? dot3(fb, s) - THRESHOLD : 0.0;
  const double la = onSurface ? 0.0 : (M[3] * ra - M[2] * rb) / det;
  const double lb = onSurface ? 0.0 : (M[0] * rb - M[1] * ra) / det;
  // A negative share means the apex (Mohr-Coulomb in tension): not an edge.
  if (la < 0.0 || lb < 0.0) return false;
  if (TWOFACES) *TWOFACES = edge;
  if (!edge) Dfb[0] = Dfb[1] = Dfb[2] = 0.0;
  double sn[3], ep[3];
  for (int i = 0; i < 3; ++i) sn[i] = s[i] - la * Dga[i] - lb * Dgb[i], ep[i] = la * ga[i] + lb * gb[i];

  // Tangent: in the principal axes the active faces stay active,
  //   a = D - D [ga gb] M^-1 [fa fb]^T D,
  // and the axes turn with the strain: the shear of axes i, j carries
  // 2G (s_i - s_j) / (trial s_i - trial s_j) (2G for the continuum tangent).
  double T[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double xa = (M[3] * Dfa[j] - M[2] * Dfb[j]) / det, xb = (M[0] * Dfb[j] - M[1] * Dfa[j]) / det;
      T[i][j] = De.D[i][j] - Dga[i] * xa - Dgb[i] * xb;
    }
  // On the edge the return keeps the two shared stresses equal whatever
  // strain splits them (a - b normal, or the shear of their axes): the exact
  // derivative has no stiffness there, and a solid whose points all sit on
  // the edge (a uniaxial bar of Tresca, a triaxial test) would have none
  // against its lateral split. The solid's tangent takes there a millionth
  // of face a's stiffness: enough for a pivot, and the derivative to that
  // part, so that Newton keeps its quadratic rate where the points of a body
  // sit on the edge (a whole face's stiffness made it linear). Plane strain
  // and axisymmetry keep the exact derivative; plane stress takes REG below.
  double split = 0.0;
  if (edge && SPLIT > 0.0) {
    const double va = dot3(fa, Dga) + HARD, ua = (Dga[a] - Dga[b]) * (Dfa[a] - Dfa[b]) / 2.0;
    split = 2.0 * G - (va > 0.0 ? ua / va : 0.0);
    if (!(split > 0.0)) split = 2.0 * G;
    split *= SPLIT;
    T[a][a] += split / 2.0, T[b][b] += split / 2.0, T[a][b] -= split / 2.0, T[b][a] -= split / 2.0;
  }
  // A plane-stress edge holds the shared in-plane stress with the thickness
  // stress at zero: the derivative has no stiffness against the lateral
  // strain at all (the material leaves a bar's width anywhere between the
  // two faces' flows), and none along the plane where it does not harden.
  // REG of the elastic matrix there gives the pivot, bounds the iterate's
  // lateral move by the residual over that stiffness, and predicts an
  // unloading with the width's elastic contraction. Its share sets the
  // Newton rate (about ten times it); a millionth let a rotated iterate's
  // last residual throw the width past either face, and a face's stiffness
  // without Poisson's coupling held the width of a bar turned back from its
  // plateau, whose first iterate then yielded on the other side.
  if (edge && REG > 0.0)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) T[i][j] += REG * De.D[i][j];
  double spin[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      if (i == j) continue;
      const double d = s[i] - s[j];
      if (!CONSISTENT)
        spin[i][j] = 2.0 * G;
      else if (split > 0.0 && ((i == a && j == b) || (i == b && j == a)))
        spin[i][j] = split;
      else if (std::fabs(d) > 1.0e-9 * (std::fabs(s[0]) + std::fabs(s[2]) + std::fabs(THRESHOLD)))
        spin[i][j] = 2.0 * G * (sn[i] - sn[j]) / d;
      else
        spin[i][j] = 0.5 * (T[i][i] - T[i][j] + T[j][j] - T[j][i]);
    }
  principalToVoigt(N, m, sn, ep, T, spin, STRESS, PLASTIC, TANGENT);
  return true;
}

}  // namespace

bool apexConeOf(int CRIT, double FRANG, double RATCT, int POT, double DILAT, double RATPT, double FSCALE,
                double GSCALE, ApexCone& cone) {
  if (!apexCone(CRIT, POT)) return false;
  // The yield value of a hydrostatic stress p is a p: the cone's apex sits
  // at the pressure K / a, c cot(phi) for the classical surfaces.
  if (CRIT == 3) {
    double f[3];
    principalCoefficients(3, FRANG, RATCT, f);
    cone.a = f[0] + f[1] + f[2];
  } else {
    const double s = std::sin(FRANG);
    cone.a = 2.0 * s / (1.0 - s);
  }
  cone.a /= FSCALE;
  // The potential's gradient per unit multiplier: its trace, and for the
  // cone the norm of its deviator (a unit deviator of length k / sqrt(2)).
  cone.pot = POT;
  if (POT == 3) {
    principalCoefficients(3, DILAT, RATPT, cone.g);
    std::sort(cone.g, cone.g + 3, [](double x, double y) { return x > y; });
    for (double& x : cone.g) x /= GSCALE;
    cone.trg = cone.g[0] + cone.g[1] + cone.g[2];
  } else {
    const double s = std::sin(DILAT);
    cone.trg = 2.0 * s / (1.0 - s) / GSCALE;
    cone.devNorm = SQ3 * (3.0 - s) / (3.0 * (1.0 - s)) / std::sqrt(2.0) / GSCALE;
  }
  return cone.a > 0.0 && cone.trg > 0.0;
}

bool apexReturn(int N, const double* TRIAL, double G, double K, const ApexCone& cone, double THRESHOLD,
                double HARD, double* STRESS, double* PLASTIC, double* TANGENT) {
  auto normal = [](int k) { return k == 0 || k == 1 || k == 3; };
  const double ptr = (TRIAL[0] + TRIAL[1] + TRIAL[3]) / 3.0, a = cone.a, trg = cone.trg;
  if (!(a * ptr > THRESHOLD)) return false;
  // At the apex the threshold has grown by HARD times the multiplier, the
  // plastic volume strain over trg.
  const double h = HARD / (K * trg);
  const double p = (THRESHOLD + h * ptr) / (a + h), ev = (ptr - p) / K, mu = ev / trg;
  if (!(ev > 0.0)) return false;
  // The plastic strain D^-1 (trial - apex) must lie in the potential's
  // normal cone there (every face's gradient and their mixtures).
  double d[6];
  for (int k = 0; k < N; ++k) d[k] = TRIAL[k] - (normal(k) ? ptr : 0.0);
  const double tol = 1.0e-12 * ev;
  if (cone.pot == 4) {
    double q = 0.0;
    for (int k = 0; k < N; ++k) q += d[k] * d[k] * (normal(k) ? 1.0 : 2.0);
    if (std::sqrt(q) / (2.0 * G) > mu * cone.devNorm + tol) return false;
  } else {
    // Principal plastic strains e1 >= e2 >= e3 are a mixture of the face
    // gradients' permutations where mu g majorises them.
    double A[9] = {}, W[3];
    for (int k = 0; k < N; ++k) A[kRow[k] + 3 * kCol[k]] = A[kCol[k] + 3 * kRow[k]] = d[k];
    if (SYMEIG3(A, W) != 0) return false;
    const double e1 = ev / 3.0 + W[2] / (2.0 * G), e2 = ev / 3.0 + W[1] / (2.0 * G);
    if (e1 > mu * cone.g[0] + tol || e1 + e2 > mu * (cone.g[0] + cone.g[1]) + tol) return false;
  }
  const double cT = K * h / (a + h);  // volumetric stiffness; no deviatoric one
  for (int k = 0; k < N; ++k) {
    STRESS[k] = normal(k) ? p : 0.0;
    PLASTIC[k] = normal(k) ? ev / 3.0 + d[k] / (2.0 * G) : d[k] / G;
    for (int j = 0; j < N; ++j) TANGENT[k + N * j] = normal(k) && normal(j) ? cT : 0.0;
  }
  return true;
}

}  // namespace zelk::plast

namespace zelk::plast {

namespace {
thread_local bool edgeMark = false;  // the last return took two faces (or the apex)

// A small-strain solid point without a back stress whose elastic matrix is
// isotropic in the global axes: its shear modulus G and Lame constant L.
bool isotropicSolidPoint(const double* DMATX, const double* AEMX, const double* ASMT, double& G, double& L) {
  const ConstMod& c = *cmod;
  const int n = c.NSTRE;
  if (n != 6 || !solidKind() || c.LARGE != 0 || c.ICYCL == 1 || prop(32) != 0.0) return false;
  // Material axes that are not the global ones, or an elastic matrix that
  // is not isotropic: the principal axes of stress and strain part.
  for (const double* X : {AEMX, ASMT})
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        if (std::fabs(X[i + n * j] - (i == j ? 1.0 : 0.0)) > 1.0e-12) return false;
  G = DMATX[2 + n * 2], L = DMATX[1];
  const double tol = 1.0e-12 * DMATX[0];
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const bool si = i == 2 || i >= 4, sj = j == 2 || j >= 4;
      const double want = si || sj ? (i == j ? G : 0.0) : L + (i == j ? 2.0 * G : 0.0);
      if (std::fabs(DMATX[i + n * j] - want) > tol) return false;
    }
  return true;
}

}  // namespace

namespace {

FoldSurface foldSurface(double R, double alpha, double gamma) {
  return FoldSurface{alpha, (1.0 - alpha) * R - 1.0 - alpha, gamma};
}

bool edgeReturnServes() {
  const ConstMod& c = *cmod;
  return c.NSTRE == 6 && solidKind() && c.LARGE == 0 && c.ICYCL != 1 && prop(32) == 0.0;
}

}  // namespace

bool pointFoldValue(const double* SIGMA, const double* DMATX, const double* AEMX, const double* ASMT,
                    double& F) {
  const int m = cmod->NUMAT;
  double G, L;
  if (cmod->FLXCRIT(m) != 5 || cmod->POTSCH(m) != 5 || !edgeReturnServes() ||
      !isotropicSolidPoint(DMATX, AEMX, ASMT, G, L))
    return false;
  F = foldValue(foldSurface(prop(20), prop(23), prop(24)), SIGMA) / (iv(11) < 1.0 ? iv(11) : 1.0);
  return true;
}

bool pointEdgeReturn(const double* SIGMA, const double* DMATX, const double* AEMX, const double* ASMT,
                     bool CONSISTENT, double* SGTOT, double* DEEPP, double* TANGENT) {
  const ConstMod& c = *cmod;
  const int n = c.NSTRE, m = c.NUMAT;
  if (!edgeReturnServes()) return false;
  // Beyond the apex of a cone in tension no face's gradient reaches it.
  if (apexCone(c.FLXCRIT(m), c.POTSCH(m)) && pointApexReturn(SIGMA, DMATX, AEMX, ASMT, SGTOT, DEEPP, TANGENT))
    return true;
  if (c.FLXCRIT(m) == 5 && c.POTSCH(m) == 5) {
    double G, L;
    if (!isotropicSolidPoint(DMATX, AEMX, ASMT, G, L)) return false;
    const FoldSurface crit = foldSurface(prop(20), prop(23), prop(24));
    // A potential of the criterion's ratio is the criterion itself, as the
    // flow vectors take it.
    const bool same =
        std::fabs(iv(2) - iv(3)) <= ONE_MILLI_F && std::fabs(prop(20) - prop(26)) <= ONE_MILLI_F;
    int mode = 0;
    if (!foldReturn(n, SIGMA, G, L + 2.0 * G / 3.0, crit,
                    same ? crit : foldSurface(prop(26), prop(27), prop(28)), iv(11) < 1.0 ? iv(11) : 1.0,
                    std::fabs(iv(4)), iv(5) / iv(11), CONSISTENT, SGTOT, DEEPP, TANGENT, &mode))
      return false;
    edgeMark = mode != 0;
    return true;
  }
  double f[3], g[3];
  if (!principalCoefficients(c.FLXCRIT(m), iv(2), prop(20), f) ||
      !principalCoefficients(c.POTSCH(m), iv(3), prop(26), g))
    return false;
  double G, L;
  if (!isotropicSolidPoint(DMATX, AEMX, ASMT, G, L)) return false;
  if (iv(11) < 1.0)
    for (double& x : f) x /= iv(11);
  // Tresca's and Mohr-Coulomb's faces are planes wherever the stress is,
  // their values taken at the true Lode angle: the principal return is
  // exact on every face, and so is its tangent (law 8 takes von Mises'
  // second derivatives for the potential's), where the threshold grows
  // linearly with the multiplier. A curved hardening is the general
  // return's.
  const int type = c.HARTYP(m);
  const bool linear = type != 1 && type != 2 && type != 4 && prop(8) == 1.0 &&
                      (prop(10) == prop(20) || (prop(12) != 0.0 && prop(11) == 0.0));
  const bool anyFace = c.FLXCRIT(m) == 1 || linear;
  edgeMark = false;
  return edgeReturn(n, SIGMA, G, L + 2.0 * G / 3.0, f, g, std::fabs(iv(4)), iv(5) / iv(11), CONSISTENT, SGTOT,
                    DEEPP, TANGENT, anyFace, &edgeMark);
}

bool pointApexReturn(const double* SIGMA, const double* DMATX, const double* AEMX, const double* ASMT,
                     double* SGTOT, double* DEEPP, double* TANGENT) {
  const ConstMod& c = *cmod;
  const int m = c.NUMAT;
  double G, L;
  ApexCone cone;
  if (!isotropicSolidPoint(DMATX, AEMX, ASMT, G, L) ||
      !apexConeOf(c.FLXCRIT(m), iv(2), prop(20), c.POTSCH(m), iv(3), prop(26), iv(11) < 1.0 ? iv(11) : 1.0,
                  1.0, cone) ||
      !apexReturn(6, SIGMA, G, L + 2.0 * G / 3.0, cone, std::fabs(iv(4)), iv(5) / iv(11), SGTOT, DEEPP,
                  TANGENT))
    return false;
  edgeMark = true;
  return true;
}

bool lastReturnOnEdge() { return edgeMark; }
void clearEdgeMark() { edgeMark = false; }

}  // namespace zelk::plast
