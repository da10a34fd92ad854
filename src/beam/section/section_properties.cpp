// Section properties: mechanical centres, Jourawski statical moments and
// widths, shear correction factors, composite properties and the density
// matrices.
#include <cmath>
#include <string>

#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "beam/section/section_b3d.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/format.h"

namespace zelk {

namespace {

// The current patch's composite becomes the current composite.
void takePatch(int s, int j) {
  ctl->IMATC = mb3.NTPMAT(s, j);
  cb3->NCOMC = mdl.NUCOM(ctl->IMATC);
}

double patchYoung(int s, int j) {
  takePatch(s, j);
  double E = 0.0;
  PROCOM_B3D(E, 1);
  return E;
}

// Corner (Y, Z) pair as the Jourawski pieces hold them.
struct P2 {
  double y, z;
};

// Statical moment (about the mechanical centre) and cut width of the part of
// patch `c` beyond the cut, for the cut along `axis` (0: Y = at, 1: Z = at).
void beyondCut(const P2 c[4], int axis, double at, double& sm, double& width) {
  int n = 0, f = 0, flag2 = 0, flag3 = 0;
  for (int l = 1; l <= 4; ++l) {
    const double off = axis == 0 ? (c[l - 1].y - mb3.CGY(cb3->LSECC)) - (at - mb3.CGY(cb3->LSECC))
                                 : (c[l - 1].z - mb3.CGZ(cb3->LSECC)) - (at - mb3.CGZ(cb3->LSECC));
    if (off >= 0.0) {
      ++n;
      if (n == 1) f = l;
      if (n == 2) flag2 = l == f + 1 ? 1 : 0;
      if (n == 3) flag3 = l == f + 2 ? 1 : 0;
    }
  }
  // Crossing of edge a-b (a beyond, b not) with the cut.
  auto cross = [&](int a, int b) {
    const P2& A = c[a - 1];
    const P2& B = c[b - 1];
    if (axis == 0) return P2{at, A.z - (A.y - at) * (A.z - B.z) / (A.y - B.y)};
    return P2{A.y - (A.z - at) * (A.y - B.y) / (A.z - B.z), at};
  };
  double smy = 0.0, smz = 0.0, base[2] = {0.0, 0.0};
  auto put = [](double e[][2], int i, const P2& p) {
    e[i][0] = p.y;
    e[i][1] = p.z;
  };
  int q1 = f, q2 = 0, q3 = 0, q4 = 0;
  if (n >= 1 && n <= 3) GEONODO(q1, q2, q3, q4, n, flag2, flag3);
  if (n == 1) {
    double t[3][2];
    put(t, 0, cross(q1, q2));
    put(t, 1, cross(q1, q3));
    put(t, 2, c[q1 - 1]);
    GEOMESTT(smy, smz, 1, t, base);
  } else if (n == 2) {
    double t[4][2];
    put(t, 0, c[q1 - 1]);
    put(t, 1, c[q2 - 1]);
    put(t, 2, cross(q2, q3));
    put(t, 3, cross(q1, q4));
    GEOMEST(smy, smz, 1, t, base);
  } else if (n == 3) {
    double t[3][2], u[4][2], b2[2];
    put(t, 0, c[q3 - 1]);
    put(t, 1, c[q1 - 1]);
    put(t, 2, c[q2 - 1]);
    double smy1 = 0.0, smz1 = 0.0;
    GEOMESTT(smy1, smz1, 2, t, b2);
    put(u, 0, c[q1 - 1]);
    put(u, 1, c[q3 - 1]);
    put(u, 2, cross(q3, q4));
    put(u, 3, cross(q1, q4));
    GEOMEST(smy, smz, 1, u, base);
    smy += smy1;
    smz += smz1;
  } else if (n == 4) {
    double t[4][2];
    for (int l = 0; l < 4; ++l) put(t, l, c[l]);
    GEOMEST(smy, smz, 2, t, base);
  }
  sm = axis == 0 ? smy : smz;
  width = axis == 0 ? base[1] : base[0];
}

}  // namespace

void PROCOM_B3D(double& VALUE, int IPROP) {
  VALUE = 0.0;
  for (int k = 1; k <= cb3->NCOMC; ++k) {
    const int m = mdl.LCPRO(ctl->IMATC, 1, k);
    if (IPROP == 33 && mdl.NTINT(m) < 3) continue;
    VALUE = VALUE + mdl.PROPS(m, IPROP) * mdl.PROPS(m, 35);
  }
}

int negativeSectionDensityMaterial(int s) {
  // A section given by its mass matrix alone has no patches to name.
  if (s < 1 || s > cb3->NSECC || !mb3.NTRAP.allocated() || !mb3.NTPMAT.allocated() || !mdl.NUCOM.allocated())
    return 0;
  for (int j = 1; j <= mb3.NTRAP(s); ++j) {
    const int c = mb3.NTPMAT(s, j);
    if (c < 1 || c > ctl->NMATC) continue;
    for (int k = 1; k <= mdl.NUCOM(c); ++k)
      if (const int m = mdl.LCPRO(c, 1, k); mdl.PROPS(m, 4) < 0.0) return m;
  }
  return 0;
}

void GEOCGME() {
  rt::write(11,
            "(/,95('-'),/,/,20X,'COORDENADAS DEL CENTRO DE GRAVEDAD MECANICO :',/,/,20X,'SECCION',10X,"
            "'CG. Y',10X,'CG. Z',/,20X,38('='))");
  for (cb3->LSECC = 1; cb3->LSECC <= cb3->NSECC; ++cb3->LSECC) {
    const int s = cb3->LSECC;
    double S = 0.0, SY = 0.0, SZ = 0.0;
    for (cb3->JTRAP = 1; cb3->JTRAP <= mb3.NTRAP(s); ++cb3->JTRAP) {
      const int j = cb3->JTRAP;
      takePatch(s, j);
      mb3.AREA(s, j) = 0.0;
      GEOAREA();
      for (int k = 1; k <= cb3->NCOMC; ++k) {
        const int m = mdl.LCPRO(ctl->IMATC, 1, k);
        cb3->YOUNG = mdl.PROPS(m, 1);
        const double w = (cb3->YOUNG * mdl.PROPS(m, 35)) * mb3.AREA(s, j);
        S += w;
        SY += w * mb3.YCG(s, j);
        SZ += w * mb3.ZCG(s, j);
      }
    }
    // A section that weighs nothing has no centre: it is taken at the origin.
    mb3.CGY(s) = S != 0.0 ? SY / S : 0.0;
    mb3.CGZ(s) = S != 0.0 ? SZ / S : 0.0;
    rt::write(11, "(21X,I5,4X,F12.6,4X,F12.6)", {s, mb3.CGY(s), mb3.CGZ(s)});
  }
  rt::write(11, "(/,95('-'),/,/)");
}

void GEOJOUR() {
  const int nsecc = cb3->NSECC;
  for (cb3->LSECC = 1; cb3->LSECC <= nsecc; ++cb3->LSECC) {
    const int s = cb3->LSECC;
    const int np = mb3.NTRAP(s);
    for (int j = 1; j <= np; ++j) {
      const double yc = mb3.YCG(s, j), zc = mb3.ZCG(s, j);
      mb3.SJOUW(s, j, 1) = mb3.SJOUW(s, j, 2) = 0.0;
      for (int k = 1; k <= np; ++k) {
        P2 c[4];
        for (int l = 1; l <= 4; ++l) {
          const int v = mb3.LVERT(s, k, l);
          c[l - 1] = {mb3.CDVER(s, v, 1), mb3.CDVER(s, v, 2)};
        }
        // The moments beyond a cut weigh every patch by its stiffness, as
        // the centre they are taken about does: with geometric moments the
        // whole section's moment about the mechanical centre is not zero
        // and the shear flow does not vanish at a free edge.
        const double E = patchYoung(s, k);
        double sm = 0.0, width = 0.0;
        beyondCut(c, 0, yc, sm, width);
        mb3.SJOUW(s, j, 1) += E * sm;
        mb3.BASEQ(s, j, 2) += width;
        beyondCut(c, 1, zc, sm, width);
        mb3.SJOUW(s, j, 2) += E * sm;
        mb3.BASEQ(s, j, 1) += width;
      }
    }
  }
}

void GEODIST() {
  const int n = cb3->NSECC;
  rt::write(11,
            "(20X,'FACTORES DE        DISTORCION GEOMETRICA PARA EL CORTE :',/,/,20X,'SECCION',10X,"
            "'FACTOR Y',10X,'FACTOR Z',10X,'AREA MECANICA',/,20X,67('='))");
  rt::Array<double> INZZ(n), INYY(n), ATOT(n);
  mb3.GAMAY.allocate(n);
  mb3.GAMAZ.allocate(n);
  for (cb3->LSECC = 1; cb3->LSECC <= n; ++cb3->LSECC) {
    const int s = cb3->LSECC;
    double SY = 0.0, SZ = 0.0;
    for (cb3->JTRAP = 1; cb3->JTRAP <= mb3.NTRAP(s); ++cb3->JTRAP) {
      const int j = cb3->JTRAP;
      const double E = patchYoung(s, j);
      cb3->YOUNG = E;
      const double A = mb3.AREA(s, j);
      ATOT(s) += E * A;
      double I1 = 0.0, I2 = 0.0;
      GEOINER(I1, I2);
      INZZ(s) += I1 * E;
      INYY(s) += I2 * E;
      // The moments are stiffness-weighted (E Q): the energy of the shear
      // flow E Q / (E I b) divides by the patch's modulus.
      if (E != 0.0) {
        const double qy = mb3.SJOUW(s, j, 1) / mb3.BASEQ(s, j, 2);
        const double qz = mb3.SJOUW(s, j, 2) / mb3.BASEQ(s, j, 1);
        SY += qy * qy / E * A;
        SZ += qz * qz / E * A;
      }
    }
    mb3.GAMAY(s) = SY != 0.0 && ATOT(s) != 0.0 ? INZZ(s) * INZZ(s) / SY / ATOT(s) : 0.0;
    mb3.GAMAZ(s) = SZ != 0.0 && ATOT(s) != 0.0 ? INYY(s) * INYY(s) / SZ / ATOT(s) : 0.0;
    rt::write(11, "(21X,I5,6X,F12.8,4X,F12.8,4X,F20.5)", {s, mb3.GAMAY(s), mb3.GAMAZ(s), ATOT(s)});
  }
  rt::write(11, "(/,95('-'),/,/)");
}

void DENSITY() {
  const int ms = ctl->MSTRE;
  mb3.MDENSY.allocate(cb3->NSECC, ms, ms);
  for (cb3->LSECC = 1; cb3->LSECC <= cb3->NSECC; ++cb3->LSECC) {
    const int s = cb3->LSECC;
    auto M = [s](int i, int j) -> double& { return mb3.MDENSY(s, i, j); };
    for (cb3->JTRAP = 1; cb3->JTRAP <= mb3.NTRAP(s); ++cb3->JTRAP) {
      const int j = cb3->JTRAP;
      takePatch(s, j);
      double rho = 0.0;
      PROCOM_B3D(rho, 4);
      double I1 = 0.0, I2 = 0.0;
      GEOINER(I1, I2);
      const double dy = mb3.YCG(s, j) - mb3.CGY(s), dz = mb3.ZCG(s, j) - mb3.CGZ(s), A = mb3.AREA(s, j);
      M(1, 1) += rho * A;
      M(1, 5) += rho * dz * A;
      M(1, 6) += -rho * dy * A;
      M(2, 4) += -rho * dz * A;
      M(3, 4) += rho * dy * A;
      M(4, 4) += rho * (I1 + I2);
      M(5, 5) += rho * I2;
      M(5, 6) += -rho * dy * dz * A;
      M(6, 6) += rho * I1;
      M(2, 2) = M(1, 1);
      M(3, 3) = M(1, 1);
      M(4, 2) = M(2, 4);
      M(4, 3) = M(3, 4);
      M(5, 1) = M(1, 5);
      M(6, 1) = M(1, 6);
      M(6, 5) = M(5, 6);
    }
  }
  sectionMasses();
}

void sectionMasses() {
  ControlVars& c = *ctl;
  const int ielem = c.IELEM;
  for (int ie = 1; ie <= c.NELEM; ++ie) {
    BASE5O_B3D(ie);
    const int s = wb3->MATNO(1);
    if (c.NTYPE == 10 || s < 1 || s > cb3->NSECC) continue;
    double mass = 0.0;
    const int last = c.NTYPE == 30 ? std::min(1, mb3.NTRAP(s)) : mb3.NTRAP(s);
    for (int j = 1; j <= last; ++j) {
      takePatch(s, j);
      for (int k = 1; k <= cb3->NCOMC; ++k) {
        const int m = mdl.LCPRO(c.IMATC, 1, k);
        const double fr = mdl.PROPS(m, 35) * mdl.PROPS(m, 4);
        mass += c.NTYPE == 30 ? fr : mb3.AREA(s, j) * fr;
      }
    }
    mdl.DENSV(s) = mass;
  }
  c.IELEM = ielem;
}

}  // namespace zelk
