// Initial elastic records of all materials and composites in the tangent
// database, built before the first constitutive evaluation of a run.
#include "constitutive/elastic/elastic.h"
#include "constitutive/elastic/tensor_utils.h"
#include "constitutive/interface/constmod.h"
#include "constitutive/mixing/managers.h"
#include "core/run/control.h"
#include "core/run/runend.h"
#include "runtime/text.h"

namespace zelk {

// Builds the elastic record of each simple material and then of each composite. CALCIN clears the
// database and fills the columns of the simple materials first, because the mixing rules read
// those columns and the material angles back. For a composite it gets stiffness, viscous matrix
// and density layer by layer, turns the matrices by the layer angles and sums them with the layer
// weights. MODCO is the rule for components that share the same strain: it adds their rotated
// stiffnesses by volume fraction.
void MODCO(const rt::Array<double>& PROPS, const rt::Array<int>& NUCOMF, const rt::Array<int>& NTINT,
           const rt::Array<int>& LCPRO, const rt::Array<double>& PARTV, const rt::Array<double>& MAEULER,
           const rt::Array<double>& BAS4_V3D, int IC, int L, int NMATS, int NMATC, int MLAYR, double* D,
           double* V, double& DENS) {
  for (int i = 0; i < 36; ++i) D[i] = V[i] = 0.0;
  DENS = 0.0;
  // A count of zero is accepted and leaves the matrices and the density at zero.
  const int NC = NUCOMF(IC, L);
  if (NC < 0 || NC > NMATS) ENDSERROR(" >>> COMPONENT COUNT OF A COMPOSITE LAYER OUT OF RANGE", NC, NMATS);
  for (int k = 1; k <= NC; ++k) {
    const int K = LCPRO(IC, L, k);
    if (K < 1 || K > NMATS) ENDSERROR(" >>> COMPONENT MATERIAL OF A COMPOSITE LAYER OUT OF RANGE", K, NMATS);
    const double f = PARTV(IC, L, k);
    // Only components with NTINT 7 add to V: a fraction of 0.5 with slot 50 at 0.2 adds 0.1 CK.
    const double eta = (NTINT(K) == 7) ? PROPS(K, 50) : 0.0;
    double CK[36];
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) CK[i + j * 6] = BAS4_V3D(58 + i * 6 + j, K);
    const double b[3] = {MAEULER(1, K), MAEULER(2, K), MAEULER(3, K)};
    // The stored stiffness is in the material's own axes, so it must be turned back before
    // components with different angles can be added.
    if (hasAngles(b)) ROTM(CK, b, 6, 2);
    for (int i = 0; i < 36; ++i) {
      D[i] += f * CK[i];
      V[i] += f * eta * CK[i];
    }
    DENS += f * PROPS(K, 4);
  }
}

void CALCIN(rt::Array<double>& PROPS, const rt::Array<int>& NULAY, const rt::Array<double>& PVLAY,
            const rt::Array<std::string>& TYLAY, const rt::Array<double>& LAEULER,
            const rt::Array<int>& NUCOMF, const rt::Array<int>& NTINT, const rt::Array<int>& LCPRO,
            const rt::Array<double>& PARTV, const rt::Array<int>& SPDFLAG, const rt::Array<double>& NTDATA,
            int NMATS, int IMICRO, int NMATC, int MLAYR, double T, const rt::Array<double>& XTEMPE,
            const rt::Array<double>& YDATAE, const rt::Array<double>& XTEMPV, const rt::Array<double>& YDATAV,
            rt::Array<double>& DENSV, rt::Array<double>& MAEULER, rt::Array<double>& BAS4_V3D,
            rt::Array<int>& FLAGANI, int N) {
  BAS4_V3D.fill(0.0);
  double PROPR[100];
  double VB4[LREC4_3D];
  // Each material owns 20 consecutive table entries, so the third one starts at offset 40.
  auto column = [](const rt::Array<double>& a, int m) {
    return a.data() + static_cast<std::size_t>(m - 1) * 20;
  };
  for (int m = 1; m <= NMATS; ++m) {
    for (int k = 1; k <= 100; ++k) PROPR[k - 1] = PROPS(m, k);
    for (double& v : VB4) v = 0.0;
    // The last IMICRO materials are homogenised: with NMATS 5 and IMICRO 2, materials 1 to 3 go
    // through MODPS, 4 and 5 through the other branch.
    if (m <= NMATS - IMICRO) {
      MODPS(PROPR, NTINT(m), T, column(XTEMPE, m), column(YDATAE, m), column(XTEMPV, m), column(YDATAV, m),
            MAEULER.ptr(1, m), VB4, FLAGANI.ptr(1, m), N);
    } else {
      if (!homogenisedElastic) {
        ctl->STOP_TEXT = rt::fpad("MULTISCALE MATERIAL WITHOUT A MICRO CELL (MATERIAL)", 64);
        RUNEND_V3D(m, 0.0, ctl->STOP_TEXT);
      }
      homogenisedElastic(PROPR, NTINT(m), T, column(XTEMPE, m), column(YDATAE, m), column(XTEMPV, m),
                         column(YDATAV, m), MAEULER.ptr(1, m), VB4, FLAGANI.ptr(1, m), N);
      // Copied back so that slots changed during homogenisation reach the mixing below, where
      // MODCO reads the density from slot 4 of PROPS.
      for (int k = 1; k <= 100; ++k) PROPS(m, k) = PROPR[k - 1];
    }
    for (int i = 1; i <= LREC4_3D; ++i) BAS4_V3D(i, m) = VB4[i - 1];
  }
  // Without composites DENSV is left untouched.
  if (NMATC <= 0) return;
  for (int c = 1; c <= NMATC; ++c) DENSV(c) = 0.0;
  for (int c = 1; c <= NMATC; ++c) {
    double S[36] = {}, W[36] = {}, rho = 0.0;
    for (double& v : VB4) v = 0.0;
    for (int l = 1; l <= NULAY(c); ++l) {
      const double v = PVLAY(c, l);
      double D[36], Vl[36], rl = 0.0;
      const std::string& rule = TYLAY(c, l);
      if (rt::feq(rule, "P")) {
        MODCO(PROPS, NUCOMF, NTINT, LCPRO, PARTV, MAEULER, BAS4_V3D, c, l, NMATS, NMATC, MLAYR, D, Vl, rl);
      } else if (rt::feq(rule, "SP")) {
        CLAY_SP(PROPS, NTINT, LCPRO, PARTV, SPDFLAG, MAEULER, c, l, NMATS, NMATC, MLAYR, BAS4_V3D, D, Vl, rl);
      } else if (rt::feq(rule, "NT")) {
        CLAY_NT(PROPS, NTINT, LCPRO, PARTV, MAEULER, &NTDATA(1, l, c), c, l, NMATS, NMATC, MLAYR, BAS4_V3D, D,
                Vl, rl);
      } else {
        // A layer with no rule has no stiffness to give: refuse it rather than drop it.
        ENDSERROR(" >>> UNKNOWN MIXING RULE OF A COMPOSITE LAYER (COMPOSITE, LAYER)", c, l);
      }
      const double a[3] = {LAEULER(c, l, 1), LAEULER(c, l, 2), LAEULER(c, l, 3)};
      // This second rotation follows the one by material angles inside the mixing rule, so it acts
      // on the layer as a whole.
      if (hasAngles(a)) {
        ROTM(D, a, N, 2);
        ROTM(Vl, a, N, 2);
      }
      // Layers with weights 0.25 and 0.75 and leading stiffness terms 100 and 20 give 25 + 15 =
      // 40.
      for (int i = 0; i < 36; ++i) {
        S[i] += v * D[i];
        W[i] += v * Vl[i];
      }
      rho += v * rl;
    }
    double C[36], CI[36] = {};
    for (int i = 0; i < 36; ++i) C[i] = S[i];
    INVMTX(6, C, CI);
    DENSV(c) = rho;
    // The offsets of stiffness and inverse match those MODPS uses. The isotropic and mapping
    // blocks stay zero for a composite, and the viscous matrix goes in from 177.
    COMPON(VB4 + 57, C, 36, 1, 2, 6);
    COMPON(VB4 + 99, CI, 36, 1, 2, 6);
    COMPON(VB4 + 177, W, 36, 1, 2, 6);
    // Composite records follow the simple ones: with NMATS 5, composite 2 takes column 7.
    for (int i = 1; i <= LREC4_3D; ++i) BAS4_V3D(i, NMATS + c) = VB4[i - 1];
  }
}

}  // namespace zelk
