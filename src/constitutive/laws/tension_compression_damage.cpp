// Tension/compression damage laws 18 and 19: two scalar damage variables on
// the spectral split of the effective stress, (1 - d+) tension part +
// (1 - d-) compression part.
#include <algorithm>
#include <cmath>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/laws/laws.h"
#include "constitutive/plasticity/plasticity.h"

namespace zelk {

namespace {

// SGTEN: the positive principal stresses with their directions; SGCOM the
// rest. LAM: the principal stresses.
void spectralSplit(const double* S, int n, double* SGTEN, double* SGCOM, double* LAM) {
  double V[9];
  JACOBIEIGEN(S, 3, LAM, V);
  for (int i = 0; i < n; ++i) SGTEN[i] = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double x = V[3 * k], y = V[1 + 3 * k], z = V[2 + 3 * k];
    const double dyad[6] = {x * x, y * y, x * y, z * z, x * z, y * z};
    // Keeps a tensile principal stress and drops a compressive one: 5 stays 5, -5 gives 0.
    const double pos = 0.5 * (LAM[k] + std::fabs(LAM[k]));
    for (int i = 0; i < n && i < 6; ++i) SGTEN[i] += pos * dyad[i];
  }
  // Taken as the remainder, the two parts add up to S again, so zero damage returns the stress
  // unchanged.
  for (int i = 0; i < n; ++i) SGCOM[i] = S[i] - SGTEN[i];
}

// A nonzero FRACL overrides the element size; otherwise the cube root of the deformed volume
// serves, so 8 gives 2.
double characteristicLength(double DETF, double DVOLU) {
  return cmod->FRACL != 0.0 ? cmod->FRACL : std::cbrt(DETF * DVOLU);
}

}  // namespace

// SIGMA enters as the undamaged stress and leaves degraded, with a copy in SGTOT. One equivalent
// stress tau drives both damages; the tensile share of the principal stresses picks the curve that
// advances.
void DEGRA18(double* SIGMA, double* STRAT, double& DETF, double& DVOLU, double& DAMNUM, double& DISINC,
             double& DAMDEN, double* SGTOT, double& IELAS) {
  ConstMod& c = *cmod;
  const int n = c.NSTRE, m = c.NUMAT;
  IELAS = 1.0;
  const double E = c.MATPROPS(1, m), f = c.MATPROPS(30, m), ratio = c.MATPROPS(31, m), G = c.MATPROPS(54, m);
  double dt = c.INTVAR(6), w = c.INTVAR(7), rt = c.INTVAR(8), dc = c.INTVAR(13), rc = c.INTVAR(14);
  double r0t = c.INTVAR(15), r0c = c.INTVAR(16);

  double SGTEN[6], SGCOM[6], LAM[3];
  spectralSplit(SIGMA, n, SGTEN, SGCOM, LAM);

  // The criterion's equivalent stress; the damage laws hand no plastic strain
  // and no gradient.
  const double zeros[9] = {};
  double tau = 0.0, pmean, j2, j3, sqj2, devia[6], sigmx, lode, dfdsy, dfdph;
  PLINVA(SIGMA, zeros, zeros, c.INTVAR(2), tau, pmean, j2, j3, sqj2, devia, sigmx, lode, dfdsy, dfdph, n);

  bool grows = true;
  // A point without damage stays elastic while tau is below f; on reaching it, both thresholds and
  // their stored initial values start at f.
  if (dt == 0.0 && dc == 0.0) {
    if (f > tau) {
      grows = false;
    } else {
      rt = rc = r0t = r0c = f;
      c.INTVAR(15) = r0t;
      c.INTVAR(16) = r0c;
    }
  }
  if (grows) {
    const double l = characteristicLength(DETF, DVOLU);
    const double g = ratio * ratio * G / l;
    // The softening needs 2 E g > f^2, that is l below 2 E m^2 G/f^2.
    const double lmax = 2.0 * E * ratio * ratio * G / (f * f);
    if (l >= lmax) ENDSERROR("  >>>> LONG. CARCTERISTICA DEL ELEMENTO MAYOR QUE EL LIMITE", l, lmax);
    // Below both thresholds no damage is added, but the damage already reached still scales the
    // stress further down.
    if (rt > tau && rc > tau) grows = false;
    if (grows) {
      double pos = 0.0, all = 0.0;
      for (double x : LAM) {
        pos += 0.5 * (x + std::fabs(x));
        all += std::fabs(x);
      }
      // Principal stresses 3, -1 and 0 give a share of 3/4; pure tension gives 1, pure compression
      // 0.
      const double share = pos / all;
      bool tension;
      // With ratio 10, shares from 0.9 count as tension and up to 0.1 as compression. Between them
      // the tensile damage tips the choice: share 0.5 is tension at dt 0.5 (0.25) but compression
      // at dt 0.9 (0.05).
      if (share >= 1.0 - 1.0 / ratio)
        tension = true;
      else if (share <= 1.0 / ratio)
        tension = false;
      else
        tension = (1.0 - dt) * share > 0.1;
      double ddt = 0.0, ddc = 0.0;
      if (tension) {
        double t1 = tau;
        DTEN(t1, rt, r0t, E, g, ddt, dt);
      } else {
        double t1 = tau;
        DCOM(t1, rc, r0c, E, g, ddc, dc);
        // Compressive damage that overtakes the tensile one also runs the tension curve, from a
        // fresh copy of tau.
        if (dc > dt && dc > 9.99999993922529e-09) {
          double t2 = tau;
          DTEN(t2, rt, r0t, E, g, ddt, dt);
        }
      }
      double psiT = 0.0, psiC = 0.0;
      for (int i = 0; i < n; ++i) {
        psiT += 0.5 * STRAT[i] * SGTEN[i];
        psiC += 0.5 * STRAT[i] * SGCOM[i];
      }
      const double vol = DETF * DVOLU;
      // w gathers energy per unit volume, DISINC the same amount times the deformed volume.
      w += ddt * psiT + ddc * psiC;
      DISINC += vol * (ddt * psiT + ddc * psiC);
      DAMNUM += (dt + dc) * vol;
      if (dc > 0.0 || dt > 0.0) DAMDEN += vol;
      IELAS = 0.0;
    }
  }
  for (int i = 0; i < n; ++i) {
    SGTOT[i] = (1.0 - dt) * SGTEN[i] + (1.0 - dc) * SGCOM[i];
    SIGMA[i] = SGTOT[i];
  }
  c.INTVAR(6) = dt;
  c.INTVAR(13) = dc;
  c.INTVAR(7) = w;
  c.INTVAR(8) = rt;
  c.INTVAR(14) = rc;
}

// Tension and compression have separate measures and thresholds here, so both damages can grow in
// one step. SIGMA must hold the undamaged stress, and DMATX must be invertible.
void DEGRAC(double* SIGMA, double* DMATX, double* STRAT, double& DETF, double& DVOLU, double& DAMNUM,
            double& DISINC, double& DAMDEN, double* SGTOT, double& IELAS) {
  ConstMod& c = *cmod;
  const int n = c.NSTRE, m = c.NUMAT;
  const double E = c.MATPROPS(1, m), ft = c.MATPROPS(10, m), fc = c.MATPROPS(30, m);
  double dt = c.INTVAR(6), dc = c.INTVAR(13), w = c.INTVAR(7), rt = c.INTVAR(8), rc = c.INTVAR(14);

  double SGTEN[6], SGCOM[6], LAM[3];
  spectralSplit(SIGMA, n, SGTEN, SGCOM, LAM);

  double DMATXI[36] = {}, STAINTEN[6];
  // The compliance turns the tensile stress into an energy norm: for an isotropic matrix of
  // modulus E, a uniaxial stress s gives s / sqrt(E), which meets r0t at s = ft.
  INVMTX(n, DMATX, DMATXI);
  double tauT = 0.0;
  for (int i = 0; i < n; ++i) {
    STAINTEN[i] = 0.0;
    for (int j = 0; j < n; ++j) STAINTEN[i] += DMATXI[i + n * j] * SGTEN[j];
    tauT += SGTEN[i] * STAINTEN[i];
  }
  tauT = std::sqrt(tauT);

  double PC[3], VC[9];
  JACOBIEIGEN(SGCOM, 3, PC, VC);
  const double I1 = SGCOM[0] + SGCOM[1] + SGCOM[3];
  const double soct = I1 / 3.0;
  const double toct = std::sqrt(((PC[0] - PC[1]) * (PC[0] - PC[1]) + (PC[0] - PC[2]) * (PC[0] - PC[2]) +
                                 (PC[2] - PC[1]) * (PC[2] - PC[1])) *
                                (1.0 / 6.0) * 2.0 / 3.0);
  const double q = 1.2 * soct + toct;
  // Hydrostatic compression has no toct and a negative soct, so q is below zero; the guard keeps
  // the root real and such a state adds no compressive damage.
  const double tauC = q > 0.0 ? std::sqrt(std::sqrt(3.0) * q) : 0.0;

  const double r0t = ft / std::sqrt(E);
  // This is tauC under uniaxial compression fc, where soct = -fc / 3 and toct = sqrt(2) fc / 3.
  const double r0c = std::sqrt((std::sqrt(2.0) - 1.2) * std::sqrt(3.0) * fc / 3.0);
  // A fresh point holds zero thresholds; below the initial ones the softening
  // curves would give a negative damage (a stiffer material).
  rt = std::max(rt, r0t);
  rc = std::max(rc, r0c);

  if (tauT > rt || tauC > rc) {
    double ddt = 0.0, ddc = 0.0;
    if (tauT > rt) {
      // The exponential tension softening needs A > 0, that is l below 2 E G+/f+^2.
      const double l = characteristicLength(DETF, DVOLU);
      const double G = c.MATPROPS(54, m);
      const double lmax = 2.0 * E * G / (ft * ft);
      if (l >= lmax) ENDSERROR("  >>>> CHARACTERISTIC LENGTH OF THE ELEMENT BEYOND LIMIT", l, lmax);
      // At a quarter of lmax, E G / (l ft^2) is 2 and A is 1.5.
      const double A = E * (G / l) / (ft * ft) - 0.5;
      rt = tauT;
      // Zero at tauT = r0t; at twice that, with A = 1.5, it is 1 - 0.5 exp(-2/3), about 0.74.
      const double d = std::min(1.0, 1.0 - (r0t / tauT) * std::exp((1.0 - tauT / r0t) / A));
      ddt = d - dt;
      dt = d;
    }
    if (tauC > rc) {
      rc = tauC;
      // The curve's slope at the threshold is negative (3.7627 x 0.7097 <
      // 2.7627): just past it the formula gives a damage below 0, a point
      // stiffer than elastic.
      const double d = std::clamp(
          1.0 - (1.0 - 3.7627) * (r0c / tauC) - 3.7627 * std::exp(0.7097 * (1.0 - tauC / r0c)), 0.0, 1.0);
      // The increment must be taken before dc is overwritten, since it weighs the energy below.
      ddc = d - dc;
      dc = d;
    }
    double psiT = 0.0, psiC = 0.0;
    for (int i = 0; i < n; ++i) {
      psiT += 0.5 * STRAT[i] * SGTEN[i];
      psiC += 0.5 * STRAT[i] * SGCOM[i];
    }
    w += ddt * psiT + ddc * psiC;
    IELAS = 0.0;
    const double vol = DETF * DVOLU;
    DISINC += vol * (ddt * psiT + ddc * psiC);
    DAMNUM += vol * (dt + dc);
    if (dc > 0.0 || dt > 0.0) DAMDEN += vol;
  }
  for (int i = 0; i < n; ++i) {
    SGTOT[i] = (1.0 - dt) * SGTEN[i] + (1.0 - dc) * SGCOM[i];
    SIGMA[i] = SGTOT[i];
  }
  c.INTVAR(4) = (1.0 - dt) * tauT + (1.0 - dc) * tauC;
  c.INTVAR(6) = dt;
  c.INTVAR(13) = dc;
  c.INTVAR(7) = w;
  // Stored after elastic steps as well, so a fresh point holds its initial thresholds from the
  // first call on.
  c.INTVAR(8) = rt;
  c.INTVAR(14) = rc;
}

}  // namespace zelk
