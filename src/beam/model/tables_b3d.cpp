/*
 * Holds the section, element and node records in memory tables and moves them through the work
 * records VB4, VB5 and VB6. OTABR_B3D has to run before the accessors, since it allocates the
 * tables and sets the record lengths and offsets they use. The element and node fetches also
 * overwrite the shared variables of the current element or node, so a caller must take what it
 * needs before the next fetch. An index outside a table ends the run through stopB3D.
 */
#include "beam/model/tables_b3d.h"

#include "beam/input/input_b3d.h"
#include "beam/model/beam_state.h"
#include "core/run/control.h"
#include "core/run/file_set.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/team_ranges.h"
#include "runtime/text.h"

namespace zelk {

void OTABR_B3D() {
  ControlVars& c = *ctl;
  cb3->NEVAM = c.NNODM * c.MDOFN;
  cb3->LIWORK = 3 * c.NPOIN + c.NNODM * (c.NNODM - 1) * c.NELEM + 1;
  c.NSTR1 = 6;
  const int m = c.MSTRE;
  // Integer division makes this m (m + 1) / 2 for odd and even m alike: 36 - 18 + 3 = 21 for m =
  // 6, and 9 - 4 + 1 = 6 for m = 3.
  const int s = m * m - (m * m) / 2 + m / 2;
  const int q = m * m;
  cb3->LPACK = s;
  // Each block starts where the one before ends.
  int k = 0;
  // A start is the word before its block, so word i of a block is at start + i. With m = 6 the
  // first three starts are 0, 21 and 42, and the full record has 387 words.
  auto slot = [&](int& start, int length) {
    start = k;
    k += length;
  };
  slot(cb3->KVDMATX, s);
  slot(cb3->KVDMATB, s);
  slot(cb3->KAEMX, q);
  slot(cb3->KAEMB, q);
  slot(cb3->KVDMANX, s);
  slot(cb3->KVDMANB, s);
  slot(cb3->KROT, 9);
  slot(cb3->KASMT, q);
  slot(cb3->KVDMANXI, s);
  slot(cb3->KVDMANBI, s);
  slot(cb3->KASMTI, q);
  slot(cb3->KAEMXI, q);
  slot(cb3->KAEMBI, q);
  slot(cb3->KVCVISC, q);
  cb3->LREC4 = k;
  // Patch and component count from 0, where 0 holds the record that belongs to no single patch.
  // NSECC and MAXC must be set by now, as they size the table.
  tb3.BASE4.allocateBounds({{1, cb3->NSECC}, {0, cb3->MAXC}, {0, c.NMATS}, {1, cb3->LREC4}});
  wb3->VB4.allocate(cb3->LREC4);
  // The 11 fixed words are 3 element scalars, 3 MATNO entries and 5 VAREL entries. This sum must
  // agree with the offsets in Rec5.
  cb3->LREC5 = c.NNODM + 6 * cb3->NEVAM + 11;
  tb3.BASE5.allocate(cb3->LREC5, c.NELEM);
  rt::touchOnTeam(tb3.BASE5);
  wb3->VB5.allocate(cb3->LREC5);
  tb3.BASE6.allocate(2, c.NPOIN);
  wb3->VB6.allocate(2);
}

void BASE4_B3D(int ISECC, int IQUAD, int IPOIN, int ITASK) {
  // Done before the range check, so a component passed along with patch 0 cannot fail it.
  if (IQUAD == 0) IPOIN = 0;
  if (ISECC > cb3->NSECC || IQUAD > cb3->MAXC || ISECC < 1 || IQUAD < 0 || IPOIN < 0 || IPOIN > ctl->NMATS)
    stopB3D("  >>>>ERROR DE LECTURA ENBASE DE DATOS -4-", ISECC, IQUAD);
  for (int w = 1; w <= cb3->LREC4; ++w) {
    if (ITASK == 1)
      tb3.BASE4(ISECC, IQUAD, IPOIN, w) = wb3->VB4(w);
    else
      wb3->VB4(w) = tb3.BASE4(ISECC, IQUAD, IPOIN, w);
  }
}

namespace {

// Word positions of an element record: the word before each part.
struct Rec5 {
  // n is NNODM and v is NEVAM. With n = 3 and v = 18 the parts start after words 3, 6, 9, 27, 81
  // and 117, and the last five words end at 122, which is LREC5.
  int n, v;
  int nodes() const { return 3; }
  int matno() const { return n + 3; }
  int tload() const { return n + 6; }
  int eload() const { return n + v + 6; }
  int rload() const { return n + 4 * v + 6; }
  int varel() const { return n + 6 * v + 6; }
};

Rec5 rec5() { return {ctl->NNODM, cb3->NEVAM}; }

// A node number outside the maps is kept as it is, for the mesh check to
// report.
int mapNode(const rt::Array<int>& map, int n) { return n <= map.extent(1) ? map(n) : n; }

}  // namespace

void BASE5I_B3D(int IELEM) {
  ControlVars& c = *ctl;
  if (IELEM > c.NELEM || IELEM < 1) stopB3D("  >>>>ERROR DE LECTURA ENBASE DE DATOS -5I-", IELEM, c.NELEM);
  ElementArrays& e = *elm;
  rt::Array<double>& w = wb3->VB5;
  const Rec5 r = rec5();
  w(1) = cb3->NCHFR;
  w(2) = cb3->EMEAS;
  w(3) = cb3->ISPARE;
  for (int i = 1; i <= r.n; ++i) {
    const int l = e.LNODS(i);
    // The sign is kept and the magnitude alone is mapped, while 0 stays 0: node -7 with LPNINV(7)
    // = 3 is stored as -3. BASE5O_B3D maps back through LPNTN.
    w(r.nodes() + i) = l == 0 ? 0.0 : (l > 0 ? 1.0 : -1.0) * mapNode(mdl.LPNINV, l > 0 ? l : -l);
  }
  for (int k = 1; k <= 3; ++k) w(r.matno() + k) = wb3->MATNO(k);
  for (int k = 1; k <= r.v; ++k) {
    // The loads are copied to their M arrays first and the record is filled from those copies, so
    // a store also refreshes TLOADM, ELOADM and RLOADM.
    e.TLOADM(k) = e.TLOAD(k);
    for (int j = 1; j <= 2; ++j) e.ELOADM(k, j) = e.ELOAD(k, j);
    for (int j = 1; j <= 3; ++j) e.RLOADM(k, j) = e.RLOAD(k, j);
    w(r.tload() + k) = e.TLOADM(k);
    w(r.eload() + k) = e.ELOADM(k, 1);
    w(r.eload() + r.v + k) = e.ELOADM(k, 2);
    w(r.eload() + 2 * r.v + k) = e.ELOADM(k, 3);
    w(r.rload() + k) = e.RLOADM(k, 1);
    w(r.rload() + r.v + k) = e.RLOADM(k, 2);
  }
  for (int k = 1; k <= 5; ++k) w(r.varel() + k) = wb3->VAREL(k);
  for (int k = 1; k <= cb3->LREC5; ++k) tb3.BASE5(k, IELEM) = w(k);
}

void BASE5O_B3D(int IELEM) {
  ControlVars& c = *ctl;
  if (IELEM > c.NELEM || IELEM < 1) stopB3D("  >>>>ERROR DE LECTURA ENBASE DE DATOS -5O-", IELEM, c.NELEM);
  ElementArrays& e = *elm;
  rt::Array<double>& w = wb3->VB5;
  for (int k = 1; k <= cb3->LREC5; ++k) w(k) = tb3.BASE5(k, IELEM);
  const Rec5 r = rec5();
  cb3->NCHFR = static_cast<int>(w(1));
  cb3->EMEAS = w(2);
  cb3->ISPARE = static_cast<int>(w(3));
  for (int i = 1; i <= r.n; ++i) {
    const int s = static_cast<int>(w(r.nodes() + i));
    e.LNODS(i) = s == 0 ? 0 : (s > 0 ? mapNode(mdl.LPNTN, s) : -mapNode(mdl.LPNTN, -s));
  }
  for (int k = 1; k <= 3; ++k) wb3->MATNO(k) = static_cast<int>(w(r.matno() + k));
  for (int k = 1; k <= 5; ++k) wb3->VAREL(k) = w(r.varel() + k);
  c.NTYPE = static_cast<int>(wb3->VAREL(2));
  c.NNODE = static_cast<int>(wb3->VAREL(3));
  c.NGAUS = static_cast<int>(wb3->VAREL(4));
  c.NINTE = static_cast<int>(wb3->VAREL(5));
  for (int k = 1; k <= r.v; ++k) {
    e.TLOAD(k) = w(r.tload() + k);
    e.ELOAD(k, 1) = w(r.eload() + k);
    e.ELOAD(k, 2) = w(r.eload() + r.v + k);
    e.RLOAD(k, 1) = w(r.rload() + k);
    e.RLOAD(k, 2) = w(r.rload() + r.v + k);
    // Column 3 is not part of the record; zeroing it keeps the values of the element fetched
    // before from showing through.
    e.RLOAD(k, 3) = 0.0;
  }
  // These follow the VAREL words because the element constants depend on them, and INTE_B3D needs
  // the axis point count NGAUA of this element.
  TYPE_B3D();
  INTE_B3D(cb3->NGAUA);
}

void BASE6I_B3D(int IPOIN) {
  if (IPOIN > ctl->NPOIN || IPOIN < 1)
    stopB3D("  >>>>ERROR DE LECTURA EN BASE DE DATOS -6I-", IPOIN, ctl->NPOIN);
  wb3->VB6(1) = ctl->NDOFNP;
  wb3->VB6(2) = ctl->LASTEQ;
  tb3.BASE6(1, IPOIN) = wb3->VB6(1);
  tb3.BASE6(2, IPOIN) = wb3->VB6(2);
}

void BASE6O_B3D(int IPOIN) {
  const int p = IPOIN < 0 ? -IPOIN : IPOIN;
  if (p > ctl->NPOIN || p < 1) stopB3D("  >>>>ERROR DE LECTURA EN BASE DE DATOS -6O-", p, ctl->NPOIN);
  wb3->VB6(1) = tb3.BASE6(1, p);
  wb3->VB6(2) = tb3.BASE6(2, p);
  // Callers find equation k of the node as LASTEQ - NDOFNP + k: with LASTEQ = 18 and NDOFNP = 6
  // the first one is 13.
  ctl->NDOFNP = static_cast<int>(wb3->VB6(1));
  ctl->LASTEQ = static_cast<int>(wb3->VB6(2));
}

std::string numberText(double v) { return rt::gtext(v, 12); }

void RUNEND_B3D(double V1, double V2) {
  // The shared run end closes the section files for "RUVUV3O" only.
  INICIAL(4);
  // STOP_TEXT is passed as it stands, so the caller must have set it; stopB3D sets it itself.
  RUNEND_V3D(V1, V2, ctl->STOP_TEXT);
}

void stopB3D(const char* stopText, double V1, double V2, const std::string& why) {
  ctl->STOP_TEXT = rt::fpad(stopText, 64);
  INICIAL(4);
  if (why.empty()) RUNEND_V3D(V1, V2, ctl->STOP_TEXT);
  endRunWithErrorBlock(V1, V2, ctl->STOP_TEXT, why);
}

}  // namespace zelk
