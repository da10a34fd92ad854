// Starting state of a fresh 3D analysis: run totals, Gauss-point records,
// element loads and the DOF vectors.
#include <algorithm>
#include <cmath>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/team_ranges.h"
#include "solid3d/database/database3d.h"
#include "solid3d/iteration/element_threads3d.h"
#include "solid3d/output/output3d.h"

namespace zelk {

namespace {

// Start values of a component record of database 2 for simple material m.
void componentStart(int m, int ielem, double* vb) {
  const auto P = [&](int k) { return mdl.PROPS(m, k); };
  const int law = mdl.NTINT(m);
  for (int i = 0; i < 16; ++i) vb[i] = 0.0;
  if (law == 5)
    vb[7] = P(7);
  else if (law == 19)
    vb[7] = P(10) / std::sqrt(P(1));
  else if (law == 18 || law == 4 || law == 20)
    vb[7] = P(30);
  if (law == 19)
    vb[13] = std::sqrt((0.21421351468937933 * 1.7320508075688772) * (P(30) / 3.0));
  else if (law == 18)
    vb[13] = P(30);
  if ((law == 4 || law == 20) && ctl->IELMF == 1 && mdl.ELDAM.allocated()) vb[5] = mdl.ELDAM(ielem);
  vb[2] = P(5);
  vb[1] = P(6);
  vb[3] = P(7);
  vb[4] = P(33);
  vb[8] = 1.0;
  vb[10] = 1.0;
  vb[11] = P(7);
  vb[14] = P(30);
  vb[15] = P(30);
}

}  // namespace

void ZERO_V3D() {
  ctl->KGPNT = 0;
  ctl->IJUMP = 0;
  ctl->ISEGS = 0;
  ctl->DTIME = 0.0;
  ctl->TREAL = 0.0;
  out3d.DAMGLOB = out3d.DISGLOB = 0.0;
  out3d.POTDEF = out3d.POTCIN = out3d.POTDIS = out3d.POTINT = 0.0;
  out3d.ENEINT = out3d.ENEDIS = 0.0;
  ctl->NSEGM = 1;
  ctl->CYCLE = 0.0;
  ctl->zeroTimes();
  ctl->FACTA = 0.0;

  vb3d->VB1_V3D.fill(0.0);
  vb3d->VB2_V3D.fill(0.0);
  if (db3d.BAS1_V3D.allocated()) rt::touchOnTeam(db3d.BAS1_V3D);

  // Each element writes only its own records: blocks of elements on the
  // element threads (the calling thread ends with the last element, as a
  // loop on one thread does).
  auto element = [](int ie) {
    double* vb = vb3d->VB2_V3D.data();
    BASE5O_V3D(ie);
    ctl->VOLUM = 0.0;
    const int c = mdl.VARELEM(VE_COMPOSITE, ie);
    ctl->IMATC = c;
    const int ng = gaussPointCount(ctl->NNODE, ctl->NGAUS);
    for (int ig = 1; ig <= ng; ++ig) {
      for (int l = 1; l <= mdl.NULAY(c); ++l) {
        for (int k = 1; k <= mdl.NUCOMF(c, l); ++k) {
          const int m = mdl.LCPRO(c, l, k);
          ctl->IMAT = m;
          componentStart(m, ie, vb);
          BASE2_V3D(ie, ig, mdl.LOCMA(c, l, k), 1, 1);
          BASE2_V3D(ie, ig, mdl.LOCMA(c, l, k), 2, 1);
        }
      }
    }
    elm->RLOAD.fill(0.0);
    elm->ELOAD.fill(0.0);
    elm->TLOAD.fill(0.0);
    BASE5I_V3D(ie);
  };
  constexpr int kBlock = 64;
  const int nblocks = (ctl->NELEM + kBlock - 1) / kBlock;
  auto block = [&](int b) {
    const int last = std::min(ctl->NELEM, (b + 1) * kBlock);
    for (int ie = b * kBlock + 1; ie <= last; ++ie) element(ie);
  };
  if (!runElementBlocks3D(nblocks, elementThreads3D(ctl->NELEM), block))
    for (int b = 0; b < nblocks; ++b) block(b);  // given up: again on this thread
  // Not in the element records: once, not once per element.
  elm->EMASA.fill(0.0);
  elm->EDAMP.fill(0.0);
  elm->ESTIF.fill(0.0);
  mdl.ASDIS.fill(0.0);
  mdl.DDISP.fill(0.0);
  mdl.TDISP.fill(0.0);
  mdl.IFFIX.fill(1);
  if (ctl->IELMF == 1) mdl.ELDAM.deallocate();
  if (mdl.ELOADG.allocated()) mdl.ELOADG.fill(0.0);
  if (mdl.STIFFG.allocated()) mdl.STIFFG.fill(0.0);
}

}  // namespace zelk
