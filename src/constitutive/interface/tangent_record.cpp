// A complete database-4 record of one material in plane stress: isotropic
// and orthotropic matrices, the diagonal scaling and the maps between them.
#include <algorithm>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/transfer.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"

namespace zelk {

void TRADDATABASE4(double* REC, int IMAT) {
  const rt::Array<double>& PROPS = mdl.PROPS;
  auto P = [&](int k) { return PROPS(IMAT, k); };
  for (int i = 0; i < 213; ++i) REC[i] = 0.0;
  const double EMAX = std::max(P(1), P(37));
  const double S[6] = {P(45), P(46), P(47), P(48), P(70), P(71)};
  // The record holds 1/S: a zero scaling is refused rather than divided by.
  for (int i = 0; i < 6; ++i)
    if (S[i] == 0.0) ENDSERROR(" >>> ZERO DIAGONAL SCALING IN THE TANGENT RECORD (MATERIAL)", IMAT, i + 1);
  mdl.MAEULER(1, IMAT) = P(72);
  mdl.MAEULER(2, IMAT) = P(44);
  mdl.MAEULER(3, IMAT) = P(73);

  double fE = 1.0, fN = 1.0;
  const double T = ctl->TEMPST;
  if (offReference(T, P(64))) {
    if ((P(65) != 0.0 && EMAX == 0.0) || (P(66) != 0.0 && P(2) == 0.0))
      ENDSERROR(" >>> TEMPERATURE TABLE SCALES A ZERO ELASTIC CONSTANT", EMAX, P(2));
    if (P(65) != 0.0)
      fE = CAMBIOPORTEMP(T, &mdl.XTEMPE(1, IMAT), &mdl.YDATAE(1, IMAT), static_cast<int>(P(65))) / EMAX;
    if (P(66) != 0.0)
      fN = CAMBIOPORTEMP(T, &mdl.XTEMPV(1, IMAT), &mdl.YDATAV(1, IMAT), static_cast<int>(P(66))) / P(2);
  }
  constexpr double SMALL = 1.0000000133514320e-10;  // 1e-10 held in single precision
  const double E1 = fE * P(1), E2 = fE * P(37), nu = fN * P(2), nup = fN * P(36);
  double Gs = fE * P(43);
  if (Gs == 0.0) Gs = 1.0 / ((1.0 + nup) / E1 + (1.0 + nu) / E2);
  const double d = 1.0 / (1.0 - nu * nup);
  double O[36] = {}, OI[36] = {}, Q[36] = {}, QI[36] = {}, G[36], GI[36] = {};
  O[0] = E1 * d;
  O[0 + 6 * 1] = nu * E1 * d;
  O[1 + 6 * 0] = nup * E2 * d;
  O[1 + 6 * 1] = E2 * d;
  O[2 + 6 * 2] = Gs;
  O[3 + 6 * 3] = O[4 + 6 * 4] = O[5 + 6 * 5] = SMALL;
  if (ctl->NTYPE == 6 || ctl->NTYPE == 7 || ctl->NTYPE == 8) INVMTX(6, O, OI);
  const double E = EMAX * fE, Gi = E / (2.0 * (1.0 + nu)), e = 1.0 / (1.0 - nu * nu);
  Q[0] = Q[1 + 6 * 1] = E * e;
  Q[0 + 6 * 1] = Q[1 + 6 * 0] = nu * E * e;
  Q[2 + 6 * 2] = Gi;
  Q[3 + 6 * 3] = Q[4 + 6 * 4] = Q[5 + 6 * 5] = SMALL;
  INVMTX(6, Q, QI);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      double s = 0.0;
      for (int k = 0; k < 6; ++k) s += QI[i + 6 * k] * S[k] * O[k + 6 * j];
      G[i + 6 * j] = s;
    }
  INVMTX(6, G, GI);
  COMPON(REC, Q, 21, 0, 2, 6);
  COMPON(REC + 21, G, 36, 1, 2, 6);
  COMPON(REC + 57, O, 36, 1, 2, 6);
  for (int i = 0; i < 6; ++i) {
    REC[93 + i] = S[i];
    REC[135 + i] = 1.0 / S[i];
  }
  COMPON(REC + 99, OI, 36, 1, 2, 6);
  COMPON(REC + 141, GI, 36, 1, 2, 6);
}

}  // namespace zelk
