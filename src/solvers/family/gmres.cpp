// Element-by-element GMRES (solver code 3): the diagonally scaled system
// D^-1 K x = D^-1 b solved by restarted GMRES(M), every product with K
// formed element by element, no global matrix stored.
#include <cmath>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/run_records.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/text.h"
#include "solvers/family/solver_common.h"
#include "solvers/family/solvers.h"

namespace zelk {

namespace {

enum class Copy { V3D, V2D, B3D };

const SolverProgram& programOf(Copy c) {
  return c == Copy::V2D ? slv.v2d : c == Copy::B3D ? slv.b3d : slv.v3d;
}

// Element vectors sized by the element, so that 10-node tetrahedra and
// 20-node hexahedra fit as well as the 8-node ones.
struct ElementWork {
  std::vector<int> dofs;
  std::vector<double> xloc, yloc;
};

ElementWork& work() {
  static ElementWork w;
  return w;
}

// Element product: Y += K_e X over the free DOFs of the element in hand.
void elementProduct(const SolverProgram& prog, const SolverElement& e, const double* X, double* Y) {
  ElementWork& w = work();
  solv::elementDofs(prog, e, w.dofs);
  const int nevab = e.nevab();
  w.xloc.resize(static_cast<std::size_t>(nevab));
  w.yloc.resize(static_cast<std::size_t>(nevab));
  const int* iperm = mdl.IPERM.data();
  for (int k = 0; k < nevab; ++k) {  // gather
    const int eq = iperm[w.dofs[k] - 1];
    w.xloc[k] = eq >= 1 ? X[eq - 1] : 0.0;
  }
  for (int i = 0; i < nevab; ++i) {
    double s = 0.0;
    for (int j = 0; j < nevab; ++j) s += e.ESTIF[i + static_cast<long>(j) * e.LDE] * w.xloc[j];
    w.yloc[i] = s;
  }
  for (int k = 0; k < nevab; ++k) {  // scatter
    const int eq = iperm[w.dofs[k] - 1];
    if (eq > 0) Y[eq - 1] += w.yloc[k];
  }
}

const double* diagonal() { return mdl.STIFFG.data(); }  // column 1

void product(const SolverProgram& prog, const double* X, int N, double* Y, const double* B, int MODE) {
  for (int i = 0; i < N; ++i) Y[i] = 0.0;
  if (prog.startAssembly) prog.startAssembly();
  SolverElement e;
  for (int ielem = 1; ielem <= ctl->NELEM; ++ielem) {
    ctl->IELEM = ielem;
    const double t1 = solv::clockNow();
    prog.elementMatrices(ielem, e);
    if (!e.active) solv::scaleInactive(e);
    solv::clockAdd(t1, solv::clockNow());
    elementProduct(prog, e, X, Y);
  }
  ctl->IELEM = ctl->NELEM + 1;
  const double* D = diagonal();
  for (int i = 0; i < N; ++i) Y[i] /= D[i];
  if (MODE == 1)
    for (int i = 0; i < N; ++i) Y[i] = B[i] - Y[i];
}

void report(std::initializer_list<rt::Item> items) { rt::writeList(ctl->LUAUX, items); }

[[noreturn]] void limitReached(const SolverProgram& prog) {
  ctl->STOP_TEXT = rt::fpad("  >>>> DETENIDO EN LA RUTINA GMRES", 64);
  ctl->DIAG_TEXT = rt::fpad("*** MAXIMO NUMERO DE ITERACIONES ALCANZADO VER ARCHIVO .LOG ", 64);
  rt::writeRecord(2, " -->" + rt::fmtA(ctl->DIAG_TEXT, 70));
  solv::runEnd(prog, ctl->STOP_TEXT, 0.0, 0.0);
}

// The restarted iteration. X (slv.X) starts at 0; YOURS is scaled by D^-1.
void iterate(Copy copy, int N, int M, int LIMIT, double* YOURS) {
  const SolverProgram& prog = programOf(copy);
  // The 3D and plane copies take their products through AX and AX_V2D.
  auto times = [&](const double* x, double* y, int mode) {
    switch (copy) {
      case Copy::V3D:
        AX(x, N, y, YOURS, mode);
        break;
      case Copy::V2D:
        AX_V2D(x, N, y, YOURS, mode);
        break;
      case Copy::B3D:
        product(prog, x, N, y, YOURS, mode);
        break;
    }
  };
  const int typeBoundary = copy == Copy::V2D ? 6 : copy == Copy::B3D ? 30 : 20;
  if (ctl->NTYPE < typeBoundary) {
    ctl->LURES = 2;
    ctl->LUAUX = copy == Copy::V2D ? 26 : 8;
  } else {
    ctl->LURES = 29;
    ctl->LUAUX = 31;
  }
  // The report goes to the run's ".mec.log" file, which the limit
  // diagnostic names; a unit that the run already connected stays as it is.
  const std::string logName(rt::rtrim(ctl->FILES[files::LOG]));
  if (!rt::isOpen(ctl->LUAUX) && !logName.empty())
    rt::open(ctl->LUAUX, logName, {rt::Status::Replace}, false);
  report({std::string(61, '=')});
  if (ctl->GMPRT > 0) {
    report({"WELCOME IN GMRES SUBROUTINE...."});
    report({"EQUATIONS", N, "  KRYLOV DIM:", M});
  }
  if (M < 1) solv::runEnd(prog, ">>>> GMRES: KRYLOV DIMENSION BELOW 1 (NKRYLO)", M, 0.0);
  const long need = static_cast<long>(N) * (M + 1) + static_cast<long>(M) * (M + 1) / 2 + 4L * M + 2;
  if (!slv.X.allocated() || static_cast<long>(slv.X.size()) < N) {
    slv.X.deallocate();
    slv.X.allocate(std::max(N, 1));
  }
  if (!slv.WORK.allocated() || static_cast<long>(slv.WORK.size()) < need) {
    slv.WORK.deallocate();
    slv.WORK.allocate(need);
  }
  double* X = slv.X.data();
  for (int i = 0; i < N; ++i) X[i] = 0.0;
  if (N < 1) return;
  // The header's GMRES line sets how far each solve goes; stopping at the
  // equilibrium tolerance instead left every iteration as loose as the
  // convergence test, and the answer that far from the system's. A line
  // without a tolerance keeps the equilibrium one.
  const double tol = ctl->GMTOL > 0.0 ? ctl->GMTOL : ctl->TOLER;

  const double* D = diagonal();
  for (int i = 0; i < N; ++i) {
    // A free equation without stiffness: the scaling (and the system) has no answer.
    if (D[i] == 0.0 || !std::isfinite(D[i]))
      solv::runEnd(prog, ">>>> GMRES: NULL DIAGONAL AT EQUATION (DOF)", i + 1, solv::dofOfEquation(i + 1),
                   "GMRES: NULL DIAGONAL AT " + solv::equationPlace(prog, i + 1) +
                       ": NO ELEMENT GIVES IT STIFFNESS (A NODE NO ELEMENT TOUCHES, OR A MISSING SUPPORT)");
    YOURS[i] /= D[i];
  }

  // WORK, one-based, laid out as: basis v(1..M+1), packed Hessenberg R,
  // cosines, sines, rotated right-hand side g(1..M+1), y(1..M).
  double* W = slv.WORK.data() - 1;
  const long P = static_cast<long>(N) * (M + 1);
  const long Q = P + static_cast<long>(M) * (M + 1) / 2 + 1;
  auto v = [&](int i) { return W + 1 + static_cast<long>(i - 1) * N; };  // zero-based vector
  auto H = [&](int i, int j) -> double& { return W[P + static_cast<long>(j) * (j - 1) / 2 + i]; };
  double* cs = W + Q;             // cs[1..M]
  double* sn = W + Q + M;         // sn[1..M]
  double* g = W + Q + 2 * M;      // g[1..M+1]
  double* y = W + Q + 3 * M + 1;  // y[1..M]

  int k = 0;
  double S = 0.0, h = 0.0;
  bool first = true;
  do {
    times(X, v(1), 1);
    const double beta = std::sqrt(SCALPR(v(1), v(1), N));
    if (first) {
      S = beta;
      if (ctl->GMPRT > 0) report({"INITIAL RESIDUAL :              ", beta});
      first = false;
    }
    // A zero residual is the exact solution (b = 0 at the first cycle).
    if (beta == 0.0) {
      h = 0.0;
      break;
    }
    SCTVEC(1.0 / beta, v(1), v(1), N);
    g[1] = beta;
    for (int i = 2; i <= M + 1; ++i) g[i] = 0.0;
    int j = 0;
    for (;;) {
      ++j;
      double* w = v(j + 1);
      times(v(j), w, 0);
      for (int i = 1; i <= j; ++i) {
        H(i, j) = SCALPR(w, v(i), N);
        ADVECT(1.0, w, -H(i, j), v(i), w, N);
      }
      double& sub = W[P + static_cast<long>(j) * (j + 1) / 2 + 1];  // h(j+1, j)
      sub = std::sqrt(SCALPR(w, w, N));
      // A vanishing vector is a happy breakdown: the Krylov space holds the
      // solution, and g(j+1) below becomes 0.
      if (sub > 0.0) SCTVEC(1.0 / sub, w, w, N);
      for (int i = 1; i <= j - 1; ++i) {
        const double a = H(i, j), b = H(i + 1, j);
        H(i, j) = cs[i] * a + sn[i] * b;
        H(i + 1, j) = cs[i] * b - sn[i] * a;
      }
      const double rho = std::sqrt(H(j, j) * H(j, j) + sub * sub);
      if (rho == 0.0) {  // the scaled operator maps a basis vector to 0
        // Then R y = 0 for y(j) = 1, and the operator annuls V y: the motion
        // of a mechanism, whose largest entry says where it lies.
        y[j] = 1.0;
        for (int i = j - 1; i >= 1; --i) {
          double t = H(i, j);
          for (int l = i + 1; l < j; ++l) t += H(i, l) * y[l];
          y[i] = -t / H(i, i);
        }
        int at = 0;
        double largest = -1.0;
        for (int e = 0; e < N; ++e) {
          double z = 0.0;
          for (int i = 1; i <= j; ++i) z += y[i] * v(i)[e];
          if (std::fabs(z) > largest) largest = std::fabs(z), at = e;
        }
        solv::runEnd(prog, ">>>> GMRES: SINGULAR SYSTEM (ITERATION, EQUATIONS)", k + 1, N,
                     "GMRES: SINGULAR SYSTEM AT ITERATION " + std::to_string(k + 1) +
                         ": THE OPERATOR ANNULS A MOTION LARGEST AT " + solv::equationPlace(prog, at + 1) +
                         ": A MECHANISM OR A MISSING SUPPORT");
      }
      cs[j] = H(j, j) / rho;
      sn[j] = sub / rho;
      H(j, j) = rho;
      g[j + 1] = -sn[j] * g[j];
      g[j] = cs[j] * g[j];
      h = std::fabs(g[j + 1] / S);
      ++k;
      if (ctl->GMPRT > 0) report({"RELATIVE RESIDUAL NUMBER", k, "=", h});
      if (h <= tol) break;
      if (!(k < LIMIT && j < M)) break;
    }
    SOLVE(&H(1, 1), y + 1, g + 1, j);
    for (int i = 1; i <= j; ++i) ADVECT(1.0, X, y[i], v(i), X, N);
  } while (h > tol && k < LIMIT);

  if (ctl->GMPRT > 0) report({"FINAL RELATIVE RESIDUAL =", h});
  if (h > tol && k >= LIMIT) {
    report({"EXITED OF GMRES SOLVER. MAXIMUM ITERATION NUMBER REACHED"});
    report({"LAST REL. ERROR OBTAINED WAS:", h, " ITER:", k});
    report({"MAXIMUM ITERATION NUMBER OR KRYLOV DIMENSION SHOULD BE INCREASED"});
    limitReached(prog);
  }
}

void solveGMRES(Copy copy, int MODE) {
  const SolverProgram& prog = programOf(copy);
  slv.caller = &prog;
  double* rhs = mdl.ELOADG.data();
  double* r = solv::resultVector(MODE);
  for (int d = 0; d < ctl->NEQNS; ++d) rhs[d] = 0.0, r[d] = 0.0;
  // Column 1 of the band holds the diagonal; a run whose band was never
  // sized gets a one-column one.
  if (!mdl.STIFFG.allocated() || mdl.STIFFG.extent(1) < ctl->NEQ) {
    mdl.STIFFG.deallocate();
    mdl.STIFFG.allocate(std::max(ctl->NEQNS, 1), 1);
  }
  if (solv::rebuildDue())
    for (int i = 0; i < ctl->NEQ; ++i) mdl.STIFFG.data()[i] = 0.0;

  if (prog.startAssembly) prog.startAssembly();
  SolverElement e;
  for (int ielem = 1; ielem <= ctl->NELEM; ++ielem) {
    ctl->IELEM = ielem;
    double t1 = solv::clockNow();
    prog.elementMatrices(ielem, e);
    if (!e.active) solv::scaleInactive(e);
    double t2 = solv::clockNow();
    solv::clockAdd(t1, t2);
    switch (copy) {
      case Copy::V3D:
        ENSAMB_V3D(MODE, 1, e);
        break;
      case Copy::V2D:
        ENSAMB_V2D(MODE, 1, e);
        break;
      case Copy::B3D:
        ENSAMB_B3D(MODE, 1, e);
        break;
    }
    solv::clockAdd(t2, solv::clockNow());
    ctl->NTYPE = e.NTYPE;
  }

  const double t1 = solv::clockNow();
  if (copy == Copy::V3D)
    SOLV_GMR_V3D(ctl->NEQ, rhs, ctl->NITER, ctl->NKRYLO);
  else if (copy == Copy::V2D)
    SOLV_GMR_V2D(ctl->NEQ, rhs, ctl->NITER, ctl->NKRYLO);
  else
    iterate(copy, ctl->NEQ, ctl->NKRYLO, ctl->NITER, rhs);
  solv::scatterSolution(prog, MODE, slv.X.data());
  solv::clockAdd(t1, solv::clockNow());
}

}  // namespace

double SCALPR(const double* A, const double* B, int N) {
  double s = 0.0;
  for (int i = 0; i < N; ++i) s += A[i] * B[i];
  return s;
}

void SCTVEC(double ALPHA, const double* A, double* B, int N) {
  for (int i = 0; i < N; ++i) B[i] = ALPHA * A[i];
}

void ADVECT(double ALPHA, const double* A, double BETA, const double* B, double* C, int N) {
  for (int i = 0; i < N; ++i) C[i] = ALPHA * A[i] + BETA * B[i];
}

// R y = e, R upper triangular packed by columns: R(i, j) at H[j(j-1)/2 + i - 1].
void SOLVE(const double* H, double* Y, const double* E, int N) {
  auto R = [H](int i, int j) { return H[static_cast<long>(j) * (j - 1) / 2 + i - 1]; };
  for (int i = N; i >= 1; --i) {
    double s = E[i - 1];
    for (int j = i + 1; j <= N; ++j) s -= R(i, j) * Y[j - 1];
    Y[i - 1] = s / R(i, i);
  }
}

void AX(const double* X, int N, double* Y, const double* B, int MODE) { product(slv.v3d, X, N, Y, B, MODE); }
void AX_V2D(const double* X, int N, double* Y, const double* B, int MODE) {
  product(slv.v2d, X, N, Y, B, MODE);
}
void GMR_PRE_V3D(int N, int M, int LIMIT, double* YOURS) { iterate(Copy::V3D, N, M, LIMIT, YOURS); }
void GMR_PRE_V2D(int N, int M, int LIMIT, double* YOURS) { iterate(Copy::V2D, N, M, LIMIT, YOURS); }
void SOLV_GMR_V3D(int N, double* B, int LIMIT, int M) { GMR_PRE_V3D(N, M, LIMIT, B); }
void SOLV_GMR_V2D(int N, double* B, int LIMIT, int M) { GMR_PRE_V2D(N, M, LIMIT, B); }
void GMRES_V3D(int MODE) { solveGMRES(Copy::V3D, MODE); }
void GMRES_V2D(int MODE) { solveGMRES(Copy::V2D, MODE); }
void GMRES_B3D(int MODE) { solveGMRES(Copy::B3D, MODE); }

}  // namespace zelk
