// The analysis program of thin shells: set-up, the phases, their increment
// lines and equilibrium iterations on the small-deformation or the
// corotational path, and the outputs after every increment.
#include "shell/dktoptmainfile.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/run/control.h"
#include "core/run/file_set.h"
#include "core/run/run_clock.h"
#include "core/run/run_records.h"
#include "core/run/runend.h"
#include "post/gidpost.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/phase_clock.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "shell/corotational/corotational.h"
#include "shell/driver/shell_driver.h"
#include "shell/driver/shell_steps.h"
#include "shell/element/element_routines.h"
#include "shell/element/element_services.h"
#include "shell/model/shell_input.h"
#include "shell/model/shell_module.h"
#include "shell/output/shell_output.h"
#include "shell/residual/residual.h"
#include "shell/tensors/shell_tensors.h"
#include "solvers/family/solver_common.h"
#include "solvers/family/solver_state.h"

namespace zelk {

namespace {

// The input closes the listing; the run loop's own lines and the run end
// append to it.
void reopenListing() {
  if (rt::isOpen(ctl->LURES)) return;
  const std::string name(rt::rtrim(ctl->FILES[files::LISTING]));
  if (name.empty()) return;
  rt::open(ctl->LURES, name, {rt::Status::Unknown, rt::Form::Formatted, rt::Position::Append});
}

// Iteration history of the increment in hand: the table holds a row for
// every iteration the limit allows.
void sizeRatioVector() {
  const long rows = std::max(ctl->MITER, 1);
  if (!shd.RATIO_VECTOR.allocated() || shd.RATIO_VECTOR.extent(1) < rows) shd.RATIO_VECTOR.allocate(rows, 2);
  shd.RATIO_VECTOR.fill(0.0);
}

void recordIteration() {
  if (ctl->IITER >= 1 && ctl->IITER <= shd.RATIO_VECTOR.extent(1)) {
    shd.RATIO_VECTOR(ctl->IITER, 1) = ctl->RATIO;
    shd.RATIO_VECTOR(ctl->IITER, 2) = ctl->REMAX;
  }
}

void smallDeformationIncrement() {
  while (shd.NCONV == 0 && ctl->IITER <= ctl->MITER) {
    ++phase::times.iterations;
    DKTOPTSOLVERPARDISOASSEMBLEANDSOLVE();
    {
      const phase::Scope p(phase::forces);
      DKTOPT_EVAL_RESIDUE_SMALL_DEFORMATIONS();
      DKTOPT_SEEK_CONVERGENCE(shd.NCONV);
    }
    recordIteration();
    MAKINA("Write_time__CMD");
    ++ctl->IITER;
  }
  DKTOPT_UPDATEREACTIONSDISPLACEMENTS();
}

void corotationalIncrement() {
  DKTOPT_COROTATIONAL_SCHEME_SETSINITIALBASES();
  corotationalIncrementIterations(shd.NCONV, [] {
    recordIteration();
    MAKINA("Write_time__CMD");
  });
  SWEETOUTPUT_COROTATIONAL_STRAINS();
  DKTOPT_COROTATIONAL_SCHEME_UPDATEREFERENCECOORDS();
}

}  // namespace

[[noreturn]] void shellRunEnd(std::string_view text, double v1, double v2, std::string_view why) {
  reopenListing();
  endRunWithErrorBlock(v1, v2, text, why.empty() ? text : why);
}

void DKTOPTMAINFILE(RunRecords& R) {
  phase::times.start();
  shd.reset();
  shlOut.reset();
  shlMatlab.reset();
  // The element loops add their matrices into the phase's sparse system.
  shellServices.assembleElements = shellAssembleElements;
  shellServices.bufferParameters = DKTOPTGET_BUFFER_PARAMETERS;
  // A singular system is reported by node and direction, as the other
  // programs report it.
  slv.shell.nodeDofs = [](int n, int& count, int& last) {
    count = kShellDofn;
    last = kShellDofn * n;
  };
  slv.shell.equationDof = [](int eq) {
    for (long g = 1; g <= static_cast<long>(shl.IPERM.size()); ++g)
      if (shl.IPERM(g) == eq) return static_cast<int>(g);
    return 0;
  };
  slv.shell.runEnd = [](double V1, double V2, std::string_view why) {
    reopenListing();
    writeReasonLine(why);
    shellRunEnd(ctl->STOP_TEXT, V1, V2, why);
  };
  slv.caller = &slv.shell;
  // The numerical tangent of damaged elements runs the residual's own
  // constitutive import and layer integration.
  shellServices.importElement = [] { DKTOPTIMPORTCONSTITUTIVEINFO(2); };
  shellServices.layerStresses = [](int IELEM, int IC, int LAYER, int L, int n, double* VB1, double* VB2,
                                   double* VB4, const ShMat3& T, double Z, double TLAY, double VOLUME,
                                   double GSTRE[6]) {
    shellLayerStresses(IELEM, IC, LAYER, L, n, VB1, VB2, VB4, T.a.data(), Z, TLAY, VOLUME, GSTRE);
  };
  DKTOPT_SETS_UP_INITIAL_DATA(R);
  DKTOPT_READ_AND_ALLOCATE_MAIN_DATA();
  reopenListing();  // the input closed it; increments accepted unconverged are noted there
  DKTOPT_EVAL_CONSTITUTIVE_TENSORS();
  DKTOPT_OUTPUT_TO_GID_GEOMETRY(R.CPROB1);
  DKTOPT_OUTPUT_TO_MATLAB_SETS_INITIAL_DATA(R.CPROB1);
  DKTOPTSOLVERPARDISONEIGHBORNODES();

  const int nphases = ctl->ILAST;
  for (ctl->ISTAGE = 1; ctl->ISTAGE <= nphases; ++ctl->ISTAGE) {
    DKTOPT_SET_INCREMENT_DATA(shd.ILINE, 1);
    DKTOPTSETSFASESSTRAINS(1);
    DKTOPTSOLVERPARDISODEALLOCATESPOSVECTORS();
    DKTOPTSOLVERPARDISOPOSITIONVECTORS();
    while (shd.ILINE <= shl.BC_DATA(ctl->ISTAGE).NLINES) {
      ctl->IITER = 1;
      ++ctl->IINCS;
      shd.NCONV = 0;
      sizeRatioVector();
      if (ctl->LARGE == 0)
        smallDeformationIncrement();
      else
        corotationalIncrement();
      {
        const phase::Scope p(phase::output);
        keepResultFiles();
        DKTOPT_OUTPUT_TO_GID_POSTPROCESS(1);
        DKTOPT_SET_INCREMENT_DATA(shd.ILINE, 2);
        if (shlMatlab.MATLAB_FILE_EXISTS) DKTOPT_OUTPUT_TO_MATLAB_CYCLE();
      }
      phase::times.endIncrement(ctl->IINCS);
    }
  }
  ctl->ISTAGE = std::max(nphases, 0);

  gid::close(shlOut.GIDRES);
  DKTOPT_DEALLOCATE_VARS();
  if (rt::isOpen(ctl->LURES)) rt::close(ctl->LURES);
}

}  // namespace zelk
