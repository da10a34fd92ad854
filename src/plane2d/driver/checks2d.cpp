/*
 * Tests the input of a plane model in stages and ends the run with a message when a stage finds a
 * fault. The control counts come first, then each element card, then the whole mesh with its front
 * width, then the restrained nodes of a load case. The checks work on shared state: BASE5O_V2D
 * loads one element record into it and BASE5I_V2D writes it back, so a loop that changes an
 * element needs both calls around the change. Some faults stop at once, while the mesh and fixity
 * checks count theirs and report them together.
 */
#include "plane2d/driver/checks2d.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/state2d.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace zelk {

namespace {

constexpr const char* kChkcon = "  >>>> DETENIDO EN LA RUTINA CHKCON";
constexpr const char* kCheck1 = "  >>>> DETENIDO EN LA RUTINA CHECK1";
constexpr const char* kCheck2 = "  >>>> DETENIDO EN LA RUTINA CHECK2";

// What each code of CHECK2 (15 to 20) counts.
constexpr const char* kCheck2Meaning[] = {"element node numbers that are 0",
                                          "element node numbers above NPOIN",
                                          "nodes named twice in one element",
                                          "nodes that belong to no element",
                                          "unused nodes with coordinates other than 0",
                                          "front widths above the frontal solver's limit"};

std::string num(long v) { return std::to_string(v); }

// Every node entry of every element made non-negative again.
void clearMarks() {
  // The signs live in the stored records, so each element is loaded, changed and stored again.
  // Changing elm->LNODS alone would be lost at the next BASE5O_V2D.
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V2D(ie);
    for (int i = 1; i <= ctl->NNODE; ++i) elm->LNODS(i) = std::abs(elm->LNODS(i));
    BASE5I_V2D(ie);
  }
}

}  // namespace

void CHKCON_V2D() {
  if (ctl->NPOIN <= 0)
    check2D(kChkcon, "*** DIAGNOSTICO DE CHKCON_V2D, NUMERO DE PUNTOS MENOR O IGUAL 0", 0, 0,
            "the node count NPOIN = " + num(ctl->NPOIN) + " must be at least 1");
  if (ctl->NINCM <= 0)
    check2D(kChkcon, "*** DIAGNOSTICO DE CHKCON, NUMERO DE INCREMENTOS DE CARGA < 1", 0, 0,
            "the increment count NINCM = " + num(ctl->NINCM) + " must be at least 1");
  if (ctl->NELEM <= 0)
    check2D(kChkcon, "*** DIAGNOSTICO DE CHKCON, MINIMO NUMERO DE ELEMENTOS SUPERADO", ctl->NELEM, 1,
            "the element count NELEM = " + num(ctl->NELEM) + " must be at least 1");
  if (ctl->NMATC <= 0)
    check2D(kChkcon, "*** DIAGNOSTICO DE CHKCON, MINIMO NUMERO DE MAT.COMP.NO SUPERADO", ctl->NMATC, 1,
            "the composite material count NMATC = " + num(ctl->NMATC) + " must be at least 1");
  if (ctl->NMATS <= 0)
    check2D(kChkcon, "*** DIAGNOSTICO DE CHKCON, MINIMO NUMERO DE MATERIALES < 1", ctl->NMATS, 1,
            "the material count NMATS = " + num(ctl->NMATS) + " must be at least 1");
  // Compared only after both counts have been found to be at least 1.
  if (ctl->NMATC > ctl->NELEM)
    check2D(kChkcon, "*** DIAGNOSTICO DE CHKCON, NUMERO DE MAT. COMP.< 0 O > NELEM", 0, 0,
            "the composite material count NMATC = " + num(ctl->NMATC) +
                " exceeds the element count NELEM = " + num(ctl->NELEM));
  if (rt::startsWith(ctl->RESTART, "START2"))
    check2D("  >>>> DETENIDO EN LA RUTINA VER2D", "*** DIAGNOSTICO DE VER2D, START2 NO APLICA", 0, 0,
            "this problem type cannot be restarted (START2): start it again with START1");
}

void CHECK1_V2D() {
  const std::string card = "element record " + num(ctl->IELEM) + ": ";
  // A necessary condition only: 2 elements of 4 nodes offer 8 places and cannot hold 9 nodes, but
  // enough places do not prove that each node is used. With NPOIN at least 1, an NNODE of 0 or
  // less fails here too. The product is formed as long so that a large mesh does not overflow int.
  if (static_cast<long>(ctl->NELEM) * ctl->NNODE < ctl->NPOIN)
    check2D(kCheck1, "*** DIAGNOSTICO DE CHECK1, SIN CONGRUENCIA ENTRE NPOIN Y NELEM", 0, 0,
            card + num(ctl->NELEM) + " elements of " + num(ctl->NNODE) +
                " nodes cannot hold NPOIN = " + num(ctl->NPOIN) + " nodes");
  if (ctl->NTYPE <= 0 || ctl->NTYPE > 6)
    check2D(kCheck1, "*** DIAGNOSTICO DE CHECK1, ERROR EN EL TIPO DE ELEMENTO", 0, 0,
            card + "element type " + num(ctl->NTYPE) + " is not one of 1 to 6");
  if (ctl->NNODE > 8)
    check2D(kCheck1, "*** DIAG. DE CHECK1, MAXIMO NUM. DE NODOS POR ELEMENTOS SUPERADO", 0, 0,
            card + num(ctl->NNODE) + " nodes, at most 8");
  // POS_12 is allocated with 3 places in each Gauss direction, so a larger rule would have no rows
  // there.
  if (ctl->NGAUS > 3)
    check2D(kCheck1, "*** DIAG. DE CHECK1, MAXIMO CUADRATURA SUPERADA", 0, 0,
            card + num(ctl->NGAUS) + " Gauss points a direction, at most 3");
  // No Gauss point: the element would add nothing and its records would be
  // missing from the point databases.
  if (ctl->NGAUS <= 0)
    check2D(kCheck1, "*** DIAG. DE CHECK1, CUADRATURA SIN PUNTOS", ctl->NGAUS, 0,
            card + num(ctl->NGAUS) + " Gauss points, at least 1");
  // A rule code without a table leaves the Gauss table of the element before.
  if (ctl->NINTE < 1 || ctl->NINTE > 5)
    check2D(kCheck1, "*** DIAG. DE CHECK1, REGLA DE INTEGRACION INEXISTENTE", ctl->NINTE, 0,
            card + "integration rule " + num(ctl->NINTE) + " is not one of 1 to 5");
}

void CHECK2_V2D() {
  // Indexed directly by the code number; entries 0 to 14 stay unused.
  std::array<int, 21> count{};        // codes 15..20
  std::array<std::string, 21> where;  // where each code was first met
  // The front increments of an earlier pass are wiped from the stored records, so they stay 0 when
  // the front analysis below is skipped.
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V2D(ie);
    c2d.NDFRON = 0;
    BASE5I_V2D(ie);
  }
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V2D(ie);
    // Stops at the first bad element instead of counting, since this number selects the entries of
    // the material tables.
    if (m2d.MATNO(1) <= 0 || m2d.MATNO(1) > ctl->NMATC)
      check2D(kCheck2, "*** NUMERO DE MATERIAL 0 O MAYOR A NMATC", ctl->NELEM, m2d.MATNO(1),
              "element " + num(ie) + " names composite material " + num(m2d.MATNO(1)) +
                  ", outside 1 to NMATC = " + num(ctl->NMATC));
  }
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V2D(ie);
    for (int i = 1; i <= ctl->NNODE; ++i) {
      const int n = elm->LNODS(i);
      // The post-increment counts each hit, but only the first one, when the count was still 0,
      // writes its place into the text.
      if (n == 0 && count[15]++ == 0) where[15] = "element " + num(ie) + ", position " + num(i) + ": node 0";
      // A number above NPOIN has no internal number; the load routine passes it through unchanged
      // so that it can be counted here.
      if (std::abs(n) > ctl->NPOIN && count[16]++ == 0)
        where[16] = "element " + num(ie) + ", position " + num(i) + ": node " + num(std::abs(n)) +
                    " of a model of NPOIN = " + num(ctl->NPOIN) + " nodes";
    }
  }
  if (ctl->NSOLV == 1) {
    // Front analysis in one pass over the elements: the first and last
    // element naming each node (and repeated names within one element).
    const int np = ctl->NPOIN;
    std::vector<int> first(static_cast<std::size_t>(np) + 1, 0), last(first), seenIn(first);
    // One place beyond NELEM + 1 entries keeps the index last[n] + 1 inside the vectors. delta[e]
    // gathers the change of front width on reaching element e.
    std::vector<int> ndofn(static_cast<std::size_t>(ctl->NELEM) + 2, 0), delta(ndofn);
    for (int ie = 1; ie <= ctl->NELEM; ++ie) {
      BASE5O_V2D(ie);
      ndofn[ie] = ctl->NDOFN;
      for (int i = 1; i <= ctl->NNODE; ++i) {
        const int n = std::abs(elm->LNODS(i));
        // Already counted under codes 15 and 16; skipping them keeps the indices of the node
        // vectors in range.
        if (n < 1 || n > np) continue;
        // seenIn holds the last element that named the node, so it needs no clearing between
        // elements. A node named three times in one element counts twice.
        if (seenIn[n] == ie && count[17]++ == 0)
          where[17] = "element " + num(ie) + ", position " + num(i) + ": node " + num(n) + " named twice";
        seenIn[n] = ie;
        if (first[n] == 0) first[n] = ie;
        last[n] = ie;
      }
    }
    for (int n = 1; n <= np; ++n) {
      if (last[n] == 0) {
        rt::write(2, "(/,' CONTROLE POR QUE EL NODO',I4,' NO APARECE NUNCA')", {n});
        if (count[18]++ == 0) where[18] = "node " + num(n) + " belongs to no element";
        // Adds to code 18 rather than replacing it: an unused node at the origin counts under 18
        // alone, one with other coordinates under both.
        if (std::abs(mdl.COORD(n, 1)) + std::abs(mdl.COORD(n, 2)) != 0.0 && count[19]++ == 0)
          where[19] = "node " + num(n) + " has coordinates but belongs to no element";
        continue;
      }
      // A node enters the front at its first element and leaves at the element after its last.
      // Take two 4-node elements sharing 2 nodes, with 2 unknowns a node: delta[1] = 8, and
      // delta[2] = 4 - 4 = 0, so the width stays 8.
      delta[first[n]] += ndofn[first[n]];
      // Nodes last named in the final element have no later element at which to leave, so nothing
      // is subtracted for them.
      if (last[n] < ctl->NELEM) delta[last[n] + 1] -= ndofn[last[n] + 1];
    }
    for (int ie = 1; ie <= ctl->NELEM; ++ie) {
      BASE5O_V2D(ie);
      c2d.NDFRON = delta[ie];
      BASE5I_V2D(ie);
    }
    int front = 0;
    c2d.MFRON = 0;
    for (int ie = 1; ie <= ctl->NELEM; ++ie) {
      BASE5O_V2D(ie);
      // NDFRON is a change, not a width; the running sum gives the width at this element and MFRON
      // keeps the largest.
      front += c2d.NDFRON;
      c2d.MFRON = std::max(c2d.MFRON, front);
    }
    c2d.NFRON = 0;
    rt::write(2, "(/,/,' MAXIMO ANCHO DE FRENTE ENCONTRADO = ',I5)", {c2d.MFRON});
    // OTABR01_V2D sets the limit to 100, so a width of 100 passes and 101 is refused. The count is
    // 1 because this is one fault of the whole model.
    if (c2d.MFRON > c2d.MFRONT) {
      count[20] = 1;
      where[20] = "front width " + num(c2d.MFRON) + ", at most " + num(c2d.MFRONT);
    }
    clearMarks();
  }
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V2D(ie);
    // Three or six nodes alone do not make a triangle here: elements of types 1 and 2 are exempt
    // from the triangle rules.
    const bool tri = (ctl->NNODE == 3 || ctl->NNODE == 6) && ctl->NTYPE != 1 && ctl->NTYPE != 2;
    if (!tri) continue;
    if (ctl->NINTE != 4 && ctl->NINTE != 5)
      check2D(kCheck2, "*** DIAG. DE CHECK2, EL. TRIANGULARES: CUADRAT RADAU o COWPER", 0, 0,
              "triangle " + num(ie) + " has integration rule " + num(ctl->NINTE) + ", triangles take 4 or 5");
    // The triangle rules have one or three points: two would use two of the
    // three weights, which then sum to 1/3 instead of 1/2.
    if (ctl->NGAUS == 2)
      check2D(kCheck2, "*** DIAG. DE CHECK2, EL. TRIANGULARES: 1 O 3 PUNTOS DE GAUSS", ie, ctl->NGAUS,
              "triangle " + num(ie) + " has 2 Gauss points, triangles take 1 or 3");
  }
  std::string why;
  for (int code = 15; code <= 20; ++code) {
    if (count[code] == 0) continue;
    rt::write(2, "(/,/,' *** DIAGNOSTICO DE CHECK2, ERROR',I3,6X,'ASOCIADO','  CON EL NUMERO',I5)",
              {code, count[code]});
    // Faults join into one message. Two zero entries give "error 15, 2 element node numbers that
    // are 0" followed by the first place; a further code is added after "; error ".
    why += (why.empty() ? ">>>> DETENIDO EN LA RUTINA CHECK2: error " : "; error ") + num(code) + ", " +
           num(count[code]) + " " + kCheck2Meaning[code - 15] + " (first: " + where[code] + ")";
  }
  if (!why.empty()) {
    ECHO_V2D();
    stop2D(kCheck2, 0.0, 0.0, why);
  }
}

void CHECK3_V2D() {
  int c21 = 0, c23 = 0, c25 = 0;
  std::string first21, first23, first25;
  const int nr = ctl->NFIXN;
  // The count is tested only while NTYPE is below 6. NTYPE is the value left by the element last
  // loaded, not a property of the load case.
  if ((nr <= 0 || nr > ctl->NPOIN) && ctl->NTYPE < 6) {
    c21 = 1;
    first21 = "NFIXN = " + num(nr) + ", outside 1 to NPOIN = " + num(ctl->NPOIN);
  }
  // One entry per record, counted from 1. A negative count is raised to 0 first, as its conversion
  // to size_t would ask for a huge vector.
  std::vector<int> internal(static_cast<std::size_t>(std::max(nr, 0)) + 1, 0);
  for (int i = 1; i <= nr; ++i) {
    const int n = mdl.NOFIXM(i);
    // The range is tested before LPNTN is read, and 0 stands for a node without an internal
    // number.
    const int p = n >= 1 && n <= ctl->NPOIN ? mdl.LPNTN(n) : 0;
    if (p < 1 || p > ctl->NPOIN) {
      if (c23++ == 0)
        first23 = "restrained node record " + num(i) + ": node " + num(n) +
                  " of a model of NPOIN = " + num(ctl->NPOIN) + " nodes";
      continue;
    }
    // Refused records keep 0 here, and since p is at least 1 they cannot match as duplicates.
    internal[i] = p;
    // Counts pairs of records, not nodes: one node given in three records adds 3 to c25.
    for (int k = 1; k < i; ++k)
      if (internal[k] == p && c25++ == 0)
        first25 = "restrained node records " + num(k) + " and " + num(i) + ": node " + num(n);
  }
  clearMarks();
  // first is a reference, so the strings it names must outlive the table; they are locals of this
  // routine.
  struct Found {
    int code, count;
    const char* meaning;
    const std::string& first;
  };
  const Found found[] = {{21, c21, "restrained-node count outside the model", first21},
                         {23, c23, "restrained nodes outside the model", first23},
                         {25, c25, "nodes restrained twice", first25}};
  std::string why;
  for (const Found& f : found) {
    if (f.count == 0) continue;
    rt::write(2, "(/,/,' *** DIAGNOSTIGO DE CHECK3, ERROR',I3,6X,'ASOCIADO',' CON EL NUMERO',I5)",
              {f.code, f.count});
    why += (why.empty() ? ">>>> DETENIDO EN LA RUTINA CHECK3: error " : "; error ") + num(f.code) + ", " +
           num(f.count) + " " + f.meaning + " (first: " + f.first + ")";
  }
  if (!why.empty()) {
    ECHO_V2D();
    stop2D("  >>>> DETENIDO EN LA RUTINA CHECK3", 0.0, 0.0, why);
  }
}

void CHECKT_V2D() {
  // The checks of CHECK3_V2D on the prescribed temperatures. The fault is
  // named, with its node, in the listing and on standard error.
  std::string why;
  const int nr = ctl->NFIXT;
  if ((nr <= 0 || nr > ctl->NPOIN) && ctl->NTYPE < 6)
    why = "THERMAL RESTRAINED-NODE COUNT " + std::to_string(nr) + " OUTSIDE 1..NPOIN";
  std::vector<int> internal(static_cast<std::size_t>(std::max(nr, 0)) + 1, 0);
  // The first fault ends the search, unlike CHECK3_V2D, which counts them. A bad count leaves why
  // filled, so no record is read.
  for (int i = 1; i <= nr && why.empty(); ++i) {
    const int n = mdl.NOFIXT(i);
    const int p = n >= 1 && n <= ctl->NPOIN ? mdl.LPNTN(n) : 0;
    if (p < 1 || p > ctl->NPOIN) {
      why = "THERMAL RESTRAINED NODE " + std::to_string(n) + " OUTSIDE THE MESH";
      break;
    }
    internal[i] = p;
    for (int k = 1; k < i; ++k)
      if (internal[k] == p) why = "THERMAL RESTRAINED NODE " + std::to_string(n) + " GIVEN MORE THAN ONCE";
  }
  // Done before the return below, so the stored node signs are cleared on a good load case as
  // well.
  clearMarks();
  if (why.empty()) return;
  rt::writeRecord(2, " *** DIAGNOSTICO DE CHECKT: " + why);
  ECHO_V2D();
  const std::string stop = "  >>>> DETENIDO EN LA RUTINA CHECKT";
  ctl->STOP_TEXT = rt::fpad(stop, 64);
  endRunWithErrorBlock(0.0, 0.0, ctl->STOP_TEXT, stop + ": " + why);
}

}  // namespace zelk
