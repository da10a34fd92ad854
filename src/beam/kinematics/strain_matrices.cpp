/*
 * Relates nodal movements of a beam element to six section strains and builds the element
 * stiffness from them. Row 1 is axial strain, 5 and 6 are shear along local y and z, 4 is twist,
 * and 2 and 3 are bending about y and z. Row 3 carries the opposite sign, and the strain matrices,
 * the geometric stiffness and the strain update must all agree on that. The BMAT functions fill B,
 * KMATRI_B3D integrates with it, and the DEFO functions update the strains.
 */
#include "beam/kinematics/strain_matrices.h"

#include <string>

#include "core/run/runend.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/stop.h"

namespace zelk {

void badBeamType(int ntype) {
  for (int unit : {0, 2}) {
    rt::writeRecord(unit, "");
    rt::write(unit, "(32('-'),/,10X,'BAD NTYPE --> : ',I5,1X,/,32('-'))", {ntype});
  }
  rt::stop(kRunEndStatus, "zelk: element type " + std::to_string(ntype) +
                              " is not a beam type this analysis computes (1, 2 or 30): BAD NTYPE");
}

// B is cleared first, so types 2 and 30 keep nothing but the axial row. Each node owns six
// columns, three translations followed by three rotations.
void BMAT1DS_B3D(BeamB& B, const Mat3& L, const AxisPoint& p, int nnode, int ntype) {
  B = BeamB{};
  if (ntype != 1 && ntype != 2 && ntype != 30) badBeamType(ntype);
  for (int j = 1; j <= nnode; ++j) {
    const double C = p.CARTD[j - 1], N = p.SHAPEN[j - 1];
    const int c0 = 6 * (j - 1);
    for (int a = 1; a <= 3; ++a) {
      B(1, c0 + a) = C * L(a, 1);
      if (ntype != 1) continue;
      B(2, c0 + 3 + a) = C * L(a, 2);
      B(3, c0 + 3 + a) = -C * L(a, 3);
      B(4, c0 + 3 + a) = C * L(a, 1);
      B(5, c0 + a) = C * L(a, 2);
      // Shear along y is the transverse slope minus the rotation about z; along z the rotation
      // about y is added instead, hence the opposite signs of the N terms.
      B(5, c0 + 3 + a) = -N * L(a, 3);
      B(6, c0 + a) = C * L(a, 3);
      B(6, c0 + 3 + a) = N * L(a, 2);
    }
  }
}

void BMAT1DL_B3D(BeamB& B, const Mat3& L, const Vec3& xprime, const AxisPoint& p, int nnode, int ntype) {
  B = BeamB{};
  if (ntype != 1 && ntype != 2 && ntype != 30) badBeamType(ntype);
  // force strain rows 1, 5, 6 pair with local x, y, z; moment rows 4, 2, 3 likewise
  constexpr int forceRow[3] = {1, 5, 6};
  // Local x, y and z moments pair with rows 4, 2 and 3; the third gets its reversed sign from sgn
  // below.
  constexpr int momentRow[3] = {4, 2, 3};
  for (int k = 1; k <= nnode; ++k) {
    const double C = p.CARTD[k - 1], N = p.SHAPEN[k - 1];
    const int c0 = 6 * (k - 1);
    for (int m = 1; m <= 3; ++m) {
      const Vec3 t = {L(1, m), L(2, m), L(3, m)};
      if (ntype != 1) {
        if (m == 1)
          for (int d = 1; d <= 3; ++d) B(1, c0 + d) = t[d - 1] * C;
        continue;
      }
      // Rotation columns of the force rows use the current x', which couples rotation with stretch
      // and shear. With x' equal to the local x axis, t x x' is zero for m = 1, minus z for m = 2
      // and y for m = 3, the same terms as in BMAT1DS_B3D.
      const Vec3 txp = cross(t, xprime);
      const double sgn = m == 3 ? -1.0 : 1.0;
      for (int d = 1; d <= 3; ++d) {
        B(forceRow[m - 1], c0 + d) = t[d - 1] * C;
        B(forceRow[m - 1], c0 + 3 + d) = txp[d - 1] * N;
        B(momentRow[m - 1], c0 + 3 + d) = sgn * t[d - 1] * C;
      }
    }
  }
}

// Adds DLENG times B^T D B, so contributions of several points add up and ESTIF must be cleared
// before the first. STRSG, L and xprime matter just for the geometric part.
void KMATRI_B3D(BeamElemMat& ESTIF, const BeamB& B, const double* STRSG, double DLENG, const SectionMat& D,
                int nevab, bool geometric, const Mat3& L, const Vec3& xprime, const AxisPoint& p, int nnode) {
  double DB[kBeamStrains * kBeamMaxDofs];
  for (int j = 1; j <= nevab; ++j)
    for (int i = 1; i <= 6; ++i) {
      double s = 0.0;
      for (int k = 1; k <= 6; ++k) s += D(i, k) * B(k, j);
      DB[(i - 1) + 6 * (j - 1)] = s;
    }
  for (int m = 1; m <= nevab; ++m)
    for (int l = 1; l <= nevab; ++l) {
      double s = 0.0;
      for (int k = 1; k <= 6; ++k) s += B(k, l) * DB[(k - 1) + 6 * (m - 1)];
      ESTIF(l, m) += DLENG * s;
    }
  if (!geometric) return;
  // Section force and moment in global components; the third stress is
  // conjugate to minus the curvature about z.
  const Vec3 F = {STRSG[0], STRSG[4], STRSG[5]};
  const Vec3 G = {STRSG[3], STRSG[1], -STRSG[2]};
  const Vec3 Nv = L * F, Mv = L * G;
  Vec3 n = Nv, mm = Mv, x = xprime;
  Mat3 SN, SM, SX;
  ROTASYM(n, SN, 1);
  ROTASYM(mm, SM, 1);
  ROTASYM(x, SX, 1);
  // The translation-rotation blocks mirror each other because SN is skew, but the rotation block
  // with SM and Y is not symmetric in general. Both halves are therefore filled.
  const Mat3 Y = SX * SN;
  for (int a = 1; a <= nnode; ++a)
    for (int b = 1; b <= nnode; ++b) {
      const double Na = p.SHAPEN[a - 1], Ca = p.CARTD[a - 1];
      const double Nb = p.SHAPEN[b - 1], Cb = p.CARTD[b - 1];
      const int ra = 6 * (a - 1), cb = 6 * (b - 1);
      for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i) {
          ESTIF(ra + i, cb + 3 + j) += DLENG * (-Ca * Nb * SN(i, j));
          ESTIF(ra + 3 + i, cb + j) += DLENG * (Na * Cb * SN(i, j));
          ESTIF(ra + 3 + i, cb + 3 + j) += DLENG * (-Ca * Nb * SM(i, j) + Na * Nb * Y(i, j));
        }
    }
}

// The triad and curvature passed in are those before the rotation increment DEINC, and both are
// replaced. Repeating the call with the same increment would apply it twice.
void DEFO1DL_B3D(const Vec3& xprime, const Vec3* DEINC, const AxisPoint& p, int nnode, Mat3& triad,
                 Mat3& curv, double* STRAN, double* STRAT) {
  for (int i = 0; i < 6; ++i) STRAN[i] = 0.0;
  Vec3 th{}, dth{};
  for (int k = 0; k < nnode; ++k)
    for (int i = 0; i < 3; ++i) {
      th[i] += p.SHAPEN[k] * DEINC[k][i];
      dth[i] += p.CARTD[k] * DEINC[k][i];
    }
  Mat3 dR, betaHat;
  Vec3 beta;
  THETAB(th, dth, dR, beta, betaHat);
  triad = dR * triad;
  // The old curvature is turned along with the section by dR before the increment's own curvature
  // is added.
  const Mat3 carried = dR * curv * transpose(dR);
  for (int k = 0; k < 9; ++k) curv.a[k] = betaHat.a[k] + carried.a[k];
  Vec3 betan;
  Mat3 c = carried;
  ROTASYM(betan, c, 2);
  const Vec3 k = {beta[0] + betan[0], beta[1] + betan[1], beta[2] + betan[2]};
  // Uses the triad already updated above, so the curvature is expressed in the new section axes.
  const Vec3 K = transpose(triad) * k;
  // The curvature rows receive new totals directly; their STRAN entries stay zero.
  STRAT[1] = K[1];
  STRAT[2] = -K[2];
  STRAT[3] = K[0];
  const Vec3 t1 = {triad(1, 1), triad(2, 1), triad(3, 1)};
  // Strain is what remains of x' after the unit section normal is taken away: x' equal to the
  // normal gives zero, and 1.01 times it gives an axial strain of 0.01.
  const Vec3 g = transpose(triad) * Vec3{xprime[0] - t1[0], xprime[1] - t1[1], xprime[2] - t1[2]};
  constexpr int row[3] = {0, 4, 5};
  for (int i = 0; i < 3; ++i) {
    // STRAN becomes the change since the last total: with 0.010 stored and g = 0.012 it is 0.002,
    // and STRAT ends at 0.012.
    STRAN[row[i]] = g[i] - STRAT[row[i]];
    STRAT[row[i]] += STRAN[row[i]];
  }
}

// u holds total displacements, so B u is the new total strain. STRAN receives its difference from
// the stored STRAT, which then moves to the new total.
void DEFO1DS_B3D(const BeamB& B, const double* u, int nevab, int nstre, double* STRAN, double* STRAT) {
  for (int i = 1; i <= nstre; ++i) {
    double s = 0.0;
    for (int c = 1; c <= nevab; ++c) s += B(i, c) * u[c - 1];
    STRAN[i - 1] = s - STRAT[i - 1];
    STRAT[i - 1] += STRAN[i - 1];
  }
}

}  // namespace zelk
