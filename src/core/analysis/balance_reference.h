// What the residual of an equilibrium iteration is measured against in a
// step that integrates in time (the 3D, plane and beam programs).
#pragma once

namespace zelk {

// A dynamic step balances its loads with the inertia, damping and internal
// forces, and its loads may pass through zero or vanish while the body
// moves (a body left to itself): a residual measured against the loads
// alone would then be round-off over round-off, or nothing at all.
struct DynamicBalance {
  // The largest norm of the loads in hand, the internal forces, the inertia
  // and damping forces, and `largestLoad`, the largest norm of loads and
  // reactions the run has carried in a converged iteration, which sets the
  // scale of the round-off a body in free flight carries.
  double reference = 0.0;
  // What the internal forces carry: the loads and reactions less the inertia
  // and damping forces, on the equations `counted` takes (all when null).
  double carried = 0.0;
  // The residual the step allows: `tolerance` per cent of the reference.
  double resolution = 0.0;
};

// From the assembled loads and reactions TOFOR, the assembled element forces
// STFOR (internal, inertia and damping) and the assembled internal forces
// INFOR, neq entries each, in one pass.
DynamicBalance dynamicBalance(const double* TOFOR, const double* STFOR, const double* INFOR, int neq,
                              double largestLoad, double tolerance, const int* counted = nullptr);

// The force measure of damage, 1 - |internal| / |carried|: the internal
// forces against the forces they carry, which in a static step are the
// loads, and in a dynamic one the loads less inertia and damping (the loads
// alone would make a body moving freely, or mostly by its inertia, look
// damaged past all bounds). Carried forces within `resolution`, what the
// balance was solved to, are round-off: nothing is carried, and nothing is
// measured (0).
double forceDamage(double internal, double carried, double resolution);

}  // namespace zelk
