// Allocation of the shell data: element records and tensor databases,
// nodal and process vectors, construction-stage records, state databases.
#include "shell/model/shell_allocate.h"

#include "core/run/control.h"
#include "core/run/memory.h"
#include "runtime/team_ranges.h"
#include "shell/model/shell_input.h"
#include "shell/model/shell_module.h"

namespace zelk {

namespace {

// Blocks are numbered from 1 and entry 0 stays unused. Unlisted entries get the end position, so
// unused blocks have zero length and t[20] - 1 is the record length: the starts 1, 9, 17, 25 with
// end 33 give 32 words. At most 19 starts keep that rule.
void setStarts(std::array<int, 21>& t, std::initializer_list<int> starts, int end) {
  t.fill(0);
  int k = 1;
  for (int s : starts) t[k++] = s;
  for (; k <= 20; ++k) t[k] = end;
}

}  // namespace

// The last offset is the total. Before the offsets exist the count is 0, which shellPointCount
// would then use as its index.
int shellSlotCount() { return shl.I_BAS1L.allocated() ? shl.I_BAS1L(ctl->NELEM + 1) : 0; }
int shellPointCount() {
  const int nls = shellSlotCount();
  return shl.I_BAS1MS.allocated() ? shl.I_BAS1MS(nls + 1) : 0;
}

// Each tensor array has as many rows as its block table's end less one (85 gives 84), so a changed
// table needs the row count changed with it.
void DKTOPTALLOCATEDB_4_5() {
  setStarts(shl.IPOS_VB4_2D, {1, 7, 16, 25, 34, 43, 52, 61, 70, 76}, 85);
  setStarts(shl.IPOS_VB4_3D, {1, 22, 58, 94, 100, 136, 142}, 178);
  setStarts(shl.IPOS_VB4_MC, {1, 10, 19, 28, 37}, 46);
  AMEMRP2(shl.VBAS4_2D, 84, ctl->NMATS, "VBAS4_2D", "DKTOPTAllocateDB_4_5");
  AMEMRP2(shl.VBAS4_3D, 177, ctl->NMATS, "VBAS4_3D", "DKTOPTAllocateDB_4_5");
  AMEMRP2(shl.VBAS4_MC, 45, ctl->NMATC, "VBAS4_MC", "DKTOPTAllocateDB_4_5");
  AMEMDATABASE5(shl.VBAS5SH, ctl->NELEM, ctl->LARGE, "VBAS5sh", "DKTOPTAllocateDB_4_5");
}

void DKTOPTALLOCATEPROCESSVARIABLES() {
  // ND counts six freedoms per node; freedom k of node i is entry 6(i - 1) + k in every vector of
  // this length.
  const long NP = ctl->NPOIN, NE = ctl->NELEM, NM = ctl->NMATS, ND = 6L * NP;
  shl.LNODS.allocate(ctl->NNODM);
  AMEMRP2(shl.COORD, 3, NP + 1, "COORD", "Nodal_Coords");
  AMEMRP2(shl.TDISP, ND, 1, "TDISP", "Total_Displ");
  AMEMRP2(shl.DDISP, ND, 1, "DDISP", "Incremental_Displ");
  AMEMRP1(shl.ASDIS, ND, "ASDIS", "Iterated_Displ");
  AMEMRP1(shl.TDISPLAST, ND, "TDISPLast", "Last_Total_Displ");
  AMEMRP1(shl.J_LHS, ND, "J_LHS", "LeftHandSide");
  AMEMRP1(shl.J_RHS, ND, "J_RHS", "RightHandSide");
  AMEMRP1(shl.J_DELTA_RHS, ND, "J_Delta_RHS", "Delta_RHS");
  AMEMRP1(shl.J_LHSLAST, ND, "J_LHSLast", "Last_LHS");
  AMEMRP1(shl.J_FIXED, ND, "J_FIXED", "Fixed_Values");
  AMEMRP1(shl.J_DELTA_FIXED, ND, "J_Delta_FIXED", "Delta_Fix_Val");
  AMEMRP1(shl.J_RESIDUE, ND, "J_RESIDUE", "Residue");
  AMEMIP1(shl.IPERM, ND, "IPERM", "Perm_Vector");
  // These arrays exist only in corotational runs, so code shared with small deformations must test
  // LARGE or the allocation before reading them.
  if (ctl->LARGE == 2) {
    AMEMRP2(shl.COORD_REFERENCE, 3, NP + 1, "COORD_Reference", "Cor_Coord");
    AMEMRP2(shl.COORD_ITERATED, 3, NP + 1, "COORD_Iterated", "Cor_Coord");
    AMEMRP2(shl.mTs, 27, NE, "mTs", "Cor_Nodal_Bases");
    AMEMRP2(shl.TE0, 9, NE, "TE0", "Cor_Elem_Bases");
    AMEMRP1(shl.TENSORANGLES, NE, "TensorAngles", "TensorAngles");
    AMEMRP2(shl.ISOFIBERCOORD, 2, NE, "IsoFiberCoord", "IsoFiberCoord");
    AMEMIP1(shl.IPERM_CO, ND, "IPERM_Co", "IPERM_Co");
  }
  AMEMRP1(shl.ARSUELEM, NP, "ArSuElem", "ArSuElem");
  // Offsets need one entry beyond the last node to close its range; three entries per element hold
  // one for each corner.
  AMEMIP1(shl.I_AREA, NP + 1, "I_Area", "I_Area");
  AMEMIP1(shl.J_AREA, 3 * NE, "J_Area", "J_Area");
  AMEMRP2(shl.PROPS, kShellPropSlots, NM, "PROPS", "PROPS");
  for (auto* a : {&shl.NCRIT, &shl.NCRIP, &shl.NTINT, &shl.NFLUG, &shl.NHARD, &shl.NMATX}) a->allocate(NM);
  shl.MAEULER.allocate(3, NM);
  shl.MATERIALNAME.allocate(NM);
  shl.EAEULER.allocate(3);
  shl.NULAY.allocate(ctl->NMATC);
  shl.IIFLAG.allocate(17);
  shl.IPOST3D.allocate(4);
  shl.NOUTP.allocate(4);
  AMEMRP2(shl.SMOBEND, 9, NP, "SmoBend", "SmoBend");
  tsm.TANSTIFFMAT.allocate(NE);
  shl.FLAGANI.allocate(2, NM);
  shl.XTEMPS.allocate(20, NM);
  shl.YDATAS.allocate(20, NM);
}

void DKTOPTALLOCATEFASESDATA() {
  const int NF = ctl->NFASE;
  // With a single stage J_FASE stays unallocated.
  if (NF <= 1) return;
  shl.J_FASE.allocate(NF - 1);
  for (int k = 2; k <= NF; ++k) {
    // Record k - 1 serves stage k, and elements of stage 1 enter no record. With stages 1, 3, 2, 3
    // for elements 1 to 4, J_FASE(1) lists element 3 and J_FASE(2) lists 2 and 4.
    ShellFaseRecord& r = shl.J_FASE(k - 1);
    r.IDONE = 0;
    r.NELFASE = 0;
    // The first pass counts so that the arrays can be sized; the second fills them in ascending
    // element order.
    for (int e = 1; e <= ctl->NELEM; ++e)
      if (shl.VBAS5SH(e).IFASE == k) ++r.NELFASE;
    r.ELEMENTS.allocate(r.NELFASE);
    r.STRAIN.allocate(6L * r.NELFASE);
    int n = 0;
    for (int e = 1; e <= ctl->NELEM; ++e)
      if (shl.VBAS5SH(e).IFASE == k) r.ELEMENTS(++n) = e;
  }
  CMEMLOADINGFASES(shl.J_FASE, "J_FASE");
}

void DKTOPTALLOCATEDB_1_2() {
  // Small deformations give starts 1, 2, 8, 14 and 19 words. Otherwise blocks 3 and 4 both start
  // at 8, block 3 is empty and the record has 13 words.
  const int d = ctl->LARGE == 0 ? 6 : 0;
  setStarts(shl.IPOS_BAS1MS, {1, 2, 8, 8 + d}, 14 + d);
  setStarts(shl.IPOS_BAS1EL, {1, 9, 17, 25}, 33);
  const int NE = ctl->NELEM;
  AMEMIP1(shl.I_BAS1L, NE + 1, "I_Bas1L", "Layers_by_Element");
  // Running sum of layers, relying on a first offset of 0: elements with 2 and 3 layers give 0, 2,
  // 5. Layer l of element e is slot I_BAS1L(e) + l.
  for (int e = 1; e <= NE; ++e) shl.I_BAS1L(e + 1) = shl.I_BAS1L(e) + shl.NULAY(shl.VBAS5SH(e).IMATC);
  const int NLS = shl.I_BAS1L(NE + 1);
  AMEMIP1(shl.I_BAS1MS, NLS + 1, "I_Bas1Ms", "Simple_Materials_By_Element");
  int s = 1;
  for (int e = 1; e <= NE; ++e) {
    const int c = shl.VBAS5SH(e).IMATC;
    for (int l = 1; l <= shl.NULAY(c); ++l) {
      const int L = shl.I_LAY(c) + l;
      // Slots advance in the same element and layer order as I_BAS1L, so both tables agree. Layers
      // with 1 and 2 materials give point offsets 0, 1, 3.
      shl.I_BAS1MS(s + 1) = shl.I_BAS1MS(s) + shl.I_MATS(L + 1) - shl.I_MATS(L);
      ++s;
    }
  }
  shl.LREC_BAS2MS = kShellRec2;
  const long NMP = shl.I_BAS1MS(NLS + 1);
  AMEMRP1(shl.J_BAS1EL, static_cast<long>(NE) * (shl.IPOS_BAS1EL[20] - 1), "J_Bas1El",
          "Base1_Elements________");
  // The element loops write these record by record on their threads.
  rt::touchOnTeam(shl.J_BAS1EL);
  // Corotational runs keep one state column and no second database, so they leave before the
  // starting values are set.
  if (ctl->LARGE != 0) {
    AMEMRP2(shl.J_BAS1MS, (shl.IPOS_BAS1MS[20] - 1) * NMP, 1, "J_Bas1Ms", "Base1_Simple_Materials");
    rt::touchOnTeam(shl.J_BAS1MS);
    return;
  }
  AMEMRP2(shl.J_BAS1MS, (shl.IPOS_BAS1MS[20] - 1) * NMP, 2, "J_Bas1Ms", "Base1_Simple_Materials");
  AMEMRP2(shl.J_BAS2MS, shl.LREC_BAS2MS * NMP, 2, "J_Bas2Ms", "Base2_Simple_Materials");
  rt::touchOnTeam(shl.J_BAS1MS);
  rt::touchOnTeam(shl.J_BAS2MS);
  // Comes last because the starting values need the database and its offsets in place.
  DKTOPTSETSDB_2_INITIALDATA();
}

}  // namespace zelk
