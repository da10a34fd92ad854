// Element matrices of the 3D solids: stiffness integrated with the tangent of
// every Gauss point, the dynamic matrices of a dynamic stage, and the static
// condensation of the hybrid element's pressure.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/elastic/voigt_transform.h"
#include "constitutive/interface/constmod.h"
#include "core/numerics/small_matrix.h"
#include "core/run/control.h"
#include "core/run/material_constants.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/phase_clock.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/elements/kinematics.h"
#include "solid3d/iteration/dynamics3d.h"
#include "solid3d/iteration/element_side.h"
#include "solid3d/iteration/element_threads3d.h"
#include "solid3d/iteration/iteration.h"
#include "solid3d/materials/materials.h"
#include "solvers/family/element_in_hand.h"
#include "solvers/family/solver_state.h"

namespace zelk {

namespace {

bool isHybrid(int ntype, int nnode) {
  return ntype == 8 && (nnode == 4 || nnode == 8 || nnode == 10 || nnode == 20);
}

[[noreturn]] void stopWith(const char* text, double v1, double v2) {
  ctl->STOP_TEXT = rt::fpad(text, 64);
  RUNEND_V3D(v1, v2, ctl->STOP_TEXT);
}

// How many times the stored tangent of composite IC has been pulled back on
// the updated Lagrangian path: once by the component driver, and once more
// by a plastic law that forms its tangent (full or modified Newton, the
// continuum or algorithmic tangent). -1 where the element's correction does
// not apply: laws that form their own finite-strain tangent (hyperelastic,
// multiscale), other laws and mixtures of kinds.
int pullBacks(int IC) {
  if (!mdl.NUCOMF.allocated() || IC < 1 || IC > mdl.NUCOMF.extent(1)) return -1;
  int elastic = 0, plastic = 0, n = mdl.NUCOMF(IC, 1);
  for (int i = 1; i <= n; ++i) {
    const int m = mdl.LCPRO(IC, 1, i);
    if (m < 1 || m > ctl->NMATS) return -1;
    const int law = mdl.NTINT(m);
    if (law == 0)
      ++elastic;
    else if (elastoPlasticLaw(law) && (mdl.NMATX(m) == 1 || mdl.NMATX(m) == 2))
      ++plastic;
  }
  if (n > 0 && elastic == n) return 1;
  if (n > 0 && plastic == n && ctl->KRESL > 1) return 2;
  return -1;
}

// Updated Lagrangian path: the law gives tau = Phi(D : eps), Kirchhoff stress
// of the pushed-forward elastic strain eps = F^-T A F^-1, A = E - Ep (Ep of
// the last converged state), and its tangent dtau/deps. The element
// integrates S = F^-1 tau F^-T against E, whose derivative is the pull-back
// of dtau/deps : (d - d eps - eps d) - (d tau + tau d), the rate of eps and
// the Lie derivative of tau carrying the terms in eps and tau. Pulled back,
// with Cpb the pull-back of dtau/deps and B = C^-1 A:
//   dS/dE_IJPQ = Cpb_IJPQ - Cpb_IJPN B_QN - Cpb_IJQN B_PN
//                - (C^-1_IP S_JQ + C^-1_IQ S_JP + S_IP C^-1_JQ + S_IQ C^-1_JP) / 2.
// CMAT comes in as dtau/deps pulled back `pulled` times (0 for the elastic
// matrix) and leaves as the symmetric part of dS/dE.
void updatedLagrangianTangent(double* CMAT, const double* F, int IELEM, int IGAUS, int pulled) {
  const int M = ctl->MSTRE;
  double fin[9], a[9], work[9];
  std::copy(F, F + 9, a);
  INVERT3D(3, a, fin, work);
  if (pulled == 0)
    voigtFourthOrder(CMAT, 6, M, fin, fin, fin, fin);
  else if (pulled == 2)
    voigtFourthOrder(CMAT, 6, M, F, F, F, F);
  // Strain, stress of this iteration; the plastic strain of the last
  // converged state, the one the law's trial stress starts from.
  double E[6], S[6], Ep[6];
  BASE1_V3D(IELEM, IGAUS, 0, 1, 2);
  for (int i = 0; i < 6; ++i) Ep[i] = vb3d->VB1_V3D(ctl->NPOS1[pos1::PLASTIC_STRAIN] + i + 1);
  BASE1_V3D(IELEM, IGAUS, 0, 2, 2);
  for (int i = 0; i < 6; ++i) {
    S[i] = vb3d->VB1_V3D(i + 1);
    E[i] = vb3d->VB1_V3D(ctl->NPOS1[pos1::STRAIN] + i + 1) - Ep[i];
  }
  // Tensors (engineering shears halved): A, S, C^-1 = F^-1 F^-T and B = C^-1 A.
  double A[9], T[9], Ci[9], B[9];
  for (int I = 0; I < 6; ++I) {
    const int i = kVoigtRow[I], j = kVoigtCol[I];
    A[i + 3 * j] = A[j + 3 * i] = (i == j ? 1.0 : 0.5) * E[I];
    T[i + 3 * j] = T[j + 3 * i] = S[I];
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      Ci[i + 3 * j] = fin[i] * fin[j] + fin[i + 3] * fin[j + 3] + fin[i + 6] * fin[j + 6];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      B[i + 3 * j] = Ci[i] * A[3 * j] + Ci[i + 3] * A[1 + 3 * j] + Ci[i + 6] * A[2 + 3 * j];
  static constexpr int voigt[3][3] = {{0, 2, 4}, {2, 1, 5}, {4, 5, 3}};
  double c[36];
  for (int J = 0; J < 6; ++J) {
    const int p = kVoigtRow[J], q = kVoigtCol[J];
    for (int I = 0; I < 6; ++I) {
      const int i = kVoigtRow[I], j = kVoigtCol[I];
      const double* D = CMAT + I;
      double s = D[M * voigt[p][q]];
      for (int n = 0; n < 3; ++n) s -= D[M * voigt[p][n]] * B[q + 3 * n] + D[M * voigt[q][n]] * B[p + 3 * n];
      s -= 0.5 * (Ci[i + 3 * p] * T[j + 3 * q] + Ci[i + 3 * q] * T[j + 3 * p] + T[i + 3 * p] * Ci[j + 3 * q] +
                  T[i + 3 * q] * Ci[j + 3 * p]);
      c[I + 6 * J] = s;
    }
  }
  // The model has no potential, so dS/dE is not symmetric; its symmetric
  // part keeps Newton at three iterations an increment and the system for
  // the Cholesky factorisation, where the whole of it took an LU of twice
  // the cost for the same converged state.
  for (int J = 0; J < 6; ++J)
    for (int I = 0; I < 6; ++I) CMAT[I + M * J] = 0.5 * (c[I + 6 * J] + c[J + 6 * I]);
}

void dynamicMatrices(int IELEM, int MODE) {
  MASMATV3D(IELEM);
  DAMPM_V3D();
  if (MODE == 1) EQSTIF_V3D();
}

}  // namespace

void RIGIV3D(int IELEM, int MODE) {
  phase::LightScope timing(phase::elementMatrices);
  ElementWork3D& w = *elw3d;
  w.size();
  const int M = ctl->MSTRE, MV = ctl->MDOFN * ctl->NNODM;
  std::fill(w.ELDIS.begin(), w.ELDIS.end(), 0.0);
  ctl->IELEM = IELEM;
  BASE5O_V3D(IELEM);
  ctl->IMATC = mdl.VARELEM(VE_COMPOSITE, IELEM);
  ctl->IRELE = mdl.VARELEM(VE_RELEASE, IELEM);
  gatherElement(IELEM, w.ELDIS.data(), false);
  const bool hexahedron = !isHybrid(ctl->NTYPE, ctl->NNODE) && startHexStiffness3D();
  // Its stiffness takes the derivatives straight from CARTD: the unit
  // gradient of small strains and B are not needed, unless the damping is.
  const bool cartesianOnly = hexahedron && ctl->IDINA != 1;
  if (!hexahedron) elm->ESTIF.fill(0.0);
  if (elm->EDAMP.allocated()) elm->EDAMP.fill(0.0);

  const bool first = ctl->IINCS == 1 && ctl->IITER == 1 && ctl->IFRONT == 1;
  if (first) ctl->VOLUM = 0.0;
  const int ntype = ctl->NTYPE, nnode = ctl->NNODE;
  if (ntype != 6 && ntype != 8)
    stopWith(">>>>EVALUATION IN RIGIV3D NOT IMPLEMENTED FOR THIS PROBLEM TYPE", ntype, IELEM);
  const bool hybrid = isHybrid(ntype, nnode);
  double bulk = 0.0;
  if (hybrid) {
    bulk = hybridBulkModulus(ctl->IMATC);
    if (bulk <= 0.0) stopWith("*** DIAG. DE RIGIV3D: HYBRID ELEMENT WITHOUT BULK MODULUS", IELEM, ctl->IMATC);
    // Each formation gives the element's own pressure terms: repeated calls
    // (element-by-element solvers, Newmark loads) must not pile them up.
    for (int a = 1; a <= MV; ++a) mdl.KUP(a, IELEM) = 0.0;
    mdl.KPP(IELEM) = 0.0;
    mdl.FP(IELEM) = 0.0;
  }
  const double eul[3] = {elm->EAEULER(1), elm->EAEULER(2), elm->EAEULER(3)};
  const bool turn = hasAngles(eul);
  const bool initialDamage = ctl->IELMF == 1 && ctl->IINCS == 1 && ctl->IITER == 1;
  // The viscous law's stress already holds its part eta D de/dt: its matrix
  // belongs in the effective stiffness, never in the damping forces of the
  // Newmark loads, which would count it twice.
  const bool viscous = ctl->IDINA == 1 && MODE == 1;

  const int pulled = ctl->LARGE == 1 && ctl->KLAR2 == 2 && ntype == 6 && M == 6 ? pullBacks(ctl->IMATC) : -1;
  double POS[3], XJACM[9], FGRAD[9];
  double* BMATX = w.BMATX.data();
  double* CMAT = w.CMAT.data();
  const int npg = elementGaussPoints(IELEM);
  w.materialInHand = false;
  for (int ig = 1; ig <= npg; ++ig) {
    double weight = 0.0, djacb = 0.0;
    POSIPI(IELEM, ig, POS, weight);
    ctl->KGPNT += 1;
    SFR3D(POS[0], POS[1], POS[2]);
    JACOB3D(XJACM, djacb);
    if (cartesianOnly)
      ctl->DETF = 1.0;
    else
      GRADEF_V3D(FGRAD, w.ELDIS.data());
    const double dvolu = djacb * weight;
    if (initialDamage) INIDAM_V3D(dvolu, ig, IELEM);
    if (first) ctl->VOLUM += dvolu;
    if (!cartesianOnly) BMATSOL_V3D(BMATX, FGRAD);
    const bool stored = CGLOBSO_V3D(CMAT, IELEM, ig);
    w.materialInHand = true;
    if (turn) ROTM(CMAT, eul, M, 2);
    if (pulled >= 0) updatedLagrangianTangent(CMAT, FGRAD, IELEM, ig, stored ? pulled : 0);
    if (hybrid)
      KMATRIUP_V3D(BMATX, dvolu, CMAT, IELEM, ig, FGRAD, ctl->DETF, bulk);
    else
      KMAT_V3D(BMATX, dvolu, CMAT, IELEM, ig);
    if (viscous) DMAT_V3D(BMATX, dvolu);
  }
  w.materialInHand = false;
  finishHexStiffness3D();
  BASE5I_V3D(IELEM);
  if (ctl->IDINA == 1) dynamicMatrices(IELEM, MODE);
  if (!hybrid) return;

  const double kpp = mdl.KPP(IELEM), f = mdl.FP(IELEM);
  const double* k = mdl.KUP.ptr(1, IELEM);
  for (int i = 0; i < MV; ++i) {
    const double r = k[i] / kpp;
    elm->ELOAD(i + 1, 1) += f * r;
    for (int j = 0; j < MV; ++j) elm->ESTIF(i + 1, j + 1) -= r * k[j];
  }
}

bool CGLOBSO_V3D(double* CMAT, int IELEM, int IGAUS) {
  const int M = ctl->MSTRE;
  if (!elw3d->materialInHand) BASE4_V3D(ctl->IMATC, 0, 2);
  auto elastic = [&] { COMPON(vb3d->VB4_V3D.data() + ctl->NPOS4[pos4::VDMANX], CMAT, M * M, 1, 1, M); };
  BASE2_V3D(IELEM, IGAUS, 0, 2, 2);
  const bool veryFirst = ctl->ISTAGE <= 1 && ctl->IINCS <= 1 && ctl->IITER <= 1;
  if (veryFirst || vb3d->VB2_V3D(9) != 0.0 || ctl->IREAS >= 2 || ctl->NTYPE >= 20 ||
      (db3d.reversal && ctl->IITER <= 1))
    return elastic(), false;
  const TangentRecord& t = db3d.TANCOMP(tangentEntry(IELEM, IGAUS));
  // A point whose tangent is not stored (a restart drops the store) keeps
  // its elastic matrix until the next residual stores one.
  if (!t.REDATA.allocated()) return elastic(), false;
  // The stored tangent covers the elastic matrix where it is of full order.
  const int N = ctl->NSTRE;
  if (N != M) elastic();
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) CMAT[(i - 1) + M * (j - 1)] = t.REDATA((i - 1) * N + j);
  return true;
}

void DMAT_V3D(const double* BMATX, double DVOLU) {
  const int M = ctl->MSTRE, MV = ctl->MDOFN * ctl->NNODM;
  BASE4_V3D(ctl->IMATC, 0, 2);
  double C[36];
  COMPON(vb3d->VB4_V3D.data() + ctl->NPOS4[pos4::VCVISC], C, M * M, 1, 1, M);
  const double eul[3] = {elm->EAEULER(1), elm->EAEULER(2), elm->EAEULER(3)};
  if (hasAngles(eul)) ROTM(C, eul, M, 2);
  double* DB = elw3d->DB.data();
  for (int j = 0; j < MV; ++j) {
    const double* b = BMATX + static_cast<std::size_t>(M) * j;
    for (int i = 0; i < M; ++i) {
      double s = 0.0;
      for (int k = 0; k < M; ++k) s += C[i + M * k] * b[k];
      DB[i + static_cast<std::size_t>(M) * j] = s;
    }
  }
  for (int j = 0; j < MV; ++j)
    for (int i = 0; i < MV; ++i) {
      double s = 0.0;
      for (int k = 0; k < M; ++k)
        s += BMATX[k + static_cast<std::size_t>(M) * i] * DB[k + static_cast<std::size_t>(M) * j];
      elm->EDAMP(i + 1, j + 1) += DVOLU * s;
    }
}

namespace {

// Greedy colouring over the equations of each element: an element takes the
// first group none of whose elements has one of its equations. False (no
// groups) past 64 groups.
bool colourElements(std::vector<std::vector<int>>& colours) {
  colours.clear();
  std::vector<std::uint64_t> used(static_cast<std::size_t>(ctl->NEQNS) + 1, 0);
  std::vector<int> eqs;
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V3D(ie);
    eqs.clear();
    for (int a = 1; a <= mdl.VARELEM(VE_NNODE, ie); ++a) {
      BASE6O_V3D(std::abs(elm->LNODS(a)));
      for (int q = ctl->LASTEQ - ctl->NDOFNP + 1; q <= ctl->LASTEQ; ++q)
        if (q >= 1 && q <= ctl->NEQNS) eqs.push_back(q);
    }
    std::uint64_t taken = 0;
    for (int q : eqs) taken |= used[static_cast<std::size_t>(q)];
    if (~taken == 0) {
      colours.clear();
      return false;
    }
    const int c = std::countr_one(taken);
    const std::uint64_t bit = std::uint64_t{1} << c;
    for (int q : eqs) used[static_cast<std::size_t>(q)] |= bit;
    if (static_cast<int>(colours.size()) <= c) colours.resize(static_cast<std::size_t>(c) + 1);
    colours[static_cast<std::size_t>(c)].push_back(ie);
  }
  // The group of the last element last: the element in hand afterwards is
  // the one a loop on one thread ends with.
  for (std::size_t c = 0; c + 1 < colours.size(); ++c)
    if (!colours[c].empty() && colours[c].back() == ctl->NELEM) std::swap(colours[c], colours.back());
  return true;
}

// Element order on one thread where an element's matrices are not its own
// work: the hybrid pressures, dynamic matrices, multiscale and fatigue
// points. Elsewhere the groups go in order whatever the thread count, so
// that the sums of the system's entries, and the results, do not depend on
// it. The first formation goes on the threads too: the volume it sums is
// the element's own (over its points in order, kept in its record), and the
// initial damage it may set is a slot of the element's own points, set
// again alike when a loop given up runs once more on one thread.
bool groupsApply() { return ctl->IMIXED != 1 && ctl->IDINA != 1 && ctl->IMICRO == 0 && ctl->ICYCL != 1; }

// Thrown by a block that waits on a group another thread gave up.
struct AssemblyAbandoned {};

// One loop on the team for all the groups: a block of a group starts once
// every block of the group before is done (the blocks are taken in order,
// so a block waits only on blocks already taken), and the team is woken
// and the threads' state copied once per assembly, not once per group.
bool assembleInParallel(const std::function<void(int)>& assemble) {
  if (!groupsApply()) return false;
  const int threads = elementThreads3D(ctl->NELEM);
  std::vector<std::vector<int>>& colours = db3d.elementColours;
  if (colours.empty() && !colourElements(colours)) return false;
  tangentEntry(1, 1);  // the addressing table, before the threads read it
  elw3d->size();
  const int ngroups = static_cast<int>(colours.size());
  // Block b of the loop: group groupOf[b], elements from[b] .. from[b + 1] - 1 of it.
  std::vector<int> groupOf, from;
  std::vector<int> blocksIn(static_cast<std::size_t>(ngroups), 0);
  for (int g = 0; g < ngroups; ++g) {
    const int n = static_cast<int>(colours[static_cast<std::size_t>(g)].size());
    const int size = std::clamp(n / (4 * threads), 1, 32);
    for (int k = 0; k < n; k += size) {
      groupOf.push_back(g);
      from.push_back(k);
      ++blocksIn[static_cast<std::size_t>(g)];
    }
  }
  const int nblocks = static_cast<int>(groupOf.size());
  std::vector<std::atomic<int>> doneIn(static_cast<std::size_t>(ngroups));
  for (std::atomic<int>& d : doneIn) d.store(0, std::memory_order_relaxed);
  std::atomic<bool> failed{false};
  const int start = ctl->KGPNT;
  int counted = 0;
  auto block = [&](int b) {
    const int g = groupOf[static_cast<std::size_t>(b)];
    if (g > 0) {
      const std::atomic<int>& before = doneIn[static_cast<std::size_t>(g - 1)];
      const int all = blocksIn[static_cast<std::size_t>(g - 1)];
      for (int spins = 0; before.load(std::memory_order_acquire) < all; ++spins) {
        if (failed.load(std::memory_order_relaxed)) throw AssemblyAbandoned{};
        if (spins > 64) sched_yield();
      }
    }
    const std::vector<int>& group = colours[static_cast<std::size_t>(g)];
    const int last = b + 1 < nblocks && groupOf[static_cast<std::size_t>(b + 1)] == g
                         ? from[static_cast<std::size_t>(b + 1)]
                         : static_cast<int>(group.size());
    try {
      for (int k = from[static_cast<std::size_t>(b)]; k < last; ++k)
        assemble(group[static_cast<std::size_t>(k)]);
    } catch (...) {
      failed = true;
      throw;
    }
    doneIn[static_cast<std::size_t>(g)].fetch_add(1, std::memory_order_release);
  };
  if (!runElementBlocks3D(nblocks, threads, block, [&](const ControlVars& c) { counted += c.KGPNT - start; }))
    return false;
  ctl->KGPNT += counted;
  return true;
}

}  // namespace

void connectElementMatrices3D() {
  slv.v3d.startAssembly = [] {
    ctl->KGPNT = 0;
    if (ctl->IMIXED == 1) {
      if (mdl.KUP.allocated()) mdl.KUP.fill(0.0);
      if (mdl.KPP.allocated()) mdl.KPP.fill(0.0);
      if (mdl.FP.allocated()) mdl.FP.fill(0.0);
    }
  };
  slv.v3d.parallelElements = assembleInParallel;
  slv.v3d.elementMatrices = [](int ie, SolverElement& e) {
    RIGIV3D(ie, 1);
    takeElementMatricesInHand(e);
    e.active = mdl.ACTIV(mdl.VARELEM(VE_NFASE, ie)) == 1;
  };
}

}  // namespace zelk
