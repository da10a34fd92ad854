// Restart file of the plane program: the analysis state in four records on
// channel 7 (the encoding shared with the 3D program), with the positions of
// the data file, the dynamic data file, the outputs and the curve files.
//
// Beyond the state of the record lists the file keeps what a resumed run
// needs to reproduce the uninterrupted one: the increment card in force with
// its remaining repeat count, the last increment of the case (the step count
// of a dynamic case), the fibre-buckling data, the banded matrix with its
// band, the last converged increment (the direction of the spherical arc
// length), the largest load of the run (the yardstick of a dynamic step's
// residual), and the GiD result file's mode and length.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/analysis/restart_file.h"
#include "core/run/control.h"
#include "core/run/file_set.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/driver/driver2d.h"
#include "plane2d/output/output2d.h"
#include "plane2d/state2d.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/records.h"

namespace zelk {

namespace {

using restart::kUnit;
using restart::putArray;
using restart::Reader;

std::array<int, 8> signature() {
  return {ctl->NPOIN, ctl->NELEM, ctl->NEQNS, c2d.NROW12, c2d.NVB1, ctl->LREC5, ctl->NMATS, ctl->NMATC};
}

int* counters2[] = {&ctl->IINCS, &c2d.NINCC,  &ctl->ISTAGE, &c2d.IFIXSW, &c2d.IMATL,  &ctl->IPASS,
                    &c2d.IFIELD, &ctl->NFIXN, &ctl->NNOINT, &ctl->NFIXT, &ctl->NCONVE};
int* solverInts[] = {&ctl->NEQ, &ctl->NBANDR, &ctl->NBAND, &ctl->MBANDA, &ctl->IDINA, &c2d.INERT};
double* energies[] = {&ctl->TREAL, &c2d.DISIPT, &c2d.POWINT, &c2d.POWDAM,
                      &c2d.WORKIN, &c2d.ENEDAM, &c2d.ENEXT,  &c2d.DAMAGI};
// The increment card in force and the case's flags.
int* cardInts[] = {&ctl->ILASTI, &ctl->NREPT, &ctl->MITER,  &ctl->KRESL, &ctl->IARCL,
                   &ctl->NODAR,  &ctl->IDFAR, &ctl->IPOSTF, &ctl->NPAIR, &c2d.IPLOD,
                   &c2d.IGRAV,   &c2d.IEDGE,  &c2d.ITPLO,   &c2d.ITGEN,  &c2d.ITEDG};
double* cardReals[] = {&ctl->DFACT, &ctl->DTIME, &ctl->TOLER, &ctl->ARCLN};
int* dynInts[] = {&ctl->IACCE, &ctl->NTABL, &ctl->NSTEP, &ctl->IMASS};
double* dynReals[] = {&ctl->RAYLM, &ctl->RAYLK, &ctl->BETAN, &ctl->GAMMN};

void put(rt::RecordOut& r, int v) { r.put(static_cast<std::int32_t>(v)); }

}  // namespace

void LASTLINE_V2D(int ITASK, int POS, int UNIT, int& IRES) { restart::LASTLINE(ITASK, POS, UNIT, IRES); }

// The plane program has one curve file more than its curves (the extra file
// of the curve writer).
void ARC_COMPLEMT_V2D(int ITASK, rt::Array<int>& POSITIONS) {
  restart::curvePositions(ITASK, POSITIONS, std::max(ctl->NCURV, 0) + 1);
}

namespace {

// Records 2 to 4: the databases, the solver's arrays, the counters and the
// increment card; the dynamic data, the stage tables and the fibre
// buckling; the reactions and displacements.
void laterRecords2D(std::vector<rt::RecordOut>& recs) {
  rt::RecordOut& r2 = recs.emplace_back();
  for (int* v : counters2) put(r2, *v);
  for (auto* a : {&db2d.BAS1_V2D, &db2d.BAS2_V2D, &db2d.VBAS4, &db2d.VBAS5, &db2d.VBAS6, &elm->ESTIF,
                  &elm->EMASA, &elm->EDAMP, &mdl.STIFFG})
    putArray(r2, *a);
  putArray(r2, mdl.IPERM);
  for (int* v : solverInts) put(r2, *v);
  for (double* v : energies) r2.put(*v);
  for (int* v : cardInts) put(r2, *v);
  for (double* v : cardReals) r2.put(*v);
  putArray(r2, mdl.NOUTP);
  putArray(r2, db2d.IIFLAG);
  restart::putRows(r2, mdl.NPM);
  putArray(r2, lastIncrement2D());

  rt::RecordOut& r3 = recs.emplace_back();
  for (int* v : dynInts) put(r3, *v);
  for (double* v : dynReals) r3.put(*v);
  put(r3, c2d.IDYN10);
  r3.put(c2d.DYN11).put(c2d.RDYN0).put(c2d.DYN14);
  put(r3, c2d.IDYN15);
  r3.put(c2d.TOFFS);
  restart::putStageTables(r3);
  putArray(r3, m2d.FIBUCK);
  // The yardstick of a dynamic step's residual.
  r3.put(m2d.largestLoad);

  rt::RecordOut& r4 = recs.emplace_back();
  restart::putReactions(r4);
}

// The plane GiD result file is text on a channel: its length is the point
// a restore cuts it back to.
constexpr restart::SaveRoutines kSave2D{ARC_COMPLEMT_V2D, signature, planeGidResumePoint, laterRecords2D};

}  // namespace

restart::Save beginSave2D() { return restart::beginSave(kSave2D); }

void endSave2D(restart::Save& save, int& ITASK) {
  save.end();
  ITASK = 0;
}

void SAVE_START_V2D(int& ITASK) {
  restart::Positions pos;
  if (ITASK != 0) {
    restart::Save save = beginSave2D();
    endSave2D(save, ITASK);
    return;
  }

  // Restore: a file that is missing, of another model or not whole ends
  // the run; nothing goes on from a zero state.
  Reader rd;
  int gidMode = -1;
  double gidLength = -1.0;
  restart::beginRestore(rd, pos, signature(), gidMode, gidLength);

  rd.next();
  for (int* v : counters2) rd.get(*v);
  rd.getArray(db2d.BAS1_V2D, 2, false);
  rd.getArray(db2d.BAS2_V2D, 2, false);
  rd.getArray(db2d.VBAS4, 2, false);
  rd.getArray(db2d.VBAS5, 2, false);
  rd.getArray(db2d.VBAS6, 2, false);
  rd.getArray(elm->ESTIF, 2, false);
  rd.getArray(elm->EMASA, 2, false);
  rd.getArray(elm->EDAMP, 2, false);
  // The banded matrix of the case, with its factors, for a resume inside it.
  rd.getArray(mdl.STIFFG, 2, true);
  rd.getArray(mdl.IPERM, 1, false);
  for (int* v : solverInts) rd.get(*v);
  for (double* v : energies) rd.get(*v);
  for (int* v : cardInts) rd.get(*v);
  for (double* v : cardReals) rd.get(*v);
  rd.getArray(mdl.NOUTP, 1, false);
  rd.getArray(db2d.IIFLAG, 1, false);
  rd.getArray(mdl.NPM, 2, false);
  rd.getArray(lastIncrement2D(), 1, true);
  if (ctl->NSOLV != 6 && ctl->NSOLV != 1 && !mdl.ELOADG.allocated()) mdl.ELOADG.allocate(ctl->NEQNS);

  rd.next();
  for (int* v : dynInts) rd.get(*v);
  for (double* v : dynReals) rd.get(*v);
  rd.get(c2d.IDYN10);
  rd.get(c2d.DYN11);
  rd.get(c2d.RDYN0);
  rd.get(c2d.DYN14);
  rd.get(c2d.IDYN15);
  rd.get(c2d.TOFFS);
  restart::getStageTables(rd);
  rd.getArray(m2d.FIBUCK, 2, false);
  // A file written before the run kept its largest load holds none.
  m2d.largestLoad = 0.0;
  if (!rd.atEnd()) rd.get(m2d.largestLoad);
  if (!(m2d.largestLoad >= 0.0))
    restart::restartEnd(" >>>> RESTART FILE IS DAMAGED (fort.7)", m2d.largestLoad, 0.0);

  rd.next();
  restart::getReactions(rd);

  restart::applyPositions(pos, ARC_COMPLEMT_V2D);
  // A dynamic case goes on reading the dynamic data file where it stood.
  // The file-set service also resets the curve-output count and the set-up
  // counter: the restored ones stay, or the curve files would get their
  // headings again and the restart line another number.
  if (ctl->IDINA != 0 || pos.dynamic > 0) {
    const int n1 = ctl->NOUT1, n2 = ctl->NOUT2, pass = ctl->IPASS;
    INICIAL(5);
    ctl->NOUT1 = n1;
    ctl->NOUT2 = n2;
    ctl->IPASS = pass;
    int res = 0;
    LASTLINE_V2D(0, pos.dynamic, 16, res);
  }
  if (gidMode >= 0) REOPENPOST_V2D(gidMode, gidLength);

  // The case is over when its last increment (the step count of a dynamic
  // case) is done.
  restart::resumeAfter(ctl->ILASTI, "LOAD CASE");
  restart::writeRestartLines(ctl->IPASS + 1);
  // The elastic matrices and what the mixing theory derives with them are
  // formed again at the first increment run.
  ctl->IPASS = 1;
  rt::close(kUnit);
}

}  // namespace zelk
