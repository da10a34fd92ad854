// Convergence test of every equilibrium iteration: the ratio of the residual
// norm to the external-force norm, the out-of-balance forces for the next
// solution, the iteration lines, and the end of the run when the iteration
// limit is reached without convergence.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/analysis/balance_reference.h"
#include "core/run/control.h"
#include "core/run/memory.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/fpenv.h"
#include "runtime/records.h"
#include "runtime/team_ranges.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/iteration/element_side.h"
#include "solid3d/iteration/iteration.h"
#include "solvers/family/solver_common.h"
#include "solvers/family/solver_state.h"
#include "solvers/family/solvers.h"

namespace zelk {

namespace {

constexpr double kSmallForce = 9.999999960041972e-13;  // 1e-12 in single precision
constexpr int kHistory = 14;

void iterationLine(int unit, int iter, int code, double ratio, double remax) {
  rt::writeRecord(unit, " ---------");
  rt::write(unit, "('0',1X,'IITER.=',I3,2X,'COD. DE CONVERG.=',I4,4X,'RELAC. DE NORM. RESIDUAL=',E14.6)",
            {iter, code, ratio});
  rt::write(unit, "(25X,'RESIDUO MAXIMO  =',E14.6)", {remax});
}

void starBlock() {
  rt::writeRecord(2, "");
  rt::writeRecord(2, "");
  std::string s(5, ' ');
  for (int i = 0; i < 34; ++i) s += "* ";
  rt::writeRecord(2, s);
}

void zeroForceWarning() {
  starBlock();
  rt::writeRecord(2, "");
  rt::writeRecord(2, std::string(25, ' ') + "WARNING: TOTAL FORCES EQUAL ZERO :");
  rt::writeRecord(2, "");
}

void writeHistory() {
  rt::RecordOut rec;
  rec.put(static_cast<std::int32_t>(ctl->IITER)).put(static_cast<std::int32_t>(ctl->ICONV));
  rec.put(ctl->RATIO).put(ctl->REMAX);
  rt::writeRecord(kHistory, rec);
}

// The iterations of the increment, read back from the history channel.
void replayHistory() {
  rt::rewind(kHistory);
  for (int k = 1; k <= ctl->IITER; ++k) {
    rt::RecordIn rec;
    if (rt::readRecord(kHistory, rec) != rt::ReadStatus::Ok) continue;
    std::int32_t it = 0, code = 0;
    double ratio = 0.0, remax = 0.0;
    if (rec.get(it) != rt::ReadStatus::Ok || rec.get(code) != rt::ReadStatus::Ok ||
        rec.get(ratio) != rt::ReadStatus::Ok || rec.get(remax) != rt::ReadStatus::Ok)
      continue;
    iterationLine(ctl->LURES, it, code, ratio, remax);
  }
}

[[noreturn]] void nonFinite() {
  ctl->STOP_TEXT = rt::fpad("  >>>> RESIDUO NO FINITO (INCREMENTO, ITERACION)", 64);
  RUNEND_V3D(ctl->IINCS, ctl->IITER, ctl->STOP_TEXT);
}

// The loop over the elements below with each equation's sums on the team:
// the squares first, in element order (false at a load that is not
// finite, which that loop stops at), then each equation's terms in element
// order. INFOR, when given, takes the internal forces (column 2).
bool sumLoadsOnTeam(const LoadSums3D& s, const ElementLoadRecords3D& records, rt::Array<double>& STFOR,
                    rt::Array<double>& TOFOR, rt::Array<double>* INFOR, double& e2) {
  const long ld = db3d.VBAS5.extent(1);
  const double* base = db3d.VBAS5.data();
  double sq = 0.0;
  for (int ie = 0; ie < ctl->NELEM; ++ie) {
    const int* q = s.eq.data() + static_cast<std::size_t>(s.stride) * ie;
    const double* e = base + ld * ie + records.eload;
    const double* t = base + ld * ie + records.tload;
    for (int l = 0; l < s.stride && q[l] > 0; ++l) {
      if (!std::isfinite(e[l]) || !std::isfinite(t[l])) return false;
      sq += e[l] * e[l];
    }
  }
  e2 = sq;
  const long internal = records.eload + ctl->MEVAB;
  const rt::FpSettings fp = rt::FpSettings::current();
  rt::forRangesOnTeam(ctl->NEQNS, 8192, [&](long q0, long q1) {
    const rt::AdoptFpSettings adopt(fp);
    for (long q = q0; q < q1; ++q) {
      double se = 0.0, st = 0.0, si = 0.0;
      for (int k = s.first[static_cast<std::size_t>(q)]; k < s.first[static_cast<std::size_t>(q) + 1]; ++k) {
        const long a = s.at[static_cast<std::size_t>(k)];
        se += base[a + records.eload];
        st += base[a + records.tload];
        if (INFOR) si += base[a + internal];
      }
      STFOR(static_cast<int>(q) + 1) += se;
      TOFOR(static_cast<int>(q) + 1) += st;
      if (INFOR) (*INFOR)(static_cast<int>(q) + 1) += si;
    }
  });
  return true;
}

// Inexact Newton: how closely the next solution need solve its system.
// Full Newton here converges quadratically, so the next residual ratio is
// foreseen from the last two (the quadratic model's constant held); a
// linear residual of a hundredth of that costs no Newton iteration (a
// tenth cost one at first yield, where the model foresees poorly), and
// solving further only refines what the next iteration corrects anyway.
// No closer than a tenth of the test's tolerance (the last iteration's
// error stays well inside it), and at least a tenth of the residual in
// hand. Only while the ratio falls, in a static stage without arc length,
// after a solution that told its right-hand side's norm (the positive
// definite path). `before` is the last iteration's ratio, 0 at an
// increment's first.
constexpr double kForcing = 0.01, kForcingFloor = 0.1, kForcingMost = 0.1;

bool forcingApplies(double scale) {
  return ctl->IDINA == 0 && ctl->IARCL == 0 && scale > 0.0 && db3d.solutionLoad >= 0.0 &&
         !solv::switchedOff("ZELK_NEWTON_FORCING");
}

double forcingTarget(double before, double ratio, double scale) {
  if (!forcingApplies(scale)) return 0.0;
  // At an increment's first iteration the solution's load stands for the
  // ratio before it.
  if (before <= 0.0) before = db3d.solutionLoad / scale;
  if (!(ratio < before) || !(ratio > ctl->TOLER)) return 0.0;
  const double q = ratio / before;
  const double target =
      std::min(std::max(kForcing * ratio * q * q, kForcingFloor * ctl->TOLER), kForcingMost * ratio);
  return target * scale;
}

// The next increment's first solution: its ratio foreseen as this
// increment's first, where that needed a second iteration (an increment
// that converges at once is solved as closely as before).
double firstForcingTarget(double scale) {
  if (!forcingApplies(scale) || !(db3d.firstRatio > ctl->TOLER)) return 0.0;
  return std::max(kForcing * db3d.firstRatio, kForcingFloor * ctl->TOLER) * scale;
}

// The pressure equations of the hybrid elements: the change each still
// asks, against the pressures. A model with every displacement prescribed
// balances its forces at once, while each pressure update is linearised.
// The four-node ones ask the change of their smoothed pressure.
double pressureRatio() {
  if (ctl->IMIXED != 1 || !mdl.FP.allocated() || !mdl.KPP.allocated() || !mdl.PV.allocated()) return 0.0;
  // A volumetric mismatch at the round-off of J asks nothing.
  constexpr double kRoundOffStrain = 1.0e-13;
  const bool nodal = ctl->NNODM == 4;
  std::vector<double> raw, smooth;
  if (nodal) {
    raw.assign(static_cast<std::size_t>(ctl->NELEM) + 1, 0.0);
    for (int ie = 1; ie <= ctl->NELEM && ie <= mdl.FP.extent(1); ++ie)
      raw[static_cast<std::size_t>(ie)] = mdl.PV(ie) - (mdl.KPP(ie) != 0.0 ? mdl.FP(ie) / mdl.KPP(ie) : 0.0);
    smoothElementPressures3D(raw, smooth, false);
  }
  double d2 = 0.0, p2 = 0.0;
  for (int ie = 1; ie <= ctl->NELEM && ie <= mdl.FP.extent(1); ++ie) {
    if (mdl.VARELEM(VE_NTYPE, ie) != 8 || mdl.KPP(ie) == 0.0) continue;
    const bool four = mdl.VARELEM(VE_NNODE, ie) == 4;
    if (four != nodal) continue;
    const double dp = four ? smooth[static_cast<std::size_t>(ie)] - mdl.PV(ie) : -mdl.FP(ie) / mdl.KPP(ie);
    p2 += mdl.PV(ie) * mdl.PV(ie);
    if (std::abs(dp) > kRoundOffStrain * hybridBulkModulus(mdl.VARELEM(VE_COMPOSITE, ie))) d2 += dp * dp;
  }
  if (d2 == 0.0) return 0.0;
  return p2 > 0.0 ? std::sqrt(d2 / p2) : 1.0;
}

}  // namespace

void solveWithForcing3D(int MODE) {
  slv.lastRhsNorm = -1.0;
  SOLVER_V3D(MODE);
  db3d.solutionLoad = slv.lastRhsNorm;
  slv.krylovEnough = 0.0;  // this solution's alone
}

void CONVER_V3D() {
  const double ratioBefore = ctl->IITER > 1 ? ctl->RATIO : 0.0;
  // The load table serves the reactions and the sums below (the reactions
  // change loads, not nodes or equations).
  const LoadSums3D* sums = elementLoadSums3D();
  reactionsFromLoads3D(sums);
  ctl->ICONV = 0;
  const int neq = ctl->NEQNS;
  rt::Array<double> STFOR, TOFOR, INFOR;
  AMEMRP1(STFOR, neq, "STFOR", "Convergencia");
  AMEMRP1(TOFOR, neq, "TOFOR", "Convergencia");
  // A dynamic step's internal forces apart, for its reference.
  const bool dynamic = ctl->IDINA == 1;
  if (dynamic) AMEMRP1(INFOR, neq, "INFOR", "Convergencia");
  if (neq > 0 && (!STFOR.allocated() || !TOFOR.allocated() || (dynamic && !INFOR.allocated()))) {
    ctl->STOP_TEXT = rt::fpad("  >>>> SIN MEMORIA PARA LA CONVERGENCIA", 64);
    RUNEND_V3D(neq, 0.0, ctl->STOP_TEXT);
  }

  // The loads straight from the records where they keep them (taking each
  // element in hand copied its whole record), in the same order; the last
  // element is left in hand as before.
  const ElementLoadRecords3D records = elementLoadRecords3D();
  const bool fromRecords = ctl->NELEM >= 1 && records.kept;
  ElementLoads3D v;
  double e2 = 0.0;
  int ndofn = ctl->NDOFN;
  const bool summed =
      fromRecords && sums && sumLoadsOnTeam(*sums, records, STFOR, TOFOR, dynamic ? &INFOR : nullptr, e2);
  if (summed) {
    ndofn = sums->ndofn;
    if (sums->lastNode > 0) BASE6O_V3D(sums->lastNode);
  }
  for (int ie = 1; ie <= ctl->NELEM && !summed; ++ie) {
    int nnode = 0;
    const double *eload = nullptr, *tload = nullptr, *internal = nullptr;
    if (fromRecords) {
      ctl->IELEM = ie;
      v = records(ie);
      ndofn = elementDofs3D(mdl.VARELEM(VE_NTYPE, ie), ndofn);
      nnode = mdl.VARELEM(VE_NNODE, ie);
      eload = v.ELOAD;
      tload = v.TLOAD;
      internal = v.ELOAD + ctl->MEVAB;
    } else {
      ctl->IELEM = ie;
      BASE5O_V3D(ie);
      ndofn = ctl->NDOFN;
      nnode = ctl->NNODE;
      eload = elm->ELOAD.data();
      tload = elm->TLOAD.data();
      internal = eload + elm->ELOAD.extent(1);
    }
    int l = 0;
    for (int k = 1; k <= nnode; ++k) {
      const int n = std::abs(fromRecords ? elementNode3D(v.nodes[k - 1]) : elm->LNODS(k));
      if (n < 1 || n > ctl->NPOIN) {
        l += ndofn;
        continue;
      }
      BASE6O_V3D(n);
      for (int m = 1; m <= ndofn; ++m) {
        ++l;
        const int g = ctl->LASTEQ - ctl->NDOFNP + m;
        if (g < 1 || g > neq) continue;
        const double e = eload[l - 1], t = tload[l - 1];
        if (!std::isfinite(e) || !std::isfinite(t)) nonFinite();
        STFOR(g) += e;
        TOFOR(g) += t;
        if (dynamic) INFOR(g) += internal[l - 1];
        e2 += e * e;
      }
    }
  }
  if (fromRecords) {
    ctl->NDOFN = ndofn;
    ctl->IELEM = ctl->NELEM;
    BASE5O_V3D(ctl->NELEM);
  }

  double remax = -DBL_MAX, r2 = 0.0, f2 = 0.0;
  for (int g = 1; g <= neq; ++g) {
    const double d = TOFOR(g) - STFOR(g);
    if (d > remax) remax = d;
    r2 += d * d;
    f2 += TOFOR(g) * TOFOR(g);
  }
  ctl->REMAX = remax;
  const double r = std::sqrt(r2), f = std::sqrt(f2);
  // A static stage balances its loads and reactions; a dynamic one its
  // inertia too, whatever the load.
  const double reference =
      dynamic
          ? dynamicBalance(TOFOR.data(), STFOR.data(), INFOR.data(), neq, db3d.FORCEMAX, ctl->TOLER).reference
          : f;
  if (dynamic) DMEMRP1(INFOR, "INFOR", "Convergencia");
  DMEMRP1(STFOR, "STFOR", "Convergencia");
  DMEMRP1(TOFOR, "TOFOR", "Convergencia");
  if (ctl->IITER <= 1) ctl->internalScale = 0.0;
  ctl->internalScale = std::max(ctl->internalScale, std::sqrt(e2));

  // Loads plus reactions at round-off level of the internal forces (a body
  // free to expand, loaded by its temperature alone): their ratio to the
  // residual is round-off over round-off, so the residual is measured
  // against the internal forces instead.
  constexpr double kRoundOff = 1000.0 * DBL_EPSILON;
  // A state unloaded to zero load: loads and reactions end at the round-off
  // of the stresses, which carry the forces the run went through, so the
  // residual is measured against the largest loads and reactions the run
  // has carried in equilibrium.
  constexpr double kUnloaded = 1.0e-9;
  double scale = 0.0;  // what the residual is measured against
  if (reference > kSmallForce && reference <= kRoundOff * ctl->internalScale) {
    scale = ctl->internalScale;
  } else if (reference > kSmallForce && reference <= kUnloaded * db3d.FORCEMAX) {
    scale = db3d.FORCEMAX;
  } else if (reference > kSmallForce) {
    scale = reference;
  }
  if (scale > 0.0) {
    ctl->RATIO = r / scale;
  } else {
    ctl->RATIO = kSmallForce;
    if ((ctl->ICOUPF == 1 && ctl->ICOUP == 1) || (ctl->ICOUPF == 2 && ctl->ICOUP == 2)) zeroForceWarning();
    starBlock();
  }
  // The increment holds only once the pressures hold too: the printed
  // ratio is the larger of the two.
  ctl->RATIO = std::max(ctl->RATIO, pressureRatio());

  slv.krylovEnough = 0.0;
  if (ctl->IITER <= 1) db3d.firstRatio = ctl->RATIO;
  if (ctl->RATIO > ctl->TOLER) {
    ctl->ICONV = 1;
    slv.krylovEnough = forcingTarget(ratioBefore, ctl->RATIO, scale);
    if (fromRecords) {
      const int mevab = ctl->MEVAB;
      const rt::FpSettings fp = rt::FpSettings::current();
      rt::forRangesOnTeam(ctl->NELEM, 2048, [&](long e0, long e1) {
        const rt::AdoptFpSettings adopt(fp);
        for (long e = e0; e < e1; ++e) {
          const ElementLoads3D r = records(static_cast<int>(e) + 1);
          for (int i = 0; i < mevab; ++i) r.ELOAD[i] = r.TLOAD[i] - r.ELOAD[i];
        }
      });
      ctl->IELEM = ctl->NELEM;
      BASE5O_V3D(ctl->NELEM);
    } else {
      for (int ie = 1; ie <= ctl->NELEM; ++ie) {
        ctl->IELEM = ie;
        BASE5O_V3D(ie);
        for (int i = 1; i <= ctl->MEVAB; ++i) elm->ELOAD(i, 1) = elm->TLOAD(i) - elm->ELOAD(i, 1);
        BASE5I_V3D(ie);
      }
    }
  }
  if (ctl->ICONV == 0) {
    db3d.FORCEMAX = std::max(db3d.FORCEMAX, f);
    slv.krylovEnough = firstForcingTarget(scale);
  }
  if (ctl->RMINR > ctl->RATIO) {
    ctl->RMINR = ctl->RATIO;
    ctl->IMINR = ctl->IITER;
  }

  int countUnit = 2;
  if (ctl->NTYPE < 20) {
    ctl->LURES = 2;
    ctl->LUAUX = 26;
  } else {
    ctl->LURES = 29;
    ctl->LUAUX = 31;
    countUnit = 32;
  }
  const bool trace = mdl.NOUTP.allocated() && mdl.NOUTP(4) == 1;
  if (trace) {
    iterationLine(ctl->LUAUX, ctl->IITER, ctl->ICONV, ctl->RATIO, ctl->REMAX);
    // Each increment's history starts at the beginning of the channel.
    if (ctl->IITER == 1) rt::rewind(kHistory);
    writeHistory();
  }

  if (ctl->ICONV == 1) {
    if (ctl->IITER < ctl->MITER) return;
    rt::write(ctl->LURES, "(' ---> NO HAY CONVERGENCIA <-- minima norma= ',E14.6,2X,'iteracion=',I5)",
              {ctl->RMINR, ctl->IMINR});
    if (trace)
      replayHistory();
    else
      iterationLine(ctl->LURES, ctl->IITER, ctl->ICONV, ctl->RATIO, ctl->REMAX);
    ctl->STOP_TEXT = rt::fpad(" >>>>  DETENIDO en CONVER POR FALTA DE CONVERGENCIA ", 64);
    RUNEND_V3D(0.0, 0.0, ctl->STOP_TEXT);
  }
  if (trace) rt::rewind(kHistory);
  iterationLine(ctl->LURES, ctl->IITER, ctl->ICONV, ctl->RATIO, ctl->REMAX);
  rt::write(countUnit, "(2I5)", {ctl->IINCS, ctl->IITER});
}

}  // namespace zelk
