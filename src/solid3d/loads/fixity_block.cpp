// Fixity block of a stage: restrained nodes with their codes and prescribed
// values, released DOFs, the carry-over of reactions from the previous
// stage and the previous-stage copies of flags and reference loads.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/run/control.h"
#include "core/run/free_read.h"
#include "core/run/kept_reactions.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/driver/checks3d.h"
#include "solid3d/loads/loads.h"
#include "solid3d/loads/loads_internal.h"

namespace zelk {

// Turns a stage's restraint records into flags and prescribed values per global equation, and
// settles what a changed support does to the element loads. INPU3_V3D first saves the previous
// stage's reactions and held DOFs, then reallocates the tables, reads the new records and compares
// old with new. Elements and nodes are worked on one at a time: BASE5O_V3D and BASE6O_V3D bring
// one in hand, and BASE5I_V3D must follow any change to an element. Records with bad nodes are
// skipped and noted, and CHECK3_V3D ends the run over them once the whole block is read.
void makeNodeListsPositive() {
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V3D(ie);
    for (int j = 1; j <= ctl->NNODM; ++j) elm->LNODS(j) = std::abs(elm->LNODS(j));
    BASE5I_V3D(ie);
  }
}

// The order of the tests matters: LPNTN is indexed only after n is known to lie in 1..NPOIN. Its
// entry, the internal number, must lie in that range too.
bool validInputNode(int n) {
  return n >= 1 && n <= ctl->NPOIN && mdl.LPNTN(n) >= 1 && mdl.LPNTN(n) <= ctl->NPOIN;
}

// Each occurrence adds the number of earlier ones, so a node listed three times counts 0 + 1 + 2 =
// 3 pairs. Counting goes by internal number, and invalid nodes are left to the other check.
long countRepeatedPairs(const int* nodes, int n) {
  std::unordered_map<int, long> seen;
  long pairs = 0;
  for (int i = 0; i < n; ++i)
    if (validInputNode(nodes[i])) pairs += seen[mdl.LPNTN(nodes[i])]++;
  return pairs;
}

void writeCheckLine(const char* who, int err, long value) {
  rt::writeRecord(2, "");
  rt::writeRecord(2, "");
  rt::writeRecord(2, std::string(" *** DIAGNOSTIGO DE ") + who + ", ERROR" + rt::fmtI(err, 3) +
                         "      ASOCIADO" + " CON EL NUMERO" + rt::fmtI(value, 5));
}

namespace {

int dofsPerNode() { return ctl->NDOFN > 0 ? ctl->NDOFN : ctl->MDOFN; }

// Global DOFs of the node's restrained digits (each 0 or 1, the first for
// DOF 1, checked when read); calls mark(d, flagged).
template <class F>
void decodeCode(int inputNode, int code, int ndofn, F mark) {
  // This sets LASTEQ and NDOFNP for the node, from which DOF k gets its equation: with LASTEQ 12
  // and NDOFNP 3, the DOFs are 10, 11 and 12.
  BASE6O_V3D(mdl.LPNTN(inputNode));
  int place = 1;
  // The code is peeled from its leading digit: for 3 DOFs place starts at 100, so 101 flags DOFs 1
  // and 3. A digit above 1 would spill over, 200 flagging all three, hence the check at reading.
  // Digits of DOFs the node lacks are still taken off, which keeps the rest aligned.
  for (int k = 1; k < ndofn; ++k) place *= 10;
  for (int k = 1; k <= ndofn; ++k) {
    const int d = ctl->LASTEQ - ctl->NDOFNP + k;
    const bool flagged = code >= place;
    if (flagged) code -= place;
    if (d >= 1 && d <= ctl->NEQNS && k <= ctl->NDOFNP) mark(d, k, flagged);
    place /= 10;
  }
}

std::string nodeLine(int node, int code) {
  std::string s(1, ' ');
  s += rt::fmtI(node, 9);
  s += "     ";
  s += rt::fmtI(code, 6);
  return s;
}

// The first node of the block that addresses no node, for the check's message.
void noteBadNode(int node, const std::string& rec) {
  if (ctl->firstBadNode.empty())
    ctl->firstBadNode = "node " + std::to_string(node) + " of " + rec + " (" + recordPlace(1) + ")";
}

}  // namespace

void INPU3_V3D() {
  const bool echo = rt::feq(ctl->ECHO_SW, "true");
  ctl->badFreeNodes = 0;
  ctl->firstBadNode.clear();
  // Saved before the record overwrites NFIXN, because the kept reactions are those of the previous
  // stage's restraints.
  const int prevNfixn = ctl->NFIXN;
  const std::string stage = stageText();
  {
    FreeRead r(1, "fixity count record" + stage);
    r.need(ctl->NFIXN), r.need(ctl->NNOINT);
  }
  const int mdofn = ctl->MDOFN > 0 ? ctl->MDOFN : 3;

  KeptReactions kept;
  if (ctl->ISTAGE >= 2) kept.take(prevNfixn);
  // DOFs the previous stage held: there the element loads hold the reactions
  // carried over below.
  std::vector<char> heldBefore;
  // The old flags are used only if their size fits the present equation count; otherwise
  // heldBefore stays empty and no DOF counts as held before.
  if (ctl->ISTAGE >= 2 && mdl.IFFIXM.allocated() &&
      mdl.IFFIXM.size() == 2 * std::size_t(std::max(ctl->NEQNS, 0))) {
    heldBefore.assign(std::size_t(ctl->NEQNS), 0);
    for (int d = 1; d <= ctl->NEQNS; ++d) heldBefore[d - 1] = mdl.IFFIXM(d, 1) == 1;
  }
  // Both counts are bounded before anything is sized from them.
  if (ctl->NPOIN * mdofn < ctl->NFIXN)
    failInput3D("  >>>> DETENIDO EN LA RUTINA INPU2 ",
                "*** DIAG. DE INPU2, NUMERO DE RESTRICCIONES > NPOIN*MDOFN", 0, ctl->NPOIN * mdofn);
  if (ctl->NNOINT > ctl->NPOIN * mdofn)
    rt::ioError(1, "free-code count " + std::to_string(ctl->NNOINT) + " above NPOIN*MDOFN = " +
                       std::to_string(ctl->NPOIN * mdofn) + " in the fixity count record" + stage);
  const int nfix = std::max(ctl->NFIXN, 0), nfree = std::max(ctl->NNOINT, 0);
  mdl.NOFIXM.allocate(nfix);
  mdl.NOFIXT.allocate(nfix);
  mdl.NOINT.allocate(nfree);
  mdl.IFFIXM.allocate(ctl->NEQNS, 2);
  mdl.IFLIB.allocate(ctl->NEQNS);
  mdl.FIXEMM.allocate(ctl->NEQNS);
  mdl.TREACM.allocate(nfix, mdofn);
  mdl.TREACT.allocate(nfix, mdofn);
  makeNodeListsPositive();
  // Nine digits are the most for which any code of zeros and ones surely fits a 32-bit int.
  const int ndofn = std::min(dofsPerNode(), 9);

  if (echo) {
    rt::writeRecord(2, "");
    rt::writeRecord(2, "");
    rt::writeRecord(2, std::string(10, ' ') + "ECHO OF FIXITY DATA FOLLOWS :");
    rt::writeRecord(2, std::string(10, ' ') + std::string(27, '='));
    rt::writeRecord(2, "");
    rt::writeRecord(2, "      NODE      CODE              FIXED VALUES");
  }
  const bool freq = ctl->ISTAGE == 1 && ctl->IFREQ == 1;
  std::vector<double> presc(ndofn);
  for (int i = 1; i <= ctl->NFIXN; ++i) {
    const std::string rec = "fixity record " + std::to_string(i) + stage;
    int node = 0, code = 0;
    {
      FreeRead r(1, rec);
      r.need(node);
      r.code(code, ndofn, "node " + std::to_string(node));
      for (double& p : presc) r.need(p);
    }
    mdl.NOFIXM(i) = node;
    std::string out = nodeLine(node, code) + "     ";
    for (int k = 0; k < ndofn; ++k) {
      // Five values go on a line; the 26 blanks match the 21 columns of nodeLine plus the 5 added
      // above, so continuation lines align.
      if (k > 0 && k % 5 == 0) out += "\n" + std::string(26, ' ');
      out += rt::fmtF(presc[k], 10, 6);
    }
    auto emit = [&](int unit) {
      std::size_t a = 0, b;
      while ((b = out.find('\n', a)) != std::string::npos)
        rt::writeRecord(unit, out.substr(a, b - a)), a = b + 1;
      rt::writeRecord(unit, out.substr(a));
    };
    if (echo) emit(2);
    if (freq) {
      if (i == 1) rt::writeList(161, {ctl->NFIXN});
      emit(161);
    }
    if (!validInputNode(node)) {  // reported by the check below
      noteBadNode(node, rec);
      continue;
    }
    // The prescribed value is stored for every DOF of the node, flagged or not, while the flag is
    // only ever raised, never cleared.
    decodeCode(node, code, ndofn, [&](int d, int k, bool flagged) {
      mdl.FIXEMM(d) = presc[k - 1];
      if (flagged) mdl.IFFIXM(d, 1) = 1;
    });
  }

  kept.restore();

  if (ctl->ISTAGE <= 1) {
    // With no earlier stage to compare with, the present flags and loads serve as the previous
    // ones; stage 2 tests its reference loads against this copy.
    for (int d = 1; d <= ctl->NEQNS; ++d) mdl.IFFIXM(d, 2) = mdl.IFFIXM(d, 1);
    for (int ie = 1; ie <= ctl->NELEM; ++ie) {
      BASE5O_V3D(ie);
      for (int v = 1; v <= ctl->NEVAB; ++v) elm->RLOAD(v, 2) = elm->RLOAD(v, 1);
      BASE5I_V3D(ie);
    }
  } else {
    for (int ie = 1; ie <= ctl->NELEM; ++ie) {
      BASE5O_V3D(ie);
      for (int a = 1; a <= ctl->NNODE; ++a) {
        BASE6O_V3D(std::abs(elm->LNODS(a)));
        for (int k = 1; k <= ctl->NDOFN; ++k) {
          const int d = ctl->LASTEQ - ctl->NDOFNP + k;
          const int v = (a - 1) * ctl->NDOFN + k;
          bool carried = false, released = false;
          if (d >= 1 && d <= ctl->NEQNS) {
            mdl.IFFIXM(d, 2) = mdl.IFFIXM(d, 1);
            const bool before = !heldBefore.empty() && heldBefore[d - 1];
            carried = before && mdl.IFFIXM(d, 1) == 1;
            released = before && mdl.IFFIXM(d, 1) == 0;
          }
          // A DOF held in both stages keeps its load: it is the element's
          // share of the reaction carried over, which a cleared load would
          // count a second time. A DOF let go sheds the reaction its load
          // holds, so the body feels the support removed.
          // The load taken off is a load change as any other: the stage's
          // first increment applies it (INCREMV3D), so that its first
          // solution starts from the out-of-balance the structure feels.
          elm->ELOAD(v, 1) = 0.0;
          // Say a released DOF has TLOAD 5: ELOAD becomes -5 and TLOAD 0. If the first increment
          // then brings a load of 2, INCREMV3D makes ELOAD -3 and TLOAD 2.
          if (ctl->ILCON == 0 && !carried && (released || elm->RLOAD(v, 1) != elm->RLOAD(v, 2))) {
            elm->ELOAD(v, 1) = -elm->TLOAD(v);
            elm->TLOAD(v) = 0.0;
          }
          // Copied after the test above, which would otherwise never see a changed reference load.
          elm->RLOAD(v, 2) = elm->RLOAD(v, 1);
        }
      }
      BASE5I_V3D(ie);
    }
  }

  if (ctl->NNOINT > 0) {
    if (echo) {
      rt::writeRecord(2, "");
      rt::writeRecord(2, "");
      rt::writeRecord(2, " NODE      COD. FREE ");
    }
    for (int j = 1; j <= ctl->NNOINT; ++j) {
      const std::string rec = "free-code record " + std::to_string(j) + stage;
      int code = 0;
      {
        FreeRead r(1, rec);
        r.need(mdl.NOINT(j));
        r.code(code, ndofn, nodeText(mdl.NOINT(j)));
      }
      const double x = mdl.NOINT(j);
      // Converting a value beyond int's range is undefined, so such a number becomes 0, which
      // validInputNode rejects.
      const int node = std::fabs(x) < 2.0e9 ? static_cast<int>(x) : 0;
      if (echo) rt::writeRecord(2, nodeLine(node, code));
      if (!validInputNode(node)) {
        ++ctl->badFreeNodes;
        noteBadNode(node, rec);
        continue;
      }
      decodeCode(node, code, ndofn, [&](int d, int, bool flagged) {
        if (flagged) mdl.IFLIB(d) = 1;
      });
    }
  }
  CHECK3_V3D();
  INPU2T_V3D();
}

// Gathers all three kinds of error before ending the run, so one run reports them together.
void CHECK3_V3D() {
  long e21 = 0, e23 = 0, e25 = 0;
  if ((ctl->NFIXN <= 0 || ctl->NFIXN > ctl->NPOIN) && ctl->NTYPE < 10) e21 = 1;
  const int n = mdl.NOFIXM.allocated()
                    ? std::min<int>(std::max(ctl->NFIXN, 0), static_cast<int>(mdl.NOFIXM.size()))
                    : 0;
  for (int i = 1; i <= n; ++i)
    if (!validInputNode(mdl.NOFIXM(i))) ++e23;
  // Free-code nodes were counted while reading; the counter is cleared so that another call does
  // not add them again.
  e23 += ctl->badFreeNodes;
  ctl->badFreeNodes = 0;
  if (n > 0) e25 = countRepeatedPairs(mdl.NOFIXM.data(), n);
  makeNodeListsPositive();
  if (e21) writeCheckLine("CHECK3", 21, e21);
  if (e23) {
    writeCheckLine("CHECK3", 23, e23);
    if (!ctl->firstBadNode.empty()) rt::writeRecord(2, " --> THE FIRST: " + ctl->firstBadNode);
  }
  if (e25) writeCheckLine("CHECK3", 25, e25);
  if (e21 || e23 || e25) {
    std::string why = ">>>> DETENIDO EN LA RUTINA CHECK3:";
    if (e21) why += " error 21, NFIXN = " + std::to_string(ctl->NFIXN) + " outside 1..NPOIN;";
    if (e23)
      why += " error 23, " + std::to_string(e23) + " restrained or free-code nodes outside 1..NPOIN = " +
             std::to_string(ctl->NPOIN) + (ctl->firstBadNode.empty() ? "" : ", the first " + ctl->firstBadNode) +
             ";";
    if (e25) why += " error 25, " + std::to_string(e25) + " nodes restrained twice;";
    // Each part ends in a semicolon and at least one was added, so this drops the last one.
    why.pop_back();
    ECHO_V3D();
    ctl->STOP_TEXT = rt::fpad("  >>>> DETENIDO EN LA RUTINA CHECK3", 64);
    endRunWithErrorBlock(0, 0, ctl->STOP_TEXT, why);
  }
}

}  // namespace zelk
