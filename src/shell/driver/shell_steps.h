// The steps of the other shell subsystems that the run loop calls, in the
// order of a run, and the run end of the shell program.
#pragma once

#include <string_view>

#include "runtime/array.h"

namespace zelk {

// ---- phase start ----
void DKTOPTSETSFASESSTRAINS(int MODE);
void DKTOPT_GET_TRICKY_MEMBRANE_BENDING_RHS_EFFECT(int IFASE);

// ---- small deformations ----
void TSM_MAIN_ASSEMBLE_ELASTIC();
void TSM_MAIN_ASSEMBLE_TANGENT();
void DKTOPT_EVAL_RESIDUE_SMALL_DEFORMATIONS();
void DKTOPT_SEEK_CONVERGENCE(int& NCONV);
void DKTOPT_UPDATEREACTIONSDISPLACEMENTS();

// ---- corotational ----
void DKTOPT_COROTATIONAL_SCHEME_SETSINITIALBASES();
void DKTOPT_COROTATIONAL_SCHEME_ASSEMBLEANDSOLVEPOJECTEDSYSTEM();
void DKTOPT_COROTATIONAL_SCHEME_SEEK_CONVERGENCE(int IITER, int& NCONV);
void DKTOPT_COROTATIONAL_SCHEME_UPDATECURRENTBASES();
void SWEETOUTPUT_COROTATIONAL_STRAINS();
void DKTOPT_COROTATIONAL_SCHEME_UPDATEREFERENCECOORDS();

// The shell program's run end: the error block and the time summary in the
// listing (reopened when the input closed it), `why` on standard error,
// every file closed, a non-zero exit.
[[noreturn]] void shellRunEnd(std::string_view text, double v1, double v2, std::string_view why = {});

}  // namespace zelk
