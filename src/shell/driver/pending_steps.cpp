// Steps of the shell subsystems that are not written yet: each ends the run
// saying which step is missing.
#include <string>

#include "shell/driver/shell_steps.h"
#include "shell/model/shell_input.h"

namespace zelk {

namespace {
// Since this does not return, a step that calls it leaves its reference and array arguments
// unwritten, and its caller never resumes with unset results.
[[noreturn]] void missing(const char* name) {
  shellRunEnd(">>>> SHELL STEP NOT AVAILABLE", 0, 0, std::string("shell step not available yet: ") + name);
}
// One pair of arrays for the whole process, reached through the two accessors below. Nothing here
// sizes them, so they stay as default-constructed until a user of the accessors allocates them.
rt::Array<double> rhsMb, drhsAcc;
}  // namespace

// Returns the array itself, not a copy: what one caller writes or reallocates is what the next
// caller sees.
rt::Array<double>& shellRhsMb() { return rhsMb; }
rt::Array<double>& shellDrhsAcc() { return drhsAcc; }

// This step and the next two have empty bodies, so a caller passes through them with no state
// changed, whereas the steps after them end the run.
void DKTOPT_EVAL_CONSTITUTIVE_TENSORS() {}
void DKTOPTSETSFASESSTRAINS(int) {}
void DKTOPT_GET_TRICKY_MEMBRANE_BENDING_RHS_EFFECT(int) {}
void TSM_MAIN_ASSEMBLE_ELASTIC() { missing("TSM_MAIN_ASSEMBLE_ELASTIC"); }
void TSM_MAIN_ASSEMBLE_TANGENT() { missing("TSM_MAIN_ASSEMBLE_TANGENT"); }
void DKTOPT_EVAL_RESIDUE_SMALL_DEFORMATIONS() { missing("DKTOPT_EVAL_RESIDUE_SMALL_DEFORMATIONS"); }
// The convergence flag is passed by reference and is not set, because the run ends inside the
// call.
void DKTOPT_SEEK_CONVERGENCE(int&) { missing("DKTOPT_SEEK_CONVERGENCE"); }
void DKTOPT_UPDATEREACTIONSDISPLACEMENTS() { missing("DKTOPT_UPDATEREACTIONSDISPLACEMENTS"); }
void DKTOPT_COROTATIONAL_SCHEME_SETSINITIALBASES() { missing("DKTOPT_COROTATIONAL_SCHEME_SETSINITIALBASES"); }
void DKTOPT_COROTATIONAL_SCHEME_ASSEMBLEANDSOLVEPOJECTEDSYSTEM() {
  missing("DKTOPT_COROTATIONAL_SCHEME_ASSEMBLEANDSOLVEPOJECTEDSYSTEM");
}
void DKTOPT_COROTATIONAL_SCHEME_SEEK_CONVERGENCE(int, int&) {
  missing("DKTOPT_COROTATIONAL_SCHEME_SEEK_CONVERGENCE");
}
void DKTOPT_COROTATIONAL_SCHEME_UPDATECURRENTBASES() {
  missing("DKTOPT_COROTATIONAL_SCHEME_UPDATECURRENTBASES");
}
void SWEETOUTPUT_COROTATIONAL_STRAINS() { missing("SWEETOUTPUT_COROTATIONAL_STRAINS"); }
void DKTOPT_COROTATIONAL_SCHEME_UPDATEREFERENCECOORDS() {
  missing("DKTOPT_COROTATIONAL_SCHEME_UPDATEREFERENCECOORDS");
}
// The second matrix, the one not declared const, is left untouched: the run ends before a base
// could be written.
void EVALELEMENTBASEXZINTERSECTION(const double[3][3], double[3][3]) {
  missing("EVALELEMENTBASEXZINTERSECTION");
}
void EVALELEMENTBASEXPOINTINGTO12SIDE(const double[3][3], double[3][3]) {
  missing("EVALELEMENTBASEXPOINTINGTO12SIDE");
}
void EULERANGLE(double[3][3], double[3], int) { missing("EULERANGLE"); }
void DKTOPT_SETS_UP_INITIAL_DATA(const RunRecords&) { missing("DKTOPT_SETS_UP_INITIAL_DATA"); }
void DKTOPT_READ_AND_ALLOCATE_MAIN_DATA() { missing("DKTOPT_READ_AND_ALLOCATE_MAIN_DATA"); }

}  // namespace zelk
