/*
 * Keeps the beam program's integration-point results in three flat tables and moves one record at
 * a time between a table and its work vector in wb3. A caller loads a record, changes it in the
 * work vector and stores it back, so that vector holds whichever record was moved last.
 * allocatePointTableB3D has to run first: it sets NPATCH and NCOMPS, on which the offsets and
 * range checks rest. Stresses are formed from state 1 and stored in state 2, which
 * acceptPointTableB3D later copies over state 1.
 */
#include "beam/driver/point_table_b3d.h"

#include <algorithm>

#include "beam/input/input_b3d.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/team_ranges.h"

namespace zelk {

namespace {

constexpr double kMaxSectionPointWords = 268435456.0;  // 2 GiB of 8-byte words

// First word of the section-point record (IELEM, IGAUS, IQUAD, KCOMP, ISTAT)
// of a table of records of `words` words, 0-based.
long sectionRecord(int IELEM, int IGAUS, int IQUAD, int KCOMP, int ISTAT, int words) {
  // The cast makes the whole product long, so large models do not overflow int. With NPATCH 5 and
  // NCOMPS 3, element 2, point 1, patch 2, component 1, state 2 give ((3 * 5 + 2) * 3 + 1) * 2 + 1
  // = record 105, which starts at word 3780 of a 36-word table.
  const long r =
      (((static_cast<long>(IELEM - 1) * b3d::kAxisPoints + (IGAUS - 1)) * pt3.NPATCH + IQUAD) * pt3.NCOMPS +
       KCOMP) *
          2 +
      (ISTAT - 1);
  return r * words;
}

void moveSection(rt::Array<double>& table, rt::Array<double>& work, int words, const char* message, int IELEM,
                 int IGAUS, int IQUAD, int KCOMP, int ISTAT, int ITASK) {
  // sectionRecord checks nothing, and a bad index could land inside another element's record.
  // Patch and component count from 0, the other indices from 1.
  if (IELEM > ctl->NELEM || IQUAD > cb3->MAXC || IELEM < 1 || IQUAD < 0 || IGAUS < 1 ||
      IGAUS > b3d::kAxisPoints || KCOMP < 0 || KCOMP >= pt3.NCOMPS || ISTAT < 1 || ISTAT > 2)
    stopB3D(message, IELEM, IQUAD);
  double* rec = table.data() + sectionRecord(IELEM, IGAUS, IQUAD, KCOMP, ISTAT, words);
  if (ITASK == 1)
    std::copy_n(work.data(), words, rec);
  else
    std::copy_n(rec, words, work.data());
}

// Copies state 2 onto state 1 for every record of a table, on the team
// (the tables hold every patch and component: hundreds of megabytes).
void acceptStates(rt::Array<double>& table, int words) {
  if (!table.allocated()) return;
  // The two states of a record lie side by side, so the table is a row of pairs of 2 * words; no
  // pair overlaps another, and the ranges may run in any order.
  const long n = table.size() / (2 * words);
  double* base = table.data();
  rt::forRangesOnTeam(n, (1L << 18) / words, [&](long r0, long r1) {
    for (double* p = base + r0 * 2 * words; r0 < r1; ++r0, p += 2 * words) std::copy_n(p + words, words, p);
  });
}

// The allocation test comes first so that extent is not asked of a table without storage.
bool hasSections(int s) { return mb3.NTRAP.allocated() && s >= 1 && s <= mb3.NTRAP.extent(1); }

}  // namespace

void allocatePointTableB3D() {
  const ControlVars& c = *ctl;
  // One place more than MAXC and NMATS, because index 0 stands for the whole section or the whole
  // point.
  pt3.NPATCH = cb3->MAXC + 1;
  pt3.NCOMPS = c.NMATS + 1;
  pt3.BASE1.allocate(b3d::kPointWords, 2, pt3.NCOMPS, static_cast<long>(b3d::kAxisPoints) * c.NELEM);
  wb3->VB1.allocate(b3d::kPointWords);
  // For 1000 elements, MAXC 4 and NMATS 2 this is 2 * 3 * 1000 * 5 * 3 = 90000 records, or 7.56
  // million words at 48 + 36 words each.
  const long records = 2L * b3d::kAxisPoints * c.NELEM * pt3.NPATCH * pt3.NCOMPS;
  // The tables hold every patch and component for every element, whatever
  // its own section: refuse sizes no machine of ours holds.
  const double words = static_cast<double>(records) * (b3d::kMaterialWords + b3d::kTensorWords);
  if (words > kMaxSectionPointWords)
    stopB3D(" >>>> TABLAS DE PUNTOS DE SECCION DEMASIADO GRANDES", c.NELEM, cb3->MAXC,
            "zelk: " + std::to_string(c.NELEM) + " elements x " + std::to_string(pt3.NPATCH) + " patches x " +
                std::to_string(pt3.NCOMPS) + " components ask for section-point tables of " +
                numberText(words) + " words, more than " + numberText(kMaxSectionPointWords));
  pt3.BASE2.allocate(records * b3d::kMaterialWords);
  pt3.BASE3.allocate(records * b3d::kTensorWords);
  for (rt::Array<double>* t : {&pt3.BASE1, &pt3.BASE2, &pt3.BASE3}) rt::touchOnTeam(*t);
  wb3->VB2.allocate(b3d::kMaterialWords);
  wb3->VB3.allocate(b3d::kTensorWords);
}

void BASE1_B3D(int IELEM, int IGAUS, int KCOMP, int ISTAT, int ITASK) {
  if (IELEM > ctl->NELEM || IELEM < 1 || IGAUS > b3d::kAxisPoints || IGAUS < 1 || KCOMP < 0 ||
      KCOMP >= pt3.NCOMPS || ISTAT < 1 || ISTAT > 2)
    stopB3D("  >>>>ERROR DE LECTURA EN BASE DE DATOS -1-", IELEM, IGAUS);
  // Component 0 takes the table's first place, and element and point share the last index: point 1
  // of element 2 is at 4.
  double* rec = &pt3.BASE1(1, ISTAT, KCOMP + 1, (IELEM - 1) * b3d::kAxisPoints + IGAUS);
  if (ITASK == 1)
    std::copy_n(wb3->VB1.data(), b3d::kPointWords, rec);
  else
    std::copy_n(rec, b3d::kPointWords, wb3->VB1.data());
}

void BASE2_B3D(int IELEM, int IGAUS, int IQUAD, int KCOMP, int ISTAT, int ITASK) {
  moveSection(pt3.BASE2, wb3->VB2, b3d::kMaterialWords, "  >>>>ERROR DE LECTURA EN BASE DE DATOS -2-", IELEM,
              IGAUS, IQUAD, KCOMP, ISTAT, ITASK);
}

void BASE3_B3D(int IELEM, int IGAUS, int IQUAD, int KCOMP, int ISTAT, int ITASK) {
  moveSection(pt3.BASE3, wb3->VB3, b3d::kTensorWords, "  >>>>ERROR DE LECTURA ENBASE DE DATOS -3-", IELEM,
              IGAUS, IQUAD, KCOMP, ISTAT, ITASK);
}

void acceptPointTableB3D() {
  acceptStates(pt3.BASE1, b3d::kPointWords);
  acceptStates(pt3.BASE2, b3d::kMaterialWords);
  acceptStates(pt3.BASE3, b3d::kTensorWords);
}

void initialSectionPointsB3D() {
  ControlVars& c = *ctl;
  for (int ie = 1; ie <= c.NELEM; ++ie) {
    // The element is brought in first, since MATNO(1) is read from the work arrays it fills.
    BASE5O_B3D(ie);
    const int s = wb3->MATNO(1), nt = c.NTYPE;
    if (!(nt == 1 || nt == 2 || nt == 10 || nt == 30) || !hasSections(s)) continue;
    // Capped at kAxisPoints, as a higher point number would make moveSection stop the run.
    for (int g = 1; g <= c.NGAUS && g <= b3d::kAxisPoints; ++g) {
      wb3->VB3.fill(0.0);
      for (int q = 1; q <= mb3.NTRAP(s); ++q) {
        const int m = mb3.NTPMAT(s, q);
        for (int k = 1; k <= mdl.NUCOM(m); ++k) {
          const int w = mdl.LCPRO(m, 1, k);
          auto P = [w](int p) { return mdl.PROPS(w, p); };
          wb3->VB2.fill(0.0);
          wb3->VB2(2) = P(6);
          wb3->VB2(3) = P(5);
          wb3->VB2(4) = P(7);
          wb3->VB2(5) = P(33);
          wb3->VB2(8) = mdl.NTINT(w) == 5 ? P(7) : P(30);
          // Word 9 is kKAPAD, the elastic-state indicator that MODULI_B3D also sets to 1.
          wb3->VB2(9) = 1.0;
          wb3->VB2(11) = 1.0;
          wb3->VB2(12) = P(7);
          for (int quad : {q, 0}) {
            if (quad == 0 && q != 1) continue;
            // Both states get the same values, so the first iteration already finds a complete
            // accepted state.
            for (int st : {1, 2}) {
              BASE2_B3D(ie, g, quad, k, st, 1);
              BASE3_B3D(ie, g, quad, k, st, 1);
            }
          }
        }
      }
    }
  }
}

void sectionPointStressesB3D(int IELEM, int IGAUS, int ISECC, int NTYPE, const double* STRAT) {
  if (!hasSections(ISECC) || !(NTYPE == 1 || NTYPE == 2 || NTYPE == 30)) return;
  const int s = ISECC;
  rt::Array<double> D(6, 6);
  for (int q = 1; q <= mb3.NTRAP(s); ++q) {
    const int m = mb3.NTPMAT(s, q);
    const double y = mb3.YCG(s, q) - mb3.CGY(s), z = mb3.ZCG(s, q) - mb3.CGZ(s);
    // Strains in the order xx, yy, xy, zz, xz, yz; the shear strains are the
    // section's mean ones, so the patch stresses add up to the generalised
    // stresses of the section matrix.
    double e[6] = {STRAT[0], 0, 0, 0, 0, 0};
    // Only type 1 bends and twists: its axial strain varies linearly over the section. With
    // STRAT[0] = 0.001, STRAT[2] = 0.002, y = 0.1 and z = 0 it is 0.0012. The other types keep the
    // uniform axial strain.
    if (NTYPE == 1) {
      e[0] = STRAT[0] + STRAT[2] * y + STRAT[1] * z;
      e[2] = (STRAT[4] - STRAT[3] * z) * mb3.GAMAY(s);
      e[4] = (STRAT[5] + STRAT[3] * y) * mb3.GAMAZ(s);
    }
    // Stresses in the first six words, strains in the last six, summed over the components with
    // weight f.
    double mix[12] = {};
    for (int k = 1; k <= mdl.NUCOM(m) && k < pt3.NCOMPS; ++k) {
      int kk = k;
      BASE4_B3D(s, q, kk, 2);
      COMPON_B3D(wb3->VB4.data() + cb3->KVDMANB, D, 1);
      // The fibre is free of lateral stress: its lateral strains are the ones
      // that leave yy and zz unloaded.
      double ec[6];
      std::copy_n(e, 6, ec);
      const double a = D(2, 2), b = D(2, 4), cc = D(4, 2), d = D(4, 4);
      const double det = a * d - b * cc;
      // Solves the 2 x 2 system of rows yy and zz by Cramer's rule. With a = d = 4, b = cc = 2,
      // D(2,1) = D(4,1) = 2, axial strain 0.003 and no shear, r2 = r4 = -0.006, det = 12 and both
      // lateral strains are -0.001. Type 30 and a singular system keep them at zero.
      if (NTYPE != 30 && det != 0.0) {
        const double r2 = -(D(2, 1) * ec[0] + D(2, 3) * ec[2] + D(2, 5) * ec[4]);
        const double r4 = -(D(4, 1) * ec[0] + D(4, 3) * ec[2] + D(4, 5) * ec[4]);
        ec[1] = (d * r2 - b * r4) / det;
        ec[3] = (a * r4 - cc * r2) / det;
      }
      double sg[6];
      for (int i = 1; i <= 6; ++i) {
        sg[i - 1] = 0.0;
        for (int j = 1; j <= 6; ++j) sg[i - 1] += D(i, j) * ec[j - 1];
      }
      const double f = mdl.PROPS(mdl.LCPRO(m, 1, k), 35);
      for (int i = 0; i < 6; ++i) {
        mix[i] += f * sg[i];
        mix[6 + i] += f * ec[i];
      }
      for (int comp : {k, 0}) {
        const double* sv = comp == 0 ? mix : sg;
        const double* ev = comp == 0 ? mix + 6 : ec;
        // The composite's point is complete after its last component.
        if (comp == 0 && k != mdl.NUCOM(m)) continue;
        for (int quad : {q, 0}) {
          if (quad == 0 && q != 1) continue;
          // Loading state 1 and storing state 2 measures each increment from the accepted state,
          // not from the previous iteration: accepted 100, then trials 130 and 120, give
          // increments 30 and 20. Plastic strains and rates pass through unchanged.
          BASE3_B3D(IELEM, IGAUS, quad, comp, 1, 2);
          double* r = wb3->VB3.data();
          for (int i = 0; i < 6; ++i) {
            // The increments must be taken before the totals below overwrite the accepted values.
            r[b3d::kSTRESC + i] = sv[i] - r[b3d::kSTRSGC + i];
            r[b3d::kSTRANC + i] = ev[i] - r[b3d::kSTRATC + i];
            r[b3d::kSTRSGC + i] = sv[i];
            r[b3d::kSTRATC + i] = ev[i];
          }
          BASE3_B3D(IELEM, IGAUS, quad, comp, 2, 1);
        }
      }
    }
  }
}

}  // namespace zelk
