// Accelerograms of the dynamic data file (channel 16), shared by the 3D,
// plane and beam programs: the points of a record, its resampling onto the
// time steps, and the ground-acceleration change of each increment.
#pragma once

#include <string>

namespace zelk {

// The points of a record: time and the two components of each point into
// TC and ACC, scaled by the header's factor. `what` names the record in
// messages.
void readAccelerogramPoints(int npts, double scale, const std::string& what);

// Value at time t of a record of p >= 2 points (time T(k), value X(k)) that
// starts at time 0, with t at most T(p); k is the segment in hand. A record
// sampled more finely than the time step passes several points in one step:
// k moves on to the segment that holds t.
template <class Times, class Values>
double recordValueAt(const Times& T, const Values& X, int p, int& k, double t) {
  while (k + 1 < p && T(k + 1) < t) ++k;
  const double span = T(k + 1) - T(k);
  // Two points at one time: the later value rather than a division by zero.
  if (span == 0.0) return X(k + 1);
  const double e = k == 1 ? t : t - T(k);
  return X(k) + (X(k + 1) - X(k)) * e / span;
}

// Resamples one component X(1..p) of a record at times T(1..p) onto the
// step times (j - 1) DTIME: X(1) stays; rows j = 2 .. table rows + 1 (at
// most the step count + 1) take the record's value at their time,
// interpolated between the points around it, until the time passes the
// record's last; the other rows up to the step count + 1 are 0. F is work
// space of as many rows.
void resampleOnSteps(int p, const double* T, double* X, double* F);

// ACL rows 1..rows from ACC; the rows after them up to the step count + 1
// are 0, so that no value of an earlier record is applied.
void keepAccelerogram(int rows);

// Change of the ground acceleration over increment k of the stage, which
// ends at time k DTIME: row k + 1 of ACL less row k (for k = 1 the whole
// value at DTIME); 0 past the table rows.
void groundAccelerationStep(int k, double& dx, double& dy);

// A record that does not start from rest (a step at t = 0) accelerates the
// free DOFs at once: at the first Newmark increment of an accelerogram
// stage the acceleration of the node whose equations are first .. first +
// ndof - 1 gains ACL row 1 on its free x and y DOFs, so that the state the
// first step starts from balances the load of time 0 (exactly with a
// lumped mass) and the first step is no ramp.
void startGroundAcceleration(int first, int ndof);

// Empty when the table rows of an accelerogram stage cover its steps; else
// why not, naming the item and the numbers.
std::string accelerogramRowsFault();

// Empty when the dynamic data record's time step (ctl->DTIME as read) is
// positive or not used (a stage without an accelerogram); else why not.
std::string recordTimeStepFault();

// Empty when an increment card's time increment `card` can be run; else why
// not, with `stage` naming the stage. It may not be negative, and the card that opens a dynamic stage
// (dynamic true) driven by an accelerogram must give the time step `record`
// of the stage's dynamic data record: the record's resamples the
// accelerogram, the card's integrates, and two of them would play the
// record at another speed.
std::string cardTimeStepFault(double card, bool dynamic, double record, const std::string& stage);

}  // namespace zelk
