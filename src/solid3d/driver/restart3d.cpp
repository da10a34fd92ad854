// Restart file of the 3D program: the whole analysis state in four
// unformatted records on channel 7, with the lengths of the output files so
// that a restore can cut them back to the time of the save.
//
// Every array is written with its two extents (first extent, then the
// product of the others) ahead of its values, so that a restore can bring
// back arrays that are allocated only later in a fresh run and can tell a
// file of another model from its own. Record 1 ends with the sizes of the
// model the file belongs to, then the GiD result file's post mode and
// length at the save (a file written without them restores too: the
// results of the resumed increments then go to the end of the GiD file).
// Record 4 ends with what the iteration carries from one increment to the
// next (and, with cyclic loads, the load programme's state); a file without
// it (of an older build) is refused, as a resumed run could not go on as
// the uninterrupted one.
#include "solid3d/driver/restart3d.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/analysis/restart_file.h"
#include "core/run/control.h"
#include "core/run/memory.h"
#include "core/run/model_arrays.h"
#include "core/run/run_records.h"
#include "core/run/runend.h"
#include "post/gid_writer.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/records.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/input/input3d.h"
#include "solid3d/multiscale/multiscale.h"
#include "solid3d/output/output3d.h"

namespace zelk {

namespace {

using restart::kUnit;
using restart::putArray;
using restart::Reader;
using restart::restartEnd;

// The model a restart file belongs to.
std::array<int, 8> signature() {
  return {ctl->NPOIN, ctl->NELEM, ctl->NEQNS, ctl->NREC, ctl->LREC1, ctl->LREC5, ctl->NMATS, ctl->NMATC};
}

void copyIfSameShape(rt::Array<double>& to, const rt::Array<double>& from) {
  if (to.allocated() && from.allocated() && to.size() == from.size() && to.extent(1) == from.extent(1))
    std::copy(from.data(), from.data() + from.size(), to.data());
}

// The Gauss-point tangents of the last residual, which the first stiffness
// after the save uses: their count, then per stored tangent its entry and
// its values. Written after the last array of the last record.
void putTangents(rt::RecordOut& r) {
  std::int32_t count = 0;
  const long n = db3d.TANCOMP.allocated() ? static_cast<long>(db3d.TANCOMP.size()) : 0;
  for (long e = 1; e <= n; ++e)
    if (db3d.TANCOMP(e).REDATA.allocated()) ++count;
  r.put(count);
  for (long e = 1; e <= n; ++e) {
    const rt::Array<double>& t = db3d.TANCOMP(e).REDATA;
    if (!t.allocated()) continue;
    r.put(static_cast<std::int32_t>(e)).put(static_cast<std::int32_t>(t.size()));
    r.put(std::span<const double>(t.data(), t.size()));
  }
}

// The increment card in force: a dynamic stage reads it once, at its first
// step, so a restore inside the stage finds it only here.
void putIncrementCard(rt::RecordOut& r) {
  for (int v : {ctl->NREPT, ctl->MITER, ctl->KRESL, ctl->IARCL, ctl->NODAR, ctl->IDFAR, ctl->IPOSTF})
    r.put(static_cast<std::int32_t>(v));
  for (double v : {ctl->DFACT, ctl->DTIME, ctl->TOLER, ctl->ARCLN}) r.put(v);
  putArray(r, mdl.NOUTP);
  putArray(r, db3d.IPOST3D);
  putArray(r, db3d.IIFLAG);
}

// A record that ends before what a restore needs is of an older build.
void requireMore(const Reader& rd) {
  if (rd.atEnd()) restartEnd(" >>>> RESTART FILE DOES NOT MATCH THE MODEL (fort.7)");
}

void getIncrementCard(Reader& rd) {
  requireMore(rd);
  for (int* v : {&ctl->NREPT, &ctl->MITER, &ctl->KRESL, &ctl->IARCL, &ctl->NODAR, &ctl->IDFAR, &ctl->IPOSTF})
    rd.get(*v);
  for (double* v : {&ctl->DFACT, &ctl->DTIME, &ctl->TOLER, &ctl->ARCLN}) rd.get(*v);
  rd.getArray(mdl.NOUTP, 1, true);
  rd.getArray(db3d.IPOST3D, 1, true);
  rd.getArray(db3d.IIFLAG, 1, true);
}

void getTangents(Reader& rd) {
  requireMore(rd);
  int count = 0;
  rd.get(count);
  const long n = db3d.TANCOMP.allocated() ? static_cast<long>(db3d.TANCOMP.size()) : 0;
  if (count < 0 || count > n) restartEnd(" >>>> RESTART FILE DOES NOT MATCH THE MODEL (fort.7)", count, n);
  const int mm = ctl->MSTRE * ctl->MSTRE;
  for (int k = 1; k <= count; ++k) {
    int e = 0, len = 0;
    rd.get(e);
    rd.get(len);
    if (e < 1 || e > n || len != mm) restartEnd(" >>>> RESTART FILE IS DAMAGED (fort.7)", e, len);
    rt::Array<double>& t = db3d.TANCOMP(e).REDATA;
    if (!t.allocated()) AMEMRP1(t, mm, "TANCOMP%ReData", "Ctangcomp");
    rd.getSpan(std::span<double>(t.data(), t.size()));
  }
}

// The accepted micro states of a multiscale run (only its points where
// micro damage has started hold one): the count of macro records that hold
// one, then per record its number, its micro record count and, per micro
// record, its length and values. Without them a resumed run started its
// micro cells afresh, undamaged. Written only when the run is multiscale.
void putMicroStates(rt::RecordOut& r) {
  if (ctl->IMICRO == 0) return;
  const long n = hom.GAUSSMACRO.allocated() ? static_cast<long>(hom.GAUSSMACRO.size()) : 0;
  std::int32_t count = 0;
  for (long k = 1; k <= n; ++k)
    if (hom.GAUSSMACRO(k).GAUSSMICRO.allocated()) ++count;
  r.put(count);
  for (long k = 1; k <= n; ++k) {
    const MicroRecords& m = hom.GAUSSMACRO(k).GAUSSMICRO;
    if (!m.allocated()) continue;
    r.put(static_cast<std::int32_t>(k)).put(static_cast<std::int32_t>(m.size()));
    for (const SingleArrayRecord& rec : m) {
      const std::int32_t len = rec.REDATA.allocated() ? static_cast<std::int32_t>(rec.REDATA.size()) : 0;
      r.put(len);
      if (len > 0) r.put(std::span<const double>(rec.REDATA.data(), rec.REDATA.size()));
    }
  }
}

void getMicroStates(Reader& rd) {
  if (ctl->IMICRO == 0) return;
  requireMore(rd);
  int count = 0;
  rd.get(count);
  const long n = hom.GAUSSMACRO.allocated() ? static_cast<long>(hom.GAUSSMACRO.size()) : 0;
  if (count < 0 || count > n) restartEnd(" >>>> RESTART FILE DOES NOT MATCH THE MODEL (fort.7)", count, n);
  for (int j = 1; j <= count; ++j) {
    int k = 0, records = 0;
    rd.get(k);
    rd.get(records);
    if (k < 1 || k > n || records < 1 || records > hom.NGAUSM1)
      restartEnd(" >>>> RESTART FILE IS DAMAGED (fort.7)", k, records);
    MicroRecords& m = hom.GAUSSMACRO(k).GAUSSMICRO;
    m.allocate(records);
    for (SingleArrayRecord& rec : m) {
      int len = 0;
      rd.get(len);
      if (len < 0 || len > 64) restartEnd(" >>>> RESTART FILE IS DAMAGED (fort.7)", k, len);
      if (len == 0) continue;
      rec.REDATA.allocate(len);
      rd.getSpan(std::span<double>(rec.REDATA.data(), rec.REDATA.size()));
    }
  }
}

// What the iteration carries across increments: the largest force level of
// a converged iteration (the yardstick of an unloaded state) and the last
// increment of the spherical arc-length paths with its number (the
// direction of the path, which picks the root past a peak).
void putIterationState(rt::RecordOut& r) {
  r.put(db3d.FORCEMAX);
  r.put(static_cast<std::int32_t>(db3d.ARCLASTINC)).put(static_cast<std::int32_t>(db3d.ARCLAST.size()));
  r.put(std::span<const double>(db3d.ARCLAST.data(), db3d.ARCLAST.size()));
}

void getIterationState(Reader& rd) {
  requireMore(rd);
  rd.get(db3d.FORCEMAX);
  int n = 0;
  rd.get(db3d.ARCLASTINC);
  rd.get(n);
  if (!(db3d.FORCEMAX >= 0.0) || (n != 0 && n != ctl->NEQNS))
    restartEnd(" >>>> RESTART FILE IS DAMAGED (fort.7)", db3d.FORCEMAX, n);
  db3d.ARCLAST.assign(static_cast<std::size_t>(n), 0.0);
  rd.getSpan(std::span<double>(db3d.ARCLAST.data(), db3d.ARCLAST.size()));
}

// The cyclic load programme in force (runs with cyclic loads only): where
// it stands (segment, segment count, segment start, jump and after-jump
// flags), its segments and the fatigue norm of each increment. Without them
// a run resumed inside a dynamic stage, which does not read the stage again,
// could not follow the programme.
void putCyclicProgramme(rt::RecordOut& r) {
  if (ctl->ICYCL != 1) return;
  for (int v : {ctl->ISEGC, ctl->NSEGM, ctl->ISEGS, ctl->IJUMP, ctl->IAFTJ})
    r.put(static_cast<std::int32_t>(v));
  for (const rt::Array<double>* a : {&mdl.ICMAX, &mdl.ICMIN, &mdl.LPERIOD, &mdl.RCARGA, &mdl.NORMA_FAT})
    putArray(r, *a);
  putArray(r, mdl.NC);
}

void getCyclicProgramme(Reader& rd) {
  if (ctl->ICYCL != 1) return;
  requireMore(rd);
  for (int* v : {&ctl->ISEGC, &ctl->NSEGM, &ctl->ISEGS, &ctl->IJUMP, &ctl->IAFTJ}) rd.get(*v);
  for (rt::Array<double>* a : {&mdl.ICMAX, &mdl.ICMIN, &mdl.LPERIOD, &mdl.RCARGA, &mdl.NORMA_FAT})
    rd.getArray(*a, 1, true);
  rd.getArray(mdl.NC, 1, true);
  if (ctl->NSEGM < 1 || ctl->ISEGC < 0 || (ctl->ISEGC > 0 && ctl->ISEGC > static_cast<int>(mdl.NC.size())) ||
      static_cast<long>(mdl.ICMAX.size()) < static_cast<long>(mdl.NC.size()))
    restartEnd(" >>>> RESTART FILE IS DAMAGED (fort.7)", ctl->ISEGC, ctl->NSEGM);
}

}  // namespace

void LASTLINE_V3D(int ITASK, int POS, int UNIT, int& IRES) { restart::LASTLINE(ITASK, POS, UNIT, IRES); }

void ARC_COMPLEMT_V3D(int ITASK, rt::Array<int>& ILCUR) { restart::curvePositions(ITASK, ILCUR, ctl->NCURV); }

namespace {

// Records 2 to 4: the databases, the solver's arrays and the run's counters;
// the load and step tables, boundary conditions and numbering; the
// reactions, displacements and what the iteration carries on.
void laterRecords3D(std::vector<rt::RecordOut>& recs) {
  rt::RecordOut& r2 = recs.emplace_back();
  for (int v : {ctl->IINCS, ctl->NINCST, ctl->ISTAGE, ctl->ILCON, ctl->IMAT, ctl->IPASS, ctl->ICOUPF,
                ctl->NFIXN, ctl->NNOINT, ctl->NFIXT, ctl->NCONVE})
    r2.put(static_cast<std::int32_t>(v));
  putArray(r2, db3d.BAS1_V3D);
  putArray(r2, db3d.BAS2_V3D);
  putArray(r2, db3d.BAS4_V3D);
  putArray(r2, db3d.VBAS5);
  putArray(r2, db3d.VBAS6);
  putArray(r2, elm->ESTIF);
  putArray(r2, elm->EMASA);
  putArray(r2, elm->EDAMP);
  if (ctl->NSOLV != 6) putArray(r2, mdl.STIFFG);
  putArray(r2, mdl.IPERM);
  for (int v : {ctl->NEQ, ctl->NBANDR, ctl->NBAND, ctl->IDINA, ctl->ITIMS})
    r2.put(static_cast<std::int32_t>(v));
  for (double v : {ctl->TREAL, out3d.DISGLOB, out3d.POTINT, out3d.POTDIS, out3d.ENEINT, out3d.ENEDIS})
    r2.put(v);

  rt::RecordOut& r3 = recs.emplace_back();
  for (int v : {ctl->IACCE, ctl->NTABL, ctl->NSTEP, ctl->IMASS}) r3.put(static_cast<std::int32_t>(v));
  for (double v : {ctl->RAYLM, ctl->RAYLK, ctl->BETAN, ctl->GAMMN}) r3.put(v);
  r3.put(static_cast<std::int32_t>(ctl->IPROG));
  for (double v : {ctl->TABOUT, ctl->DECTOL, ctl->CYCJMP}) r3.put(v);
  r3.put(static_cast<std::int32_t>(ctl->NOUTIN));
  r3.put(ctl->CYCLE);
  restart::putStageTables(r3);

  rt::RecordOut& r4 = recs.emplace_back();
  restart::putReactions(r4);
  putTangents(r4);
  putIncrementCard(r4);
  putIterationState(r4);
  putMicroStates(r4);
  putCyclicProgramme(r4);
  // Where the elements that joined at a later stage start their strain
  // from; a file of a build without them holds none.
  putArray(r4, db3d.JOINDISP);
  // The stage is not read again when the run resumes inside it.
  r4.put(ctl->TEMPST);
}

constexpr restart::SaveRoutines kSave3D{ARC_COMPLEMT_V3D, signature, restart::gidResult, laterRecords3D};

}  // namespace

restart::Save beginSave3D() { return restart::beginSave(kSave3D); }

void SAVE_START_V3D(int ITASK) {
  restart::Positions pos;
  if (ITASK != 0) {
    beginSave3D().end();
    return;
  }

  // Restore.
  Reader rd;
  int gidMode = rt::feq(ctl->POST_SW, "true") ? gid::Ascii : gid::Binary;
  double gidLength = -1.0;
  restart::beginRestore(rd, pos, signature(), gidMode, gidLength);

  rd.next();
  for (int* v : {&ctl->IINCS, &ctl->NINCST, &ctl->ISTAGE, &ctl->ILCON, &ctl->IMAT, &ctl->IPASS, &ctl->ICOUPF,
                 &ctl->NFIXN, &ctl->NNOINT, &ctl->NFIXT, &ctl->NCONVE})
    rd.get(*v);
  rd.getArray(db3d.BAS1_V3D, 2, false);
  rd.getArray(db3d.BAS2_V3D, 2, false);
  // The save follows the acceptance of the increment, when the iteration
  // copies equal the accepted records; the next stiffness reads the copies.
  copyIfSameShape(db3d.AUXBAS1_V3D, db3d.BAS1_V3D);
  copyIfSameShape(db3d.AUXBAS2_V3D, db3d.BAS2_V3D);
  rd.getArray(db3d.BAS4_V3D, 2, false);
  rd.getArray(db3d.VBAS5, 2, false);
  rd.getArray(db3d.VBAS6, 2, false);
  rd.getArray(elm->ESTIF, 2, false);
  rd.getArray(elm->EMASA, 2, false);
  rd.getArray(elm->EDAMP, 2, false);
  if (ctl->NSOLV != 6) rd.getArray(mdl.STIFFG, 2, true);
  rd.getArray(mdl.IPERM, 1, false);
  for (int* v : {&ctl->NEQ, &ctl->NBANDR, &ctl->NBAND, &ctl->IDINA, &ctl->ITIMS}) rd.get(*v);
  for (double* v : {&ctl->TREAL, &out3d.DISGLOB, &out3d.POTINT, &out3d.POTDIS, &out3d.ENEINT, &out3d.ENEDIS})
    rd.get(*v);
  if (mdl.STIFFG.allocated()) ctl->MBANDA = static_cast<int>(mdl.STIFFG.extent(2));

  rd.next();
  for (int* v : {&ctl->IACCE, &ctl->NTABL, &ctl->NSTEP, &ctl->IMASS}) rd.get(*v);
  for (double* v : {&ctl->RAYLM, &ctl->RAYLK, &ctl->BETAN, &ctl->GAMMN}) rd.get(*v);
  rd.get(ctl->IPROG);
  for (double* v : {&ctl->TABOUT, &ctl->DECTOL, &ctl->CYCJMP}) rd.get(*v);
  rd.get(ctl->NOUTIN);
  rd.get(ctl->CYCLE);
  restart::getStageTables(rd);

  rd.next();
  restart::getReactions(rd);
  getTangents(rd);
  getIncrementCard(rd);
  getIterationState(rd);
  getMicroStates(rd);
  getCyclicProgramme(rd);
  db3d.JOINDISP.deallocate();
  if (!rd.atEnd()) rd.getArray(db3d.JOINDISP, 2, true);
  if (db3d.JOINDISP.allocated() &&
      (db3d.JOINDISP.extent(1) != ctl->MDOFN * ctl->NNODM || db3d.JOINDISP.extent(2) != ctl->NELEM))
    restartEnd(" >>>> RESTART FILE DOES NOT MATCH THE MODEL (fort.7)",
               static_cast<double>(db3d.JOINDISP.extent(1)), static_cast<double>(db3d.JOINDISP.extent(2)));
  // Files of the builds before end here: their stage temperature is lost.
  if (!rd.atEnd()) rd.get(ctl->TEMPST);

  restart::applyPositions(pos, ARC_COMPLEMT_V3D);
  // The dynamic data file goes on where it stood: a new dynamic stage
  // reads its own block, not the first stage's.
  if (pos.dynamic > 0) {
    rt::OpenSpec how;
    how.status = rt::Status::Old;
    int res = 0;
    if (rt::open(16, std::string(rt::rtrim(ctl->FILES[files::DIN])), how, false))
      LASTLINE_V3D(0, pos.dynamic, 16, res);
  }
  reopenGidFiles3D(ctl->CPROB, gidMode, static_cast<long long>(gidLength));

  const int last = ctl->IDINA != 0 ? ctl->NSTEP : ctl->NINCST;
  restart::resumeAfter(last, "STAGE");
  // The card in force keeps its remaining repeat count: the data file
  // stands after it, so the next card is read when it is used up, as in
  // the run that never stopped.
  ctl->ILASTI = last;

  restart::writeRestartLines(ctl->IPASS + 1);
  rt::close(kUnit);
}

}  // namespace zelk
