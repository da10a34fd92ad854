// The material block of the 3D program: cards read into their rows, the
// material file of the hyperelastic laws, derived constants, curves fitted
// to stress-strain points, the listing echo and the initial damage.
#include "solid3d/materials/materials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/listread.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "solid3d/database/database3d.h"
#include "support/scratch_dir.h"

namespace zelk {
namespace {

using Points = std::vector<std::pair<double, double>>;

// One material card as a data file gives it.
struct Card {
  // The defaults make a card that reads without a stop, so a test sets only what it is about.
  // Assigning slots as a whole drops the default modulus too, which is why such lists start with
  // slot 1 again.
  std::string nameLine = "MAT";
  int number = 1;
  // Six codes, in the order the reader stores them: NCRIT, NCRIP, NTINT, NFLUG, NHARD, NMATX.
  std::string codes = "2 2 0 1 1 1";
  // A modulus; the slots not given are 0, but Eyy and Ezz, which are Exx's
  // (a zero one is refused where a shear modulus is derived from it).
  std::map<int, double> slots = {{1, 1000.0}};
  // The first three are written after slots 65, 66 and 67, which give their row counts. The points
  // close the card with no count line of their own; for a tabulated or fitted curve slot 9 carries
  // their number.
  Points tableE, tableV, tableS, points;

  // Writes the card in the line order the reader expects, so a change to the card layout in the
  // reader has to be matched here.
  std::string text() const {
    // Each inner list is one data line, and the order is the file's, not the numeric one: 51 to 54
    // and 93 to 100 follow 31. Slots 35 and 80 to 92 are in no group, so a value given to them
    // never reaches the file.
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
        {61, 62, 63, 64}};
    std::ostringstream s;
    // Seventeen significant digits bring a double back unchanged from text, which the exact
    // comparisons of PROPS with the card's values depend on.
    s.precision(17);
    s << nameLine << "\n" << number << "\n" << codes << "\n";
    for (const auto& g : groups) {
      for (int k : g) s << " " << value(k);
      s << "\n";
    }
    // The count comes from the slot and not from the size of the table, so a card can announce 21
    // rows and carry none, or give 3.7 for three rows.
    auto table = [&](int k, const Points& p) {
      s << value(k) << "\n";
      for (const auto& [x, y] : p) s << x << " " << y << "\n";
    };
    table(65, tableE);
    table(66, tableV);
    table(67, tableS);
    // The comma here, against the blank in the tables above, makes the reader take both
    // separators.
    for (const auto& [e, sg] : points) s << e << ", " << sg << "\n";
    return s.str();
  }
  // An absent slot reads as 0, except that 37 and 40 follow slot 1. An explicit 0 is kept as it
  // is, and the recursion ends at once because slot 1 has no such default.
  double value(int k) const {
    auto it = slots.find(k);
    if (it == slots.end() && (k == 37 || k == 40)) return value(1);
    return it == slots.end() ? 0.0 : it->second;
  }
};

using testsupport::readFile;

// The reader works on the global ctl, mdl and db3d, so each test starts and ends with them reset.
// Tests that provoke several stops call TearDown and SetUp by hand between cards; this clears the
// globals, but the files already written stay, since dir lives as long as the test object.
struct MaterialBlock : ::testing::Test {
  std::ostringstream console;
  std::istringstream keyboard{"\n"};
  testsupport::ScratchDir dir{"zelk-mat"};

  void SetUp() override {
    rt::resetChannels();
    ctl->reset();
    mdl.reset();
    db3d.reset();
    // The names are blank-padded to a fixed 64 characters. The stem job is shared by the data
    // file, the listing job.mec.sal and the hyperelastic file job.mat.
    ctl->FILES[1] = rt::fpad("job.dts", 64);
    ctl->RESTART = rt::fpad("NEW", 64);
    rt::setConsole(&console, &keyboard);
  }
  void TearDown() override {
    rt::resetChannels();
    ctl->reset();
    mdl.reset();
    db3d.reset();
  }

  // Writes the block (cards, closing line, one line after it) and reads it.
  void read(const std::vector<Card>& cards, int nmats = 0, bool restart = false) {
    // With nmats left at 0 the number of materials is the number of cards. Card numbers must then
    // lie between 1 and that count, or the reader ends the run.
    ctl->NMATS = nmats ? nmats : static_cast<int>(cards.size());
    if (restart) ctl->RESTART = rt::fpad("START2", 64);
    std::ofstream out("job.dts");
    for (const Card& c : cards) out << c.text();
    // The AFTER line lets a test check where the reader leaves channel 1: it must have taken the
    // closing line and nothing beyond it.
    out << "END_MATERIALS\nAFTER\n";
    // Closing writes out the buffered text; opened before that, the channel could find the file
    // empty or cut short.
    out.close();
    rt::open(1, "job.dts", {rt::Status::Old});
    rt::open(2, "job.mec.sal", {rt::Status::Replace});
    CONSTITUTIVAS();
  }
  std::string listing() {
    // Channel 2 is still open after a read, so its buffered lines have to reach the disk before
    // the file is read by name.
    rt::flush(2);
    return readFile("job.mec.sal");
  }
  // Runs the reader expecting a run end; returns the stop text.
  std::string readExpectingStop(const std::vector<Card>& cards) {
    // The message is taken from ctl->STOP_TEXT, not from the exception, and loses its blank
    // padding. A read that ends normally is reported as a failure and gives an empty text.
    try {
      read(cards);
    } catch (const rt::RunStop& s) {
      EXPECT_NE(s.status, 0);
      return std::string(rt::rtrim(ctl->STOP_TEXT));
    }
    ADD_FAILURE() << "the run did not stop";
    return {};
  }
};

// The cards come in the order 2, 1, so a row filled by position instead of by card number would
// show up.
TEST_F(MaterialBlock, CardsFillTheRowsTheirNumbersName) {
  Card a, b;
  a.number = 2;
  a.nameLine = "STEEL S 275";
  a.codes = "2.9 1.5 4 0 3 1";  // truncated: 2 1 4 0 3 1
  // Each slot gets a value of its own, so two swapped slots cannot pass. A quarter is exact in
  // binary, which keeps the comparison exact. The slots erased next are those no data line
  // carries; they are expected to stay 0.
  for (int k = 1; k <= 100; ++k) a.slots[k] = k + 0.25;
  for (int k : {35, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92}) a.slots.erase(k);
  a.slots[8] = 1.0;   // plain curve: no points
  // Poisson ratios an elastic matrix can be built from, with the moduli of
  // slots 1, 37 and 40 (1.25, 37.25 and 40.25).
  a.slots[2] = a.slots[38] = a.slots[41] = 0.01;
  // A count is truncated, so 3.7 announces three rows; zero and negative counts announce none, and
  // no rows are written for them.
  a.slots[65] = 3.7;
  a.slots[66] = 0.0;
  a.slots[67] = -2.0;
  a.tableE = {{20, 200000}, {100, 190000}, {300, 150000}};
  // Reciprocal Poisson ratios given consistently, so completing the elastic
  // constants changes none of them.
  a.slots[36] = (a.slots[2] * a.slots[37]) / a.slots[1];
  a.slots[39] = (a.slots[38] * a.slots[40]) / a.slots[1];
  a.slots[42] = (a.slots[41] * a.slots[40]) / a.slots[37];
  b.number = 1;
  b.nameLine = "RUBBER, 7";
  // There are seven tokens here, but just the first six are codes; the trailing 3 must not disturb
  // the lines after it.
  b.codes = "1 -2 4 0 1 1 3";  // a signed token is a number too
  read({a, b}, 0, /*restart=*/true);

  EXPECT_EQ(mdl.MATNAME[2], rt::fpad("STEELS", 30));
  EXPECT_EQ(mdl.MATNAME[1], rt::fpad("RUBBER", 30));  // the 7 is a number
  const int codesA[6] = {2, 1, 4, 0, 3, 1}, codesB[6] = {1, -2, 4, 0, 1, 1};
  const rt::Array<int>* codes[6] = {&mdl.NCRIT, &mdl.NCRIP, &mdl.NTINT, &mdl.NFLUG, &mdl.NHARD, &mdl.NMATX};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ((*codes[i])(2), codesA[i]) << i;
    EXPECT_EQ((*codes[i])(1), codesB[i]) << i;
  }
  // Every slot read lands where its group puts it; angles come back in
  // radians and the slopes against plastic strain.
  const double pi = 3.141592653589793, eref = 37.25;
  for (int k = 1; k <= 100; ++k) {
    double want = a.value(k);
    if (k == 5 || k == 6) want = pi * want / 180.0;
    // The reference modulus is slot 37, not slot 1. Slot 11 goes from 11.25 to 11.25 / (1 - 11.25
    // / 37.25), about 16.118, and slot 17 from 17.25 to about 32.128.
    if (k == 11 || k == 17) want = want / (1.0 - want / eref);
    EXPECT_EQ(mdl.PROPS(2, k), want) << "slot " << k;
  }
  for (int i = 1; i <= 3; ++i) {
    // The temperature tables are indexed by point and then material, the reverse of XEPS and YSIG,
    // where the material comes first.
    EXPECT_EQ(mdl.XTEMPE(i, 2), a.tableE[i - 1].first);
    EXPECT_EQ(mdl.YDATAE(i, 2), a.tableE[i - 1].second);
  }
  // The reader leaves the data file after the closing line.
  std::string next;
  rt::readList(1, {rt::Target(next, 10)});
  EXPECT_EQ(next, rt::fpad("AFTER", 10));
  EXPECT_EQ(listing(), "");  // a restart echoes nothing
}

TEST_F(MaterialBlock, DefaultAndJoinedNames) {
  struct Case {
    std::string line;
    int number;
    std::string name;
  };
  // An empty line, or one starting with an exclamation mark or dashes, gives the default name with
  // the number in two digits. If blanks precede the mark, the name is blank instead. Otherwise at
  // most five words are joined without blanks and cut to 30 characters: the 25 of the last case's
  // first word leave room for AND_T.
  const std::vector<Case> cases = {
      {"", 7, "Sim-Mat07"},
      {"! comment", 3, "Sim-Mat03"},
      {"---", 12, "Sim-Mat12"},
      {"---abc DEF", 4, "Sim-Mat04"},
      {"   ! late comment", 5, ""},
      {"A B C D E F", 6, "ABCDE"},
      {"VERY_LONG_WORD_NUMBER_ONE AND_TWO", 1, "VERY_LONG_WORD_NUMBER_ONEAND_T"}};
  std::vector<Card> cards;
  for (const Case& c : cases) {
    Card card;
    card.nameLine = c.line;
    card.number = c.number;
    cards.push_back(card);
  }
  // The seven cases use numbers up to 12, and a number may not exceed the count of cards, so five
  // fillers complete the set 1 to 12.
  for (int n : {2, 8, 9, 10, 11}) {
    Card filler;
    filler.number = n;
    cards.push_back(filler);
  }
  read(cards, 0, true);
  for (const Case& c : cases) EXPECT_EQ(mdl.MATNAME[c.number], rt::fpad(c.name, 30)) << c.line;
}

TEST_F(MaterialBlock, BadCardsEndTheRunNamingThem) {
  Card num;
  num.number = 3;  // only two materials
  EXPECT_EQ(readExpectingStop({num, Card{}}), " >>>> MATERIAL NUMBER OUT OF RANGE IN THE MATERIAL BLOCK");
  // A stop leaves channels open and the arrays partly filled, so the state is rebuilt before the
  // next card.
  TearDown();
  SetUp();
  // Past the table, and law 21, the gap in it.
  for (const char* codes : {"1 1 31 1 1 1", "1 1 21 1 1 1"}) {
    Card law;
    law.nameLine = "GLASS";
    law.codes = codes;
    EXPECT_EQ(readExpectingStop({law}), " >>>> UNKNOWN CONSTITUTIVE LAW, MATERIAL GLASS") << codes;
    TearDown();
    SetUp();
  }
  Card table;
  table.nameLine = "HOT";
  // Only the count is written, with no rows after it, so the stop has to come from the count
  // itself.
  table.slots[65] = 21;
  EXPECT_EQ(readExpectingStop({table}), " >>>> MORE THAN 20 POINTS IN A TEMPERATURE TABLE, MATERIAL HOT");
  TearDown();
  SetUp();
  Card fit;
  fit.nameLine = "SOIL";
  fit.codes = "2 2 3 1 1 1";
  // The fitted polynomial has seven coefficients. Six points are given, but the strain 4 appears
  // twice, and five distinct strains cannot determine them.
  fit.slots = {{1, 1000}, {8, 6}, {9, 6}, {13, 1}, {19, 1}, {20, 1}};
  fit.points = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {4, 5}};  // five distinct strains
  EXPECT_EQ(readExpectingStop({fit}), " >>>> STRESS-STRAIN POINTS CANNOT BE FITTED, MATERIAL SOIL");
  TearDown();
  SetUp();
  Card dp;
  dp.nameLine = "SAND";
  dp.codes = "4 2 3 1 1 1";
  // At 90 degrees the sine is 1 and the denominator 3 - 3 sin of the Drucker-Prager strength ratio
  // vanishes, so the run must end before the division.
  dp.slots = {{1, 1000}, {6, 90}};
  EXPECT_EQ(readExpectingStop({dp}), " >>>> FRICTION ANGLE OF 90 DEGREES, MATERIAL SAND");
  TearDown();
  SetUp();
  Card zero;
  zero.nameLine = "VOID";
  // Slots 37 and 40 follow slot 1, so all three moduli of this card are zero.
  zero.slots = {{1, 0.0}, {2, 0.3}};
  EXPECT_EQ(readExpectingStop({zero}), " >>>> ZERO YOUNG MODULUS, MATERIAL VOID");
}

void writeMatFile(const std::string& text) {
  std::ofstream out("job.mat");
  out << text;
}

TEST_F(MaterialBlock, HyperelasticConstantsComeFromTheMaterialFile) {
  // The file gives the number of entries, then for each one a line with material number and model
  // type and a line of constants. Type 2 takes seven constants and type 1 two. The pair 3.9 1.6 is
  // truncated to material 3, type 1.
  writeMatFile("2\n2 2\n1000 0.63 0.0012 -0.01 1.3 5.0 -2.0\n3.9 1.6\n0.5 0.3\n");
  Card elastic, ogden, neo;
  elastic.slots = {{1, 100}, {2, 0.25}};
  ogden.number = 2;
  ogden.codes = "2 2 17 1 1 1";
  // The modulus and both curve types given here are meant to be overwritten: slot 1 becomes the
  // modulus derived from the constants, and slots 8 and 14 become 1, the plain curve.
  ogden.slots = {{1, 5}, {8, 3}, {14, 2}};
  neo.number = 3;
  neo.codes = "2 2 16 1 1 1";
  read({elastic, ogden, neo});
  EXPECT_FALSE(rt::isOpen(700));  // closed after the last entry
  // Ogden: mu = (0.63*1.3 + 0.0012*5 - 0.01*-2) / 2.
  EXPECT_DOUBLE_EQ(mdl.PROPS(2, 43), 0.42250000000000004);
  EXPECT_DOUBLE_EQ(mdl.PROPS(2, 1), 1.267415511161089);
  // The seven constants fill slots 80 to 86 in file order, so checking the first and the last
  // catches a shift.
  EXPECT_EQ(mdl.PROPS(2, 80), 1000.0);
  EXPECT_EQ(mdl.PROPS(2, 86), -2.0);
  EXPECT_EQ(mdl.PROPS(2, 8), 1.0);
  EXPECT_EQ(mdl.PROPS(2, 14), 1.0);
  // Neo-Hooke: mu = 2 c2, nu = 0.4999 (single precision), E = 2 mu (1 + nu).
  EXPECT_EQ(mdl.PROPS(3, 80), 0.5);
  EXPECT_EQ(mdl.PROPS(3, 43), 0.6);
  EXPECT_EQ(mdl.PROPS(3, 2), 0.4999000132083893);
  EXPECT_DOUBLE_EQ(mdl.PROPS(3, 1), 1.7998800158500672);
  // The material is isotropic, so the one derived modulus, Poisson ratio and shear modulus are
  // copied to all directions.
  for (int k : {37, 40}) EXPECT_EQ(mdl.PROPS(3, k), mdl.PROPS(3, 1));
  for (int k : {36, 38, 39, 41, 42}) EXPECT_EQ(mdl.PROPS(3, k), mdl.PROPS(3, 2));
  for (int k : {68, 69}) EXPECT_EQ(mdl.PROPS(3, k), 0.6);
  EXPECT_EQ(mdl.PROPS(1, 80), 0.0);  // other laws take no entry
}

TEST_F(MaterialBlock, MaterialFileFaults) {
  struct Case {
    const char* what;
    std::string file;  // empty: no file
    std::string codes;
    std::string stop;  // empty: an input error naming the file and line
  };
  // The missing file has to be the first case: the later ones write job.mat, and nothing removes
  // it between cases. An entry is refused if its material number is not the card's, as with 5
  // against card 1.
  const std::vector<Case> cases = {
      {"missing file", "", "2 2 16 1 1 1", ""},
      {"wrong order", "1\n5 1\n0.5 0.3\n", "2 2 16 1 1 1",
       "** ORDEN DE LOS MATS. HIPERELASTICOS INCORRECTOS  **"},
      {"model type 3", "1\n1 3\n0.5 0.3\n", "2 2 16 1 1 1", "** TIPO DE MAT. HIPERELASTICO NO EXISTE  **"},
      {"law 23 with two constants", "1\n1 1\n0.5 0.3\n", "2 2 23 1 1 1",
       "** CONST. DEL MAT. HIPERELASTICO INCORRECTAS  **"},
      {"negative modulus", "1\n1 1\n0.5 -0.3\n", "2 2 16 1 1 1",
       "** CONST. DEL MAT. HIPERELASTICO INCORRECTAS  **"},
      {"file ends early", "1\n1 1\n", "2 2 16 1 1 1", ""},
      {"more cards than entries", "0\n", "2 2 16 1 1 1",
       "** MAS MATS. HIPERELASTICOS QUE EN EL FICHERO .mat  **"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.file.empty()) writeMatFile(c.file);
    Card card;
    card.codes = c.codes;
    const std::string stop = readExpectingStop({card});
    // Without an expected text the case still checks that the run stopped with a nonzero status,
    // inside readExpectingStop.
    if (!c.stop.empty()) {
      EXPECT_EQ(stop, c.stop);
    }
    TearDown();
    SetUp();
  }
}

TEST_F(MaterialBlock, DerivedConstantsAndSlopes) {
  Card dp, dmg, hard;
  dp.codes = "4 4 3 1 1 1";
  dp.slots = {{1, 200000}, {5, 30}, {6, 30}, {10, 5}, {11, 2000}, {13, 1}, {19, 1}};
  dmg.number = 2;
  dmg.codes = "7 6 4 1 2 1";
  // Slot 17 equals slot 37 on purpose: 1 - slope / modulus would be zero, so the conversion has to
  // leave this slope alone.
  dmg.slots = {{1, 30000}, {2, 0.2}, {38, 0.2}, {41, 0.2}, {30, 3}, {37, 250000}, {17, 250000}};
  hard.number = 3;
  hard.codes = "2 2 3 1 2 1";
  hard.slots = {{1, 200000}, {11, 2000}, {20, 2.0}, {10, 5}};
  read({dp, dmg, hard});
  // Drucker-Prager: (3 + sin 30) / (3 - 3 sin 30) = 7/3.
  EXPECT_DOUBLE_EQ(mdl.PROPS(1, 6), 0.5235987755982988);
  EXPECT_NEAR(mdl.PROPS(1, 20), 7.0 / 3.0, 1e-15);
  EXPECT_NEAR(mdl.PROPS(1, 26), 7.0 / 3.0, 1e-15);
  // Work hardening scales the peak and the slope by that ratio; the slope
  // is then turned into one against plastic strain.
  EXPECT_NEAR(mdl.PROPS(1, 10), 5 * 7.0 / 3.0, 1e-12);
  // The order matters. Scaling first gives 4666.67 and then 4666.67 / (1 - 0.023333), about
  // 4778.16; converting 2000 first and scaling afterwards would give about 4713.8.
  const double s = 2000 * 7.0 / 3.0;
  EXPECT_NEAR(mdl.PROPS(1, 11), s / (1 - s / 200000), 1e-9);
  // Damage on principal stresses: no Poisson effect; Simo-Ju threshold
  // over sqrt(E); a slope equal to the reference modulus stays.
  for (int k : {2, 38, 41}) EXPECT_EQ(mdl.PROPS(2, k), 0.0);
  EXPECT_DOUBLE_EQ(mdl.PROPS(2, 30), 3.0 / std::sqrt(30000.0));
  EXPECT_EQ(mdl.PROPS(2, 17), 250000.0);
  // No work hardening: the ratio does not scale; 2000 -> 2000/0.99.
  EXPECT_EQ(mdl.PROPS(3, 10), 5.0);
  EXPECT_DOUBLE_EQ(mdl.PROPS(3, 11), 2020.2020202020203);
}

// Evaluates a sextic whose coefficients run from the constant term upwards, the order EXPONFIT
// returns them in.
double poly(const double* c, double x) {
  double v = 0.0, p = 1.0;
  for (int j = 0; j < 7; ++j) {
    v += c[j] * p;
    p *= x;
  }
  return v;
}

TEST_F(MaterialBlock, StressStrainPointsBecomeCurves) {
  // Tabulated steel curve, then a fitted curve that widens the tables.
  Card steel, fitted, shorter;
  steel.codes = "2 2 3 1 3 1";
  // Curve type 5 keeps the points as a table, and slot 9 is their number.
  steel.slots = {{1, 200000}, {8, 5}, {9, 4}};
  steel.points = {{0.001, 200}, {0.01, 250}, {0.05, 300}, {0.1, 320}};
  // Work hardening, both curves fitted: stresses on the cubic
  // s(e) = 100 + 2e4 e - 1e6 e^2 + 5e6 e^3 at strains of order 1e-3.
  auto cubic = [](double e) { return 100 + 2e4 * e - 1e6 * e * e + 5e6 * e * e * e; };
  fitted.number = 2;
  fitted.codes = "2 2 3 1 1 1";
  // Type 6 in slots 8 and 14 asks for a fit in tension and in compression. Both use the same nine
  // points, the compression curve multiplied by the 1.5 of slot 20.
  fitted.slots = {{1, 30000}, {8, 6}, {14, 6}, {9, 9}, {13, 0.2}, {20, 1.5}};
  for (int i = 0; i < 9; ++i) {
    const double e = 0.001 * (i + 1);
    fitted.points.push_back({e, cubic(e)});
  }
  shorter.number = 3;
  shorter.codes = "2 2 3 1 3 1";
  shorter.slots = {{1, 200000}, {8, 5}, {9, 2}};
  shorter.points = {{0.002, 400}, {0.02, 450}};
  read({steel, fitted, shorter});

  // The tables need one column per coefficient, seven, though the longest tabulated curve has four
  // points. The steel row is stored before the fitted card and the shorter one after it, so the
  // checks cover rows on both sides of the widening.
  ASSERT_EQ(mdl.XEPS.extent(2), 7);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(mdl.XEPS(1, i), steel.points[i - 1].first);
    EXPECT_EQ(mdl.YSIG(1, i), steel.points[i - 1].second);
  }
  EXPECT_EQ(mdl.PROPS(1, 9), 4.0);
  EXPECT_EQ(mdl.XEPS(3, 2), 0.02);
  EXPECT_EQ(mdl.YSIG(3, 2), 450.0);
  // The fitted polynomials reproduce the curve, the compression one scaled.
  const double* tension = nullptr;
  double ct[7], cc[7];
  for (int j = 0; j < 7; ++j) {
    // For a fitted curve the tables change meaning: the XEPS row holds the tension coefficients
    // and the YSIG row the compression ones, instead of strains and stresses.
    ct[j] = mdl.XEPS(2, j + 1);
    cc[j] = mdl.YSIG(2, j + 1);
  }
  tension = ct;
  // The step is half the spacing of the data, so the polynomial is also compared between the
  // points.
  for (double e = 0.001; e <= 0.009; e += 0.0005) {
    EXPECT_NEAR(poly(tension, e), cubic(e), 1e-6 * cubic(e));
    EXPECT_NEAR(poly(cc, e), 1.5 * cubic(e), 1.5e-6 * cubic(e));
  }
  const double eref = 30000, last = 0.009;
  // Slot 9 came in as the number of points and now holds the first strain. The first and last
  // stresses are cubic(0.001) = 119.005 and cubic(0.009) = 202.645, and 1.5 times these in
  // compression.
  EXPECT_EQ(mdl.PROPS(2, 9), 0.001);
  EXPECT_NEAR(mdl.PROPS(2, 10), cubic(0.001), 1e-6);
  EXPECT_DOUBLE_EQ(mdl.PROPS(2, 11), last / (1 - last / eref));
  EXPECT_NEAR(mdl.PROPS(2, 12), cubic(last), 1e-5);
  EXPECT_EQ(mdl.PROPS(2, 15), 0.001);
  EXPECT_NEAR(mdl.PROPS(2, 16), 1.5 * cubic(0.001), 1e-6);
  EXPECT_NEAR(mdl.PROPS(2, 18), 1.5 * cubic(last), 1e-5);
  EXPECT_DOUBLE_EQ(mdl.PROPS(2, 19), 1.5 * 0.2);
}

TEST(StressStrainFit, PolynomialDataIsReproduced) {
  double c[7];
  const std::vector<double> x7 = {0, 0.5, 1, 1.5, 2, 2.5, 3};
  // Seven points for seven unknowns make this an interpolation. Since y equals x, all coefficients
  // but the linear one must vanish.
  EXPONFIT(c, 7, x7.data(), x7.data());
  const double line[7] = {0, 1, 0, 0, 0, 0, 0};
  for (int j = 0; j < 7; ++j) EXPECT_NEAR(c[j], line[j], 1e-9) << j;
  // Ten points on a sextic, given out of order.
  const double sextic[7] = {1, -2, 0.5, 0.25, -0.1, 0.02, -0.001};
  std::vector<double> x = {3, 0, 9, 1, 7, 2, 5, 4, 8, 6}, y;
  for (double v : x) y.push_back(poly(sextic, v));
  EXPONFIT(c, 10, x.data(), y.data());
  // The tolerance grows with the coefficient but keeps a floor of 1e-7, as the smallest one is
  // only 0.001 in size.
  for (int j = 0; j < 7; ++j) EXPECT_NEAR(c[j], sextic[j], 1e-7 * (1 + std::abs(sextic[j]))) << j;
}

// Value line of the echo: 6 blanks, a 41-character label, ".....:", 2 blanks.
std::string row(const std::string& label, const std::string& value) {
  // Checked here so that a label of the wrong length is named itself, instead of showing up as a
  // difference somewhere in a long listing.
  EXPECT_EQ(label.size(), 41u) << label;
  return "      " + label + ".....:  " + value + "\n";
}

TEST_F(MaterialBlock, EchoOfACard) {
  Card c;
  c.nameLine = "CONCRETE";
  c.codes = "5 5 3 1 1 1";
  // Of the shear moduli only slot 68 is given, so the echo must mark the other two as new and
  // leave that one unmarked. The modulus 32768 is a power of two and so exact in binary.
  c.slots = {{1, 32768}, {2, 0.2},  {3, 1},      {4, 2.4},  {7, 30},   {8, 2},     {9, 1.5},  {10, 3},
             {13, 0.1},  {14, 4},   {17, 100},   {18, 1},   {19, 5},   {20, 10},   {21, 1},   {23, 0.1},
             {24, 3},    {25, 0.2}, {26, 1.5},   {27, 0.3}, {28, 4},   {29, 0.5},  {36, 0.2}, {37, 32768},
             {38, 0.2},  {39, 0.2}, {40, 32768}, {41, 0.2}, {42, 0.2}, {68, 1000}, {45, 1},   {46, 1},
             {47, 1},    {48, 1},   {70, 1},     {71, 1}};
  read({c});
  const std::string expected =
      std::string("\n\n       MATERIAL PROPERTIES DEFINITION :\n      -------------------------------\n") +
      "\n\n                    MATERIAL NAME:  CONCRETE                      \n"
      "                    --------------\n\n" +
      row("YIELD FUNCTION...........................", "LUBLINER-OLLER") +
      row("POTENTIAL FUNCTION.......................", "LUBLINER-OLLER") +
      row("INTEGRATION ALGORITHM....................", "LUBLINER         ") +
      row("FLOW TYPE................................", "  CONSTANT") +
      row("INTERNAL VARIABLE........................", "WORK         ") +
      row("CONSTITUTIVE MATRIX......................", "CONTINUOS   ") +
      row("YOUNG MODULUS FOR ISOTROPY...............", "  0.327680E+05 (ExxO)") +
      row("POISSON COEFFICIENT FOR ISOTROPY.........", "      0.200000 (NUxyO)") +
      row("THICKNESS PLAIN STRESS...................", "      1.000000") +
      row("DENSITY..................................", "      2.400000") +
      row("DILATANCY ANGLE..........................", "      0.000000") +
      row("INTERNAL FRICTION........................", "      0.000000") +
      row("YIELD STRESS (COMPRESION)................", "     30.000000") +
      "\n\n      HARDENING TENSION\n      -----------------\n" +
      row("CURVE TYPE...............................", "EXPONENTIAL ") +
      row("NORMALIZED PLASTIC DISIPATION ...........", "      1.500000") +
      // work hardening: the peak is scaled by the ratio 10
      row("YIELD STRESS (PEAK VALUE)................", "     30.000000") +
      row("FRACTURE ENERGY..........................", "         0.100E+00") +
      "\n\n      HARDENING COMPRESION\n      --------------------\n" +
      row("CURVE TYPE...............................", "POLINOMIC   ") +
      // 100 against plastic strain: 100 / (1 - 100/32768)
      row("SLOPE STRAIGHT CURVE.....................", "    100.306110") +
      row("FRACTURE ENERGY..........................", "         0.500E+01") +
      row("RELATION BETWEEN TENSION-COMPRESION......", "     10.000000") +
      row("INTERNAL FRICTION........................", "VARIABLE") +
      row("INTERNAL DILATANCE.......................", "CONSTANT") +
      "\n\n      DATA FOR LUBLINER-OLLER YIELD CRITERIA\n      --------------------------------------\n" +
      row("ALPHA T PARAMETER........................", "      0.100000") +
      row("GAMMA T PARAMETER........................", "      3.000000") +
      row("DELTA PARAMETER..........................", "      0.200000") +
      "      DATA FOR LUBLINER-OLLER POTENTIAL CRITERIA\n      ------------------------------------------\n" +
      row("RELATION BETWEEN TENSION-COMPRESION......", "      1.500000") +
      row("ALPHA T PARAMETER........................", "      0.300000") +
      row("GAMMA T PARAMETER........................", "      4.000000") +
      row("DELTA PARAMETER..........................", "      0.500000") + "\n" +
      "\n\n      ORTHOTROPY DATA\n      ---------------\n" +
      row("YOUNG MODULUS xx DIRECTION...............", "  0.327680E+05 (Exx)") +
      row("YOUNG MODULUS yy DIRECTION...............", "  0.327680E+05 (Eyy)") +
      row("YOUNG MODULUS zz DIRECTION...............", "  0.327680E+05 (Ezz)") +
      row("POISSON COEFFICIENT IN (x-y) PLANE.......", "      0.200000 (NUxy)") +
      row("POISSON COEFFICIENT IN (x-z) PLANE.......", "      0.200000 (NUxz)") +
      row("POISSON COEFFICIENT IN (y-z) PLANE.......", "      0.200000 (NUyz)") +
      row("POISSON COEFFICIENT IN (y-x) PLANE.......", "      0.200000 (NUyx)") +
      row("POISSON COEFFICIENT IN (z-x) PLANE.......", "      0.200000 (NUzx)") +
      row("POISSON COEFFICIENT IN (z-y) PLANE.......", "      0.200000 (NUzy)") +
      // E / (2 (1 + nu)) = 32768 / 2.4
      row("SHEAR MODULUS xy DIRECTION (NEW).........", "  0.136533E+05 (Gxy)") +
      row("SHEAR MODULUS xz DIRECTION...............", "  0.100000E+04 (Gxz)") +
      row("SHEAR MODULUS yz DIRECTION (NEW).........", "  0.136533E+05 (Gyz)") +
      "\n\n      EULER ANGLES\n      ------------\n" +
      row("ANGLE PHI   (ROTATION ABOUT Z)...........", "  0.000000E+00 (PHI)") +
      row("ANGLE THETA (ROTATION ABOUT X)...........", "  0.000000E+00 (THETA)") +
      row("ANGLE PSI   (ROTATION ABOUT Z)...........", "  0.000000E+00 (PSI)") +
      "\n\n      STRENGTH RELATIONS\n      ------------------\n" +
      row("XX DIRECTION.............................", "      1.000000") +
      row("YY DIRECTION.............................", "      1.000000") +
      row("XY DIRECTION.............................", "      1.000000") +
      row("ZZ DIRECTION.............................", "      1.000000") +
      row("XZ DIRECTION.............................", "      1.000000") +
      row("YZ DIRECTION.............................", "      1.000000");
  // The listing is compared as a whole, so the order of the blocks, the blank lines and the
  // trailing blanks of the names count as well.
  EXPECT_EQ(listing(), expected);
  EXPECT_DOUBLE_EQ(mdl.PROPS(1, 43), 32768 / 2.4);
}

TEST_F(MaterialBlock, EchoBlocksByLawAndCurve) {
  Card dmg, visco;
  dmg.codes = "6 8 4 1 3 1";
  // Curve type 5 would call for points; the explicit 0 in slot 9 says there are none, and the card
  // carries none.
  dmg.slots = {{1, 1000}, {37, 1000}, {40, 1000}, {30, 2.5}, {31, 4}, {8, 5}, {12, 0.5}, {9, 0}};
  visco.number = 2;
  visco.codes = "2 2 6 2 2 3";
  visco.slots = {{1, 1000}, {37, 1000}, {40, 1000}, {8, 4}, {12, 1}, {49, 500}, {50, 0.25}};
  read({dmg, visco});
  const std::string out = listing();
  auto has = [&](const std::string& s) { return out.find(s) != std::string::npos; };
  auto count = [&](const std::string& s) {
    int n = 0;
    for (std::size_t p = out.find(s); p != std::string::npos; p = out.find(s, p + 1)) ++n;
    return n;
  };
  EXPECT_TRUE(has(row("YIELD FUNCTION...........................", "DAMAGE P. STRE")));
  EXPECT_TRUE(has(row("POTENTIAL FUNCTION.......................", "DAMAGE CORTANT")));
  // Strain hardening prints the polynomial name whatever the curve type.
  EXPECT_TRUE(has(row("CURVE TYPE...............................", "POLINOMIC   ")));
  EXPECT_FALSE(has("HARD. STEEL"));
  EXPECT_TRUE(has("\n\n      DAMAGE MODEL\n      ---------------\n" +
                  row("DAMAGE STRESS............................", "      2.500000")));
  EXPECT_TRUE(has("\n\n      VISCOELASTIC MODEL\n      ------------------\n" +
                  row("YOUNG MODULUS OF PARALEL SPRING..........", "  0.500000E+03") +
                  row("TIME.....................................", "      0.250000")));
  // Curve type 4, given slope, strain hardening: the slope line twice.
  EXPECT_EQ(count("SLOPE STRAIGHT CURVE....................."), 2);
  // The listing holds both cards, so a count of one shows that each block is printed for its own
  // law and not for the other.
  EXPECT_EQ(count("DAMAGE MODEL"), 1);
  EXPECT_EQ(count("VISCOELASTIC MODEL"), 1);
}

TEST_F(MaterialBlock, ReplacedPoissonRatioAboveHalfStopsTheRun) {
  Card c;
  c.nameLine = "WOOD";
  // The given 0.1 for nu_yx is replaced by nu_xy Eyy / Exx = 0.3 * 3000 / 1000 = 0.9, which is
  // over the limit.
  c.slots = {{1, 1000}, {37, 3000}, {40, 3000}, {2, 0.3}, {36, 0.1}};
  EXPECT_EQ(readExpectingStop({c}), "Poisson Nuyx greater than 0.5");
  // The file is read without a flush, so the stop itself must have brought the listing to disk,
  // including the line with the offending ratio. The z-x line must be absent because the run ends
  // before it.
  const std::string out = readFile("job.mec.sal");
  EXPECT_NE(out.find(row("POISSON COEFFICIENT IN (y-x) PLANE (NEW).", "      0.900000 (NUyx)")),
            std::string::npos);
  EXPECT_EQ(out.find("(z-x)"), std::string::npos);
  EXPECT_NE(console.str().find("Press any key to stop program"), std::string::npos);
}

// Initial damage of one element whose composite has one damage material.
struct InitialDamage : MaterialBlock {
  // Fills by hand the arrays INIDAM_V3D works on, without the reader, with one entry at each level
  // and all indices 1. In BAS2_V3D row 6 carries the initial damage in and row 8 the threshold
  // out.
  void setUpDamage(int curve, double d0, double fraclong) {
    ctl->NMATS = 1;
    ctl->NMATC = 1;
    ctl->IMATC = 1;
    ctl->DETF = 1.0;
    mdl.NTINT.allocate(1);
    mdl.NTINT(1) = 4;
    mdl.PROPS.allocate(1, 100);
    mdl.PROPS(1, 1) = 30000;  // E
    mdl.PROPS(1, 30) = 3;     // f
    mdl.PROPS(1, 31) = 1;     // n
    mdl.PROPS(1, 51) = curve;
    mdl.PROPS(1, 54) = 0.5;  // fracture energy
    mdl.NULAY.allocate(1);
    mdl.NULAY(1) = 1;
    mdl.NUCOMF.allocate(1, 1);
    mdl.NUCOMF(1, 1) = 1;
    mdl.LCPRO.allocate(1, 1, 3);
    mdl.LCPRO(1, 1, 1) = 1;
    mdl.LOCMA.allocate(1, 1, 3);
    mdl.LOCMA(1, 1, 1) = 1;
    mdl.FRACLONG.allocate(1);
    mdl.FRACLONG(1) = fraclong;
    db3d.POINT_12.allocate(2, 27, 1);
    db3d.POINT_12(2, 1, 1) = 1;
    db3d.BAS2_V3D.allocate(16, 1);
    db3d.BAS2_V3D(6, 1) = d0;
  }
  // Softening laws of the two curves, d(r).
  double damage(int curve, double r, double l) {
    // The fracture energy is spread over the length l: with l = 0.2, g is 2.5. Both laws give zero
    // damage at r = f. For curve 1, A is -9 / 150000 = -6e-5, so a damage of 0.1 belongs to r of
    // about 3.3333.
    const double E = 30000, f = 3, g = 0.5 / l;
    if (curve == 1) {
      const double A = -f * f / (2 * E * g);
      return (1 - f / r) / (1 + A);
    }
    const double A = 1.0 / (E * g / (f * f) - 0.5);
    return 1 - (f / r) * std::exp(A * (1 - r / f));
  }
};

TEST_F(InitialDamage, ThresholdInvertsTheSofteningLaw) {
  for (int curve : {1, 2})
    for (double d0 : {0.1, 0.6}) {
      SCOPED_TRACE(testing::Message() << "curve " << curve << " d0 " << d0);
      setUpDamage(curve, d0, 0.2);
      // The volume 0.001 has a cube root of 0.1, not the 0.2 set as length, so the check below
      // fails if the given length is ignored.
      INIDAM_V3D(0.001, 1, 1);
      const double r0 = db3d.BAS2_V3D(8, 1);
      EXPECT_GT(r0, 3.0);
      EXPECT_NEAR(damage(curve, r0, 0.2), d0, 1e-12);
    }
  // No characteristic length: the cube root of the point's volume.
  setUpDamage(2, 0.3, 0.0);
  // The cube root of 0.008 is 0.2, the length handed to the law below.
  INIDAM_V3D(0.008, 1, 1);
  EXPECT_NEAR(damage(2, db3d.BAS2_V3D(8, 1), 0.2), 0.3, 1e-12);
  // No initial damage: the threshold is not touched.
  setUpDamage(2, 0.0, 0.2);
  // The value 7 is arbitrary; it only has to be recognisable if the routine writes over it.
  db3d.BAS2_V3D(8, 1) = 7.0;
  INIDAM_V3D(0.001, 1, 1);
  EXPECT_EQ(db3d.BAS2_V3D(8, 1), 7.0);
}

TEST_F(InitialDamage, FaultsWriteTheErrorFile) {
  struct Case {
    const char* what;
    int law, curve;
    double fraclong;
    std::string message;
  };
  // The second case has a wrong curve as well and still expects the length message, so the length
  // must be checked before the curve. At l = 100 the expression for lambda gives 33.3, less than
  // the length, while at 0.2 it gives about 16667.
  const std::vector<Case> cases = {
      {"law 5", 5, 1, 0.2, ">>>> INITIAL DAMAGE NOT IMPLEMENTED FOR THIS CONST. EQ."},
      // lambda = 2 E n^2 g / f^2 = 60000 * 0.5 / l / 9: l = 100 is beyond it
      {"too long", 4, 7, 100.0, "  >>>> CHARACTERISTIC LENGTH OF THE ELEMENT BEYOND LIMIT"},
      {"bad curve", 4, 7, 0.2, ">>>> INCORRECT DAMAGE CURVE IN PROPS 51."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setUpDamage(c.curve, 0.5, c.fraclong);
    // Set after setUpDamage, which puts law 4 there.
    mdl.NTINT(1) = c.law;
    EXPECT_THROW(INIDAM_V3D(0.001, 1, 1), rt::RunStop);
    EXPECT_NE(readFile("ErrMsg.dat").find(c.message), std::string::npos);
    rt::resetChannels();
    mdl.reset();
    db3d.reset();
  }
}

TEST(LambertW, SolvesWTimesExpW) {
  for (double x : {1e-3, 0.1, 1.0, 6.46, 6.47, 50.0, 1e4}) {
    const double w = LAMBERTW(x);
    // The result is checked by putting it back into the equation, with an error relative to x, so
    // 1e-3 and 1e4 are held to the same accuracy. For x = 1, w is about 0.567143.
    EXPECT_NEAR(w * std::exp(w), x, 1e-12 * x) << x;
  }
}

}  // namespace
}  // namespace zelk

namespace zelk {
namespace {

// A restart reads the material block without its echo; the elastic constants
// the echo completes (reciprocal Poisson ratios, zero shear moduli) must be
// the same as in the run it continues.
TEST_F(MaterialBlock, RestartCompletesTheSameElasticConstants) {
  Card c;
  c.nameLine = "ORTHO";
  c.codes = "1 1 1 1 1 1";
  // Three different moduli make each completed ratio distinct: 0.125 for slot 36, 0.3 * 5e4 / 2e5
  // = 0.075 for slot 39 and 0.2 * 5e4 / 1e5 = 0.1 for slot 42. The shear moduli are left out so
  // that they are derived.
  c.slots = {{1, 2.0e5}, {2, 0.25}, {37, 1.0e5}, {38, 0.3}, {40, 5.0e4}, {41, 0.2}, {7, 200}, {13, 1},
             {19, 1},    {20, 1},   {45, 1},     {46, 1},   {47, 1},     {48, 1},   {70, 1},  {71, 1}};
  std::vector<double> fresh;
  read({c});
  // The positions in this list matter below: fresh[0] is slot 36 and fresh[3] is slot 43.
  for (int k : {36, 39, 42, 43, 68, 69}) fresh.push_back(mdl.PROPS(1, k));
  // nu_yx = nu_xy Ey/Ex, and Gxy = 1/((1 + nu_yx)/Ex + (1 + nu_xy)/Ey).
  EXPECT_DOUBLE_EQ(fresh[0], 0.125);
  EXPECT_DOUBLE_EQ(fresh[3], 1.0 / (1.125 / 2.0e5 + 1.25 / 1.0e5));

  // The channels of the first read are released, and the arrays emptied so that no constant can
  // survive from it into the second.
  rt::resetChannels();
  mdl.reset();
  read({c}, 0, true);
  std::vector<double> restarted;
  for (int k : {36, 39, 42, 43, 68, 69}) restarted.push_back(mdl.PROPS(1, k));
  EXPECT_EQ(restarted, fresh);
  // The second read opens the listing with Replace, so the echo of the first run is gone and an
  // empty file speaks for the restart alone.
  EXPECT_EQ(listing(), "");  // still no echo on a restart
}

}  // namespace
}  // namespace zelk
