// Explicit elasto-plastic return of a plane-stress point on the four
// components of the solid. Corrections on the three in-plane components with
// the condensed elastic matrix move the stress along D_ps a, which is not the
// deviatoric direction: the flow direction turns from pass to pass (or from
// sub-step to sub-step) and the plastic strain builds up along that path, so
// a uniaxial bar ends with the wrong lateral and thickness plastic strains.
// Here the law integrates the point as a solid whose out-of-plane elastic
// strain is the unknown that brings sigma_zz back to zero; the tangent is
// condensed to the in-plane components.
#pragma once

#include <algorithm>
#include <cmath>

#include "core/run/control.h"
#include "plane2d/laws/laws2d.h"

namespace zelk {

// The point's vectors and record as the dispatcher hands them to a law.
struct PlaneStressPoint2D {
  double* SIGMA;   // trial stress
  double* STRES;   // trial stress increment
  double* SGTOT;   // returned stress
  double* STRAP;   // plastic strain
  double* RECORD;  // words 1 to 33 of the component record (DMATP from word 18)
  double* SCALA;   // scalar state of the law
};

// Solid matrix (4 x 4, column-major) of an isotropic plane-stress matrix
// DMATX; false when DMATX is not isotropic or nu is out of (-1, 0.5).
bool isotropicSolid2D(const double* DMATX, double* D4);

// Saved state of a point and the sums of the residual pass.
struct PlaneStressSave2D {
  double SIGMA[4], STRES[4], STRAP[4], RECORD[33], SCALA, DISINC, DAMNUM, DAMDEN;
  void save(const PlaneStressPoint2D& p);
  // Restores the point and sets the trial to the one of out-of-plane elastic
  // strain z (beyond the plane-stress one); DMATP := D4 packed over 4.
  void trial(const PlaneStressPoint2D& p, const double* D4, double z) const;
};

// Condenses the 4 x 4 packed tangent of the record to the in-plane 3 x 3 one.
void condensePlaneStress2D(double* RECORD, const PlaneStressSave2D& saved);

[[noreturn]] void planeStressNoConvergence2D(double SZZ);

// Runs law(D4) until its sigma_zz vanishes. Returns false (law not run) when
// the point is not an isotropic small-strain plane-stress point.
template <class Law>
bool planeStressReturn2D(const double* DMATX, const PlaneStressPoint2D& p, Law&& law) {
  if (ctl->NTYPE != 3 || ctl->LARGE != 0) return false;
  double D4[16];
  if (!isotropicSolid2D(DMATX, D4)) return false;
  PlaneStressSave2D saved;
  saved.save(p);
  double scale = 0.0;
  for (int i = 0; i < 3; ++i) scale = std::max(scale, std::abs(p.SIGMA[i]));
  scale = std::max(scale, std::abs(p.RECORD[3]));
  // No finer than the law's own yield tolerance, which bounds the noise of
  // an iterated correction.
  const double tol = std::max(1.0e-10 * scale, std::abs(ctl->TOLER * 1.0e-4 * p.RECORD[3]));
  const double D44 = m4(D4, 4, 4);
  double z = 0.0, zPrev = 0.0, rPrev = 0.0;
  for (int pass = 1;; ++pass) {
    saved.trial(p, D4, z);
    {
      // The law sees a solid point; a run end inside it leaves plane stress set.
      struct Solid {
        Solid() { ctl->NTYPE = 4, ctl->NSTRE = 4, law2d.planeStressSolid = true; }
        ~Solid() { ctl->NTYPE = 3, ctl->NSTRE = 3, law2d.planeStressSolid = false; }
      } solid;
      law(D4);
    }
    const double r = p.SGTOT[3];
    if (std::abs(r) <= tol) break;
    if (pass >= 50) planeStressNoConvergence2D(r);
    // Secant on sigma_zz(z) from the elastic slope; the law's tangent is not
    // used, so that the stress does not depend on whether one is formed.
    double slope = pass == 1 || z == zPrev ? D44 : (r - rPrev) / (z - zPrev);
    if (!(std::abs(slope) > 1.0e-12 * D44)) slope = D44;
    zPrev = z, rPrev = r;
    z -= r / slope;
  }
  condensePlaneStress2D(p.RECORD, saved);
  p.SGTOT[3] = p.SIGMA[3] = p.STRES[3] = 0.0;
  return true;
}

}  // namespace zelk
