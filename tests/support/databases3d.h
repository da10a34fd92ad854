// The node and element databases of a hand-built 3D model, written as the
// 3D driver writes them: the fixtures set the control values, materials,
// composites and VARELEM of their model and leave the databases to this one.
#pragma once

#include <array>
#include <vector>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "solid3d/database/database3d.h"

namespace zelk::testsupport {

// Coordinates by node number (COORD keeps its extra column), numbered as read.
inline void setNodes3D(const std::vector<std::array<double, 3>>& xyz) {
  const int npoin = static_cast<int>(xyz.size());
  mdl.COORD.allocate(3, npoin + 1);
  mdl.LPNTN.allocate(npoin);
  mdl.LPNINV.allocate(npoin);
  for (int i = 1; i <= npoin; ++i) {
    for (int j = 1; j <= 3; ++j) mdl.COORD(j, i) = xyz[i - 1][j - 1];
    mdl.LPNTN(i) = mdl.LPNINV(i) = i;
  }
}

// With ctl and VARELEM set: the record layout (OTABR01_V3D), the work arrays
// of one element sized for ctl->NNODM nodes, the element records from each
// element's nodes (a shorter element padded with zeros) and Euler angles,
// the node records with three DOFs each, the tables of OTABR02_V3D and TDISP.
inline void writeDatabases3D(const std::vector<std::vector<int>>& nodes,
                             const std::vector<std::array<double, 3>>& euler) {
  OTABR01_V3D();
  const int mv = ctl->MEVAB, nn = ctl->NNODM;
  elm->LNODS.allocate(nn);
  elm->TLOAD.allocate(mv);
  elm->ELOAD.allocate(mv, 3);
  elm->RLOAD.allocate(mv, 3);
  elm->EAEULER.allocate(3);
  elm->SHAPEN.allocate(nn);
  elm->DERIV.allocate(3, nn);
  elm->CARTD.allocate(3, nn);
  elm->ELCOD.allocate(3, nn);
  elm->POSGP.allocate(3);
  elm->WEIGP.allocate(3);
  for (auto* a : {&elm->ESTIF, &elm->EMASA, &elm->EDAMP}) a->allocate(mv, mv);
  for (int e = 1; e <= ctl->NELEM; ++e) {
    const std::vector<int>& en = nodes[e - 1];
    for (int i = 1; i <= nn; ++i) elm->LNODS(i) = i <= static_cast<int>(en.size()) ? en[i - 1] : 0;
    for (int k = 1; k <= 3; ++k) elm->EAEULER(k) = euler[e - 1][k - 1];
    BASE5I_V3D(e);
  }
  for (int n = 1; n <= ctl->NPOIN; ++n) {
    ctl->NDOFNP = 3;
    ctl->LASTEQ = 3 * n;
    BASE6I_V3D(n);
  }
  OTABR02_V3D();
  mdl.TDISP.allocate(ctl->NEQNS, 3);
}

}  // namespace zelk::testsupport
