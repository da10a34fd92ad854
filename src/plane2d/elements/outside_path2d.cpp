// Plane routines that no analysis path calls: the crack report with its
// rotation matrices, node angles of a line, a cubic segment, a component's
// thermal strain and whole-mesh forms of the matrix step.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/analysis/displacement_update.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/run_clock.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/elements/elements2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/state2d.h"
#include "runtime/channels.h"
#include "runtime/format.h"

namespace zelk {

void TRANSF_V2D(double THETA, double* TS, double* TE, double* TEI) {
  const double c = std::cos(THETA), s = std::sin(THETA);
  auto put = [](double* A, const double(&r)[9]) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) A[i + 4 * j] = r[3 * i + j];
  };
  put(TS, {c * c, s * s, -2 * c * s, s * s, c * c, 2 * c * s, c * s, -c * s, c * c - s * s});
  put(TE, {c * c, s * s, -c * s, s * s, c * c, c * s, 2 * c * s, -2 * c * s, c * c - s * s});
  put(TEI, {c * c, s * s, c * s, s * s, c * c, -c * s, -2 * c * s, 2 * c * s, c * c - s * s});
}

namespace {

// A point of the crack report: cracked when entry 13 or a crack flag (15,
// 16) of its converged record is set.
bool cracked() { return db2d.VB1_V2D(13) != 0.0 || db2d.VB1_V2D(15) != 0.0 || db2d.VB1_V2D(16) != 0.0; }

template <class F>
void forPoints2D(F f) {
  for (int i = 1; i <= ctl->NGAUX; ++i)
    for (int j = 1; j <= ctl->NGAUY; ++j) f(i, j);
}

// Fetches element e; true when one of its points is cracked.
bool elementCracked(int e) {
  BASE5O_V2D(e);
  bool any = false;
  forPoints2D([&](int i, int j) {
    BASE1_V2D(e, i, j, 0, 1, 2);
    any = any || cracked();
  });
  return any;
}

}  // namespace

void FISURA_V2D() {
  const bool write = mdl.NOUTP.allocated() && mdl.NOUTP(2) > 3;
  int count = 0;
  for (int e = 1; e <= ctl->NELEM; ++e)
    if (elementCracked(e)) ++count;
  if (write) {
    rt::writeRecord(2, "   RESULTADOS DE  FISURACION ");
    rt::writeRecord(2, "- Nro. de elementos     fisurados:" + rt::fmtI(count, 6));
    if (count != 0)
      rt::writeRecord(2,
                      "  P.G      Angulo        Lado      E.FRAC   Ep.Fi-1.L   Ep.Fi-2.L   Ep.Fi-3.L"
                      "   Sg.Fi-1.L   Sg.Fi-2.L   Sg.Fi-3.L    d-Fisu.1    d-Fisu.2");
  }
  const double halfPi = 1.5707963705062866, degree = 0.01745329238474369;
  for (int e = 1; e <= ctl->NELEM; ++e) {
    if (!elementCracked(e)) continue;
    const bool lines = write && ctl->NTYPE < 6;
    if (lines) rt::writeRecord(2, " ELEMENTO: " + rt::fmtI(e, 5));
    int k = 0;
    forPoints2D([&](int i, int j) {
      ++k;
      BASE1_V2D(e, i, j, 0, 1, 2);
      double v[11] = {};  // angle, length, energy, 3 strains, 3 stresses, 2 openings
      int flag[2] = {0, 0};
      if (cracked()) {
        double S[4], P[4];
        for (int c = 0; c < 4; ++c) S[c] = db2d.VB1_V2D(1 + c), P[c] = db2d.VB1_V2D(9 + c);
        double p1 = 0.0, p2 = 0.0, phi = 0.0;
        // Strains carry the engineering shear: their principal axes are
        // those of the tensor shear, and the crack axes turn them with the
        // strain rotation (the stresses with the stress rotation).
        // TRANSF_V2D(t) gives the components in axes turned by -t: t =
        // pi/2 - phi turns them along the crack and across it.
        PRINSI_V2D(P[0], P[1], P[2] / 2, p1, p2, phi);
        double TS[16] = {}, TE[16] = {}, TEI[16] = {};
        TRANSF_V2D(halfPi - phi, TS, TE, TEI);
        double len = c2d.VOLEL;
        if (ctl->NTYPE > 2) len = m2d.VAREL(1) != 0.0 ? m2d.VAREL(1) : std::sqrt(c2d.VOLEL * ctl->DETF);
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c) {
            v[3 + r] += TE[r + 4 * c] * P[c];
            v[6 + r] += TS[r + 4 * c] * S[c];
          }
        for (int o = 0; o < 2; ++o) {
          const double w = v[3 + o] * len, stored = db2d.VB1_V2D(15 + o);
          flag[o] = w < 0.0 ? (stored != 0.0 ? 2 : 0) : 1;
          v[9 + o] = std::max(w, 0.0);
          db2d.VB1_V2D(15 + o) = flag[o];
        }
        BASE1_V2D(e, i, j, 0, 1, 1);
        v[0] = phi / degree + 90.0;
        v[1] = len;
        for (int c = 0; c < 3; ++c) v[2] += S[c] * P[c];
      }
      if (!lines) return;
      std::string l = rt::fmtI(k, 5);
      for (double x : v) l += rt::fmtE(x, 12, 4);
      for (int o : flag) l += "  C.Fi:" + rt::fmtI(o, 2);
      rt::writeRecord(2, l);
    });
  }
  // The passes run whatever type was in hand: the report is the plane
  // types' own. The energy line keeps to the mechanical types.
  if (ctl->NTYPE <= 5)
    rt::writeRecord(2, "********  ENERGIA TOTAL DISIPADA -SOLIDO- : " + rt::fmtE(c2d.DISIPT, 14, 6));
  rt::writeRecord(2, " " + std::string(78, '-'));
}

void ANGUINI_V2D() {
  const double pi = std::acos(-1.0);
  const int n = ctl->NNODE;
  for (int i = 1; i <= n; ++i) {
    const double s = n == 2 ? (i == 1 ? -1.0 : 1.0) : i - 2.0;
    double dn[3];
    if (n == 2) {
      dn[0] = -0.5;
      dn[1] = 0.5;
    } else {
      dn[0] = s - 0.5;
      dn[1] = -2 * s;
      dn[2] = s + 0.5;
    }
    double t1 = 0.0, t2 = 0.0;
    for (int j = 1; j <= n; ++j) {
      t1 += dn[j - 1] * elm->ELCOD(1, j);
      t2 += dn[j - 1] * elm->ELCOD(2, j);
    }
    const double len = std::sqrt(t1 * t1 + t2 * t2), co = t1 / len, si = t2 / len;
    const double a = std::atan2(std::abs(t2), std::abs(t1));
    double angle = 0.0;
    if (si >= 0 && co >= 0) angle = a;
    if (si > 0 && co < 0) angle = pi - a;
    if (si <= 0 && co <= 0) angle = pi + a;
    if (si < 0 && co >= 0) angle = 2 * pi - a;
    elm->ANGUI(i) = angle;
  }
}

double YVAL(double X, const double* COEF, int I, double X0) {
  const double d = X - X0;
  const double* c = COEF + 4 * (I - 1);
  return c[0] + c[1] * d + c[2] * d * d + c[3] * d * d * d;
}

void DEFOAL_V2D(const double* F, double* STRANT) {
  // The component's own expansion, not scaled by its share of the composite
  // (as DEFOAL_V3D, which the component set-up calls).
  const int m = ctl->IMAT;
  STRANT[0] = mdl.PROPS(m, 61);
  STRANT[1] = mdl.PROPS(m, 62);
  STRANT[3] = mdl.PROPS(m, 63);
  // Under small strains F holds the displacement gradient, not a mapping:
  // the two configurations coincide and nothing is pushed.
  if (ctl->LARGE != 0) PFB_STR_V2D(STRANT, F, 3);
  double T = 0.0;
  GAUSSPVAR_V2D(T);
  for (int k = 0; k < ctl->MSTRE; ++k) STRANT[k] *= T - mdl.PROPS(m, 64);
}

void MASMAT1_V2D() {
  law2d.KGASP = 0;
  for (int e = 1; e <= ctl->NELEM; ++e) MASMAT_V2D(e);
}

void RIGI1_V2D() {
  law2d.KGASP = 0;
  for (int e = 1; e <= ctl->NELEM; ++e) {
    double t1 = 0.0, t2 = 0.0;
    TIMUSE(t1);
    RIGI_V2D(e, 1);
    TIMUSE(t2);
    CPUTIM(t1, t2);
    BASE5I_V2D(e);
  }
}

void DAMPM1_V2D() {
  for (ctl->IELEM = 1; ctl->IELEM <= ctl->NELEM; ++ctl->IELEM) DAMPM_V2D();
}

void EQSTIF1_V2D() { addEffectiveTermsPerElementNumber(); }

void CALMAT1_V2D() {
  if (ctl->IREAS != 1) return;
  RIGI1_V2D();
  if (ctl->IDINA == 0) return;
  if (ctl->ISTAGE == 1 && ctl->IINCS == 1 && ctl->IITER == 1) DAMPM1_V2D();
  if (ctl->IDINA == 1) EQSTIF1_V2D();
}

}  // namespace zelk
