// The 3D analysis driver: model, fresh start or restart, then stages,
// increments and equilibrium iterations.
#include "solid3d/driver/ver3d.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "constitutive/elastic/elastic.h"
#include "constitutive/laws/laws.h"
#include "core/analysis/iteration_step.h"
#include "core/run/control.h"
#include "core/run/file_set.h"
#include "core/run/free_read.h"
#include "core/run/model_arrays.h"
#include "core/run/run_clock.h"
#include "core/run/runend.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/listread.h"
#include "runtime/phase_clock.h"
#include "runtime/release.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/driver/checks3d.h"
#include "solid3d/driver/renumber3d.h"
#include "solid3d/driver/restart3d.h"
#include "solid3d/driver/ver3d_steps.h"
#include "solid3d/input/input3d.h"
#include "solid3d/iteration/iteration.h"
#include "solid3d/loads/loads.h"
#include "solid3d/multiscale/multiscale.h"
#include "solid3d/output/output3d.h"
#include "solvers/cholesky/cholesky_spd.h"
#include "solvers/family/solvers.h"

namespace zelk {

namespace {

bool restarting() { return rt::startsWith(ctl->RESTART, "START2"); }

// Threads that give the last increment's memory back to the system: a
// few beside the output, which leaves them half a second, and more for
// what is left at the end, which nothing else waits on.
constexpr int kReleaseAsideThreads = 4, kReleaseThreads = 8;

// The 3D program's routines of an equilibrium iteration.
// The solution, the force steps and the output are charged to their phases.
constexpr IterationRoutines kSolidIteration{ALGORV3D,
                                            EQFOR0_V3D,
                                            [](int k) {
                                              phase::Scope p(phase::assembly);
                                              solveWithForcing3D(k);
                                            },
                                            ARCLE_V3D,
                                            [](int k) {
                                              phase::Scope p(phase::forces);
                                              UPDAT_V3D(k);
                                            },
                                            [] {
                                              phase::Scope p(phase::forces);
                                              RESIDU_V3D();
                                            },
                                            [] {
                                              phase::Scope p(phase::forces);
                                              EQFOR1_V3D();
                                            },
                                            [] {
                                              phase::Scope p(phase::forces);
                                              CONVER_V3D();
                                            },
                                            FINISH_V3D,
                                            [](int k) {
                                              phase::Scope p(phase::output);
                                              OUTPUT_V3D(k);
                                            }};

void copyRunRecords3D(RunRecords& R) {
  const int iecho = R.CTRL(ctrl::IECHO);
  ctl->IECHO = iecho;
  if (iecho == 0) {
    ctl->ECHO_SW = "false";
    ctl->POST_SW = "false";
  } else if (iecho == 1) {
    ctl->ECHO_SW = "true ";
    ctl->POST_SW = "false";
  } else if (iecho == 2) {
    ctl->ECHO_SW = "true ";
    ctl->POST_SW = "true ";
  }
  copyRunRecords(R);
  ctl->ICYCL = R.CTRL(ctrl::ICYCL);
  ctl->IFREQ = R.CTRL(ctrl::IFREQ);
  ctl->IELMF = R.CTRL(ctrl::IELMF);
}

// The element and node data the shared solvers take from the 3D program.
void setSolverHooks() {
  slv.v3d.nodeDofs = [](int n, int& count, int& last) {
    BASE6O_V3D(n);
    count = ctl->NDOFNP;
    last = ctl->LASTEQ;
  };
  slv.v3d.fetchElement = [](int ie, SolverElement& e) {
    BASE5O_V3D(ie);
    e.NNODE = ctl->NNODE;
    e.NDOFN = ctl->NDOFN;
    e.NTYPE = ctl->NTYPE;
    e.LNODS = elm->LNODS.data();
  };
  slv.v3d.inputNode = [](int n) { return mdl.LPNINV(n); };
  connectElementMatrices3D();  // element matrices and the assembly start of the iteration
}

// A run resumed from the restart file inside a stage skips the stage's first
// increment, where the equation system is set up. The restored numbering
// holds (the fixities are the stage's), and the restored banded matrix
// carries the factors that later increments may reuse, so only what the
// file does not hold is rebuilt: the right-hand side of the banded path, or
// the sparse pattern.
void resumeEquationSystem() {
  if (ctl->NSOLV == 1) return;
  if (ctl->NSOLV == 6) {
    timed([] { STARTENDPARDISO_V3D(1); });
  } else if (!mdl.STIFFG.allocated() || mdl.STIFFG.extent(1) < ctl->NEQNS) {
    // No matrix came back: set the band up as a first increment does.
    timed([] { ALOKA2_V3D(2); });
    timed([] { CALC_NBAV3D(); });
  } else if (!mdl.ELOADG.allocated() || mdl.ELOADG.size() < static_cast<std::size_t>(ctl->NEQNS)) {
    mdl.ELOADG.allocate(ctl->NEQNS);
  }
}

int sumOf(const rt::Array<int>& a) {
  int s = 0;
  if (a.allocated())
    for (int v : a) s += v;
  return s;
}

}  // namespace

void TERMECV3D(int ITASK) {
  const auto copyInt = [](rt::Array<int>& to, const rt::Array<int>& from) {
    if (!to.allocated() || !from.allocated()) return;
    const std::size_t n = std::min(to.size(), from.size());
    std::copy(from.data(), from.data() + n, to.data());
  };
  const auto copyReal = [](rt::Array<double>& to, const rt::Array<double>& from) {
    if (!to.allocated() || !from.allocated()) return;
    const std::size_t n = std::min(to.size(), from.size());
    std::copy(from.data(), from.data() + n, to.data());
  };
  if (ITASK == 1) {
    if (ctl->IDINA != 0 && ctl->IPROG == 0) copyReal(mdl.FACTD, mdl.FACTDM);
    ctl->FACTA = ctl->FACTM;
    copyInt(mdl.NOFIX, mdl.NOFIXM);
    copyReal(mdl.FIXEM, mdl.FIXEMM);
    copyInt(mdl.IFFIX, mdl.IFFIXM);
    copyReal(mdl.TDISP, mdl.TDISPM);
  } else {
    copyInt(mdl.NOFIXM, mdl.NOFIX);
    ctl->FACTM = ctl->FACTA;
    copyReal(mdl.FIXEMM, mdl.FIXEM);
    copyInt(mdl.IFFIXM, mdl.IFFIX);
    copyReal(mdl.TDISPM, mdl.TDISP);
  }
}

void ELASTICINICIO() {
  // Kept between calls, as the material-point step may look at them.
  static double STRSG[6], STRAT[6], STRAN[6], STRAP[6], VSTRAT[6], VSTRAN[6];
  static double DCOMP[36], VB2COM[52], TANG[36], FGRAD[9];
  for (double& v : STRAT) v = 0.0;
  int igaus = 0;
  double dvolu = 0.0;
  RESI2D_V3D(STRSG, STRAT, STRAN, STRAP, VSTRAT, VSTRAN, igaus, dvolu, DCOMP, VB2COM, TANG, FGRAD, ctl->DETF);
}

namespace {

// The cyclic load programme is done: the run ends as a normal run, the
// listing saying why.
void endOfCyclicProgramme() {
  rt::writeRecord(2, "");
  rt::writeRecord(2, "  >>>> SE HA LLEGADO AL FINAL DE LA CARGA");
  SUMMAR(false);
}

// The increment waits for its restart save, which for a large model costs a
// good part of an increment. A small file is saved after every increment, so
// that a run stopped anywhere goes on from the last one it finished; a large
// one after the first and last of a stage, and in between once the
// increments since the last save have taken twenty times as long as it did.
class SavePace {
 public:
  static constexpr std::int64_t kAlwaysSavedBytes = 16LL << 20;
  bool due(bool stageEnd) const {
    if (stageEnd || bytes_ < kAlwaysSavedBytes) return true;
    return seconds(ended_, Clock::now()) >= 20.0 * took_;
  }
  void started() { started_ = Clock::now(); }
  void ended(std::int64_t bytes) {
    ended_ = Clock::now();
    took_ = seconds(started_, ended_);
    bytes_ = bytes;
  }

 private:
  using Clock = std::chrono::steady_clock;
  static double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
  }
  Clock::time_point started_{}, ended_{};
  double took_ = 0.0;
  std::int64_t bytes_ = 0;
};

}  // namespace

void VER3D(RunRecords& R) {
  copyRunRecords3D(R);
  ctl->MSTRE = 6;
  ctl->ICOUPF = 1;
  ctl->ISAME = 0;
  ctl->IFRONT = 1;
  ctl->MDOFN = 3;
  MAKINA("Write_time_file");
  ctl->NREPT = 0;
  ctl->IINCS = ctl->INCR1;
  setSolverHooks();
  microLaw = MICROA;
  homogenisedElastic = MODPS_HOMO;
  phase::times.start();

  timed([] { INPUV3D(); });
  if (ctl->IMIXED == 1) ALOKAPRES_V3D();
  if (ctl->IFREQ == 1) rt::readList(1, {ctl->IFRQ1, ctl->FFRQ2, ctl->IFRQ3, ctl->IFRQ4});
  rt::readList(1, {ctl->ILAST});
  // A run of no stage would end as a completed one having computed nothing.
  if (ctl->ILAST < 1)
    rt::ioError(1, "stage count " + std::to_string(ctl->ILAST) +
                       " in the record after the curve block: at least 1 stage expected");

  bool resumedInsideStage = false;
  // A resume whose data file ends after the cards its first run read has
  // nothing more to do; a fresh run that ends before its first card has
  // computed nothing.
  const bool resumed = restarting();
  bool computed = false;
  if (resumed) {
    if (rt::feq(ctl->PTYPE, "VURI3Z")) CHKCON_V3D();
    SAVE_START_V3D(0);
    resumedInsideStage = ctl->IINCS != 1;
    // The stage is not read again, and reading it is what sets the coupling
    // code the stage's increments ran with.
    if (resumedInsideStage) ctl->ICOUP = 1;
  } else {
    GEOPOST_V3D(ctl->CPROB);
    ZERO_V3D();
    if (ctl->NSOLV != 1) timed([] { RENUMN_V3D(); });
    ctl->FACTA = 0.0;
  }

  SavePace pace;
  for (ctl->ISTAGE = ctl->ISTAG1; ctl->ISTAGE <= ctl->ILAST; ++ctl->ISTAGE) {
    if (!(restarting() && ctl->IINCS != 1)) {
      ctl->DFACT = 0.0;
      LOADPS3D();
      ctl->INCR1 = 1;
      INPU3_V3D();
      if (ctl->IFREQ == 1 && ctl->ISTAGE == 1) {
        rt::writeList(161, {ctl->IFRQ1, ctl->FFRQ2, ctl->IFRQ3, ctl->IFRQ4});
        rt::close(161);
      }
      if (ctl->ISTAGE >= 2) mdl.NOFIX.deallocate();
      mdl.NOFIX.allocate(ctl->NFIXN);
      ctl->IPASS = 1;
      ctl->ICOUP = 1;
    }

    ctl->IINCS = ctl->INCR1;
    ctl->NSTAGC = 1;
    const int lastInc = ctl->ILASTI;
    bool endOfData = false;
    while (ctl->IINCS <= lastInc) {
      if (ctl->IINCS > ctl->NINCM) {
        ctl->STOP_TEXT = rt::fpad("Numero de incrementos supera el m\xE1ximo permitido", 64);
        RUNEND_V3D(ctl->NINCM, ctl->IINCS, ctl->STOP_TEXT);
      }
      TERMECV3D(1);
      if (ctl->NSOLV != 1 && ctl->IINCS == 1) {
        timed([] { PERMUTV3D(); });
        if (ctl->NSOLV != 6) {
          timed([] { ALOKA2_V3D(2); });
          timed([] { CALC_NBAV3D(); });
        }
      } else if (resumedInsideStage) {
        resumeEquationSystem();
      }
      resumedInsideStage = false;
      const int card = INCREMV3D();
      const bool programmeCompleted = card == 2;
      if (card == 1) {
        if (!resumed && !computed)
          rt::ioError(1, "end of file where increment card " + std::to_string(ctl->IINCS) + stageText() +
                             " was expected: the data file ends before its first increment card");
        endOfData = true;
        break;
      }
      if (ctl->ICOUP == 2 || ctl->IPASS == 1) {
        ELASTICINICIO();
        ctl->IPASS += 1;
      }
      ctl->RATIO = ctl->REMAX = 9.999e98;
      ctl->IITER = 0;
      ctl->ICONV = 2;
      if (ctl->MITER >= 0) {
        while (ctl->ICONV != 0) {
          ctl->IITER += 1;
          ++phase::times.iterations;
          equilibriumIteration(kSolidIteration);
          if (ctl->IITER > ctl->MITER) break;
        }
      }
      if (ctl->ICONV != 0) {
        ctl->STOP_TEXT = rt::fpad("Numero de Iteraciones supera el m\xE1ximo permitido", 64);
        RUNEND_V3D(ctl->MITER, ctl->IITER, ctl->STOP_TEXT);
      }
      keepResultFiles();
      computed = true;
      if (ctl->IPATH == 1) FINISH_V3D();
      if (ctl->IDINA == 1) MENERG_V3D();
      phase::Scope out(phase::output);
      // The commit comes ahead of the output, which reads nothing it changes
      // (the committed fixities equal the current ones since TERMECV3D(1)):
      // the restart file then holds the increment's final state and is
      // written while the results are.
      TERMECV3D(2);
      // The step that completes the cyclic programme ends its stage: the
      // restart file then says the stage is done, and a resume finds
      // nothing left of it.
      if (programmeCompleted) ctl->NSTEP = ctl->IINCS;
      // The save runs beside the output.
      restart::Save save;
      if (pace.due(ctl->NSTAGC == 1 || ctl->IINCS == lastInc || programmeCompleted)) {
        pace.started();
        save = beginSave3D();
      }
      // The run's last increment solves no more: its factor, its equation
      // system, the iteration's copies of the Gauss-point records and the
      // stored tangents (the restart's records hold copies of them), none
      // read by the output, go while the results are written, so that the
      // end does not wait for the system to take them back.
      const bool lastOfRun = ctl->ISTAGE == ctl->ILAST && ctl->IINCS == lastInc;
      std::jthread releasing;
      if (lastOfRun) {
        rt::ArraysToRelease spare;
        solv::spdCholeskyTake(spare);
        spare.take(db3d.AUXBAS1_V3D);
        spare.take(db3d.AUXBAS2_V3D);
        takeSparseSystem(spare);
        spare.destroyLater(db3d.TANCOMP);
        releasing = rt::releaseAside(std::move(spare), kReleaseAsideThreads);
      }
      timed([] {
        DAMAGE_V3D();
        if (mdl.NOUTP(2) != 0) OUTPUT_V3D(1);
        rt::write(2, "(10X,'FACTOR DE CARGA TOTAL ACUMULADO =',F12.5)", {ctl->FACTA});
        rt::writeRecord(2, std::string(83, '='));
        rt::writeRecord(2, std::string(83, '='));
        rt::writeRecord(2, "");
        if (ctl->NCURV > 0) OUTCU_V3D();
      });
      if (sumOf(db3d.IPOST3D) > 0 || sumOf(db3d.IIFLAG) > 0) timed([] { POSPRO_V3D(); });
      if (save) {
        const std::int64_t bytes = save.bytes();
        save.end();
        pace.ended(bytes);
      }
      if (lastOfRun) {
        // Nothing reads the databases past the restart file.
        rt::ArraysToRelease records;
        for (rt::Array<double>* a : {&db3d.BAS1_V3D, &db3d.BAS2_V3D, &db3d.VBAS5, &db3d.VBAS6})
          records.take(*a);
        records.take(db3d.POINT_12);
        records.release(kReleaseThreads);
      }
      if (releasing.joinable()) releasing.join();
      phase::times.endIncrement(ctl->IINCS);
      if (programmeCompleted) {
        endOfCyclicProgramme();
        return;
      }
      ctl->IINCS += 1;
      ctl->NSTAGC += 1;
    }
    if (!endOfData && restarting()) ctl->RESTART = rt::fpad("START1", 64);
  }
}

}  // namespace zelk
