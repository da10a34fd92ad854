// Ground acceleration of a dynamic stage: the accelerogram block of the
// dynamic data file, and the inertial loads of each increment's change of
// ground acceleration.
#include <string>

#include "core/run/accelerogram.h"
#include "core/run/control.h"
#include "core/run/free_read.h"
#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/stop.h"
#include "solid3d/database/database3d.h"
#include "solid3d/iteration/dynamics3d.h"
#include "solid3d/loads/loads.h"

namespace zelk {

namespace {

// Capacity of the tables below: both the points read and the instants after resampling must fit in
// it.
constexpr int kRows = 5000;
constexpr int kDin = 16;

// Allocates only what is missing, so a later call leaves a record already read untouched.
void ensureTables() {
  for (auto* a : {&mdl.TC, &mdl.FAU})
    if (!a->allocated()) a->allocate(kRows);
  for (auto* a : {&mdl.ACC, &mdl.ACL})
    if (!a->allocated()) a->allocate(kRows, 2);
}

}  // namespace

// Takes the records in file order: count, scale and resampling flag, then a title, then the
// points. Scaling comes before resampling, and the count kept at the end is that of the final
// table.
void ACELER_V3D() {
  ensureTables();
  const std::string stage = stageText();
  int npts = 0, iresa = 0;
  double scale = 0.0;
  {
    FreeRead r(kDin, "accelerogram record" + stage);
    r.need(npts), r.need(scale), r.need(iresa);
  }
  if (npts < 0 || npts > kRows)
    rt::ioError(kDin, "accelerogram point count " + std::to_string(npts) + " outside 0.." +
                          std::to_string(kRows) + stage);
  std::string title;
  if (!rt::readRecord(kDin, title)) rt::ioError(kDin, "accelerogram title" + stage);
  // A count of zero still consumes one record after the title; its absence is not an error.
  if (npts == 0) {
    std::string skipped;
    rt::readRecord(kDin, skipped);
  } else {
    FreeRead r(kDin, "accelerogram points" + stage);
    for (int i = 1; i <= npts; ++i) r.need(mdl.TC(i)), r.need(mdl.ACC(i, 1)), r.need(mdl.ACC(i, 2));
  }
  // Only the accelerations are scaled; the times in TC stay as read.
  for (int c = 1; c <= 2; ++c)
    for (int i = 1; i <= npts; ++i) mdl.ACC(i, c) *= scale;

  if (iresa == 1) {
    // NSTEP steps have NSTEP + 1 instants: 4999 steps fill the 5000 rows, 5000 are refused.
    const int steps = ctl->NSTEP + 1;
    if (ctl->NSTEP < 0 || steps > kRows)
      rt::ioError(kDin, "step count " + std::to_string(ctl->NSTEP) +
                            " too large to resample the accelerogram" + stage);
    for (int c = 1; c <= 2; ++c) {
      // A fresh copy per column, so both start from the count read.
      int np = npts;
      INTERP_V3D(np, mdl.ACC.ptr(1, c), mdl.FAU.data());
    }
    npts = steps;
  }
  keepAccelerogram(npts);
}

void FMASICV3D() {
  ensureTables();
  double dx = 0.0, dy = 0.0;
  groundAccelerationStep(ctl->IINCS, dx, dy);
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    ctl->IELEM = ie;
    MASMATV3D(ie);
    // Read after MASMATV3D, which fetches the element these sizes belong to.
    const int nd = ctl->NDOFN, nn = ctl->NNODE;
    // Clearing the whole vector keeps the previous increment's loads out and leaves any third
    // direction at zero.
    for (int r = 1; r <= nn * nd; ++r) elm->RLOAD(r, 1) = 0.0;
    for (int a = 1; a <= nn; ++a) {
      // With nd = 3, node 3 has rx = 7 and ry = 8.
      const int rx = (a - 1) * nd + 1, ry = rx + 1;
      double sx = 0.0, sy = 0.0;
      for (int c = 1; c <= nn * nd; ++c) {
        sx += elm->EMASA(rx, c);
        if (nd >= 2) sy += elm->EMASA(ry, c);
      }
      elm->RLOAD(rx, 1) += dx * sx;
      if (nd >= 2) elm->RLOAD(ry, 1) += dy * sy;
    }
    // Stores the element before the next fetch replaces the work arrays.
    BASE5I_V3D(ie);
  }
  ctl->IELEM = ctl->NELEM + 1;
  if (ctl->IINCS == 1 && ctl->ITIMS == 1)
    for (int i = 1; i <= ctl->NPOIN; ++i) {
      BASE6O_V3D(mdl.LPNTN(i));
      // The first argument is the node's first equation: LASTEQ = 12 with NDOFNP = 3 gives 10.
      startGroundAcceleration(ctl->LASTEQ - ctl->NDOFNP + 1, ctl->NDOFNP);
    }
}

}  // namespace zelk
