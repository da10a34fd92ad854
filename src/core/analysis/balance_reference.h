// What the residual of an equilibrium iteration is measured against in a
// step that integrates in time (the 3D, plane and beam programs).
#pragma once

namespace zelk {

// Norms, over every equation (restrained ones with their reactions), of the
// forces an iteration balances.
struct BalanceNorms {
  double load = 0.0;      // loads and reactions
  double internal = 0.0;  // internal forces
  double motion = 0.0;    // inertia and damping forces
};

// From the assembled loads and reactions TOFOR, the assembled element forces
// STFOR (internal, inertia and damping) and the assembled internal forces
// INFOR, neq entries each.
BalanceNorms balanceNorms(const double* TOFOR, const double* STFOR, const double* INFOR, int neq);

// A dynamic step balances its loads with the inertia, damping and internal
// forces, and its loads may pass through zero or vanish while the body
// moves (a body left to itself): a residual measured against the loads
// alone would then be round-off over round-off, or nothing at all. The
// reference is the largest of the loads in hand, the internal forces, the
// inertia and damping forces, and `largestLoad`, the largest norm of loads
// and reactions the run has carried in a converged iteration, which sets
// the scale of the round-off a body in free flight carries.
double dynamicReference(const BalanceNorms& n, double largestLoad);

// What the internal forces of a dynamic step carry: the loads and reactions
// TOFOR less the inertia and damping forces (STFOR - INFOR), on the
// equations `counted` takes (all when null); the norm.
double carriedNorm(const double* TOFOR, const double* STFOR, const double* INFOR, int neq,
                   const int* counted = nullptr);

// The force measure of damage, 1 - |internal| / |carried|: the internal
// forces against the forces they carry, which in a static step are the
// loads, and in a dynamic one the loads less inertia and damping (the loads
// alone would make a body moving freely, or mostly by its inertia, look
// damaged past all bounds). Carried forces within `resolution`, what the
// balance was solved to, are round-off: nothing is carried, and nothing is
// measured (0).
double forceDamage(double internal, double carried, double resolution);

}  // namespace zelk
