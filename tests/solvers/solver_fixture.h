// A small program for the solver tests: nodes with a fixed DOF count,
// elements with given matrices and loads, hooked into the 3D entries.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/memory.h"
#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/stop.h"
#include "solvers/family/solvers.h"
#include "support/hex8_stiffness.h"
#include "support/scratch_dir.h"

namespace zelk::test {

// A fresh working directory for the files a run end or the memory log writes.
using ScratchDir = testsupport::ScratchDir;

struct Model {
  int ndofn = 3;
  std::vector<std::array<double, 3>> X;  // node coordinates
  std::vector<std::vector<int>> conn;    // element node lists (1-based)
  std::vector<std::vector<double>> K;    // element matrices, column-major
  std::vector<std::vector<double>> F;    // element loads (ELOAD and RLOAD column 1)
  std::vector<bool> active;
  // work arrays of the element in hand
  std::vector<int> lnods;
  std::vector<double> estif;

  int nevab(int e) const { return static_cast<int>(conn[e - 1].size()) * ndofn; }
  int npoin() const { return static_cast<int>(X.size()); }
  int addElement(std::vector<int> nodes, std::vector<double> k) {
    conn.push_back(std::move(nodes));
    K.push_back(std::move(k));
    F.emplace_back(K.back().size() == 0 ? 0 : static_cast<std::size_t>(nevab(static_cast<int>(conn.size()))),
                   0.0);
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
    ctl->reset();
    mdl.reset();
    slv.reset();
    ctl->NPOIN = npoin();
    ctl->NELEM = static_cast<int>(conn.size());
    ctl->NEQNS = ndofn * npoin();
    ctl->NSOLV = solverCode;
    ctl->IREAS = 1;
    ctl->IINCS = 1;
    ctl->IITER = 1;
    const int n = ctl->NEQNS;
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
  ctl->NBAND = 0;
  EVALMBANDA_V3D();
  mdl.STIFFG.allocate(ctl->NEQNS, ctl->MBANDA);
  CALC_NBAV3D();
}

inline void prepareSparse() { PERMUTV3D(); }

// Dense reference for an installed and restrained model whose elements are
// all active: the full matrix assembled by hand, K_ff u_f = F_f - K_fp u_p
// solved by Gaussian elimination with partial pivoting; u_p the prescribed
// values (FIXED). Every DOF's displacement, in DOF order.
inline std::vector<double> denseSolution(const Model& m) {
  const int n = m.ndofn * m.npoin();
  std::vector<double> K(static_cast<std::size_t>(n) * n, 0.0), F(n, 0.0), u(n, 0.0);
  for (std::size_t e = 0; e < m.conn.size(); ++e) {
    const int ne = static_cast<int>(m.conn[e].size()) * m.ndofn;
    for (int a = 0; a < ne; ++a) {
      const int da = m.ndofn * (m.conn[e][a / m.ndofn] - 1) + a % m.ndofn;
      F[da] += m.F[e][a];
      for (int b = 0; b < ne; ++b) {
        const int db = m.ndofn * (m.conn[e][b / m.ndofn] - 1) + b % m.ndofn;
        K[static_cast<std::size_t>(db) * n + da] += m.K[e][static_cast<std::size_t>(b) * ne + a];
      }
    }
  }
  std::vector<int> freeDofs;
  for (int d = 0; d < n; ++d) {
    if (mdl.IFFIX(d + 1, 1) != 0)
      u[d] = mdl.FIXED(d + 1);
    else
      freeDofs.push_back(d);
  }
  const int nf = static_cast<int>(freeDofs.size());
  std::vector<double> M(static_cast<std::size_t>(nf) * (nf + 1));  // row-major, right-hand side last
  auto at = [&](int i, int j) -> double& { return M[static_cast<std::size_t>(i) * (nf + 1) + j]; };
  for (int i = 0; i < nf; ++i) {
    double rhs = F[freeDofs[i]];
    for (int d = 0; d < n; ++d)
      if (mdl.IFFIX(d + 1, 1) != 0) rhs -= K[static_cast<std::size_t>(d) * n + freeDofs[i]] * u[d];
    for (int j = 0; j < nf; ++j) at(i, j) = K[static_cast<std::size_t>(freeDofs[j]) * n + freeDofs[i]];
    at(i, nf) = rhs;
  }
  for (int k = 0; k < nf; ++k) {
    int p = k;
    for (int i = k + 1; i < nf; ++i)
      if (std::fabs(at(i, k)) > std::fabs(at(p, k))) p = i;
    for (int j = 0; j <= nf; ++j) std::swap(at(k, j), at(p, j));
    for (int i = k + 1; i < nf; ++i) {
      const double f = at(i, k) / at(k, k);
      for (int j = k; j <= nf; ++j) at(i, j) -= f * at(k, j);
    }
  }
  for (int k = nf - 1; k >= 0; --k) {
    double s = at(k, nf);
    for (int j = k + 1; j < nf; ++j) s -= at(k, j) * u[freeDofs[j]];
    u[freeDofs[k]] = s / at(k, k);
  }
  return u;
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
        std::vector<int> n = {
            id(i, j, k),     id(i + 1, j, k),     id(i + 1, j + 1, k),     id(i, j + 1, k),
            id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)};
        std::array<std::array<double, 3>, 8> x;
        for (int a = 0; a < 8; ++a) x[a] = m.X[n[a] - 1];
        m.addElement(n, testsupport::hex8Stiffness(x, E, nu));
      }
  return m;
}

}  // namespace zelk::test
