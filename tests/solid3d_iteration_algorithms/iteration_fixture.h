// A hand-built 3D model for the iteration routines: the element and node
// databases of the output fixture, the DOF vectors and fixities of a stage,
// one material with a density, and (for models whose element forces the test
// computes itself) solver hooks that take each element's matrix from a
// function of the test.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/stop.h"
#include "solid3d/database/database3d.h"
#include "solid3d_output/model3d_fixture.h"
#include "solvers/family/solvers.h"

namespace zelk::testing3d {

class IterationModel : public Model3DTest {
 protected:
  void TearDown() override {
    slv.reset();
    Model3DTest::TearDown();
  }

  // The model, then what a stage and the iteration need of it.
  void make(const std::vector<std::array<double, 3>>& xyz, const std::vector<Elem>& elems,
            double density = 0.0) {
    build(xyz, elems);
    const int n = ctl->NEQNS, mev = ctl->MEVAB;
    mdl.IFFIX.allocate(n, 2);
    for (auto* a : {&mdl.FIXEM, &mdl.FIXED, &mdl.FIXWO, &mdl.ASDIS, &mdl.ELOADG}) a->allocate(n);
    mdl.IPERM.allocate(n);
    for (auto* a : {&mdl.DDISP, &mdl.DISPM}) a->allocate(n, 3);
    for (auto* a : {&elm->ESTIF, &elm->EMASA, &elm->EDAMP}) a->allocate(mev, mev);
    elm->EDISP.allocate(mev, 3);
    mdl.PROPS.allocate(ctl->NMATS, 100);
    mdl.NTINT.allocate(ctl->NMATS);
    mdl.PVLAY.allocate(ctl->NMATC, ctl->MLAYR);
    mdl.PARTV.allocate(ctl->NMATC, ctl->MLAYR, ctl->NMATS);
    mdl.PROPS(1, 4) = density;
    for (int c = 1; c <= ctl->NMATC; ++c) mdl.PVLAY(c, 1) = 1.0, mdl.PARTV(c, 1, 1) = 1.0;
    ctl->ICOUP = 1;
    ctl->ICOUPF = 1;
    rt::open(2, "listing.sal", {rt::Status::Replace});
  }

  // Fixity records in the given order: input node and restrained DOF flags.
  void fixities(const std::vector<std::pair<int, std::array<int, 3>>>& records) {
    ctl->NFIXN = static_cast<int>(records.size());
    mdl.NOFIXM.allocate(ctl->NFIXN);
    mdl.NOFIX.allocate(ctl->NFIXN);
    mdl.TREACM.allocate(ctl->NFIXN, 3);
    mdl.TREACT.allocate(ctl->NFIXN, 3);
    for (int q = 1; q <= ctl->NFIXN; ++q) {
      const auto& [node, code] = records[q - 1];
      mdl.NOFIXM(q) = mdl.NOFIX(q) = node;
      for (int m = 1; m <= 3; ++m)
        if (code[m - 1]) mdl.IFFIX(dof(node, m), 1) = 1;
    }
  }

  // Global DOF m of input node p.
  static int dof(int p, int m) {
    BASE6O_V3D(mdl.LPNTN(p));
    return ctl->LASTEQ - ctl->NDOFNP + m;
  }

  // Banded solution with element matrices from `stiffness` (called with the
  // element fetched; it fills elm->ESTIF).
  void useSolver(std::function<void(int)> stiffness) {
    stiffness_ = std::move(stiffness);
    ctl->NSOLV = 2;
    SolverProgram& p = slv.v3d;
    p.nodeDofs = [](int n, int& count, int& last) {
      BASE6O_V3D(n);
      count = ctl->NDOFNP;
      last = ctl->LASTEQ;
    };
    p.fetchElement = [](int ie, SolverElement& e) { view(ie, e); };
    p.elementMatrices = [this](int ie, SolverElement& e) {
      view(ie, e);
      elm->ESTIF.fill(0.0);
      stiffness_(ie);
      e.ESTIF = elm->ESTIF.data();
      e.LDE = ctl->MEVAB;
    };
    p.inputNode = [](int n) { return mdl.LPNINV(n); };
    PERMUTV3D();
    ctl->NBAND = 0;
    EVALMBANDA_V3D();
    mdl.STIFFG.allocate(ctl->NEQNS, ctl->MBANDA);
    CALC_NBAV3D();
  }

  std::string listing() {
    rt::flushAll();
    return slurp("listing.sal");
  }

  // Runs f and returns the run stop it ends with (status -1: none).
  template <class F>
  static rt::RunStop stopOf(F&& f) {
    try {
      f();
    } catch (const rt::RunStop& s) {
      return s;
    }
    return rt::RunStop(-1, "");
  }

 private:
  static void view(int ie, SolverElement& e) {
    BASE5O_V3D(ie);
    e.NNODE = ctl->NNODE;
    e.NDOFN = ctl->NDOFN;
    e.NTYPE = ctl->NTYPE;
    e.LNODS = elm->LNODS.data();
    e.ELOAD = elm->ELOAD.data();
    e.RLOAD = elm->RLOAD.data();
    e.active = true;
  }
  std::function<void(int)> stiffness_;
};

}  // namespace zelk::testing3d
