// Module MODULE_SHELLS: the model and the analysis state of the shell
// program (problem type "SHELL"), and the tangent records beside it
// (MODULE_SHELLS_TANGENT_STIFFNESS_MATRIX).
//
// The shell keeps its own copies of the arrays that the other programs hold
// in `mdl` (COORD, TDISP, DDISP, ASDIS, IPERM, PROPS, the material codes,
// the composite input tables): their shapes differ (PROPS has the property
// index first here), and no shell routine reads `mdl`.
//
// Sizes and run values are the shared control variables (`ctl`): NPOIN,
// NELEM, NMATS, NMATC, NFASE, NNODM, MLAYR, LARGE (0 small deformations,
// 2 corotational), LURES. The shell also uses these of them:
//   ISTAGE  phase counter (1..NFASES while reading, the phase in hand later)
//   ILAST   NFASES, the number of load phases
//   ILCON   value 1 of the last phase's control line (LOADSW)
//   IDINA, ITIMS, ITHPL, ITHGN, ITHFC, TEMPST  control values 7..12, fixed
//           to a static analysis once the phase part is read
//   POST_SW GiD-format switch ("true " when the echo code is 2)
//   IELEM, IMATC, KGPNT  element, composite and integration point in hand
//
// All arrays are 1-based. The model arrays and databases are shared by the
// threads of an element loop, each element writing only its own records;
// the per-element work of the numerical tangent is per thread (`tsmBuf`).
#pragma once

#include <array>
#include <string>

#include "runtime/array.h"

namespace zelk {

// Fixed sizes of the flat three-node shell triangle.
inline constexpr int kShellNodes = 3;   // nodes per element
inline constexpr int kShellDofn = 6;    // degrees of freedom per node
inline constexpr int kShellEvab = 18;   // degrees of freedom per element
inline constexpr int kShellTitle = 72;  // phase title
inline constexpr int kShellMatName = 125;
inline constexpr int kShellLayKind = 4;   // J_TYLAY
inline constexpr int kShellIncCols = 36;  // columns of an increment line
inline constexpr int kShellPropSlots = 100;
inline constexpr int kShellRec1 = 65;   // database-1 record of the library
inline constexpr int kShellRec2 = 53;   // database-2 record (LREC_BAS2MS)
inline constexpr int kShellRec4 = 213;  // constitutive-tensor record

// Small fixed 1-based vector and column-major matrix for the element
// records and the element routines: no heap, copied with the record.
template <int N>
struct ShVec {
  std::array<double, N> v{};
  double& operator()(int i) { return v[i - 1]; }
  double operator()(int i) const { return v[i - 1]; }
};
template <int R, int C>
struct ShMat {
  std::array<double, R * C> a{};
  double& operator()(int i, int j) { return a[(i - 1) + R * (j - 1)]; }
  double operator()(int i, int j) const { return a[(i - 1) + R * (j - 1)]; }
};
using ShMat3 = ShMat<3, 3>;

// Element record of VBAS5SH.
struct ShellElementRecord {
  double EAREA = 0.0;          // area in the element's own frame (signed as read frames give it)
  double FRACL = 0.0;          // characteristic length of the element record
  ShVec<3> EANGLES;            // Euler angles of the element frame, radians
  ShMat3 EBLOCK;               // height of the mid-surface above the bottom face, each component
  int IMATC = 0;               // composite 1..NMATC
  int NTYPE = 0;               // element type code
  int IFASE = 0;               // construction stage at which the element becomes active
  int NNODE = 0;               // number of nodes (3)
  int NGAUS = 0;               // integration-point code
  int NINTE = 0;               // integration-rule code
  std::array<int, 3> ENODv{};  // node numbers, reached through ENOD(a)
  rt::Array<double> BFACT;     // (6, 3), small deformations only
  int& ENOD(int a) { return ENODv[a - 1]; }
  int ENOD(int a) const { return ENODv[a - 1]; }
};

// Construction-stage record J_FASE(k), for stage k+1.
struct ShellFaseRecord {
  int IDONE = 0;
  int NELFASE = 0;
  rt::Array<int> ELEMENTS;   // (NELFASE), ascending
  rt::Array<double> STRAIN;  // (6 * NELFASE)
};

// MATERIALNAME(m): length and text of a material name.
struct ShellMaterialName {
  int LEN = 0;
  std::string TEXT = std::string(kShellMatName, ' ');
};

// Composite group STRUCMATC(g): composites with one layer count.
struct ShellStrucMatc {
  int NU_CMAT = 0;
  int NU_LAY = 0;
  rt::Array<int> ID_CMAT;  // (NU_CMAT) composites, ascending
  rt::Array<int> EL_NLAY;  // (NU_LAY + 1) first indices into ID_ELEM per layer position
  rt::Array<int> ID_ELEM;  // simple materials per layer position, ascending
};

// Load-phase record BC_DATA(p).
struct ShellPhaseRecord {
  std::string TITLE = std::string(kShellTitle, ' ');
  int NINCR = 0;                    // increments of the phase
  int LOADSW = 0;                   // control value 1, kept
  int ISTAGE = 0;                   // construction stage of the phase
  int NLINES = 0;                   // increment lines
  rt::Array<double> J_RHS;          // (6 NPOIN) loads of the phase
  rt::Array<double> J_FIXED;        // (6 NPOIN) prescribed values
  rt::Array<double> INCREMENTDATA;  // (36, NLINES)
  rt::Array<int> IPERM;             // (6 NPOIN) equation numbers
  rt::Array<int> IPERM_CO;          // (6 NPOIN) corotational numbering, LARGE = 2 only
};

// Tangent record TANSTIFFMAT(e): flag 1 once the element is damaged, then
// CTG (6, 6) holds its last numerical generalized tangent.
struct ShellTangentRecord {
  int FLAG = 0;
  rt::Array<double> CTG;
};

// Laminate layer record of CDMANX (the tensors' work records).
struct ShellLaminateLayer {
  int NLAYERS = 0;
  double THICKNESS = 0.0;
  double ZMIDPLANE = 0.0;    // from the geometric mid-surface
  double ZFROMBOTTOM = 0.0;  // from the bottom face
  double MEMBRANE[9] = {};   // t C, column-major
};

struct ModuleShells {
  // --- element records and tensor databases ---
  rt::Array<ShellElementRecord> VBAS5SH;  // (NELEM)
  rt::Array<double> VBAS4_2D;             // (84, NMATS)
  rt::Array<double> VBAS4_3D;             // (177, NMATS)
  rt::Array<double> VBAS4_MC;             // (45, NMATC)
  std::array<int, 21> IPOS_VB4_2D{};      // [1..20] block starts
  std::array<int, 21> IPOS_VB4_3D{};
  std::array<int, 21> IPOS_VB4_MC{};

  // --- state databases ---
  rt::Array<int> I_BAS1L;             // (NELEM + 1) slot offsets
  rt::Array<int> I_BAS1MS;            // (NLS + 1) point offsets
  rt::Array<double> J_BAS1EL;         // (32 NELEM)
  rt::Array<double> J_BAS1MS;         // (19 NMP, 2) or (13 NMP, 1) corotational
  rt::Array<double> J_BAS2MS;         // (53 NMP, 2), small deformations only
  std::array<int, 21> IPOS_BAS1EL{};  // [1..20]
  std::array<int, 21> IPOS_BAS1MS{};  // [1..20]
  int LREC_BAS2MS = 0;

  // --- construction stages ---
  rt::Array<ShellFaseRecord> J_FASE;  // (NFASE - 1)

  // --- nodal and process vectors ---
  rt::Array<double> COORD;         // (3, NPOIN + 1)
  rt::Array<double> TDISP, DDISP;  // (6 NPOIN, 1)
  rt::Array<double> ASDIS, TDISPLAST;
  rt::Array<double> J_LHS, J_RHS, J_DELTA_RHS, J_LHSLAST;
  rt::Array<double> J_FIXED, J_DELTA_FIXED, J_RESIDUE;  // (6 NPOIN)
  rt::Array<int> IPERM;                                 // (6 NPOIN)
  rt::Array<double> ARSUELEM;                           // (NPOIN)
  rt::Array<int> I_AREA;                                // (NPOIN + 1)
  rt::Array<int> J_AREA;                                // (3 NELEM)
  rt::Array<double> PROPS;                              // (100, NMATS)
  rt::Array<double> SMOBEND;                            // (9, NPOIN)

  // --- corotational arrays (LARGE = 2) ---
  rt::Array<double> COORD_REFERENCE, COORD_ITERATED;  // (3, NPOIN + 1)
  rt::Array<double> mTs;                              // (27, NELEM)
  rt::Array<double> TE0;                              // (9, NELEM)
  rt::Array<double> TENSORANGLES;                     // (NELEM), degrees
  rt::Array<double> ISOFIBERCOORD;                    // (2, NELEM)
  rt::Array<int> IPERM_CO;                            // (6 NPOIN)

  // --- material arrays and reading buffers ---
  rt::Array<int> LNODS;                                     // (NNODM)
  rt::Array<int> NCRIT, NCRIP, NTINT, NFLUG, NHARD, NMATX;  // (NMATS)
  rt::Array<double> MAEULER;                                // (3, NMATS)
  rt::Array<ShellMaterialName> MATERIALNAME;                // (NMATS)
  rt::Array<double> EAEULER;                                // (3)
  rt::Array<int> NULAY;                                     // (NMATC)
  rt::Array<int> IIFLAG;                                    // (17)
  rt::Array<int> IPOST3D, NOUTP;                            // (4)
  rt::Array<int> FLAGANI;                                   // (2, NMATS)
  rt::Array<double> XTEMPS, YDATAS;                         // (20, NMATS)
  rt::Array<double> XEPS, YSIG;  // (NMATS, points): tabulated curves, from the first material that has one

  // --- composite input tables, between the two composite calls only ---
  rt::Array<std::string> TYLAY;  // (NMATC, MLAYR), 64 characters
  rt::Array<double> PVLAY;       // (NMATC, MLAYR)
  rt::Array<double> THLAY;       // (NMATC, MLAYR + 1)
  rt::Array<double> LAEULER;     // (NMATC, MLAYR, 3)
  rt::Array<int> NUCOMF;         // (NMATC, MLAYR)
  rt::Array<int> LCPRO;          // (NMATC, MLAYR, NMATS)
  rt::Array<double> PARTV;       // (NMATC, MLAYR, NMATS)
  rt::Array<int> SPDFLAG;        // (NMATC, MLAYR, 6)
  rt::Array<double> FIBUCK;      // (NMATC, MLAYR, 6)

  // --- composite tables by layer and entry ---
  rt::Array<int> I_LAY;                         // (NMATC + 1) layer offsets
  rt::Array<double> J_THTOT;                    // (NMATC)
  rt::Array<std::string> J_TYLAY;               // (layers), 4 characters
  rt::Array<int> I_MATS;                        // (layers + 1) entry offsets
  rt::Array<int> J_MATS;                        // (entries)
  rt::Array<double> J_PARTV;                    // (entries)
  rt::Array<double> J_PVLAY, J_THLAY, J_ZHLAY;  // (layers)
  rt::Array<double> J_LAEULER;                  // (3, layers), degrees
  rt::Array<int> J_SPDFLAG;                     // (6, layers)
  rt::Array<int> J_FIBUCK;                      // (6, layers), zero
  int NSTRUCMATC = 0;
  rt::Array<ShellStrucMatc> STRUCMATC;  // (NSTRUCMATC)
  rt::Array<int> EL_STRUCCOMP;          // (NELEM)

  // --- load phases ---
  rt::Array<ShellPhaseRecord> BC_DATA;  // (NFASES)
  // The phases being read; moved into BC_DATA once all are in, so that a
  // phase count that the file does not hold sizes nothing.
  std::vector<ShellPhaseRecord> phasesRead;
  // The six words of the graphs-to-plot block and their lines, for the
  // message of a phase count that does not read.
  std::string graphWords;

  // --- run switches ---
  bool MATLAB_ON = false;
  std::string matlabControlName;  // the Matlab control file of the run
  int ITANG_MODE = 0;
  int ISTAGE_ACT = 0;  // construction stage of the phase in hand (IFASE <= it: active)

  // --- mechanics: tensors, residual and corotational road ---
  rt::Array<ShellLaminateLayer> CDMANX;  // (largest NULAY)
  rt::Array<double> J_REACTION;          // (6 NPOIN) reactions of the corotational road's last iteration
  rt::Array<double> J_DRHS, J_DRHS_ACC;  // (6 NPOIN) corotational prescribed-motion reactions
  rt::Array<double> J_TOTAL_RHS;         // (6 NPOIN) corotational: load applied so far
  rt::Array<double> COROT_REFCOORD;      // (3, 3, NELEM) corotational reference of each element
  double COROT_NREF = 0.0;               // norm of the first correction of the increment
  double LOADNORM_MAX = 0.0;             // largest load-and-reaction norm of the run so far
  // State of the upper through-thickness point of every layer (the lower
  // point keeps J_BAS1MS and J_BAS2MS): same shapes, allocated on first use.
  rt::Array<double> J_BAS1MS_P2, J_BAS2MS_P2;

  void reset() { *this = ModuleShells{}; }
};

inline ModuleShells shl;

// The database-1 record (kShellRec1 words, shell order, before the library's
// reordering) of material record P (from 0) in state `state` of BAS1, the
// lower points' J_BAS1MS or the upper points' companion.
inline void shellDatabase1Record(const rt::Array<double>& BAS1, long P, int state, double* rec) {
  const long R1 = shl.IPOS_BAS1MS[20] - 1;
  auto at = [&](int block, int j) { return BAS1(R1 * P + shl.IPOS_BAS1MS[block] + j - 1, state); };
  for (int i = 0; i < kShellRec1; ++i) rec[i] = 0.0;
  for (int j = 1; j <= 6; ++j) {
    rec[j - 1] = at(2, j);
    if (shl.IPOS_BAS1MS[4] > shl.IPOS_BAS1MS[3]) rec[6 + j - 1] = at(3, j);
    rec[12 + j - 1] = at(4, j);
  }
  rec[18] = at(1, 1);
}

// MODULE_SHELLS_TANGENT_STIFFNESS_MATRIX: the tangent records are shared
// (each element writes its own).
struct ModuleShellsTangent {
  rt::Array<ShellTangentRecord> TANSTIFFMAT;  // (NELEM)
  void reset() { *this = ModuleShellsTangent{}; }
};
inline ModuleShellsTangent tsm;

// The numerical tangent's layer buffers: one set per thread, allocated on
// first use and sized for the largest layer of the model.
struct ShellTangentBuffers {
  rt::Array<double> TSM_VB1;  // (65, 2, NSLOT, NLAYMAX)
  rt::Array<double> TSM_VB2;  // (53, 2, NSLOT, NLAYMAX)
  rt::Array<double> TSM_VB4;  // (213, NSLOT, NLAYMAX)
  void reset() { *this = ShellTangentBuffers{}; }
};
inline ShellTangentBuffers mainTsmBuffers;
inline thread_local ShellTangentBuffers* tsmBuf = &mainTsmBuffers;

// Resets every shell structure of this module (tests, a second run).
void resetShellModule();

}  // namespace zelk
