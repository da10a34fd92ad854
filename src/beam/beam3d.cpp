// The beam analysis driver: start records, section data and model, then
// load cases, increments and equilibrium iterations.
#include "beam/beam3d.h"

#include <string>

#include "beam/driver/driver_b3d.h"
#include "beam/driver/point_table_b3d.h"
#include "beam/driver/residual_b3d.h"
#include "beam/dynamics/dynamics_b3d.h"
#include "beam/input/input_b3d.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "beam/section/section_b3d.h"
#include "core/analysis/iteration_step.h"
#include "core/run/control.h"
#include "core/run/file_set.h"
#include "core/run/free_read.h"
#include "core/run/model_arrays.h"
#include "core/run/run_clock.h"
#include "core/run/runend.h"
#include "runtime/phase_clock.h"
#include "runtime/stop.h"
#include "solvers/family/solvers.h"

namespace zelk {

namespace {

// Runs a beam analysis from its start records to the last increment of the last load case. BEAM3D
// prepares the model and solver hooks, then loops over load cases and increments; for each
// increment iterationsB3D repeats the routines of kBeamIteration until ICONV is 0, and
// convergedIncrementB3D closes it. The routines share their state through ctl, whose counters
// ISTAGE, IINCS and IITER serve directly as the loop variables. Phase scopes around the calls
// charge their time to assembly, forces or output.
void EQFOR0_SEL() {
  const phase::Scope p(phase::forces);
  timed([] {
    if (ctl->LARGE == 0) EQFOR0_B3D();
    if (ctl->LARGE == 1) EQFOR0L_B3D();
  });
}
// Follows the same LARGE switch as EQFOR0_SEL, so both force steps of an iteration use the same
// family of routines; a value other than 0 or 1 runs neither.
void EQFOR1_SEL() {
  const phase::Scope p(phase::forces);
  timed([] {
    if (ctl->LARGE == 0) EQFOR1_B3D();
    if (ctl->LARGE == 1) EQFOR1L_B3D();
  });
}

// The beam program's routines of an equilibrium iteration, each charged to
// its phase. The solution starts as assembly; the element hook turns it to
// factorisation once the last element is in (the frontal solver eliminates
// as it assembles: its elimination stays in the assembly).
constexpr IterationRoutines kBeamIteration{ALGOR_B3D,
                                           EQFOR0_SEL,
                                           [](int k) {
                                             const phase::Scope p(phase::assembly);
                                             SOLVER_B3D(k);
                                           },
                                           [] {
                                             // ARCLE_B3D makes a solution of its own through
                                             // SOLVER_B3D(2), so it too starts in the assembly
                                             // phase.
                                             const phase::Scope p(phase::assembly);
                                             ARCLE_B3D();
                                           },
                                           [](int k) {
                                             const phase::Scope p(phase::forces);
                                             UPDAT_B3D(k);
                                           },
                                           [] {
                                             const phase::Scope p(phase::forces);
                                             RESIDU_B3D();
                                           },
                                           EQFOR1_SEL,
                                           [] {
                                             const phase::Scope p(phase::forces);
                                             CONVER2_B3D();
                                           },
                                           [] {
                                             const phase::Scope p(phase::forces);
                                             FINISH_B3D();
                                           },
                                           [](int k) {
                                             const phase::Scope p(phase::output);
                                             OUTPUT_B3D(k);
                                           }};

}  // namespace

void convergedIncrementB3D() {
  const phase::Scope p(phase::output);
  // FINISH_B3D also belongs to the iteration table, where it counts as forces; here the whole
  // closing sequence is charged to output.
  closeConvergedIncrement({FINISH_B3D, MENERG_B3D, DAMAGE_B3D, OUTPUT_B3D, POSPRO_B3D});
}

void iterationsB3D() {
  ControlVars& c = *ctl;
  // Start huge, so that nothing left by the previous increment can look like convergence.
  c.RATIO = c.REMAX = 9.999e98;
  c.IITER = 1;
  // The loop below tests no limit and would run one iteration even for MITER = 0, so such a card
  // is refused before it.
  if (c.MITER <= 0)
    stopB3D(" >>>> LIMITE DE ITERACIONES NO POSITIVO", c.IINCS, c.MITER,
            "zelk: the increment card of increment " + std::to_string(c.IINCS) + " of load case " +
                std::to_string(c.ISTAGE) + " allows " + std::to_string(c.MITER) +
                " iterations; it must allow at least one");
  // Clears the 0 left by the previous increment; the loop leaves only when an iteration sets it to
  // 0 again.
  c.ICONV = 1;
  for (c.IITER = 1;; ++c.IITER) {
    ++phase::times.iterations;
    equilibriumIteration(kBeamIteration);
    // Leaving before the increment keeps IITER at the converging iteration: if the fourth
    // converges, the closing routines see 4.
    if (c.ICONV == 0) break;
  }
}

void BEAM3D(RunRecords& R) {
  ControlVars& c = *ctl;
  int neltot = 0;
  phase::times.start();
  BEGINS_B3D(R, neltot);
  checkSolverCodeB3D();
  c.MSTRE = 6;
  // Only a new run reads the geometry and clears the tables. Otherwise the starting stage and
  // increment are those already in ctl.
  if (c.IPASS == 1) {
    MAKINA("Write_time_file");
    INICIAL(3);
    c.NREPT = 0;
    c.IINCS = c.INCR1;
    timed([] { GEOSECY(); });
    ZERO_B3D();
  }
  ALLOCAUNO();
  connectSolversB3D();
  // NSOLV 1 goes without the renumbering here and without the two permutation steps in the
  // increment loop.
  if (c.NSOLV != 1) timed([] { RENUMN_B3D(); });
  if (c.IPASS == 1) {
    FreeRead rd(1, "last load case record");
    c.ILAST = rd.integer();
    // With a count below 1, a load case loop starting at 1 would do nothing and the run would end
    // without results.
    if (c.ILAST < 1)
      rt::ioError(1, "the number of load cases is " + std::to_string(c.ILAST) + " (at least 1 expected)");
  }
  c.FACTA = 0.0;
  // From here on IPASS serves as a once-only switch: set to 1 for new and continued runs alike, it
  // lets CALCIN_B3D run in the first load case treated, which turns it to 2.
  c.IPASS = 1;
  for (c.ISTAGE = c.ISTAG1; c.ISTAGE <= c.ILAST; ++c.ISTAGE) {
    // Only the load factor step is cleared for each load case; the total FACTA was zeroed once,
    // before the loop.
    c.DFACT = 0.0;
    LOADPSB3D();
    INPU3_B3D();
    timed([] {
      if (ctl->IPASS == 1) {
        ctl->IPASS = 2;
        CALCIN_B3D();
      }
    });
    for (c.IINCS = c.INCR1; c.IINCS <= c.ILASTI; ++c.IINCS) {
      // Tested as each increment is reached, not ahead: with NINCM = 10 and ILASTI = 12,
      // increments 1 to 10 are computed and the stop comes at 11.
      if (c.IINCS > c.NINCM)
        stopB3D(" >>>> NUMERO DE INCREMENTOS SUPERA EL MAXIMO (NINCM)", c.IINCS, c.NINCM,
                "zelk: load case " + std::to_string(c.ISTAGE) + " asks for increment " +
                    std::to_string(c.IINCS) + " but the header allows " + std::to_string(c.NINCM) +
                    " increments per load case");
      TERMECB3D(1);
      if (c.NSOLV != 1) {
        timed([] {
          // Made at the first increment of a load case and kept for its later ones.
          if (ctl->IINCS == 1) PERMUT_B3D();
        });
        timed([] {
          if (ctl->IINCS == 1) CALC_NBA_B3D();
        });
      }
      ++cb3->NINCR;
      // A return of 1 means that the data file has no card left for this increment.
      if (INCREM_B3D() == 1)
        stopB3D(" >>>> FALTAN TARJETAS DE INCREMENTO EN EL FICHERO DE DATOS", c.IINCS, c.ILASTI,
                "zelk: the data file ends at increment " + std::to_string(c.IINCS) + " of load case " +
                    std::to_string(c.ISTAGE) + ", which has " + std::to_string(c.ILASTI) + " increments");
      iterationsB3D();
      convergedIncrementB3D();
      TERMECB3D(2);
      // Comes last, so that the output of the converged increment is counted in that increment's
      // times.
      phase::times.endIncrement(c.IINCS);
    }
  }
}

}  // namespace zelk
