// A small 3D model built through the program's own database layout, for the
// output routines: nodes, elements (4-node tetrahedra, 8-node hexahedra),
// one composite per element, three DOFs per node, in a fresh temporary
// directory.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/memory.h"
#include "core/run/model_arrays.h"
#include "post/gid_writer.h"
#include "runtime/channels.h"
#include "solid3d/database/database3d.h"
#include "solid3d/output/output3d.h"
#include "support/databases3d.h"
#include "support/scratch_dir.h"

namespace zelk::testing3d {

// Numbers in nodes, composite and phase count from 1. build reads exactly nnode entries of nodes,
// so a shorter list would be read past its end, while extra entries are ignored.
struct Elem {
  int nnode, ngaus;
  std::vector<int> nodes;
  int composite = 1;
  int phase = 1;
  std::array<double, 3> euler{0, 0, 0};
};

// Composite c: layers, each a list of material numbers (kind "P" unless given).
struct Layer {
  std::vector<int> materials;
  std::string kind = "P";
};

// The model lives in globals shared by every test, so the fixture calls this both before and after
// each one. Otherwise sizes, arrays or open channels would carry over into the next test.
inline void resetAll() {
  rt::resetChannels();
  gid::reset();
  ctl->reset();
  mdl.reset();
  db3d.reset();
  out3d.reset();
}

class Model3DTest : public ::testing::Test {
 protected:
  // As a member it is destroyed only after TearDown has run, so the channels are reset while the
  // directory still exists.
  testsupport::ScratchDir dir{"zelk-o3d"};
  void SetUp() override { resetAll(); }
  void TearDown() override { resetAll(); }

  // Builds the model: coordinates by input number, elements, composites
  // (default: composite 1 of one layer of material 1), material names.
  void build(const std::vector<std::array<double, 3>>& xyz, const std::vector<Elem>& elems,
             std::vector<std::vector<Layer>> composites = {{Layer{{1}}}},
             std::vector<std::string> matnames = {"STEEL"}) {
    // Pads the 5-character name with 59 blanks to a fixed width of 64.
    ctl->PTYPE = "DOD3A" + std::string(59, ' ');
    ctl->MSTRE = 6;
    ctl->MDOFN = 3;
    ctl->NDOFN = 3;
    ctl->NPOIN = static_cast<int>(xyz.size());
    ctl->NELEM = static_cast<int>(elems.size());
    ctl->NMATS = static_cast<int>(matnames.size());
    ctl->NMATC = static_cast<int>(composites.size());
    ctl->LURES = 2;
    // mlayr starts at 1, so the layer arrays keep a nonzero extent even when no composite has a
    // layer.
    int nnodm = 0, mlayr = 1;
    for (const Elem& e : elems) nnodm = std::max(nnodm, e.nnode);
    for (auto& c : composites) mlayr = std::max<int>(mlayr, static_cast<int>(c.size()));
    ctl->NNODM = nnodm;
    ctl->MLAYR = mlayr;
    // Counts every DOF, restrained or not: the 8-node unit cube gives 24.
    ctl->NEQNS = 3 * ctl->NPOIN;

    testsupport::setNodes3D(xyz);
    // Entry 0 is a blank filler, so material number 1 finds its name at index 1.
    mdl.MATNAME.assign(1, "");
    // Names are blank-padded to 30 characters, and longer ones are cut there.
    for (auto& n : matnames) mdl.MATNAME.push_back((n + std::string(30, ' ')).substr(0, 30));
    mdl.NULAY.allocate(ctl->NMATC);
    mdl.NUCOMF.allocate(ctl->NMATC, mlayr);
    // The last extent limits a layer to NMATS + 2 listed materials.
    mdl.LCPRO.allocate(ctl->NMATC, mlayr, ctl->NMATS + 2);
    mdl.LOCMA.allocate(ctl->NMATC, mlayr, ctl->NMATS + 2);
    mdl.TYLAY.allocate(ctl->NMATC, mlayr);
    mdl.FER.allocate(ctl->NMATC);
    mdl.ELECOM.allocate(ctl->NMATC, ctl->NELEM);
    mdl.ELECOMT.allocate(ctl->NMATC);
    for (int c = 1; c <= ctl->NMATC; ++c) {
      mdl.NULAY(c) = static_cast<int>(composites[c - 1].size());
      for (int l = 1; l <= mdl.NULAY(c); ++l) {
        const Layer& L = composites[c - 1][l - 1];
        mdl.TYLAY(c, l) = (L.kind + std::string(64, ' ')).substr(0, 64);
        mdl.NUCOMF(c, l) = static_cast<int>(L.materials.size());
        for (int k = 1; k <= mdl.NUCOMF(c, l); ++k) mdl.LCPRO(c, l, k) = L.materials[k - 1];
      }
    }
    mdl.VARELEM.allocate(7, ctl->NELEM);
    int maxPhase = 1;
    for (int e = 1; e <= ctl->NELEM; ++e) {
      const Elem& E = elems[e - 1];
      mdl.VARELEM(1, e) = E.composite;
      mdl.VARELEM(3, e) = 6;
      mdl.VARELEM(4, e) = E.phase;
      mdl.VARELEM(5, e) = E.nnode;
      mdl.VARELEM(6, e) = E.ngaus;
      mdl.VARELEM(7, e) = 1;
      maxPhase = std::max(maxPhase, E.phase);
      int c = E.composite;
      // ELECOMT(c) is both the count and the next free column, and must start at zero. If elements
      // 1 and 3 use composite 1, ELECOM(1, 1) = 1, ELECOM(1, 2) = 3 and ELECOMT(1) ends at 2.
      mdl.ELECOM(c, ++mdl.ELECOMT(c)) = e;
    }
    mdl.ACTIV.allocate(maxPhase);
    // Every phase up to the highest one used is switched on, including numbers no element has.
    for (int p = 1; p <= maxPhase; ++p) mdl.ACTIV(p) = 1;

    std::vector<std::vector<int>> nodes;
    std::vector<std::array<double, 3>> euler;
    for (const Elem& E : elems) {
      nodes.emplace_back(E.nodes.begin(), E.nodes.begin() + E.nnode);
      euler.push_back(E.euler);
    }
    testsupport::writeDatabases3D(nodes, euler);
    mdl.NOUTP.allocate(4);
    mdl.PV.allocate(ctl->NELEM);
  }

  // Stores a database-1 record (stress, strain, plastic strain, E.P.S.).
  void putRecord1(int e, int g, int ilayc, const std::array<double, 6>& stress,
                  const std::array<double, 6>& strain = {}, const std::array<double, 6>& plastic = {},
                  double eps = 0.0) {
    // The buffer is shared between calls, so it is cleared first; slots not set below would
    // otherwise keep values from the previous record.
    for (int i = 1; i <= ctl->LREC1; ++i) vb3d->VB1_V3D(i) = 0.0;
    for (int i = 0; i < 6; ++i) {
      vb3d->VB1_V3D(1 + i) = stress[i];
      // NPOS1 holds offsets, not positions: with an offset of 6, the strains would fill slots 7 to
      // 12.
      vb3d->VB1_V3D(ctl->NPOS1[1] + 1 + i) = strain[i];
      vb3d->VB1_V3D(ctl->NPOS1[2] + 1 + i) = plastic[i];
    }
    vb3d->VB1_V3D(ctl->NPOS1[3] + 1) = eps;
    BASE1_V3D(e, g, ilayc, 1, 1);
  }
  void putRecord2(int e, int g, int ilayc, int slot, double v) {
    // Reads the record first (last argument 2), then writes it back (1), so the slots other than
    // the given one keep their stored values.
    BASE2_V3D(e, g, ilayc, 1, 2);
    vb3d->VB2_V3D(slot) = v;
    BASE2_V3D(e, g, ilayc, 1, 1);
  }
};

inline std::string slurp(const std::string& name) { return testsupport::readFile(name); }
inline std::vector<std::string> linesOf(const std::string& s) { return testsupport::splitLines(s); }

// Unit cube as an 8-node hexahedron, nodes in the element's own order.
inline std::vector<std::array<double, 3>> unitCube() {
  // Bottom face first, then the top in the same order, so node n + 4 lies directly above node n.
  return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
}

}  // namespace zelk::testing3d
