// A small shell model built straight into the shell module for the tests of
// the shell mechanics: simple materials, layered composites, triangles and
// nodes, with the tensor databases and element records sized for them.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "constitutive/interface/constmod.h"
#include "core/run/control.h"
#include "runtime/channels.h"
#include "shell/model/shell_allocate.h"
#include "shell/model/shell_input.h"
#include "shell/model/shell_module.h"
#include "solvers/family/solver_state.h"

namespace zelk::testsupport {

using ShellProps = std::array<double, 100>;

// Property slots of an isotropic material (stress mapping 1, shear modulus
// given unless G is negative, which leaves it 0).
inline ShellProps isotropicShellMaterial(double E, double nu, double G = -1.0) {
  ShellProps p{};
  p[0] = E;
  p[1] = nu;
  p[35] = nu;
  p[36] = E;
  p[39] = E;
  p[37] = p[38] = p[40] = p[41] = nu;
  p[42] = G < 0.0 ? 0.0 : G;
  for (int s : {45, 46, 47, 48, 70, 71}) p[s - 1] = 1.0;
  return p;
}

// An orthotropic lamina: fibre modulus E1 along x, E2 across, major Poisson
// ratio nu12, in-plane shear modulus G12, material angle 0. The slots carry
// the minor ratio in slot 2 and the major in slot 36, so that the in-plane
// tensor is the symmetric reduced stiffness of classical lamination theory.
inline ShellProps orthotropicLamina(double E1, double E2, double nu12, double G12) {
  ShellProps p{};
  p[0] = E1;
  p[36] = E2;
  p[1] = nu12 * E2 / E1;
  p[35] = nu12;
  p[42] = G12;
  p[39] = E2;
  p[67] = p[68] = G12;
  for (int s : {45, 46, 47, 48, 70, 71}) p[s - 1] = 1.0;
  return p;
}

struct ShellLayerSpec {
  std::string kind = "P";
  double thickness = 1.0;
  double angle = 0.0;                          // degrees
  std::vector<std::pair<int, double>> mats;    // (material, volume fraction)
  std::array<int, 6> flags{1, 1, 1, 1, 1, 1};  // serial/parallel, xx yy zz xy xz yz
};

struct ShellModelSpec {
  std::vector<ShellProps> materials;
  std::vector<std::vector<ShellLayerSpec>> composites;  // layer 1 at the bottom
  std::vector<std::array<double, 3>> nodes;
  std::vector<std::array<int, 3>> elements;
  std::vector<int> elementComposite;  // default 1
  std::vector<int> elementStage;      // default 1
  int large = 0;
};

// Builds the model into the shell module through the data model's own
// allocators (the memory log goes to the working directory: use a ScratchDir).
// The solver starts afresh too, as in a run of its own: it keeps what it
// learnt of a pattern (that its symmetric systems need pivoting), and the
// last bits of a solution may decide where an iteration goes.
inline void buildShellModel(const ShellModelSpec& s) {
  resetShellModule();
  ctl->reset();
  cmod->reset();
  slv.reset();
  const int NMATS = static_cast<int>(s.materials.size());
  const int NMATC = static_cast<int>(s.composites.size());
  const int NPOIN = static_cast<int>(s.nodes.size());
  const int NELEM = static_cast<int>(s.elements.size());
  ctl->NMATS = NMATS;
  ctl->NMATC = NMATC;
  ctl->NPOIN = NPOIN;
  ctl->NELEM = NELEM;
  ctl->LARGE = s.large;
  ctl->NNODM = 3;
  int nstage = 1;
  for (int st : s.elementStage) nstage = std::max(nstage, st);
  ctl->NFASE = nstage;
  DKTOPTALLOCATEDB_4_5();
  DKTOPTALLOCATEPROCESSVARIABLES();
  for (int m = 1; m <= NMATS; ++m)
    for (int k = 1; k <= 100; ++k) shl.PROPS(k, m) = s.materials[m - 1][k - 1];

  int nlay = 0, nent = 0;
  for (const auto& c : s.composites) {
    nlay += static_cast<int>(c.size());
    for (const auto& l : c) nent += static_cast<int>(l.mats.size());
  }
  shl.I_LAY.allocate(NMATC + 1);
  shl.J_THTOT.allocate(NMATC);
  shl.J_TYLAY.allocate(nlay);
  shl.I_MATS.allocate(nlay + 1);
  shl.J_MATS.allocate(nent);
  shl.J_PARTV.allocate(nent);
  shl.J_PVLAY.allocate(nlay);
  shl.J_THLAY.allocate(nlay);
  shl.J_ZHLAY.allocate(nlay);
  shl.J_LAEULER.allocate(3, nlay);
  shl.J_SPDFLAG.allocate(6, nlay);
  shl.J_FIBUCK.allocate(6, nlay);
  int g = 0, q = 0;
  for (int c = 1; c <= NMATC; ++c) {
    const auto& comp = s.composites[c - 1];
    shl.NULAY(c) = static_cast<int>(comp.size());
    shl.I_LAY(c) = g;
    double H = 0.0;
    for (const auto& l : comp) H += l.thickness;
    shl.J_THTOT(c) = H;
    double below = 0.0;
    for (const auto& l : comp) {
      ++g;
      std::string kind = l.kind;
      kind.resize(4, ' ');
      shl.J_TYLAY(g) = kind;
      shl.J_THLAY(g) = l.thickness;
      shl.J_ZHLAY(g) = below + 0.5 * l.thickness - 0.5 * H;
      below += l.thickness;
      shl.J_PVLAY(g) = 1.0;
      shl.J_LAEULER(1, g) = l.angle;
      for (int i = 0; i < 6; ++i) shl.J_SPDFLAG(i + 1, g) = l.flags[i];
      shl.I_MATS(g) = q;
      for (const auto& [m, v] : l.mats) {
        ++q;
        shl.J_MATS(q) = m;
        shl.J_PARTV(q) = v;
      }
    }
  }
  shl.I_LAY(NMATC + 1) = g;
  shl.I_MATS(nlay + 1) = q;

  for (int n = 1; n <= NPOIN; ++n)
    for (int i = 1; i <= 3; ++i) {
      shl.COORD(i, n) = s.nodes[n - 1][i - 1];
      if (s.large == 2) shl.COORD_REFERENCE(i, n) = shl.COORD_ITERATED(i, n) = shl.COORD(i, n);
    }
  for (int e = 1; e <= NELEM; ++e) {
    ShellElementRecord& r = shl.VBAS5SH(e);
    for (int a = 1; a <= 3; ++a) r.ENOD(a) = s.elements[e - 1][a - 1];
    r.IMATC = s.elementComposite.empty() ? 1 : s.elementComposite[e - 1];
    r.IFASE = s.elementStage.empty() ? 1 : s.elementStage[e - 1];
    r.NNODE = 3;
  }
  DKTOPTEVALELEMENTBASE();
  DKTOPTEVALELEMENTAREA();
  DKTOPTALLOCATEFASESDATA();
  DKTOPTALLOCATEDB_1_2();
  shl.ISTAGE_ACT = 1;
}

}  // namespace zelk::testsupport
