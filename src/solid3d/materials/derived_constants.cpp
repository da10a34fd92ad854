// Constants derived from a material card: angles in radians, the
// Drucker-Prager tension-compression ratios, reference modulus, hardening
// curves from stress-strain points and the slope conversion.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/run/control.h"
#include "core/run/material_constants.h"
#include "core/run/model_arrays.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "solid3d/materials/material_steps.h"
#include "solid3d/materials/materials.h"

namespace zelk::matin {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kFitTerms = 7;

// |(sin a + 3) / (3 sin a - 3)|; an angle of 90 degrees has no ratio.
double dpRatio(int imat, double angle, const char* what) {
  const double s = std::sin(angle);
  const double den = 3.0 * s - 3.0;
  if (den == 0.0)
    stopRun(std::string(" >>>> ") + what + " ANGLE OF 90 DEGREES, MATERIAL " + materialName(imat), imat,
            90.0);
  return std::abs((s + 3.0) / den);
}

// Widens XEPS and YSIG to at least `width` columns, keeping their rows.
void widenCurveTables(int width) {
  const int nmats = std::max(ctl->NMATS, 0);
  if (!mdl.XEPS.allocated()) {
    mdl.XEPS.allocate(nmats, std::max(width, 0));
    mdl.YSIG.allocate(nmats, std::max(width, 0));
    return;
  }
  const long w = mdl.XEPS.extent(2);
  if (w >= width) return;
  rt::Array<double> LOC_EPS = std::move(mdl.XEPS), LOC_SIG = std::move(mdl.YSIG);
  mdl.XEPS.allocate(nmats, width);
  mdl.YSIG.allocate(nmats, width);
  for (long j = 1; j <= w; ++j)
    for (int i = 1; i <= nmats; ++i) {
      mdl.XEPS(i, j) = LOC_EPS(i, j);
      mdl.YSIG(i, j) = LOC_SIG(i, j);
    }
}

// The fit needs seven distinct strains; fewer leave the polynomial
// undetermined, and the run would go on with a meaningless curve.
void requireFittablePoints(int imat, const CardPoints& pts) {
  std::vector<double> x = pts.EPS;
  std::sort(x.begin(), x.end());
  const long distinct = std::unique(x.begin(), x.end()) - x.begin();
  if (distinct < kFitTerms)
    stopRun(" >>>> STRESS-STRAIN POINTS CANNOT BE FITTED, MATERIAL " + materialName(imat), imat,
            static_cast<double>(distinct));
}

// Writes the polynomial's values at the first and last strain into the
// slots vFirst, vLast and the strains into sFirst, sLast.
void fittedRange(int imat, const double* c, const CardPoints& pts, int sFirst, int vFirst, int sLast,
                 int vLast) {
  const double e1 = pts.EPS.front(), en = pts.EPS.back();
  slot(imat, sFirst) = e1;
  slot(imat, sLast) = en;
  slot(imat, vFirst) = 0.0;
  slot(imat, vLast) = 0.0;
  double p1 = 1.0, pn = 1.0;
  for (int j = 0; j < kFitTerms; ++j) {
    slot(imat, vFirst) += c[j] * p1;
    slot(imat, vLast) += c[j] * pn;
    p1 *= e1;
    pn *= en;
  }
}

}  // namespace

// Elastic constants no law can compute with: a negative modulus, and a
// Poisson ratio of 0.5 or more (or -1 or less) in slot 2, which every
// material's isotropic reference matrix is built from (1 - 2 nu divides its
// bulk modulus). The incompressible hyperelastic laws set their own 0.4999.
void checkElasticCard(int imat) {
  const int law = mdl.NTINT(imat);
  if (law == 16 || law == 17) return;
  for (int k : {1, 37, 40})
    if (slot(imat, k) < 0.0)
      stopRun(" >>>> NEGATIVE YOUNG MODULUS, MATERIAL " + materialName(imat), imat, slot(imat, k));
  // Without a modulus the material carries nothing: the first solve would
  // find a mechanism.
  if (slot(imat, 1) == 0.0)
    stopRun(" >>>> ZERO YOUNG MODULUS, MATERIAL " + materialName(imat), imat, 0.0,
            "material " + std::to_string(imat) + " (" + materialName(imat) +
                "): slot 1 (Exx), the Young's modulus, is 0");
  const double nu = slot(imat, 2);
  if (std::max(slot(imat, 1), slot(imat, 37)) > 0.0 && !(nu < 0.5 && nu > -1.0))
    stopRun(" >>>> POISSON RATIO OUTSIDE (-1, 0.5), MATERIAL " + materialName(imat), imat, nu);
  // A shear modulus left at 0 is derived from the two Young's moduli of its
  // plane, and divides by each. The multiscale law forms its own moduli.
  if (law == 20) return;
  const struct {
    int g, e;
    const char *gname, *ename;
  } shears[] = {
      {43, 37, "Gxy", "Eyy"}, {68, 40, "Gxz", "Ezz"}, {69, 37, "Gyz", "Eyy"}, {69, 40, "Gyz", "Ezz"}};
  for (const auto& s : shears)
    if (slot(imat, s.g) == 0.0 && slot(imat, s.e) == 0.0)
      stopRun(" >>>> ZERO YOUNG MODULUS, MATERIAL " + materialName(imat), s.e, 0.0,
              materialText(imat) + ": slot " + std::to_string(s.e) + " (" + s.ename +
                  "), the Young's modulus, is 0, and the shear modulus " + s.gname + " of slot " +
                  std::to_string(s.g) + ", left 0, is derived from it");
}

namespace {

// The elasto-plastic laws start from the yield stress of slot 7; a negative
// one would only end the run later, inside the return of some Gauss point.
bool plasticLaw(int imat) { return elastoPlasticLaw(mdl.NTINT(imat)); }

void checkPlasticCard(int imat) {
  if (!plasticLaw(imat)) return;
  const int law = mdl.NTINT(imat);
  if (slot(imat, 7) < 0.0)
    stopRun(" >>>> NEGATIVE YIELD STRESS, MATERIAL " + materialName(imat), imat, slot(imat, 7));
  // Laws 1, 8, 9 and 10 scale their hardening by the yield stress: at 0 the
  // first plastic step divides by it.
  if (slot(imat, 7) == 0.0 && law != 2 && law != 3)
    stopRun(" >>>> ZERO YIELD STRESS, MATERIAL " + materialName(imat), imat, 0.0,
            "material " + std::to_string(imat) + " (" + materialName(imat) +
                "): slot 7, the yield stress, is 0, and the plastic law " + std::to_string(law) +
                " divides by it (above 0 expected)");
}

void checkHardeningData(int imat) {
  const HardeningFault f = hardeningFault(imat);
  if (f.slot != 0)
    stopRun(" >>>> HARDENING DATA OUT OF RANGE, MATERIAL " + materialName(imat), f.slot,
            mdl.PROPS(imat, f.slot), materialText(imat) + ": " + f.why);
}

// The damage laws 4 and 12 take their equivalent stress from the criteria
// up to 7, law 5 (and 13) its yield value from those up to 5: a higher code
// would leave the material elastic whatever its stress.
void checkDamageCriterion(int imat) {
  const int law = mdl.NTINT(imat), crit = mdl.NCRIT(imat);
  const int last = law == 4 || law == 12 ? 7 : law == 5 || law == 13 ? 5 : 0;
  if (last > 0 && crit > last)
    stopRun(" >>>> DAMAGE CRITERION NOT AVAILABLE FOR THIS LAW, MATERIAL " + materialName(imat), crit, law,
            materialText(imat) + ": the damage law " + std::to_string(law) + " takes criteria up to " +
                std::to_string(last) + ", and its card gives " + std::to_string(crit) +
                " (NCRIT), which would leave it elastic under any stress");
  // The potential code 7 shows the law the shear stresses alone, which a
  // damage card that names criterion 7 beside it seldom means: say so.
  if (last > 0 && mdl.NCRIP(imat) == 7)
    rt::errorLine("note: material " + std::to_string(imat) + " (" + materialName(imat) +
                  "): the potential code 7 (NCRIP) hides the normal stresses from the damage law " +
                  std::to_string(law) + ": they stay elastic, and only the shear stresses damage it");
}

}  // namespace

void derivedConstants(int imat, double& eref) {
  checkElasticCard(imat);
  checkPlasticCard(imat);
  checkDamageCriterion(imat);
  const double e1 = slot(imat, 1), e37 = slot(imat, 37);
  eref = e1 >= e37 ? e1 : e37;
  slot(imat, 5) = (kPi * slot(imat, 5)) / 180.0;
  slot(imat, 6) = (kPi * slot(imat, 6)) / 180.0;
  if (mdl.NCRIT(imat) == 4) slot(imat, 20) = dpRatio(imat, slot(imat, 6), "FRICTION");
  if (mdl.NCRIP(imat) == 4) slot(imat, 26) = dpRatio(imat, slot(imat, 5), "DILATANCY");
  if (mdl.NCRIP(imat) == 6) slot(imat, 2) = slot(imat, 38) = slot(imat, 41) = 0.0;
  checkHardeningData(imat);
  if (slot(imat, 20) != 0.0 && mdl.NHARD(imat) == 1) {
    slot(imat, 10) *= slot(imat, 20);
    slot(imat, 11) *= slot(imat, 20);
  }
}

void hardeningCurves(int imat, double eref, CardPoints& pts) {
  const int nhard = mdl.NHARD(imat);
  const int n = static_cast<int>(pts.EPS.size());
  double exfit[kFitTerms];
  if (nhard == 3 && slot(imat, 8) == 5.0) {
    // An elasto-plastic law reads the curve between its points: one point
    // gives no slope.
    if (n < 2 && plasticLaw(imat))
      stopRun(" >>>> HARDENING CURVE NEEDS 2 OR MORE POINTS, MATERIAL " + materialName(imat), imat,
              static_cast<double>(n));
    widenCurveTables(n);
    for (int i = 1; i <= n; ++i) {
      mdl.XEPS(imat, i) = pts.EPS[i - 1];
      mdl.YSIG(imat, i) = pts.SIG[i - 1];
    }
  }
  if (nhard == 1 && slot(imat, 8) == 6.0) {
    requireFittablePoints(imat, pts);
    EXPONFIT(exfit, n, pts.EPS.data(), pts.SIG.data());
    widenCurveTables(kFitTerms);
    for (int j = 1; j <= kFitTerms; ++j) mdl.XEPS(imat, j) = exfit[j - 1];
    fittedRange(imat, exfit, pts, 9, 10, 11, 12);
  }
  if (nhard == 1 && slot(imat, 14) == 6.0) {
    requireFittablePoints(imat, pts);
    if (slot(imat, 20) != 1.0) {
      for (double& s : pts.SIG) s *= slot(imat, 20);
      slot(imat, 19) = slot(imat, 20) * slot(imat, 13);
    }
    EXPONFIT(exfit, n, pts.EPS.data(), pts.SIG.data());
    widenCurveTables(kFitTerms);
    for (int j = 1; j <= kFitTerms; ++j) mdl.YSIG(imat, j) = exfit[j - 1];
    fittedRange(imat, exfit, pts, 15, 16, 17, 18);
  }
  pts.EPS.clear();
  pts.SIG.clear();
  // Slope against total strain -> slope against plastic strain. A card
  // without a modulus has no reference to convert against.
  if (eref != 0.0)
    for (int k : {11, 17})
      if (slot(imat, k) != eref) slot(imat, k) = slot(imat, k) / (1.0 - slot(imat, k) / eref);
  if (mdl.NCRIT(imat) == 7 && mdl.NTINT(imat) == 4) {
    if (!(slot(imat, 1) > 0.0))
      stopRun(" >>>> DAMAGE MODEL NEEDS A POSITIVE YOUNG MODULUS, MATERIAL " + materialName(imat), imat,
              slot(imat, 1));
    slot(imat, 30) = slot(imat, 30) / std::sqrt(slot(imat, 1));
  }
}

}  // namespace zelk::matin
