// The section point as a composite of component materials (parallel rule
// of mixtures: every component takes the point's strain) and the transfer
// of the generalized strains of an axis point to a point of the section.
#include <array>

#include "beam/input/input_b3d.h"
#include "beam/laws/laws_b3d.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"

namespace zelk {

namespace {
// Carries a section point of the beam from generalised strains to stress. TRANDI_B3D turns the
// strains of the axis point into those of the section point and files them in the record of
// component 0. MODUCO_B3D takes each component in turn through DECOMP_B3D, MODULP_B3D and
// RECOMP_B3D, and the last adds the component's share to the sums and to the history of component
// 0. The steps share lb3: ICOMP and NUMAT select the component, while VB2 and VB3 are buffers
// whose contents must be used before the next read refills them.
constexpr int M = 6;
using Vec = std::array<double, M>;
using Mat = std::array<double, M * M>;

// Without a BASE2 hook the call does nothing and lb3.VB2 keeps what it held. Here task 2 comes
// before VB2 is used and task 1 after it is filled.
void base2(int IGAUS, int comp, int state, int task) {
  if (lb3.BASE2) lb3.BASE2(ctl->IELEM, IGAUS, lb3.IQUAD, comp, state, task);
}
void base3(int IGAUS, int comp, int state, int task) {
  if (lb3.BASE3) lb3.BASE3(ctl->IELEM, IGAUS, lb3.IQUAD, comp, state, task);
}

// The component's data of one section point.
struct Component {
  Mat DMATX{}, DMANX{}, AEMX{}, AEMXI{}, ASMT{}, ASMTI{};
  double TRAN3[9] = {};
  Vec STRSGC{}, STRESC{}, STRAPC{}, STRATC{}, STRANC{}, STRANTC{}, VSTRANC{}, VSTRATC{};
  double SEQPR = 0.0, EBAS2 = 0.0;
};

void unpack(int start, Mat& D) {
  rt::Array<double> A(M, M);
  COMPON_B3D(&wb3->VB4(start + 1), A, 1);
  for (int j = 1; j <= M; ++j)
    for (int i = 1; i <= M; ++i) D[(i - 1) + M * (j - 1)] = A(i, j);
}
// A full matrix of the record, row by row.
void rows(int start, Mat& A) {
  // Word start + (j - 1) * 6 + i is row j, column i, and moves to its column-major place: start +
  // 9 is row 2, column 3, and lands in A[13].
  for (int j = 1; j <= M; ++j)
    for (int i = 1; i <= M; ++i) A[(j - 1) + M * (i - 1)] = wb3->VB4(start + (j - 1) * M + i);
}

void DECOMP_B3D(int IGAUS, Component& c, const double* STRAN, const double* STRAT, const double* VSTRAN,
                const double* VSTRAT) {
  const int n1 = ctl->NSTR1, ns = ctl->NSTRE;
  BASE4_B3D(lb3.ISECC, lb3.IQUAD, lb3.ICOMP, 2);
  unpack(cb3->KVDMATB, c.DMATX);
  unpack(cb3->KVDMANB, c.DMANX);
  const int t = ctl->NTYPE;
  if (t == 1 || t == 2 || t == 30) {
    rows(cb3->KAEMB, c.AEMX);
    rows(cb3->KAEMBI, c.AEMXI);
  }
  rows(cb3->KASMT, c.ASMT);
  rows(cb3->KASMTI, c.ASMTI);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) c.TRAN3[(j - 1) + 3 * (i - 1)] = wb3->VB4(cb3->KROT + 3 * (j - 1) + i);
  c.STRANTC = {};
  for (int i = 0; i < ns; ++i) {
    c.STRESC[i] = 0.0;
    // Elastic stress of the total strain. MODULP_B3D takes off the plastic part and the stored
    // stress, so STRAT must not be reduced here.
    for (int j = 0; j < ns; ++j) c.STRESC[i] += c.DMANX[i + M * j] * STRAT[j];
  }
  base3(IGAUS, lb3.ICOMP, 1, 2);
  for (int i = 0; i < n1; ++i) {
    // Stress is block 0 of VB3 and plastic strain block 2, six words each. RECOMP_B3D writes the
    // blocks in this order, so both must change together.
    c.STRSGC[i] = lb3.VB3[i];
    c.STRAPC[i] = lb3.VB3[2 * M + i];
    c.STRATC[i] = STRAT[i];
    c.STRANC[i] = STRAN[i];
    c.VSTRATC[i] = VSTRAT[i];
    c.VSTRANC[i] = VSTRAN[i];
  }
  c.SEQPR = c.EBAS2 = 0.0;
}

struct Sums {
  Vec SMSTR{}, SMSTP{};
  double SUMSEQ = 0.0, SUMEB2 = 0.0, PRODW = 1.0;
};

void RECOMP_B3D(int IGAUS, Component& c, Sums& s) {
  const int n1 = ctl->NSTR1;
  // MODULP_B3D leaves stresses and strains in the component's space. They must return to the
  // section's axes before they are summed with those of other components.
  PROVEC_B3D(c.ASMTI.data(), c.STRESC.data(), 1, n1);
  PROVEC_B3D(c.ASMTI.data(), c.STRSGC.data(), 1, n1);
  for (Vec* v : {&c.STRAPC, &c.STRATC, &c.STRANC, &c.VSTRATC, &c.VSTRANC})
    PROVEC_B3D(c.AEMXI.data(), v->data(), 1, n1);
  const double p = mdl.PROPS(lb3.NUMAT, 35);
  base2(IGAUS, 0, 2, 2);
  // A copy, because the next read overwrites lb3.VB2 with the component's own record.
  const auto AUXHI = lb3.VB2;
  base2(IGAUS, lb3.ICOMP, 2, 2);
  for (int w = 0; w < kLawRecord; ++w) {
    if (w == 8) {
      // Word 8 is the tangent flag, so it is multiplied and not averaged: flags 1, 0, 1 give 1, 0,
      // 0, and one component with flag 0 clears it for the whole point.
      lb3.VB2[w] *= s.PRODW;
      s.PRODW = lb3.VB2[w];
    } else {
      lb3.VB2[w] = lb3.VB2[w] * p + AUXHI[w];
    }
  }
  base2(IGAUS, 0, 2, 1);
  for (int i = 0; i < n1; ++i) {
    s.SMSTR[i] += p * c.STRSGC[i];
    double x = 0.0;
    // Plastic strains are summed as stresses, weighted by stiffness, and MODUCO_B3D turns the sum
    // back with AUXI. With shares of 0.5, stiffnesses 100 and 300 and plastic strains 0.004 and 0,
    // the sum is 0.2; an AUXI of 1/200 gives 0.001.
    for (int j = 0; j < n1; ++j) x += c.DMANX[i + M * j] * c.STRAPC[j];
    s.SMSTP[i] += p * x;
  }
  s.SUMSEQ += p * c.SEQPR;
  s.SUMEB2 += p * c.EBAS2;
  const Vec* parts[6] = {&c.STRSGC, &c.STRATC, &c.STRAPC, &c.STRESC, &c.STRANC, &c.VSTRATC};
  for (int k = 0; k < 6; ++k)
    for (int i = 0; i < n1; ++i) lb3.VB3[k * M + i] = (*parts[k])[i];
  base3(IGAUS, lb3.ICOMP, 2, 1);
}
}  // namespace

void MODUCO_B3D(int IGAUS, double* STRSG, double* STRAP, const double* STRAT, const double* STRAN,
                double& SEQPRM, double& EBAS2M, double& POISC, const double* AUXI, double DVOLU,
                const double* VSTRAT, const double* VSTRAN, const double* FDEF, double ETASP, double EXISP) {
  const int n1 = ctl->NSTR1;
  Vec STRAPM{};
  lb3.VB2 = {};
  // Clears the history of component 0, to which each RECOMP_B3D call adds; without it the sums
  // would start from old values.
  base2(IGAUS, 0, 2, 1);
  Sums s;
  for (int k = 1; k <= lb3.NCOMP; ++k) {
    lb3.ICOMP = k;
    lb3.NUMAT = mdl.LCPRO(ctl->IMATC, 1, k);
    POISC = mdl.PROPS(lb3.NUMAT, 2);
    Component c;
    DECOMP_B3D(IGAUS, c, STRAN, STRAT, VSTRAN, VSTRAT);
    double IFLAG = 0.0;
    MODULP_B3D(IGAUS, c.STRSGC.data(), c.STRESC.data(), c.STRAPC.data(), c.STRANTC.data(), c.DMATX.data(),
               DVOLU, c.SEQPR, c.EBAS2, c.STRATC.data(), c.STRANC.data(), c.AEMX.data(), c.ASMT.data(),
               c.DMANX.data(), c.TRAN3, c.ASMTI.data(), c.VSTRANC.data(), c.VSTRATC.data(), FDEF,
               STRAPM.data(), IFLAG, ETASP, EXISP);
    RECOMP_B3D(IGAUS, c, s);
  }
  for (int i = 0; i < n1; ++i) {
    STRSG[i] = s.SMSTR[i];
    STRAP[i] = 0.0;
    for (int j = 0; j < n1; ++j) STRAP[i] += AUXI[i + M * j] * s.SMSTP[j];
  }
  SEQPRM = s.SUMSEQ;
  EBAS2M = s.SUMEB2;
}

void TRANDI_B3D(int IGAUS, double* STRSA, const double* STREA, double* STRAA, double CONTY, double CONTZ,
                double* STRAL, const double* STRAT, double* STRAD, const double* STRAN, const double* VSTRAN,
                const double* VSTRAT, double* VSTRAL, double* VSTRAD, double YSECP, double ZSECP,
                double& SHEFY, double& SHEFZ) {
  const int n1 = ctl->NSTR1;
  base3(IGAUS, 0, 1, 2);
  for (int i = 0; i < n1; ++i) {
    STRSA[i] = lb3.VB3[i];
    STRAA[i] = lb3.VB3[2 * M + i];
  }
  const int t = ctl->NTYPE;
  if (t == 1) {
    // SHEFY and SHEFZ are references, so the caller sees the scaled factors, and a second call
    // with the same variables would scale them again.
    SHEFY *= mb3.GAMAY(lb3.ISECC);
    SHEFZ *= mb3.GAMAZ(lb3.ISECC);
  }
  double* outs[4] = {STRAL, STRAD, VSTRAL, VSTRAD};
  const double* ins[4] = {STRAT, STRAN, VSTRAT, VSTRAN};
  for (int k = 0; k < 4; ++k) {
    double* X = outs[k];
    const double* G = ins[k];
    if (t == 1) {
      // Row 3 is minus the curvature about z, hence the plus sign on y. Axial 0.001, G[2] = 0.02
      // and y = 0.05 give 0.002.
      const double e = G[0] + G[2] * YSECP + G[1] * ZSECP;
      X[0] = e;
      X[1] = -CONTY * e;
      // Twist adds -z times G[3] to the y shear and +y times G[3] to the z shear.
      X[2] = (G[4] - G[3] * ZSECP) * SHEFY;
      X[3] = -CONTZ * e;
      X[4] = (G[5] + G[3] * YSECP) * SHEFZ;
      X[5] = 0.0;
    } else if (t == 2) {
      X[0] = G[0];
      X[1] = -CONTY * G[0];
      X[2] = 0.0;
      X[3] = -CONTZ * G[0];
      X[4] = X[5] = 0.0;
    } else if (t == 30) {
      X[0] = G[0];
      for (int i = 1; i < 6; ++i) X[i] = 0.0;
    }
  }
  const double* parts[6] = {STRSA, STRAL, STRAA, STREA, STRAD, VSTRAL};
  for (int k = 0; k < 6; ++k)
    for (int i = 0; i < n1; ++i) lb3.VB3[k * M + i] = parts[k][i];
  base3(IGAUS, 0, 2, 1);
}

}  // namespace zelk
