// The layer-record mover's access to the 3D program's Gauss-point databases,
// through their work vectors.
#include "constitutive/interface/transfer.h"
#include "solid3d/database/database3d.h"

namespace zelk {

namespace {

// Moves one record between a caller's buffer and a Gauss-point database by way of the shared work
// vector. ITASK 1 fills the vector before the database call; other tasks call first and copy out
// afterwards. Record lengths come from cmod, so its layout must be set beforehand.
void move(rt::Array<double>& work, int len, int ITASK, double* REC, void (*base)(int, int, int, int, int),
          int IELEM, int IGAUS, int ILAYC, int IBASE) {
  if (ITASK == 1) {
    for (int i = 1; i <= len; ++i) work(i) = REC[i - 1];
    base(IELEM, IGAUS, ILAYC, IBASE, ITASK);
  } else {
    base(IELEM, IGAUS, ILAYC, IBASE, ITASK);
    for (int i = 1; i <= len; ++i) REC[i - 1] = work(i);
  }
}

}  // namespace

void base1From3D(int IELEM, int IGAUS, int ILAYC, int IBASE, int ITASK, double* REC) {
  move(vb3d->VB1_V3D, cmod->LREC1(), ITASK, REC, BASE1_V3D, IELEM, IGAUS, ILAYC, IBASE);
}

void base2From3D(int IELEM, int IGAUS, int ILAYC, int IBASE, int ITASK, double* REC) {
  move(vb3d->VB2_V3D, cmod->LREC2(), ITASK, REC, BASE2_V3D, IELEM, IGAUS, ILAYC, IBASE);
}

// Keeps the same order of steps as move, written out because BASE4_V3D takes a different argument
// list.
void base4From3D(int IMAT, int IREC, int ITASK, double* REC) {
  const int len = cmod->LREC4();
  if (ITASK == 1)
    for (int i = 1; i <= len; ++i) vb3d->VB4_V3D(i) = REC[i - 1];
  BASE4_V3D(IMAT, IREC, ITASK);
  if (ITASK != 1)
    for (int i = 1; i <= len; ++i) REC[i - 1] = vb3d->VB4_V3D(i);
}

}  // namespace zelk
