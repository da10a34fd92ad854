// The two halves wrapped around the law of one component: into material
// axes with the component's matrices and start-of-increment state, and
// back to layer axes with the new state stored in block 2 of its records.
#include <algorithm>

#include "constitutive/elastic/small_products.h"
#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constitutive.h"
#include "constitutive/interface/constmod.h"

namespace zelk {

namespace {

// The mapping tensors of the record: the stress ones diagonal, the strain
// ones stored by rows. NF > 0 fixes the order at compile time.
template <int NF>
void mappingTensors(const double* VB4, double* ASMT, double* ASMTI, double* AEMX, double* AEMXI, int NR) {
  const int N = NF > 0 ? NF : NR;
  const auto& L = cmod->LAYOUT;
  const double *s = VB4 + L[29], *si = VB4 + L[32], *e = VB4 + L[25], *ei = VB4 + L[33];
  for (int k = 0; k < N * N; ++k) ASMT[k] = ASMTI[k] = 0.0;
  for (int i = 0; i < N; ++i) {
    ASMT[i + i * N] = s[i];
    ASMTI[i + i * N] = si[i];
  }
  for (int k = 0; k < N; ++k)
    for (int i = 0; i < N; ++i) {
      // The record runs along rows and the working matrices along columns. With N = 6, i = 1 and k
      // = 2, record entry 8 goes to AEMX[13].
      AEMX[i + k * N] = e[i * N + k];
      AEMXI[i + k * N] = ei[i * N + k];
    }
}

}  // namespace

// Prepares the input of the law for the material in cmod->NUMAT, which the caller sets first. The
// layer-axes strains are copied before being rotated, so the caller's vectors stay unchanged. The
// stored stress and plastic strain need no rotation, because RECOMP saves them in material axes.
void DECOMP(double* DMATX, double* DMANX, double* STRSGC, double* STRES, double* STRATC, double* STRANC,
            double* STRAPC, const double* STRAT, const double* STRAN, double* VSTRATC, double* VSTRANC,
            const double* VSTRAT, const double* VSTRAN, double* STRANTC, double& EQSTR, double* AEMX,
            double* AEMXI, double* ASMT, double* ASMTI, const double* F, const double* VB1, const double* VB2,
            const double* VB4, int N, double T) {
  const ConstMod& c = *cmod;
  const auto& L = c.LAYOUT;
  // Unpacking only reads the record.
  COMPON(const_cast<double*>(VB4), DMATX, 21, 0, 1, 6);
  COMPON(const_cast<double*>(VB4 + L[27]), DMANX, 36, 1, 1, 6);
  if (N == 6)
    mappingTensors<6>(VB4, ASMT, ASMTI, AEMX, AEMXI, 6);
  else
    mappingTensors<0>(VB4, ASMT, ASMTI, AEMX, AEMXI, N);
  for (int i = 0; i < N; ++i) {
    STRATC[i] = STRAT[i];
    STRANC[i] = STRAN[i];
    VSTRATC[i] = VSTRAT[i];
    VSTRANC[i] = VSTRAN[i];
    STRANTC[i] = 0.0;
  }
  const int m = c.NUMAT;
  const double T0 = c.MATPROPS(64, m);
  // Only the direct components xx, yy and zz (index 3) expand; the shears keep the zero set above.
  // With T - T0 = 50 and a coefficient of 1e-5 the strain is 5e-4. It is formed in material axes
  // already, so the rotation below leaves it out.
  if (offReference(T, T0)) {
    STRANTC[0] = (T - T0) * c.MATPROPS(61, m);
    STRANTC[1] = (T - T0) * c.MATPROPS(62, m);
    STRANTC[3] = (T - T0) * c.MATPROPS(63, m);
  }
  const double* ang = &c.MATAEULER(1, m);
  if (hasAngles(ang)) {
    ROTV(STRATC, ang, N, 1, 1);
    ROTV(STRANC, ang, N, 1, 1);
    ROTV(VSTRATC, ang, N, 1, 1);
    ROTV(VSTRANC, ang, N, 1, 1);
  }
  const int kind = c.NTYPEL;
  // Here DMANX acts on the pushed-forward strain. Strain and stress are then pulled back, since
  // MODUCO maps them first and pushes them forward itself afterwards.
  if (c.LARGE != 0 && c.NLARG == 2 && kind >= 3 && kind <= 6) {
    PFB_STR(STRATC, F, 3);
    CALTEN(DMANX, STRES, STRATC, N);
    PFB_STR(STRATC, F, 4);
    PFB_STR(STRES, F, 2);
  } else {
    CALTEN(DMANX, STRES, STRATC, N);
  }
  for (int i = 0; i < N; ++i) {
    STRSGC[i] = VB1[i];
    STRAPC[i] = VB1[L[2] + i];
  }
  // L[5] is a 1-based position, hence the -1, whereas L[1], L[2] and L[6] serve as 0-based
  // offsets.
  EQSTR = VB1[L[5] - 1];
  std::copy_n(VB2, c.LREC2L(), cmod->INTVAR.ptr(1));
}

// Saves the state before any rotation, which keeps the record in the material axes that DECOMP
// expects. Only then are stress, plastic strain and plastic stress turned to layer axes for the
// caller.
void RECOMP(const double* DMANX, double* STRSGC, double* STRPLC, double* STRAPC, const double* STRATC,
            const double* VSTRATC, double EQSTR, double* VB1B2, double* VB2B2, int N) {
  const ConstMod& c = *cmod;
  const auto& L = c.LAYOUT;
  for (int i = 0; i < N; ++i) {
    VB1B2[i] = STRSGC[i];
    VB1B2[L[1] + i] = STRATC[i];
    VB1B2[L[2] + i] = STRAPC[i];
    VB1B2[L[6] + i] = VSTRATC[i];
  }
  VB1B2[L[5] - 1] = EQSTR;
  std::copy_n(cmod->INTVAR.ptr(1), c.LREC2L(), VB2B2);
  // Has to precede the rotation of STRAPC, as DMANX is in material axes.
  smallMatVec(DMANX, STRAPC, STRPLC, N);
  const double* ang = &c.MATAEULER(1, c.NUMAT);
  if (hasAngles(ang)) {
    ROTV(STRAPC, ang, N, 2, 1);
    ROTV(STRPLC, ang, N, 2, 2);
    ROTV(STRSGC, ang, N, 2, 2);
  }
}

void CALTEN(const double* D, double* S, const double* E, int N) {
  if (N <= 0) return;
  smallMatVec(D, E, S, N);
}

// Reads the tangent block by rows, as MODULP writes it. As a side effect cmod->NUMAT becomes the
// material of component K.
void OBCTAN(double* CMAT, int K, int N, const double* VB2) {
  ConstMod& c = *cmod;
  const int P = c.LREC2();
  for (int J = 0; J < N; ++J)
    for (int I = 0; I < N; ++I) CMAT[J + I * N] = VB2[P + J * N + I];
  c.NUMAT = c.IDMATS(K, c.ILAY);
  const double* ang = &c.MATAEULER(1, c.NUMAT);
  if (hasAngles(ang)) ROTM(CMAT, ang, N, 2);
}

}  // namespace zelk
