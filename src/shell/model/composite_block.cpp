// Composite block of the shell data file: per-composite input tables, the
// compact tables by layer and entry built from them, and the groups of
// composites with one layer count.
#include <cmath>
#include <string>
#include <vector>

#include "core/numerics/numeric_helpers.h"
#include "core/run/control.h"
#include "core/run/free_read.h"
#include "core/run/memory.h"
#include "runtime/text.h"
#include "shell/model/shell_input.h"
#include "shell/model/shell_module.h"
#include "shell/model/shell_read.h"

namespace zelk {

// Reads the composites of the shell data file into wide tables sized by the largest layer count,
// then packs them into compact tables addressed through running offsets. Mode 1 allocates the wide
// tables, DKTOPTREADDTSCOMPOSITEDATA fills and checks them, and mode 0 packs them before freeing
// them. The packing ends by grouping composites of equal layer count, listing the materials found
// at each layer position and giving each element its group. Elements must therefore know their
// composite number before mode 0 runs.
void DKTOPTALLOCATECOMPOSITEINFOTEM(int MODE) {
  const long NC = ctl->NMATC, NL = ctl->MLAYR, NM = ctl->NMATS;
  if (MODE == 1) {
    shl.TYLAY.allocate(NC, NL);
    for (auto& s : shl.TYLAY) s.assign(64, ' ');
    AMEMRP2(shl.PVLAY, NC, NL, "PVLAY", "PVLAY");
    AMEMIP2(shl.NUCOMF, NC, NL, "NUCOMF", "NUCOMF");
    // One slot more than the layers: slot 1 takes the total thickness, slot J + 1 the thickness of
    // layer J.
    AMEMRP2(shl.THLAY, NC, NL + 1, "ThLay", "ThLay");
    AMEMRP3(shl.LAEULER, NC, NL, 3, "LAEULER", "LAEULER");
    AMEMIP3(shl.LCPRO, NC, NL, NM, "LCPRO", "LCPRO");
    AMEMRP3(shl.PARTV, NC, NL, NM, "PARTV", "PARTV");
    AMEMIP3(shl.SPDFLAG, NC, NL, 6, "SPdFlag", "SPdFlag");
    AMEMRP3(shl.FIBUCK, NC, NL, 6, "FiBuck", "FiBuck");
  } else if (MODE == 0) {
    DKTOPTALLOCATECOMPOSITEINFO();
    shl.TYLAY.deallocate();
    DMEMRP2(shl.PVLAY, "PVLAY", "PVLAY");
    DMEMIP2(shl.NUCOMF, "NUCOMF", "NUCOMF");
    DMEMRP2(shl.THLAY, "ThLay", "ThLay");
    DMEMRP3(shl.LAEULER, "LAEULER", "LAEULER");
    DMEMIP3(shl.LCPRO, "LCPRO", "LCPRO");
    DMEMRP3(shl.PARTV, "PARTV", "PARTV");
    DMEMIP3(shl.SPDFLAG, "SPdFlag", "SPdFlag");
    DMEMRP3(shl.FIBUCK, "FiBuck", "FiBuck");
  }
}

// Entries may come in any order, as each names its composite. There are exactly NMATC of them, so
// a number given twice leaves another one missing, and the check after the loop refuses the block:
// entries numbered 1, 2, 2 are reported as composite 3 missing.
void DKTOPTREADDTSCOMPOSITEDATA() {
  std::vector<bool> named(ctl->NMATC + 1, false);
  for (int entry = 1; entry <= ctl->NMATC; ++entry) {
    const std::string what = "composite entry " + std::to_string(entry);
    int IC = 0, NL = 0;
    {
      FreeRead r(1, "the composite record of " + what);
      r.need(IC), r.need(NL);
    }
    // Both numbers serve as table index or loop bound, so they are checked before the first store.
    // A layer count of 0 is accepted and leaves a composite with total thickness 0.
    shellread::inRange(IC, 1, ctl->NMATC, "the composite number of " + what);
    shellread::inRange(NL, 0, ctl->MLAYR, "the layer count of composite " + std::to_string(IC));
    named[IC] = true;
    shl.NULAY(IC) = NL;
    double sum = 0.0;
    for (int J = 1; J <= NL; ++J) {
      const std::string lay = "layer " + std::to_string(J) + " of composite " + std::to_string(IC);
      std::string kind(64, ' ');
      if (rt::readListStatus(1, {rt::Target(kind, 64), rt::Target(shl.PVLAY(IC, J)),
                                 rt::Target(shl.LAEULER(IC, J, 1)), rt::Target(shl.LAEULER(IC, J, 2)),
                                 rt::Target(shl.LAEULER(IC, J, 3))}) != rt::ReadStatus::Ok)
        rt::ioError(1, "the record of " + lay + " (kind, thickness, three angles) could not be read");
      shl.TYLAY(IC, J) = kind;
      // The comparison is negated so that a NaN, which fails every ordered comparison, is refused
      // along with values that are too large.
      for (double v : {shl.PVLAY(IC, J), shl.LAEULER(IC, J, 1), shl.LAEULER(IC, J, 2), shl.LAEULER(IC, J, 3)})
        if (!(std::fabs(v) <= kLargestDataValue))
          rt::ioError(1, "the record of " + lay + " holds " + shellread::number(v) + ", beyond +-1e50");
      // One reader serves the rest of the layer, so the fields must be taken in file order: the
      // count (P only), number and fraction pairs, then six flags (SP only).
      FreeRead r(1, "the material record of " + lay);
      // A fraction scales the layer's stiffness, which the solution divides by.
      auto fraction = [&](int K) {
        // Zero passes this check, so a P layer may list a material without volume; the SP branch
        // refuses it separately.
        r.need(shl.PARTV(IC, J, K));
        const double f = shl.PARTV(IC, J, K);
        if (f < 0.0)
          rt::ioError(1, "the volume fraction " + shellread::number(f) + " of material " + std::to_string(K) +
                             " of " + lay + " is below 0");
        if (f != 0.0 && !(std::fabs(f) >= kSmallestFraction))
          rt::ioError(1, "the volume fraction " + shellread::number(f) + " of material " + std::to_string(K) +
                             " of " + lay + " is below 1e-50 (a fraction of 1e-50 to 1)");
      };
      // The materials share their layer: more than all of it would make the
      // layer stiffer than its stiffest material (round-off allowed).
      auto wholeLayer = [&](int n) {
        double parts = 0.0;
        for (int K = 1; K <= n; ++K) parts += shl.PARTV(IC, J, K);
        if (sharesExceedWhole(parts, n))
          rt::ioError(1, "the volume fractions of " + lay + " add up to " + shellread::number(parts) +
                             ", more than the whole layer");
      };
      if (rt::feq(kind, "P")) {
        const int N = r.integer();
        shellread::inRange(N, 0, ctl->NMATS, "the material count of " + lay);
        shl.NUCOMF(IC, J) = N;
        for (int K = 1; K <= N; ++K) {
          r.need(shl.LCPRO(IC, J, K));
          shellread::inRange(shl.LCPRO(IC, J, K), 1, ctl->NMATS,
                             "material " + std::to_string(K) + " of " + lay);
          fraction(K);
        }
        wholeLayer(N);
        // P layers have no flags on their record; zeros give the later copy into J_SPDFLAG a
        // defined value.
        for (int f = 1; f <= 6; ++f) shl.SPDFLAG(IC, J, f) = 0;
      } else if (rt::feq(kind, "SP")) {
        // No count is read here, since the rule takes exactly two materials. Their order matters:
        // DKTOPTSETSDB_2_INITIALDATA gives the first and the second different starting values.
        for (int K = 1; K <= 2; ++K) {
          r.need(shl.LCPRO(IC, J, K));
          shellread::inRange(shl.LCPRO(IC, J, K), 1, ctl->NMATS,
                             "material " + std::to_string(K) + " of " + lay);
          fraction(K);
          // Its strain is the layer's divided by its fraction.
          if (shl.PARTV(IC, J, K) == 0.0)
            rt::ioError(1, "the volume fraction 0 of material " + std::to_string(K) + " of " + lay +
                               " is not above 0: each of the two materials of a serial/parallel layer needs "
                               "a volume");
        }
        wholeLayer(2);
        for (int f = 1; f <= 6; ++f) r.need(shl.SPDFLAG(IC, J, f));
        shl.NUCOMF(IC, J) = 2;
      } else {
        // Another kind has no material record to read: the records after it
        // would each be read as the one before, and the layer would add no
        // stiffness.
        rt::ioError(1, "unknown mixing rule of a composite layer: the kind \"" +
                           std::string(rt::rtrim(kind)) + "\" of " + lay +
                           " is not P (parallel) or SP (serial/parallel), written in upper case");
      }
      shl.THLAY(IC, J + 1) = shl.PVLAY(IC, J);
      sum += shl.PVLAY(IC, J);
    }
    shl.THLAY(IC, 1) = sum;
    // The fractions divide by the total: a composite of layers has to have
    // a thickness.
    if (NL > 0 && !(sum >= kSmallestFraction))
      rt::ioError(1, "the layers of composite " + std::to_string(IC) + " have a total thickness of " +
                         shellread::number(sum) + " (1e-50 or more expected)");
    // PVLAY held thicknesses up to here and holds shares of the total from now on. Layers of 1 and
    // 3 leave THLAY as 4, 1, 3 and PVLAY as 0.25, 0.75. Without layers the loop is skipped, so the
    // total of 0 is never a divisor.
    for (int J = 1; J <= NL; ++J) shl.PVLAY(IC, J) = shl.PVLAY(IC, J) / shl.THLAY(IC, 1);
  }
  // An element names its composite by number: every number must have been given.
  for (int IC = 1; IC <= ctl->NMATC; ++IC)
    if (!named[IC])
      rt::ioError(1, "composite " + std::to_string(IC) + " is named by no entry of the composite block");
}

// Works in two passes: the first counts layers and material entries to size the compact tables,
// the second copies the wide tables in the same order, composite by composite and layer by layer.
void DKTOPTALLOCATECOMPOSITEINFO() {
  const int NC = ctl->NMATC;
  AMEMIP1(shl.I_LAY, NC + 1, "I_Lay", "I_Lay");
  AMEMRP1(shl.J_THTOT, NC, "J_ThTot", "J_ThTot");
  long entries = 0;
  for (int IC = 1; IC <= NC; ++IC) {
    // Offsets, not first positions: the layers of IC sit at I_LAY(IC) + 1 to I_LAY(IC + 1). Layer
    // counts 2 and 3 give 0, 2, 5, so composite 2 owns layers 3 to 5. The sum counts on I_LAY(1)
    // being 0 after allocation.
    shl.I_LAY(IC + 1) = shl.I_LAY(IC) + shl.NULAY(IC);
    for (int J = 1; J <= shl.NULAY(IC); ++J) entries += shl.NUCOMF(IC, J);
  }
  const long layers = shl.I_LAY(NC + 1);
  shl.J_TYLAY.allocate(layers);
  AMEMIP1(shl.I_MATS, layers + 1, "I_MatS", "I_MatS");
  AMEMIP1(shl.J_MATS, entries, "J_MatS", "J_MatS");
  AMEMRP1(shl.J_PARTV, entries, "J_PARTV", "J_PARTV");
  AMEMRP1(shl.J_PVLAY, layers, "J_PVLAY", "J_PVLAY");
  AMEMRP1(shl.J_THLAY, layers, "J_ThLay", "J_ThLay");
  AMEMRP1(shl.J_ZHLAY, layers, "J_ZhLay", "J_ZhLay");
  AMEMRP2(shl.J_LAEULER, 3, layers, "J_LAEULER", "J_LAEULER");
  AMEMIP2(shl.J_SPDFLAG, 6, layers, "J_SPdFlag", "J_SPdFlag");
  AMEMIP2(shl.J_FIBUCK, 6, layers, "J_FiBuck", "J_FiBuck");
  // L and M run over all composites without a reset, which keeps them in step with the offsets in
  // I_LAY and I_MATS.
  int L = 1, M = 1;
  for (int IC = 1; IC <= NC; ++IC) {
    shl.J_THTOT(IC) = shl.THLAY(IC, 1);
    for (int J = 1; J <= shl.NULAY(IC); ++J) {
      // Same offset scheme one level down: the materials of layer L sit at I_MATS(L) + 1 to
      // I_MATS(L + 1).
      shl.I_MATS(L + 1) = shl.I_MATS(L) + shl.NUCOMF(IC, J);
      shl.J_PVLAY(L) = shl.PVLAY(IC, J);
      shl.J_THLAY(L) = shl.THLAY(IC, J + 1);
      shl.J_TYLAY(L) = rt::fpad(shl.TYLAY(IC, J), kShellLayKind);
      for (int i = 1; i <= 3; ++i) shl.J_LAEULER(i, L) = shl.LAEULER(IC, J, i);
      for (int f = 1; f <= 6; ++f) shl.J_SPDFLAG(f, L) = shl.SPDFLAG(IC, J, f);
      ++L;
      for (int K = 1; K <= shl.NUCOMF(IC, J); ++K) {
        shl.J_MATS(M) = shl.LCPRO(IC, J, K);
        shl.J_PARTV(M) = shl.PARTV(IC, J, K);
        ++M;
      }
    }
  }
  for (int IC = 1; IC <= NC; ++IC) {
    const double t = shl.J_THTOT(IC);
    double s = 0.0;
    for (int J = 1; J <= shl.NULAY(IC); ++J) {
      const int Lj = shl.I_LAY(IC) + J;
      // Height of the layer's middle above the middle of the whole thickness, with s the thickness
      // of the layers before it. Thicknesses 1 and 3 give 0.5 + 0 - 2 = -1.5 and 1.5 + 1 - 2 =
      // 0.5.
      shl.J_ZHLAY(Lj) = (0.5 * shl.J_THLAY(Lj) + s) - 0.5 * t;
      s += shl.J_THLAY(Lj);
    }
  }
  DKTOPTALLOCATECOMPOSITEINFO_SORTOUT();
}

// Needs I_LAY, I_MATS and J_MATS complete. Composites fall into a group by layer count alone,
// whatever their materials.
void DKTOPTALLOCATECOMPOSITEINFO_SORTOUT() {
  const int NC = ctl->NMATC, NM = ctl->NMATS;
  std::vector<int> AUXVECTOR(NC + 1, 1), S_MATC(NC + 1, 0);
  auto layersOf = [](int IC) { return shl.I_LAY(IC + 1) - shl.I_LAY(IC); };
  int groups = 0, grouped = 0;
  while (grouped < NC) {
    // The lowest composite not yet grouped opens the next group. The search needs no bound,
    // because grouped < NC means one is left, and the seed matches itself, so every round makes
    // progress. Layer counts 2, 3, 2 give the groups {1, 3} and {2}.
    int seed = 1;
    while (AUXVECTOR[seed] != 1) ++seed;
    ++groups;
    for (int IC = seed; IC <= NC; ++IC)
      if (AUXVECTOR[IC] == 1 && layersOf(IC) == layersOf(seed)) {
        AUXVECTOR[IC] = 0;
        S_MATC[IC] = groups;
        ++grouped;
      }
  }
  shl.NSTRUCMATC = groups;
  shl.STRUCMATC.allocate(groups);
  for (int g = 1; g <= groups; ++g) {
    ShellStrucMatc& G = shl.STRUCMATC(g);
    for (int IC = 1; IC <= NC; ++IC)
      if (S_MATC[IC] == g) ++G.NU_CMAT;
    G.ID_CMAT.allocate(G.NU_CMAT);
    int n = 0;
    for (int IC = 1; IC <= NC; ++IC)
      if (S_MATC[IC] == g) G.ID_CMAT(++n) = IC;
    G.NU_LAY = layersOf(G.ID_CMAT(1));
    G.EL_NLAY.allocate(G.NU_LAY + 1);
    // Unlike I_LAY these are first positions: the materials of layer position p sit at EL_NLAY(p)
    // to EL_NLAY(p + 1) - 1.
    G.EL_NLAY(1) = 1;
    // Dense flags per layer position give the ascending order without repeats.
    std::vector<char> AUXSMATVEC(static_cast<std::size_t>(NM) * G.NU_LAY, 0);
    long marks = 0;
    for (int c = 1; c <= G.NU_CMAT; ++c) {
      const int IC = G.ID_CMAT(c);
      for (int p = 1; p <= G.NU_LAY; ++p) {
        const int L = shl.I_LAY(IC) + p;
        for (int M = shl.I_MATS(L) + 1; M <= shl.I_MATS(L + 1); ++M) {
          char& f = AUXSMATVEC[static_cast<std::size_t>(p - 1) * NM + shl.J_MATS(M) - 1];
          // Counted only when the flag is first set, so marks equals the number of distinct
          // position and material pairs, the exact length of ID_ELEM.
          if (!f) ++marks;
          f = 1;
        }
      }
    }
    G.ID_ELEM.allocate(marks);
    for (int p = 1; p <= G.NU_LAY; ++p) {
      // If composites of the group use materials 3, 1 and 3 at position 1, ID_ELEM starts with 1,
      // 3 and EL_NLAY with 1, 3.
      int k = G.EL_NLAY(p);
      for (int m = 1; m <= NM; ++m)
        if (AUXSMATVEC[static_cast<std::size_t>(p - 1) * NM + m - 1]) G.ID_ELEM(k++) = m;
      G.EL_NLAY(p + 1) = k;
    }
  }
  // Turns the group lists round into a group number per composite, so that each element needs one
  // lookup.
  std::vector<int> AUXFECOMP(NC + 1, 0);
  AMEMIP1(shl.EL_STRUCCOMP, ctl->NELEM, "El_StrucComp", "El_StrucComp");
  for (int g = 1; g <= groups; ++g)
    for (int c = 1; c <= shl.STRUCMATC(g).NU_CMAT; ++c) AUXFECOMP[shl.STRUCMATC(g).ID_CMAT(c)] = g;
  for (int e = 1; e <= ctl->NELEM; ++e) shl.EL_STRUCCOMP(e) = AUXFECOMP[shl.VBAS5SH(e).IMATC];
  CMEMTCMAT(shl.STRUCMATC, "StrucMATC");
}

}  // namespace zelk
