/*
 * Carries a ground-motion record from the data channel to the increments: points are read into TC
 * and ACC, a component can be resampled in place on the step times, ACC is copied to ACL, and each
 * increment takes the difference of two ACL rows. The fault functions change nothing; they return
 * a message, or an empty string when they find nothing to report.
 */
#include "core/run/accelerogram.h"

#include <algorithm>
#include <cmath>

#include "core/run/control.h"
#include "core/run/free_read.h"
#include "core/run/model_arrays.h"
#include "runtime/text.h"

namespace zelk {

void readAccelerogramPoints(int npts, double scale, const std::string& what) {
  {
    FreeRead r(16, what);
    for (int i = 1; i <= npts; ++i) {
      mdl.TC(i) = r.real();
      mdl.ACC(i, 1) = r.real();
      mdl.ACC(i, 2) = r.real();
    }
  }
  // The factor applies to the two components only; the times in TC stay as read.
  for (int i = 1; i <= npts; ++i) {
    mdl.ACC(i, 1) *= scale;
    mdl.ACC(i, 2) *= scale;
  }
}

void resampleOnSteps(int p, const double* times, double* X, double* F) {
  const auto T = [times](int i) { return times[i - 1]; };
  const auto x = [X](int i) { return X[i - 1]; };
  // Both the table and the step count cap the rows: NTABL 100 with NSTEP 200 ends at row 101, and
  // rows 102 to 201 stay 0.
  const int S = ctl->NSTEP, last = std::min(ctl->NTABL + 1, S + 1);
  for (int j = 1; j <= S + 1; ++j) F[j - 1] = 0.0;
  F[0] = X[0];
  // k carries over from step to step: t grows with a positive DTIME, so the segment search never
  // has to go back.
  int k = 1;
  for (int j = 2; j <= last && p >= 2; ++j) {
    const double t = (j - 1) * ctl->DTIME;
    if (t > T(p)) break;
    F[j - 1] = recordValueAt(T, x, p, k, t);
  }
  // X is overwritten only here because the loop above still reads the record's points from it; it
  // needs room for NSTEP + 1 rows.
  for (int j = 1; j <= S + 1; ++j) X[j - 1] = F[j - 1];
}

void keepAccelerogram(int rows) {
  const int n = static_cast<int>(mdl.ACL.extent(1));
  const int end = std::min(std::max(rows, ctl->NSTEP + 1), n);
  for (int c = 1; c <= 2; ++c)
    for (int i = 1; i <= end; ++i) mdl.ACL(i, c) = i <= rows ? mdl.ACC(i, c) : 0.0;
}

void groundAccelerationStep(int k, double& dx, double& dy) {
  dx = dy = 0.0;
  // Row k + 1 is read below, so it must lie within ACL as well as within the table.
  if (k < 1 || k > ctl->NTABL || k + 1 > static_cast<int>(mdl.ACL.extent(1))) return;
  dx = mdl.ACL(k + 1, 1) - (k == 1 ? 0.0 : mdl.ACL(k, 1));
  dy = mdl.ACL(k + 1, 2) - (k == 1 ? 0.0 : mdl.ACL(k, 2));
}

void startGroundAcceleration(int first, int ndof) {
  for (int l = 1; l <= std::min(ndof, 2); ++l) {
    const int g = first + l - 1;
    // Restrained DOFs and equation numbers out of range are passed over; the value is added to the
    // acceleration already there.
    if (g >= 1 && g <= ctl->NEQNS && mdl.IFFIX(g, 1) == 0) mdl.TDISP(g, 3) += mdl.ACL(1, l);
  }
}

std::string accelerogramRowsFault() {
  if (ctl->IACCE != 1 || ctl->NTABL >= ctl->NSTEP) return {};
  return "table rows (item 3 of the dynamic data record) " + std::to_string(ctl->NTABL) +
         " do not cover the " + std::to_string(ctl->NSTEP) +
         " time steps of the accelerogram: give at least the number of time steps";
}

std::string recordTimeStepFault() {
  // Only an accelerogram is resampled with the record's time step; a table
  // or a cyclic programme runs on the card's, and stored files may leave
  // the record's at any value there.
  if (ctl->IACCE != 1 || ctl->DTIME > 0.0) return {};
  return "time step (item 2 of the dynamic data record) " + rt::gtext(ctl->DTIME, 9) + " is not positive";
}

std::string cardTimeStepFault(double card, bool dynamic, double record, const std::string& stage) {
  const std::string item = "time increment DTIME (item 3 of the increment card) " + rt::gtext(card, 9);
  if (card < 0.0) return item + stage + " is negative: time runs forward";
  // The tolerance is relative: around 0.01 a difference up to 1e-11 passes, and two zero steps
  // count as equal.
  if (dynamic && ctl->IACCE == 1 &&
      std::abs(card - record) > 1e-9 * std::max(std::abs(card), std::abs(record)))
    return item + " differs from the time step " + rt::gtext(record, 9) +
           " of the dynamic data record (item 2)" + stage +
           ": a dynamic stage has one time step, give both the same";
  return {};
}

}  // namespace zelk
