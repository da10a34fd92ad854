// Internal forces of the 3D elements and the new state of every Gauss point,
// once per equilibrium iteration.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/interface/transfer.h"
#include "core/run/control.h"
#include "core/run/memory.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/format.h"
#include "runtime/phase_clock.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/elements/kinematics.h"
#include "solid3d/iteration/element_side.h"
#include "solid3d/iteration/element_threads3d.h"
#include "solid3d/iteration/iteration.h"
#include "solid3d/loads/loads.h"

namespace zelk {

void ElementWork3D::size() {
  const int M = ctl->MSTRE, MV = ctl->MDOFN * ctl->NNODM, NN = ctl->NNODM;
  if (M == mstre && MV == mevab && NN == nnodm && !ELDIS.empty()) return;
  mstre = M;
  mevab = MV;
  nnodm = NN;
  const std::size_t m = static_cast<std::size_t>(std::max(M, 1)),
                    mv = static_cast<std::size_t>(std::max(MV, 1));
  ELDIS.assign(static_cast<std::size_t>(std::max(ctl->MDOFN, 1)) * std::max(NN, 1) * 2, 0.0);
  BMATX.assign(m * mv, 0.0);
  DB.assign(m * mv, 0.0);
  GEOM.assign(mv * mv, 0.0);
  CMAT.assign(m * m, 0.0);
  DCOMP.assign(m * m, 0.0);
  TANG.assign(m * m, 0.0);
  FINT.assign(mv, 0.0);
}

int elementGaussPoints(int IELEM) {
  return gaussPointCount(mdl.VARELEM(VE_NNODE, IELEM), mdl.VARELEM(VE_NGAUS, IELEM));
}

long tangentEntry(int IELEM, int IGAUS) {
  std::vector<long>& f = db3d.TANFIRST;
  if (static_cast<int>(f.size()) != ctl->NELEM + 1) {
    f.assign(ctl->NELEM + 1, 0);
    for (int e = 1; e <= ctl->NELEM; ++e) f[e] = f[e - 1] + elementGaussPoints(e);
  }
  return f[IELEM - 1] + IGAUS;
}

void gatherElement(int IELEM, double* ELDIS, bool VELOC) {
  const int mdofn = ctl->MDOFN, nnodm = ctl->NNODM;
  const int nn = mdl.VARELEM(VE_NNODE, IELEM);
  for (int a = 1; a <= nn; ++a) {
    const int n = std::abs(elm->LNODS(a));
    BASE6O_V3D(n);
    const int input = mdl.LPNINV(n);
    for (int j = 1; j <= 3; ++j) elm->ELCOD(j, a) = mdl.COORD(j, input);
    const int q0 = ctl->LASTEQ - ctl->NDOFNP;
    for (int i = 1; i <= ctl->NDOFN; ++i) {
      ELDIS[(i - 1) + mdofn * (a - 1)] = mdl.TDISP(q0 + i, 1);
      if (VELOC) ELDIS[(i - 1) + mdofn * (a - 1) + mdofn * nnodm] = mdl.TDISP(q0 + i, 2);
    }
  }
  if (db3d.JOINDISP.allocated()) {
    const double* u0 = db3d.JOINDISP.ptr(1, IELEM);
    for (int k = 0; k < mdofn * nn; ++k) ELDIS[k] -= u0[k];
  }
}

void PRESV_V3D(double& DP, int NNODE, const int* LNODS, const double* KUPE, const double* ASDIS, double KPP,
               double FP) {
  double s = 0.0;
  for (int j = 1; j <= NNODE; ++j) {
    const int n = std::abs(LNODS[j - 1]);
    for (int d = 1; d <= 3; ++d) s += KUPE[3 * (j - 1) + d - 1] * ASDIS[3 * (n - 1) + d - 1];
  }
  DP = (0.0 - FP - s) / KPP;
}

void smoothElementPressures3D(const std::vector<double>& raw, std::vector<double>& smooth, bool keep) {
  const long nnod = mdl.PVNOD.extent(1);
  std::vector<double> sum(static_cast<std::size_t>(nnod) + 1, 0.0), volume(sum.size(), 0.0);
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V3D(ie);
    for (int j = 1; j <= ctl->NNODE; ++j) {
      const int n = std::abs(elm->LNODS(j));
      if (n < 1 || n > nnod) continue;
      sum[static_cast<std::size_t>(n)] += raw[static_cast<std::size_t>(ie)] * ctl->VOLUM;
      volume[static_cast<std::size_t>(n)] += ctl->VOLUM;
    }
  }
  // A node of no element keeps its zero: no element reads it.
  for (long n = 1; n <= nnod && n <= ctl->NEQNS / 3; ++n)
    if (volume[static_cast<std::size_t>(n)] != 0.0)
      sum[static_cast<std::size_t>(n)] /= volume[static_cast<std::size_t>(n)];
  if (keep) {
    mdl.PVNOD.fill(0.0);
    for (long n = 1; n <= nnod; ++n)
      mdl.PVNOD(n, 1) = sum[static_cast<std::size_t>(n)],
                   mdl.PVNOD(n, 3) = volume[static_cast<std::size_t>(n)];
  }
  smooth.assign(static_cast<std::size_t>(ctl->NELEM) + 1, 0.0);
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V3D(ie);
    double s = 0.0;
    for (int j = 1; j <= ctl->NNODE; ++j) {
      const int n = std::abs(elm->LNODS(j));
      if (n >= 1 && n <= nnod) s += sum[static_cast<std::size_t>(n)];
    }
    smooth[static_cast<std::size_t>(ie)] = s / ctl->NNODE;
  }
}

namespace {

bool isHybrid(int ntype, int nnode) {
  return ntype == 8 && (nnode == 4 || nnode == 8 || nnode == 10 || nnode == 20);
}

// The plain stop of the residual pass: two console lines, no run summary.
[[noreturn]] void residualStop(const char* what) {
  rt::writeList(0, {what});
  rt::writeList(0, {"SUBROUTINE : ---->  RESIDU_V3D"});
  rt::stop(kRunEndStatus, std::string(what));
}

// A pressure change needs the element's own pressure term.
double pressureChange(int IELEM) {
  if (mdl.KPP(IELEM) == 0.0) {
    ctl->STOP_TEXT = rt::fpad("*** DIAG. DE RESIDU_V3D: ELEMENT WITHOUT PRESSURE TERM", 64);
    RUNEND_V3D(IELEM, 0.0, ctl->STOP_TEXT);
  }
  double dp = 0.0;
  PRESV_V3D(dp, ctl->NNODE, elm->LNODS.data(), mdl.KUP.ptr(1, IELEM), mdl.ASDIS.data(), mdl.KPP(IELEM),
            mdl.FP(IELEM));
  return dp;
}

// Four-node hybrid models: every element's pressure advanced, then smoothed
// over the nodes with the element volumes as weights.
void smoothNodalPressures() {
  std::vector<double> raw(static_cast<std::size_t>(ctl->NELEM) + 1, 0.0), smooth;
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V3D(ie);
    raw[static_cast<std::size_t>(ie)] = mdl.PV(ie) + pressureChange(ie);
  }
  smoothElementPressures3D(raw, smooth, true);
  for (int ie = 1; ie <= ctl->NELEM; ++ie) mdl.PV(ie) = mdl.PVSUAV(ie) = smooth[static_cast<std::size_t>(ie)];
}

// Velocity gradient I + grad v of the current point (same formula as the
// deformation gradient, without its determinant and its stop).
void velocityGradient(const double* VELO, double* G) {
  const int mdofn = ctl->MDOFN, nnode = ctl->NNODE;
  const double* cd = elm->CARTD.data();
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      double s = 0.0;
      for (int k = 0; k < nnode; ++k) s += VELO[i + mdofn * k] * cd[j + 3 * k];
      G[i + 3 * j] = s + (i == j ? 1.0 : 0.0);
    }
}

void ensureIterationCopies() {
  if (!db3d.AUXBAS1_V3D.allocated())
    AMEMRP2(db3d.AUXBAS1_V3D, ctl->LREC1, ctl->NREC, "auxBAS1_V3D", "basedatos1");
  if (!db3d.AUXBAS2_V3D.allocated())
    AMEMRP2(db3d.AUXBAS2_V3D, ctl->LREC2, ctl->NREC, "auxBAS2_V3D", "basedatos2");
  if (!db3d.AUXBAS1_V3D.allocated() || !db3d.AUXBAS2_V3D.allocated()) {
    ctl->STOP_TEXT = rt::fpad("*** DIAG. DE RESIDU_V3D: NO MEMORY FOR THE ITERATION COPIES", 64);
    RUNEND_V3D(ctl->LREC1, ctl->NREC, ctl->STOP_TEXT);
  }
}

// Elements per block of the element loop: up to 32, and at least 16 blocks
// where the model has the elements. Fixed by the model alone.
int residualBlock() { return std::clamp(ctl->NELEM / 16, 1, 32); }

// A point's tangent whose store is allocated after the loop.
struct PendingTangent {
  long entry;
  std::vector<double> values;
};

struct BlockTotals {
  double damnum = 0.0, disinc = 0.0, damden = 0.0;
  std::vector<PendingTangent> pending;
};

void storeTangent(long entry, const double* TANG, int M) {
  TangentRecord& t = db3d.TANCOMP(entry);
  if (!t.REDATA.allocated()) AMEMRP1(t.REDATA, static_cast<long>(M) * M, "TANCOMP%ReData", "Ctangcomp");
  std::copy(TANG, TANG + M * M, &t.REDATA(1));
}

// One thread where a thread's work would not be its own: the hybrid
// elements' pressures (an element's pressure advances at every pass),
// fatigue (cycle counts kept across the points) and multiscale points
// (their micro states are one shared store).
int residualThreads() {
  if (ctl->IMIXED == 1 || ctl->ICYCL == 1 || ctl->IMICRO != 0) return 1;
  return elementThreads3D(ctl->NELEM);
}

// Internal forces of element ie and the new state of its points. With
// `pending`, a tangent whose store is not allocated yet is kept there (the
// allocation writes the memory log, in point order, after the loop).
void residualElement(int ie, std::vector<PendingTangent>* pending) {
  ElementWork3D& w = *elw3d;
  const int M = ctl->MSTRE, MV = ctl->MDOFN * ctl->NNODM;
  const bool vuri = rt::feq(ctl->PTYPE, "VURI3Z");
  // Work vectors of one point; the "VURI3Z" record keeps the activation
  // strains in its last two blocks.
  double STRSG[6], STRAT[6], STRAN[6], STRAP[6], VSTRAT[6], VSTRAN[6], STRFAS[6], VSTRFAS[6];
  double VB2COM[16], FGRAD[9], VGRAD[9], XJACM[9], POS[3];
  const int posFas = ctl->NPOS1[pos1::STRFAS], posVfas = ctl->NPOS1[pos1::VSTRFAS];
  double* ELDIS = w.ELDIS.data();
  double* BMATX = w.BMATX.data();
  double* DCOMP = w.DCOMP.data();
  double* TANG = w.TANG.data();
  double* FINT = w.FINT.data();
  const bool dynamic = ctl->IDINA == 1;

  ctl->IELEM = ie;
  BASE5O_V3D(ie);
  const int ntype = mdl.VARELEM(VE_NTYPE, ie), nnode = mdl.VARELEM(VE_NNODE, ie);
  if (isHybrid(ntype, nnode) && nnode != 4) mdl.PV(ie) += pressureChange(ie);
  ctl->IMATC = mdl.VARELEM(VE_COMPOSITE, ie);
  ctl->IRELE = mdl.VARELEM(VE_RELEASE, ie);
  for (int k = 1; k <= ctl->NEVAB; ++k) elm->ELOAD(k, 1) = elm->ELOAD(k, 2) = 0.0;
  std::fill(w.ELDIS.begin(), w.ELDIS.end(), 0.0);
  gatherElement(ie, ELDIS, dynamic);

  BASE4_V3D(ctl->IMATC, 0, 2);
  COMPON(vb3d->VB4_V3D.data() + ctl->NPOS4[pos4::VDMANXI], DCOMP, M * M, 1, 1, M);

  const int ngp = elementGaussPoints(ie);
  const bool hex = smallStrainHexahedron3D();
  const bool active = mdl.ACTIV(mdl.VARELEM(VE_NFASE, ie)) == 1;
  const bool anp = ntype == 8 && nnode == 4;
  if (anp && ngp > 1) residualStop("ERROR      : ANP elements must have 1 gauss point");
  if (active && ntype != 6 && ntype != 8) residualStop("ERROR      : NTYPE DEFINED INCORRECTLY");
  // An element's own pressure: its equation at the new state, for the
  // convergence test and the next update.
  const bool ownPressure = isHybrid(ntype, nnode) && !anp;
  double pressureResidual = 0.0;
  double bulk = 0.0;
  if (ownPressure) bulk = hybridBulkModulus(ctl->IMATC);
  if (anp) {
    bulk = hybridBulkModulus(ctl->IMATC);
    if (bulk <= 0.0) {
      ctl->STOP_TEXT = rt::fpad("*** DIAG. DE RESIDU_V3D: HYBRID ELEMENT WITHOUT BULK MODULUS", 64);
      RUNEND_V3D(ie, ctl->IMATC, ctl->STOP_TEXT);
    }
  }

  // The element's volume sets the softening laws' length when the card
  // gives none: exact for any rule and any distortion. The reference
  // geometry does not change, so it is summed once, not at every residual.
  cmod->ELVOL = 0.0;
  if (active && !(mdl.FRACLONG.allocated() && mdl.FRACLONG(ie) != 0.0)) {
    if (db3d.ELVOLU.size() != static_cast<std::size_t>(ctl->NELEM) + 1)
      db3d.ELVOLU.assign(ctl->NELEM + 1, 0.0);
    double& volume = db3d.ELVOLU[static_cast<std::size_t>(ie)];
    if (volume == 0.0)
      for (int ig = 1; ig <= ngp; ++ig) {
        double weight = 0.0, djacb = 0.0;
        POSIPI(ie, ig, POS, weight);
        SFR3D(POS[0], POS[1], POS[2]);
        JACOB3D(XJACM, djacb);
        volume += djacb * weight;
      }
    cmod->ELVOL = volume;
  }

  // The points' tangent records, and below each point's stored tangent,
  // asked of the caches ahead: they lie far apart in memory, and the
  // point's update gives them time to arrive.
  const bool storing = active && db3d.TANCOMP.allocated();
  if (storing)
    for (int ig = 1; ig <= ngp; ++ig) __builtin_prefetch(&db3d.TANCOMP(tangentEntry(ie, ig)));
  w.describeInTurn = true;
  w.describedElement = 0;
  for (int ig = 1; ig <= ngp; ++ig) {
    if (storing)
      if (const TangentRecord& t = db3d.TANCOMP(tangentEntry(ie, ig)); t.REDATA.allocated())
        for (long k = 0; k < static_cast<long>(M) * M; k += 8) __builtin_prefetch(t.REDATA.data() + k, 1);
    double weight = 0.0, djacb = 0.0;
    POSIPI(ie, ig, POS, weight);
    SFR3D(POS[0], POS[1], POS[2]);
    JACOB3D(XJACM, djacb);
    GRADEF_V3D(FGRAD, ELDIS);
    double dvolu = djacb * weight;
    if (!hex) BMATSOL_V3D(BMATX, FGRAD);

    BASE1_V3D(ie, ig, 0, 1, 2);
    const double* vb1 = vb3d->VB1_V3D.data();
    for (int i = 0; i < M; ++i) {
      STRAT[i] = vb1[ctl->NPOS1[pos1::STRAIN] + i];
      VSTRAT[i] = vb1[ctl->NPOS1[pos1::VSTRAT] + i];
      STRFAS[i] = vuri ? vb1[posFas + i] : 0.0;
      VSTRFAS[i] = vuri ? vb1[posVfas + i] : 0.0;
      VSTRAN[i] = 0.0;
      STRAN[i] = 0.0;
      STRAP[i] = vb1[ctl->NPOS1[pos1::PLASTIC_STRAIN] + i];
    }
    if (ntype == 6 || ntype == 8) DEFO3D(FGRAD, STRAN, STRAT, STRFAS);
    if (anp) {
      // Its pressure equation at the new state, then the J of its pressure:
      // the equation holds at p = -kappa (J - 1), so J = 1 - p / kappa (p /
      // kappa + 1 turned a stretch into a compression).
      pressureResidual -= dvolu * ((ctl->DETF - 1.0) + mdl.PV(ie) / bulk);
      ctl->DETF = 1.0 - mdl.PV(ie) / bulk;
    }
    if (ownPressure && bulk > 0.0) pressureResidual -= dvolu * ((ctl->DETF - 1.0) + mdl.PV(ie) / bulk);
    if (dynamic) {
      velocityGradient(ELDIS + static_cast<std::size_t>(ctl->MDOFN) * ctl->NNODM, VGRAD);
      DEFO3D(VGRAD, VSTRAN, VSTRAT, VSTRFAS);
    }

    if (active) {
      phase::LightScope timing(phase::constitutive);
      int igaus = ig;
      RESI2D_V3D(STRSG, STRAT, STRAN, STRAP, VSTRAT, VSTRAN, igaus, dvolu, DCOMP, VB2COM, TANG, FGRAD,
                 ctl->DETF);
    } else {
      // An idle element keeps the accepted state of its point: zero stress,
      // the accepted plastic strain and internal variables, no tangent.
      for (int i = 0; i < M; ++i) STRSG[i] = 0.0;
      BASE2_V3D(ie, ig, 0, 1, 2);
      for (int i = 0; i < 16; ++i) VB2COM[i] = vb3d->VB2_V3D(i + 1);
    }

    if (hex) {
      // B^T sigma with B's zeros left out, the sums in the same order.
      const double* cd = elm->CARTD.data();
      const double* S = STRSG;
      for (int a = 0; a < 8; ++a) {
        const double d1 = cd[3 * a], d2 = cd[3 * a + 1], d3 = cd[3 * a + 2];
        FINT[3 * a] = dvolu * (d1 * S[0] + d2 * S[2] + d3 * S[4]);
        FINT[3 * a + 1] = dvolu * (d2 * S[1] + d1 * S[2] + d3 * S[5]);
        FINT[3 * a + 2] = dvolu * (d3 * S[3] + d1 * S[4] + d2 * S[5]);
      }
    } else {
      for (int k = 0; k < MV; ++k) {
        const double* col = BMATX + static_cast<std::size_t>(M) * k;
        double s = 0.0;
        for (int i = 0; i < M; ++i) s += col[i] * STRSG[i];
        FINT[k] = dvolu * s;
      }
    }
    for (int k = 1; k <= ctl->NEVAB; ++k) elm->ELOAD(k, 1) += FINT[k - 1];

    double* vb = vb3d->VB1_V3D.data();
    for (int i = 0; i < M; ++i) {
      vb[i] = STRSG[i];
      vb[ctl->NPOS1[pos1::STRAIN] + i] = STRAT[i];
      vb[ctl->NPOS1[pos1::PLASTIC_STRAIN] + i] = STRAP[i];
      vb[ctl->NPOS1[pos1::VSTRAT] + i] = VSTRAT[i];
      if (vuri) {
        vb[posFas + i] = STRFAS[i];
        vb[posVfas + i] = VSTRFAS[i];
      }
    }
    for (int i = 0; i < 16; ++i) vb3d->VB2_V3D(i + 1) = VB2COM[i];
    BASE1_V3D(ie, ig, 0, 2, 1);
    BASE2_V3D(ie, ig, 0, 2, 1);

    if (active && VB2COM[8] == 0.0) {
      const long entry = tangentEntry(ie, ig);
      TangentRecord& t = db3d.TANCOMP(entry);
      if (t.REDATA.allocated())
        std::copy(TANG, TANG + M * M, &t.REDATA(1));
      else if (pending)
        pending->push_back({entry, std::vector<double>(TANG, TANG + M * M)});
      else
        storeTangent(entry, TANG, M);
    }
  }
  w.describeInTurn = false;
  if ((ownPressure || anp) && bulk > 0.0) mdl.FP(ie) = pressureResidual;
  for (int k = 1; k <= ctl->NEVAB; ++k) {
    if (!std::isfinite(elm->ELOAD(k, 1))) {
      ctl->STOP_TEXT = rt::fpad("*** DIAG. DE RESIDU_V3D: NON-FINITE INTERNAL FORCE (INCR., ITER.)", 64);
      endRunWithErrorBlock(ctl->IINCS, ctl->IITER, ctl->STOP_TEXT,
                           "*** DIAG. DE RESIDU_V3D: NON-FINITE INTERNAL FORCE OF ELEMENT " +
                               std::to_string(ie) + " (INCREMENT " + std::to_string(ctl->IINCS) +
                               ", ITERATION " + std::to_string(ctl->IITER) + ")");
    }
    elm->ELOAD(k, 2) = elm->ELOAD(k, 1);
  }
  BASE5I_V3D(ie);
}

}  // namespace

void RESIDU_V3D() {
  elw3d->size();
  const int npt = mdl.XEPS.allocated() ? static_cast<int>(mdl.XEPS.extent(2)) : 0;

  IMPORTINFON1(ctl->LARGE, ctl->KLAR1, ctl->KLAR2, ctl->NMATS, ctl->KRESL, ctl->TOLER, ctl->DTIME, ctl->IDINA,
               mdl.NFLUG, mdl.NMATX, mdl.NCRIT, mdl.NCRIP, mdl.NTINT, mdl.NHARD, mdl.PROPS, ctl->ISTAGE,
               ctl->IINCS, ctl->IITER, ctl->ICYCL, ctl->CYCLE, ctl->VOLUM, stageTemperature(), mdl.XTEMPS,
               mdl.YDATAS, npt, mdl.XEPS, mdl.YSIG, ctl->IJUMP, ctl->ILASTI, ctl->ISEGS);
  ensureIterationCopies();
  ctl->DAMNUM = ctl->DISINC = ctl->DAMDEN = 0.0;

  if (ctl->IMIXED == 1 && ctl->NNODM == 4) smoothNodalPressures();

  // Blocks of elements, the same whatever the thread count, so that the
  // dissipation sums (formed per block, added in block order) do not depend
  // on it either.
  const int size = residualBlock();
  const int nblocks = (ctl->NELEM + size - 1) / size;
  std::vector<BlockTotals> totals(static_cast<std::size_t>(nblocks));
  const int threads = residualThreads();
  if (threads > 1) {
    tangentEntry(1, 1);  // the addressing table, before the threads read it
    if (db3d.ELVOLU.size() != static_cast<std::size_t>(ctl->NELEM) + 1)
      db3d.ELVOLU.assign(ctl->NELEM + 1, 0.0);
  }
  auto block = [&](int b) {
    BlockTotals& t = totals[static_cast<std::size_t>(b)];
    ctl->DAMNUM = ctl->DISINC = ctl->DAMDEN = 0.0;
    const int last = std::min(ctl->NELEM, (b + 1) * size);
    for (int ie = b * size + 1; ie <= last; ++ie) residualElement(ie, threads > 1 ? &t.pending : nullptr);
    t.damnum = ctl->DAMNUM;
    t.disinc = ctl->DISINC;
    t.damden = ctl->DAMDEN;
  };
  if (!runElementBlocks3D(nblocks, threads, block)) {
    // Given up: again on this thread, where writes and stops happen in order.
    totals.assign(static_cast<std::size_t>(nblocks), BlockTotals{});
    for (int b = 0; b < nblocks; ++b) block(b);
  }
  double damnum = 0.0, disinc = 0.0, damden = 0.0;
  for (BlockTotals& t : totals) {
    for (PendingTangent& p : t.pending) storeTangent(p.entry, p.values.data(), ctl->MSTRE);
    damnum += t.damnum;
    disinc += t.disinc;
    damden += t.damden;
  }
  ctl->DAMNUM = damnum;
  ctl->DISINC = disinc;
  ctl->DAMDEN = damden;
  cmod->ELVOL = 0.0;  // other callers of the laws know no element volume

  if (ctl->ICYCL == 1) {
    EXPORTINFON1(ctl->IJUMP, mdl.NORMA_FAT, ctl->ISEGS, ctl->ILASTI);
    if (ctl->IINCS >= 1 && ctl->IINCS <= static_cast<int>(mdl.NORMA_FAT.size())) {
      const double v = mdl.NORMA_FAT(ctl->IINCS);
      if (v != 0.0) ctl->IJUMP = v <= 0.10000000149011612 ? 1 : 0;
    }
  }
}

}  // namespace zelk
