// The beam mesh reader: element, composite and coordinate blocks, the node
// DOF counts, and the checks and error exits of the beam input.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "beam/input/input_b3d.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "core/run/control.h"
#include "core/run/first_record.h"
#include "core/run/free_read.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace zelk {

namespace {

std::string num(long v) { return std::to_string(v); }

// A record the checks of the Parts do not cover but that would index outside
// the arrays: the run ends in the style of the checks, naming the record.
[[noreturn]] void refuse(const char* routine, const std::string& diag, double v1, double v2) {
  // Both texts must be in place before CHECK4_B3D is called, since check4B3D takes its listing
  // line and its stop message from them.
  ctl->STOP_TEXT = rt::fpad(std::string("  >>>> DETENIDO EN LA RUTINA ") + routine, 64);
  ctl->DIAG_TEXT = rt::fpad(diag, 64);
  CHECK4_B3D(v1, v2);
}

}  // namespace

// With no place given, the message ends in the two numbers instead.
void CHECK4_B3D(double V1, double V2) { check4B3D(V1, V2, {}); }

// Ends the run with the texts the caller has left in STOP_TEXT and DIAG_TEXT. The diagnostic goes
// to the listing first, then to stopB3D with its padding removed and either the place or the two
// values appended.
void check4B3D(double V1, double V2, const std::string& where) {
  rt::write(2, "(' -->',A70)", {rt::fpad(ctl->DIAG_TEXT, 64)});
  std::string why(rt::rtrim(ctl->DIAG_TEXT));
  // An all-blank diagnostic gives npos, and substr(npos) would throw, hence the separate empty
  // case.
  const std::size_t start = why.find_first_not_of(' ');
  why = start == std::string::npos ? std::string() : why.substr(start);
  if (where.empty())
    why += " (" + numberText(V1) + ", " + numberText(V2) + ")";
  else
    why += ": " + where;
  stopB3D(ctl->STOP_TEXT.c_str(), V1, V2, why);
}

// This consumes records from channel 1, so it belongs directly before a stop: nothing could be
// read properly after it. It ends early when the channel has no more records.
void ECHO_B3D() {
  rt::write(2, "(/,/,' SIGUE LA LISTA DE TARJETAS POST-ERROR ',/)");
  std::string line;
  for (int i = 1; i <= b3d::kEcholines; ++i) {
    if (!rt::readRecord(1, line)) break;
    rt::write(2, "(20X,A80)", {rt::fpad(line, 80)});
  }
}

// Reads the mesh in the order of the data file: elements, composites, coordinates, then the
// material block through CONSTI_B3D. Allocation is split around this: ALOKA_B3D must come before
// the first element record, while ALOKA2_B3D needs the equation count, which is known only after
// the node DOF pass.
void INPUB3D() {
  ControlVars& c = *ctl;
  ElementArrays& e = *elm;
  OTABR_B3D();
  ALOKA_B3D();
  rt::write(2,
            "(25X,30('='),/,36X,'MESH DATA',/,25X,30('='),/,/,/,6X,'ELEMENTS DEFINITION :',/,6X,"
            "'-------------------',/,/)");
  rt::write(2,
            "(/,/,1X,'ELEMENT ',1X,'SECCIO',1X,'FRACL ',1X,'NTYPE ',1X,'NNODE',1X,'NGAUS',1X,'NINTE ',3X,"
            "'NODE NUMBERS')");
  // The node numbering starts as the identity in both directions. fetchBeamElement finds a node's
  // coordinates through LPNINV.
  for (int i = 1; i <= c.NPOIN; ++i) mdl.LPNTN(i) = mdl.LPNINV(i) = i;
  int previous = 0;
  // The loop counter is the shared IELEM, so CHECK1_B3D can name the record at fault. It counts
  // records; the element number is the ie read from the record, and the two may differ.
  for (c.IELEM = 1; c.IELEM <= c.NELEM; ++c.IELEM) {
    // Without this an element with fewer nodes would keep the last node numbers of the one before
    // it.
    e.LNODS.fill(0);
    FreeRead r(1, "element record " + num(c.IELEM));
    const int ie = r.integer();
    const int m1 = r.integer();
    const int m2 = r.integer();
    const double fracl = r.real();
    c.NTYPE = r.integer();
    c.NNODE = r.integer();
    c.NGAUS = r.integer();
    c.NINTE = r.integer();
    if (ie < 1 || ie > c.NELEM) refuse("INPUB3D", "*** NUMERO DE ELEMENTO FUERA DE 1..NELEM", ie, c.NELEM);
    // LNODS has NNODM entries, so a larger node count has to stop before the node numbers are read
    // into it.
    if (c.NNODE > c.NNODM)
      refuse("INPUB3D", "*** ELEMENTO CON MAS NODOS QUE NNODM (ELEM, NNODE)", ie, c.NNODE);
    for (int n = 1; n <= c.NNODE; ++n) e.LNODS(n) = r.integer();
    // The first number is the cross section, which CHECK2_B3D holds against NSECC. The second
    // comes back as IRELE in fetchBeamElement, where a nonzero value is needed for end releases.
    wb3->MATNO(1) = m1;
    wb3->MATNO(2) = m2;
    std::vector<rt::Item> items = {ie, m1, fracl, c.NTYPE, c.NNODE, c.NGAUS, c.NINTE};
    // The format has room for nine node numbers; further ones are stored but not listed.
    for (int n = 1; n <= std::min(c.NNODE, 9); ++n) items.emplace_back(e.LNODS(n));
    rt::write(2, "(1X,I5,2X,I5,1X,F10.3,1X,4I5,2X,9I5)", items);
    // Echoed as given; the sign is no data and would hide the node from the
    // lookups that compare numbers.
    for (int n = 1; n <= c.NNODE; ++n) e.LNODS(n) = std::abs(e.LNODS(n));
    // ISAME tells whether the type repeats that of the preceding record. The first record and type
    // 10 leave it unchanged, but type 10 still becomes the previous type: in the sequence 1, 10, 1
    // the third record gets 0.
    if (c.IELEM > 1 && c.NTYPE != 10) c.ISAME = c.NTYPE == previous ? 1 : 0;
    previous = c.NTYPE;
    // VAREL is an array of reals, so the four integer codes are converted on the way in.
    wb3->VAREL(1) = fracl;
    wb3->VAREL(2) = c.NTYPE;
    wb3->VAREL(3) = c.NNODE;
    wb3->VAREL(4) = c.NGAUS;
    wb3->VAREL(5) = c.NINTE;
    TYPE_B3D();
    if (c.NTYPE != 10) INTE_B3D(cb3->NGAUA);
    // The element is stored under its own number ie, so element records need not come in order.
    BASE5I_B3D(ie);
    CHECK1_B3D();
  }
  // LASTEQ is a running total, stored with each node after its own DOFs are added. With 6 DOFs per
  // node, nodes 1, 2 and 3 get 6, 12 and 18. fetchBeamElement recovers the first equations from
  // it: node 2 has 12 - 6 = 6 equations before it and owns 7 to 12.
  c.LASTEQ = 0;
  for (int ip = 1; ip <= c.NPOIN; ++ip) {
    NGLIB1_B3D(ip);
    c.LASTEQ += c.NDOFNP;
    BASE6I_B3D(ip);
  }
  // ALOKA2_B3D sizes the solution arrays by NEQNS, so it must be set first.
  c.NEQNS = c.LASTEQ;
  ALOKA2_B3D();
  for (int k = 1; k <= c.NMATC; ++k) {
    FreeRead r(1, "composite record " + num(k));
    const int ic = r.integer();
    const int count = r.integer();
    if (ic < 1 || ic > c.NMATC)
      refuse("INPUB3D", "*** NUMERO DE MATERIAL COMPUESTO FUERA DE 1..NMATC", ic, c.NMATC);
    // The last dimension of LCPRO is NMATS; a longer component list would run past it.
    if (count > c.NMATS) refuse("INPUB3D", "*** MAS COMPONENTES QUE NMATS (COMPUESTO, NUM.)", ic, count);
    mdl.NUCOM(ic) = count;
    // The components stand in the same record as the count, hence the same reader. A count of 0
    // reads none.
    for (int k2 = 1; k2 <= count; ++k2) {
      const int m = r.integer();
      if (m < 1 || m > c.NMATS)
        refuse("INPUB3D", "*** COMPONENTE FUERA DE 1..NMATS (COMPUESTO, MAT.)", ic, m);
      mdl.LCPRO(ic, 1, k2) = m;
    }
  }
  mdl.COORD.fill(0.0);
  rt::write(2, "(/,/,6X,'COORDINATES DEFINITION :',/,6X,'----------------------',/,/)");
  rt::write(2,
            "(3X,' NODE',2X,'X-COORD',2X,'Y-COORD',2X,'Z-COORD',5X,' NODE',2X,'X-COORD',2X,'Y-COORD',2X,"
            "'Z-COORD')");
  // NPOIN records for NPOIN nodes: a node given twice leaves another at the
  // origin.
  FirstRecord given(c.NPOIN);
  for (int k = 1; k <= c.NPOIN; ++k) {
    FreeRead r(1, "coordinate record " + num(k));
    const int ip = r.integer();
    if (ip < 1 || ip > c.NPOIN) refuse("INPUB3D", "*** NODO DE COORDENADAS FUERA DE 1..NPOIN", ip, c.NPOIN);
    // give returns 0 for a node seen for the first time, otherwise the number of the record that
    // gave it. As there are exactly NPOIN records and no number may repeat, passing this loop
    // means each node has its coordinates.
    if (const int first = given.give(ip, k); first != 0) {
      ctl->STOP_TEXT = rt::fpad("  >>>> DETENIDO EN LA RUTINA INPUB3D", 64);
      ctl->DIAG_TEXT = rt::fpad("*** NODO CON COORDENADAS DADAS DOS VECES (NODO, REGISTRO)", 64);
      check4B3D(ip, k,
                "coordinate record " + num(k) + " gives node " + num(ip) + " again (coordinate record " +
                    num(first) + " gave it first)");
    }
    for (int i = 1; i <= 3; ++i) mdl.COORD(ip, i) = r.real();
  }
  // Two nodes share a line. With 5 nodes the lines hold 1 and 2, 3 and 4, then 5 alone.
  for (int ip = 1; ip <= c.NPOIN; ip += 2) {
    if (ip + 1 <= c.NPOIN)
      rt::write(2, "(3X,I5,3F10.3,7X,I5,3F10.3)",
                {ip, mdl.COORD(ip, 1), mdl.COORD(ip, 2), mdl.COORD(ip, 3), ip + 1, mdl.COORD(ip + 1, 1),
                 mdl.COORD(ip + 1, 2), mdl.COORD(ip + 1, 3)});
    else
      rt::write(2, "(3X,I5,3F10.3)", {ip, mdl.COORD(ip, 1), mdl.COORD(ip, 2), mdl.COORD(ip, 3)});
  }
  // This comes last because the material block follows the coordinates on channel 1, and because
  // CONSTI_B3D ends in CHECK2_B3D, which needs the elements and coordinates already stored.
  CONSTI_B3D();
}

// Runs once per element record on the values just read into the control block. The tests form a
// chain, so only the first one that fails is reported.
void CHECK1_B3D() {
  const ControlVars& c = *ctl;
  const char* diag = nullptr;
  // Elements of this node count could not reach all nodes even if they shared none: 3 elements of
  // 2 nodes name at most 6, so NPOIN = 7 stops.
  if (c.NELEM * c.NNODE < c.NPOIN)
    diag = "*** DIAGNOSTICO DE CHECK1, SIN CONGRUENCIA ENTRE NPOIN Y NELEM";
  else if (c.NTYPE != 1 && c.NTYPE != 2 && c.NTYPE != 10 && c.NTYPE != 30)
    diag = "*** DIAGNOSTICO DE CHECK1, ERROR EN EL TIPO DE ELEMENTO";
  else if (c.NNODE > b3d::kMaxNodes)
    diag = "*** DIAG. DE CHECK1, MAXIMO NUM. DE NODOS POR ELEMENTOS SUPERADO";
  else if (c.NGAUS > b3d::kMaxGauss)
    diag = "*** DIAG. DE CHECK1, MAXIMO CUADRATURA SUPERADA";
  if (!diag) return;
  ctl->STOP_TEXT = rt::fpad("  >>>> DETENIDO EN LA RUTINA CHECK1 ", 64);
  ctl->DIAG_TEXT = rt::fpad(diag, 64);
  check4B3D(0.0, 0.0, "element record " + num(c.IELEM));
}

namespace {

// Solver codes the beam program solves (the paths of SOLVER_B3D).
bool beamSolverCode(int code) { return (code >= 1 && code <= 6) || code == 10; }

// The caller asks only for codes 1, 4 and 5, so the default stands for 5.
const char* solverName(int code) {
  switch (code) {
    case 1:
      return "the frontal solver";
    case 4:
      return "the banded Cholesky solver";
    default:
      return "the banded LDLT solver";
  }
}

}  // namespace

// The refusals go from general to particular: a code with no path, then code 3, then a code that
// does not go with large rotations. Code 3 passes beamSolverCode so that it gets its own
// explanation.
void checkSolverCodeB3D() {
  ControlVars& c = *ctl;
  auto refuse = [&c](const char* diag, const std::string& why) {
    c.STOP_TEXT = rt::fpad("  >>>> DETENIDO EN LA RUTINA CHECK2", 64);
    c.DIAG_TEXT = rt::fpad(diag, 64);
    // CHECK4_B3D ends the run, so the next line is reached only with a reason to show.
    if (why.empty()) CHECK4_B3D(c.NSOLV, 0.0);
    check4B3D(c.NSOLV, c.LARGE, why);
  };
  if (!beamSolverCode(c.NSOLV)) refuse("*** CODIGO DE SOLVER SIN CAMINO EN VIGAS (1, 2, 4-6, 10)", {});
  // Scaled by its diagonal alone, the restarted GMRES stalls on the bending
  // and twisting equations of a frame long before its tolerance.
  if (c.NSOLV == 3)
    refuse("*** CODIGO DE SOLVER 3 (GMRES) NO RESUELVE VIGAS",
           "solver code 3 on the size line: the element-by-element GMRES, scaled by the diagonal alone, "
           "stalls on the bending and twisting equations of a beam model (with a Krylov space of 30 the "
           "example frame keeps 16 % of its residual after 200 iterations); use 6 (sparse direct), "
           "2 (banded LU) or 10 (Gauss elimination), with small rotations also 4 or 5 (banded Cholesky, "
           "LDLT) or 1 (frontal)");
  // The large-rotation tangent is unsymmetric and may be indefinite: these
  // solvers take its lower half alone.
  if (c.LARGE == 1 && (c.NSOLV == 1 || c.NSOLV == 4 || c.NSOLV == 5))
    refuse("*** GIROS GRANDES (LARGE 1) PIDEN EL SOLVER 2, 6 O 10",
           "large rotations (LARGE 1 on the flags line) with solver code " + num(c.NSOLV) +
               " on the size line: the large-rotation tangent is unsymmetric and may be indefinite, and " +
               solverName(c.NSOLV) +
               " takes only its lower half; use 6 (sparse direct), 2 (banded LU) or 10 (Gauss elimination)");
}

// Checks the stored mesh as a whole. A bad section number, LARGE value or solver code stops at
// once; node errors are counted by code and reported together at the end, so one run shows them
// all.
void CHECK2_B3D() {
  ControlVars& c = *ctl;
  ElementArrays& e = *elm;
  // The index is the diagnostic number itself, hence 21 entries for codes up to 20.
  int count[21] = {};
  // The front change of each element must be 0 before the frontal pass adds to it. It is cleared
  // after the load, which would otherwise bring the old value back, and then stored again.
  for (int ie = 1; ie <= c.NELEM; ++ie) {
    BASE5O_B3D(ie);
    cb3->NCHFR = 0;
    BASE5I_B3D(ie);
  }
  for (int ie = 1; ie <= c.NELEM; ++ie) {
    BASE5O_B3D(ie);
    // Elements name their cross section: the bound is the section count.
    if (wb3->MATNO(1) <= 0 || wb3->MATNO(1) > cb3->NSECC) {
      c.STOP_TEXT = rt::fpad("  >>>> DETENIDO EN LA RUTINA CHECK2", 64);
      c.DIAG_TEXT = rt::fpad("*** NUMERO DE MATERIAL 0 O MAYOR A NMATC ", 64);
      rt::write(2, "(' -->',A70)", {c.DIAG_TEXT});
      stopB3D(c.STOP_TEXT.c_str(), c.NELEM, wb3->MATNO(1),
              "ELEMENT " + num(ie) + " NAMES CROSS SECTION " + num(wb3->MATNO(1)) + ", OUTSIDE 1.." +
                  num(cb3->NSECC) + " OF THE SECTION FILE");
    }
  }
  // Only small (0) and large (1) rotations have a path: any other code
  // would leave the internal forces unassembled.
  if (c.LARGE != 0 && c.LARGE != 1)
    stopB3D(
        "  >>>> DETENIDO EN LA RUTINA CHECK2", c.LARGE, 0.0,
        "LARGE " + num(c.LARGE) + " ON THE SECOND LINE OF THE DATA FILE: 0 (SMALL) OR 1 (LARGE ROTATIONS)");
  checkSolverCodeB3D();
  // The first offender of each count, for the console line.
  std::string first[21];
  for (int ie = 1; ie <= c.NELEM; ++ie) {
    BASE5O_B3D(ie);
    for (int n = 1; n <= c.NNODE; ++n) {
      const int l = std::abs(e.LNODS(n));
      // With NPOIN = 8, node 0 gives 15, node 9 gives 16 and node 8 passes.
      const int code = l == 0 ? 15 : l > c.NPOIN ? 16 : 0;
      if (code == 0) continue;
      // The count goes up each time, but the text is kept for the first offender alone.
      if (count[code]++ == 0)
        first[code] = "element " + num(ie) + ", position " + num(n) + ": node " + num(l) +
                      (code == 15 ? "" : " of " + num(c.NPOIN));
    }
  }
  // Codes 17 to 19 are counted in this pass, so they stay 0 for the other solvers.
  if (c.NSOLV == 1) {
    for (int ip = 1; ip <= c.NPOIN; ++ip) {
      int last = 0;
      for (int ie = 1; ie <= c.NELEM; ++ie) {
        BASE5O_B3D(ie);
        int seen = 0;
        for (int n = 1; n <= c.NNODE; ++n)
          if (std::abs(e.LNODS(n)) == ip) ++seen;
        if (seen == 0) continue;
        if (seen > 1 && count[17] == 0)
          first[17] = "element " + num(ie) + ": node " + num(ip) + " " + num(seen) + " times";
        // A node named three times in one element adds 2; the usual single mention adds 0.
        count[17] += seen - 1;
        // A node's DOFs enter the front at the first element that names it and leave after the
        // last. With 6 DOFs, a node in elements 2 and 5 adds 6 to element 2 and takes 6 from
        // element 6.
        if (last == 0) {
          cb3->NCHFR += c.NDOFN;
          BASE5I_B3D(ie);
        }
        last = ie;
      }
      if (last == 0) {
        rt::write(2, "(/,' CONTROLE POR QUE EL NODO',I4,' NO APARECE NUNCA')", {ip});
        if (count[18]++ == 0) first[18] = "node " + num(ip) + " in no element";
        // Code 19 comes on top of 18: the unused node also has a coordinate other than 0.
        if (std::abs(mdl.COORD(ip, 1)) + std::abs(mdl.COORD(ip, 2)) + std::abs(mdl.COORD(ip, 3)) != 0.0)
          ++count[19];
      } else if (last != c.NELEM) {
        // The loop leaves element NELEM loaded, so the element after the last use must be fetched
        // before its front change is altered. A node last used in element NELEM needs no entry, as
        // no element follows.
        BASE5O_B3D(last + 1);
        cb3->NCHFR -= c.NDOFN;
        BASE5I_B3D(last + 1);
      }
    }
    int front = 0, largest = 0;
    for (int ie = 1; ie <= c.NELEM; ++ie) {
      BASE5O_B3D(ie);
      // The changes add up to the current width: 12, 6, -6 give 12, 18, 12, and the largest is 18.
      front += cb3->NCHFR;
      largest = std::max(largest, front);
      for (int n = 1; n <= c.NNODE; ++n) e.LNODS(n) = std::abs(e.LNODS(n));
      BASE5I_B3D(ie);
    }
    // The frontal solver sizes its front from the model: no fixed limit here.
    rt::write(2, "(/,/,' MAXIMO ANCHO DE FRENTE ENCONTRADO = ',I5)", {largest});
  }
  std::string why;
  for (int code = 15; code <= 20; ++code)
    if (count[code] != 0) {
      rt::write(2, "(/,/,' *** DIAGNOSTICO DE CHECK2, ERROR',I3,6X,'ASOCIADO','  CON EL NUMERO',I5)",
                {code, count[code]});
      why += (why.empty() ? "" : ", ") + std::string("error ") + num(code) + " x " + num(count[code]);
      if (!first[code].empty()) why += " (first: " + first[code] + ")";
    }
  // With no error counted the run goes on; the echo below would use up the records that INPCU_B3D
  // has yet to read.
  if (why.empty()) return;
  ECHO_B3D();
  stopB3D("  >>>> DETENIDO EN LA RUTINA CHECK2", 0.0, 0.0,
          "MESH CHECK FAILED (" + why +
              "; 15 node 0, 16 node above NPOIN, 17 node twice in an element, 18 node in no element, "
              "19 such a node with coordinates, 20 front above 100)");
}

}  // namespace zelk
