// The material block of the 3D data file, card by card.
#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/run/control.h"
#include "core/run/free_read.h"
#include "core/run/material_constants.h"
#include "core/run/model_arrays.h"
#include "core/run/read_line.h"
#include "core/run/runend.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/listread.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "solid3d/driver/checks3d.h"
#include "solid3d/input/input3d.h"
#include "solid3d/materials/material_steps.h"
#include "solid3d/materials/materials.h"

namespace zelk {
namespace matin {

double& slot(int imat, int k) { return mdl.PROPS(imat, k); }

int truncInt(double v) {
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

std::string materialName(int imat) {
  if (imat < 1 || imat >= static_cast<int>(mdl.MATNAME.size())) return {};
  return std::string(rt::rtrim(mdl.MATNAME[imat]));
}

std::string materialText(int imat) {
  return "material " + std::to_string(imat) + " (" + materialName(imat) + ")";
}

void stopRun(const std::string& text, double v1, double v2, const std::string& why) {
  ctl->STOP_TEXT = rt::fpad(text, 64);
  // The listing keeps 64 characters; the console line is whole.
  endRunWithErrorBlock(v1, v2, text, why.empty() ? text : text + ": " + why);
}

}  // namespace matin

namespace {

using namespace matin;

constexpr int kSlots = 100;

// Reading groups 1 to 16 and the slots they fill, in reading order.
const std::vector<std::vector<int>>& propertyGroups() {
  static const std::vector<std::vector<int>> groups = {
      {1, 2, 3, 4, 5, 6, 7},
      {8, 9, 10, 11, 12, 13},
      {14, 15, 16, 17, 18, 19},
      {20, 21, 22},
      {23, 24, 25},
      {26, 27, 28, 29},
      {30, 31, 51, 52, 53, 54, 93, 94, 95, 96, 97, 98, 99, 100},
      {32, 33, 34},
      {36, 37, 38, 39, 40, 41, 42, 43, 68, 69},
      {44, 72, 73},
      {74, 75, 76, 77, 78, 79},
      {45, 46, 47, 48, 70, 71},
      {49, 50},
      {55, 56, 57, 58},
      {59, 60},
      {61, 62, 63, 64},
  };
  return groups;
}

// The per-material arrays are the model reader's; a block read on its own
// (or after a model without them) gets them here, keeping what exists.
void ensureArrays() {
  const int n = std::max(ctl->NMATS, 0);
  if (static_cast<int>(mdl.MATNAME.size()) < n + 1) mdl.MATNAME.resize(n + 1);
  for (rt::Array<int>* a : {&mdl.NCRIT, &mdl.NCRIP, &mdl.NTINT, &mdl.NFLUG, &mdl.NHARD, &mdl.NMATX})
    if (!a->allocated()) a->allocate(n);
  if (!mdl.PROPS.allocated()) mdl.PROPS.allocate(n, kSlots);
  for (rt::Array<double>* a : {&mdl.XTEMPE, &mdl.YDATAE, &mdl.XTEMPV, &mdl.YDATAV, &mdl.XTEMPS, &mdl.YDATAS})
    if (!a->allocated()) a->allocate(kMaxTablePoints, n);
}

std::string defaultName(int imat) {
  const std::string num = imat >= 10 ? rt::fmtI(imat, 2) : "0" + rt::fmtI(imat, 1);
  return "Sim-Mat" + num;
}

void readTable(int imat, int countSlot, rt::Array<double>& x, rt::Array<double>& y) {
  double count = 0.0;
  rt::readList(1, {count});
  slot(imat, countSlot) = count;
  const int n = truncInt(count);
  if (n > kMaxTablePoints)
    stopRun(" >>>> MORE THAN 20 POINTS IN A TEMPERATURE TABLE, MATERIAL " + materialName(imat), imat, count);
  // One point interpolates nothing (a factor of 0), and the interpolation
  // runs over increasing temperatures.
  if (n == 1)
    stopRun(" >>>> TEMPERATURE TABLE NEEDS 2 TO 20 POINTS, MATERIAL " + materialName(imat), imat, count);
  for (int i = 1; i <= n; ++i) rt::readList(1, {x(i, imat), y(i, imat)});
  for (int i = 2; i <= n; ++i)
    if (!(x(i, imat) > x(i - 1, imat)))
      stopRun(" >>>> TEMPERATURES OF A TABLE DO NOT INCREASE, MATERIAL " + materialName(imat), imat, i);
}

// Laws 11, 12 and 18 divide by their damage threshold (slot 30) and ratio
// (slot 31), law 11 by its fracture energy (slot 13) and relaxation time
// (slot 50): a plastic card that leaves them 0 would end on a division by
// zero. Law 18's logistic damage curves (type 2) divide by their first two
// parameters: a card that leaves them 0 (as law 4's cards, whose type 2 is
// the exponential curve, do) would too.
void checkDamageCurves(int imat) {
  const int law = mdl.NTINT(imat);
  if (law != 11 && law != 12 && law != 18) return;
  static const char* what[] = {"damage threshold", "damage ratio", "fracture energy", "relaxation time"};
  const int slots[] = {30, 31, 13, 50};
  for (int i = 0; i < (law == 11 ? 4 : 2); ++i)
    if (!(slot(imat, slots[i]) > 0.0))
      stopRun(" >>>> DAMAGE SLOT NOT POSITIVE, MATERIAL " + materialName(imat), slots[i],
              slot(imat, slots[i]),
              "law " + std::to_string(law) + " takes its " + what[i] + " from slot " +
                  std::to_string(slots[i]) + ", which must be above 0");
  if (law != 18) return;
  for (int type : {51, 94}) {
    if (slot(imat, type) != 2.0) continue;
    const int a = type == 51 ? 95 : 98;
    for (int k : {a, a + 1})
      if (slot(imat, k) == 0.0)
        stopRun(" >>>> LAW 18 LOGISTIC DAMAGE CURVE WITH A ZERO SLOT, MATERIAL " + materialName(imat), k,
                slot(imat, k),
                "slot " + std::to_string(type) + " = 2 takes the curve's factors from slots " +
                    std::to_string(a) + " and " + std::to_string(a + 1) + ", which may not be 0");
  }
}

// The codes line holds six integer codes: a word among them would be
// passed over and shift the codes after it by one place.
void checkCodesLine(int imat, int iend, const std::string& word, int nnum) {
  const std::string what = "the model codes line of material " + std::to_string(imat);
  if (iend != 0) rt::ioError(1, "end of file in " + what);
  if (word[0] == '!') rt::ioError(1, what + " is blank or a comment (six integer codes expected)");
  if (word[0] != ' ')
    rt::ioError(
        1, what + " holds the word \"" + std::string(rt::rtrim(word)) + "\" (six integer codes expected)");
  if (nnum < 6)
    rt::ioError(1, what + " holds " + std::to_string(nnum) + " numbers (six integer codes expected)");
}

// The elasto-plastic laws evaluate the yield function and the potential by
// their codes. Only criteria 1 to 5 have a yield function (6 to 8 are
// damage criteria: the law would stay elastic under any stress), and code 8
// has no gradient: as the potential of the laws that flow along it (all but
// law 3, which flows along the yield gradient) it gives no plastic strain,
// and the first plastic step divides by zero or finds no return.
void checkPlasticCodes(int imat) {
  const int law = mdl.NTINT(imat);
  if (!elastoPlasticLaw(law)) return;
  const struct {
    const char* name;
    int code, last;
    const char* why;
  } codes[] = {
      {"yield criterion NCRIT", mdl.NCRIT(imat), 5, "6 to 8 are damage criteria, with no yield function"},
      {"plastic potential NCRIP", mdl.NCRIP(imat), law == 3 ? 8 : 7,
       "8 is a damage criterion, with no flow direction"}};
  for (const auto& c : codes)
    if (c.code < 1 || c.code > c.last)
      stopRun(
          " >>>> CRITERION CODE OUTSIDE 1.." + std::to_string(c.last) + ", MATERIAL " + materialName(imat),
          imat, c.code,
          recordPlace(1) + ": " + materialText(imat) + ": the " + c.name + " code " + std::to_string(c.code) +
              " of law " + std::to_string(law) + " is outside 1 to " + std::to_string(c.last) +
              (c.code > c.last && c.code <= 8 ? std::string(" (") + c.why + ")" : std::string()));
}

// The orthotropic elastic matrix divides by 1 - the products of its Poisson
// ratios (those the card gives and those derived from them): at zero or
// below the ratios give no stiffness. A stress-mapping ratio is divided by.
void checkOrthotropicRatios(int imat) {
  const auto P = [imat](int k) { return slot(imat, k); };
  const double d =
      1.0 - P(41) * P(42) - P(38) * P(39) - P(38) * P(36) * P(42) - P(2) * P(36) - P(2) * P(39) * P(41);
  if (!(d > 0.0))
    stopRun(" >>>> POISSON RATIOS GIVE NO STIFFNESS, MATERIAL " + materialName(imat), imat, d,
            "material " + std::to_string(imat) + " (" + materialName(imat) +
                "): the Poisson's ratios of slots 2, 36, 38, 39, 41 and 42 give 1 - their products = " +
                rt::gtext(d, 6) + ", no stiffness (positive expected)");
  for (int k : {45, 46, 47, 48, 70, 71})
    if (P(k) != 0.0 && !(std::fabs(P(k)) >= kSmallestFraction))
      stopRun(" >>>> STRESS-MAPPING RATIO BELOW 1E-50, MATERIAL " + materialName(imat), imat, k,
              materialText(imat) + ", slot " + std::to_string(k) + ": the stress-mapping ratio " +
                  rt::gtext(P(k), 6) + " is below 1e-50");
}

// A property beyond +-1e50 is no modulus, length or strength in any units:
// its products in the elastic matrix and the stiffness leave the double range.
void checkGroup(int imat, const std::vector<int>& group, const std::vector<double>& values) {
  for (std::size_t k = 0; k < group.size(); ++k)
    if (!(std::fabs(values[k]) <= kLargestDataValue))
      checkDataValue(1, values[k], materialText(imat) + ", slot " + std::to_string(group[k]));
}

}  // namespace

void CONSTITUTIVAS() {
  ensureArrays();
  const bool restart = rt::startsWith(ctl->RESTART, "START2");
  if (!restart) {
    rt::writeRecord(2, "");
    rt::writeRecord(2, "");
    rt::writeRecord(2, "       MATERIAL PROPERTIES DEFINITION :");
    rt::writeRecord(2, std::string(6, ' ') + std::string(31, '-'));
  }
  std::string w[5];
  int iend = 0, nnum = 0;
  rt::Array<double> nums;
  HyperelasticFile hyper;
  CardPoints points;
  std::vector<double> buf;
  for (int card = 1; card <= ctl->NMATS; ++card) {
    READ_LINE(1, iend, w[0], w[1], w[2], w[3], w[4], nnum, nums);
    int imat = 0;
    rt::readList(1, {imat});
    if (imat < 1 || imat > ctl->NMATS) {
      ctl->STOP_TEXT = rt::fpad(" >>>> MATERIAL NUMBER OUT OF RANGE IN THE MATERIAL BLOCK", 64);
      RUNEND_V3D(imat, ctl->NMATS, ctl->STOP_TEXT);
    }

    std::string name;
    if (w[0][0] == '!' || rt::startsWith(w[0], "---")) {
      name = defaultName(imat);
    } else {
      for (const std::string& word : w) name += rt::rtrim(word);
    }
    mdl.MATNAME[imat] = rt::fpad(name, 30);

    READ_LINE(1, iend, w[0], w[1], w[2], w[3], w[4], nnum, nums);
    checkCodesLine(imat, iend, w[0], nnum);
    mdl.NCRIT(imat) = truncInt(nums(1));
    mdl.NCRIP(imat) = truncInt(nums(2));
    mdl.NTINT(imat) = truncInt(nums(3));
    mdl.NFLUG(imat) = truncInt(nums(4));
    mdl.NHARD(imat) = truncInt(nums(5));
    mdl.NMATX(imat) = truncInt(nums(6));
    // The law code picks the constitutive law: one the library does not
    // have (21 is a gap in the table) cannot be analysed.
    if (mdl.NTINT(imat) < 0 || mdl.NTINT(imat) > 23 || mdl.NTINT(imat) == 21)
      stopRun(" >>>> UNKNOWN CONSTITUTIVE LAW, MATERIAL " + materialName(imat), imat, mdl.NTINT(imat),
              "law " + std::to_string(mdl.NTINT(imat)) + " is not built");
    checkPlasticCodes(imat);

    for (const std::vector<int>& group : propertyGroups()) {
      buf.assign(group.size(), 0.0);
      rt::readList(1, {std::span<double>(buf)});
      checkGroup(imat, group, buf);
      for (std::size_t k = 0; k < group.size(); ++k) slot(imat, group[k]) = buf[k];
    }
    readTable(imat, 65, mdl.XTEMPE, mdl.YDATAE);
    readTable(imat, 66, mdl.XTEMPV, mdl.YDATAV);
    readTable(imat, 67, mdl.XTEMPS, mdl.YDATAS);

    points.EPS.clear();
    points.SIG.clear();
    const int nhard = mdl.NHARD(imat);
    if ((nhard == 3 && slot(imat, 8) == 5.0) || (nhard == 1 && slot(imat, 8) == 6.0) ||
        (nhard == 1 && slot(imat, 14) == 6.0)) {
      const int n = std::max(truncInt(slot(imat, 9)), 0);
      points.EPS.assign(n, 0.0);
      points.SIG.assign(n, 0.0);
      for (int i = 0; i < n; ++i) rt::readList(1, {points.EPS[i], points.SIG[i]});
    }

    checkDamageCurves(imat);
    const int law = mdl.NTINT(imat);
    if (law == 16 || law == 17 || law == 23) hyperelasticStep(imat, hyper);
    double eref = 0.0;
    derivedConstants(imat, eref);
    hardeningCurves(imat, eref, points);
    if (!restart) {
      echoFirstHalf(imat);
      echoSecondHalf(imat);
    } else {
      // A restart must compute with the material of the run it continues,
      // so the constants the echo derives are derived here too.
      completeElasticConstants(imat);
    }
    checkOrthotropicRatios(imat);
  }
  std::string closing;
  rt::readList(1, {rt::Target(closing, 30)});
  noteMaterialsEnd(closing);
  INTEGR3D(ctl->NGAUP);
  CHECK2_V3D();
}

}  // namespace zelk
