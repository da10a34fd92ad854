// Dynamic data of a stage: the record of the dynamic data file, the
// load-history table with its per-step factor increments and output flags,
// the cyclic segments, and the resampling of records onto the time steps.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/run/accelerogram.h"
#include "core/run/control.h"
#include "core/run/free_read.h"
#include "core/run/model_arrays.h"
#include "core/run/run_records.h"
#include "core/run/runend.h"
#include "runtime/channels.h"
#include "runtime/one_based.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "solid3d/iteration/dynamics3d.h"
#include "solid3d/loads/loads.h"
#include "solid3d/loads/loads_internal.h"

namespace zelk {

namespace {

// Reads a dynamic stage's data from channel 16 and turns it into the tables in mdl that the
// increments draw on. readDynamicBlock drives the work: it takes the stage record into ctl, checks
// it, sizes the tables, then fills the cyclic segments or the load-history table according to
// IPROG. The reads must keep the file's order. INTERP_V3D puts a record given at the times in TC
// onto the stage's steps.
constexpr int kRows = 5000;

// Copies the part both sizes share into a new array and moves that in, so it can shrink as well as
// grow: going from 5 entries to 3 drops entries 4 and 5.
template <class T>
void resizeKeep(rt::Array<T>& a, long n) {
  rt::Array<T> b(n);
  if (a.allocated())
    for (long i = 1; i <= std::min<long>(n, static_cast<long>(a.size())); ++i) b(i) = a(i);
  a = std::move(b);
}

// An open channel is left alone, so a later stage reads on behind the previous stage's records
// instead of starting over.
void dynamicFile() {
  if (rt::isOpen(16)) return;
  const std::string name(rt::rtrim(ctl->FILES[files::DIN]));
  if (!rt::exists(name))
    rt::stop(2, "dynamic data file \"" + name + "\" not found where the dynamic data record" + stageText() +
                    " is due");
  rt::OpenSpec spec;
  spec.status = rt::Status::Old;
  rt::open(16, name, spec);
}

}  // namespace

// Grows the cyclic segment arrays to hold at least n segments.
void ensureSegments(int n) {
  if (mdl.ICMAX.allocated() && static_cast<long>(mdl.ICMAX.size()) >= n &&
      static_cast<long>(mdl.NC.size()) >= n && static_cast<long>(mdl.RCARGA.size()) >= n)
    return;
  const long m = std::max<long>(n, kRows);
  resizeKeep(mdl.ICMAX, m), resizeKeep(mdl.ICMIN, m), resizeKeep(mdl.LPERIOD, m);
  resizeKeep(mdl.RCARGA, m), resizeKeep(mdl.NC, m);
}

// The record must have set IPROG and NSTEP before this runs, as both decide what is allocated
// here.
void ALLOCAUNO_V3D() {
  mdl.TC.allocate(kRows);
  mdl.FAU.allocate(kRows);
  mdl.ACC.allocate(kRows, 2);
  mdl.ACL.allocate(kRows, 2);
  if (static_cast<float>(ctl->IDINA) != 0.0f && ctl->IPROG == 0) {
    mdl.FLEC.allocate(kRows, 3);
    mdl.FACTD.allocate(kRows);
    mdl.FACTDM.allocate(kRows);
    mdl.FACTDT.allocate(kRows);
    if (ctl->ICYCL == 1) {
      mdl.ICMAX.allocate(kRows), mdl.ICMIN.allocate(kRows), mdl.RCARGA.allocate(kRows);
      mdl.NC.allocate(kRows), mdl.LPERIOD.allocate(kRows);
    }
  }
  // The residual indexes the norm by increment, so it must hold every step.
  if (ctl->ICYCL == 1) mdl.NORMA_FAT.allocate(std::max(ctl->ILASTI, ctl->NSTEP));
}

// NP leaves as NSTEP + 1, because the points include both ends: 100 steps give 101 points. TC must
// hold the record's times before the call.
void INTERP_V3D(int& NP, double* X1, double* F) {
  resampleOnSteps(NP, mdl.TC.data(), X1, F);
  NP = ctl->NSTEP + 1;
}

void readDynamicBlock() {
  dynamicFile();
  const std::string stage = stageText();
  {
    FreeRead r(16, "dynamic data record" + stage);
    r.need(ctl->IACCE), r.need(ctl->DTIME), r.need(ctl->NTABL), r.need(ctl->NSTEP), r.need(ctl->IMASS);
    r.need(ctl->RAYLM), r.need(ctl->RAYLK), r.need(ctl->BETAN), r.need(ctl->GAMMN), r.need(ctl->IPROG);
    r.need(ctl->TABOUT), r.need(ctl->CYCOFF), r.need(ctl->DECTOL), r.need(ctl->CYCJMP), r.need(ctl->NOUTIN);
  }
  if (const std::string why = recordTimeStepFault(); !why.empty()) rt::ioError(16, why + stage);
  // NSTEP may reach 4999 but NTABL 5000, since the steps need one row more than their count. The
  // fills below index the tables by both numbers, so this test has to come first.
  if (ctl->NTABL < 0 || ctl->NTABL > kRows || ctl->NSTEP < 0 || ctl->NSTEP + 1 > kRows)
    rt::ioError(16, "table length " + std::to_string(ctl->NTABL) + " or step count " +
                        std::to_string(ctl->NSTEP) + " beyond the " + std::to_string(kRows) +
                        "-row tables in the dynamic data record" + stage);
  if (const std::string why = accelerogramRowsFault(); !why.empty()) rt::ioError(16, why + stage);
  // Without the programme's segments the increments would take no load
  // factor from anywhere, and the ground motion would be dropped.
  if (ctl->IACCE == 1 && ctl->IPROG != 0 && ctl->ICYCL != 1)
    rt::ioError(16, "programme-input switch (item 10 of the dynamic data record) " +
                        std::to_string(ctl->IPROG) +
                        " in an accelerogram stage of a run without cyclic loads: give 0" + stage);
  // The tables are made in stage 1; a run whose first dynamic stage comes
  // later, or whose tables were made for another kind of stage, gets them here.
  if (ctl->ISTAGE == 1 || !mdl.TC.allocated()) ALLOCAUNO_V3D();
  // ALLOCAUNO_V3D leaves these out when IPROG is nonzero, and with TC allocated it is not called
  // again after stage 1.
  if (ctl->IPROG == 0 && !mdl.FLEC.allocated()) {
    mdl.FLEC.allocate(kRows, 3);
    mdl.FACTD.allocate(kRows), mdl.FACTDM.allocate(kRows), mdl.FACTDT.allocate(kRows);
  }
  if (ctl->ICYCL == 1) {
    ensureSegments(1);
    if (static_cast<long>(mdl.NORMA_FAT.size()) < std::max(ctl->NSTEP, ctl->ILASTI))
      resizeKeep(mdl.NORMA_FAT, std::max(ctl->NSTEP, ctl->ILASTI));
  }
  // The offset is added to the running count, so cycles of earlier stages stay counted.
  // cyclicProgramme then skips segments already passed: from count 0, an offset of 12 with
  // segments of 10 and 20 cycles starts in the second.
  ctl->CYCLE += ctl->CYCOFF;

  if (ctl->ICYCL == 1 && ctl->IPROG == 1) {
    FreeRead n(16, "segment count" + stage);
    const int nseg = n.integer();
    if (nseg < 1 || nseg > kRows)
      rt::ioError(16,
                  "segment count " + std::to_string(nseg) + " outside 1.." + std::to_string(kRows) + stage);
    ctl->NSEGM = nseg;
    mdl.ICMAX.allocate(nseg), mdl.ICMIN.allocate(nseg), mdl.NC.allocate(nseg), mdl.LPERIOD.allocate(nseg);
    if (static_cast<long>(mdl.RCARGA.size()) < nseg) resizeKeep(mdl.RCARGA, nseg);
    FreeRead r(16, "segment records" + stage);
    for (int k = 1; k <= nseg; ++k) {
      r.need(mdl.NC(k)), r.need(mdl.ICMAX(k)), r.need(mdl.ICMIN(k)), r.need(mdl.LPERIOD(k));
    }
  }

  if (ctl->IPROG == 0) {
    const int S = ctl->NSTEP, L = ctl->NTABL;
    if (ctl->ISTAGE >= 2) {
      for (int i = 1; i <= kRows; ++i) mdl.FLEC(i, 1) = 0.0, mdl.FLEC(i, 2) = 0.0;
      for (int i = 1; i <= S; ++i) {
        mdl.FACTDM(i) = 0.0, mdl.FACTDT(i) = 0.0;
        for (int c = 1; c <= 3; ++c) mdl.FLEC(i, c) = 0.0;
      }
    }
    // These ones last where no table is read, as in an accelerogram stage; otherwise rows 1 to L
    // are overwritten below.
    for (int i = 1; i <= std::min(S, L); ++i) mdl.FACTDM(i) = 1.0, mdl.FACTDT(i) = 1.0;
    if (ctl->IACCE == 0 && L >= 1) {
      const int ncol = ctl->NOUTIN > 0 ? 2 : 3;
      FreeRead r(16, "load-history table" + stage);
      for (int i = 1; i <= L; ++i)
        for (int c = 1; c <= ncol; ++c) r.need(mdl.FLEC(i, c));
      // The table gives total factors and the steps need differences, the first counted from zero:
      // totals 0.2, 0.5, 0.4 become 0.2, 0.3, -0.1.
      mdl.FACTDM(1) = mdl.FLEC(1, 1);
      mdl.FACTDT(1) = mdl.FLEC(1, 2);
      int npeak = 0;
      for (int i = 2; i <= L; ++i) {
        mdl.FACTDM(i) = mdl.FLEC(i, 1) - mdl.FLEC(i - 1, 1);
        mdl.FACTDT(i) = mdl.FLEC(i, 2) - mdl.FLEC(i - 1, 2);
        if (ctl->ICYCL == 1) {
          // npeak lives on from call to call and each call looks back one row, so the rows must go
          // in order; the 1.0 marks the last one.
          LOADPRCSM(mdl.FACTDM(i), mdl.FACTDM(i - 1), mdl.FLEC(i - 1, 1), ctl->NSEGM, i == L ? 1.0 : 0.0, i,
                    npeak, ctl->DECTOL);
          if (i == 2) {
            rt::writeRecord(2, "  DESCOMPOSICI\xD3N DE LA CARGA CICLICA = ");
            rt::writeRecord(2, "");
            rt::writeRecord(2, "");
          }
        }
      }
      if (ctl->ICYCL == 1 && L >= 2) {
        const int n = std::max(ctl->NSEGM, 1);
        resizeKeep(mdl.ICMIN, n), resizeKeep(mdl.ICMAX, n), resizeKeep(mdl.NC, n);
        resizeKeep(mdl.LPERIOD, n), resizeKeep(mdl.RCARGA, n);
      }
    }
    const int n = ctl->NOUTIN;
    if (n > 0) {
      for (int i = 1; i <= S; ++i) mdl.FLEC(i, 3) = 0.0;
      mdl.FLEC(1, 3) = 1.0;
      // The integer division counts the multiples of n up to S: 10 steps at interval 4 give (10 +
      // 4) / 4 - 1 = 2, so rows 4 and 8 are flagged besides row 1.
      for (int k = 1; k <= (S + n) / n - 1; ++k) mdl.FLEC(k * n, 3) = 1.0;
    }
  }

  if (ctl->IACCE == 1) {
    ACELER_V3D();
  }
  // Set after the tables are sized, so that NORMA_FAT above took the larger of the earlier limit
  // and this stage's steps.
  ctl->ILASTI = ctl->NSTEP;
  noteIncrementLimit("the dynamic data block" + stageText(), ctl->ILASTI, ctl->NINCM);
}

}  // namespace zelk
