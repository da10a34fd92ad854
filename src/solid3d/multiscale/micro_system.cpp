// The micro cell's stiffness and sparse system: element matrices with the
// secant (damaged) elastic matrix, compressed-row assembly over the free
// equations with the periodic and prescribed values folded in, and one
// Newton step of the micro displacements.
#include <algorithm>
#include <vector>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constmod.h"
#include "core/run/control.h"
#include "core/run/memory.h"
#include "core/run/runend.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/multiscale/multiscale.h"
#include "solvers/family/solvers.h"

namespace zelk {

namespace {

// Builds and solves the linear system behind each Newton step of the micro cell.
// STARTENDPARDISO_HOMO prepares the sparsity pattern once and clears the values for later
// problems; MAINSOLVERPARDISO_HOMO then assembles the stiffness through KGLOB_HOMO, solves, and
// adds the increment to the total displacements. Rows and columns follow the connectivity with
// masters substituted, while geometry and displacements come from the true nodes. Matrix, vectors
// and pattern live in the shared `hom` group, so start-up must precede any solve.
const SingleArrayRecord kNoRecord{};

// Work arrays of one micro element, sized for the largest (20 nodes).
struct ElementWork {
  double SHAPEN[20], DERIV[60], CARTD[60], ELCOD[60], ELDIS[60], BMATX[6 * 60];
  double ESTIF[60 * 60];
};
// One shared instance: KGLOB_HOMO passes its ESTIF to RIGIV3D_HOMO, which fills the other arrays,
// so two element computations must not overlap.
ElementWork work;

}  // namespace

// Elastic matrix of micro material m, from its record of elastic tensors
// (positions 58..93, row by row), column-major into D.
void microElasticMatrix(int m, double* D) {
  // The record is read by rows and written by columns: for i = 1, j = 3, entry v[9] goes to D[19].
  const double* v = db3d.BAS4_V3D.ptr(58, m);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) D[i + 6 * j] = v[6 * i + j];
}

// Coordinates and total displacements of the element's true nodes.
void gatherMicroElement(int IELEM, double* ELCOD, double* ELDIS) {
  const int nnode = hom.VARELEMM1(2, IELEM), off = hom.VARELEMM1(4, IELEM);
  for (int a = 0; a < nnode; ++a) {
    // Column 1 keeps the node as read. A slave has its own position and displacement, so using its
    // master here would distort the element.
    const int n = hom.CONNECTIVITYM1(off + a + 1, 1);
    for (int j = 0; j < 3; ++j) {
      ELCOD[j + 3 * a] = hom.COORDM1(j + 1, n);
      ELDIS[j + 3 * a] = hom.TOTDISPLGDL(3 * (n - 1) + j + 1);
    }
  }
}

// Damage comes from the record's last evaluation: 0.75 leaves a quarter of the elastic stiffness.
// Records with fewer than 13 entries carry no damage and keep the full matrix.
void CGLOBSO_HOMO(int IELEM, double* DMATX, int, std::string_view NAME, const SingleArrayRecord& RECORD) {
  const int m = hom.VARELEMM1(1, IELEM);
  microElasticMatrix(m, DMATX);
  if (rt::feq(NAME, "noelast") && cmod->INTSCH.allocated() && cmod->INTSCH(m) == 4 &&
      RECORD.REDATA.size() >= 13) {
    const double f = 1.0 - RECORD.REDATA(13);
    for (int i = 0; i < 36; ++i) DMATX[i] *= f;
  }
}

// RECORDS points at this element's first Gauss point; null gives the undamaged stiffness.
void RIGIV3D_HOMO(int IELEM, double* ESTIF, std::string_view NAME, const SingleArrayRecord* RECORDS) {
  const int nnode = hom.VARELEMM1(2, IELEM), ngaus = hom.VARELEMM1(3, IELEM);
  const int nevab = 3 * nnode;
  gatherMicroElement(IELEM, work.ELCOD, work.ELDIS);
  // The matrix is packed with nevab as its stride, not 60: an 8-node element uses the first 24 *
  // 24 = 576 entries, and the assembly reads it the same way.
  std::fill(ESTIF, ESTIF + nevab * nevab, 0.0);
  for (int g = 1; g <= ngaus; ++g) {
    double POSGP[3], WEIGP = 0.0, XJACM[9], DJACB = 0.0, FGRAD[9], DMATX[36];
    POSIPI_HOMO(IELEM, g, POSGP, WEIGP);
    SFR3D_HOMO(IELEM, POSGP, work.SHAPEN, work.DERIV);
    JACOB3D_HOMO(IELEM, XJACM, DJACB, work.DERIV, work.ELCOD, work.CARTD);
    GRADEF_HOMO(IELEM, FGRAD, work.ELDIS, work.CARTD);
    const double DVOLU = DJACB * WEIGP;
    BMAT_HOMO(IELEM, work.BMATX, FGRAD, work.CARTD);
    CGLOBSO_HOMO(IELEM, DMATX, g, NAME, RECORDS ? RECORDS[g - 1] : kNoRecord);
    KMAT_HOMO(IELEM, work.BMATX, DVOLU, DMATX, g, ESTIF);
  }
}

void KGLOB_HOMO(int MODE, std::string_view NAME, const MicroRecords& GAUSSMICRO) {
  // Assembly only adds, so values from the previous iteration must be cleared first.
  hom.A_PARD_MICRO.fill(0.0);
  // The element routines only read the records: nothing reaches the point's state.
  const bool have = GAUSSMICRO.allocated() && static_cast<int>(GAUSSMICRO.size()) >= hom.NGAUSM1;
  // Runs through the records in the element order HOMOSTRESS uses, which is what pairs each point
  // with its own damage.
  int K = 1;
  for (int e = 1; e <= hom.NELEMM1; ++e) {
    RIGIV3D_HOMO(e, work.ESTIF, NAME, have ? &GAUSSMICRO(K) : nullptr);
    K += hom.VARELEMM1(3, e);
    ASSEMBLEPARDISO_HOMO(e, work.ESTIF, MODE);
  }
}

void STARTENDPARDISO_HOMO(int MODE) {
  if (MODE == 1) {
    hom.N_PARD_MICRO = hom.NEQM1;
    hom.NRHS_PARD_MICRO = 1;
    // The micro model never changes in a run: the pattern is built once and
    // every later micro problem starts from zeroed values.
    if (!hom.PATTERN_BUILT) {
      // The order matters: the position vectors are built from the neighbour lists, and they set
      // the entry count that sizes A below.
      PARD_NEIGHBORNODES_HOMO();
      PARD_POSVECTORS_HOMO();
      AMEMRP1(hom.X_PARD_MICRO, hom.N_PARD_MICRO, "x_pard_micro", "Solver_micro");
      AMEMRP1(hom.B_PARD_MICRO, hom.N_PARD_MICRO, "b_pard_micro", "Solver_micro");
      AMEMRP1(hom.A_PARD_MICRO, hom.NNZ_PARD_MICRO, "a_pard_micro", "Solver_micro");
      hom.PATTERN_BUILT = true;
    } else {
      hom.X_PARD_MICRO.fill(0.0);
      hom.B_PARD_MICRO.fill(0.0);
      hom.A_PARD_MICRO.fill(0.0);
    }
    hom.ACTIVE = true;
  } else if (MODE == 0) {
    // Only the mark is cleared; the arrays stay allocated for the next micro problem.
    hom.ACTIVE = false;
  }
}

// Two nodes are neighbours when they share an element, after masters replace slaves. A node in an
// element is therefore its own neighbour too, which gives the diagonal block.
void PARD_NEIGHBORNODES_HOMO() {
  const int np = hom.NPOINM1;
  std::vector<std::vector<int>> elems(static_cast<std::size_t>(np) + 1);
  for (int e = 1; e <= hom.NELEMM1; ++e)
    for (int a = 1; a <= hom.VARELEMM1(2, e); ++a)
      elems[hom.CONNECTIVITYM1(hom.VARELEMM1(4, e) + a, 2)].push_back(e);
  std::vector<std::vector<int>> neig(static_cast<std::size_t>(np) + 1);
  std::size_t F = 0;
  for (int i = 1; i <= np; ++i) {
    std::vector<int>& v = neig[i];
    for (int e : elems[i])
      for (int a = 1; a <= hom.VARELEMM1(2, e); ++a)
        v.push_back(hom.CONNECTIVITYM1(hom.VARELEMM1(4, e) + a, 2));
    // Elements share nodes, so duplicates must go or the pattern would hold a column twice. The
    // ascending order also carries over to the columns that the assembly searches.
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    F = std::max(F, v.size());
  }
  // Row 1 holds each node's neighbour count, hence one row more than the longest list.
  AMEMIP2(hom.NEIG_NODES_MICRO, static_cast<long>(F) + 1, np, "Neig_Nodes_micro", "Solver_micro");
  for (int i = 1; i <= np; ++i) {
    hom.NEIG_NODES_MICRO(1, i) = static_cast<int>(neig[i].size());
    for (std::size_t k = 0; k < neig[i].size(); ++k)
      hom.NEIG_NODES_MICRO(static_cast<long>(k) + 2, i) = neig[i][k];
  }
}

// The first pass counts entries and sets the row starts; the second fills the columns once their
// array has been sized. Both indices are one-based.
void PARD_POSVECTORS_HOMO() {
  const int n = hom.N_PARD_MICRO;
  AMEMIP1(hom.IA_PARD_MICRO, n + 1, "ia_pard_micro", "Solver_micro");
  for (int pass = 0; pass < 2; ++pass) {
    long nnz = 0;
    if (pass == 0) hom.IA_PARD_MICRO(1) = 1;
    for (int i = 1; i <= hom.NPOINM1; ++i)
      for (int d = 1; d <= 3; ++d) {
        const int r = hom.IPERMM1(3 * (i - 1) + d);
        if (r == 0) continue;
        for (int k = 1; k <= hom.NEIG_NODES_MICRO(1, i); ++k) {
          const int j = hom.NEIG_NODES_MICRO(k + 1, i);
          for (int d2 = 1; d2 <= 3; ++d2) {
            const int c = hom.IPERMM1(3 * (j - 1) + d2);
            if (c == 0) continue;
            ++nnz;
            if (pass == 1) hom.JA_PARD_MICRO(nnz) = c;
          }
        }
        // Writing the end of row r as the start of r + 1 relies on equations being numbered in
        // node and direction order. If row 1 has 3 entries, IA(2) becomes 4.
        if (pass == 0) hom.IA_PARD_MICRO(r + 1) = static_cast<int>(nnz + 1);
      }
    if (pass == 0) {
      // The entry count is kept in an int, so a larger total has to stop the run before the
      // conversion.
      if (nnz > 2147483647L) {
        ctl->STOP_TEXT = rt::fpad("MICRO SYSTEM TOO LARGE (ENTRIES)", 64);
        RUNEND_V3D(static_cast<double>(nnz), 0.0, ctl->STOP_TEXT);
      }
      hom.NNZ_PARD_MICRO = static_cast<int>(nnz);
      AMEMIP1(hom.JA_PARD_MICRO, nnz, "ja_pard_micro", "Solver_micro");
    }
  }
  DMEMIP2(hom.NEIG_NODES_MICRO, "Neig_Nodes_micro", "Solver_micro");
}

// MODE 1 also moves known displacements to the right-hand side; any other mode adds stiffness
// only. Entries of B are changed, not reset, so B must hold its starting values beforehand.
void ASSEMBLEPARDISO_HOMO(int IELEM, const double* ESTIF, int MODE) {
  const int nn = hom.VARELEMM1(2, IELEM), off = hom.VARELEMM1(4, IELEM);
  const int nevab = 3 * nn;
  auto S = [off](int a) { return hom.CONNECTIVITYM1(off + a, 2); };
  auto R = [off](int a) { return hom.CONNECTIVITYM1(off + a, 1); };
  auto K = [ESTIF, nevab](int i, int j) { return ESTIF[(i - 1) + nevab * (j - 1)]; };
  if (MODE == 1) {
    for (int a = 1; a <= nn; ++a)
      for (int d = 1; d <= 3; ++d) {
        const int r = hom.IPERMM1(3 * (S(a) - 1) + d);
        if (r <= 0) continue;
        for (int b = 1; b <= nn; ++b)
          for (int d2 = 1; d2 <= 3; ++d2) {
            // The column uses the true node, so a slave without an equation brings its own
            // DISPLFIXED value, while its stiffness goes to the master's equation below. A
            // stiffness of 5 and a value of 0.01 lower B by 0.05.
            const int c = 3 * (R(b) - 1) + d2;
            if (hom.IPERMM1(c) == 0)
              hom.B_PARD_MICRO(r) -= K(3 * (a - 1) + d, 3 * (b - 1) + d2) * hom.DISPLFIXED(c);
          }
      }
  }
  const int* JA = hom.JA_PARD_MICRO.data();
  for (int a = 1; a <= nn; ++a)
    for (int b = 1; b <= nn; ++b)
      for (int d = 1; d <= 3; ++d) {
        const int r = hom.IPERMM1(3 * (S(a) - 1) + d);
        if (r == 0) continue;
        // IA is one-based and JA a plain pointer: row starts 4 and 7 give the range JA[3] to
        // JA[5].
        const int* lo = JA + hom.IA_PARD_MICRO(r) - 1;
        const int* hi = JA + hom.IA_PARD_MICRO(r + 1) - 1;
        for (int d2 = 1; d2 <= 3; ++d2) {
          const int c = hom.IPERMM1(3 * (S(b) - 1) + d2);
          if (c == 0) continue;
          const int* p = std::lower_bound(lo, hi, c);  // rows ascend: a binary search finds the column
          // The search result is not checked: it relies on the pattern having been built from the
          // same connectivity, so that each pair of free equations in an element has an entry.
          hom.A_PARD_MICRO(p - JA + 1) += K(3 * (a - 1) + d, 3 * (b - 1) + d2);
        }
      }
}

// B must already hold the residual, or zeros at the start of a problem, since assembly may add to
// it and the solve uses it as it stands.
void MAINSOLVERPARDISO_HOMO(int MODE, std::string_view NAME, const MicroRecords& GAUSSMICRO) {
  KGLOB_HOMO(MODE, NAME, GAUSSMICRO);
  SOLVER_PARDISO_NON_SYM(hom.A_PARD_MICRO, hom.B_PARD_MICRO, hom.X_PARD_MICRO, hom.IA_PARD_MICRO,
                         hom.JA_PARD_MICRO, hom.N_PARD_MICRO, hom.NNZ_PARD_MICRO, hom.NRHS_PARD_MICRO);
  ++hom.SOLVES;
  // Free equations take their increment; every slave moves with its master.
  for (int q = 1; q <= hom.NEQM1; ++q) hom.TOTDISPLGDL(hom.IIPERMM1(q)) += hom.X_PARD_MICRO(q);
  for (int s = 1; s <= hom.NSLAVEM1; ++s) {
    const int sl = hom.AUXSNMN(1, s), ms = hom.AUXSNMN(2, s);
    for (int d = 1; d <= 3; ++d) {
      const int q = hom.IPERMM1(3 * (ms - 1) + d);
      // The slave takes the increment and not the master's total, so the offset between the two is
      // kept. A master direction without an equation passes nothing on.
      if (q > 0) hom.TOTDISPLGDL(3 * (sl - 1) + d) += hom.X_PARD_MICRO(q);
    }
  }
}

}  // namespace zelk
