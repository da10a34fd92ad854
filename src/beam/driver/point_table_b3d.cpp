#include "beam/driver/point_table_b3d.h"

#include <algorithm>

#include "beam/model/tables_b3d.h"
#include "core/control.h"

namespace zelk {

void allocatePointTableB3D() {
  pt3.BASE1.allocate(b3d::kPointWords, 2, b3d::kAxisPoints, ctl->NELEM);
  pt3.VB1.allocate(b3d::kPointWords);
}

void BASE1_B3D(int IELEM, int IGAUS, int KCOMP, int ISTAT, int ITASK) {
  if (IELEM > ctl->NELEM || IELEM < 1 || IGAUS > b3d::kAxisPoints || IGAUS < 1 || KCOMP != 0 || ISTAT < 1 ||
      ISTAT > 2)
    stopB3D("  >>>>ERROR DE LECTURA EN BASE DE DATOS -1-", IELEM, IGAUS);
  double* rec = &pt3.BASE1(1, ISTAT, IGAUS, IELEM);
  if (ITASK == 1)
    std::copy_n(pt3.VB1.data(), b3d::kPointWords, rec);
  else
    std::copy_n(rec, b3d::kPointWords, pt3.VB1.data());
}

void acceptPointTableB3D() {
  const long n = pt3.BASE1.allocated() ? pt3.BASE1.extent(3) * pt3.BASE1.extent(4) : 0;
  double* p = pt3.BASE1.data();
  for (long r = 0; r < n; ++r, p += 2 * b3d::kPointWords)
    std::copy_n(p + b3d::kPointWords, b3d::kPointWords, p);
}

}  // namespace zelk
