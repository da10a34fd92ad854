// A beam model built directly in the tables, without the input readers, and
// run through the driver's increment loop: the element, solver and
// iteration routines see exactly what a data file would give them.
#pragma once

#include <array>
#include <cmath>
#include <vector>

#include "beam/driver/driver_b3d.h"
#include "beam/driver/driver_state_b3d.h"
#include "beam/driver/point_table_b3d.h"
#include "beam/input/input_b3d.h"
#include "beam/kinematics/beam_element.h"
#include "beam/kinematics/local_axes.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/text.h"
#include "solvers/family/solver_state.h"
#include "solvers/family/solvers.h"

namespace zelk::beamtest {

struct Elem {
  std::vector<int> nodes;  // input node numbers
  int ntype = 1, ngaus = 1, ninte = 1, release = 0;
};

struct Model {
  std::vector<Vec3> xyz;  // node i+1
  std::vector<Elem> elems;
  double D[6][6]{};                                       // section stiffness, strain order of the beam
  double density[6][6]{};                                 // section density in local axes
  std::vector<std::pair<int, std::array<int, 6>>> fixed;  // node, fixity codes
  std::vector<std::pair<int, int>> released;              // node, DOF of released element ends
  std::vector<int> releasedElems;
  struct Load {
    int node, dof;
    double value;
  };
  std::vector<Load> loads;  // reference loads (factor 1)
  int large = 0, solver = 5, kresl = 2, miter = 30, renumber = 0;
  double toler = 1e-6;  // percent
};

inline Model straightBeam(int nel, double L, int nnode = 2, Vec3 dir = {1, 0, 0}) {
  Model m;
  const int per = nnode - 1;
  const int nn = nel * per + 1;
  for (int i = 0; i < nn; ++i) {
    const double s = L * i / (nn - 1);
    m.xyz.push_back({s * dir[0], s * dir[1], s * dir[2]});
  }
  for (int e = 0; e < nel; ++e) {
    Elem el;
    for (int k = 0; k < nnode; ++k) el.nodes.push_back(e * per + k + 1);
    el.ngaus = nnode == 2 ? 1 : 2;
    m.elems.push_back(el);
  }
  return m;
}

inline void setDiagonalSection(Model& m, double EA, double EIy, double EIz, double GJ, double GAy,
                               double GAz) {
  const double d[6] = {EA, EIy, EIz, GJ, GAy, GAz};
  for (int i = 0; i < 6; ++i) m.D[i][i] = d[i];
}

// Element holding input node n (the first), and the node's place in it.
inline int elementOfNode(const Model& m, int n, int& place) {
  for (std::size_t e = 0; e < m.elems.size(); ++e)
    for (std::size_t k = 0; k < m.elems[e].nodes.size(); ++k)
      if (m.elems[e].nodes[k] == n) {
        place = static_cast<int>(k) + 1;
        return static_cast<int>(e) + 1;
      }
  return 0;
}

// Equation before the first DOF of input node n.
inline std::vector<int> eq;

// The model in the tables, ready for the first increment.
inline void build(const Model& m) {
  resetBeamState();
  pt3.reset();
  db3.reset();
  slv.reset();
  ControlVars& c = *ctl;
  c.PTYPE = rt::fpad("RUVUV3O", 64);
  c.NPOIN = static_cast<int>(m.xyz.size());
  c.NELEM = static_cast<int>(m.elems.size());
  c.NNODM = 3;
  c.MDOFN = 6;
  c.MSTRE = 6;
  c.NMATS = c.NMATC = 1;
  c.LARGE = m.large;
  c.IPATH = 1;
  c.NSOLV = m.solver;
  c.IRENU = m.renumber;
  c.NINCM = 1000;
  c.ICOUP = 1;
  cb3->NSECC = 1;
  cb3->MAXC = 1;
  OTABR_B3D();
  ALOKA_B3D();
  for (int i = 1; i <= c.NPOIN; ++i) {
    mdl.LPNTN(i) = mdl.LPNINV(i) = i;
    for (int k = 1; k <= 3; ++k) mdl.COORD(i, k) = m.xyz[i - 1][k - 1];
  }
  for (int e = 1; e <= c.NELEM; ++e) {
    const Elem& el = m.elems[e - 1];
    for (int k = 1; k <= c.NNODM; ++k) elm->LNODS(k) = 0;
    for (std::size_t k = 0; k < el.nodes.size(); ++k) elm->LNODS(static_cast<int>(k) + 1) = el.nodes[k];
    wb3->MATNO(1) = 1;
    wb3->MATNO(2) = el.release;
    wb3->VAREL(2) = el.ntype;
    wb3->VAREL(3) = static_cast<double>(el.nodes.size());
    wb3->VAREL(4) = el.ngaus;
    wb3->VAREL(5) = el.ninte;
    BASE5I_B3D(e);
  }
  // Six DOFs for every node an element holds, none for a loose node.
  std::vector<int> dofs(c.NPOIN + 1, 0);
  for (const Elem& el : m.elems)
    for (int n : el.nodes) dofs[n] = 6;
  eq.assign(c.NPOIN + 1, 0);
  int sum = 0;
  for (int n = 1; n <= c.NPOIN; ++n) {
    eq[n] = sum;
    sum += dofs[n];
    c.NDOFNP = dofs[n];
    c.LASTEQ = sum;
    BASE6I_B3D(n);
  }
  c.NEQNS = sum;
  ALOKA2_B3D();
  LOCVERT(1);
  wb3->VB4.fill(0.0);
  int k = 0;
  for (int i = 0; i < 6; ++i)
    for (int j = i; j < 6; ++j, ++k) wb3->VB4(cb3->KVDMANX + 1 + k) = m.D[i][j];
  BASE4_B3D(1, 0, 0, 1);
  mb3.MDENSY.allocate(1, 6, 6);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) mb3.MDENSY(1, i + 1, j + 1) = m.density[i][j];
  ZERO_B3D();
  ALLOCAUNO();
  connectSolversB3D();
  RENUMN_B3D();
  // Fixity of the load case: zero prescribed values.
  for (int g = 1; g <= c.NEQNS; ++g) {
    mdl.IFFIX(g, 1) = mdl.IFFIX(g, 2) = 0;
    mdl.FIXED(g) = mdl.FIXEM(g) = 0.0;
  }
  c.NFIXN = static_cast<int>(m.fixed.size());
  mdl.NOFIX.allocate(std::max(1, c.NFIXN));
  mdl.TREACM.allocate(std::max(1, c.NFIXN), 6);
  for (int f = 0; f < c.NFIXN; ++f) {
    mdl.NOFIX(f + 1) = m.fixed[f].first;
    for (int d = 1; d <= 6; ++d) mdl.IFFIX(eq[m.fixed[f].first] + d, 1) = m.fixed[f].second[d - 1];
  }
  mdl.IFLIB.allocate(c.NEQNS);
  mb3.LIBEL.allocate(c.NELEM);
  for (auto [n, d] : m.released) mdl.IFLIB(eq[n] + d) = 1;
  for (int e : m.releasedElems) mb3.LIBEL(e) = 1;
  for (const Model::Load& l : m.loads) {
    int place = 0;
    const int e = elementOfNode(m, l.node, place);
    BASE5O_B3D(e);
    elm->RLOAD(6 * (place - 1) + l.dof, 1) += l.value;
    BASE5I_B3D(e);
  }
  c.KRESL = m.kresl;
  c.MITER = m.miter;
  c.TOLER = m.toler;
  c.DTIME = 1.0;
  c.IDINA = 0;
  for (int i = 1; i <= 4; ++i) mdl.NOUTP(i) = 0;
  mdl.NOUTP(1) = -1;
  c.IPOSTF = 0;
  c.ISTAGE = 1;
}

// One increment with load factor dfact on the reference loads.
inline void increment(int iinc, double dfact) {
  ControlVars& c = *ctl;
  c.IINCS = iinc;
  if (iinc == 1) {
    PERMUT_B3D();
    CALC_NBA_B3D();
  }
  c.DFACT = dfact;
  c.FACTA += dfact;
  for (int e = 1; e <= c.NELEM; ++e) {
    BASE5O_B3D(e);
    for (int k = 1; k <= c.NEVAB; ++k) {
      elm->TLOAD(k) += dfact * elm->RLOAD(k, 1);
      elm->ELOAD(k, 1) += dfact * elm->RLOAD(k, 1);
    }
    BASE5I_B3D(e);
  }
  // The increment's share of the prescribed values, as the card applies it.
  for (int g = 1; g <= c.NEQNS; ++g) {
    mdl.DDISP(g, 1) = 0.0;
    mdl.FIXED(g) = dfact * mdl.FIXEM(g);
  }
  c.RMINR = 1.0e30;
  c.IMINR = 0;
  iterationsB3D();
  convergedIncrementB3D();
}

// Total value of DOF dof of input node `node`, through the node table.
inline double disp(int node, int dof) {
  BASE6O_B3D(mdl.LPNTN(node));
  return mdl.TDISP(ctl->LASTEQ - ctl->NDOFNP + dof, 1);
}

}  // namespace zelk::beamtest
