// The material-point step of the 3D program: a Gauss point of a composite
// element through its layers and the constitutive library, and the initial
// elastic tensors at the start of a stage. With it, the forward-difference
// tangent of a composite point, which repeats the layer loop per column.
#include <algorithm>
#include <cmath>
#include <vector>

#include "constitutive/elastic/elastic.h"
#include "constitutive/elastic/small_products.h"
#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constitutive.h"
#include "constitutive/interface/transfer.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/iteration/element_side.h"
#include "solid3d/iteration/iteration.h"
#include "solid3d/loads/loads.h"

namespace zelk {

namespace {

// Layer record copies, grown to the largest layer met and kept: a layer's
// "allocation" is only the extent it uses.
struct LayerArrays {
  std::vector<double> vb1, vb2, vb4;
  void size(int nc) {
    const std::size_t n = static_cast<std::size_t>(nc) + 1;
    const std::size_t n1 = static_cast<std::size_t>(cmod->LREC1()) * 2 * n;
    const std::size_t n2 = static_cast<std::size_t>(cmod->LREC2L()) * 2 * n;
    const std::size_t n4 = static_cast<std::size_t>(cmod->LREC4()) * n;
    if (vb1.size() < n1) vb1.resize(n1);
    if (vb2.size() < n2) vb2.resize(n2);
    if (vb4.size() < n4) vb4.resize(n4);
  }
};
thread_local LayerArrays layers;

// The 33 record-layout values the constitutive library keeps per point.
void recordLayout(int* L) {
  const int M = ctl->MSTRE, C = M * M, B = M * (M + 1) / 2;
  for (int p = 0; p < 13; ++p) L[p] = ctl->NPOS1[p + 1];
  L[13] = ctl->LREC1;
  L[14] = ctl->LREC2;
  L[15] = C + ctl->LREC2;
  L[16] = C + ctl->LREC2;
  for (int p = 0; p < 13; ++p) L[17 + p] = ctl->NPOS4[p + 1];
  L[30] = ctl->NPOS4[pos4::END];
  L[31] = B;
  L[32] = C;
}

void describePoint(int IGAUS) {
  static const rt::Array<double> noPressures;
  ElementWork3D& w = *elw3d;
  const int ie = ctl->IELEM;
  const bool pres = ctl->IMIXED == 1 && mdl.PV.allocated();
  // The points of one element in turn share its description.
  if (w.describeInTurn && w.describedElement == ie && IGAUS == w.describedPoint + 1) {
    describeNextPoint(IGAUS, pres ? mdl.PV : noPressures, pres ? 1 : 0);
    w.describedPoint = IGAUS;
    return;
  }
  int layout[33];
  recordLayout(layout);
  const double fracl = mdl.FRACLONG.allocated() ? mdl.FRACLONG(ie) : 0.0;
  w.describedElement = ie;
  w.describedPoint = IGAUS;
  IMPORTINFON2(ie, IGAUS, mdl.VARELEM.ptr(1, ie), fracl, ctl->IMATC, ctl->NMATC, ctl->NMATS, ctl->MLAYR,
               ctl->MSTRE, layout, mdl.NULAY, mdl.NUCOMF, mdl.TYLAY, mdl.PVLAY, mdl.PARTV, mdl.LCPRO,
               elm->EAEULER.data(), mdl.LAEULER, mdl.MAEULER, mdl.SPDFLAG, mdl.FLAGANI, ctl->NELEM,
               pres ? mdl.PV : noPressures, pres ? 1 : 0, mdl.NTDATA);
}

void mixingFailure() {
  if (std::max(cmod->IERR_SP, cmod->IERR_NT) != 2) return;
  ctl->STOP_TEXT = rt::fpad(cmod->IERR_SP == 2 ? cmod->MSG_SP : cmod->MSG_NT, 64);
  RUNEND_V3D(rt::f32(ctl->IELEM), rt::f32(cmod->ILAY), ctl->STOP_TEXT);
}

// One pass over the layers of the described point. Strain vectors in element
// axes. Returns the composed stress (element axes) and, when STORE, also the
// plastic-stress sum, internal variables and tangent, storing the layer
// records into the iteration copies.
void layerPass(const double* STRAT, const double* STRAN, const double* VSTRAT, const double* VSTRAN,
               int IGAUS, double DVOLU, double* FGRAD, double DETF, bool STORE, double* STRSG, double* PLSUM,
               double* VB2COM, double* TANG) {
  const int M = ctl->MSTRE;
  double lStrat[6], lStran[6], lVstrat[6], lVstran[6], lStress[6], lPlast[6], ang[3];
  for (int i = 0; i < M; ++i) STRSG[i] = 0.0;
  for (cmod->ILAY = 1; cmod->ILAY <= cmod->NLAYR; ++cmod->ILAY) {
    const int l = cmod->ILAY;
    for (int i = 0; i < M; ++i) {
      lStrat[i] = STRAT[i];
      lStran[i] = STRAN[i];
      lVstrat[i] = VSTRAT[i];
      lVstran[i] = VSTRAN[i];
      lStress[i] = lPlast[i] = 0.0;
    }
    for (int j = 0; j < 3; ++j) ang[j] = cmod->LAYAEULER(j + 1, l);
    const bool turn = hasAngles(ang);
    if (turn)
      for (double* v : {lStrat, lStran, lVstrat, lVstran}) ROTV(v, ang, M, 1, 1);
    const int nc = cmod->NUMATS(l);
    layers.size(nc);
    IMPORTINFON3(ctl->IMATC, ctl->NMATC, ctl->MLAYR, ctl->NMATS, 2, mdl.LOCMA, IGAUS, layers.vb1.data(),
                 layers.vb2.data(), layers.vb4.data());
    EnergyShare share(ctl->DAMNUM, ctl->DISINC, ctl->DAMDEN);
    CONSTITUTIVEMAIN(layers.vb1.data(), layers.vb2.data(), layers.vb4.data(), lStran, lStrat, lVstran,
                     lVstrat, FGRAD, DVOLU, DETF, M, ctl->DAMNUM, ctl->DISINC, ctl->DAMDEN, lStress, lPlast,
                     stageTemperature());
    mixingFailure();
    const double W = cmod->VOLFLAY(l);
    share.keep(W);
    if (STORE) {
      const std::size_t LI = static_cast<std::size_t>(cmod->LREC2L());
      const double* own =
          layers.vb2.data() + LI * (1 + 2 * static_cast<std::size_t>(nc));  // copy 2, column nc+1
      for (int j = 0; j < 16; ++j) {
        if (j == 8)
          VB2COM[8] *= own[8];
        else
          VB2COM[j] += W * own[j];
      }
      for (int i = 0; i < M * M; ++i) TANG[i] += W * own[ctl->LREC2 + i];
      IMPORTINFON3(ctl->IMATC, ctl->NMATC, ctl->MLAYR, ctl->NMATS, 1, mdl.LOCMA, IGAUS, layers.vb1.data(),
                   layers.vb2.data(), layers.vb4.data());
    }
    if (turn) {
      ROTV(lStress, ang, M, 2, 2);
      ROTV(lPlast, ang, M, 2, 2);
    }
    for (int i = 0; i < M; ++i) {
      STRSG[i] += W * lStress[i];
      if (PLSUM) PLSUM[i] += W * lPlast[i];
    }
  }
}

void initialTensors(bool mayExport) {
  CALCIN(mdl.PROPS, mdl.NULAY, mdl.PVLAY, mdl.TYLAY, mdl.LAEULER, mdl.NUCOMF, mdl.NTINT, mdl.LCPRO, mdl.PARTV,
         mdl.SPDFLAG, mdl.NTDATA, ctl->NMATS, ctl->IMICRO, ctl->NMATC, ctl->MLAYR, stageTemperature(),
         mdl.XTEMPE, mdl.YDATAE, mdl.XTEMPV, mdl.YDATAV, mdl.DENSV, mdl.MAEULER, db3d.BAS4_V3D, mdl.FLAGANI,
         ctl->MSTRE);
  if (!mayExport || ctl->ISTAGE != 1 || ctl->IFREQ != 1) return;
  for (ctl->IMATC = 1; ctl->IMATC <= ctl->NMATC; ++ctl->IMATC) {
    const double* v = db3d.BAS4_V3D.ptr(ctl->NPOS4[pos4::VDMANX] + 1, ctl->NMATS + ctl->IMATC);
    EXCO(ctl->IMATC, v, mdl.DENSV(ctl->IMATC));
  }
}

}  // namespace

void RESI2D_V3D(double* STRSG, double* STRAT, double* STRAN, double* STRAP, double* VSTRAT, double* VSTRAN,
                int& IGAUS, double& DVOLU, double* DCOMP, double* VB2COM, double* TANG, double* FGRAD,
                double& DETF) {
  const int M = ctl->MSTRE;
  double s = 0.0;
  for (int i = 0; i < M; ++i) s += STRAT[i] * STRAT[i];
  if (s == 0.0 && ctl->IPASS == 1) {
    initialTensors(true);
    return;
  }
  // The driver's initial-state call of a later coupled increment names no
  // point: it refreshes the initial tensors instead of evaluating one.
  if (IGAUS < 1) {
    initialTensors(false);
    return;
  }

  describePoint(IGAUS);
  double PLSUM[6] = {0, 0, 0, 0, 0, 0};
  for (int j = 0; j < 16; ++j) VB2COM[j] = 0.0;
  VB2COM[8] = 1.0;
  for (int i = 0; i < M * M; ++i) TANG[i] = 0.0;

  // Rotated copies: the caller keeps its strains in global axes.
  double eStrat[6], eStran[6], eVstrat[6], eVstran[6], eul[3];
  for (int i = 0; i < M; ++i) {
    eStrat[i] = STRAT[i];
    eStran[i] = STRAN[i];
    eVstrat[i] = VSTRAT[i];
    eVstran[i] = VSTRAN[i];
  }
  for (int j = 0; j < 3; ++j) eul[j] = cmod->ELEMAEULER(j + 1);
  const bool turn = hasAngles(eul);
  if (turn)
    for (double* v : {eStrat, eStran, eVstrat, eVstran}) ROTV(v, eul, M, 1, 1);

  layerPass(eStrat, eStran, eVstrat, eVstran, IGAUS, DVOLU, FGRAD, DETF, true, STRSG, PLSUM, VB2COM, TANG);

  smallMatVec(DCOMP, PLSUM, STRAP, M);
  if (turn) {
    ROTV(STRSG, eul, M, 2, 2);
    ROTV(STRAP, eul, M, 2, 1);
  }
  DEALLOCTRANSFERDATA();
}

void CTANCOMP(const double* STRSG, const double* STRATORI, const double* STRAN, const double* VSTRAT,
              const double* VSTRAN, int IGAUS, double DVOLU, double* TANGCOM, double* FGRAD, double DETF) {
  const int M = ctl->MSTRE;
  double amax = 0.0, amin = 0.0;
  for (int i = 0; i < M; ++i) {
    const double a = std::fabs(STRATORI[i]);
    if (a > 0.0) {
      amax = std::max(amax, a);
      amin = amin == 0.0 ? a : std::min(amin, a);
    }
  }
  const double fac = 1.000000013351432e-10, rel = 9.999999747378752e-6;
  const double floor = fac * amax;

  describePoint(IGAUS);
  double cs[6], cn[6], cvs[6], cvn[6], comp[6], eul[3];
  for (int j = 0; j < 3; ++j) eul[j] = cmod->ELEMAEULER(j + 1);
  const bool turn = hasAngles(eul);
  std::vector<double>& C = elw3d->CMAT;
  if (static_cast<int>(C.size()) < M * M) C.assign(static_cast<std::size_t>(M) * M, 0.0);
  for (int j = 0; j < M; ++j) {
    // A strain of no nonzero component takes a small absolute step.
    double h = 1.0e-8;
    if (amax > 0.0) {
      h = STRATORI[j] != 0.0 ? rel * STRATORI[j] : rel * amin;
      if (!(std::fabs(h) > floor)) h = floor;
    }
    for (int i = 0; i < M; ++i) {
      cs[i] = STRATORI[i];
      cn[i] = STRAN[i];
      cvs[i] = VSTRAT[i];
      cvn[i] = VSTRAN[i];
    }
    cs[j] += h;
    cn[j] += h;
    cvs[j] += h;
    cvn[j] += h;
    if (turn)
      for (double* v : {cs, cn, cvs, cvn}) ROTV(v, eul, M, 1, 1);
    layerPass(cs, cn, cvs, cvn, IGAUS, DVOLU, FGRAD, DETF, false, comp, nullptr, nullptr, nullptr);
    if (turn) ROTV(comp, eul, M, 2, 2);
    for (int k = 0; k < M; ++k) C[k + M * j] = (comp[k] - STRSG[k]) * (1.0 / h);
  }
  for (int i = 0; i < M; ++i)
    for (int k = 0; k < M; ++k) TANGCOM[i * M + k] = C[i + M * k];
  DEALLOCTRANSFERDATA();
}

}  // namespace zelk
