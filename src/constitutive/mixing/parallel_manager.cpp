// The parallel (iso-strain) layer rule: every component takes the layer
// strain; stress, plastic stress, tangent and internal variables are the
// fraction-weighted sums of the components'.
#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constitutive.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/mixing/managers.h"

namespace zelk {

namespace {

// KF > 0 fixes the order at compile time (the same sums in the same order).
template <int KF>
void parallelLayer(double* LSTRSG, double* LSTRPL, double* STRAT, double* STRAN, double DVOLU, double* VSTRAT,
                   double* VSTRAN, double* FGRAD, double* VB1_V3DL, double* VB2_V3DL, double* VB4_V3DL,
                   int MSTRE, double DETF, double& DAMNUM, double& DISINC, double& DAMDEN, double TEMPL) {
  ConstMod& c = *cmod;
  const int K = KF > 0 ? KF : MSTRE;
  const int L1 = c.LREC1(), L2 = c.LREC2(), LI = c.LREC2L(), L4 = c.LREC4();
  const int NC = c.NUMATS(c.ILAY);
  const int L = NC + 1;
  auto rec2 = [&](int copy, int comp) {
    return VB2_V3DL + static_cast<size_t>(LI) * ((copy - 1) + 2 * (comp - 1));
  };
  // The layer tangent summed by rows, as the records store it.
  double CLAYR[36] = {}, CLAY[36], CMAT[36], V1[6], V2[6], V3[6];
  for (int i = 0; i < K; ++i) LSTRSG[i] = LSTRPL[i] = 0.0;
  c.ICOMP = 1;
  double* layer = rec2(2, L);
  for (int k = 1; k <= NC; ++k) {
    c.ICOMP = k;
    EnergyShare share(DAMNUM, DISINC, DAMDEN);
    MODUCO(V1, V2, V3, STRAT, STRAN, DVOLU, VSTRAT, VSTRAN, FGRAD,
           VB1_V3DL + static_cast<size_t>(L1) * 2 * (k - 1), rec2(1, k),
           VB4_V3DL + static_cast<size_t>(L4) * (k - 1), MSTRE, DETF, DAMNUM, DISINC, DAMDEN, TEMPL);
    const double w = c.VOLFMAT(k, c.ILAY);
    share.keep(w);
    for (int i = 0; i < K; ++i) {
      LSTRSG[i] += w * V1[i];
      LSTRPL[i] += w * V2[i];
    }
    const double* comp = rec2(2, k);
    const double* ang = c.MATAEULER.ptr(1, c.NUMAT);
    if (hasAngles(ang)) {
      for (int i = 0; i < K; ++i)
        for (int j = 0; j < K; ++j) CMAT[i + j * K] = comp[L2 + i * K + j];
      ROTM(CMAT, ang, K, 2);
      for (int i = 0; i < K; ++i)
        for (int j = 0; j < K; ++j) CLAYR[i * K + j] += w * CMAT[i + j * K];
    } else {
      for (int i = 0; i < K * K; ++i) CLAYR[i] += w * comp[L2 + i];
    }
    // Slot 9 is the elastic flag: a product of the components'.
    const double flag = L2 > 8 ? layer[8] * comp[8] : 0.0;
    for (int s = 0; s < L2; ++s) layer[s] += w * comp[s];
    if (L2 > 8) layer[8] = flag;
  }
  c.ICOMP = NC + 1;
  const double* la = c.LAYAEULER.ptr(1, c.ILAY);
  if (hasAngles(la)) {
    for (int i = 0; i < K; ++i)
      for (int j = 0; j < K; ++j) CLAY[i + j * K] = CLAYR[i * K + j];
    ROTM(CLAY, la, K, 2);
    for (int i = 0; i < K; ++i)
      for (int j = 0; j < K; ++j) CLAYR[i * K + j] = CLAY[i + j * K];
  }
  for (int i = 0; i < K * K; ++i) layer[L2 + i] = CLAYR[i];
}

}  // namespace

void P_MNGER_V3D(double* LSTRSG, double* LSTRPL, double* STRAT, double* STRAN, double DVOLU, double* VSTRAT,
                 double* VSTRAN, double* FGRAD, double* VB1_V3DL, double* VB2_V3DL, double* VB4_V3DL,
                 int MSTRE, double DETF, double& DAMNUM, double& DISINC, double& DAMDEN, double TEMPL) {
  auto* f = MSTRE == 6 ? parallelLayer<6> : parallelLayer<0>;
  f(LSTRSG, LSTRPL, STRAT, STRAN, DVOLU, VSTRAT, VSTRAN, FGRAD, VB1_V3DL, VB2_V3DL, VB4_V3DL, MSTRE, DETF,
    DAMNUM, DISINC, DAMDEN, TEMPL);
}

}  // namespace zelk
