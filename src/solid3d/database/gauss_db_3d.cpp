// The layer-record mover's access to the 3D program's Gauss-point databases,
// through their work vectors.
#include <algorithm>

#include "constitutive/interface/constmod.h"
#include "constitutive/interface/transfer.h"
#include "core/run/control.h"
#include "solid3d/database/database3d.h"

namespace zelk {

namespace {

void move(rt::Array<double>& work, int len, int ITASK, double* REC, void (*base)(int, int, int, int, int),
          int IELEM, int IGAUS, int ILAYC, int IBASE) {
  if (ITASK == 1) {
    std::copy_n(REC, len, work.data());
    base(IELEM, IGAUS, ILAYC, IBASE, ITASK);
  } else {
    base(IELEM, IGAUS, ILAYC, IBASE, ITASK);
    std::copy_n(work.data(), len, REC);
  }
}

void base1From3D(int IELEM, int IGAUS, int ILAYC, int IBASE, int ITASK, double* REC) {
  move(vb3d->VB1_V3D, cmod->LREC1(), ITASK, REC, BASE1_V3D, IELEM, IGAUS, ILAYC, IBASE);
}

void base2From3D(int IELEM, int IGAUS, int ILAYC, int IBASE, int ITASK, double* REC) {
  move(vb3d->VB2_V3D, cmod->LREC2(), ITASK, REC, BASE2_V3D, IELEM, IGAUS, ILAYC, IBASE);
}

// Straight between the database and the library's copy where both hold
// whole records, not through the material record in hand: every reader of
// that record fetches it first.
void base4From3D(int IMAT, int IREC, int ITASK, double* REC) {
  const int len = cmod->LREC4();
  if (len == ctl->LREC4) {
    moveMaterialRecord3D(IMAT, IREC, ITASK, REC);
    return;
  }
  if (ITASK == 1) std::copy_n(REC, len, vb3d->VB4_V3D.data());
  BASE4_V3D(IMAT, IREC, ITASK);
  if (ITASK != 1) std::copy_n(vb3d->VB4_V3D.data(), len, REC);
}

}  // namespace

void installGaussDb3D() { gaussDb = {base1From3D, base2From3D, base4From3D}; }

}  // namespace zelk
