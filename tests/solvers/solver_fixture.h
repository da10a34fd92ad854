// A small program for the solver tests: nodes with a fixed DOF count,
// elements with given matrices and loads, hooked into the 3D entries.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/control.h"
#include "core/memory.h"
#include "core/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/stop.h"
#include "solvers/solvers.h"
#include "support/scratch_dir.h"

namespace zelk::test {

// A fresh working directory for the files a run end or the memory log writes.
using ScratchDir = testsupport::ScratchDir;

struct Model {
  int ndofn = 3;
  std::vector<std::array<double, 3>> X;      // node coordinates
  std::vector<std::vector<int>> conn;        // element node lists (1-based)
  std::vector<std::vector<double>> K;        // element matrices, column-major
  std::vector<std::vector<double>> F;        // element loads (ELOAD and RLOAD column 1)
  std::vector<bool> active;
  // work arrays of the element in hand
  std::vector<int> lnods;
  std::vector<double> estif;

  int nevab(int e) const { return static_cast<int>(conn[e - 1].size()) * ndofn; }
  int npoin() const { return static_cast<int>(X.size()); }
  int addElement(std::vector<int> nodes, std::vector<double> k) {
    conn.push_back(std::move(nodes));
    K.push_back(std::move(k));
    F.emplace_back(K.back().size() == 0 ? 0 : static_cast<std::size_t>(nevab(static_cast<int>(conn.size()))), 0.0);
    active.push_back(true);
    return static_cast<int>(conn.size());
  }
  // Nodal force on DOF k of node n, carried by the first element holding n.
  void force(int n, int k, double f) {
    for (std::size_t e = 0; e < conn.size(); ++e)
      for (std::size_t i = 0; i < conn[e].size(); ++i)
        if (conn[e][i] == n) {
          F[e][i * ndofn + (k - 1)] += f;
          return;
        }
  }

  void view(int ielem, SolverElement& e) {
    const auto& c = conn[ielem - 1];
    lnods.assign(c.begin(), c.end());
    e.NNODE = static_cast<int>(c.size());
    e.NDOFN = ndofn;
    e.NTYPE = 6;
    e.LNODS = lnods.data();
    e.LDE = e.nevab();
    e.ELOAD = F[ielem - 1].data();
    e.RLOAD = F[ielem - 1].data();
    e.active = active[ielem - 1];
  }

  // Sets the shared arrays and the 3D hooks for this model.
  void install(int solverCode) {
    ctl.reset();
    mdl.reset();
    slv.reset();
    ctl.NPOIN = npoin();
    ctl.NELEM = static_cast<int>(conn.size());
    ctl.NEQNS = ndofn * npoin();
    ctl.NSOLV = solverCode;
    ctl.IREAS = 1;
    ctl.IINCS = 1;
    ctl.IITER = 1;
    const int n = ctl.NEQNS;
    mdl.IFFIX.allocate(n, 2);
    mdl.IPERM.allocate(n);
    mdl.FIXED.allocate(n);
    mdl.FIXWO.allocate(n);
    mdl.ASDIS.allocate(n);
    mdl.DISPM.allocate(n, 3);
    mdl.ELOADG.allocate(n);
    SolverProgram& p = slv.v3d;
    const int nd = ndofn;
    p.nodeDofs = [nd](int node, int& count, int& last) {
      count = nd;
      last = nd * std::abs(node);
    };
    p.fetchElement = [this](int ielem, SolverElement& e) { view(ielem, e); };
    p.elementMatrices = [this](int ielem, SolverElement& e) {
      view(ielem, e);
      estif = K[ielem - 1];
      e.ESTIF = estif.data();
    };
  }
  void restrain(int node, int k, double value = 0.0) {
    const int d = ndofn * (node - 1) + k;
    mdl.IFFIX(d, 1) = 1;
    mdl.FIXED(d) = value;
    mdl.FIXWO(d) = value;
  }
};

// Numbering, band and allocation of the banded path, as the 3D driver does
// at the first increment of a stage.
inline void prepareBanded() {
  PERMUTV3D();
  ctl.NBAND = 0;
  EVALMBANDA_V3D();
  mdl.STIFFG.allocate(ctl.NEQNS, ctl.MBANDA);
  CALC_NBAV3D();
}

inline void prepareSparse() { PERMUTV3D(); }

// 8-node hexahedron, isotropic elasticity, 2x2x2 Gauss points.
inline std::vector<double> hex8Stiffness(const std::array<std::array<double, 3>, 8>& x, double E, double nu) {
  static const int s[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                              {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  const double lam = E * nu / ((1 + nu) * (1 - 2 * nu)), mu = E / (2 * (1 + nu));
  double D[6][6] = {};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) D[i][j] = lam;
    D[i][i] = lam + 2 * mu;
    D[i + 3][i + 3] = mu;
  }
  std::vector<double> K(24 * 24, 0.0);
  const double g = 1.0 / std::sqrt(3.0);
  for (int gp = 0; gp < 8; ++gp) {
    const double xi[3] = {s[gp][0] * g, s[gp][1] * g, s[gp][2] * g};
    double dN[8][3];
    for (int a = 0; a < 8; ++a)
      for (int d = 0; d < 3; ++d) {
        double v = 0.125 * s[a][d];
        for (int o = 0; o < 3; ++o)
          if (o != d) v *= 1 + s[a][o] * xi[o];
        dN[a][d] = v;
      }
    double J[3][3] = {};
    for (int a = 0; a < 8; ++a)
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) J[i][j] += dN[a][i] * x[a][j];
    const double det = J[0][0] * (J[1][1] * J[2][2] - J[1][2] * J[2][1]) -
                       J[0][1] * (J[1][0] * J[2][2] - J[1][2] * J[2][0]) +
                       J[0][2] * (J[1][0] * J[2][1] - J[1][1] * J[2][0]);
    double Ji[3][3];
    Ji[0][0] = (J[1][1] * J[2][2] - J[1][2] * J[2][1]) / det;
    Ji[0][1] = (J[0][2] * J[2][1] - J[0][1] * J[2][2]) / det;
    Ji[0][2] = (J[0][1] * J[1][2] - J[0][2] * J[1][1]) / det;
    Ji[1][0] = (J[1][2] * J[2][0] - J[1][0] * J[2][2]) / det;
    Ji[1][1] = (J[0][0] * J[2][2] - J[0][2] * J[2][0]) / det;
    Ji[1][2] = (J[0][2] * J[1][0] - J[0][0] * J[1][2]) / det;
    Ji[2][0] = (J[1][0] * J[2][1] - J[1][1] * J[2][0]) / det;
    Ji[2][1] = (J[0][1] * J[2][0] - J[0][0] * J[2][1]) / det;
    Ji[2][2] = (J[0][0] * J[1][1] - J[0][1] * J[1][0]) / det;
    double B[6][24] = {};
    for (int a = 0; a < 8; ++a) {
      double dx[3];
      for (int i = 0; i < 3; ++i) dx[i] = Ji[i][0] * dN[a][0] + Ji[i][1] * dN[a][1] + Ji[i][2] * dN[a][2];
      const int c = 3 * a;
      B[0][c] = dx[0];
      B[1][c + 1] = dx[1];
      B[2][c + 2] = dx[2];
      B[3][c] = dx[1], B[3][c + 1] = dx[0];
      B[4][c + 1] = dx[2], B[4][c + 2] = dx[1];
      B[5][c] = dx[2], B[5][c + 2] = dx[0];
    }
    for (int i = 0; i < 24; ++i)
      for (int j = 0; j < 24; ++j) {
        double v = 0;
        for (int p = 0; p < 6; ++p)
          for (int q = 0; q < 6; ++q) v += B[p][i] * D[p][q] * B[q][j];
        K[i + 24 * j] += v * det;
      }
  }
  return K;
}

// A box of nx x ny x nz hexahedra on [0,lx]x[0,ly]x[0,lz]; interior nodes
// moved by `shake` (a fraction of the cell) to make the patch irregular.
inline Model hexBox(int nx, int ny, int nz, double E, double nu, double shake = 0.0) {
  Model m;
  m.ndofn = 3;
  auto id = [&](int i, int j, int k) { return 1 + i + (nx + 1) * (j + (ny + 1) * k); };
  for (int k = 0; k <= nz; ++k)
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) {
        std::array<double, 3> p = {double(i), double(j), double(k)};
        const bool interior = i > 0 && i < nx && j > 0 && j < ny && k > 0 && k < nz;
        if (interior) {
          p[0] += shake * std::sin(1.0 + 3 * i + 7 * j + 11 * k);
          p[1] += shake * std::sin(2.0 + 5 * i + 3 * j + 2 * k);
          p[2] += shake * std::cos(3.0 + 2 * i + 9 * j + 5 * k);
        }
        m.X.push_back(p);
      }
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        std::vector<int> n = {id(i, j, k),         id(i + 1, j, k),         id(i + 1, j + 1, k),
                              id(i, j + 1, k),     id(i, j, k + 1),         id(i + 1, j, k + 1),
                              id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)};
        std::array<std::array<double, 3>, 8> x;
        for (int a = 0; a < 8; ++a) x[a] = m.X[n[a] - 1];
        m.addElement(n, hex8Stiffness(x, E, nu));
      }
  return m;
}

}  // namespace zelk::test
