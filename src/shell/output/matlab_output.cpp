// Text files for Matlab: the control file beside the data file chooses
// element results, sums of nodal reactions over node sets and the
// iteration history; every increment appends one block to each file.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/listread.h"
#include "runtime/text.h"
#include "shell/driver/shell_driver.h"
#include "shell/driver/shell_steps.h"
#include "shell/model/shell_module.h"
#include "shell/output/shell_output.h"

namespace zelk {

namespace {

// Writes chosen shell results as text for Matlab, in two stages that share shlMatlab. The setup
// call reads keyword sections from the control file, opens one output file per element, reaction
// component or history, and then writes the fixed headers. The cycle call appends the current
// increment to those files, which therefore stay open between calls. Setup must come first, after
// the mesh and layer tables are filled, because it checks numbers against them and prints layer
// data.
constexpr int kControlUnit = 991;
constexpr int kFirstUnit = 10000;

// Closes the control unit before ending the run, so it may be called only while that unit is open.
[[noreturn]] void badControl(const std::string& why) {
  rt::close(kControlUnit);
  shellRunEnd(">>>> ERROR IN THE MATLAB CONTROL FILE", 0, 0,
              "Matlab control file " + shl.matlabControlName + ": " + why);
}

void readInts(rt::Targets t, const char* what) {
  if (rt::readListStatus(kControlUnit, t) != rt::ReadStatus::Ok)
    badControl(std::string(what) + " expected (" + rt::errorText() + ")");
}

// Both limits are inclusive. The results serve as array sizes and indices without further tests,
// so this check is what keeps them in range.
int readBounded(const char* what, int lo, int hi) {
  int v = 0;
  readInts({v}, what);
  if (v < lo || v > hi)
    badControl(std::string(what) + " " + std::to_string(v) + " outside " + std::to_string(lo) + ".." +
               std::to_string(hi));
  return v;
}

// The number's decimal text, as the last GET_DIGITS(n) characters of I9.
std::string numberText(int n) {
  // For 37 the field is seven blanks and "37"; GET_DIGITS gives 2, and substr(7) leaves "37". The
  // method expects a non-negative number of at most nine digits.
  const std::string f = rt::fmtI(n, 9);
  return f.substr(9 - static_cast<std::size_t>(GET_DIGITS(n)));
}

// Replace discards the contents of a file left by an earlier run.
void openOutput(int unit, const std::string& name) {
  rt::open(unit, name, {rt::Status::Replace, rt::Form::Formatted, rt::Position::AsIs});
}

void elementHeader(int unit, int e) {
  const int c = shl.VBAS5SH(e).IMATC;
  const int L = shl.NULAY(c), o = shl.I_LAY(c);
  rt::writeRecord(unit, "* BASIC ELEMENT INFORMATION...........................................");
  rt::writeRecord(unit, "* Element Number:");
  rt::write(unit, "(I9)", {e});
  rt::writeRecord(unit, "* Total Number Of Layers:");
  rt::write(unit, "(I9)", {L});
  rt::writeRecord(unit, "* Thickness and Z of Layers:");
  for (int j = 1; j <= L; ++j)
    rt::write(unit, "(I4,F10.6,F10.6)", {j, shl.J_THLAY(o + j), shl.J_ZHLAY(o + j)});
  rt::writeRecord(unit, "* STRESS/STRAIN ELEMENT INFORMATION (by layer)........................");
}

}  // namespace

// Finds the first power of ten above N: 123 fails against 10 and 100, passes 1000 and gives 3.
// Zero and negative numbers give 1, and numbers of ten digits give 0.
int GET_DIGITS(int N) {
  // The limit reaches 10^10 after the last pass, which does not fit a 32-bit int.
  long long lim = 10;
  for (int d = 1; d <= 9; ++d, lim *= 10)
    if (N < lim) return d;
  return 0;
}

// The arrays of shlMatlab also record which sections were given, and this method does not clear
// them. They must be unallocated on entry, so a repeated setup needs shlMatlab.reset() first.
void DKTOPT_OUTPUT_TO_MATLAB_SETS_INITIAL_DATA(std::string_view CPROB1) {
  ShellMatlabModule& M = shlMatlab;
  M.MATLAB_FILE_EXISTS = false;
  const std::string prob = shellProblemBase(CPROB1);
  shl.matlabControlName = prob + "_Matlab_Results.txt";
  if (!rt::exists(shl.matlabControlName)) return;
  M.MATLAB_FILE_EXISTS = true;
  rt::open(kControlUnit, shl.matlabControlName, {rt::Status::Old, rt::Form::Formatted, rt::Position::AsIs});
  // Unit 0 means that no history was asked for; the cycle tests for it.
  M.HISTORY_UNIT = 0;
  // Counts the output files of all sections together, so no two share a unit. Two elements, two
  // reaction components and a history, in that order, get units 10001 to 10005.
  int n = 0;
  for (;;) {
    std::string key;
    if (rt::readListStatus(kControlUnit, {rt::Target(key, 80)}) != rt::ReadStatus::Ok)
      badControl("\"Finish_Matlab_Results\" expected before the end of the file");
    // A word that matches no keyword is passed over and reading goes on; only the finishing
    // keyword ends the loop.
    const std::string_view k = rt::rtrim(key);
    if (k == "ResultsOverElementThickness") {
      if (M.ELEMENT.allocated()) badControl("\"ResultsOverElementThickness\" given twice");
      M.NELOUT = readBounded("number of elements", 0, ctl->NELEM);
      // The size is at least 1 even for a count of 0, and allocated() then tells that the section
      // was given. Loops run to NELOUT, so the spare entry is not used.
      M.ELEMENT.allocate(std::max(M.NELOUT, 1));
      M.UNIT.allocate(std::max(M.NELOUT, 1));
      M.NAME.allocate(std::max(M.NELOUT, 1));
      for (int i = 1; i <= M.NELOUT; ++i) {
        const int e = readBounded("element number", 1, ctl->NELEM);
        M.ELEMENT(i) = e;
        M.UNIT(i) = kFirstUnit + ++n;
        M.NAME(i) = prob + "_Element_" + numberText(e) + ".txt";
        openOutput(M.UNIT(i), M.NAME(i));
      }
    } else if (k == "SumOfNodalReactions") {
      if (M.SUMOFNODALREACTIONS.allocated()) badControl("\"SumOfNodalReactions\" given twice");
      const int s = readBounded("number of node sets", 0, std::max(ctl->NPOIN, 1));
      M.SUMOFNODALREACTIONS.allocate(std::max(s, 1));
      int f = 0;
      for (int i = 1; i <= s; ++i) {
        ShellReactionSet& S = M.SUMOFNODALREACTIONS(i);
        int p = 0;
        int v[6] = {0, 0, 0, 0, 0, 0};
        readInts({p, v[0], v[1], v[2], v[3], v[4], v[5]}, "number of nodes and six switches");
        if (p < 0 || p > ctl->NPOIN)
          badControl("number of nodes " + std::to_string(p) + " of set " + std::to_string(i) +
                     " outside 0.." + std::to_string(ctl->NPOIN));
        S.NODES.allocate(std::max(p, 1));
        for (int m = 1; m <= p; ++m) S.NODES(m) = readBounded("node number", 1, ctl->NPOIN);
        // Only a switch equal to 1 selects a component. The loop below must apply the same test,
        // since c sizes the arrays that kk fills. Switches 1 0 1 0 0 0 give c = 2, for Px and Pz.
        const int c = static_cast<int>(std::count(v, v + 6, 1));
        S.DOF.allocate(std::max(p, 1), std::max(c, 1));
        S.NAME.allocate(std::max(c, 1));
        S.DOFNAME.allocate(std::max(c, 1));
        S.UNIT.allocate(std::max(c, 1));
        S.NNODES = p;
        S.NCOMP = c;
        // The number of sets is stored in every set and later read from the first. When no set is
        // given, the one spare entry keeps its default 0, so the loops over sets do nothing.
        S.NSETS = s;
        int kk = 0;
        for (int l = 1; l <= 6; ++l) {
          if (v[l - 1] != 1) continue;
          ++kk;
          // Runs on across the sets, which keeps file names distinct: if set 1 uses numbers 1 and
          // 2, set 2 starts at 3.
          ++f;
          S.DOFNAME(kk) = M.NAMEVEC[static_cast<std::size_t>(l - 1)];
          S.NAME(kk) = prob + "_Reaction_Sum_" + numberText(f) + "_" + S.DOFNAME(kk) + ".txt";
          S.UNIT(kk) = kFirstUnit + ++n;
          openOutput(S.UNIT(kk), S.NAME(kk));
          // Global DOF numbers start at 1: component 3 of node 4 is kShellDofn * 3 + 3. Storing
          // them here spares the cycle the conversion.
          for (int m = 1; m <= p; ++m) S.DOF(m, kk) = kShellDofn * (S.NODES(m) - 1) + l;
        }
      }
    } else if (k == "Iteration_History") {
      if (M.HISTORY_UNIT != 0) continue;  // one history file per run
      M.HISTORY_UNIT = kFirstUnit + ++n;
      openOutput(M.HISTORY_UNIT, prob + "_Iteration_History.txt");
      rt::writeRecord(M.HISTORY_UNIT,
                      "* TOTAL NUMBER OF ITERATIONS IS SHOWN BELOW...........................");
    } else if (k == "Finish_Matlab_Results") {
      break;
    }
  }
  rt::close(kControlUnit);

  // Headers are written only once the whole control file has been accepted.
  for (int i = 1; i <= M.NELOUT; ++i) elementHeader(M.UNIT(i), M.ELEMENT(i));
  if (M.SUMOFNODALREACTIONS.allocated() && M.SUMOFNODALREACTIONS.extent(1) >= 1) {
    const int nsets = M.SUMOFNODALREACTIONS(1).NSETS;
    for (int i = 1; i <= nsets; ++i) {
      const ShellReactionSet& S = M.SUMOFNODALREACTIONS(i);
      for (int k = 1; k <= S.NCOMP; ++k) {
        rt::writeRecord(S.UNIT(k), "* SUM OF REACTIONS " + rt::fpad(S.DOFNAME(k), 2) +
                                       " OF NODES........................................");
        for (int m = 1; m <= S.NNODES; ++m) rt::write(S.UNIT(k), "(I9)", {S.NODES(m)});
        rt::writeRecord(S.UNIT(k), "* SUM OF GIVEN DEGREES OF FREEDOM.....................................");
      }
    }
  }
}

// Layer values are read from column 1 of J_BAS1MS, which DKTOPT_UPDATEREACTIONSDISPLACEMENTS fills
// from column 2. That update must come first if the block is to show the increment just accepted.
void DKTOPT_OUTPUT_TO_MATLAB_CYCLE() {
  const ShellMatlabModule& M = shlMatlab;
  if (M.SUMOFNODALREACTIONS.allocated() && M.SUMOFNODALREACTIONS.extent(1) >= 1) {
    const int nsets = M.SUMOFNODALREACTIONS(1).NSETS;
    for (int i = 1; i <= nsets; ++i) {
      const ShellReactionSet& S = M.SUMOFNODALREACTIONS(i);
      for (int k = 1; k <= S.NCOMP; ++k) {
        double sum = 0.0;
        // Unrestrained DOFs add 0, so a set may mix supported and free nodes. An empty set writes
        // a sum of 0.
        for (int m = 1; m <= S.NNODES; ++m) sum += shellReaction(S.DOF(m, k));
        rt::write(S.UNIT(k), "(I6,ES20.8)", {ctl->IINCS, sum});
      }
    }
  }
  if (M.ELEMENT.allocated()) {
    const long L = shl.IPOS_BAS1EL[20];
    const long Lm = shl.IPOS_BAS1MS[20];
    for (int i = 1; i <= M.NELOUT; ++i) {
      const int e = M.ELEMENT(i);
      const int unit = M.UNIT(i);
      const int c = shl.VBAS5SH(e).IMATC;
      const int nl = shl.NULAY(c), o = shl.I_LAY(c);
      // Words before element e's record. Positions in IPOS_BAS1EL start at 1, so a record has L -
      // 1 words, and adding a position gives the index directly. The product is formed in long
      // because it grows with the element count.
      const long rec = static_cast<long>(e - 1) * (L - 1);
      rt::write(unit, "(A,I6,A)", {"STEP", ctl->IINCS, " ..."});
      rt::writeRecord(unit, "  + Generalized Strain (exx eyy exy gxx gyy gxy)");
      for (int g = 0; g < 6; ++g)
        rt::write(unit, "(5X,ES15.8)", {shl.J_BAS1EL(rec + shl.IPOS_BAS1EL[1] + g)});
      rt::writeRecord(unit, "  + Generalized Stress (sxx syy sxy txx tyy txy)");
      for (int g = 0; g < 6; ++g)
        rt::write(unit, "(5X,ES15.8)", {shl.J_BAS1EL(rec + shl.IPOS_BAS1EL[2] + g)});
      // Parallel layers: the shared strain and the thickness-weighted stress
      // of their materials; other layers keep zeros.
      std::vector<std::array<double, 3>> stra(static_cast<std::size_t>(nl)),
          stre(static_cast<std::size_t>(nl));
      for (int b = 1; b <= nl; ++b) {
        std::array<double, 3>& sa = stra[static_cast<std::size_t>(b - 1)];
        std::array<double, 3>& se = stre[static_cast<std::size_t>(b - 1)];
        sa = {0.0, 0.0, 0.0};
        se = {0.0, 0.0, 0.0};
        if (!rt::feq(std::string_view(shl.J_TYLAY(o + b)).substr(0, 2), "P")) continue;
        // Zero-based number of the record of the layer's first material; the other materials of
        // the layer follow it one by one.
        const long r0 = shl.I_BAS1MS(shl.I_BAS1L(e) + b);
        const int p3 = shl.IPOS_BAS1MS[3], p2 = shl.IPOS_BAS1MS[2];
        // The strain is shared, so the first material's record is enough. Offsets 0, 1 and 3
        // supply the xx, yy and xy values; offset 2 is left out, as it is for the stress.
        sa = {shl.J_BAS1MS(r0 * (Lm - 1) + p3, 1), shl.J_BAS1MS(r0 * (Lm - 1) + p3 + 1, 1),
              shl.J_BAS1MS(r0 * (Lm - 1) + p3 + 3, 1)};
        const double t = shl.J_THLAY(o + b);
        const int nmat = shl.I_MATS(o + b + 1) - shl.I_MATS(o + b);
        for (int K = 1; K <= nmat; ++K) {
          const double vf = shl.J_PARTV(shl.I_MATS(o + b) + K);
          const long r = (r0 + K - 1) * (Lm - 1);
          // The sum is stress times thickness, not a mean stress. With t = 0.2, shares 0.6 and 0.4
          // and stresses 100 and 50, it is 12 + 4 = 16.
          se[0] += t * vf * shl.J_BAS1MS(r + p2, 1);
          se[1] += t * vf * shl.J_BAS1MS(r + p2 + 1, 1);
          se[2] += t * vf * shl.J_BAS1MS(r + p2 + 3, 1);
        }
      }
      rt::writeRecord(unit, "  + Layer Strain (Exx, Eyy, Exy)");
      for (const auto& s : stra) rt::write(unit, "(5X,ES15.8,3X,ES15.8,3X,ES15.8)", {s[0], s[1], s[2]});
      rt::writeRecord(unit, "  + Layer Stress (Sxx, Syy, Sxy)");
      for (const auto& s : stre) rt::write(unit, "(5X,ES15.8,3X,ES15.8,3X,ES15.8)", {s[0], s[1], s[2]});
    }
  }
  if (M.HISTORY_UNIT != 0) {
    const int iters = ctl->IITER - 1;
    rt::write(M.HISTORY_UNIT, "(A,2X,I6,2X,I6)", {"  + IINCS...  + IITER...  ", ctl->IINCS, iters});
    // Rows also stop at the extent of RATIO_VECTOR, so the count in the heading can exceed the
    // rows that follow.
    for (int i = 1; i <= iters && i <= shd.RATIO_VECTOR.extent(1); ++i)
      rt::write(M.HISTORY_UNIT, "(ES15.3,3X,ES15.3)", {shd.RATIO_VECTOR(i, 1), shd.RATIO_VECTOR(i, 2)});
  }
}

}  // namespace zelk
