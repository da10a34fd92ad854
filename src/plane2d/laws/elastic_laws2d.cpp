// Linear elastic, relaxation and Kelvin visco-elastic laws, and the code
// that stops the run.
#include <cmath>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/laws/laws2d.h"

namespace zelk {

void ECUA0_V2D(const double* SIGMA, double* SGTOT, double* DMATX, double* DMATP, const double* AEMX,
               const double* ASMTI, double& MARKER, const double* FGRAD) {
  MARKER = 1.0;
  if (ctl->NTYPE >= 3 && ctl->NTYPE <= 6) ELRIGI_V2D(DMATX, DMATP, AEMX, ASMTI, MARKER, FGRAD);
  for (int i = 1; i <= ctl->NSTRE; ++i) v4(SGTOT, i) = v4(SIGMA, i);
}

// The weight of the strain term: with it a held strain relaxes to
// D (1 - Ev/E) eps at every step size. Ev dt/(2 E theta), the plain
// trapezoidal weight, agrees for short steps but relaxes below the long-term
// stiffness, below zero from a step of about 3.8 theta for Ev = E/2.
double relaxationWeight2D(double Ev, double E, double h) { return Ev / E * (1.0 - h) / (1.0 + h); }

double relaxationFactor2D(double theta) {
  // A relaxation time from the data file that is not positive would divide
  // by zero; say which material holds it.
  if (!(theta > 0.0)) stop2D(" >>> VISCOE: RELAXATION TIME OF THE MATERIAL NOT POSITIVE", ctl->IMAT, theta);
  return std::exp(-ctl->DTIME / theta);
}

// One exponential term: sigma_n+1 = h sigma_n + D[(1 - a) eps_n+1 - (1 + a) h eps_n].
void VISCOE_V2D(const double* STRSG, double& MARKER, const double* DMATX, double* SGTOT, const double* STRAT,
                const double* STRAN) {
  MARKER = 1.0;
  const double E = mdl.PROPS(ctl->IMAT, 1), EV = mdl.PROPS(ctl->IMAT, 49), TH = mdl.PROPS(ctl->IMAT, 50);
  const double h = relaxationFactor2D(TH);
  const double a = relaxationWeight2D(EV, E, h);
  double AUX1[4];
  for (int j = 1; j <= ctl->NSTR1; ++j)
    v4(AUX1, j) = (1.0 - a) * v4(STRAT, j) - (1.0 + a) * h * (v4(STRAT, j) - v4(STRAN, j));
  for (int i = 1; i <= ctl->NSTR1; ++i) {
    double s = h * v4(STRSG, i);
    for (int j = 1; j <= ctl->NSTR1; ++j) s += m4(DMATX, i, j) * v4(AUX1, j);
    v4(SGTOT, i) = s;
  }
}

void VISCOK_V2D(double& MARKER, const double* DMATX, double* SGTOT, double DVOLU, const double* STRAT,
                const double* VSTRAN, const double* VSTRAT) {
  MARKER = 1.0;
  const double eta = mdl.PROPS(ctl->IMAT, 50);
  const int n = ctl->NSTR1;
  for (int i = 1; i <= 4; ++i) v4(SGTOT, i) = 0.0;
  double AUX1[4] = {}, AUX2[4] = {};
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      v4(SGTOT, i) += m4(DMATX, i, j) * (v4(STRAT, j) + eta * v4(VSTRAT, j));
      v4(AUX1, i) += m4(DMATX, i, j) * eta * (v4(VSTRAT, j) - v4(VSTRAN, j));
      v4(AUX2, i) += m4(DMATX, i, j) * eta * v4(VSTRAT, j);
    }
  // Trapezoidal rule between the converged and the current rate.
  double w = 0.0;
  for (int i = 1; i <= n; ++i)
    w += (v4(VSTRAT, i) - v4(VSTRAN, i)) * v4(AUX1, i) + v4(VSTRAT, i) * v4(AUX2, i);
  ctl->DISINC += 0.5 * ctl->DTIME * ctl->DETF * DVOLU * w;
}

void ECUAJ_V2D() {
  for (int i = 1; i <= 4; ++i) law2d.DEEPP[i] = 0.0;
  stop2D("  >>>>  >>>>  DETENIDO EN -ECUAJ- ", ctl->IELEM, law2d.KGASP);
}

}  // namespace zelk
