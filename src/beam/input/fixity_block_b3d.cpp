// The fixity block of a beam load case (restrained nodes, member-end
// releases, thermal part), the boundary-condition sets and the fixity checks.
#include <cmath>
#include <string>
#include <vector>

#include "beam/input/input_b3d.h"
#include "beam/kinematics/beam_element.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "beam/section/section_b3d.h"
#include "core/run/control.h"
#include "core/run/free_read.h"
#include "core/run/kept_reactions.h"
#include "core/run/model_arrays.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace zelk {

namespace {

std::string num(long v) { return std::to_string(v); }
std::string caseText() { return " of load case " + num(ctl->ISTAGE); }

// The diagnostic line must go out on channel 2 first, because stopB3D ends the run. Both texts are
// padded into the control block, and the stop text is read back from there.
[[noreturn]] void refuse(const char* stop, const char* diag, double v1, double v2, const std::string& why) {
  ctl->STOP_TEXT = rt::fpad(stop, 64);
  ctl->DIAG_TEXT = rt::fpad(diag, 64);
  rt::write(2, "(' -->',A70)", {ctl->DIAG_TEXT});
  stopB3D(ctl->STOP_TEXT.c_str(), v1, v2, "FIXITY BLOCK" + caseText() + ": " + why);
}

// First DOF number of internal node `in` minus one; the node's DOF count in NDOFNP.
int dofOffset(int in) {
  // BASE6O_B3D leaves the node's last DOF in LASTEQ and its count in NDOFNP: 18 and 6 give offset
  // 12, so the node owns DOFs 13 to 18. Callers read NDOFNP right after this call, before another
  // node replaces it.
  BASE6O_B3D(in);
  return ctl->LASTEQ - ctl->NDOFNP;
}

// Greedy decoding of a fixity or release code: a digit of 1 or more sets its
// DOF (and, above 1, the ones after it).
void decode(int code, int positions, int ndofn, int offset, int dofs, rt::Array<int>& flags, int column) {
  // D starts at the leading digit of an ndofn-digit code. With ndofn 6, code 101000 flags DOFs 1
  // and 3. With ndofn 3, code 20 passes over 100, takes 10 for DOF 2, and the 10 left still covers
  // 1, so DOF 3 is flagged as well.
  int D = 1;
  for (int i = 1; i < ndofn; ++i) D *= 10;
  for (int i = 1; i <= positions; ++i) {
    if (D <= code && D > 0) {
      // Positions beyond the node's own DOFs set no flag, which keeps the write out of the next
      // node's range, but their digit is still taken off the code.
      if (i <= dofs) {
        if (flags.rank() == 2)
          flags(offset + i, column) = 1;
        else
          flags(offset + i) = 1;
      }
      code -= D;
    }
    // Once the ndofn digits are used up D becomes 0, and the D > 0 test keeps the remaining
    // positions from setting flags.
    D /= 10;
  }
}

// Diagnostic lines of a fixity check and its run end.
void endCheck(const char* who, const int count[3], const char* stopText) {
  const int codes[3] = {21, 23, 25};
  std::string why;
  for (int k = 0; k < 3; ++k)
    if (count[k] != 0) {
      rt::write(
          2,
          std::string("(/,/,' *** DIAGNOSTIGO DE ") + who + ", ERROR',I3,6X,'ASOCIADO',' CON EL NUMERO',I5)",
          {codes[k], count[k]});
      why += (why.empty() ? "" : ", ") + std::string("error ") + num(codes[k]) + " x " + num(count[k]);
    }
  // No counted error means the check passes without output; otherwise the lines of all the error
  // kinds found are already written before the stop.
  if (why.empty()) return;
  ECHO_B3D();
  stopB3D(stopText, 0.0, 0.0,
          "" + std::string(who) + caseText() + " FAILED (" + why +
              "; 21 node count outside 1..NPOIN, 23 node outside 1..NPOIN, 25 node given twice)");
}

void checkList(const char* who, int N, const rt::Array<int>& list, bool countTest, const char* stopText) {
  const ControlVars& c = *ctl;
  int count[3] = {0, 0, 0};
  if ((N < 1 || N > c.NPOIN) && countTest) count[0] = 1;
  // Maps a listed node to its internal number; one outside 1..NPOIN gives 0, so LPNTN is not
  // indexed with it and the range test below counts it.
  auto internal = [&](int k) {
    const int n = list(k);
    return n >= 1 && n <= c.NPOIN ? mdl.LPNTN(n) : 0;
  };
  // The extent bound matters because a refused count can be larger than the list that was
  // allocated for it.
  for (int k = 1; k <= N && k <= list.extent(1); ++k) {
    const int ik = internal(k);
    if (ik < 1 || ik > c.NPOIN) ++count[1];
    // Every earlier match counts: a node given three times adds 1 at its second place and 2 at its
    // third, reported as error 25 x 3.
    for (int l = 1; l < k; ++l)
      if (internal(l) == ik) ++count[2];
  }
  endCheck(who, count, stopText);
}

// The element whose load holds each DOF's reaction: the first that holds
// the DOF at an end not released there, as the reaction pass spreads them.
std::vector<int> reactionCarriers() {
  // Indexed by DOF number from 1; entry 0 is unused and a value of 0 means no element carries the
  // DOF. Elements are visited in ascending order, so the lowest number wins.
  std::vector<int> carrier(static_cast<std::size_t>(ctl->NEQNS) + 1, 0);
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BeamElement el;
    fetchBeamElement(ie, el);
    for (int k = 1; k <= el.nevab; ++k) {
      const int g = el.dof(k);
      if (g > 0 && g <= ctl->NEQNS && carrier[g] == 0 && !el.released[k - 1]) carrier[g] = ie;
    }
  }
  return carrier;
}

}  // namespace

// Reads the block in strict record order: the two counts, R restrained nodes, L releases, then the
// thermal part through INPU2T_B3D. Between the restraints and the releases it compares the new
// restraints and loads with those of the last case, kept in column 2 of IFFIXM and RLOAD, to
// decide which accumulated loads in TLOAD start again from zero.
void INPU3_B3D(const std::string&) {
  ControlVars& c = *ctl;
  ElementArrays& e = *elm;
  int R = 0, L = 0;
  {
    FreeRead r(1, "the first record of the fixity block" + caseText());
    R = r.integer();
    L = r.integer();
  }
  // This is only a ceiling for the allocations: with 10 nodes and MDOFN 6 it is 60. A count of 25
  // passes here, and CHECK3_B3D then applies the tighter limit of NPOIN where its count test is
  // on.
  const int limit = c.NPOIN * c.MDOFN;
  // Bounded before anything is sized from them.
  if (R > limit)
    refuse("  >>>> DETENIDO EN LA RUTINA INPU2 ", "*** DIAG. DE INPU2, NUMERO DE RESTRICCIONES > NPOIN*MDOFN",
           R, limit, num(R) + " restrained nodes, more than NPOIN*MDOFN " + num(limit));
  if (L > limit || L < 0)
    refuse("  >>>> DETENIDO EN LA RUTINA INPU2 ",
           "*** DIAG. DE INPU2, NUMERO DE LIBERACIONES FUERA DE 0..NPOIN*MDOFN", L, limit,
           num(L) + " release records, outside 0.." + num(limit));
  // The reactions must be taken while NFIXN is still the last case's count and before TREACM,
  // TREACT and NOFIXM are allocated anew; they are restored once the new node list has been read.
  KeptReactions kept;
  if (c.ISTAGE >= 2) kept.take(c.NFIXN);
  // Taken before this block's releases replace the last case's.
  const std::vector<int> carrier =
      c.ISTAGE >= 2 && cb3->IFIXSW == 0 ? reactionCarriers() : std::vector<int>{};
  c.NFIXN = R;
  c.NNOINT = L;
  // A negative R is not refused above, so the sizes use 0 in its place; the read loop then runs no
  // records.
  const int Rn = std::max(R, 0);
  mdl.NOFIXM.allocate(Rn);
  mdl.NOFIXT.allocate(Rn);
  cb3->NFIXA = Rn;
  mdl.NOINT.allocate(L);
  mdl.TREACM.allocate(Rn, c.MDOFN);
  mdl.TREACT.allocate(Rn, c.MDOFN);
  mdl.IFLIB.allocate(c.NEQNS);
  mdl.FIXEMM.allocate(c.NEQNS);
  mdl.NOFIX.allocate(Rn);
  mb3.LIBEL.allocate(c.NELEM);
  // Column 2 keeps the previous load case's restraints for the release test
  // of the later load cases.
  if (!mdl.IFFIXM.allocated() || mdl.IFFIXM.extent(1) != c.NEQNS) mdl.IFFIXM.allocate(c.NEQNS, 2);
  // Only column 1 is cleared. Column 2 must survive until the comparison with the last case is
  // done.
  for (int d = 1; d <= c.NEQNS; ++d) mdl.IFFIXM(d, 1) = 0;
  for (int ie = 1; ie <= c.NELEM; ++ie) {
    BASE5O_B3D(ie);
    for (int n = 1; n <= c.NNODE; ++n) e.LNODS(n) = std::abs(e.LNODS(n));
    BASE5I_B3D(ie);
  }
  // The number of digits in a code, fixed once for the whole block because BASE5O_B3D changes
  // NDOFN with the element it brings in.
  const int ndofn = c.NDOFN;
  rt::write(2,
            "(/,/,10X,'ECHO OF FIXITY DATA FOLLOWS :',/,10X,'===========================',/,/,' NODE',12X,"
            "'CODE',16X,'FIXED VALUES')");
  for (int r = 1; r <= R; ++r) {
    int node = 0, code = 0;
    {
      FreeRead rd(1, "restrained-node record " + num(r) + caseText());
      node = rd.integer();
      rd.code(code, ndofn, "node " + num(node));
      for (int i = 1; i <= c.MDOFN; ++i) mb3.PRESC(i) = rd.real();
    }
    // The node is stored and echoed before its range test, so the output shows the record that
    // ends the run; the test must come before LPNTN is indexed with it.
    mdl.NOFIXM(r) = node;
    std::vector<rt::Item> items{node, code};
    for (int i = 1; i <= c.MDOFN; ++i) items.emplace_back(mb3.PRESC(i));
    rt::write(2, "(1X,I4,5X,I12,5X,6F10.6)", items);
    if (node < 1 || node > c.NPOIN)
      refuse(
          "  >>>> DETENIDO EN LA RUTINA INPU2 ", "*** DIAG. DE INPU2, NODO RESTRINGIDO FUERA DE 1..NPOIN",
          node, c.NPOIN,
          "restrained-node record " + num(r) + " names node " + num(node) + ", outside 1.." + num(c.NPOIN));
    const int off = dofOffset(mdl.LPNTN(node));
    const int dofs = c.NDOFNP;
    // All the values given are stored, also for DOFs the code leaves free; IFFIXM alone tells
    // which are restrained.
    for (int i = 1; i <= c.MDOFN && i <= dofs; ++i) mdl.FIXEMM(off + i) = mb3.PRESC(i);
    decode(code, c.MDOFN, ndofn, off, dofs, mdl.IFFIXM, 1);
  }
  kept.restore();
  // The first load case has nothing to compare with, so it only sets column 2 of the restraints
  // and loads as the base for the next case.
  if (c.ISTAGE <= 1) {
    for (int d = 1; d <= c.NEQNS; ++d) mdl.IFFIXM(d, 2) = mdl.IFFIXM(d, 1);
    for (int ie = 1; ie <= c.NELEM; ++ie) {
      BASE5O_B3D(ie);
      for (int j = 1; j <= c.NEVAB; ++j) e.RLOAD(j, 2) = e.RLOAD(j, 1);
      BASE5I_B3D(ie);
    }
  } else {
    // Row of each restrained node's reaction, by its place in the list.
    std::vector<int> row(static_cast<std::size_t>(c.NPOIN) + 1, 0);
    // Running backwards leaves the first place in the list when a node is repeated. The rows are
    // indexed by internal node number, as are the element nodes below.
    for (int r = R; r >= 1; --r)
      if (mdl.NOFIXM(r) >= 1 && mdl.NOFIXM(r) <= c.NPOIN) row[mdl.LPNTN(mdl.NOFIXM(r))] = r;
    std::vector<char> heldLast(static_cast<std::size_t>(c.NEQNS) + 1, 0);
    // A copy is needed because the loop below overwrites column 2 at the first element that holds
    // a DOF, while the reaction test may come at a later element sharing it.
    for (int d = 1; d <= c.NEQNS; ++d) heldLast[d] = mdl.IFFIXM(d, 2) == 1;
    for (int ie = 1; ie <= c.NELEM; ++ie) {
      BASE5O_B3D(ie);
      const int nd = c.NDOFN, nn = c.NNODE;
      for (int p = 1; p <= nn; ++p) {
        const int n = std::abs(e.LNODS(p)), off = dofOffset(n);
        for (int k = 1; k <= nd && k <= c.NDOFNP; ++k) {
          // d is the global DOF and w its place in the element: node 2, DOF 3 with 6 DOFs per node
          // gives w = 9.
          const int d = off + k, w = (p - 1) * nd + k;
          const bool heldBefore = heldLast[d];
          // A support released since the previous load case leaves no load behind.
          if (heldBefore && mdl.IFFIXM(d, 1) != mdl.IFFIXM(d, 2)) e.TLOAD(w) = 0.0;
          mdl.IFFIXM(d, 2) = mdl.IFFIXM(d, 1);
          // A changed applied load, say from 10 to 15, restarts TLOAD from zero; an equal one
          // keeps what has accumulated. The vector carrier is filled under this same IFIXSW
          // condition, so it may be indexed only inside this branch.
          if (cb3->IFIXSW == 0 && e.RLOAD(w, 1) != e.RLOAD(w, 2)) {
            // The load at a support still held holds its reaction so far
            // beside the applied load that starts again: the next reaction
            // pass measures that reaction again.
            if (heldBefore && mdl.IFFIXM(d, 1) == 1 && carrier[d] == ie && n <= c.NPOIN && row[n] > 0 &&
                k <= c.MDOFN)
              mdl.TREACM(row[n], k) = 0.0;
            e.TLOAD(w) = 0.0;
          }
          // Column 2 is updated whether or not the load changed, ready for the comparison of the
          // next load case.
          e.RLOAD(w, 2) = e.RLOAD(w, 1);
        }
      }
      BASE5I_B3D(ie);
    }
  }
  if (L != 0) {
    rt::write(2, "(/,/,' NODE',6X,'COD. FREE ')");
    for (int j = 1; j <= L; ++j) {
      double node = 0.0;
      int code = 0, ie = 0;
      {
        FreeRead rd(1, "release record " + num(j) + caseText());
        node = rd.real();
        rd.code(code, ndofn, nodeText(node));
        ie = rd.integer();
      }
      mdl.NOINT(j) = node;
      // The node is read as a real and NOINT keeps it whole, while its integer part names the
      // node: 12.5 is stored as such and releases node 12.
      const int n = static_cast<int>(node);
      rt::write(2, "(1X,I4,5X,I12)", {n, code});
      if (ie < 1 || ie > c.NELEM)
        refuse("  >>>> DETENIDO EN LA RUTINA INPU2 ",
               "*** DIAG. DE INPU2, ELEMENTO LIBERADO FUERA DE 1..NELEM", ie, c.NELEM,
               "release record " + num(j) + " names element " + num(ie) + ", outside 1.." + num(c.NELEM));
      if (n < 1 || n > c.NPOIN)
        refuse("  >>>> DETENIDO EN LA RUTINA INPU2 ", "*** DIAG. DE INPU2, NODO LIBERADO FUERA DE 1..NPOIN",
               n, c.NPOIN,
               "release record " + num(j) + " names node " + num(n) + ", outside 1.." + num(c.NPOIN));
      // LIBEL marks the element, whereas the released DOFs are flagged in IFLIB by the node's
      // global numbers, so both range tests must come first.
      mb3.LIBEL(ie) = 1;
      const int off = dofOffset(mdl.LPNTN(n));
      decode(code, ndofn, ndofn, off, c.NDOFNP, mdl.IFLIB, 1);
    }
  }
  // The restraint list is checked before the thermal part, which goes on reading the same input
  // channel.
  CHECK3_B3D();
  INPU2T_B3D();
}

void CHECK3_B3D() {
  // Types from 30 up pass with no restrained node, since their count is not tested; below 30 an
  // empty list ends the run with error 21.
  checkList("CHECK3", ctl->NFIXN, mdl.NOFIXM, ctl->NTYPE < 30, "  >>>> DETENIDO EN LA RUTINA CHECK3");
}

void CHECKT_B3D() {
  checkList("CHECKT", ctl->NFIXT, mdl.NOFIXT, true, "  >>>> DETENIDO EN LA RUTINA CHECKT");
}

void INPU2T_B3D() {
  ControlVars& c = *ctl;
  {
    FreeRead r(1, "the thermal fixity count" + caseText());
    c.NFIXT = r.integer();
  }
  for (int d = 1; d <= c.NEQNS; ++d) mdl.IFFIXT(d, 1) = mdl.FIXEMT(d) = 0;
  // A count the checks refuse has no records to read: the check stops first.
  const bool readable = c.NFIXT >= 1 && c.NFIXT <= c.NPOIN;
  // INPU3_B3D sized NOFIXT by the number of restrained nodes, so it must grow when there are more
  // thermal records than that.
  if (readable && c.NFIXT > mdl.NOFIXT.extent(1)) mdl.NOFIXT.allocate(c.NFIXT);
  for (int j = 1; readable && j <= c.NFIXT; ++j) {
    int node = 0;
    double T = 0.0;
    {
      FreeRead r(1, "thermal fixity record " + num(j) + caseText());
      node = r.integer();
      T = r.real();
    }
    // Stored before the range test so that CHECKT_B3D finds a bad number in the list and counts it
    // as error 23.
    mdl.NOFIXT(j) = node;
    rt::write(2, "(1X,I4,5X,5F10.6)", {node, T});
    if (node < 1 || node > c.NPOIN) continue;  // reported by the check below
    const int n = mdl.LPNTN(node);
    // The slot is the internal node number, not a DOF, and the value loses its fraction: 20.7 is
    // kept as 20.
    mdl.FIXEMT(n) = static_cast<int>(T);
    mdl.IFFIXT(n, 1) = 1;
  }
  // Column 2 keeps the flags of the previous load case beside the new ones,
  // slot by slot. The beam program has no thermal DOFs: a released thermal
  // fixity changes no mechanical load.
  for (int d = 1; d <= c.NEQNS; ++d) mdl.IFFIXT(d, 2) = mdl.IFFIXT(d, 1);
  if (c.NFIXT != 0) CHECKT_B3D();
  {
    FreeRead r(1, "the convection/radiation count" + caseText());
    cb3->NCONV = r.integer();
  }
  const int limit = c.NPOIN * c.MDOFN;
  if (cb3->NCONV > limit) {
    c.STOP_TEXT = rt::fpad("  >>>> DETENIDO EN LA RUTINA INPU2T ", 64);
    c.DIAG_TEXT = rt::fpad("*** DIAG. DE INPU2T, MAXIMO NUMERO DE RESTR. CONV/RAD SUPERADO", 64);
    CHECK4_B3D(cb3->NCONV, limit);
  }
  for (int r = 1; r <= cb3->NCONV; ++r) {
    int ie = 0;
    {
      FreeRead rd(1, "convection/radiation element record " + num(r) + caseText());
      ie = rd.integer();
    }
    if (ie < 1 || ie > c.NELEM)
      refuse("  >>>> DETENIDO EN LA RUTINA INPU2T ", "*** DIAG. DE INPU2T, ELEMENTO FUERA DE 1..NELEM", ie,
             c.NELEM,
             "convection/radiation record " + num(r) + " names element " + num(ie) + ", outside 1.." +
                 num(c.NELEM));
    mdl.ICONVE(r, 1) = ie;
    int s = 0, ng = 0;
    NODEG1_B3D(ie, s, ng);
    // The side may have at most four nodes because NOPRS holds four, and they go to columns 2 to 5
    // of ICONVE behind the element number.
    if (s < 1 || s > 4)
      refuse("  >>>> DETENIDO EN LA RUTINA INPU2T ", "*** DIAG. DE INPU2T, ELEMENTO SIN LADO DEFINIDO", ie,
             c.NNODE,
             "element " + num(ie) + " of type " + num(c.NTYPE) + " with " + num(c.NNODE) +
                 " nodes has no side for a convection/radiation restriction");
    int NOPRS[4] = {};
    {
      FreeRead rd(1, "convection/radiation side nodes of record " + num(r) + caseText());
      for (int i = 0; i < s; ++i) NOPRS[i] = rd.integer();
    }
    std::vector<rt::Item> items{ie};
    for (int i = 0; i < s; ++i) {
      mdl.ICONVE(r, 2 + i) = NOPRS[i];
      items.emplace_back(NOPRS[i]);
    }
    rt::write(2, "(I10,5X,3I5)", items);
    c.IMATC = wb3->MATNO(1);
    // A material number outside 1..NMATC gives NCOMC 0 instead of indexing NUCOM out of range.
    cb3->NCOMC = c.IMATC >= 1 && c.IMATC <= c.NMATC ? mdl.NUCOM(c.IMATC) : 0;
    double P = 0.0;
    PROCOM_B3D(P, 57);
    double V = 0.0;
    {
      FreeRead rd(1, "convection/radiation value of record " + num(r) + caseText());
      V = rd.real();
    }
    // V and P are only echoed here, not stored: V 20 and P 5 print 20.000 and -100.000.
    // Subtracting from 0.0 gives a plain zero where negating a zero product would give a negative
    // one.
    for (int i = 0; i < s; ++i) rt::write(2, "(2F10.3)", {V, 0.0 - V * P});
  }
}

// ITASK 1 copies the M arrays into the working ones, any other value copies back. FACTD is the
// exception: it is copied only under ITASK 1, so changes to it do not return to FACTDM.
void TERMECB3D(int ITASK) {
  ControlVars& c = *ctl;
  // Bounded by the size of NOFIX, so a count larger than the list does not run past its end; a
  // count of zero or less copies no nodes.
  const int R = std::min(c.NFIXN, static_cast<int>(mdl.NOFIX.extent(1)));
  if (ITASK == 1) {
    for (int i = 1; i <= b3d::kTableRows; ++i) mdl.FACTD(i) = mdl.FACTDM(i);
    c.FACTA = c.FACTM;
    for (int i = 1; i <= R; ++i) mdl.NOFIX(i) = mdl.NOFIXM(i);
    for (int i = 1; i <= c.NEQNS; ++i) {
      mdl.FIXEM(i) = mdl.FIXEMM(i);
      for (int j = 1; j <= 2; ++j) mdl.IFFIX(i, j) = mdl.IFFIXM(i, j);
      for (int j = 1; j <= 3; ++j) mdl.TDISP(i, j) = mdl.TDISPM(i, j);
    }
  } else {
    c.FACTM = c.FACTA;
    for (int i = 1; i <= R; ++i) mdl.NOFIXM(i) = mdl.NOFIX(i);
    for (int i = 1; i <= c.NEQNS; ++i) {
      mdl.FIXEMM(i) = mdl.FIXEM(i);
      for (int j = 1; j <= 2; ++j) mdl.IFFIXM(i, j) = mdl.IFFIX(i, j);
      for (int j = 1; j <= 3; ++j) mdl.TDISPM(i, j) = mdl.TDISP(i, j);
    }
  }
}

}  // namespace zelk
