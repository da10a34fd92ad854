// Restart file of the plane program: the analysis state in four records on
// channel 7 (the encoding shared with the 3D program), with the positions of
// the data file, the dynamic data file, the outputs and the curve files.
//
// Beyond the state of the record lists the file keeps what a resumed run
// needs to reproduce the uninterrupted one: the increment card in force with
// its remaining repeat count, the last increment of the case (the step count
// of a dynamic case), the fibre-buckling data, the banded matrix with its
// band, and the GiD result file's mode and length.
#include <algorithm>
#include <cstdint>
#include <string>

#include "core/control.h"
#include "core/file_set.h"
#include "core/model_arrays.h"
#include "core/restart_file.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/driver/driver2d.h"
#include "plane2d/output/output2d.h"
#include "plane2d/pending2d.h"
#include "plane2d/state2d.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/records.h"

namespace zelk {

namespace {

using restart::kFile;
using restart::kUnit;
using restart::putArray;
using restart::Reader;
using restart::restartEnd;

int* signature[] = {&ctl.NPOIN, &ctl.NELEM, &ctl.NEQNS, &c2d.NROW12,
                    &c2d.NVB1,  &ctl.LREC5, &ctl.NMATS, &ctl.NMATC};

int* counters2[] = {&ctl.IINCS,  &c2d.NINCC, &ctl.ISTAGE, &c2d.IFIXSW, &c2d.IMATL, &ctl.IPASS,
                    &c2d.IFIELD, &ctl.NFIXN, &ctl.NNOINT, &ctl.NFIXT,  &ctl.NCONVE};
int* solverInts[] = {&ctl.NEQ, &ctl.NBANDR, &ctl.NBAND, &ctl.MBANDA, &ctl.IDINA, &c2d.INERT};
double* energies[] = {&ctl.TREAL,  &c2d.DISIPT, &c2d.POWINT, &c2d.POWDAM,
                      &c2d.WORKIN, &c2d.ENEDAM, &c2d.ENEXT,  &c2d.DAMAGI};
// The increment card in force and the case's flags.
int* cardInts[] = {&ctl.ILASTI, &ctl.NREPT, &ctl.MITER,  &ctl.KRESL, &ctl.IARCL,
                   &ctl.NODAR,  &ctl.IDFAR, &ctl.IPOSTF, &ctl.NPAIR, &c2d.IPLOD,
                   &c2d.IGRAV,  &c2d.IEDGE, &c2d.ITPLO,  &c2d.ITGEN, &c2d.ITEDG};
double* cardReals[] = {&ctl.DFACT, &ctl.DTIME, &ctl.TOLER, &ctl.ARCLN};
int* dynInts[] = {&ctl.IACCE, &ctl.NTABL, &ctl.NSTEP, &ctl.IMASS};
double* dynReals[] = {&ctl.RAYLM, &ctl.RAYLK, &ctl.BETAN, &ctl.GAMMN};

void put(rt::RecordOut& r, int v) { r.put(static_cast<std::int32_t>(v)); }

}  // namespace

void LASTLINE_V2D(int ITASK, int POS, int UNIT, int& IRES) { restart::LASTLINE(ITASK, POS, UNIT, IRES); }

// The plane program has one curve file more than its curves (the extra file
// of the curve writer).
void ARC_COMPLEMT_V2D(int ITASK, rt::Array<int>& POSITIONS) {
  restart::curvePositions(ITASK, POSITIONS, std::max(ctl.NCURV, 0) + 1);
}

void SAVE_START_V2D(int& ITASK) {
  const int ncurv = std::max(ctl.NCURV, 0);
  rt::Array<int> ILCUR(ncurv + 1);
  if (ITASK != 0) {
    int p1 = 0, p2 = 0, p4 = 0, p8 = 0, p16 = 0;
    LASTLINE_V2D(1, 0, 1, p1);
    LASTLINE_V2D(1, 0, 2, p2);
    LASTLINE_V2D(1, 0, 4, p4);
    LASTLINE_V2D(1, 0, 8, p8);
    if (ctl.IDINA != 0) LASTLINE_V2D(1, 0, 16, p16);
    ARC_COMPLEMT_V2D(1, ILCUR);
    restart::connect();
    rt::rewind(kUnit);

    rt::RecordOut r1;
    for (int v : {p1, p2, p4, p8, p16}) put(r1, v);
    r1.put(std::span<const std::int32_t>(ILCUR.data(), ILCUR.size()));
    put(r1, ctl.NOUT1);
    put(r1, ctl.NOUT2);
    for (int* v : signature) put(r1, *v);
    // The plane GiD result file is text on a channel: its length is the
    // point a restore cuts it back to.
    std::int32_t gidMode = -1;
    double gidLength = -1.0;
    planeGidResumePoint(gidMode, gidLength);
    r1.put(gidMode).put(gidLength);
    rt::writeRecord(kUnit, r1);

    rt::RecordOut r2;
    for (int* v : counters2) put(r2, *v);
    for (auto* a : {&db2d.BAS1_V2D, &db2d.BAS2_V2D, &db2d.VBAS4, &db2d.VBAS5, &db2d.VBAS6, &mdl.ESTIF,
                    &mdl.EMASA, &mdl.EDAMP, &mdl.STIFFG})
      putArray(r2, *a);
    putArray(r2, mdl.IPERM);
    for (int* v : solverInts) put(r2, *v);
    for (double* v : energies) r2.put(*v);
    for (int* v : cardInts) put(r2, *v);
    for (double* v : cardReals) r2.put(*v);
    putArray(r2, mdl.NOUTP);
    putArray(r2, db2d.IIFLAG);
    putArray(r2, mdl.NPM);
    rt::writeRecord(kUnit, r2);

    rt::RecordOut r3;
    for (int* v : dynInts) put(r3, *v);
    for (double* v : dynReals) r3.put(*v);
    put(r3, c2d.IDYN10);
    r3.put(c2d.DYN11).put(c2d.RDYN0).put(c2d.DYN14);
    put(r3, c2d.IDYN15);
    r3.put(c2d.TOFFS);
    restart::putStageTables(r3);
    putArray(r3, m2d.FIBUCK);
    rt::writeRecord(kUnit, r3);

    rt::RecordOut r4;
    restart::putReactions(r4);
    rt::writeRecord(kUnit, r4);
    rt::flush(kUnit);
    ITASK = 0;
    return;
  }

  // Restore: a file that is missing, of another model or not whole ends
  // the run; nothing goes on from a zero state.
  if (!rt::isOpen(kUnit) && !rt::exists(kFile)) restartEnd(" >>>> START2: RESTART FILE NOT FOUND (fort.7)");
  restart::connect();
  rt::rewind(kUnit);
  Reader rd;
  rd.next();
  int p1 = 0, p2 = 0, p4 = 0, p8 = 0, p16 = 0;
  for (int* v : {&p1, &p2, &p4, &p8, &p16}) rd.get(*v);
  for (int i = 1; i <= ncurv + 1; ++i) rd.get(ILCUR(i));
  rd.get(ctl.NOUT1);
  rd.get(ctl.NOUT2);
  for (int* v : signature) {
    int s = 0;
    rd.get(s);
    if (s != *v) restartEnd(" >>>> START2: RESTART FILE IS FROM ANOTHER MODEL (fort.7)", s, *v);
  }
  int gidMode = -1;
  double gidLength = -1.0;
  rd.get(gidMode);
  rd.get(gidLength);

  rd.next();
  for (int* v : counters2) rd.get(*v);
  rd.getArray(db2d.BAS1_V2D, 2, false);
  rd.getArray(db2d.BAS2_V2D, 2, false);
  rd.getArray(db2d.VBAS4, 2, false);
  rd.getArray(db2d.VBAS5, 2, false);
  rd.getArray(db2d.VBAS6, 2, false);
  rd.getArray(mdl.ESTIF, 2, false);
  rd.getArray(mdl.EMASA, 2, false);
  rd.getArray(mdl.EDAMP, 2, false);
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
  if (ctl.NSOLV != 6 && ctl.NSOLV != 1 && !mdl.ELOADG.allocated()) mdl.ELOADG.allocate(ctl.NEQNS);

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

  rd.next();
  restart::getReactions(rd);

  int res = 0;
  LASTLINE_V2D(0, p1, 1, res);
  for (int u : {2, 4, 8}) {
    const int pos = u == 2 ? p2 : u == 4 ? p4 : p8;
    if (!rt::isOpen(u)) continue;
    LASTLINE_V2D(0, pos, u, res);
    rt::endfile(u);
  }
  ARC_COMPLEMT_V2D(0, ILCUR);
  // A dynamic case goes on reading the dynamic data file where it stood.
  // The file-set service also resets the curve-output count: the restored
  // count stays, or the curve files would get their headings again.
  if (ctl.IDINA != 0) {
    const int n1 = ctl.NOUT1, n2 = ctl.NOUT2;
    INICIAL(5);
    ctl.NOUT1 = n1;
    ctl.NOUT2 = n2;
    LASTLINE_V2D(0, p16, 16, res);
  }
  if (gidMode >= 0) REOPENPOST_V2D(gidMode, gidLength);

  // The case is over when its last increment (the step count of a dynamic
  // case) is done.
  if (ctl.IINCS >= ctl.ILASTI) {
    ctl.ISTAGE += 1;
    ctl.IINCS = 1;
  } else {
    ctl.IINCS += 1;
  }
  ctl.INCR1 = ctl.IINCS;
  ctl.ISTAG1 = ctl.ISTAGE;
  rt::writeRecord(2, std::string(80, '='));
  rt::write(2, "('####---> RESTART   Nro.:',I5)", {ctl.IPASS + 1});
  // The elastic matrices and what the mixing theory derives with them are
  // formed again at the first increment run.
  ctl.IPASS = 1;
  rt::close(kUnit);
}

}  // namespace zelk
