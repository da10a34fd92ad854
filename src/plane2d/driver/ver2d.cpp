// The plane-problem driver: start records, model, fresh start or restore,
// then load cases, increments and equilibrium iterations.
#include "plane2d/ver2d.h"

#include <string>

#include "core/analysis/iteration_step.h"
#include "core/run/control.h"
#include "core/run/free_read.h"
#include "core/run/model_arrays.h"
#include "core/run/run_clock.h"
#include "core/run/run_records.h"
#include "core/run/runend.h"
#include "plane2d/driver/checks2d.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/driver/driver2d.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/input/input2d.h"
#include "plane2d/loads/loads2d.h"
#include "plane2d/mixing/mixing2d.h"
#include "plane2d/output/output2d.h"
#include "plane2d/state2d.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "solvers/family/element_in_hand.h"
#include "solvers/family/solvers.h"

namespace zelk {

namespace {

bool restartOption() { return rt::startsWith(ctl->RESTART, "START2"); }

// One converged increment's commit, output, set swap and restart save. The
// set swap comes ahead of the output, which reads nothing it changes (the
// committed fixities equal the current ones since TERMEC_V2D(1)), so that
// the restart file is written while the results are.
void convergedIncrement() {
  if (ctl->NSOLV == 6) STARTENDPARDISO_V2D(0);
  keepLastIncrement2D();
  restart::Save save;
  closeConvergedIncrement({FINISH_V2D, MENERG_V2D, DAMAGE_V2D, OUTPUT_V2D, POSPRO_V2D}, [&save] {
    TERMEC_V2D(2);
    if (ctl->NSTAGC == 1 || ctl->IINCS == ctl->ILASTI) save = beginSave2D();
  });
  if (save) endSave2D(save, ctl->NSTAGC);
}

// The plane program's routines of an equilibrium iteration.
constexpr IterationRoutines kPlaneIteration{ALGOR_V2D,  EQFOR0_V2D, SOLVER_V2D, ARCLE_V2D,  UPDAT_V2D,
                                            RESIDU_V2D, EQFOR1_V2D, CONVER_V2D, FINISH_V2D, OUTPUT_V2D};

// Iterations of one increment; false when the card allows none.
bool iterate() {
  ctl->RATIO = ctl->REMAX = 9.999e98;
  if (ctl->MITER <= 0) return false;
  ctl->ICONV = 1;
  for (ctl->IITER = 1; ctl->IITER <= ctl->MITER; ++ctl->IITER) {
    equilibriumIteration(kPlaneIteration);
    if (ctl->ICONV == 0) return true;
  }
  return false;
}

}  // namespace

void BEGINS_V2D(RunRecords& R, int& ELEMS) {
  copyRunRecords(R);
  c2d.NBASE13 = R.RUNCON(runcon::NBASE13);
  c2d.NCTRL16 = R.CTRL(ctrl::NCTRL16);
  c2d.NCTRL17 = R.CTRL(ctrl::NCTRL17);
  c2d.NCTRL18 = R.CTRL(ctrl::NCTRL18);
  ELEMS = R.CTRL(ctrl::ELEMS);
  c2d.NELTOT = ELEMS;
  c2d.NGMRES4 = R.CTRL(ctrl::IGMRES4);
  ctl->NNODM = R.CTRL(ctrl::NNODM);
  ctl->MDOFN = 3;
  ctl->ICOUP = 1;  // the plane program always runs uncoupled
  ctl->IFRONT = 1;
  ctl->ISAME = 0;
  c2d.IFIELD = 1;
  ctl->TTOTAL = ctl->TSUM2 = 0.0;
  connectSolvers2D();
}

void connectSolvers2D() {
  slv.v2d.nodeDofs = [](int n, int& count, int& last) {
    BASE6O_V2D(n);
    count = c2d.NDFNOD;
    last = c2d.LEQNOD;
  };
  slv.v2d.fetchElement = [](int ie, SolverElement& e) {
    BASE5O_V2D(ie);
    takeElementInHand(e);
  };
  slv.v2d.elementMatrices = [](int ie, SolverElement& e) {
    ELEMENT_MATRICES_V2D(ie);
    takeElementMatricesInHand(e);
    e.active = stageActive2D();
  };
  slv.v2d.inputNode = [](int n) { return mdl.LPNINV(n); };
  // No start-of-assembly hook: the plane element routines count their Gauss
  // points from each element's start, and no table sums over an assembly.
  slv.v2d.runEnd = [](double V1, double V2, std::string_view why) {
    if (why.empty()) RUNEND_V2D(V1, V2);
    writeReasonLine(why);
    endRunWithErrorBlock(V1, V2, ctl->STOP_TEXT, why);
  };
}

void VER2D(RunRecords& R) {
  ctl->MSTRE = 4;
  int elems = 0;
  BEGINS_V2D(R, elems);
  MAKINA("Write_time_file");
  ctl->NREPT = 0;
  ctl->IINCS = ctl->INCR1;
  timed([] { INPUV2D(); });
  ALLOCAUNO_V2D();
  {
    FreeRead rd(1, "last load case record");
    ctl->ILAST = rd.integer();
    if (ctl->ILAST < 1)
      rt::ioError(1, "the number of load cases is " + std::to_string(ctl->ILAST) + " (at least 1 expected)");
  }
  // A resume whose data file ends after the cards its first run read has
  // nothing more to do; a fresh run that ends before its first card has
  // computed nothing.
  const bool resumed = restartOption();
  bool computed = false;
  if (restartOption()) {
    if (rt::feq(ctl->PTYPE, "VIGAS2D") || rt::feq(ctl->PTYPE, "ACOP2D")) CHKCON_V2D();
    int task = 0;
    SAVE_START_V2D(task);
  } else {
    GEOPOST_V2D();
    ZERO_V2D();
    if (ctl->NSOLV != 1) timed([] { RENUMN_V2D(); });
    ctl->FACTA = ctl->FACTM = 0.0;
  }
  for (ctl->ISTAGE = ctl->ISTAG1; ctl->ISTAGE <= ctl->ILAST; ++ctl->ISTAGE) {
    if (!(restartOption() && ctl->IINCS != 1)) {
      ctl->DFACT = 0.0;
      LOADPS_V2D();
      INPU3_V2D(loadCaseTitle2D());
      ctl->IPASS = 1;
      ctl->ICOUP = 1;
    }
    ctl->IINCS = ctl->INCR1;
    ctl->NSTAGC = 1;
    for (; ctl->IINCS <= ctl->ILASTI; ++ctl->IINCS, ++ctl->NSTAGC) {
      // The increments beyond the limit would leave their cards unread, to be
      // taken for the next case's loads.
      if (ctl->IINCS > ctl->NINCM)
        stop2D("Numero de incrementos supera el m\xE1ximo permitido", ctl->NINCM, ctl->IINCS);
      timed([] {
        if (ctl->IPASS == 1) {
          CALCIN_V2D();
          ++ctl->IPASS;
        }
      });
      TERMEC_V2D(1);
      if (ctl->NSOLV != 1 && ctl->IINCS == 1) {
        timed([] { PERMUT_V2D(); });
        if (ctl->NSOLV != 6)
          timed([] {
            CALC_NBA_V2D();
            ALOKA2_V2D(2);
          });
      }
      // The data file ends where a card is due: nothing more can be read,
      // which is the normal end of the analysis.
      if (ctl->IINCS == 1) thermalResidual2D();
      if (INCREM_V2D() == 1) {
        if (!resumed && !computed)
          rt::ioError(1, "end of file where increment card " + std::to_string(ctl->IINCS) + " of load case " +
                             std::to_string(ctl->ISTAGE) +
                             " was expected: the data file ends before its first increment card");
        return;
      }
      if (!iterate()) return;
      convergedIncrement();
      computed = true;
    }
    if (restartOption()) ctl->RESTART.replace(0, 6, "START1");
  }
}

}  // namespace zelk
