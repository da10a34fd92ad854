// Law 20: the stress of a material point from the equilibrium of its
// periodic micro cell under the point's macro strain.
//
// The point's micro state (damage of every micro Gauss point) is read from
// its accepted record and never written there: each evaluation works on a
// copy, which becomes the point's trial state; the trial states are
// accepted with the macro increment (COMMIT_HOMO). Damage grows from the
// accepted state in every micro iteration too: an unconverged macro or micro
// iterate, or a perturbed tangent evaluation, cannot raise a threshold.
#include <algorithm>

#include "constitutive/interface/constmod.h"
#include "constitutive/laws/laws.h"
#include "core/run/control.h"
#include "core/run/run_clock.h"
#include "core/run/runend.h"
#include "runtime/text.h"
#include "solid3d/multiscale/multiscale.h"

namespace zelk {

namespace {
GaussMacroRecord scratch;  // the micro state under evaluation
}  // namespace

int microRecordIndex(int IELEM, int IGAUS) { return (IELEM - 1) * MICRO_RECORDS_PER_ELEMENT + IGAUS; }

void MICROA(double* SGTOT, double* STRAT, double& ELFLAG, int& N, double* ENERGY) {
  const std::string message = rt::fpad("se alcanza el maxiter en la micro y no converge", 64);
  const int g = microRecordIndex(cmod->IELEM, cmod->IGAUS);
  if (cmod->IGAUS < 1 || cmod->IGAUS > MICRO_RECORDS_PER_ELEMENT || g < 1 ||
      g > static_cast<int>(hom.GAUSSMACRO.size())) {
    ctl->STOP_TEXT = rt::fpad("MULTISCALE POINT WITHOUT A MICRO RECORD (ELEMENT, POINT)", 64);
    RUNEND_V3D(cmod->IELEM, cmod->IGAUS, ctl->STOP_TEXT);
  }
  STARTENDPARDISO_HOMO(1);
  DISPLVERTICALNODES(STRAT);
  scratch.GAUSSMICRO = hom.GAUSSMACRO(g).GAUSSMICRO;
  int flag = 1;
  hom.ITERMICRO = 0;
  const int L = ctl->MITER;
  if (L < 0) RUNEND_V3D(L, 0.0, message);
  double local[6] = {0, 0, 0, 0, 0, 0};
  ctl->IELEM_MICRO = cmod->IELEM;
  ctl->IGAUS_MICRO = cmod->IGAUS;
  for (;;) {
    ++hom.ITERMICRO;
    ctl->ITER_MICRO = hom.ITERMICRO;
    MAKINA("Write_time__CMD");
    MAINSOLVERPARDISO_HOMO(hom.ITERMICRO, "noelast", scratch.GAUSSMICRO);
    HOMOSTRESS(local, "noelast", N, scratch.GAUSSMICRO, ELFLAG, &hom.GAUSSMACRO(g).GAUSSMICRO);
    CONVER_HOMO(flag);
    if (hom.ITERMICRO > L) {
      if (flag == 1) RUNEND_V3D(hom.ITERMICRO, L, message);
      break;
    }
    if (flag != 1) break;
  }
  STARTENDPARDISO_HOMO(0);
  for (int i = 0; i < N; ++i) SGTOT[i] = local[i];
  const float cell = hom.CELLSIZE[0] * hom.CELLSIZE[1] * hom.CELLSIZE[2];
  const double V = cell;
  ENERGY[0] = hom.DAMMICRO / V;
  ENERGY[1] = hom.DISMICRO / V;
  ENERGY[2] = hom.DAMVMICRO / V;
  if (cmod->PERTURB != 0) return;
  std::swap(hom.TRIALMACRO[g - 1].GAUSSMICRO, scratch.GAUSSMICRO);
  hom.TRIALSET[g - 1] = 1;
  for (int j = 1; j <= hom.NPOSTMICRO; ++j)
    if (hom.POSTGAUSSMACRO(j) == g) {
      std::copy(hom.TOTDISPLGDL.data(), hom.TOTDISPLGDL.data() + hom.TOTDISPLGDL.size(),
                hom.POSTTOTDISPLGDL.ptr(1, j));
      break;
    }
}

void COMMIT_HOMO() {
  for (std::size_t g = 0; g < hom.TRIALSET.size(); ++g) {
    if (!hom.TRIALSET[g]) continue;
    std::swap(hom.GAUSSMACRO(static_cast<long>(g) + 1).GAUSSMICRO, hom.TRIALMACRO[g].GAUSSMICRO);
    hom.TRIALMACRO[g].GAUSSMICRO.deallocate();
    hom.TRIALSET[g] = 0;
  }
}

}  // namespace zelk
