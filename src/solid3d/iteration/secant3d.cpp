// Secant constitutive matrix of a composite Gauss point: the damaged elastic
// matrices of the components mixed layer by layer and turned to element axes.
#include <algorithm>

#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/mixing/managers.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "solid3d/iteration/element_side.h"

namespace zelk {

namespace {

// Secant matrix of layer component k: the material's elastic matrix scaled
// by (1 - d), d the damage of the component's own record at the point.
void componentSecant(int IC, int l, int k, int IELEM, int IGAUS, double* D) {
  const int M = ctl->MSTRE, m = mdl.LCPRO(IC, l, k);
  ctl->IMAT = m;
  BASE4_V3D(m, m, 2);
  double v[36];
  std::copy(vb3d->VB4_V3D.data() + ctl->NPOS4[pos4::VDMANX],
            vb3d->VB4_V3D.data() + ctl->NPOS4[pos4::VDMANX] + M * M, v);
  // The component's records sit at its running index among the point's
  // records, not at its material number.
  BASE2_V3D(IELEM, IGAUS, mdl.LOCMA(IC, l, k), 2, 2);
  const double d = vb3d->VB2_V3D(6);
  for (int i = 0; i < M * M; ++i) v[i] *= 1.0 - d;
  COMPON(v, D, M * M, 1, 1, M);
  const double ang[3] = {mdl.MAEULER(1, m), mdl.MAEULER(2, m), mdl.MAEULER(3, m)};
  if (hasAngles(ang)) ROTM(D, ang, M, 2);
}

}  // namespace

void MODCSEC_V3D(double* LAYM, double* /*WORK*/, double& /*SCAL*/, int IELEM, int IGAUS) {
  const int M = ctl->MSTRE, IC = ctl->IMATC, l = elw3d->secantLayer;
  std::fill(LAYM, LAYM + M * M, 0.0);
  double D[36];
  for (int k = 1; k <= mdl.NUCOMF(IC, l); ++k) {
    componentSecant(IC, l, k, IELEM, IGAUS, D);
    const double f = mdl.PARTV(IC, l, k);
    for (int i = 0; i < M * M; ++i) LAYM[i] += f * D[i];
  }
}

void CLAY_SP3DSEC(double* LAYM, double* /*WORK*/, double& /*SCAL*/, int IELEM, int IGAUS) {
  const int M = ctl->MSTRE, IC = ctl->IMATC, l = elw3d->secantLayer;
  double D1[36], D2[36];
  componentSecant(IC, l, 1, IELEM, IGAUS, D1);
  componentSecant(IC, l, 2, IELEM, IGAUS, D2);
  CCOMP_SP(mdl.PARTV(IC, l, 1), D1, mdl.PARTV(IC, l, 2), D2, M, LAYM);
}

void CALCSEC_V3D(int IELEM, int IGAUS, double* RESULT) {
  const int M = ctl->MSTRE, IC = ctl->IMATC;
  double S[36] = {}, L[36], W[36];
  double scal = 0.0;
  for (elw3d->secantLayer = 1; elw3d->secantLayer <= mdl.NULAY(IC); ++elw3d->secantLayer) {
    const int l = elw3d->secantLayer;
    // A layer of an "NT" rule has no secant: it adds nothing.
    std::fill(L, L + M * M, 0.0);
    if (rt::feq(mdl.TYLAY(IC, l), "P"))
      MODCSEC_V3D(L, W, scal, IELEM, IGAUS);
    else if (rt::feq(mdl.TYLAY(IC, l), "SP"))
      CLAY_SP3DSEC(L, W, scal, IELEM, IGAUS);
    const double ang[3] = {mdl.LAEULER(IC, l, 1), mdl.LAEULER(IC, l, 2), mdl.LAEULER(IC, l, 3)};
    if (hasAngles(ang)) ROTM(L, ang, M, 2);
    for (int i = 0; i < M * M; ++i) S[i] += mdl.PVLAY(IC, l) * L[i];
  }
  COMPON(RESULT, S, M * M, 1, 2, M);
}

}  // namespace zelk
