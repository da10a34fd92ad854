// One iteration of the corotational road: every element's projected tangent
// and out-of-balance force in global axes, their assembly, the sparse solve
// and the correction; the load of the increment; the convergence test and
// the elements' forces for the reactions.
//
// Prescribed displacements are eliminated: their equations are replaced by
// the identity with the prescribed increment on the right-hand side at the
// first iteration (zero later), and the elements' columns at those DOFs move
// to the right-hand side, so the prescribed values are met exactly and
// nothing pushes them off later.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/memory.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/phase_clock.h"
#include "runtime/text.h"
#include "shell/corotational/corotational.h"
#include "shell/corotational/element_access.h"
#include "shell/driver/shell_driver.h"
#include "shell/driver/shell_steps.h"
#include "shell/model/shell_module.h"
#include "shell/model/shell_read.h"
#include "solvers/family/solver_common.h"
#include "solvers/family/solver_state.h"
#include "solvers/family/solvers.h"

namespace zelk {

namespace {

// Not-yet-active elements: the single-precision literal 1.0E-12.
constexpr double INACTIVE_SCALE = 9.999999960041972e-13;

bool prescribed(int g) { return shl.IPERM(g) != 0 && shl.IPERM_CO(g) == 0; }

// Position of column s in row r of the main pattern; 0 when it is missing.
long patternPosition(int r, int s) {
  for (long p = slv.IA_PARD(r); p < slv.IA_PARD(r + 1); ++p)
    if (slv.JA_PARD(p) == s) return p;
  return 0;
}

// KE := L^T KE L and RE := L^T RE with L = diag(BASE) on the six 3 x 3 blocks
// (BASE rows = element axes).
void toGlobal(const double* BASE, double* KE, double* RE) {
  double W[324];
  for (int j = 0; j < 18; ++j)
    for (int bi = 0; bi < 6; ++bi)
      for (int i = 0; i < 3; ++i) {
        double s = 0.0;
        for (int k = 0; k < 3; ++k) s += BASE[k + 3 * i] * KE[(3 * bi + k) + 18 * j];
        W[(3 * bi + i) + 18 * j] = s;
      }
  for (int bj = 0; bj < 6; ++bj)
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 18; ++i) {
        double s = 0.0;
        for (int k = 0; k < 3; ++k) s += W[i + 18 * (3 * bj + k)] * BASE[k + 3 * j];
        KE[i + 18 * (3 * bj + j)] = s;
      }
  if (RE) {
    double r[18];
    for (int b = 0; b < 6; ++b)
      for (int i = 0; i < 3; ++i) {
        double s = 0.0;
        for (int k = 0; k < 3; ++k) s += BASE[k + 3 * i] * RE[3 * b + k];
        r[3 * b + i] = s;
      }
    for (int i = 0; i < 18; ++i) RE[i] = r[i];
  }
}

// K := P^T K P and f := P^T f with P = I - S G, by its rank-3 parts:
// K P = K - (K S) G, P^T K = K - G^T (S^T K).
void project(const double* S, const double* G, double* K, double* f) {
  double W[54];  // K S (18 x 3)
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 18; ++i) {
      double s = 0.0;
      for (int k = 0; k < 18; ++k) s += K[i + 18 * k] * S[k + 18 * c];
      W[i + 18 * c] = s;
    }
  for (int j = 0; j < 18; ++j)
    for (int i = 0; i < 18; ++i)
      K[i + 18 * j] -= W[i] * G[3 * j] + W[i + 18] * G[1 + 3 * j] + W[i + 36] * G[2 + 3 * j];
  double V[54];  // S^T K (3 x 18)
  for (int j = 0; j < 18; ++j)
    for (int c = 0; c < 3; ++c) {
      double s = 0.0;
      for (int k = 0; k < 18; ++k) s += S[k + 18 * c] * K[k + 18 * j];
      V[c + 3 * j] = s;
    }
  for (int j = 0; j < 18; ++j)
    for (int i = 0; i < 18; ++i)
      K[i + 18 * j] -= G[3 * i] * V[3 * j] + G[1 + 3 * i] * V[1 + 3 * j] + G[2 + 3 * i] * V[2 + 3 * j];
  double m[3] = {};  // S^T f
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 18; ++k) m[c] += S[k + 18 * c] * f[k];
  for (int i = 0; i < 18; ++i) f[i] -= G[3 * i] * m[0] + G[1 + 3 * i] * m[1] + G[2 + 3 * i] * m[2];
}

// The stiffness of the forces turning with the element frame, and of the
// projector's change: K_GR = -F_nm G and K_GP = -G^T F_n^T P, F_nm stacking
// the spins of the projected nodal forces and moments, F_n of the forces
// alone. With every force measured from the initial configuration these
// terms are of the size of the forces themselves; without them Newton's
// iteration stalls once the rotations are large.
void addFrameRotationStiffness(const double* S, const double* G, const double* FE, double* KE) {
  double Fnm[54] = {}, Fn[54] = {};
  for (int b = 0; b < 6; ++b) {
    const double* v = FE + 3 * b;
    double* M[2] = {Fnm, (b % 2 == 0) ? Fn : nullptr};
    for (double* F : M) {
      if (!F) continue;
      auto f = [&](int i, int c) -> double& { return F[(3 * b + i) + 18 * c]; };
      f(0, 1) = -v[2];
      f(0, 2) = v[1];
      f(1, 0) = v[2];
      f(1, 2) = -v[0];
      f(2, 0) = -v[1];
      f(2, 1) = v[0];
    }
  }
  double FtS[9] = {}, FtP[54];  // F_n^T S (3 x 3), F_n^T P = F_n^T - (F_n^T S) G (3 x 18)
  for (int c = 0; c < 3; ++c)
    for (int d = 0; d < 3; ++d)
      for (int k = 0; k < 18; ++k) FtS[c + 3 * d] += Fn[k + 18 * c] * S[k + 18 * d];
  for (int c = 0; c < 3; ++c)
    for (int j = 0; j < 18; ++j)
      FtP[c + 3 * j] =
          Fn[j + 18 * c] - FtS[c] * G[3 * j] - FtS[c + 3] * G[1 + 3 * j] - FtS[c + 6] * G[2 + 3 * j];
  for (int j = 0; j < 18; ++j)
    for (int i = 0; i < 18; ++i) {
      double s = 0.0;
      for (int c = 0; c < 3; ++c) s += Fnm[i + 18 * c] * G[c + 3 * j] + G[c + 3 * i] * FtP[c + 3 * j];
      KE[i + 18 * j] -= s;
    }
}

// K := K H: a node's deformational rotation c (Cayley parameters) moves by
// (I - spin(c)/2 + c c^T/4) times a small turn of its triad, not by the turn
// itself.
void rotationExtractionJacobian(const double* UD, double* K) {
  for (int a = 0; a < 3; ++a) {
    const double* c = UD + 6 * a + 3;
    double H[9];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) H[i + 3 * j] = (i == j ? 1.0 : 0.0) + 0.25 * c[i] * c[j];
    H[1] -= 0.5 * c[2];  // -spin(c)/2: spin(c)(2,1) = c3
    H[2] += 0.5 * c[1];
    H[3] += 0.5 * c[2];
    H[5] -= 0.5 * c[0];
    H[6] -= 0.5 * c[1];
    H[7] += 0.5 * c[0];
    const int o = 6 * a + 3;
    for (int i = 0; i < 18; ++i) {
      double row[3];
      for (int j = 0; j < 3; ++j) {
        double s = 0.0;
        for (int k = 0; k < 3; ++k) s += K[i + 18 * (o + k)] * H[k + 3 * j];
        row[j] = s;
      }
      for (int j = 0; j < 3; ++j) K[i + 18 * (o + j)] = row[j];
    }
  }
}

// K += DF J: the local force K(l, k, h) u_d changes with the shape of the
// current triangle, side 1-2 of length l along the frame's x axis and node
// 3 at (k, h). In the frame, dl = du2 - du1, dk = du3 - du1 + h w and
// dh = dv3 - dv1 - k w, w the frame's in-plane spin; the spin parts are
// multiples of a row of G, which the projection that follows removes
// (G P = 0), so J keeps only the nodal differences.
void addShapeStiffness(int IELEM, const ShellElementData& d, double x12, double x31, double y31,
                       const double* UD, double* K) {
  double DF[54];
  shellCorotationalShapeDerivative(IELEM, d, -x12, x31, y31, UD, DF);
  for (int i = 0; i < 18; ++i) {
    const double fl = DF[i], fk = DF[i + 18], fh = DF[i + 36];
    K[i + 18 * 0] -= fl + fk;
    K[i + 18 * 1] -= fh;
    K[i + 18 * 6] += fl;
    K[i + 18 * 12] += fk;
    K[i + 18 * 13] += fh;
  }
}

// A current triangle without area (two nodes met, three in a line) has no
// frame: the run ends naming it before anything divides by its sides.
void checkCurrentTriangle(int IELEM) {
  const ShellElementRecord& rec = shl.VBAS5SH(IELEM);
  double a[3], b[3];
  for (int i = 1; i <= 3; ++i) {
    a[i - 1] = shl.COORD_ITERATED(i, rec.ENOD(2)) - shl.COORD_ITERATED(i, rec.ENOD(1));
    b[i - 1] = shl.COORD_ITERATED(i, rec.ENOD(3)) - shl.COORD_ITERATED(i, rec.ENOD(1));
  }
  const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const double twiceArea = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  const double scale = a[0] * a[0] + a[1] * a[1] + a[2] * a[2] + b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
  if (twiceArea > 1.0e-12 * scale) return;
  corotationalStepFails("ELEMENT " + std::to_string(IELEM) + " WITHOUT AREA");
  ctl->STOP_TEXT = rt::fpad(">>>> COROTATIONAL ELEMENT WITHOUT AREA (ELEMENT, ITERATION)", 64);
  shellRunEnd(ctl->STOP_TEXT, IELEM, ctl->IITER,
              "shell element " + std::to_string(IELEM) + " has no area in the configuration of iteration " +
                  std::to_string(ctl->IITER) + " of increment " + std::to_string(ctl->IINCS) +
                  " (twice its area " + shellread::number(twiceArea) + "): the iterations ran away");
}

// A tangent or force that is not a number would reach the solver as a
// singular system, reported as a mechanism: the run ends naming the element.
void checkFinite(int IELEM, const double* KE, const double* FE) {
  bool finite = true;
  for (int i = 0; i < 324; ++i) finite = finite && std::isfinite(KE[i]);
  for (int i = 0; i < 18; ++i) finite = finite && std::isfinite(FE[i]);
  if (finite) return;
  corotationalStepFails("ELEMENT " + std::to_string(IELEM) + " NOT FINITE");
  ctl->STOP_TEXT = rt::fpad(">>>> COROTATIONAL ELEMENT MATRIX NOT FINITE (ELEMENT, ITERATION)", 64);
  shellRunEnd(ctl->STOP_TEXT, IELEM, ctl->IITER,
              "the tangent or the force of shell element " + std::to_string(IELEM) +
                  " is not finite at iteration " + std::to_string(ctl->IITER) + " of increment " +
                  std::to_string(ctl->IINCS));
}

// The element's tangent KE and internal force FE (both global, nodal
// order) in the current configuration.
void elementTangentAndForce(int IELEM, int* ENOD, double* KE, double* FE) {
  checkCurrentTriangle(IELEM);
  ShellElementData d;
  shellElementData(IELEM, true, d);
  double x12, x23, x31, y12, y23, y31, E1[3], E2[3], E3[3], AREA, THICK, TE[9], TS[27], RC[9], CC[9];
  DKTOPT_COROTATIONAL_SCHEME_INITIALPARAMETERS(IELEM, x12, x23, x31, y12, y23, y31, E1, E2, E3, AREA, THICK,
                                               TE, TS, RC, CC);
  double UD[18];
  shellCorotationalStiffness(d, x12, x23, x31, y12, y23, y31, KE);
  DKTOPT_COROTATIONAL_SCHEME_EVALPUREDISPLACEMENTS(RC, CC, E1, E2, E3, TS, TE, UD);
  for (int i = 0; i < 18; ++i) {
    double s = 0.0;
    for (int k = 0; k < 18; ++k) s += KE[i + 18 * k] * UD[k];
    FE[i] = s;
  }
  rotationExtractionJacobian(UD, KE);
  addShapeStiffness(IELEM, d, x12, x31, y31, UD, KE);
  // The projector P = I - S G is applied through its parts.
  double S[54], G[54];
  corotationalRotationModes(x12, x31, y31, S);
  corotationalSpinGradient(x12, x31, y31, G);
  project(S, G, KE, FE);
  addFrameRotationStiffness(S, G, FE, KE);
  const double BASE[9] = {E1[0], E2[0], E3[0], E1[1], E2[1], E3[1], E1[2], E2[2], E3[2]};
  toGlobal(BASE, KE, FE);
  checkFinite(IELEM, KE, FE);
  for (int a = 0; a < 3; ++a) ENOD[a] = d.ENOD[a];
}

bool active(int e) { return shl.VBAS5SH(e).IFASE <= shl.ISTAGE_ACT; }

// Element results of a chunk of the element loops, one slot per element,
// kept from iteration to iteration.
constexpr int kChunk = 4096;
struct ElementSlots {
  std::vector<double> k, f;
  std::vector<int> n;
  double* K(int s) { return k.data() + 324 * static_cast<std::size_t>(s); }
  double* F(int s) { return f.data() + 18 * static_cast<std::size_t>(s); }
  int* N(int s) { return n.data() + 3 * static_cast<std::size_t>(s); }
};
ElementSlots& slots(int chunk) {
  static ElementSlots w;
  const std::size_t c = static_cast<std::size_t>(chunk);
  if (w.n.size() != 3 * c) {
    w.k.assign(324 * c, 0.0);
    w.f.assign(18 * c, 0.0);
    w.n.assign(3 * c, 0);
  }
  return w;
}

}  // namespace

void DKTOPT_COROTATIONAL_SCHEME_GET_LHS_RHS(int IELEM, int* ENOD, double* KE, double* RE) {
  elementTangentAndForce(IELEM, ENOD, KE, RE);
  for (int i = 0; i < 18; ++i) RE[i] = -RE[i];
}

namespace {

// The element's rows among rLo..rHi of the system.
void assembleProjectedRows(const int* ENOD, const double* KE, const double* RE, int NNODE, int NDOFN, int rLo,
                           int rHi) {
  const int NEVAB = NNODE * NDOFN;
  const bool first = ctl->IITER == 1;
  for (int a = 0; a < NNODE; ++a)
    for (int d = 1; d <= NDOFN; ++d) {
      const int gr = NDOFN * (ENOD[a] - 1) + d;
      const int r = shl.IPERM(gr);
      if (r == 0 || r < rLo || r > rHi || prescribed(gr)) continue;
      const int lr = NDOFN * a + d - 1;
      slv.B_PARD(r) += RE[lr];
      // A node's numbered DOFs follow one another in ascending order within
      // the row: one walk forward from the row's start per node.
      for (int b = 0; b < NNODE; ++b) {
        long p = slv.IA_PARD(r);
        const long pend = slv.IA_PARD(r + 1);
        for (int c = 1; c <= NDOFN; ++c) {
          const int gc = NDOFN * (ENOD[b] - 1) + c;
          const int s = shl.IPERM(gc);
          if (s == 0) continue;
          const double k = KE[lr + NEVAB * (NDOFN * b + c - 1)];
          if (prescribed(gc)) {
            if (first) slv.B_PARD(r) -= k * shl.J_DELTA_FIXED(gc);
            continue;
          }
          while (p < pend && slv.JA_PARD(p) != s) ++p;
          if (p >= pend) {
            ctl->STOP_TEXT = rt::fpad(">>>> SPARSE PATTERN LACKS AN ENTRY (ROW, COLUMN)", 64);
            shellRunEnd(ctl->STOP_TEXT, r, s);
          }
          slv.A_PARD(p) += k;
        }
      }
    }
}

}  // namespace

void DKTOPT_COROTATIONAL_SCHEME_ASSEMBLEGLOBPROJMAT(const int* ENOD, const double* KE, const double* RE,
                                                    int NNODE, int NDOFN) {
  assembleProjectedRows(ENOD, KE, RE, NNODE, NDOFN, 1, slv.N_PARD);
}

void DKTOPT_COROTATIONAL_SCHEME_GET_DISPL_RHS() {
  const int ND = 6 * ctl->NPOIN;
  const double lambda = ctl->DFACT;
  for (int j = 1; j <= ND; ++j) {
    shl.J_DELTA_FIXED(j) = lambda * shl.J_FIXED(j);
    shl.J_DELTA_RHS(j) = lambda * shl.J_RHS(j);
  }
  if (!shl.J_DRHS.allocated()) {
    AMEMRP1(shl.J_DRHS, ND, "J_dRHS", "J_dRHS");
    AMEMRP1(shl.J_DRHS_ACC, ND, "J_dRHS_Acc", "J_dRHS_Acc");
  }
  if (!shl.J_TOTAL_RHS.allocated()) shl.J_TOTAL_RHS.allocate(ND);
  shl.J_DRHS.fill(0.0);
  for (int j = 1; j <= ND; ++j) {
    shl.J_TOTAL_RHS(j) += shl.J_DELTA_RHS(j);
    if (shl.IPERM(j) != 0 && !prescribed(j)) slv.B_PARD(shl.IPERM(j)) = shl.J_TOTAL_RHS(j);
  }
}

void DKTOPT_COROTATIONAL_SCHEME_ASSEMBLEANDSOLVEPOJECTEDSYSTEM() {
  slv.X_PARD.fill(0.0);
  slv.B_PARD.fill(0.0);
  slv.A_PARD.fill(0.0);
  shl.ASDIS.fill(0.0);
  const int ND = 6 * ctl->NPOIN;
  if (ctl->IITER == 1) {
    DKTOPT_COROTATIONAL_SCHEME_GET_DISPL_RHS();
  } else {
    for (int m = 1; m <= ND; ++m)
      if (shl.IPERM(m) != 0 && !prescribed(m)) slv.B_PARD(shl.IPERM(m)) += shl.J_TOTAL_RHS(m);
  }
  // Element tangents and forces of a chunk on the free processors, added in
  // element order on this thread.
  const int chunk = std::min(std::max(ctl->NELEM, 1), kChunk);
  ElementSlots& w = slots(chunk);
  {
    const phase::Scope timing(phase::assembly);
    for (int first = 1; first <= ctl->NELEM; first += chunk) {
      const int count = std::min(chunk, ctl->NELEM - first + 1);
      auto form = [&](int j) {
        const int e = first + j - 1, k = j - 1;
        double* KE = w.K(k);
        double* RE = w.F(k);
        DKTOPT_COROTATIONAL_SCHEME_GET_LHS_RHS(e, w.N(k), KE, RE);
        if (!active(e)) {
          for (int i = 0; i < 324; ++i) KE[i] *= INACTIVE_SCALE;
          for (int i = 0; i < 18; ++i) RE[i] *= INACTIVE_SCALE;
        }
      };
      if (!shellElementLoop(count, form))
        for (int j = 1; j <= count; ++j) form(j);
      shellAddByRows(count, slv.N_PARD, [&](int k, int lo, int hi) {
        assembleProjectedRows(w.N(k), w.K(k), w.F(k), 3, 6, lo, hi);
      });
    }
    for (int m = 1; m <= ND; ++m)
      if (prescribed(m)) {
        const int r = shl.IPERM(m);
        slv.A_PARD(patternPosition(r, r)) = 1.0;
        slv.B_PARD(r) = ctl->IITER == 1 ? shl.J_DELTA_FIXED(m) : 0.0;
      }
  }
  SOLVER_PARDISO_NON_SYM(slv.A_PARD, slv.B_PARD, slv.X_PARD, slv.IA_PARD, slv.JA_PARD, slv.N_PARD,
                         slv.NNZ_PARD, 1);
  for (int m = 1; m <= ND; ++m)
    if (shl.IPERM(m) != 0) shl.ASDIS(m) = slv.X_PARD(shl.IPERM(m));
}

void corotationalInternalForces(bool addCorrection) {
  shl.J_LHS.fill(0.0);
  // Element forces on the free processors, added in element order.
  const int chunk = std::min(std::max(ctl->NELEM, 1), kChunk);
  ElementSlots& w = slots(chunk);
  shellFormThenAdd(
      ctl->NELEM, chunk,
      [&](int e, int k) {
        if (!active(e)) return;
        const int* ENOD = w.N(k);
        double* KE = w.K(k);
        double* FE = w.F(k);
        elementTangentAndForce(e, w.N(k), KE, FE);
        if (addCorrection)
          for (int a = 0; a < 3; ++a)
            for (int d = 1; d <= 6; ++d) {
              const double u = shl.ASDIS(6 * (ENOD[a] - 1) + d);
              if (u == 0.0) continue;
              for (int i = 0; i < 18; ++i) FE[i] += KE[i + 18 * (6 * a + d - 1)] * u;
            }
      },
      [&](int e, int k) {
        if (!active(e)) return;
        const int* ENOD = w.N(k);
        const double* FE = w.F(k);
        for (int a = 0; a < 3; ++a)
          for (int d = 1; d <= 6; ++d) shl.J_LHS(6 * (ENOD[a] - 1) + d) += FE[6 * a + d - 1];
      });
  // The reactions of the state reached: the internal forces where no load
  // balances them, kept apart from the loads; at the prescribed DOFs they are
  // also the reactions due to the imposed motion.
  const int ND = 6 * ctl->NPOIN;
  if (!shl.J_REACTION.allocated()) shl.J_REACTION.allocate(ND);
  for (int m = 1; m <= ND; ++m) {
    shl.J_LHSLAST(m) = shl.J_LHS(m);
    const bool restrained = shl.IPERM_CO.allocated() ? shl.IPERM_CO(m) == 0 : shl.IPERM(m) == 0;
    shl.J_REACTION(m) = restrained ? shl.J_LHS(m) : 0.0;
    if (shl.J_DRHS_ACC.allocated()) shl.J_DRHS_ACC(m) = prescribed(m) ? shl.J_LHS(m) : 0.0;
  }
}

void TRY_EVAL_REACTIONS() { corotationalInternalForces(true); }

void DKTOPT_COROTATIONAL_SCHEME_SEEK_CONVERGENCE(int IITER, int& CONVERGED) {
  double s = 0.0, t = 0.0;
  for (int m = 1; m <= 6 * ctl->NPOIN; ++m) {
    const double a = shl.ASDIS(m);
    s += a * a;
    shl.DDISP(m, 1) += a;
    shl.TDISP(m, 1) += a;
    t += shl.TDISP(m, 1) * shl.TDISP(m, 1);
  }
  if (IITER == 1) {
    shl.COROT_NREF = std::sqrt(s);
    ctl->RATIO = 1.0;
    CONVERGED = 0;
  } else {
    // A first correction of zero (nothing moves in the increment) makes any
    // zero correction converged rather than a ratio of no number.
    ctl->RATIO = shl.COROT_NREF > 0.0 ? std::sqrt(s) / shl.COROT_NREF : (s > 0.0 ? 1.0 : 0.0);
    // A correction that is also negligible against the whole displacement
    // ends the increment: when the increment itself moves almost nothing its
    // first correction is rounding, and no ratio to it falls further.
    const bool negligible = std::sqrt(s) <= 1e-6 * ctl->TOLER * std::sqrt(t);
    if (ctl->TOLER > ctl->RATIO || negligible) {
      CONVERGED = 1;
      TRY_EVAL_REACTIONS();
    }
  }
  if (CONVERGED == 0 && IITER >= ctl->MITER) reportAcceptedWithoutConvergence(IITER);
}

void reportAcceptedWithoutConvergence(int IITER) {
  const char* fmt =
      "(' *** INCREMENT',I6,' NOT CONVERGED IN',I5,' ITERATIONS (RATIO =',ES11.3,'): ACCEPTED')";
  rt::write(0, fmt, {ctl->IINCS, IITER, ctl->RATIO});
  if (rt::isOpen(ctl->LURES)) rt::write(ctl->LURES, fmt, {ctl->IINCS, IITER, ctl->RATIO});
}

}  // namespace zelk
