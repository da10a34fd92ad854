// Result output of the shell program: the GiD mesh and result file, the
// layer results, the smoothed text files and the text files for Matlab.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "post/gid_writer.h"
#include "runtime/array.h"

namespace zelk {

// ---- GiD files ----
struct ShellGidState {
  gid::GiDFile GIDMSH{};              // mesh handle (the result handle in the one-file form)
  gid::GiDFile GIDRES{};              // result handle
  std::array<std::string, 3> NOMBRE;  // mesh, two-file result, one-file result
  void reset() { *this = ShellGidState{}; }
};
inline ShellGidState shlOut;

inline constexpr std::string_view kShellMesh = "TRI3";
inline constexpr std::string_view kShellGauss = "G1T3";

// Base of the GiD and Matlab file names: the data-file path up to its
// file name's first "." (the whole path when the name has none).
std::string shellProblemBase(std::string_view CPROB1);

// The support reaction at global DOF d as the GiD and Matlab files give it:
// the internal force at a DOF the phase restrains, 0 elsewhere. On the
// corotational path a DOF moved by a prescribed value is an unknown of the
// system, but still a support.
double shellReaction(long d);

void DKTOPT_OUTPUT_TO_GID_GEOMETRY(std::string_view CPROB1);
void DKTOPT_OUTPUT_TO_GID_POSTPROCESS(int MODE);
void DKTOPT_OUTPUT_TO_GID_POSTPROCESS_DISPLACEMENTS(double TIME);
void DKTOPT_OUTPUT_TO_GID_POSTPROCESS_REACTIONS(double TIME);
void DKTOPT_OUTPUT_TO_GID_POSTPROCESS_ELEMENT_BASES(double TIME);
void DKTOPT_OUTPUT_TO_GID_POSTPROCESS_REACTIONS_CR(double TIME);
void DKTOPT_OUTPUT_TO_GID_POSTPROCESS_STRESSES(double TIME);
void DKTOPT_OUTPUT_TO_GID_POSTPROCESS_STRAINS(double TIME);
void DKTOPT_OUTPUT_TO_GID_POSTPROCESS_PASTIC_STRAIN(double TIME);
void DKTOPT_OUTPUT_TO_GID_POSTPROCESS_INTERNAL_VARS(int K, double TIME);
// Element damage marks (0 undamaged, 1 damaged) with their range table, on
// the result file of the run (no routine of the run loop calls it).
void DKTOPT_OUTPUT_TO_GID_DAMAGE_ON_ELEMENT(double TIME);

// ---- layer result names and element record maps ----
// "LayerInfo//Composite-gg//Layer-hh//mm-NAME//" and the type segment of
// ITYPE (1..6; 7: none). The whole name is returned, never cut.
std::string shellLayerResultName(int IGROUP, int ILAYER, int IMAT, int ITYPE, std::string_view matName);
void DKTOPT_OUTPUT_TO_GID_POSTPROCESS_GET_LAYER_NAME(int IGROUP, int ILAYER, int IMAT, int ITYPE,
                                                     std::string& NAMELAYS, int& NLEN);
// Two-digit number text: "09", "10", "99"; "**" above 99.
std::string shellTwoDigits(int n);
// SMFLAG(e): words before element e's record of (group, layer, material) in
// "D_Base1" or "D_Base2"; -1 when the element has none.
void DKTOPT_OUTPUT_TO_GID_GET_SMFLAG(int IGROUP, int ILAYER, int IMAT, std::string_view DATA_FAG,
                                     rt::Array<int>& SMFLAG);

// ---- smoothed text files (<base>_Sh.post.msh / .res, channels 101, 102) ----
void SWEETOUTPUT(int MODE);
void SWEETOUTPUT_COROTATIONAL(int MODE, int N);

// ---- Matlab text files ----
struct ShellReactionSet {
  rt::Array<std::string> DOFNAME;  // (NCOMP), 2 characters
  rt::Array<std::string> NAME;     // (NCOMP)
  rt::Array<int> NODES;            // (NNODES)
  rt::Array<int> DOF;              // (NNODES, NCOMP)
  rt::Array<int> UNIT;             // (NCOMP)
  int NSETS = 0, NNODES = 0, NCOMP = 0;
};
struct ShellMatlabModule {
  bool MATLAB_FILE_EXISTS = false;
  int HISTORY_UNIT = 0;
  int NELOUT = 0;
  rt::Array<int> ELEMENT, UNIT;  // (NELOUT)
  rt::Array<std::string> NAME;   // (NELOUT)
  rt::Array<ShellReactionSet> SUMOFNODALREACTIONS;
  std::array<std::string, 6> NAMEVEC{"Px", "Py", "Pz", "Mx", "My", "Mz"};
  void reset() { *this = ShellMatlabModule{}; }
};
inline ShellMatlabModule shlMatlab;

int GET_DIGITS(int N);
void DKTOPT_OUTPUT_TO_MATLAB_SETS_INITIAL_DATA(std::string_view CPROB1);
void DKTOPT_OUTPUT_TO_MATLAB_CYCLE();

// Releases the shell arrays at the end of the run.
void DKTOPT_DEALLOCATE_VARS();

}  // namespace zelk
