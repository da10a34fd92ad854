// Scalar damage of a beam component (law 4) and the damaged tangents.
#include <cmath>
#include <string>

#include "beam/laws/laws_b3d.h"
#include "beam/model/tables_b3d.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"

namespace zelk {

namespace {
// Computes the scalar damage d of one component and scales its elastic stress by 1 - d. DEGRAA_B3D
// forms an equivalent stress tau, compares it with the stored threshold and, when that is reached,
// takes d and its slope from damageOf. DARIGI_B3D then builds the tangent from a gradient, or
// DARINU_B3D by finite differences. The history lives in EBASE: damage, dissipation and threshold
// (words 5, 6 and 7) are read on entry and rewritten at the end. lb3.NUMAT must already name the
// material.
constexpr int M = 6;
constexpr double TINY_F = 1.0000000031710769E-29;  // 1e-29 held in single precision
double prop(int k) { return mdl.PROPS(lb3.NUMAT, k); }

// Equivalent stress of the principal-stress criterion: n weighs the tensile
// part. A zero stress has none (and no direction).
double principalNorm(const double* P, double n) {
  // T / A and C / A are the tensile and compressive shares and add up to 1. For principal stresses
  // 3, -4, 0 and n = 10: A = 7, Q = 25, and the result is (30/7 + 4/7) * 5 = 24.3.
  double A = 0.0, T = 0.0, C = 0.0, Q = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double a = std::fabs(P[i]);
    A += a;
    T += (P[i] + a) / 2.0;
    C += (a - P[i]) / 2.0;
    Q += P[i] * P[i];
  }
  return A == 0.0 ? 0.0 : (n * T / A + C / A) * std::sqrt(Q);
}

// Softening parameter 2 E g n^2 / f^2 (without E for the energy norm): the
// damage curves need it above 1, or the element would snap back.
void checkSoftening(double E, double g, double n, double f, double l) {
  const double Ee = mdl.NCRIT(lb3.NUMAT) == 7 ? 1.0 : E;
  const double s = 2.0 * Ee * g * n * n / (f * f);
  if (s > 1.0) return;
  // g is the fracture energy divided by l, so s falls as 1 / l and l * s is the length at which s
  // is 1. With l = 200 and s = 0.8 the limit is 160.
  const double limit = l * s;
  stopB3D("  >>>> LONG. CARCTERISTICA DEL ELEMENTO MAYOR QUE EL LIMITE", l, limit,
          "element " + std::to_string(ctl->IELEM) + " of characteristic length " + numberText(l) +
              " cannot soften without snap-back: the fracture energy of material " +
              std::to_string(lb3.NUMAT) + " asks for a length below " + numberText(limit));
}

// Damage d of the equivalent stress tau for threshold f (law 4 and its
// numerical tangent), and its slope h = dd/dtau.
void damageOf(double tau, double f, double E, double g, double n, double& d, double& h) {
  const int crit = mdl.NCRIT(lb3.NUMAT);
  if (static_cast<int>(prop(51)) == 1) {
    double H = 0.0;
    bool capped = false;
    if (static_cast<int>(prop(53)) == 0) {
      // H is -1 / s, with s the ratio of checkSoftening, so s above 1 keeps 1 + H positive. For s
      // = 4, H = -0.25 and tau = 2f gives d = 0.5 / 0.75 = 0.667.
      H = crit <= 6 ? -f * f / (2.0 * E * g * n * n) : -f * f / (2.0 * g * n * n);
      if (tau > -f / H) {
        // Past -f / H the softening line has reached zero stress. Holding tau just short of it
        // keeps d slightly below 1, and the slope becomes 0 because d no longer follows tau.
        tau = -0.99999 * f / H;
        capped = true;
      }
    } else {
      // With an imposed modulus the damaged stress (1 - d) tau runs on from f with slope prop(52)
      // / E. For E = 200 and prop(52) = 20, tau = 2f gives d = 0.45 and a stress of 1.1f.
      H = prop(52) / (E - prop(52));
    }
    d = (1.0 - f / tau) / (1.0 + H);
    h = capped ? 0.0 : f / (tau * tau * (1.0 + H));
    if (d > 1.0) {
      d = 1.0;
      h = 0.0;
    }
    return;
  }
  if (static_cast<int>(prop(53)) != 0)
    stopB3D("  >>>> NO ES POSIBLE CON UNA LEY EXP. PROPS(NUMAT,53)=0", ctl->IELEM, ctl->KGPNT,
            "material " + std::to_string(lb3.NUMAT) +
                " has exponential softening, which takes no imposed softening parameter (slot 53 must be 0)");
  // Equal to 2 / (s - 1) with the ratio of checkSoftening, hence the need for s above 1. For s =
  // 3, A = 1 and tau = 2f gives d = 1 - 0.5 exp(-1) = 0.816.
  const double A = crit <= 6 ? 1.0 / (g * E * n * n / (f * f) - 0.5) : 1.0 / (g * n * n / (f * f) - 0.5);
  const double e = std::exp(A * (1.0 - tau / f));
  d = 1.0 - (f / tau) * e;
  h = (A * tau + f) * e / (tau * tau);
}
}  // namespace

// Both damaged tangents map as the elastic one does: ASMTI * D * AEMX.
void DARIGI_B3D(const double* DMATX, double* DMATP, double DAMAG, const double* ASMTI, const double* AEMX,
                const double* FDEF, double DALPH, const double* SIGMA, const double* VECTF) {
  (void)FDEF;
  // The first term is the secant stiffness. The second is the stress lost as damage grows: DALPH
  // is dd/dtau and VECTF must be dtau/dstrain. With DALPH = 0 only the secant remains.
  double DPLAS[M * M] = {};
  const int n = ctl->NSTRE;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      DPLAS[i + j * M] = (1.0 - DAMAG) * DMATX[i + j * M] - DALPH * SIGMA[i] * VECTF[j];
  ANISOT_B3D(DPLAS, AEMX, ASMTI, DMATP);
}

void DARINU_B3D(const double* DMATX, double* DMATP, const double* EBASE, double DAMAG, const double* ASMTI,
                const double* AEMX, const double* FDEF, const double* SIGMA, const double* STRAT,
                double GFRAC) {
  (void)EBASE;
  (void)FDEF;
  // Each strain is raised by h in turn, and the change of damaged stress over h fills one column.
  // SIGMA must still be the undamaged stress, so the call has to come before DEGRAA_B3D scales it.
  // r0 is the initial strength, not the stored threshold, as in the damage call of DEGRAA_B3D.
  const double h = 1.0E-6, E = prop(1), r0 = prop(30), n = prop(31);
  const int n1 = ctl->NSTR1;
  double DPLAS[M * M] = {};
  for (int i = 0; i < n1; ++i) {
    double S[M], P[M] = {};
    for (int k = 0; k < M; ++k) S[k] = STRAT[k];  // entries beyond NSTR1 as the strain has them
    S[i] += h;
    PROVEC_B3D(DMATX, S, 1, M);
    PRINSI_B3D(S, P);
    const double tau = principalNorm(P, n);
    double d = 0.0, slope = 0.0;
    damageOf(tau, r0, E, GFRAC, n, d, slope);
    for (int e = 0; e < n1; ++e) DPLAS[e + i * M] = ((1.0 - d) * S[e] - (1.0 - DAMAG) * SIGMA[e]) / h;
  }
  ANISOT_B3D(DPLAS, AEMX, ASMTI, DMATP);
}

void DEGRAA_B3D(double* SIGMA, const double* STRES, const double* STRAP, double* EBASE, double& TANFLG,
                double* DMATX, double* SGTOT, double* DMATP, const double* STRAT, double DVOLU,
                const double* ASMTI, const double* AEMX, const double* FDEF) {
  (void)STRES;
  const int m = lb3.NUMAT, crit = mdl.NCRIT(m), ns = ctl->NSTRE, n1 = ctl->NSTR1;
  const double d0 = EBASE[5], r0 = EBASE[7], D0 = EBASE[6];
  const double J = lb3.DETF;
  TANFLG = 1.0;
  double l = 0.0;
  if (ctl->NTYPE == 1 || ctl->NTYPE == 2)
    l = lb3.ELMEAS;
  else
    l = lb3.VAREL1 != 0.0 ? lb3.VAREL1 : std::sqrt(lb3.ELMEAS * J);
  // Energy per unit volume: dividing by the element length keeps the dissipated energy from
  // depending on the mesh. l must not be zero.
  const double g = prop(54) / l, E = prop(1), f = prop(30), n = prop(31);

  double tau = 0.0, VECTF[M] = {};
  if (crit <= 4) {
    double PM = 0, J2 = 0, J3 = 0, SQ = 0, SMAX = 0, TH = 0, DFDC = 0, DFDPHI = 0, ANORM = 0, DEVIA[M] = {};
    PLINVA_B3D(SIGMA, EBASE[1], d0, PM, J2, J3, DEVIA, SQ, SMAX, TH, DFDC, DFDPHI, tau, 0.0, STRAP, FDEF);
    PLYIEL_B3D(VECTF, EBASE[1], crit, prop(20), prop(23), prop(24), prop(25), J2, DEVIA, SQ, SMAX, TH, ANORM,
               FDEF);
    // Takes the gradient from stress space to strain space, as DARIGI_B3D needs. Under criterion
    // 7, SIGMA / tau is already a strain gradient.
    PROVEC_B3D(DMATX, VECTF, 1, M);
  } else if (crit == 6) {
    double P[M] = {};
    PRINSI_B3D(SIGMA, P);
    tau = principalNorm(P, n);
    if (tau > 0.0) {
      VECTF[0] = P[0] / tau;
      VECTF[1] = P[1] / tau;
      VECTF[3] = P[2] / tau;
    }
  } else if (crit == 7) {
    double s = 0.0;
    for (int i = 0; i < M; ++i) s += STRAT[i] * SIGMA[i];
    tau = s >= TINY_F ? std::sqrt(s) : 0.0;
    if (tau > 0.0)
      for (int i = 0; i < M; ++i) VECTF[i] = SIGMA[i] / tau;
  }
  lb3.TFACT = 1.0;

  double d = d0, h = 0.0, r = r0, D = D0, dd = 0.0, psi0 = 0.0;
  if (tau >= r0 && tau > 0.0) {
    r = tau;
    checkSoftening(E, g, n, f, l);
    damageOf(tau, f, E, g, n, d, h);
    dd = d - d0;
    // Elastic energy of the undamaged stress, so it must be summed before SIGMA is scaled below.
    // An increase of 0.1 in d at psi0 = 0.02 dissipates 0.002.
    for (int i = 0; i < n1; ++i) psi0 += 0.5 * STRAT[i] * SIGMA[i];
    D = D0 + dd * psi0;
    if (ctl->KRESL >= 2) {
      TANFLG = 0.0;
      if (crit == 6)
        DARINU_B3D(DMATX, DMATP, EBASE, d, ASMTI, AEMX, FDEF, SIGMA, STRAT, g);
      else
        DARIGI_B3D(DMATX, DMATP, d, ASMTI, AEMX, FDEF, h, SIGMA, VECTF);
    } else {
      ANISOT_B3D(DMATX, AEMX, ASMTI, DMATP);
    }
  } else {
    if (ctl->LARGE != 0 && ctl->KLAR2 == 2 && ctl->NTYPE >= 3 && ctl->NTYPE <= 5)
      pullBackTangent(DMATX, FDEF);
    // Below the threshold the stress is (1 - d) times the elastic one, and
    // so is its tangent.
    DARIGI_B3D(DMATX, DMATP, d0, ASMTI, AEMX, FDEF, 0.0, SIGMA, VECTF);
  }
  for (int i = 0; i < ns; ++i) {
    SGTOT[i] = (1.0 - d) * SIGMA[i];
    // SIGMA is overwritten as well, so a caller that still needs the undamaged stress must keep a
    // copy, as ECUAG_B3D does.
    SIGMA[i] = SGTOT[i];
  }
  lb3.DISIP += J * DVOLU * dd * psi0;
  // DAMNU sums d times volume and DAMDE the volume of the points with damage; undamaged points add
  // to neither.
  lb3.DAMNU += d * J * DVOLU;
  if (d > 0.0) lb3.DAMDE += J * DVOLU;
  // Word 3 holds the damaged equivalent stress and word 7 the undamaged one, the value the next
  // tau is compared with.
  EBASE[3] = (1.0 - d) * tau;
  EBASE[11] = lb3.TFACT * EBASE[3];
  EBASE[5] = d;
  EBASE[6] = D;
  EBASE[7] = r;
}

}  // namespace zelk
