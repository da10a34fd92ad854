/*
 * Checks the listing of one material card in the beam style and in the plane style. SetUp fills
 * card 1 of the shared model arrays, list() prints it to channel 2 and reads the file back as
 * lines, and the tests look for whole lines, so labels, spacing and number widths all count.
 */
#include "core/run/material_listing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core_fixture.h"

namespace zelk::test {
namespace {

// Serves for all the naming functions of a style: code 4 is listed as C4, so a line shows which
// code was looked up.
std::string named(int k) { return "C" + std::to_string(k); }

class MaterialListing : public CoreTest {
 protected:
  void SetUp() override {
    // Must come first: it resets mdl, and would undo the arrays set up below.
    CoreTest::SetUp();
    for (auto* a : {&mdl.NCRIT, &mdl.NCRIP, &mdl.NFLUG, &mdl.NHARD, &mdl.NMATX, &mdl.NTINT}) {
      a->allocate(1);
      (*a)(1) = 1;
    }
    mdl.NHARD(1) = 2;  // a hardening other than work lists the straight curve
    mdl.PROPS.allocate(1, 100);
    for (int c = 1; c <= 100; ++c) mdl.PROPS(1, c) = 0.0;
    mdl.PROPS(1, 8) = 1.0;  // exponential by its code, straight by NHARD
    mdl.PROPS(1, 35) = 0.25;
    // The three angles differ because their lines share one label and can be told apart only by
    // the value.
    mdl.PROPS(1, 44) = 10.0;
    mdl.PROPS(1, 72) = 20.0;
    mdl.PROPS(1, 73) = 30.0;
    mdl.PROPS(1, 70) = 0.7;
    mdl.PROPS(1, 71) = 0.8;
    rt::open(2, "listing.txt");
  }
  std::vector<std::string> list(bool beam) {
    const MaterialListingStyle style{named, named, named, named, named, named, beam, beam, beam};
    listMaterialCard(1, style);
    rt::flush(2);
    return lines(readFile("listing.txt"));
  }
  static bool has(const std::vector<std::string>& v, const std::string& line) {
    return std::find(v.begin(), v.end(), line) != v.end();
  }
};

const std::string kAngle = "      ANGLE BETWEEN LOCAL AND GLOBAL X AXES.........:  ";
const std::string kFraction = "      FRACTION OF TOTAL VOLUME.......................:        0.250000";
const std::string kXZ = "      XZ DIRECTION..................................:        0.700000";
const std::string kYZ = "      YZ DIRECTION..................................:        0.800000";

TEST_F(MaterialListing, BeamListsThreeAxesSixDirectionsAndTheVolumeFraction) {
  const auto v = list(true);
  EXPECT_TRUE(has(v, "      INTEGRATION ALGORITHM.........................:             C1"));
  // Property 8 holds 1, but with NHARD at 2 the name is asked for code 4.
  EXPECT_TRUE(has(v, "      CURVE TYPE....................................:            C4"));
  EXPECT_TRUE(has(v, kFraction));
  for (const char* row : {"     10.000000", "     20.000000", "     30.000000"})
    EXPECT_TRUE(has(v, kAngle + row)) << row;
  for (const char* axis :
       {"      (ROTATION ABOUT Z)", "      (ROTATION ABOUT Y)", "      (ROTATION ABOUT X)"})
    EXPECT_TRUE(has(v, axis)) << axis;
  EXPECT_TRUE(has(v, kXZ));
  EXPECT_TRUE(has(v, kYZ));
}

TEST_F(MaterialListing, PlaneListsOneAngleAndFourDirections) {
  const auto v = list(false);
  EXPECT_TRUE(has(v, kAngle + "     10.000000"));
  // Properties 72 and 73 still hold 20 and 30; it is the style that keeps them out.
  EXPECT_FALSE(has(v, kAngle + "     20.000000"));
  EXPECT_FALSE(has(v, "      (ROTATION ABOUT Z)"));
  EXPECT_FALSE(has(v, kFraction));
  EXPECT_FALSE(has(v, kXZ));
  EXPECT_FALSE(has(v, kYZ));
  // A zero is listed like any other value, so the XZ and YZ rows are absent because of the style
  // and not because of their numbers.
  EXPECT_TRUE(has(v, "      ZZ DIRECTION..................................:        0.000000"));
}

}  // namespace
}  // namespace zelk::test
