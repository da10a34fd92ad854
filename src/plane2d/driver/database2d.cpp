#include "plane2d/driver/database2d.h"

#include <algorithm>
#include <cstdlib>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/runend2d.h"
#include "plane2d/input/input2d.h"
#include "plane2d/state2d.h"
#include "runtime/text.h"

namespace zelk {

namespace {

int ival(double v) { return static_cast<int>(v); }  // truncation toward zero

bool coupledType() { return rt::feq(ctl->PTYPE, "ACOP2D"); }

}  // namespace

// Each K value is the offset before a block, so item i sits at K + i. With 8 nodes and MDOFN = 2,
// NEVAM is 16: the nodes take entries 4 to 11, MATNO 12 and 13, TLOADM 14 to 29, and RLOADT ends
// at 229, which is LREC5. A block that changes size shifts the offsets after it and LREC5.
void OTABR01_V2D() {
  Control2D& c = c2d;
  const int nnodm = ctl->NNODM;
  c.NEVAM = ctl->MDOFN * nnodm;
  ctl->LREC5 = nnodm + 13 * c.NEVAM + 13;
  c.KLNODS = 3;
  c.KMATNO = nnodm + 3;
  c.KTLOADM = nnodm + 5;
  c.KELOADM = c.NEVAM + nnodm + 5;
  c.KRLOADM = 4 * c.NEVAM + nnodm + 5;
  c.KVAREL = 6 * c.NEVAM + nnodm + 5;
  c.KFASEL = 6 * c.NEVAM + nnodm + 12;
  c.KTLOADT = 6 * c.NEVAM + nnodm + 13;
  c.KELOADT = 7 * c.NEVAM + nnodm + 13;
  c.KRLOADT = 10 * c.NEVAM + nnodm + 13;
  // Sizes of a symmetric matrix stored as one triangle and of a full one: MSTRE = 4 gives 10 and
  // 16.
  c.NSYMP = ctl->MSTRE * (ctl->MSTRE + 1) / 2;
  c.NFULP = ctl->MSTRE * ctl->MSTRE;
  c.MFRONT = 100;
  ctl->MBANDA = 600;
  c.LGSTIF = 10000;
  c.NCONEC = 50;
  // Formed in long, since the element term grows quickly: 8 nodes and 1000 elements already give
  // 56000.
  c.LIWORK = 3L * ctl->NPOIN + static_cast<long>(nnodm) * (nnodm - 1) * ctl->NELEM + 1;
  db2d.VB5.allocate(ctl->LREC5);
  db2d.VBAS5.allocate(ctl->LREC5, ctl->NELEM);
  db2d.VB6.allocate(2);
  db2d.VBAS6.allocate(2, ctl->NPOIN);
  // The frontal solver's tables and the GMRES vectors belong to the solver
  // state, which sizes them at its first solution.
}

namespace {

// LNODS from the stored input numbers of an element column (col[k] entry k).
void nodeList(const double* col) {
  // Records keep the input node numbers and LNODS the internal ones. The sign is a mark and
  // survives the change: if LPNTN(5) is 12, a stored -5 becomes -12.
  for (int i = 1; i <= ctl->NNODM; ++i) {
    const int v = ival(col[c2d.KLNODS + i]);
    if (v == 0) {
      elm->LNODS(i) = 0;
    } else if (std::abs(v) > ctl->NPOIN) {
      elm->LNODS(i) = v;  // no such node: left for the model check to count
    } else {
      const int n = at(mdl.LPNTN, "LPNTN", std::abs(v));
      elm->LNODS(i) = v < 0 ? -n : n;
    }
  }
}

}  // namespace

// Loads the raw record and the node list only; type, loads and materials in the shared state
// remain those of the element loaded before.
void READNODE_V2D(int IELEM) {
  rt::Array<double>& V = db2d.VBAS5;
  at(V, "VBAS5", ctl->LREC5, IELEM);
  const double* col = V.ptr(1, IELEM);
  for (int k = 1; k <= ctl->LREC5; ++k) db2d.VB5(k) = col[k - 1];
  // nodeList counts entries from 1, whereas col here points at the first entry.
  nodeList(col - 1);
}

void BASE5O_V2D(int IELEM) {
  const Control2D& c = c2d;
  rt::Array<double>& V = db2d.VBAS5;
  at(V, "VBAS5", ctl->LREC5, IELEM);
  const double* col = V.ptr(1, IELEM) - 1;  // col[k] is entry k
  c2d.NDFRON = ival(col[1]);
  c2d.VOLEL = col[2];
  nodeList(col);
  m2d.MATNO(1) = ival(col[c.KMATNO + 1]);
  m2d.MATNO(2) = ival(col[c.KMATNO + 2]);
  for (int k = 1; k <= 7; ++k) m2d.VAREL(k) = col[c.KVAREL + k];
  // Set before the load blocks are chosen, because NTYPE decides between the mechanical offsets
  // and the thermal ones used from type 6 on.
  ctl->NTYPE = ival(m2d.VAREL(2));
  ctl->NNODE = ival(m2d.VAREL(3));
  ctl->NGAUS = ival(m2d.VAREL(4));
  ctl->NINTE = ival(m2d.VAREL(5));
  c2d.IFASEL = ival(col[c.KFASEL + 1]);
  const int n = c.NEVAM;
  const bool mech = ctl->NTYPE < 6;
  const int kt = mech ? c.KTLOADM : c.KTLOADT;
  const int ke = mech ? c.KELOADM : c.KELOADT;
  const int kr = mech ? c.KRLOADM : c.KRLOADT;
  for (int l = 1; l <= n; ++l) {
    elm->TLOAD(l) = col[kt + l];
    elm->ELOAD(l, 1) = col[ke + l];
    elm->ELOAD(l, 2) = col[ke + n + l];
    elm->RLOAD(l, 1) = col[kr + l];
    elm->RLOAD(l, 2) = col[kr + n + l];
    // The record has room for two mechanical RLOAD columns but three thermal ones, so the third is
    // cleared rather than left from another element.
    elm->RLOAD(l, 3) = mech ? 0.0 : col[kr + 2 * n + l];
  }
  // Called last, when the type, node count and integration codes are those of this element.
  TYPEV2D();
  INTEV2D(ctl->NGAUX);
}

// Writes the whole working state, so the same element must have been loaded or filled first;
// otherwise values of another element go into this column.
void BASE5I_V2D(int IELEM) {
  const Control2D& c = c2d;
  rt::Array<double>& V = db2d.VBAS5;
  at(V, "VBAS5", ctl->LREC5, IELEM);
  double* col = V.ptr(1, IELEM) - 1;
  col[1] = c2d.NDFRON;
  col[2] = c2d.VOLEL;
  col[3] = 0.0;
  for (int i = 1; i <= ctl->NNODM; ++i) {
    const int v = elm->LNODS(i);
    if (v == 0) {
      col[c.KLNODS + i] = 0.0;
    } else if (std::abs(v) > ctl->NPOIN) {
      // Kept as it came, matching nodeList, so a bad node number survives a load and store.
      col[c.KLNODS + i] = v;
    } else {
      const int n = at(mdl.LPNINV, "LPNINV", std::abs(v));
      col[c.KLNODS + i] = v < 0 ? -n : n;
    }
  }
  const int n = c.NEVAM;
  const bool mech = ctl->NTYPE < 6;
  // TLOAD, ELOAD and RLOAD serve both kinds of element; the type decides which named set receives
  // them before the column is written.
  for (int l = 1; l <= n; ++l) {
    if (mech) {
      elm->TLOADM(l) = elm->TLOAD(l);
      elm->ELOADM(l, 1) = elm->ELOAD(l, 1);
      elm->ELOADM(l, 2) = elm->ELOAD(l, 2);
      for (int k = 1; k <= 3; ++k) elm->RLOADM(l, k) = elm->RLOAD(l, k);
    } else {
      m2d.TLOADT(l) = elm->TLOAD(l);
      m2d.ELOADT(l, 1) = elm->ELOAD(l, 1);
      m2d.ELOADT(l, 2) = elm->ELOAD(l, 2);
      for (int k = 1; k <= 3; ++k) m2d.RLOADT(l, k) = elm->RLOAD(l, k);
    }
  }
  col[c.KMATNO + 1] = m2d.MATNO(1);
  col[c.KMATNO + 2] = m2d.MATNO(2);
  // For type 6 the mechanical blocks of the column keep what they held.
  if (mech) {
    for (int l = 1; l <= n; ++l) {
      col[c.KTLOADM + l] = elm->TLOADM(l);
      for (int k = 1; k <= 3; ++k) col[c.KELOADM + (k - 1) * n + l] = elm->ELOADM(l, k);
      for (int k = 1; k <= 2; ++k) col[c.KRLOADM + (k - 1) * n + l] = elm->RLOADM(l, k);
    }
  }
  // The next load takes NTYPE, NNODE, NGAUS and NINTE from VAREL, so a change made only to the ctl
  // fields does not last.
  for (int k = 1; k <= 7; ++k) col[c.KVAREL + k] = m2d.VAREL(k);
  col[c.KFASEL + 1] = c2d.IFASEL;
  if (coupledType()) {
    for (int l = 1; l <= n; ++l) {
      col[c.KTLOADT + l] = m2d.TLOADT(l);
      for (int k = 1; k <= 3; ++k) {
        col[c.KELOADT + (k - 1) * n + l] = m2d.ELOADT(l, k);
        col[c.KRLOADT + (k - 1) * n + l] = m2d.RLOADT(l, k);
      }
    }
  }
}

void BASE6O_V2D(int IPOIN) {
  // Accepts a node number that still carries a minus mark; BASE6I_V2D uses its argument as given.
  const int n = std::abs(IPOIN);
  db2d.VB6(1) = at(db2d.VBAS6, "VBAS6", 1, n);
  db2d.VB6(2) = db2d.VBAS6(2, n);
  c2d.NDFNOD = ival(db2d.VB6(1));
  c2d.LEQNOD = ival(db2d.VB6(2));
}

void BASE6I_V2D(int IPOIN) {
  db2d.VB6(1) = c2d.NDFNOD;
  db2d.VB6(2) = c2d.LEQNOD;
  at(db2d.VBAS6, "VBAS6", 1, IPOIN) = db2d.VB6(1);
  db2d.VBAS6(2, IPOIN) = db2d.VB6(2);
}

void BASE0_V2D() { db2d.VBAS5.fill(0.0); }

int componentCount(int IC) { return at(mdl.NULAY, "NULAY", IC) * at(mdl.NUCOM, "NUCOM", IC); }

int pos12(int IELEM, int IGAUS, int JGAUS, int ICOMP, int ISTATE) {
  rt::Array<int>& P = db2d.POS_12;
  // Checked apart because component and state share one table index. With MAXCOM = 3, component 2
  // in state 2 is 3 + 4 = 7, but an invalid component 4 in state 1 would give 5, the valid slot of
  // component 0 in state 2.
  if (ICOMP < 0 || ICOMP > c2d.MAXCOM) tableIndexFault("POS_12", 5, ICOMP + 1L, 1, c2d.MAXCOM + 1L);
  if (ISTATE < 1 || ISTATE > 2) tableIndexFault("POS_12", 6, ISTATE, 1, 2);
  return at(P, "POS_12", IELEM, IGAUS, JGAUS, ICOMP + 1 + (c2d.MAXCOM + 1) * (ISTATE - 1));
}

void OTABR02_V2D() {
  Control2D& c = c2d;
  const int mstre = ctl->MSTRE;
  // 1. Components numbered layer by layer, by their position in LCPRO: a
  // material used twice in a layer gets two components.
  c.MAXCOM = 0;
  for (int ic = 1; ic <= ctl->NMATC; ++ic) {
    // MAXCOM must be final before POS_12 is sized. With 2 layers of 3 components, the first
    // component of layer 2 gets number 4.
    c.MAXCOM = std::max(c.MAXCOM, componentCount(ic));
    int n = 0;
    for (int l = 1; l <= mdl.NULAY(ic); ++l)
      for (int k = 1; k <= mdl.NUCOM(ic); ++k) at(mdl.LOCMA, "LOCMA", ic, l, k) = ++n;
  }
  // 2-3. Rows of the Gauss-point databases.
  db2d.POS_12.allocate(ctl->NELEM, 3, 3, 2L * (c.MAXCOM + 1));
  int r = 0;
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V2D(ie);
    // A material number outside the model gets the point rows only; the
    // model check after the material block refuses it with its own message.
    const int ic = m2d.MATNO(1);
    const int nc = ic >= 1 && ic <= ctl->NMATC ? componentCount(ic) : 0;
    // Component 0 is the point itself, so each point takes 2 * (nc + 1) rows: 2 x 2 points with 2
    // components need 24.
    for (int ig = 1; ig <= ctl->NGAUX; ++ig)
      for (int jg = 1; jg <= ctl->NGAUY; ++jg)
        for (int ico = 0; ico <= nc; ++ico)
          for (int is = 1; is <= 2; ++is)
            at(db2d.POS_12, "POS_12", ie, ig, jg, ico + 1 + (c.MAXCOM + 1) * (is - 1)) = ++r;
  }
  c.NROW12 = r;
  // 4. Rows of the material-matrix database.
  db2d.POS_4.allocate(ctl->NMATC, c.MAXCOM + 1);
  // Component 0 is the composite itself. Composites with 2 and 1 components take rows 1 to 3 and 4
  // to 5.
  r = 0;
  for (int ic = 1; ic <= ctl->NMATC; ++ic)
    for (int ico = 0; ico <= componentCount(ic); ++ico) db2d.POS_4(ic, ico + 1) = ++r;
  c.NROW4 = r;
  // 5. Database 1.
  c.KSTRSG = 0;
  c.KSTRAT = mstre;
  c.KSTRAP = 2 * mstre;
  c.ISCAL1 = 3 * mstre + 1;
  c.ISCAL2 = 3 * mstre + 2;
  c.KVSTRAT = 3 * mstre + 4;
  c.KSTRSGT = 4 * mstre + 4;
  c.KSTRATT = 5 * mstre + 4;
  c.KVSTRATT = 6 * mstre + 4;
  c.ISCALM = 7 * mstre + 5;
  c.KSTRFAS = 7 * mstre + 11;
  c.KVSTRFAS = 8 * mstre + 11;
  c.NVB1 = 9 * mstre + 11;
  db2d.VB1_V2D.allocate(c.NVB1);
  db2d.BAS1_V2D.allocate(c.NROW12, c.NVB1);
  // 6. Database 2: entry 9 starts at 1.0 in every row.
  c.NVINT = 17;
  c.NVB2 = c.NVINT + mstre * mstre;
  db2d.VB2_V2D.allocate(c.NVB2);
  db2d.BAS2_V2D.allocate(c.NROW12, c.NVB2);
  if (c.NVB2 >= 9)
    for (int row = 1; row <= c.NROW12; ++row) db2d.BAS2_V2D(row, 9) = 1.0;
  // 7.
  db2d.IIFLAG.allocate(c.NVINT);
  // 8. Database 4.
  const int s = c.NSYMP, f = c.NFULP;
  // Blocks of s hold one triangle, blocks of f a full matrix, and KA33 has 9 entries. With s = 10
  // and f = 16, KVCVISC starts after 115, KVDMATT after 131, and KVDMANT ends at 151 = NVB4.
  c.KVDMATX = 0;
  c.KAEMX = s;
  c.KVDMANX = s + f;
  c.KA33 = s + 2 * f;
  c.KASMT = s + 2 * f + 9;
  c.KVDMANXI = c.KASMT + f;
  c.KASMTI = c.KVDMANXI + f;
  c.KAEMXI = c.KASMTI + f;
  c.KVCVISC = c.KAEMXI + f;
  c.KVDMATT = s + 7 * f + 9;
  c.KVDMANT = c.KVDMATT + s;
  c.NVB4 = 3 * s + 7 * f + 9;
  db2d.VB4.allocate(c.NVB4);
  db2d.VBAS4.allocate(c.NROW4, c.NVB4);
}

namespace {

// A slot the layout did not number (a Gauss point or component the element
// does not have) holds row 0, which the table check refuses.
void moveRow(rt::Array<double>& table, const char* name, rt::Array<double>& work, int row, int len,
             int MODE) {
  at(table, name, row, 1);
  // MODE 1 stores the work vector in the table; other values load it.
  if (MODE == 1)
    for (int k = 1; k <= len; ++k) table(row, k) = work(k);
  else
    for (int k = 1; k <= len; ++k) work(k) = table(row, k);
}

}  // namespace

void BASE1_V2D(int IELEM, int IGAUS, int JGAUS, int ICOMP, int ISTATE, int MODE) {
  moveRow(db2d.BAS1_V2D, "BAS1_V2D", db2d.VB1_V2D, pos12(IELEM, IGAUS, JGAUS, ICOMP, ISTATE), c2d.NVB1, MODE);
}

void BASE2_V2D(int IELEM, int IGAUS, int JGAUS, int ICOMP, int ISTATE, int MODE) {
  moveRow(db2d.BAS2_V2D, "BAS2_V2D", db2d.VB2_V2D, pos12(IELEM, IGAUS, JGAUS, ICOMP, ISTATE), c2d.NVB2, MODE);
}

// Rows belong to a material and component, not to an element, so a store here changes what each
// element of that material reads.
void BASE4_V2D(int IMAT, int ICOMP, int MODE) {
  const int row = at(db2d.POS_4, "POS_4", IMAT, ICOMP + 1);
  moveRow(db2d.VBAS4, "VBAS4", db2d.VB4, row, c2d.NVB4, MODE);
}

}  // namespace zelk
