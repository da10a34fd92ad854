// A 3D model built directly in the program's databases for the element side
// of the equilibrium iteration: a lattice of distorted hexahedra (or their
// Kuhn split into tetrahedra) of any of the four element kinds, one
// isotropic elastic material in one parallel layer, initial elastic tensors
// computed by the material-point step's stage-start call.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "constitutive/interface/constmod.h"
#include "core/run/control.h"
#include "core/run/memory.h"
#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "solid3d/database/database3d.h"
#include "solid3d/iteration/element_side.h"
#include "solid3d/iteration/iteration.h"
#include "support/databases3d.h"
#include "support/scratch_dir.h"

namespace zelk::itertest {

using Vec3 = std::array<double, 3>;

struct Mesh {
  int nnode = 8, ngaus = 2, ntype = 6;
  std::vector<Vec3> xyz;                // by node number - 1
  std::vector<std::vector<int>> elems;  // node numbers in element order
  std::vector<bool> interior;           // node strictly inside the lattice
};

// Lattice of n^3 unit cells; every lattice point inside the block is moved
// by up to `jitter` in each direction (deterministically), so the elements
// are distorted and quadratic ones get curved edges.
inline Mesh latticeMesh(int nnode, int n, double jitter, int ngaus, bool straight = false) {
  Mesh m;
  m.nnode = nnode;
  m.ngaus = ngaus;
  std::map<std::array<int, 3>, int> id;
  const int top = 2 * n;
  auto node = [&](int I, int J, int K) {
    auto it = id.find({I, J, K});
    if (it != id.end()) return it->second;
    const bool in = I > 0 && I < top && J > 0 && J < top && K > 0 && K < top;
    Vec3 p{0.5 * I, 0.5 * J, 0.5 * K};
    if (in) {
      p[0] += jitter * std::sin(12.9898 * I + 78.233 * J + 37.719 * K);
      p[1] += jitter * std::sin(39.346 * I + 11.135 * J + 83.155 * K);
      p[2] += jitter * std::sin(73.156 * I + 52.235 * J + 9.151 * K);
    }
    m.xyz.push_back(p);
    m.interior.push_back(in);
    const int k = static_cast<int>(m.xyz.size());
    id[{I, J, K}] = k;
    return k;
  };
  static const int A[20] = {-1, 1, 1, -1, -1, 1, 1, -1, 0, 1, 0, -1, -1, 1, 1, -1, 0, 1, 0, -1};
  static const int B[20] = {-1, -1, 1, 1, -1, -1, 1, 1, -1, 0, 1, 0, -1, -1, 1, 1, -1, 0, 1, 0};
  static const int C[20] = {-1, -1, -1, -1, 1, 1, 1, 1, -1, -1, -1, -1, 0, 0, 0, 0, 1, 1, 1, 1};
  static const int kuhn[6][4] = {{0, 1, 2, 6}, {0, 3, 2, 6}, {0, 3, 7, 6},
                                 {0, 4, 7, 6}, {0, 4, 5, 6}, {0, 1, 5, 6}};
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        auto corner = [&](int c) {
          return std::array<int, 3>{2 * i + 1 + A[c], 2 * j + 1 + B[c], 2 * k + 1 + C[c]};
        };
        if (nnode == 8 || nnode == 20) {
          std::vector<int> e;
          for (int c = 0; c < nnode; ++c) {
            auto l = corner(c);
            e.push_back(node(l[0], l[1], l[2]));
          }
          m.elems.push_back(e);
          continue;
        }
        for (auto& t : kuhn) {
          std::array<std::array<int, 3>, 4> v;
          for (int c = 0; c < 4; ++c) v[c] = corner(t[c]);
          // Positive orientation in the lattice coordinates.
          auto d = [&](int a, int b) { return v[a][b] - v[0][b]; };
          const int vol = d(1, 0) * (d(2, 1) * d(3, 2) - d(2, 2) * d(3, 1)) -
                          d(1, 1) * (d(2, 0) * d(3, 2) - d(2, 2) * d(3, 0)) +
                          d(1, 2) * (d(2, 0) * d(3, 1) - d(2, 1) * d(3, 0));
          if (vol < 0) std::swap(v[1], v[2]);
          std::vector<int> e;
          for (int c = 0; c < 4; ++c) e.push_back(node(v[c][0], v[c][1], v[c][2]));
          if (nnode == 10) {
            static const int mid[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
            for (auto& p : mid)
              e.push_back(node((v[p[0]][0] + v[p[1]][0]) / 2, (v[p[0]][1] + v[p[1]][1]) / 2,
                               (v[p[0]][2] + v[p[1]][2]) / 2));
          }
          m.elems.push_back(e);
        }
      }
  // Straight edges: every mid-side node at the middle of its edge.
  if (straight && (nnode == 10 || nnode == 20)) {
    static const int tetEdge[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
    static const int hexEdge[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5},
                                       {2, 6}, {3, 7}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
    const int corners = nnode == 10 ? 4 : 8;
    for (const auto& e : m.elems)
      for (int k = corners; k < nnode; ++k) {
        const int* ab = nnode == 10 ? tetEdge[k - corners] : hexEdge[k - corners];
        for (int d = 0; d < 3; ++d)
          m.xyz[e[k] - 1][d] = 0.5 * (m.xyz[e[ab[0]] - 1][d] + m.xyz[e[ab[1]] - 1][d]);
      }
  }
  return m;
}

struct Material {
  double E = 200000.0, nu = 0.3, rho = 7.8;
  int law = 0;
  double bulk = 0.0;  // property 80 (hybrid laws)
};

class IterationModel : public ::testing::Test {
 protected:
  testsupport::ScratchDir dir{"zelk-itel"};
  void SetUp() override { resetAll(); }
  void TearDown() override { resetAll(); }
  static void resetAll() {
    rt::resetChannels();
    ctl->reset();
    mdl.reset();
    db3d.reset();
    cmod->reset();
    elw3d->reset();
    memst.reset();
  }

  // Builds the databases of the mesh with one composite of one "P" layer of
  // material 1, computes the initial elastic tensors and leaves the run at
  // its first iteration of increment 1 of stage 1.
  void build(const Mesh& mesh, Material mat = {}, Vec3 euler = {0, 0, 0}, int large = 0) {
    ctl->PTYPE = "DOD3A" + std::string(59, ' ');
    ctl->MSTRE = 6;
    ctl->MDOFN = 3;
    ctl->NDOFN = 3;
    ctl->LARGE = large;
    ctl->NPOIN = static_cast<int>(mesh.xyz.size());
    ctl->NELEM = static_cast<int>(mesh.elems.size());
    ctl->NMATS = 1;
    ctl->NMATC = 1;
    ctl->MLAYR = 1;
    ctl->NNODM = mesh.nnode;
    ctl->NEQNS = 3 * ctl->NPOIN;
    ctl->LURES = 2;
    ctl->IMIXED = mesh.ntype == 8 ? 1 : 0;

    testsupport::setNodes3D(mesh.xyz);
    // Material 1: isotropic constants in the orthotropic slots.
    const int NM = 1;
    for (auto* a : {&mdl.NCRIT, &mdl.NCRIP, &mdl.NFLUG, &mdl.NHARD, &mdl.NMATX, &mdl.NTINT}) a->allocate(NM);
    mdl.NTINT(1) = mat.law;
    mdl.PROPS.allocate(NM, 100);
    auto P = [&](int k, double v) { mdl.PROPS(1, k) = v; };
    P(1, mat.E), P(37, mat.E), P(40, mat.E);
    for (int k : {2, 36, 38, 39, 41, 42}) P(k, mat.nu);
    for (int k : {45, 46, 47, 48, 70, 71}) P(k, 1.0);
    P(4, mat.rho);
    P(80, mat.bulk);
    for (auto* a : {&mdl.XTEMPE, &mdl.YDATAE, &mdl.XTEMPV, &mdl.YDATAV, &mdl.XTEMPS, &mdl.YDATAS})
      a->allocate(20, NM);
    mdl.MAEULER.allocate(3, NM);
    mdl.FLAGANI.allocate(2, NM);
    // Composite 1.
    mdl.NULAY.allocate(1);
    mdl.NULAY(1) = 1;
    mdl.NUCOMF.allocate(1, 1);
    mdl.NUCOMF(1, 1) = 1;
    mdl.TYLAY.allocate(1, 1);
    mdl.TYLAY(1, 1) = "P" + std::string(63, ' ');
    mdl.PVLAY.allocate(1, 1);
    mdl.PVLAY(1, 1) = 1.0;
    mdl.PARTV.allocate(1, 1, NM);
    mdl.PARTV(1, 1, 1) = 1.0;
    mdl.LCPRO.allocate(1, 1, NM + 2);
    mdl.LCPRO(1, 1, 1) = 1;
    mdl.LOCMA.allocate(1, 1, NM + 2);
    mdl.LAEULER.allocate(1, 1, 3);
    mdl.SPDFLAG.allocate(1, 1, 6);
    mdl.NTDATA.allocate(3, 1, 1);
    mdl.DENSV.allocate(1);
    mdl.FER.allocate(1);

    mdl.VARELEM.allocate(7, ctl->NELEM);
    mdl.FRACLONG.allocate(ctl->NELEM);
    for (int e = 1; e <= ctl->NELEM; ++e) {
      mdl.VARELEM(1, e) = 1;
      mdl.VARELEM(3, e) = mesh.ntype;
      mdl.VARELEM(4, e) = 1;
      mdl.VARELEM(5, e) = mesh.nnode;
      mdl.VARELEM(6, e) = mesh.ngaus;
      mdl.VARELEM(7, e) = 1;
    }
    mdl.ACTIV.allocate(2);
    mdl.ACTIV(1) = 1;

    testsupport::writeDatabases3D(mesh.elems, std::vector<Vec3>(mesh.elems.size(), euler));
    mdl.ASDIS.allocate(ctl->NEQNS);
    mdl.FIXED.allocate(ctl->NEQNS);
    mdl.IFFIX.allocate(ctl->NEQNS, 2);
    if (ctl->IMIXED == 1) {
      mdl.PV.allocate(ctl->NELEM);
      mdl.KPP.allocate(ctl->NELEM);
      mdl.FP.allocate(ctl->NELEM);
      mdl.KUP.allocate(ctl->MEVAB, ctl->NELEM);
      if (ctl->NNODM == 4) {
        mdl.PVNOD.allocate(ctl->NEQNS / 3, 3);
        mdl.PVSUAV.allocate(ctl->NELEM);
      }
    }

    ctl->ISTAGE = 1;
    ctl->IINCS = 1;
    ctl->IITER = 1;
    ctl->IFRONT = 1;
    startStage();
  }

  // Stage start: the initial elastic tensors, as the driver's first call does.
  static void startStage() {
    ctl->IPASS = 1;
    double zero6[6] = {}, z36[36] = {}, vb2[52] = {}, f9[9] = {};
    double s6[6], p6[6], t36[36];
    int ig = 0;
    double dv = 0.0;
    RESI2D_V3D(s6, zero6, zero6, p6, zero6, zero6, ig, dv, z36, vb2, t36, f9, ctl->DETF);
    ctl->IPASS = 2;
  }

  // Derivative of element 1's internal forces with respect to its DOFs by
  // central differences of step h (NEVAB x NEVAB, column-major); the
  // residual is left at the unperturbed state.
  static std::vector<double> internalForceDerivative(double h) {
    BASE5O_V3D(1);
    const int n = ctl->NEVAB;
    std::vector<int> eq(n);
    for (int a = 0; a < ctl->NNODE; ++a)
      for (int i = 0; i < 3; ++i) eq[3 * a + i] = 3 * (std::abs(elm->LNODS(a + 1)) - 1) + i + 1;
    std::vector<double> D(static_cast<std::size_t>(n) * n);
    std::vector<double> fp(n), fm(n);
    for (int j = 0; j < n; ++j) {
      for (double sgn : {1.0, -1.0}) {
        mdl.TDISP(eq[j], 1) += sgn * h;
        RESIDU_V3D();
        BASE5O_V3D(1);
        for (int i = 0; i < n; ++i) (sgn > 0 ? fp : fm)[i] = elm->ELOAD(i + 1, 1);
        mdl.TDISP(eq[j], 1) -= sgn * h;
      }
      for (int i = 0; i < n; ++i) D[i + n * j] = (fp[i] - fm[i]) / (2 * h);
    }
    RESIDU_V3D();
    return D;
  }

  // Imposes u = G X + c (G row-major 3x3) on every node.
  void linearField(const double G[9], const Vec3& c) {
    for (int n = 1; n <= ctl->NPOIN; ++n)
      for (int i = 0; i < 3; ++i) {
        double u = c[i];
        for (int j = 0; j < 3; ++j) u += G[3 * i + j] * mdl.COORD(j + 1, n);
        mdl.TDISP(3 * (n - 1) + i + 1, 1) = u;
      }
  }

  // Internal forces of all elements summed by equation (column `col` of ELOAD).
  std::vector<double> assembledForces(int col = 1) {
    std::vector<double> f(ctl->NEQNS + 1, 0.0);
    for (int e = 1; e <= ctl->NELEM; ++e) {
      BASE5O_V3D(e);
      for (int a = 1; a <= ctl->NNODE; ++a)
        for (int i = 1; i <= 3; ++i)
          f[3 * (std::abs(elm->LNODS(a)) - 1) + i] += elm->ELOAD(3 * (a - 1) + i, col);
    }
    return f;
  }

  // Stress of point g of element e in the iteration copy.
  std::array<double, 6> stressOf(int e, int g) {
    BASE1_V3D(e, g, 0, 2, 2);
    std::array<double, 6> s{};
    for (int i = 0; i < 6; ++i) s[i] = vb3d->VB1_V3D(i + 1);
    return s;
  }
  std::array<double, 6> strainOf(int e, int g) {
    BASE1_V3D(e, g, 0, 2, 2);
    std::array<double, 6> s{};
    for (int i = 0; i < 6; ++i) s[i] = vb3d->VB1_V3D(ctl->NPOS1[1] + i + 1);
    return s;
  }
};

// Isotropic Hooke's law in the program's component order (xx, yy, xy, zz, xz, yz; engineering shears).
inline std::array<double, 6> hooke(double E, double nu, const std::array<double, 6>& eps) {
  const double lam = E * nu / ((1 + nu) * (1 - 2 * nu)), mu = E / (2 * (1 + nu));
  const double tr = eps[0] + eps[1] + eps[3];
  return {lam * tr + 2 * mu * eps[0],
          lam * tr + 2 * mu * eps[1],
          mu * eps[2],
          lam * tr + 2 * mu * eps[3],
          mu * eps[4],
          mu * eps[5]};
}

}  // namespace zelk::itertest
