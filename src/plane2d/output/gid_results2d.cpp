// GiD result blocks of the plane program: the step driver, the nodal
// displacements and the Gauss-point series (stresses, strains, principal
// values, plastic strains, internal variables). A mesh of several element
// kinds gets one block per kind, each on the Gauss-point set of that kind,
// so that no element is read at points its rule does not have.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/driver/database2d.h"
#include "plane2d/laws/laws2d.h"
#include "plane2d/output/output2d.h"
#include "plane2d/state2d.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace zelk {

const char* gaussSetName2D(int set);

namespace {

// Gauss index pairs of the points in GiD's order, by point count.
void gidPointOrder(int nnode, int npoints, int* X, int* Y) {
  static constexpr int q4x[9] = {1, 2, 2, 1, 1, 1, 1, 1, 1}, q4y[9] = {1, 1, 2, 2, 1, 1, 1, 1, 1};
  static constexpr int q9x[9] = {1, 3, 3, 1, 2, 3, 2, 1, 2}, q9y[9] = {1, 1, 3, 3, 1, 2, 3, 2, 2};
  const bool quad = nnode == 4 || nnode == 8 || nnode == 9;
  for (int k = 0; k < 9; ++k) {
    X[k] = 1;
    Y[k] = 1;
    if (!quad) {
      if (k < npoints) X[k] = k + 1;
    } else if (npoints == 4) {
      X[k] = q4x[k], Y[k] = q4y[k];
    } else if (npoints >= 8) {
      X[k] = q9x[k], Y[k] = q9y[k];
    }
  }
}

enum class Series { Stress, Strain, Plastic, Internal, PrincipalStress, PrincipalStrain };

bool active() {
  const int p = c2d.IFASEL;
  return !(mdl.ACTIV.allocated() && p >= 1 && p <= mdl.ACTIV.extent(1) && mdl.ACTIV(p) == 0);
}

std::string analysisName(const char* prefix, int m, int l, const rt::Array<int>& MATLAY) {
  std::string name = std::string(prefix) + numberText2D(m);
  if (MATLAY(m + 1, l) > 1) name += "-l" + numberText2D(l);
  return rt::fpad(name, 16);
}

struct SeriesText {
  const char* prefix;
  std::string result;
  const char* kind;
  std::string components;
};

SeriesText seriesText(Series s, const std::string& NAME, int ntype) {
  // Bars keep their section forces and generalised strains (axial, shear,
  // bending) where plane elements keep stresses and strains.
  if (ntype == 1 || ntype == 2) {
    if (s == Series::Stress) return {"STRESSES-", "\"BAR_FORCES\"", "Vector", " \"N\" \"V\" \"M\""};
    return {"STRAINS-", "\"BAR_STRAINS\"", "Vector", " \"EPS\" \"GAMMA\" \"KAPPA\""};
  }
  // Four plane components are a plane-deformation matrix: as a vector,
  // GiD would take the fourth (the out-of-plane one) for its modulus.
  switch (s) {
    case Series::Stress:
      return {"STRESSES-", "\"STRESSES\"", "PlainDeformationMatrix", " \"Sxx\" \"Syy\" \"Sxy\" \"Szz\""};
    case Series::Strain:
      return {"STRAINS-", "\"STRAINS\",", "PlainDeformationMatrix", " \"Exx\" \"Eyy\" \"Exy\" \"Ezz\""};
    case Series::Plastic:
      return {"STRAINS-", "\"PLASTIC\",", "PlainDeformationMatrix", " \"EPxx\" \"EPyy\" \"EPxy\" \"EPzz\""};
    case Series::Internal:
      return {"VARINT-", "\"" + rt::fpad(NAME, 5) + "\"", "Scalar", " \"" + rt::fpad(NAME, 5) + "\""};
    case Series::PrincipalStress:
      return {"STRESSES-", "\"STRESSES_PR\"", "Vector", " \"Si_STRESSES\" \"Sii_STRESSES\" \"ANGLE_Si\""};
    case Series::PrincipalStrain:
      return {
          "STRAINS-", "\"STRAINS_PR\"", "Vector",
          std::string(ntype == 3 || ntype == 5 ? "  " : " ") + "\"Ei_STRAINS\" \"Eii_STRAINS\" \"ANGLE_Ei\""};
  }
  return {};
}

// Values of one point into v; false when the element has no component of
// material m in layer l (zeros written).
void pointValues(Series s, int ielem, int i, int j, int pos, int m, int IC, int ISTATE, int index,
                 double* v) {
  const bool internal = s == Series::Internal;
  if (internal) {
    BASE2_V2D(ielem, i, j, pos, ISTATE, 2);
    v[0] = db2d.VB2_V2D(index);
    return;
  }
  BASE1_V2D(ielem, i, j, pos, ISTATE, 2);
  const bool stress = s == Series::Stress || s == Series::PrincipalStress;
  const int off = stress ? 0 : s == Series::Plastic ? 2 * ctl->MSTRE : ctl->MSTRE;
  for (int k = 0; k < 4; ++k) v[k] = db2d.VB1_V2D(off + k + 1);
  const bool large = ctl->LARGE != 0 && ctl->KLAR2 == 2 && ctl->NTYPE >= 3 && ctl->NTYPE <= 5;
  const bool spComponent = m != 0 && m2d.TYCOM.allocated() && rt::feq(m2d.TYCOM(IC), "SP");
  if (large && !spComponent && rt::feq(ctl->PTYPE, "MEC2D")) {
    if (stress)
      CAUCHY(v, i, j);
    else
      ALMANS(v, i, j);
  }
  if (s == Series::PrincipalStress) {
    double a = 0.0;
    PRINSI_V2D(v[0], v[1], v[2], v[0], v[1], a);
    v[2] = 180.0 * a / 3.141592653589793;
  } else if (s == Series::PrincipalStrain) {
    const double e[4] = {v[0], v[1], v[2], v[3]};
    principalStrain2D(e, v[0], v[1], v[2]);
  }
}

std::string valueLine(Series s, bool first, int ielem, const double* v, bool bar) {
  std::string line = first ? rt::fmtI(ielem, 9) : std::string(9, ' ');
  if (bar) {
    for (int k = 0; k < 3; ++k) line += rt::fmtE(v[k], 27, 15);
    return line;
  }
  switch (s) {
    case Series::Stress:
    case Series::Strain:
      for (int k = 0; k < 4; ++k) line += rt::fmtE(v[k], 27, 15);
      break;
    case Series::Plastic:
      for (int k = 0; k < 4; ++k) line += "  " + rt::fmtF(v[k], 18, 8);
      break;
    case Series::Internal:
      line += "  " + rt::fmtF(v[0], 18, 8);
      break;
    default:
      for (int k = 0; k < 3; ++k) line += rt::fmtE(v[k], 25, 15);
  }
  return line;
}

// One block per selected (material, layer) and per Gauss-point set present.
void writeSeries(Series s, const rt::Array<int>& MATLAY, double STEP, int ISTATE, int index = 0,
                 const std::string& NAME = "") {
  const int u = kRes2DUnit;
  const int nmat = mdl.NOUTP.allocated() && mdl.NOUTP(3) != 0 ? ctl->NMATS + 1 : 1;
  const int mlayr = MATLAY.extent(2);
  // Gauss-point set of every active element (0: inactive or no set), found
  // once per series.
  std::vector<int> kind(static_cast<std::size_t>(std::max(ctl->NELEM, 0)) + 1, 0);
  for (int e = 1; e <= ctl->NELEM; ++e) {
    BASE5O_V2D(e);
    if (active()) kind[static_cast<std::size_t>(e)] = planeGaussSet(ctl->NNODE, gaussPointCount2D());
  }
  for (int m = 0; m < nmat; ++m)
    for (int l = 1; l <= mlayr; ++l) {
      if (MATLAY(m + 1, l) == 0) continue;
      for (int set = 1; set <= 22; ++set) {
        // Bar sets (19 to 22) get their forces and strains only: they have
        // no principal values, plastic strains or law variables.
        const bool bar = set > 18;
        if (bar && s != Series::Stress && s != Series::Strain) continue;
        // Elements of this set, the type of the first deciding the header.
        int firstElem = 0;
        for (int e = 1; e <= ctl->NELEM && !firstElem; ++e)
          if (kind[static_cast<std::size_t>(e)] == set) firstElem = e;
        if (!firstElem) continue;
        BASE5O_V2D(firstElem);
        const SeriesText t = seriesText(s, NAME, ctl->NTYPE);
        if (s == Series::Internal || bar || (ctl->NTYPE >= 3 && ctl->NTYPE <= 5)) {
          rt::writeRecord(u, "Result " + t.result + " " + analysisName(t.prefix, m, l, MATLAY) + " " +
                                 rt::fmtF(STEP, 12, 6) + " " + t.kind + " OnGaussPoints " +
                                 rt::fpad(gaussSetName2D(set), 6));
          rt::writeRecord(u, "ComponentNames" + t.components);
          rt::writeList(u, {"Values"});
        }
        for (int e = firstElem; e <= ctl->NELEM; ++e) {
          if (kind[static_cast<std::size_t>(e)] != set) continue;
          BASE5O_V2D(e);
          const int np = gaussPointCount2D();
          const int IC = m2d.MATNO(1);
          int pos = 0;
          bool found = false;
          if (m != 0 && IC >= 1 && IC <= ctl->NMATC && l <= mdl.NULAY(IC))
            for (int k = 1; k <= mdl.NUCOM(IC); ++k)
              if (mdl.LCPRO(IC, l, k) == m) pos = mdl.LOCMA(IC, l, k), found = true;
          int X[9], Y[9];
          gidPointOrder(ctl->NNODE, np, X, Y);
          for (int k = 0; k < np && k < 9; ++k) {
            double v[4] = {0.0, 0.0, 0.0, 0.0};
            if (m == 0 || found) pointValues(s, e, X[k], Y[k], pos, m, IC, ISTATE, index, v);
            rt::writeRecord(u, valueLine(s, X[k] == 1 && Y[k] == 1, e, v, bar));
          }
        }
        rt::writeList(u, {"End Values"});
      }
    }
}

}  // namespace

std::string numberText2D(int n) { return n >= 10 ? rt::fmtI(n, 2) : "0" + rt::fmtI(n, 1); }

void POST_PARAM_V2D(int* XGAUS, int* YGAUS, std::string& TYPGAUS, rt::Array<int>& MATLAY) {
  MATLAY.fill(0);
  const int mlayr = MATLAY.extent(2);
  if (mlayr >= 1) MATLAY(1, 1) = 1;
  for (int IC = 1; IC <= ctl->NMATC; ++IC)
    for (int l = 1; l <= mdl.NULAY(IC) && l <= mlayr; ++l)
      for (int k = 1; k <= mdl.NUCOM(IC); ++k) {
        const int m = mdl.LCPRO(IC, l, k);
        if (m >= 0 && m <= ctl->NMATS) MATLAY(m + 1, l) = 1;
      }
  for (int m = 0; m <= ctl->NMATS; ++m) {
    int sum = 0;
    for (int l = 1; l <= mlayr; ++l) sum += MATLAY(m + 1, l);
    if (sum > 1)
      for (int l = 1; l <= mlayr; ++l) MATLAY(m + 1, l) *= 2;
  }
  if (!out2d.INGRAF.allocated()) return;
  // INGRAF entry of each plane set, in the order GEOMESH writes them.
  static constexpr int kNodes[18] = {3, 3, 3, 6, 6, 6, 4, 4, 4, 4, 8, 8, 8, 8, 9, 9, 9, 9};
  static constexpr int kPoints[18] = {1, 3, 6, 1, 3, 6, 1, 4, 8, 9, 1, 4, 8, 9, 1, 4, 8, 9};
  static constexpr int kF[18] = {2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
  static constexpr int kN[18] = {2, 2, 2, 4, 4, 4, 3, 3, 3, 3, 5, 5, 5, 5, 6, 6, 6, 6};
  static constexpr int kR[18] = {1, 3, 5, 1, 3, 5, 1, 4, 6, 7, 1, 4, 6, 7, 1, 4, 6, 7};
  for (int s = 0; s < 18; ++s) {
    if (out2d.INGRAF(kF[s], kN[s], kR[s]) != 1) continue;
    TYPGAUS = gaussSetName2D(s + 1);
    gidPointOrder(kNodes[s], kPoints[s], XGAUS, YGAUS);
    return;
  }
}

void POST_STRS_V2D(const rt::Array<int>& MATLAY, double STEP, int ISTATE) {
  writeSeries(Series::Stress, MATLAY, STEP, ISTATE);
}
void POST_STRA_V2D(const rt::Array<int>& MATLAY, double STEP, int ISTATE) {
  writeSeries(Series::Strain, MATLAY, STEP, ISTATE);
}
void POST_PLAS_V2D(const rt::Array<int>& MATLAY, double STEP, int ISTATE) {
  writeSeries(Series::Plastic, MATLAY, STEP, ISTATE);
}
void POST_PRINC_V2D(const rt::Array<int>& MATLAY, double STEP, int ISTATE) {
  writeSeries(Series::PrincipalStress, MATLAY, STEP, ISTATE);
  writeSeries(Series::PrincipalStrain, MATLAY, STEP, ISTATE);
}
void POST_INTV_V2D(const rt::Array<int>& MATLAY, double STEP, int ISTATE, int INDEX,
                   const std::string& NAME) {
  writeSeries(Series::Internal, MATLAY, STEP, ISTATE, INDEX, NAME);
}

void POST_DISP_V2D(double STEP) {
  const int u = kRes2DUnit;
  rt::writeList(u, {"Result ", "\"DISPLACEMENTS\" ", "DISPLACEMENTS", STEP, " Vector ", "Onnodes"});
  // A frame node's third value is its rotation: named, and given (as 0) to
  // the plane nodes of a model with frame nodes, so that every row holds a
  // value for each name.
  int most = 0;
  for (int i = 1; i <= ctl->NPOIN; ++i) {
    BASE6O_V2D(mdl.LPNTN(i));
    most = std::max(most, c2d.NDFNOD);
  }
  if (most >= 3)
    rt::writeList(u, {"ComponentNames ", "\"DX\" ", "\"DY\" ", "\"RZ\""});
  else
    rt::writeList(u, {"ComponentNames ", "\"DX\" ", "\"DY\""});
  rt::writeList(u, {"Values"});
  for (int i = 1; i <= ctl->NPOIN; ++i) {
    BASE6O_V2D(mdl.LPNTN(i));
    if (ctl->NTYPE >= 6) continue;
    const int n = c2d.NDFNOD, e = c2d.LEQNOD;
    std::string line = rt::fmtI(i, 9);
    int k = 0;
    for (int q = e - n + 1; q <= e && k < 3; ++q, ++k)
      line += (k < 2 ? "    " : " ") + rt::fmtE(mdl.TDISP(q, 1), 12, 5);
    if (most >= 3 && k == 2) line += " " + rt::fmtE(0.0, 12, 5);
    rt::writeRecord(u, line);
    rt::writeRecord(kDispCopyUnit, line);
  }
  rt::writeList(u, {"End Values"});
  rt::writeList(kDispCopyUnit, {"End Values"});
}

void POSPRO_V2D(int ITASK) {
  const int iincs = ctl->IINCS;
  const bool marked =
      !mdl.FLEC.allocated() || iincs < 1 || iincs > mdl.FLEC.extent(1) || mdl.FLEC(iincs, 3) != 0.0;
  if (c2d.DYN11 != 0.0 && !marked) return;
  if (ctl->IDINA == 1 && !marked) return;
  const double step = resultStep2D(ctl->TREAL, ctl->FACTA);
  const int level = ctl->IPOSTF;
  ITASK = resultState2D(ITASK, ctl->IPATH);
  if (level < 2) return;
  POST_DISP_V2D(step);
  if (level < 3) return;
  // A header without layers still gets the block of the points as a whole.
  rt::Array<int> MATLAY(ctl->NMATS + 1, std::max(ctl->MLAYR, 1));
  POST_PARAM_V2D(out2d.XGAUS.data(), out2d.YGAUS.data(), out2d.TYPGAUS, MATLAY);
  POST_STRS_V2D(MATLAY, step, ITASK);
  if (level < 4) return;
  POST_STRA_V2D(MATLAY, step, ITASK);
  if (level < 5) return;
  POST_PRINC_V2D(MATLAY, step, ITASK);
  if (level < 6) return;
  POST_PLAS_V2D(MATLAY, step, ITASK);
  if (level < 7) return;
  static const char* kNames[17] = {"CAPAP", "ANGFI", "ANGSI", "PREYS", "HARDS", "DEGMA",
                                   "GAMMA", "TAUMA", "KAPAD", "RRESI", "ST___", "RESFA",
                                   "FB_01", "FB_02", "FB_03", "VAR16", "VAR17"};
  for (int d = 1; d <= c2d.NVINT && d <= 17; ++d)
    if (db2d.IIFLAG.allocated() && db2d.IIFLAG(d) == 1) POST_INTV_V2D(MATLAY, step, ITASK, d, kNames[d - 1]);
  rt::flush(kRes2DUnit);
}

}  // namespace zelk
