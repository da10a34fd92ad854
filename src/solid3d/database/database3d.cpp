// Moving one element, node or Gauss-point record between a database and the
// current element, node or work vector.
#include "solid3d/database/database3d.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/text.h"
#include "solid3d/input/input3d.h"

namespace zelk {

namespace {

bool isDod3a() { return rt::feq(ctl->PTYPE, "DOD3A"); }

// Stored node values are input numbers carried as reals with their sign.
inline double storeNode(int n) {
  // Zero stands for no node and is kept as it is, without a table lookup.
  if (n == 0) return 0.0;
  const int v = mdl.LPNINV(std::abs(n));
  return n < 0 ? -double(v) : double(v);
}

// Undoes storeNode: the magnitude goes through LPNTN and the sign is put back afterwards. If
// LPNINV(7) is 12 and LPNTN(12) is 7, node -7 is stored as -12.0 and comes back as -7.
inline int loadNode(double v) {
  if (v == 0.0) return 0;
  const int n = mdl.LPNTN(static_cast<int>(std::trunc(std::fabs(v))));
  return v < 0.0 ? -n : n;
}

// Copies `count` values of column `col` of a MEVAB x k array into a record.
inline void putBlock(double* rec, int offset, const rt::Array<double>& a, int col, int count) {
  // Columns are spaced by the array's full first extent, not by count, so a count shorter than the
  // column still starts at the right place.
  const double* src = a.data() + static_cast<std::size_t>(col - 1) * a.extent(1);
  for (int i = 0; i < count; ++i) rec[offset + i] = src[i];
}

inline void getBlock(const double* rec, int offset, rt::Array<double>& a, int col, int count) {
  double* dst = a.data() + static_cast<std::size_t>(col - 1) * a.extent(1);
  for (int i = 0; i < count; ++i) dst[i] = rec[offset + i];
}

}  // namespace

// The node offset is filled in for every problem type. The load offsets are set only for the two
// types named here; otherwise the record's other members keep their defaults.
ElementLoadRecords3D elementLoadRecords3D() {
  ElementLoadRecords3D r;
  r.nodes = ctl->NPOS5[pos5::NODES];
  if (isDod3a()) {
    r = {true, ctl->NPOS5[pos5::NODES], ctl->NPOS5[pos5::TLOAD], ctl->NPOS5[pos5::ELOAD]};
  } else if (rt::feq(ctl->PTYPE, "VURI3Z")) {
    r = {true, ctl->NPOS5[pos5::NODES], ctl->NPOS5[pos5::THERMO_TLOAD], ctl->NPOS5[pos5::THERMO_ELOAD]};
  }
  return r;
}

int elementNode3D(double stored) { return loadNode(stored); }

// Writes the current element, held in ctl and elm, to its column. The NPOS5 entries are offsets
// counted from 0, so an entry of 10 addresses rec[10], which is position 11.
void BASE5I_V3D(int IELEM) {
  double* rec = db3d.VBAS5.ptr(1, IELEM);  // rec[p - 1] is position p
  rec[0] = ctl->IATT1;
  rec[ctl->NPOS5[pos5::VOLUME]] = ctl->VOLUM;
  rec[ctl->NPOS5[pos5::ATTRIBUTE2]] = ctl->IATT2;
  const int nn = mdl.VARELEM(VE_NNODE, IELEM);
  // Only the element's own nodes are written here, while BASE5O_V3D reads NNODM slots.
  for (int i = 1; i <= nn; ++i) rec[ctl->NPOS5[pos5::NODES] + i - 1] = storeNode(elm->LNODS(i));
  const int m = ctl->MEVAB;
  if (isDod3a()) {
    putBlock(rec, ctl->NPOS5[pos5::TLOAD], elm->TLOAD, 1, m);
    putBlock(rec, ctl->NPOS5[pos5::ELOAD], elm->ELOAD, 1, m);
    // The second load column follows the first directly: with m = 24 and an offset of 100, the
    // columns start at 100 and 124. The load must run with the same MEVAB to find them.
    putBlock(rec, ctl->NPOS5[pos5::ELOAD] + m, elm->ELOAD, 2, m);
    putBlock(rec, ctl->NPOS5[pos5::RLOAD], elm->RLOAD, 1, m);
    putBlock(rec, ctl->NPOS5[pos5::RLOAD] + m, elm->RLOAD, 2, m);
    for (int k = 1; k <= 3; ++k) rec[ctl->NPOS5[pos5::EULER] + k - 1] = elm->EAEULER(k);
  } else if (rt::feq(ctl->PTYPE, "VURI3Z")) {
    // The coupled record keeps its loads in the blocks the load reads back,
    // so that a "VURI3Z" model keeps the loads its readers put there.
    putBlock(rec, ctl->NPOS5[pos5::THERMO_TLOAD], elm->TLOAD, 1, m);
    for (int c = 1; c <= 3; ++c)
      putBlock(rec, ctl->NPOS5[pos5::THERMO_ELOAD] + (c - 1) * m, elm->ELOAD, c, m);
    for (int c = 1; c <= 3; ++c)
      putBlock(rec, ctl->NPOS5[pos5::THERMO_RLOAD] + (c - 1) * m, elm->RLOAD, c, m);
  }
}

// Makes IELEM the current element, overwriting the element data in ctl and elm. Counts and type
// come from VARELEM, not from the record.
void BASE5O_V3D(int IELEM) {
  const double* rec = db3d.VBAS5.ptr(1, IELEM);
  ctl->IATT1 = static_cast<int>(rec[0]);
  ctl->VOLUM = rec[ctl->NPOS5[pos5::VOLUME]];
  ctl->IATT2 = static_cast<int>(rec[ctl->NPOS5[pos5::ATTRIBUTE2]]);
  // ctl->NNODE still belongs to the previous element at this point, so the loop runs to NNODM. A
  // slot holding 0 gives node 0.
  for (int i = 1; i <= ctl->NNODM; ++i) elm->LNODS(i) = loadNode(rec[ctl->NPOS5[pos5::NODES] + i - 1]);
  ctl->NTYPE = mdl.VARELEM(VE_NTYPE, IELEM);
  ctl->NNODE = mdl.VARELEM(VE_NNODE, IELEM);
  ctl->NGAUS = mdl.VARELEM(VE_NGAUS, IELEM);
  ctl->NINTE = mdl.VARELEM(VE_NINTE, IELEM);
  const int m = ctl->MEVAB;
  if (isDod3a()) {
    getBlock(rec, ctl->NPOS5[pos5::TLOAD], elm->TLOAD, 1, m);
    getBlock(rec, ctl->NPOS5[pos5::ELOAD], elm->ELOAD, 1, m);
    getBlock(rec, ctl->NPOS5[pos5::ELOAD] + m, elm->ELOAD, 2, m);
    getBlock(rec, ctl->NPOS5[pos5::RLOAD], elm->RLOAD, 1, m);
    getBlock(rec, ctl->NPOS5[pos5::RLOAD] + m, elm->RLOAD, 2, m);
    for (int k = 1; k <= 3; ++k) elm->EAEULER(k) = rec[ctl->NPOS5[pos5::EULER] + k - 1];
  } else {
    // Every problem type other than "DOD3A" is read with this layout of one total and three
    // column-wise blocks.
    getBlock(rec, ctl->NPOS5[pos5::THERMO_TLOAD], elm->TLOAD, 1, m);
    for (int c = 1; c <= 3; ++c)
      getBlock(rec, ctl->NPOS5[pos5::THERMO_ELOAD] + (c - 1) * m, elm->ELOAD, c, m);
    for (int c = 1; c <= 3; ++c)
      getBlock(rec, ctl->NPOS5[pos5::THERMO_RLOAD] + (c - 1) * m, elm->RLOAD, c, m);
  }
  // These run last, when the type and the node and point counts are those of the new element.
  TYPEV3D();
  INTEGR3D(ctl->NGAUP);
}

// NDOFNP and LASTEQ are put into VB6 first, because the whole work vector is then copied; its
// other values go to the database as they stand.
void BASE6I_V3D(int IPOIN) {
  vb3d->VB6(1) = ctl->NDOFNP;
  vb3d->VB6(ctl->NPOS6[pos6::LASTEQ] + 1) = ctl->LASTEQ;
  for (int k = 1; k <= ctl->NPOS6[pos6::COUNT]; ++k) db3d.VBAS6(k, IPOIN) = vb3d->VB6(k);
}

void BASE6O_V3D(int IPOIN) {
  // A node number may carry a sign, as in LNODS; -5 reads column 5. Only the two counters are
  // restored, and VB6 is left alone.
  const int i = std::abs(IPOIN);
  ctl->NDOFNP = static_cast<int>(db3d.VBAS6(1, i));
  ctl->LASTEQ = static_cast<int>(db3d.VBAS6(ctl->NPOS6[pos6::LASTEQ] + 1, i));
}

// Loads the element as a side effect. NFN is set only for types 8 and 6, so the caller must give
// it a value beforehand for other types.
void NODEG1_V3D(int IELEM, int& NFN, int& NG) {
  BASE5O_V3D(IELEM);
  ctl->NNODEC = ctl->NNODE;
  NG = ctl->NGAUP;
  if (ctl->NTYPE == 8 || ctl->NTYPE == 6) NFN = 3;
}

namespace {

// ITASK 1 stores the work vector and any other value loads it. IBASE picks the main (1) or
// auxiliary (2) database; with another value nothing moves. The work vector's extent sets the
// length copied.
void moveGaussRecord(rt::Array<double>& base, rt::Array<double>& aux, rt::Array<double>& vb, int IELEM,
                     int IGAUS, int ILAYC, int IBASE, int ITASK) {
  // Layers are counted from 0 by the caller, hence the added 1.
  const int r = db3d.POINT_12(ILAYC + 1, IGAUS, IELEM);
  rt::Array<double>* a = IBASE == 1 ? &base : IBASE == 2 ? &aux : nullptr;
  if (a == nullptr) return;
  const long n = vb.extent(1);
  double* col = a->ptr(1, r);
  if (ITASK == 1)
    std::copy_n(vb.data(), n, col);
  else
    std::copy_n(col, n, vb.data());
}

}  // namespace

void BASE1_V3D(int IELEM, int IGAUS, int ILAYC, int IBASE, int ITASK) {
  moveGaussRecord(db3d.BAS1_V3D, db3d.AUXBAS1_V3D, vb3d->VB1_V3D, IELEM, IGAUS, ILAYC, IBASE, ITASK);
}

void BASE2_V3D(int IELEM, int IGAUS, int ILAYC, int IBASE, int ITASK) {
  moveGaussRecord(db3d.BAS2_V3D, db3d.AUXBAS2_V3D, vb3d->VB2_V3D, IELEM, IGAUS, ILAYC, IBASE, ITASK);
}

void moveMaterialRecord3D(int IMAT, int IREC, int ITASK, double* rec) {
  // A nonzero IREC names the column directly and IMAT is ignored. With IREC 0 the column lies
  // after the first NMATS ones: NMATS = 5 and IMAT = 2 give column 7. The buffer rec must hold
  // LREC4 values.
  double* col = db3d.BAS4_V3D.ptr(1, IREC != 0 ? IREC : ctl->NMATS + IMAT);
  if (ITASK == 1)
    std::copy_n(rec, ctl->LREC4, col);
  else
    std::copy_n(col, ctl->LREC4, rec);
}

void BASE4_V3D(int IMAT, int IREC, int ITASK) {
  moveMaterialRecord3D(IMAT, IREC, ITASK, vb3d->VB4_V3D.data());
}

}  // namespace zelk
