// Results listing of the plane program: title, displacements (velocities
// and accelerations in dynamic cases), reactions, and per element and Gauss
// point the stresses, total strains and plastic strains with their
// principal values.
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

namespace {

constexpr double kPi = 3.141592653589793;

// Joins the values in fields 14 wide with 6 decimals, so the eight values of a full stress row
// take 112 columns after the lead.
std::string e14(const std::vector<double>& v) {
  std::string s;
  for (double x : v) s += rt::fmtE(x, 14, 6);
  return s;
}

// Cuts v into records of perLine values: seven values at three a line give records of 3, 3 and 1.
// The lead goes on the first record alone, and an empty v still writes it, so a node without
// values keeps its row. perLine must be positive, or the loop would not advance.
void lines(int u, const std::string& lead, const std::vector<double>& v, std::size_t perLine) {
  if (v.empty()) {
    rt::writeRecord(u, lead);
    return;
  }
  for (std::size_t i = 0; i < v.size(); i += perLine) {
    std::vector<double> part(v.begin() + static_cast<long>(i),
                             v.begin() + static_cast<long>(std::min(v.size(), i + perLine)));
    rt::writeRecord(u, (i == 0 ? lead : std::string()) + e14(part));
  }
}

std::string gaussLead(int K, int NC, int p) {
  return rt::fmtI(K, 5) + " " + rt::fmtI(NC, 2) + " " + rt::fmtI(p, 2) + "  ";
}

void elementLine(int u, int e) { rt::writeRecord(u, "0     ------> ELEMENT NO. =" + rt::fmtI(e, 5)); }

// The four titles passed in are nine characters long; a title of another length would shift all
// the columns to its right.
std::string heading(const char* a, const char* b, const char* c, const char* d, int angleGap,
                    const char* last) {
  return std::string("0 G.P.      ") + a + "     " + b + "     " + c + "     " + d +
         "      MAX P.S.      MIN P.S." + std::string(static_cast<std::size_t>(angleGap), ' ') +
         "ANGLE        " + last;
}

// A material number outside 1..NMATC counts as having no components, which keeps NUCOM from being
// read out of range.
int components(int IC) { return IC >= 1 && IC <= ctl->NMATC ? mdl.NUCOM(IC) : 0; }

// Reads (from 1) the record that BASE1_V2D fetched last, so the fetch for the wanted point and
// slot has to come first.
double at1(int k) { return db2d.VB1_V2D(k); }

// Types 1 and 2 pass this test too, but CAUCHY and ALMANS leave their vectors as they are, since
// gradientAt refuses types below 3.
bool largeStrain() { return ctl->LARGE != 0 && ctl->KLAR2 == 2 && ctl->NTYPE <= 5; }

// Gauss points of the current element in listing order (first index outer).
template <class F>
void forPoints(F f) {
  // With a 2 x 2 rule K = 1 to 4 stands for (1,1), (1,2), (2,1), (2,2). The GiD blocks go round
  // the element instead, so the two numberings differ.
  int K = 0;
  for (int i = 1; i <= ctl->NGAUX; ++i)
    for (int j = 1; j <= ctl->NGAUY; ++j) f(++K, i, j);
}

// Every element's line on channel u, then at each of its points the point's
// own record and, with `layers`, its layer components: f(K, i, j, NC, p)
// with the record of slot p fetched in state ITASK.
template <class F>
void forPointRecords(int u, bool layers, int ITASK, F f) {
  for (int e = 1; e <= ctl->NELEM; ++e) {
    // Makes e the current element; its material, type and Gauss counts are read from the shared
    // state from here on.
    BASE5O_V2D(e);
    const int IC = m2d.MATNO(1), NC = components(IC);
    const int NL = layers && NC > 0 ? mdl.NULAY(IC) : 0;
    elementLine(u, e);
    forPoints([&](int K, int i, int j) {
      for (int L = 0; L <= NL; ++L)
        for (int k = 1; k <= NC; ++k) {
          // L = 0 is the point as a whole, in slot 0, and is taken once however many components
          // there are. With NC = 2 and NL = 3 a point gives 1 + 3 * 2 = 7 records.
          if (L == 0 && k > 1) break;
          const int p = L == 0 ? 0 : mdl.LOCMA(IC, L, k);
          BASE1_V2D(e, i, j, p, ITASK, 2);
          f(K, i, j, NC, p);
        }
    });
  }
}

}  // namespace

void OUTPUT_V2D(int ITASK) {
  // From here on ITASK is the state whose rows are read: 1 becomes 2 unless IPATH is 1 or 2.
  ITASK = resultState2D(ITASK, ctl->IPATH);
  const int iincs = ctl->IINCS;
  // In dynamic runs an increment whose third FLEC entry is zero writes nothing, curves included.
  // Without a table, or with an increment outside it, the listing is written.
  if (c2d.DYN11 != 0.0 && mdl.FLEC.allocated() && iincs >= 1 && iincs <= mdl.FLEC.extent(1) &&
      mdl.FLEC(iincs, 3) == 0.0)
    return;
  // Levels add up: 1 gives displacements, 2 adds reactions, 3 adds stresses and strains. NOUTP(1)
  // replaces NOUTP(2) before the first iteration, or in it when ICONV is not zero.
  int level = mdl.NOUTP(2);
  if ((ctl->IITER == 1 && ctl->ICONV != 0) || ctl->IITER < 1) level = mdl.NOUTP(1);
  // The plane, axi and frame headings below name channel 2 directly, which equals u for those
  // types.
  ctl->LURES = ctl->NTYPE <= 5 ? 2 : 29;
  const int u = ctl->LURES;
  rt::writeRecord(u, " CODE2   :");
  rt::writeRecord(u, std::string(11, ' ') + "RESULTADOS EN LA SALIDA =" + rt::fmtF(ctl->FACTA, 10, 5));
  rt::writeRecord(u, std::string(11, ' ') + std::string(35, '*'));
  rt::writeRecord(u, "");
  const int ntype0 = ctl->NTYPE;
  const bool plane = ntype0 == 3 || ntype0 == 4, axi = ntype0 == 5, frame = ntype0 == 1 || ntype0 == 2;

  if (level >= 1) {
    if (ntype0 <= 5) rt::writeRecord(u, "0     DISPLACEMENTS");
    if (plane) rt::writeRecord(2, "0      NODO      X-DESP.       Y-DESP.");
    if (axi) rt::writeRecord(2, "0      NODO      R-DESP.       Z-DESP.");
    for (int m = 1; m <= ctl->NPOIN; ++m) {
      BASE6O_V2D(mdl.LPNTN(m));
      std::vector<double> v;
      // A node's equations are consecutive and end at LEQNOD: with LEQNOD = 12 and NDFNOD = 2 they
      // are 11 and 12.
      for (int eq = c2d.LEQNOD - c2d.NDFNOD + 1; eq <= c2d.LEQNOD; ++eq) v.push_back(mdl.TDISP(eq, 1));
      lines(u, rt::fmtI(m, 10), v, 3);
    }
    if (ctl->IDINA != 0) {
      rt::writeRecord(u, "0     VELOCIDAD Y ACELERACION");
      if (plane) rt::writeRecord(2, "0    NODO     X-VELO        Y-VELO        X-ACEL        Y-ACEL");
      if (axi) rt::writeRecord(2, "0    NODO     R-VELO        Z-VELO        Z-ACEL        Z-ACEL");
      if (frame)
        rt::writeRecord(
            2, "0    NODO     X-VELO        Y-VELO        0-VELO        X-ACEL        Y-ACEL        0-ACEL");
      for (int m = 1; m <= ctl->NPOIN; ++m) {
        BASE6O_V2D(mdl.LPNTN(m));
        std::vector<double> v;
        // Columns 2 and 3 of TDISP are velocity and acceleration. All velocities come before the
        // accelerations, so three freedoms give six values, just one record.
        for (int c = 2; c <= 3; ++c)
          for (int eq = c2d.LEQNOD - c2d.NDFNOD + 1; eq <= c2d.LEQNOD; ++eq) v.push_back(mdl.TDISP(eq, c));
        lines(u, rt::fmtI(m, 7) + "     ", v, 6);
      }
    }
  }

  if (level >= 2) {
    rt::writeRecord(u, "0     REACTIONS");
    if (plane) rt::writeRecord(2, "0      NODO      X-REAC.       Y-REAC.");
    if (axi) rt::writeRecord(2, "0      NODO      R-REAC.       Z-REAC.");
    if (frame) rt::writeRecord(2, "0      NODO      X-REAC.       Y-REAC.       M-REAC.");
    if (ntype0 <= 5)
      for (int k = 1; k <= ctl->NFIXN; ++k) {
        BASE6O_V2D(mdl.LPNTN(mdl.NOFIX(k)));
        std::vector<double> v;
        // TREACM is indexed by the position k in the list of fixed nodes, not by the node number.
        for (int j = 1; j <= c2d.NDFNOD; ++j) v.push_back(mdl.TREACM(k, j));
        lines(2, rt::fmtI(mdl.NOFIX(k), 10), v, 3);
      }
  }

  if (level >= 3) {
    // MSTRE is the stride between the blocks of a record: stresses start at 1, strains at M + 1,
    // plastic strains at 2M + 1. With M = 4 that is 1, 5 and 9.
    const int M = ctl->MSTRE;
    rt::writeRecord(u, " CODE3   :");
    const std::string dots(80, '.');
    if (plane || axi) {
      rt::writeRecord(2, dots);
      rt::writeRecord(2, plane ? heading("XX-STRESS", "YY-STRESS", "XY-STRESS", "ZZ-STRESS", 4, "E.P.S.")
                               : heading("RR-STRESS", "ZZ-STRESS", "RZ-STRESS", "TT-STRESS", 4, "E.P.S."));
    } else if (frame) {
      rt::writeRecord(2, dots);
      rt::writeRecord(2, "0 G.P.      ESF.AXIAL     ESF.CORTE     MOM.FLECT");
    }
    const bool layers = mdl.NOUTP(3) != 0;
    // Stresses: the point's own record, then (on request) its layer components.
    forPointRecords(u, layers, ITASK, [&](int K, int i, int j, int NC, int p) {
      double s[4], st[4];
      for (int c = 0; c < 4; ++c) s[c] = at1(c + 1), st[c] = at1(4 * M + 5 + c);
      const double eps = at1(3 * M + 1);
      // Converts s in place before the principal values are taken, so they belong to the Cauchy
      // stress. The conversion also reads the fetched record, so no other fetch may come in
      // between.
      if (largeStrain()) CAUCHY(s, i, j);
      std::vector<double> v;
      if (ctl->NTYPE >= 3 && ctl->NTYPE <= 5) {
        double s1 = 0, s2 = 0, a = 0;
        // Stress shear goes in whole, while principalStrain2D halves the engineering shear first.
        // The angle comes back in radians.
        PRINSI_V2D(s[0], s[1], s[2], s1, s2, a);
        for (int c = 0; c < ctl->NSTR1 && c < 4; ++c) v.push_back(s[c]);
        v.insert(v.end(), {s1, s2, 180.0 * a / kPi, eps});
      } else {
        // Bars keep their section forces as their stresses.
        const double* shown = ctl->NTYPE <= 2 ? s : st;
        for (int c = 0; c < ctl->NSTR1 && c < 4; ++c) v.push_back(shown[c]);
      }
      lines(u, gaussLead(K, NC, p), v, 8);
    });

    // Read again because BASE5O_V2D sets NTYPE for each element it loads; the last element of the
    // stress pass decides this heading.
    const int ntype1 = ctl->NTYPE;
    if (ntype1 >= 3 && ntype1 <= 5) {
      rt::writeRecord(2, dots);
      rt::writeRecord(2, ntype1 == 5
                             ? heading("RR-STRAIN", "ZZ-STRAIN", "RZ-STRAIN", "TT-STRAIN", 3, "DEFvol.")
                             : heading("XX-STRAIN", "YY-STRAIN", "XY-STRAIN", "ZZ-STRAIN", 3, "DEFvol."));
    }
    for (int e = 1; e <= ctl->NELEM; ++e) {
      BASE5O_V2D(e);
      // Strains are listed for slot 0 alone; the layer request changes just the component count
      // shown in the lead.
      const int count = layers ? components(m2d.MATNO(1)) : 0;
      elementLine(u, e);
      forPoints([&](int K, int i, int j) {
        BASE1_V2D(e, i, j, 0, ITASK, 2);
        double s[4], st[4];
        for (int c = 0; c < 4; ++c) s[c] = at1(M + 1 + c), st[c] = at1(5 * M + 5 + c);
        // Taken before ALMANS overwrites s, so it is the volume change of the stored strain. With
        // four components 0.01, 0.02, 0.005, -0.003 it is 0.027, the shear being left out.
        const double defvol = volumetricStrain2D(s, ctl->NSTR1);
        if (largeStrain()) ALMANS(s, i, j);
        std::vector<double> v;
        const int n = std::min(ctl->NSTR1, 4);
        if (ctl->NTYPE <= 2) {
          v.assign(s, s + n);
        } else if (ctl->NTYPE <= 5) {
          double e1 = 0, e2 = 0, a = 0;
          // The angle is already in degrees here, unlike the one from PRINSI_V2D in the stress
          // rows.
          principalStrain2D(s, e1, e2, a);
          v.assign(s, s + n);
          v.insert(v.end(), {e1, e2, a, defvol});
        } else {
          v.assign(st, st + n);
        }
        lines(u, gaussLead(K, count, 0), v, 8);
      });
    }

    const int ntype2 = ctl->NTYPE;
    if (ntype2 >= 3 && ntype2 <= 5) {
      if (ntype2 == 5) {
        rt::writeRecord(2, std::string(80, ','));
        rt::writeRecord(2, heading("RR-STRAIP", "ZZ-STRAIP", "RZ-STRAIP", "TT-STRAIP", 3, "DEFvolP."));
      } else {
        rt::writeRecord(2, dots);
        rt::writeRecord(2, heading("XX-STRAIP", "YY-STRAIP", "XY-STRAIP", "ZZ-STRAIP", 3, "DEFvolP."));
      }
      // Plastic strains are printed as stored, with no ALMANS step, so the point indices are not
      // needed.
      forPointRecords(2, layers, ITASK, [&](int K, int, int, int NC, int p) {
        double s[4];
        for (int c = 0; c < 4; ++c) s[c] = at1(2 * M + 1 + c);
        const int n = std::min(ctl->NSTR1, 4);
        double e1 = 0, e2 = 0, a = 0;
        principalStrain2D(s, e1, e2, a);
        std::vector<double> v(s, s + n);
        v.insert(v.end(), {e1, e2, a, volumetricStrain2D(s, ctl->NSTR1)});
        lines(2, gaussLead(K, NC, p), v, 8);
      });
    }
  }
  // Curves do not depend on the listing level; they are written even at level 0.
  if (ctl->NCURV > 0) OUTCU_V2D();
}

}  // namespace zelk
