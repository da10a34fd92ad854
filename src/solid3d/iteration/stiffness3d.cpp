// Stiffness of one Gauss point: the material term B^T D B dV, the initial-
// stress term of finite strains, and for the hybrid element the coupling to
// its element pressure.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "constitutive/laws/hyperelastic_kinematics.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/clones.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/elements/kinematics.h"
#include "solid3d/iteration/element_side.h"

namespace zelk {

namespace {

// Two doubles of a column; element-wise arithmetic, so each lane rounds as
// the scalar code would.
typedef double Pair __attribute__((vector_size(16)));

inline Pair load2(const double* p) {
  Pair v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
inline void store2(double* p, Pair v) { __builtin_memcpy(p, &v, sizeof v); }

// Four doubles: one register where AVX is there, two otherwise.
typedef double Quad __attribute__((vector_size(32)));

inline void load4(Quad& v, const double* p) { __builtin_memcpy(&v, p, sizeof v); }
inline void store4(double* p, const Quad& v) { __builtin_memcpy(p, &v, sizeof v); }

// ESTIF += dV * B^T C B. Columns of B that are wholly zero (absent nodes,
// released DOFs) add nothing and are skipped. Every entry is summed over the
// strains in the order of the plain triple loop, so the result is the same
// to the last bit; B is kept transposed so that the sums of one column of
// ESTIF run over contiguous rows, eight rows of two columns at a time in
// registers.
ZELK_AVX2_CLONES void materialTerm(const double* BMATX, double DVOLU, const double* CMAT) {
  ElementWork3D& w = *elw3d;
  w.size();
  const int M = ctl->MSTRE, MV = ctl->MDOFN * ctl->NNODM;
  static thread_local std::vector<double> BT;
  static thread_local std::vector<int> live;
  if (live.size() < static_cast<std::size_t>(MV)) live.resize(static_cast<std::size_t>(MV));
  if (BT.size() < static_cast<std::size_t>(M) * MV) BT.resize(static_cast<std::size_t>(M) * MV);

  int n = 0;
  for (int j = 0; j < MV; ++j) {
    const double* b = BMATX + static_cast<std::size_t>(M) * j;
    for (int k = 0; k < M; ++k)
      if (b[k] != 0.0) {
        live[n++] = j;
        break;
      }
  }
  if (n == 0) return;
  double* bt = BT.data();
  double* DB = w.DB.data();
  for (int r = 0; r < n; ++r) {
    const double* b = BMATX + static_cast<std::size_t>(M) * live[r];
    double* d = DB + static_cast<std::size_t>(M) * r;
    for (int k = 0; k < M; ++k) bt[r + static_cast<std::size_t>(n) * k] = b[k];
    if (M == 6) {
      Pair d0 = {0.0, 0.0}, d1 = d0, d2 = d0;
      for (int k = 0; k < 6; ++k) {
        const Pair bk = {b[k], b[k]};
        const double* c = CMAT + 6 * k;
        d0 += load2(c) * bk;
        d1 += load2(c + 2) * bk;
        d2 += load2(c + 4) * bk;
      }
      store2(d, d0);
      store2(d + 2, d1);
      store2(d + 4, d2);
    } else {
      for (int i = 0; i < M; ++i) {
        double s = 0.0;
        for (int k = 0; k < M; ++k) s += CMAT[i + static_cast<std::size_t>(M) * k] * b[k];
        d[i] = s;
      }
    }
  }
  double* K = elm->ESTIF.data();
  const std::size_t ld = elm->ESTIF.extent(1);
  const bool dense = n == MV;
  const Quad dv = {DVOLU, DVOLU, DVOLU, DVOLU};
  // Two columns at a time share the loads of B; a column left over goes alone.
  int q = 0;
  for (; q + 2 <= n; q += 2) {
    const double* d = DB + static_cast<std::size_t>(M) * q;
    const double* e = d + M;
    double* kc = K + ld * live[q];
    double* ke = K + ld * live[q + 1];
    int r = 0;
    for (; r + 8 <= n; r += 8) {
      Quad a0 = {0.0, 0.0, 0.0, 0.0}, a1 = a0, c0 = a0, c1 = a0;
      for (int k = 0; k < M; ++k) {
        const Quad dk = {d[k], d[k], d[k], d[k]};
        const Quad ek = {e[k], e[k], e[k], e[k]};
        const double* b = bt + static_cast<std::size_t>(n) * k + r;
        Quad b0, b1;
        load4(b0, b);
        load4(b1, b + 4);
        a0 += b0 * dk;
        a1 += b1 * dk;
        c0 += b0 * ek;
        c1 += b1 * ek;
      }
      if (dense) {
        Quad k0, k1, k2, k3;
        load4(k0, kc + r);
        load4(k1, kc + r + 4);
        load4(k2, ke + r);
        load4(k3, ke + r + 4);
        store4(kc + r, k0 + dv * a0);
        store4(kc + r + 4, k1 + dv * a1);
        store4(ke + r, k2 + dv * c0);
        store4(ke + r + 4, k3 + dv * c1);
      } else {
        for (int t = 0; t < 4; ++t) {
          kc[live[r + t]] += DVOLU * a0[t];
          kc[live[r + 4 + t]] += DVOLU * a1[t];
          ke[live[r + t]] += DVOLU * c0[t];
          ke[live[r + 4 + t]] += DVOLU * c1[t];
        }
      }
    }
    for (; r < n; ++r) {
      double s = 0.0, u = 0.0;
      for (int k = 0; k < M; ++k) {
        const double b = bt[r + static_cast<std::size_t>(n) * k];
        s += b * d[k];
        u += b * e[k];
      }
      kc[live[r]] += DVOLU * s;
      ke[live[r]] += DVOLU * u;
    }
  }
  if (q < n) {
    const double* d = DB + static_cast<std::size_t>(M) * q;
    double* kc = K + ld * live[q];
    for (int r = 0; r < n; ++r) {
      double s = 0.0;
      for (int k = 0; k < M; ++k) s += bt[r + static_cast<std::size_t>(n) * k] * d[k];
      kc[live[r]] += DVOLU * s;
    }
  }
}

// Rows of B that direction J of a node fills, and which of the node's
// derivatives (x, y, z) each holds.
constexpr int kHexRow[3][3] = {{0, 2, 4}, {1, 2, 5}, {3, 4, 5}};
constexpr int kHexDer[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}};

// Inlined into each clone of hexMaterialTerm, so that it takes that clone's
// instructions.
template <int J, bool First>
[[gnu::always_inline]] inline void hexColumn(const double* C, const double* u, const Quad* g, const Quad& dq,
                                             double* k) {
  double D[6];
  for (int i = 0; i < 6; ++i)
    D[i] = C[i + 6 * kHexRow[J][0]] * u[kHexDer[J][0]] + C[i + 6 * kHexRow[J][1]] * u[kHexDer[J][1]] +
           C[i + 6 * kHexRow[J][2]] * u[kHexDer[J][2]];
  for (int d = 0; d < 3; ++d) {
    const double e0 = D[kHexRow[d][0]], e1 = D[kHexRow[d][1]], e2 = D[kHexRow[d][2]];
    const Quad q0 = {e0, e0, e0, e0}, q1 = {e1, e1, e1, e1}, q2 = {e2, e2, e2, e2};
    for (int h = 0; h < 2; ++h) {
      const Quad& p = g[2 * kHexDer[d][0] + h];
      const Quad& r = g[2 * kHexDer[d][1] + h];
      const Quad& s = g[2 * kHexDer[d][2] + h];
      // The first point adds to zero, as to the zeroed matrix.
      Quad old = {0.0, 0.0, 0.0, 0.0};
      if constexpr (!First) load4(old, k + 8 * d + 4 * h);
      store4(k + 8 * d + 4 * h, old + dq * (p * q0 + r * q1 + s * q2));
    }
  }
}

// The small-strain 8-node hexahedron without released DOFs: a column of B
// holds three derivatives of one node, at rows (0, 2, 4), (1, 2, 5) or (3, 4,
// 5) for x, y and z, and every other entry is zero. Its sums are those of
// materialTerm with the zero terms left out (they add nothing), in the same
// order. Rows are kept by direction, node within (x of nodes 1..8, then y,
// then z), so that the sums of eight nodes run in two registers; the
// element's matrix is put back in node order once its points are summed.
template <bool First>
[[gnu::always_inline]] inline void hexPoint(const double* CD, double dv, const double* C, double* Kd) {
  alignas(32) double G[3][8];  // the derivatives x, y, z of the 8 nodes
  for (int a = 0; a < 8; ++a) {
    G[0][a] = CD[3 * a];
    G[1][a] = CD[3 * a + 1];
    G[2][a] = CD[3 * a + 2];
  }
  Quad g[6];
  for (int c = 0; c < 3; ++c) {
    load4(g[2 * c], G[c]);
    load4(g[2 * c + 1], G[c] + 4);
  }
  const Quad dq = {dv, dv, dv, dv};
  for (int b = 0; b < 8; ++b) {
    const double u[3] = {G[0][b], G[1][b], G[2][b]};
    double* k = Kd + 24 * 3 * b;
    hexColumn<0, First>(C, u, g, dq, k);
    hexColumn<1, First>(C, u, g, dq, k + 24);
    hexColumn<2, First>(C, u, g, dq, k + 48);
  }
}

// CD: the Cartesian derivatives of the 8 nodes (CARTD), the entries B holds.
ZELK_AVX2_CLONES void hexMaterialTerm(const double* CD, double dv, const double* C, double* Kd, bool first) {
  if (first)
    hexPoint<true>(CD, dv, C, Kd);
  else
    hexPoint<false>(CD, dv, C, Kd);
}

// Initial-stress stiffness dV grad(Na)^T sigma grad(Nb), the same on the
// three displacement directions of every node pair; sigma is the stress the
// residual stored in the iteration copy.
void geometricTerm(int IELEM, int IGAUS, double DVOLU) {
  BASE1_V3D(IELEM, IGAUS, 0, 2, 2);
  const double* s = vb3d->VB1_V3D.data();
  const double s1 = s[0], s2 = s[1], s3 = s[2], s4 = s[3], s5 = s[4], s6 = s[5];
  const double* cd = elm->CARTD.data();
  const int nnode = ctl->NNODE;
  for (int b = 0; b < nnode; ++b) {
    const double d1 = cd[3 * b], d2 = cd[3 * b + 1], d3 = cd[3 * b + 2];
    for (int a = 0; a < nnode; ++a) {
      const double c1 = cd[3 * a], c2 = cd[3 * a + 1], c3 = cd[3 * a + 2];
      const double g = DVOLU * (c1 * d1 * s1 + c2 * d2 * s2 + c3 * d3 * s4 + (c1 * d2 + c2 * d1) * s3 +
                                (c1 * d3 + c3 * d1) * s5 + (c2 * d3 + c3 * d2) * s6);
      for (int k = 1; k <= 3; ++k) elm->ESTIF(3 * b + k, 3 * a + k) += g;
    }
  }
}

[[noreturn]] void refuse(const char* text) {
  ctl->STOP_TEXT = rt::fpad(text, 64);
  RUNEND_V3D(static_cast<double>(ctl->NTYPE), 0.0, ctl->STOP_TEXT);
}

}  // namespace

bool smallStrainHexahedron3D() {
  return ctl->LARGE == 0 && ctl->MSTRE == 6 && ctl->MDOFN == 3 && ctl->NNODM == 8 && ctl->NNODE == 8 &&
         ctl->IRELE == 0 && (ctl->NTYPE == 6 || ctl->NTYPE == 8);
}

bool startHexStiffness3D() {
  ElementWork3D& w = *elw3d;
  w.hexK = smallStrainHexahedron3D() && elm->ESTIF.extent(1) == 24 && elm->ESTIF.size() == 24 * 24;
  w.hexFirst = true;
  if (w.KDIR.size() != 24 * 24) w.KDIR.assign(24 * 24, 0.0);
  return w.hexK;
}

void finishHexStiffness3D() {
  ElementWork3D& w = *elw3d;
  if (!w.hexK) return;
  w.hexK = false;
  double* K = elm->ESTIF.data();
  if (w.hexFirst) {  // no point: the zero matrix
    std::fill(K, K + 24 * 24, 0.0);
    return;
  }
  // ESTIF was not zeroed: each entry is what adding to zero gives.
  for (int q = 0; q < 24; ++q)
    for (int d = 0; d < 3; ++d)
      for (int a = 0; a < 8; ++a) K[3 * a + d + 24 * q] = 0.0 + w.KDIR[8 * d + a + 24 * q];
}

void KMAT_V3D(const double* BMATX, double DVOLU, const double* CMAT, int IELEM, int IGAUS) {
  if (elw3d->hexK) {
    hexMaterialTerm(elm->CARTD.data(), DVOLU, CMAT, elw3d->KDIR.data(), elw3d->hexFirst);
    elw3d->hexFirst = false;
    return;
  }
  materialTerm(BMATX, DVOLU, CMAT);
  if (ctl->LARGE == 0) return;
  if (ctl->NTYPE != 6) refuse(">>>>EVALUATION IN KMATRIX_V3D NOT IMPLEMENTED FOR THIS PROBLEM TYPE");
  geometricTerm(IELEM, IGAUS, DVOLU);
}

void KMATRIUP_V3D(const double* BMATX, double DVOLU, const double* CMAT, int IELEM, int IGAUS,
                  const double* FGRAD, double DETF, double BULK) {
  materialTerm(BMATX, DVOLU, CMAT);
  if (ctl->LARGE == 0 || ctl->NTYPE != 8)
    refuse(">>>>EVALUATION IN KMATRIUP_V3D NOT IMPLEMENTED FOR THIS  PROBLEM TYPE");
  geometricTerm(IELEM, IGAUS, DVOLU);

  double C[9], CC[9], CI[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0}, work[9];
  hyper::rightCauchyGreen(FGRAD, C);
  std::copy(C, C + 9, CC);
  INVERT3D(3, CC, CI, work);
  auto ci = [&](int i, int j) { return CI[(i - 1) + 3 * (j - 1)]; };
  const double J = DETF;
  const double v[6] = {-J * ci(1, 1),
                       -J * ci(2, 2),
                       -J * 0.5 * (ci(1, 2) + ci(2, 1)),
                       -J * ci(3, 3),
                       -J * 0.5 * (ci(1, 3) + ci(3, 1)),
                       -J * 0.5 * (ci(2, 3) + ci(3, 2))};
  const int M = ctl->MSTRE, MV = ctl->MDOFN * ctl->NNODM;
  for (int a = 1; a <= MV; ++a) {
    const double* b = BMATX + static_cast<std::size_t>(M) * (a - 1);
    double s = 0.0;
    for (int k = 0; k < M && k < 6; ++k) s += b[k] * v[k];
    mdl.KUP(a, IELEM) += DVOLU * s;
  }
  mdl.KPP(IELEM) -= DVOLU / BULK;
  mdl.FP(IELEM) -= DVOLU * ((J - 1.0) + mdl.PV(IELEM) / BULK);
}

double hybridBulkModulus(int IC) {
  double k = 0.0;
  if (!mdl.NUCOMF.allocated() || IC < 1 || IC > mdl.NUCOMF.extent(1)) return 0.0;
  for (int i = 1; i <= mdl.NUCOMF(IC, 1); ++i) {
    const int m = mdl.LCPRO(IC, 1, i);
    if (m < 1 || m > ctl->NMATS) continue;
    if (mdl.NTINT(m) == 16 || mdl.NTINT(m) == 17) k = mdl.PROPS(m, 80);
  }
  return k;
}

}  // namespace zelk
