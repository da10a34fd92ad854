// The plane model reader: element block, node DOF numbering, composite
// block, coordinate block, material block and curve block, in that order.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/first_record.h"
#include "core/run/free_read.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/checks2d.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/input/input2d.h"
#include "plane2d/output/output2d.h"
#include "plane2d/state2d.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace zelk {

bool restart2D() { return rt::startsWith(ctl->RESTART, "START2"); }

namespace {

void readElement(int iel, int& firstType) {
  for (int i = 1; i <= ctl->NNODM; ++i) elm->LNODS(i) = 0;
  FreeRead rd(1, "element record " + std::to_string(iel));
  const int e = rd.integer();
  m2d.MATNO(1) = rd.integer();
  m2d.MATNO(2) = rd.integer();
  m2d.VAREL(1) = rd.real();
  ctl->NTYPE = rd.integer();
  c2d.IFASEL = rd.integer();
  ctl->NNODE = rd.integer();
  ctl->NGAUS = rd.integer();
  ctl->NINTE = rd.integer();
  // More nodes than the table holds: the card check names counts above 8,
  // the table the counts it alone cannot hold.
  if (ctl->NNODE > ctl->NNODM && ctl->NNODE <= 8) tableIndexFault("LNODS", 1, ctl->NNODE, 1, ctl->NNODM);
  for (int i = 1; i <= ctl->NNODE; ++i) {
    const int n = rd.integer();
    if (i <= ctl->NNODM) elm->LNODS(i) = n;
  }
  if (!restart2D()) {
    const int shown = std::min(std::max(ctl->NNODE, 0), ctl->NNODM);
    rt::write(2, "(I9,3X,I5,1X,F10.3,1X,I5,1X,4I6,2X,8I9)",
              {e, m2d.MATNO(1), m2d.VAREL(1), ctl->NTYPE, c2d.IFASEL, ctl->NNODE, ctl->NGAUS, ctl->NINTE,
               std::span<const int>(elm->LNODS.data(), static_cast<std::size_t>(shown))});
  }
  if (iel == 1) firstType = ctl->NTYPE;
  if (iel == 2) ctl->ISAME = 1;
  if (iel >= 2 && ctl->NTYPE != firstType) ctl->ISAME = 0;
  m2d.VAREL(2) = ctl->NTYPE;
  m2d.VAREL(3) = ctl->NNODE;
  m2d.VAREL(4) = ctl->NGAUS;
  m2d.VAREL(5) = ctl->NINTE;
  TYPEV2D();
  INTEV2D(ctl->NGAUX);
  if (e < 1 || e > ctl->NELEM) tableIndexFault("VBAS5", 2, e, 1, ctl->NELEM);
  BASE5I_V2D(e);
  CHECK1_V2D();
  GEOMESH(1);
}

void readCoordinates() {
  mdl.COORD.fill(0.0);
  FirstRecord given(ctl->NPOIN);
  for (int i = 1; i <= ctl->NPOIN; ++i) {
    FreeRead rd(1, "coordinate record " + std::to_string(i));
    const int n = rd.integer();
    const double x = rd.real();
    const double y = rd.real();
    // The table has a spare row past NPOIN for the listing's pairs: the
    // node number is held to 1..NPOIN itself.
    if (n < 1 || n > ctl->NPOIN) tableIndexFault("COORD", 1, n, 1, ctl->NPOIN);
    if (const int first = given.give(n, i); first != 0) {
      const std::string text = " >>>> COORDINATE RECORD GIVES A NODE AGAIN (RECORD, NODE)";
      stop2D(text, i, n,
             text.substr(1) + ": coordinate record " + std::to_string(i) + " gives node " +
                 std::to_string(n) + " again (coordinate record " + std::to_string(first) +
                 " gave it first)");
    }
    mdl.COORD(n, 1) = x;
    mdl.COORD(n, 2) = y;
  }
  if (restart2D()) return;
  for (int n = 1; n <= ctl->NPOIN; n += 2)
    rt::write(2, "(3X,I9,2F10.3,10X,I9,2F10.3)",
              {n, mdl.COORD(n, 1), mdl.COORD(n, 2), n + 1, mdl.COORD(n + 1, 1), mdl.COORD(n + 1, 2)});
}

}  // namespace

void INPUV2D() {
  OTABR01_V2D();
  ALOKA_V2D();
  if (!restart2D()) {
    rt::write(2,
              "(25X,30('='),/,36X,'MESH DATA',/,25X,30('='),/,/,/,6X,'ELEMENTS DEFINITION :',/,"
              "6X,19('-'),/,/)");
    rt::write(2,
              "(/,/,6X,'ELEMENT',1X,'MATNO ',3X,'FRACL ',2X,'NTYPE,',1X,'NFASE',1X,'NNODE',1X,"
              "'NGAUS',1X,'NINTE,',14X,'NODE NUMBERS')");
  }
  for (int i = 1; i <= ctl->NPOIN; ++i) mdl.LPNTN(i) = mdl.LPNINV(i) = i;
  int firstType = 0;
  for (ctl->IELEM = 1; ctl->IELEM <= ctl->NELEM; ++ctl->IELEM) readElement(ctl->IELEM, firstType);

  // The DOF count of every node (the largest NDOFN of the elements holding
  // it) in one pass over the elements instead of one search per node; the
  // current element is left as the per-node search leaves it.
  std::vector<int> ndf(static_cast<std::size_t>(std::max(ctl->NPOIN, 0)) + 1, 0);
  if (ctl->ISAME != 0) {
    BASE5O_V2D(1);
    std::fill(ndf.begin(), ndf.end(), ctl->NDOFN);
  } else {
    for (ctl->IELEM = 1; ctl->IELEM <= ctl->NELEM; ++ctl->IELEM) {
      BASE5O_V2D(ctl->IELEM);
      for (int k = 1; k <= ctl->NNODE; ++k) {
        const int n = std::abs(elm->LNODS(k));
        if (n >= 1 && n <= ctl->NPOIN) ndf[n] = std::max(ndf[n], ctl->NDOFN);
      }
    }
  }
  c2d.LEQNOD = 0;
  for (int n = 1; n <= ctl->NPOIN; ++n) {
    c2d.NDFNOD = ndf[n];
    c2d.LEQNOD += c2d.NDFNOD;
    BASE6I_V2D(n);
  }
  ctl->NEQNS = ctl->NPOIN > 0 ? c2d.LEQNOD : 0;
  ALOKA2_V2D(1);
  compositeBlock2D();
  OTABR02_V2D();
  readCoordinates();
  materialBlock2D();
}

}  // namespace zelk
