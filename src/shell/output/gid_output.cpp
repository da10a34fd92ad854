// GiD output of the shell program: the mesh of 3-node triangles with the
// one-point Gauss set "G1T3", and the results of every increment.
#include <cmath>
#include <string>

#include "core/run/control.h"
#include "core/run/file_set.h"
#include "post/gidpost.h"
#include "runtime/text.h"
#include "shell/driver/shell_steps.h"
#include "shell/element/shell_math.h"
#include "shell/model/shell_module.h"
#include "shell/output/shell_output.h"

namespace zelk {

namespace {

// Freedoms 1 to 3 of a node are displacements and 4 to 6 rotations, with forces and moments in the
// same order.
constexpr int kDofn = kShellDofn;

// Turns word p of element e into an index of the flat J_BAS1EL. L is one past the record's end, so
// with L = 33 word 9 of element 3 is 2 * 32 + 9 = 73.
long elementWord(int e, int p) {
  const long L = shl.IPOS_BAS1EL[20];
  return static_cast<long>(e - 1) * (L - 1) + p;
}

// Leaves the result block open for values: the caller writes one per node or element and then
// calls gid::endResult, before another header is begun.
void header(std::string_view name, int kind, int location, std::string_view gauss, double step,
            std::initializer_list<std::string_view> comps) {
  GID_FBEGINRESULTHEADER(shlOut.GIDRES, name, "STEP", step, kind, location, gauss);
  GID_FRESULTCOMPONENTS(shlOut.GIDRES, static_cast<int>(comps.size()), comps);
  gid::resultValues(shlOut.GIDRES);
}

// One nodal vector block: value(i, k) for the three components of node i.
template <class F>
void nodalBlock(std::string_view name, std::initializer_list<std::string_view> comps, double step, F value) {
  header(name, GID_VECTOR, GID_ONNODES, GID_NULL_NAME, step, comps);
  for (int i = 1; i <= ctl->NPOIN; ++i)
    gid::writeVector(shlOut.GIDRES, i, value(i, 1), value(i, 2), value(i, 3));
  gid::endResult(shlOut.GIDRES);
}

// Layer result blocks of every composite group, layer and simple material.
template <class F>
void layerBlocks(int type, std::string_view base, int kind, std::initializer_list<std::string_view> comps,
                 std::string_view tail, double step, F write) {
  // One buffer serves all blocks and is looked up afresh for each; the size of at least 1 covers a
  // model without elements.
  rt::Array<int> smflag(std::max(ctl->NELEM, 1));
  for (int g = 1; g <= shl.NSTRUCMATC; ++g) {
    const ShellStrucMatc& grp = shl.STRUCMATC(g);
    // The materials of layer position h fill the half-open range EL_NLAY(h) to EL_NLAY(h + 1) - 1
    // of ID_ELEM, and each gets a result block of its own.
    for (int h = 1; h <= grp.NU_LAY; ++h)
      for (int k = grp.EL_NLAY(h); k < grp.EL_NLAY(h + 1); ++k) {
        const int m = grp.ID_ELEM(k);
        std::string name;
        int len = 0;
        DKTOPT_OUTPUT_TO_GID_POSTPROCESS_GET_LAYER_NAME(g, h, m, type, name, len);
        // Only the first len characters of the returned name count; the tail is joined directly to
        // them.
        header(name.substr(0, static_cast<std::size_t>(len)) + std::string(tail), kind, GID_ONGAUSSPOINTS,
               kShellGauss, step, comps);
        // The lookup gives each element's offset into the database named by base, so base must
        // match the array that write reads. A negative offset marks an element with nothing to
        // show in this block.
        DKTOPT_OUTPUT_TO_GID_GET_SMFLAG(g, h, m, base, smflag);
        // Elements outside the group are written too, and the writers give them zeros, so each
        // block has a value for every element.
        for (int e = 1; e <= ctl->NELEM; ++e) write(e, smflag(e));
        gid::endResult(shlOut.GIDRES);
      }
  }
}

// The offset counts the words before the point's record, so the 1-based block start is added
// directly: offset 19 and word 2 read words 21 to 23. Values come from state column 1.
void layerVectors(int type, std::initializer_list<std::string_view> comps, int word, double step) {
  layerBlocks(type, "D_Base1", GID_VECTOR, comps, "", step, [&](int e, int off) {
    if (off < 0) {
      gid::writeVector(shlOut.GIDRES, e, 0.0, 0.0, 0.0);
      return;
    }
    gid::writeVector(shlOut.GIDRES, e, shl.J_BAS1MS(off + word, 1), shl.J_BAS1MS(off + word + 1, 1),
                     shl.J_BAS1MS(off + word + 2, 1));
  });
}

// The three element results of one writer: words w, w+1, w+2 of every
// element's record per block (the shear block's third value is 0).
void elementBlocks(const std::array<std::string_view, 3>& names,
                   const std::array<std::array<std::string_view, 3>, 3>& comps, int first, double step) {
  for (int b = 0; b < 3; ++b) {
    header(names[b], GID_VECTOR, GID_ONGAUSSPOINTS, kShellGauss, step,
           {comps[b][0], comps[b][1], comps[b][2]});
    // The blocks start at first, first + 3 and first + 6. Shear has only two words; a third would
    // already belong to the next group, as word 9 does when first is 1.
    const int w = first + 3 * b;
    for (int e = 1; e <= ctl->NELEM; ++e) {
      const double z = b == 2 ? 0.0 : shl.J_BAS1EL(elementWord(e, w + 2));
      gid::writeVector(shlOut.GIDRES, e, shl.J_BAS1EL(elementWord(e, w)), shl.J_BAS1EL(elementWord(e, w + 1)),
                       z);
    }
    gid::endResult(shlOut.GIDRES);
  }
}

}  // namespace

// Drops trailing blanks, then keeps the leading characters counted by firstDotBase. The result has
// no closing dot, so callers add their own ending.
std::string shellProblemBase(std::string_view CPROB1) {
  const std::string_view path = rt::rtrim(CPROB1);
  return std::string(path.substr(0, static_cast<std::size_t>(firstDotBase(path))));
}

void DKTOPT_OUTPUT_TO_GID_GEOMETRY(std::string_view CPROB1) {
  // The names take the file's own first "." (a dot in a folder name does
  // not cut the path).
  const std::string base = shellProblemBase(CPROB1) + ".";
  // Entries 0 and 1 are the mesh and result names of an ASCII run, entry 2 the single file of a
  // binary run. The failure message below picks its name by the same positions.
  shlOut.NOMBRE = {base + "post.msh", base + "post.res", base + "post.res"};
  gid::init();
  const bool ascii = rt::feq(ctl->POST_SW, "true");
  if (ascii) {
    shlOut.GIDMSH = GID_FOPENPOSTMESHFILE(resultFileDraft(shlOut.NOMBRE[0]), GID_POST_ASCII);
    shlOut.GIDRES = GID_FOPENPOSTRESULTFILE(resultFileDraft(shlOut.NOMBRE[1]), GID_POST_ASCII);
  } else {
    shlOut.GIDRES = GID_FOPENPOSTRESULTFILE(resultFileDraft(shlOut.NOMBRE[2]), GID_POST_BINARY);
    // A binary run keeps mesh and results in one file, so both handles are the same and must not
    // be closed separately.
    shlOut.GIDMSH = shlOut.GIDRES;
  }
  // If both ASCII files fail, the message names the mesh file, since mshOk is tested first.
  const bool mshOk = gid::isOpen(shlOut.GIDMSH), resOk = gid::isOpen(shlOut.GIDRES);
  if (!mshOk || !resOk)
    shellRunEnd(">>>> GID POST-PROCESS FILE CANNOT BE OPENED", 0, 0,
                "the GiD post-process file " +
                    shlOut.NOMBRE[!ascii  ? 2
                                  : mshOk ? 1
                                          : 0] +
                    " cannot be opened");
  GID_FBEGINMESH(shlOut.GIDMSH, kShellMesh, 3, GID_TRIANGLE, kShellNodes);
  gid::beginCoordinates(shlOut.GIDMSH);
  for (int i = 1; i <= ctl->NPOIN; ++i)
    GID_FWRITECOORDINATES3D(shlOut.GIDMSH, i, shl.COORD(1, i), shl.COORD(2, i), shl.COORD(3, i));
  gid::endCoordinates(shlOut.GIDMSH);
  gid::beginElements(shlOut.GIDMSH);
  for (int e = 1; e <= ctl->NELEM; ++e) {
    const ShellElementRecord& r = shl.VBAS5SH(e);
    // The fourth number is the element's material in GiD, here its composite.
    const int nm[4] = {r.ENOD(1), r.ENOD(2), r.ENOD(3), r.IMATC};
    gid::writeElementMat(shlOut.GIDMSH, e, nm);
  }
  gid::endElements(shlOut.GIDMSH);
  gid::endMesh(shlOut.GIDMSH);
  // Only the ASCII mesh has its own file to close; in a binary run this would close the file that
  // still awaits the results.
  if (ascii) gid::close(shlOut.GIDMSH);

  // The Gauss set must be defined before any result that refers to it. It has one point per
  // triangle, placed by GiD's internal coordinates.
  GID_FBEGINGAUSSPOINT(shlOut.GIDRES, kShellGauss, GID_TRIANGLE, kShellMesh, 1, 0, 1);
  gid::endGaussPoint(shlOut.GIDRES);
  // Small-deformation frames do not change, so their axes are written once here. Corotational axes
  // follow with each output step instead.
  if (ctl->LARGE != 0) return;
  GID_FBEGINRESULTHEADER(shlOut.GIDRES, "L-AxesXZ_Plane", "Axes", 1.0, GID_LOCALAXES, GID_ONGAUSSPOINTS,
                         kShellGauss);
  GID_FRESULTCOMPONENTS(shlOut.GIDRES, 3, {"A1-Local Axes", "A2-Local Axes", "A3-Local Axes"});
  gid::resultValues(shlOut.GIDRES);
  for (int e = 1; e <= ctl->NELEM; ++e) {
    const ShellElementRecord& r = shl.VBAS5SH(e);
    gid::writeLocalAxes(shlOut.GIDRES, e, r.EANGLES(1), r.EANGLES(2), r.EANGLES(3));
  }
  gid::endResult(shlOut.GIDRES);
}

void DKTOPT_OUTPUT_TO_GID_POSTPROCESS(int /*MODE*/) {
  // Read once, so that all blocks of this call carry the same step value.
  const double time = ctl->TREAL;
  if (shl.IPOST3D(1) == 1) {
    DKTOPT_OUTPUT_TO_GID_POSTPROCESS_DISPLACEMENTS(time);
    DKTOPT_OUTPUT_TO_GID_POSTPROCESS_REACTIONS(time);
    if (ctl->LARGE == 2) {
      DKTOPT_OUTPUT_TO_GID_POSTPROCESS_ELEMENT_BASES(time);
      DKTOPT_OUTPUT_TO_GID_POSTPROCESS_REACTIONS_CR(time);
    }
  }
  if (shl.IPOST3D(2) == 1) DKTOPT_OUTPUT_TO_GID_POSTPROCESS_STRESSES(time);
  if (shl.IPOST3D(3) == 1) DKTOPT_OUTPUT_TO_GID_POSTPROCESS_STRAINS(time);
  if (shl.IPOST3D(4) == 1) DKTOPT_OUTPUT_TO_GID_POSTPROCESS_PASTIC_STRAIN(time);
  // The flag number is also the variable's word in the database-2 record and its position in
  // kInte.
  for (int k = 1; k <= 17; ++k)
    if (shl.IIFLAG(k) == 1) DKTOPT_OUTPUT_TO_GID_POSTPROCESS_INTERNAL_VARS(k, time);
}

void DKTOPT_OUTPUT_TO_GID_POSTPROCESS_DISPLACEMENTS(double TIME) {
  nodalBlock("Displ//Displacements", {"DX", "DY", "DZ"}, TIME,
             [](int i, int k) { return shl.TDISP(kDofn * (i - 1) + k, 1); });
  // Rotations follow the three displacements: Tx of node 2 is entry 6 + 3 + 1 = 10.
  nodalBlock("Displ//Rotations", {"Tx", "Ty", "Tz"}, TIME,
             [](int i, int k) { return shl.TDISP(kDofn * (i - 1) + 3 + k, 1); });
}

// Takes a 1-based freedom number. Equation number 0 marks a held freedom, judged by the
// corotational numbering when there is one; free freedoms report 0 rather than their J_LHS value.
double shellReaction(long d) {
  const bool held = ctl->LARGE == 2 && shl.IPERM_CO.allocated() ? shl.IPERM_CO(d) == 0 : shl.IPERM(d) == 0;
  return held ? shl.J_LHS(d) : 0.0;
}

void DKTOPT_OUTPUT_TO_GID_POSTPROCESS_REACTIONS(double TIME) {
  // The inner function keeps its own copy of off, which it needs because the outer parameter is
  // gone when nodalBlock calls it. Offset 0 selects forces, 3 moments.
  auto reaction = [](int off) {
    return [off](int i, int k) { return shellReaction(kDofn * (i - 1) + off + k); };
  };
  nodalBlock("Reactions//Forces", {"Px", "Py", "Pz"}, TIME, reaction(0));
  nodalBlock("Reactions//Momentus", {"Mx", "My", "Mz"}, TIME, reaction(3));
}

void DKTOPT_OUTPUT_TO_GID_POSTPROCESS_REACTIONS_CR(double TIME) {
  auto reaction = [](int off) {
    return [off](int i, int k) {
      const long d = kDofn * (i - 1) + off + k;
      // Picks the freedoms held in the corotational numbering but still carrying an equation in
      // IPERM; all others report 0.
      return shl.IPERM_CO(d) == 0 && shl.IPERM(d) != 0 ? shl.J_DRHS_ACC(d) : 0.0;
    };
  };
  nodalBlock("Reactions_due_Displ//Forces", {"Px", "Py", "Pz"}, TIME, reaction(0));
  nodalBlock("Reactions_due_Displ//Momentus", {"Mx", "My", "Mz"}, TIME, reaction(3));
}

// Needs COORD_REFERENCE, which is allocated only for LARGE = 2. Both blocks use the same corner
// coordinates and differ only in the rule that builds the frame.
void DKTOPT_OUTPUT_TO_GID_POSTPROCESS_ELEMENT_BASES(double TIME) {
  for (int block = 1; block <= 2; ++block) {
    header(block == 1 ? "Local Axes//L-AxesXZ_Plane" : "Local Axes//L-AxesXto12Node", GID_LOCALAXES,
           GID_ONGAUSSPOINTS, kShellGauss, TIME, {"A1-Local Axes", "A2-Local Axes", "A3-Local Axes"});
    for (int e = 1; e <= ctl->NELEM; ++e) {
      ShMat3 X, B;
      ShVec3 A;
      for (int j = 1; j <= 3; ++j)
        for (int c = 1; c <= 3; ++c) X(j, c) = shl.COORD_REFERENCE(c, shl.VBAS5SH(e).ENOD(j));
      if (block == 1)
        EVALELEMENTBASEXZINTERSECTION(X, B);
      else
        EVALELEMENTBASEXPOINTINGTO12SIDE(X, B);
      EULERANGLE(B, A, 1);
      gid::writeLocalAxes(shlOut.GIDRES, e, A(1), A(2), A(3));
    }
    gid::endResult(shlOut.GIDRES);
  }
}

void DKTOPT_OUTPUT_TO_GID_POSTPROCESS_STRESSES(double TIME) {
  // Generalized stresses fill words 9 to 16 of the element record, after the eight strain words.
  elementBlocks({"Element_Results//Gen_Stresses//Membrane", "Element_Results//Gen_Stresses//Bending",
                 "Element_Results//Gen_Stresses//Shear"},
                {{{"Nxx", "Nyy", "Nxy"}, {"Mxx", "Myy", "Mxy"}, {"Qx", "Qy", ""}}}, 9, TIME);
  if (shl.NOUTP(3) != 1) return;
  // Stresses start at word 2 in both record layouts: normal components in words 2 to 4, shear in 5
  // to 7.
  const int p = shl.IPOS_BAS1MS[2];
  layerVectors(1, {"Sxx", "Syy", "Szz"}, p, TIME);
  layerVectors(2, {"Txy", "Txz", "Tyz"}, p + 3, TIME);
}

void DKTOPT_OUTPUT_TO_GID_POSTPROCESS_STRAINS(double TIME) {
  elementBlocks({"Element_Results//Gen_Strain//Membrane", "Element_Results//Gen_Strain//Bending",
                 "Element_Results//Gen_Strain//Shear"},
                {{{"Exx", "Eyy", "Exy"}, {"Txx", "Tyy", "Txy"}, {"gx", "gy", ""}}}, 1, TIME);
  if (shl.NOUTP(3) != 1) return;
  // Start 8 holds for both layouts, since without plastic strains blocks 3 and 4 share it, and the
  // strains are then words 8 to 13.
  const int p = shl.IPOS_BAS1MS[3];
  layerVectors(3, {"Exx", "Eyy", "Ezz"}, p, TIME);
  layerVectors(4, {"Gxy", "Gxz", "Gyz"}, p + 3, TIME);
}

// Corotational runs keep no plastic strains (their record ends with the
// strains) and no second database: nothing is written for them.
void DKTOPT_OUTPUT_TO_GID_POSTPROCESS_PASTIC_STRAIN(double TIME) {
  if (ctl->LARGE != 0) return;
  // Block 4 starts at word 14 here, so the two vectors cover words 14 to 19, the end of the
  // 19-word record.
  const int p = shl.IPOS_BAS1MS[4];
  layerVectors(5, {"Epxx", "Epyy", "Epzz"}, p, TIME);
  layerVectors(6, {"Epxy", "Epxz", "Epyz"}, p + 3, TIME);
}

namespace {
// The order is tied to the words of the database-2 record: name K labels word K, so moving an
// entry would mislabel results.
constexpr std::array<std::string_view, 17> kInte = {"CAPAP", "ANGFI", "ANGSI", "PREYS", "HARDS", "DEGMA",
                                                    "GAMMA", "TAUMA", "EUNLD", "KAPAD", "RRESI", "RESFA",
                                                    "ST___", "FB_01", "FB_02", "FB_03", "IV_17"};
}  // namespace

void DKTOPT_OUTPUT_TO_GID_POSTPROCESS_INTERNAL_VARS(int K, double TIME) {
  // The range test protects the kInte lookup, and the allocation test covers a call before the
  // second database exists.
  if (ctl->LARGE != 0 || K < 1 || K > 17 || !shl.J_BAS2MS.allocated()) return;
  const std::string_view inte = kInte[static_cast<std::size_t>(K - 1)];
  layerBlocks(7, "D_Base2", GID_SCALAR, {inte}, "Int_Var//" + std::string(inte), TIME, [&](int e, int off) {
    gid::writeScalar(shlOut.GIDRES, e, off < 0 ? 0.0 : shl.J_BAS2MS(off + K, 1));
  });
}

void DKTOPT_OUTPUT_TO_GID_DAMAGE_ON_ELEMENT(double TIME) {
  if (!shl.J_BAS2MS.allocated()) return;
  // The range table is written at increment 1 only. Its two ranges leave a gap between 0.5 and
  // 0.51 that the values 0 and 1 never reach.
  if (ctl->IINCS == 1) {
    GID_FBEGINRANGETABLE(shlOut.GIDRES, "Damage On Elements");
    GID_FWRITERANGE(shlOut.GIDRES, -0.5, 0.5, "Sin Danyo");
    GID_FWRITERANGE(shlOut.GIDRES, 0.51, 1.5, "Danyado");
    gid::endRangeTable(shlOut.GIDRES);
  }
  header("Element_Results//ElemDamage", GID_SCALAR, GID_ONGAUSSPOINTS, kShellGauss, TIME,
         {"DamageOnElement"});
  for (int e = 1; e <= ctl->NELEM; ++e) {
    // One damaged point in any layer is enough to mark the whole element; nothing sets the value
    // back to 0.
    double value = 0.0;
    const int c = shl.VBAS5SH(e).IMATC;
    for (int k = 1; k <= shl.NULAY(c); ++k) {
      const int j = shl.I_LAY(c) + k;
      const int nmat = shl.I_MATS(j + 1) - shl.I_MATS(j);
      for (int m = 1; m <= nmat; ++m) {
        // I_BAS1L gives the slot of layer k and I_BAS1MS the points before it, so r counts from 0.
        // With 4 points before the slot, m = 2 gives r = 5 and word 53 * 5 + 9 = 274.
        const long r = shl.I_BAS1MS(shl.I_BAS1L(e) + k) + m - 1;
        // Word 9 is cut towards zero, so any value strictly between -1 and 1 counts as 0 and marks
        // damage.
        if (static_cast<long>(std::trunc(shl.J_BAS2MS(kShellRec2 * r + 9, 1))) == 0) value = 1.0;
      }
    }
    gid::writeScalar(shlOut.GIDRES, e, value);
  }
  gid::endResult(shlOut.GIDRES);
}

}  // namespace zelk
