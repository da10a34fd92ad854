// Layout of the element, node and Gauss-point databases and their allocation.
#include <algorithm>

#include "core/run/control.h"
#include "core/run/memory.h"
#include "core/run/model_arrays.h"
#include "runtime/team_ranges.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"

namespace zelk {

void OTABR01_V3D() {
  const int M = ctl->MSTRE;
  ctl->MEVAB = ctl->MDOFN * ctl->NNODM;
  ctl->MBANDA = 2427;
  ctl->NSYM = (M + M * M) / 2;
  ctl->MSTRE2 = M * M;
  const int mev = ctl->MEVAB, nnm = ctl->NNODM;
  auto& p = ctl->NPOS5;
  p.fill(0);
  if (rt::feq(ctl->PTYPE, "DOD3A")) {
    p[1] = 1;
    p[2] = 2;
    p[3] = 3;
    p[4] = nnm + 3;
    p[5] = mev + nnm + 3;
    p[6] = 3 * mev + nnm + 3;
    p[7] = 5 * mev + nnm + 3;
    p[8] = 5 * mev + nnm + 6;
    ctl->LREC5 = 5 * mev + nnm + 6;
  } else if (rt::feq(ctl->PTYPE, "VURI3Z")) {
    p[1] = 1;
    p[2] = 2;
    p[3] = 3;
    p[4] = nnm + 3;
    p[5] = nnm + 6;
    p[6] = mev + nnm + 6;
    p[7] = 4 * mev + nnm + 6;
    p[8] = 6 * mev + nnm + 6;
    p[9] = 6 * mev + nnm + 11;
    p[10] = 6 * mev + nnm + 12;
    p[11] = 7 * mev + nnm + 12;
    p[12] = 10 * mev + nnm + 12;
    p[13] = 13 * mev + nnm + 12;
    p[14] = 13 * mev + nnm + 15;
    ctl->LREC5 = 13 * mev + nnm + 15;
  }
  ctl->NPOS6 = {0, 1, 2, 2};
  ctl->LREC6 = 2;
  AMEMRP1(vb3d->VB5, ctl->LREC5, "VB5", "basedatos5");
  AMEMRP2(db3d.VBAS5, ctl->LREC5, ctl->NELEM, "VBAS5", "basedatos5");
  // The element loop of the reader writes every record: its pages are
  // first touched here, on the team, not one by one on the reading thread.
  rt::touchOnTeam(db3d.VBAS5);
  AMEMRP1(vb3d->VB6, ctl->LREC6, "VB6", "basedatos6");
  AMEMRP2(db3d.VBAS6, ctl->LREC6, ctl->NPOIN, "VBAS6", "basedatos6");
}

void OTABR02_V3D() {
  installGaussDb3D();  // the layer mover reaches the Gauss-point databases laid out here
  const int M = ctl->MSTRE;
  mdl.FER.fill(0);
  for (int c = 1; c <= ctl->NMATC; ++c) {
    int counter = 0;
    for (int l = 1; l <= mdl.NULAY(c); ++l)
      for (int m = 1; m <= mdl.NUCOMF(c, l); ++m) mdl.LOCMA(c, l, m) = ++counter;
    mdl.FER(c) = counter + 1;
  }
  ctl->MAXFER = 0;
  for (int c = 1; c <= ctl->NMATC; ++c) ctl->MAXFER = std::max(ctl->MAXFER, mdl.FER(c));
  AMEMIP3(db3d.POINT_12, ctl->MAXFER, 27, ctl->NELEM, "Point_12", "punterobase12");

  int nrec = 0;
  int lastCount = 0;
  long pointCount = 0;
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    const int ng = gaussPointCount(mdl.VARELEM(VE_NNODE, ie), mdl.VARELEM(VE_NGAUS, ie));
    const int fer = mdl.FER(mdl.VARELEM(VE_COMPOSITE, ie));
    for (int ig = 1; ig <= ng; ++ig)
      for (int k = 1; k <= fer; ++k) db3d.POINT_12(k, ig, ie) = ++nrec;
    lastCount = ng;
    pointCount += ng;
  }
  ctl->NREC = nrec;

  ctl->NPOS1 = {0,         M,         2 * M,     3 * M,     3 * M + 1,  3 * M + 2,  3 * M + 4,
                4 * M + 4, 5 * M + 4, 6 * M + 4, 7 * M + 4, 7 * M + 12, 8 * M + 12, 9 * M + 12};
  if (rt::feq(ctl->PTYPE, "DOD3A"))
    ctl->LREC1 = ctl->ICYCL == 1 ? 4 * M + 12 : 4 * M + 4;
  else if (rt::feq(ctl->PTYPE, "VURI3Z"))
    ctl->LREC1 = 9 * M + 12;
  if (rt::feq(ctl->PTYPE, "DOD3A") || rt::feq(ctl->PTYPE, "VURI3Z")) {
    AMEMRP1(vb3d->VB1_V3D, ctl->LREC1, "VB1_V3D", "basedatos1");
    AMEMRP2(db3d.BAS1_V3D, ctl->LREC1, ctl->NREC, "BAS1_V3D", "basedatos1");
    AMEMRP2(db3d.AUXBAS1_V3D, ctl->LREC1, ctl->NREC, "auxBAS1_V3D", "basedatos1");
  }

  // The plasticity laws keep the back stress in slots 18 .. 17 + MSTRE, so
  // the record holds them before the tangent block that follows it.
  ctl->LREC2 = 17 + M;
  ctl->LREC2W = ctl->LREC2W2 = ctl->MSTRE2 + ctl->LREC2;
  AMEMRP1(vb3d->VB2_V3D, ctl->LREC2, "VB2_V3D", "basedatos2");
  AMEMRP2(db3d.BAS2_V3D, ctl->LREC2, ctl->NREC, "BAS2_V3D", "basedatos2");
  AMEMRP2(db3d.AUXBAS2_V3D, ctl->LREC2, ctl->NREC, "auxBAS2_V3D", "basedatos2");
  // Every record's slot 9 starts at 1: the first write into each page, on
  // the team.
  rt::forRangesOnTeam(ctl->NREC, 8192, [](long r0, long r1) {
    for (int r = static_cast<int>(r0) + 1; r <= r1; ++r) {
      if (db3d.BAS2_V3D.allocated()) db3d.BAS2_V3D(9, r) = 1.0;
      if (db3d.AUXBAS2_V3D.allocated()) db3d.AUXBAS2_V3D(9, r) = 1.0;
    }
  });

  // One tangent per Gauss point. Sized from the Gauss-point count of every
  // element: the count of the last element times NELEM would be short for
  // meshes whose last element has fewer points than the others.
  const long ntan = std::max(pointCount, static_cast<long>(lastCount) * ctl->NELEM);
  db3d.TANCOMP.allocate(ntan);
  MEMCTR(4 * static_cast<std::int64_t>(ntan), "TANCOMP");

  db3d.IIFLAG.allocate(kResultSwitches);
  db3d.IPOST3D.allocate(4);

  const int S = ctl->NSYM, M2 = ctl->MSTRE2;
  ctl->NPOS4 = {0,
                S,
                S,
                S + M2,
                S + M2,
                S + 2 * M2,
                S + 2 * M2,
                S + 2 * M2 + M,
                S + 3 * M2 + M,
                S + 3 * M2 + M,
                S + 3 * M2 + 2 * M,
                S + 4 * M2 + 2 * M,
                S + 4 * M2 + 2 * M,
                S + 5 * M2 + 2 * M};
  ctl->LREC4 = ctl->NPOS4[pos4::END];
  AMEMRP1(vb3d->VB4_V3D, ctl->LREC4, "VB4_V3D", "basedatos4");
  AMEMRP2(db3d.BAS4_V3D, ctl->LREC4, ctl->NMATS + ctl->NMATC, "BAS4_V3D", "basedatos4");
}

}  // namespace zelk
