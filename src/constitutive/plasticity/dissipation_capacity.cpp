// Plastic dissipation capacity of the dissipation-based hardening types and
// the equivalent hardening stress that weighs the tensile and the
// compressive curve; the characteristic length they share.
#include <cmath>
#include <vector>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/plasticity/plasticity.h"
#include "constitutive/plasticity/plasticity_detail.h"

namespace zelk {

namespace plast {

// Turns a stress and a plastic strain increment into growth of the normalised dissipation, and
// mixes two hardening curves into one threshold. The capacity routines divide properties 13 and 19
// by the element length and test the latter against the length limit. PLCAPA and PLCAPA_B then
// pass a weight f to advance, while PLCAPA_E hands back the factor FACTE and leaves DKAPA at zero.
// PLEQUI and PLEQUI_E evaluate both curves at the accumulated CAPAP. Material data come from prop
// and cmod, which must describe the current point before a call.
void checkLengthLimit(double L, double G, std::string_view MSG) {
  // Without an energy there is no softening branch to limit.
  if (!(G > 0.0)) return;
  const double LIMIT = softeningLengthLimit(prop(1), G, prop(7));
  if (L >= LIMIT) ENDSERROR(MSG, L, LIMIT);
}

}  // namespace plast

using namespace plast;

namespace {

constexpr char BEYOND[] = "  >>>> CHARACTERISTIC LENGTH OF THE ELEMENT BEYOND LIMIT";

// Steps shared by the capacity routines once the weight f is known.
void advance(const double* SIGMA, const double* DP, double f, int KMODE, double& CAPAP, double* HCAPA,
             double& DKAPA) {
  DKAPA = 0.0;
  for (int i = 0; i < cmod->NSTRE; ++i) {
    HCAPA[i] = SIGMA[i] * f;
    DKAPA += HCAPA[i] * DP[i];
  }
  // Negative work or an already spent point adds nothing, though HCAPA stays filled. The sum
  // itself has no cap: 0.9 plus an increment of 0.3 gives 1.2, which is why curves 1 to 4 have a
  // branch beyond 1.
  if (DKAPA < 0.0 || CAPAP >= 1.0) DKAPA = 0.0;
  if (KMODE == 2) CAPAP += DKAPA;
}

}  // namespace

void PLCAPA(const double* SIGMA, const double* DP, double EQSIG, double DVOLB, double DVOLA, double RTENS,
            double RCOMP, int KMODE, double& GFTEN, double& GFCOM, double& CAPAP, double* HCAPA,
            double& DKAPA) {
  const double L = elementLength(DVOLA, DVOLB);
  GFTEN = prop(13) / L;
  GFCOM = prop(19) / L;
  checkLengthLimit(L, prop(19), BEYOND);
  // A term with a negligible energy is dropped instead of divided by. With weights 0.25 and 0.75
  // and energies 50 and 500, f = 0.005 + 0.0015 = 0.0065.
  double f = GFTEN > MICRO_F ? RTENS / GFTEN : 0.0;
  f += GFCOM > MICRO_F ? RCOMP / GFCOM : 0.0;
  advance(SIGMA, DP, f, KMODE, CAPAP, HCAPA, DKAPA);
}

void PLCAPA_B(const double* SIGMA, const double* DP, double EQSIG, double DVOLA, double RTENS, double RCOMP,
              double SUMSA, int KMODE, double& CAPAP, double* HCAPA, double& DKAPA, double& GFTEN,
              double& GFCOM, double DVOLB) {
  const double L = elementLength(DVOLA, DVOLB);
  GFTEN = prop(13) / L;
  GFCOM = prop(19) / L;
  checkLengthLimit(L, prop(19), "  >>>> LONG. CARACTERISTICA DEL ELEMENTO MAYOR QUE EL LIMITE");
  double f = 0.0;
  if (SUMSA != 0.0) {
    // With EQSIG 10, prop(20) 10 and SUMSA 10, rt is 0.1 and rc is 1; both enter f squared.
    const double rt = std::fabs(EQSIG / prop(20)) / SUMSA, rc = std::fabs(EQSIG) / SUMSA;
    f = RTENS * rt * rt / GFTEN + RCOMP * rc * rc / GFCOM;
  }
  advance(SIGMA, DP, f, KMODE, CAPAP, HCAPA, DKAPA);
}

void PLCAPA_E(double EQSIG, double DVOLA, double RTENS, double RCOMP, double SUMSB, double SUMSC, double& GE1,
              double& GE2, double& DKAPA, double& FACTE, double DVOLB) {
  DKAPA = 0.0;
  const double n = prop(20);
  const double L = elementLength(DVOLA, DVOLB);
  const double GFTEN = prop(13) / L, GFCOM = prop(19) / L;
  checkLengthLimit(L, prop(19), BEYOND);
  FACTE = 0.0;
  if (EQSIG == 0.0) {
    GE1 = GFTEN;
    GE2 = GFCOM;
  } else {
    GE1 = n * SUMSB / std::fabs(EQSIG);
    GE2 = SUMSC / std::fabs(EQSIG);
    // A fraction below one enlarges both energies and so slows the dissipation: 0.5 doubles GE1
    // and GE2 and halves FACTE.
    if (cmod->FRACL < 1.0) {
      // Without a card length both energies are taken as unbounded: no growth.
      if (cmod->FRACL == 0.0) return;
      GE1 /= cmod->FRACL;
      GE2 /= cmod->FRACL;
    }
  }
  if (GE1 > MICRO_F) FACTE += n * RTENS / GE1;
  if (GE2 > MICRO_F) FACTE += RCOMP / GE2;
}

void PLEQUI(double CAPAP, const double* GE, double RTENS, double RCOMP, double& PREYS, double& HMODU) {
  const double s0 = prop(7);
  double PREY[2], PEND[2];
  for (int i = 0; i < 2; ++i) {
    // Tension reads its curve type at property 8 and its data at 9 to 12, compression at 14 and 15
    // to 18. Only type 6 fills hv[4] to hv[10], with its polynomial coefficients.
    const int b = i == 0 ? 8 : 14;
    const int NINDI = static_cast<int>(prop(b));
    double hv[11];
    for (int j = 0; j < 4; ++j) hv[j] = prop(b + 1 + j);
    const int nh = NINDI == 6 ? 11 : 4;
    if (NINDI == 6)
      for (int j = 0; j < 7; ++j)
        hv[4 + j] = i == 0 ? cmod->AXISX(cmod->NUMAT, j + 1) : cmod->AXISY(cmod->NUMAT, j + 1);
    PLCURV(CAPAP, GE[i], s0, NINDI, nh, hv, PREY[i], PEND[i]);
  }
  PREYS = RTENS * PREY[0] + RCOMP * PREY[1];
  // The slope of the weighted threshold itself: the return and its
  // consistent tangent need dPREYS/dCAPAP at fixed weights.
  HMODU = RTENS * PEND[0] + RCOMP * PEND[1];
}

void PLEQUI_E(double DVOLA, double CAPAP, double RTENS, double RCOMP, double& PREYS, double& HMODU,
              double DVOLB) {
  const double n = prop(20), s0 = prop(7);
  double PREY[2], PEND[2];
  for (int i = 0; i < 2; ++i) {
    const int b = i == 0 ? 8 : 14;
    // The tensile curve starts at s0 / n and is multiplied by n below, so both curves share the
    // compressive scale: s0 = 30 and n = 10 start it at 3, which counts as 30. Property b + 2 goes
    // before b + 1.
    PLCURV_E(DVOLA, static_cast<int>(prop(b)), PREY[i], PEND[i], CAPAP, prop(b + 5), i == 0 ? s0 / n : s0,
             prop(b + 2), prop(b + 1), prop(b + 3), static_cast<int>(prop(b + 4)), DVOLB);
  }
  PREYS = RTENS * n * PREY[0] + RCOMP * PREY[1];
  HMODU = RTENS * n * PEND[0] + RCOMP * PEND[1];
}

}  // namespace zelk
