// The plane restart file: a saved state comes back whole in a new run of the
// same data file, which goes on where the saved run stood; a file that
// cannot be read whole ends the run.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "core/run/free_read.h"
#include "plane2d/driver/driver2d.h"
#include "plane2d/loads/loads2d.h"
#include "support/plane2d_fixture.h"

namespace zelk::test2d {
namespace {

std::string card(int repeat, double factor) {
  return std::to_string(repeat) + " " + std::to_string(factor) +
         " 0.0 0.1 10 0 0 0 0 2 0 0.0 0 0 0  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
}

const std::string kCase =
    "LOAD CASE\n1 1\n1 4 1 0 0 0 0 0 0 0\n5\n10.0 -20.0\n6\n0 0\nNO HEAT\n"
    "2 0\n1 11 0.0 0.0\n4 11 0.0 0.0\n0\n0\n";

struct Restart2D : Plane2D {
  std::string data = twoQuadModel() + "1\n" + kCase + card(3, 0.5) + card(1, 0.25);

  // What the driver does before the load cases: model, tables, last case.
  void prepare(const char* restart) {
    begin(data, {6, 2, 2, 2, 1}, "MEC2D", restart);
    ASSERT_EQ(read(), 0) << message();
    ALLOCAUNO_V2D();
    FreeRead rd(1, "last load case record");
    ctl->ILAST = rd.integer();
  }
  // Starts a new run of the same data file from the restart file.
  int restore(std::string* msg = nullptr) {
    rt::resetChannels();
    resetPlaneState();
    prepare("START2");
    return runEnds(
        [] {
          int task = 0;
          SAVE_START_V2D(task);
        },
        msg);
  }
  // The loads and first increment card of the case, as the driver reads them.
  void firstIncrement() {
    prepare("START1");
    ZERO_V2D();
    ctl->ISTAGE = 1;
    LOADPS_V2D();
    INPU3_V2D(loadCaseTitle2D());
    ctl->IINCS = 1;
    TERMEC_V2D(1);
    ASSERT_EQ(INCREM_V2D(), 0);
  }
  // The first increment of the case, then a save as the driver makes it.
  void firstIncrementSaved() {
    firstIncrement();
    mdl.TDISP(3, 1) = 0.125;
    mdl.TREACM(2, 2) = -7.0;
    m2d.FIBUCK(2, 1, 4) = 0.5;  // fibre-buckling data changed by the analysis
    // Fixed-size tables of which only leading rows are in use.
    mdl.NPM(2, 1) = 3;
    mdl.NPM(2, 2) = 5;
    mdl.FLEC(3, 2) = 0.75;
    db2d.VB1_V2D.fill(2.5);
    BASE1_V2D(2, 1, 2, 1, 1, 1);
    TERMEC_V2D(2);
    int counter = 1;
    SAVE_START_V2D(counter);
    EXPECT_EQ(counter, 0);
  }
};

TEST_F(Restart2D, ResumedRunGoesOnWithTheStateAndCardOfTheSave) {
  firstIncrementSaved();
  std::string msg;
  ASSERT_EQ(restore(&msg), 0) << msg;
  EXPECT_EQ(ctl->ISTAG1, 1);
  EXPECT_EQ(ctl->INCR1, 2);
  EXPECT_EQ(ctl->ILASTI, 4);
  EXPECT_DOUBLE_EQ(mdl.TDISPM(3, 1), 0.125);
  EXPECT_DOUBLE_EQ(mdl.TREACM(2, 2), -7.0);
  EXPECT_DOUBLE_EQ(m2d.FIBUCK(2, 1, 4), 0.5);
  ASSERT_EQ(mdl.NPM.extent(1), 500);
  EXPECT_EQ(mdl.NPM(2, 1), 3);
  EXPECT_EQ(mdl.NPM(2, 2), 5);
  EXPECT_EQ(mdl.NPM(3, 1), 0);
  ASSERT_EQ(mdl.FLEC.extent(1), 5000);
  EXPECT_DOUBLE_EQ(mdl.FLEC(3, 2), 0.75);
  BASE1_V2D(2, 1, 2, 1, 1, 0);
  EXPECT_DOUBLE_EQ(db2d.VB1_V2D(1), 2.5);
  EXPECT_EQ(ctl->NFIXN, 2);
  EXPECT_EQ(mdl.NOFIXM(2), 4);
  EXPECT_EQ(ctl->IPASS, 1);  // the elastic matrices are formed again
  EXPECT_NE(listing().find("####---> RESTART   Nro.:"), std::string::npos);

  // The card in force (repeat count 3) serves increments 2 and 3; the next
  // card is read at increment 4, and the data file ends after it.
  std::vector<double> factors;
  for (ctl->IINCS = ctl->INCR1; ctl->IINCS <= ctl->ILASTI + 1; ++ctl->IINCS) {
    TERMEC_V2D(1);
    if (INCREM_V2D() == 1) break;
    factors.push_back(ctl->DFACT);
    TERMEC_V2D(2);
  }
  EXPECT_EQ(factors, (std::vector<double>{0.5, 0.5, 0.25}));
  EXPECT_DOUBLE_EQ(ctl->FACTA, 0.5 + 1.25);
}

TEST_F(Restart2D, DynamicCaseIsOverAfterItsSteps) {
  firstIncrementSaved();
  // Saved again at step 3 of a dynamic case of 10 steps whose header count is 2.
  rt::resetChannels();
  ctl->IDINA = 0;
  ctl->IINCS = 3;
  c2d.NINCC = 2;
  ctl->ILASTI = 10;
  rt::open(1, "model.dts", {rt::Status::Old});
  rt::open(2, "listing.sal", {rt::Status::Unknown});
  int counter = 1;
  SAVE_START_V2D(counter);
  std::string msg;
  ASSERT_EQ(restore(&msg), 0) << msg;
  EXPECT_EQ(ctl->ISTAG1, 1);
  EXPECT_EQ(ctl->INCR1, 4);
  // At the last step the next case begins.
  rt::resetChannels();
  ctl->IINCS = 10;
  rt::open(1, "model.dts", {rt::Status::Old});
  rt::open(2, "listing.sal", {rt::Status::Unknown});
  SAVE_START_V2D(counter = 1);
  ASSERT_EQ(restore(&msg), 0) << msg;
  EXPECT_EQ(ctl->ISTAG1, 2);
  EXPECT_EQ(ctl->INCR1, 1);
}

// Distinct bits in every entry, so that a restore that drops, shifts,
// rounds or swaps an entry shows.
template <class T>
void stamp(rt::Array<T>& a, int seed) {
  long k = 0;
  for (T& x : a) {
    ++k;
    if constexpr (std::is_same_v<T, double>)
      x = seed + k / 3.0 + 1e-9 * static_cast<double>(k * k);
    else
      x = seed * 1000 + static_cast<int>(k);
  }
}

template <class T>
void expectSameBits(const rt::Array<T>& got, const rt::Array<T>& saved, const char* name) {
  ASSERT_EQ(got.allocated(), saved.allocated()) << name;
  ASSERT_EQ(got.size(), saved.size()) << name;
  if (got.size() > 0) {
    EXPECT_EQ(got.extent(1), saved.extent(1)) << name;
    EXPECT_EQ(std::memcmp(got.data(), saved.data(), got.size() * sizeof(T)), 0) << name;
  }
}

TEST_F(Restart2D, SaveThenRestoreBringsBackEverySavedVariableBitForBit) {
  firstIncrement();
  // Tables a static case leaves unset get a few rows, so that they travel too.
  for (auto* a : {&mdl.ACL, &mdl.NPM})
    if (a->size() == 0) a->allocate(7, 2);
  for (auto* a : {&mdl.TC, &mdl.FACTD, &mdl.FACTDM, &mdl.FACTDT, &mdl.NOINT, &mdl.TDISPT})
    if (a->size() == 0) a->allocate(5);
  for (auto* a : {&mdl.NOFIXT, &mdl.IFLIB})
    if (a->size() == 0) a->allocate(4);
  if (lastIncrement2D().size() == 0) lastIncrement2D().allocate(ctl->NEQNS);
  if (mdl.STIFFG.size() == 0) mdl.STIFFG.allocate(ctl->NEQNS, 5);
  int seed = 1;
  for (auto* a : {&db2d.BAS1_V2D, &db2d.BAS2_V2D, &db2d.VBAS4, &db2d.VBAS5, &db2d.VBAS6,        &elm->ESTIF,
                  &elm->EMASA,    &elm->EDAMP,    &mdl.STIFFG, &mdl.NPM,    &lastIncrement2D(), &mdl.ACL,
                  &mdl.TC,        &mdl.FLEC,      &mdl.FACTD,  &mdl.FACTDM, &mdl.FACTDT,        &mdl.NOINT,
                  &mdl.FIXEM,     &mdl.FIXEMM,    &m2d.FIBUCK, &mdl.TREACM, &mdl.TREACT,        &mdl.TDISP,
                  &mdl.TDISPM,    &mdl.TDISPT})
    stamp(*a, ++seed);
  for (auto* a : {&mdl.IPERM, &mdl.NOUTP, &db2d.IIFLAG, &mdl.NOFIX, &mdl.NOFIXM, &mdl.NOFIXT, &mdl.FIXEMT,
                  &mdl.IFFIX, &mdl.IFFIXM, &mdl.IFFIXT, &mdl.IFLIB, &mdl.ACTIV, &mdl.LPNTN, &mdl.LPNINV})
    stamp(*a, ++seed);
  // Every saved scalar a value of its own; the case stands inside its
  // increments (1 of 4) and is static, as the restore expects.
  int* ints[] = {&c2d.NINCC,  &c2d.IFIXSW,  &c2d.IMATL,  &c2d.IFIELD,  &ctl->NFIXN, &ctl->NNOINT,
                 &ctl->NFIXT, &ctl->NCONVE, &ctl->NEQ,   &ctl->NBANDR, &ctl->NBAND, &ctl->MBANDA,
                 &c2d.INERT,  &ctl->NREPT,  &ctl->MITER, &ctl->KRESL,  &ctl->IARCL, &ctl->NODAR,
                 &ctl->IDFAR, &ctl->IPOSTF, &ctl->NPAIR, &c2d.IPLOD,   &c2d.IGRAV,  &c2d.IEDGE,
                 &c2d.ITPLO,  &c2d.ITGEN,   &c2d.ITEDG,  &ctl->IACCE,  &ctl->NTABL, &ctl->NSTEP,
                 &ctl->IMASS, &c2d.IDYN10,  &c2d.IDYN15};
  double* reals[] = {&ctl->TREAL, &c2d.DISIPT, &c2d.POWINT, &c2d.POWDAM, &c2d.WORKIN, &c2d.ENEDAM,
                     &c2d.ENEXT,  &c2d.DAMAGI, &ctl->DFACT, &ctl->DTIME, &ctl->TOLER, &ctl->ARCLN,
                     &ctl->RAYLM, &ctl->RAYLK, &ctl->BETAN, &ctl->GAMMN, &c2d.DYN11,  &c2d.RDYN0,
                     &c2d.DYN14,  &c2d.TOFFS,  &ctl->FACTA, &ctl->FACTM};
  for (int* v : ints) *v = ++seed;
  for (double* v : reals) *v = ++seed / 7.0;
  ctl->IINCS = 1;
  ctl->ILASTI = 4;
  ctl->ISTAGE = 1;
  ctl->IPASS = 3;
  ctl->IDINA = 0;
  std::vector<int> intsSaved;
  std::vector<double> realsSaved;
  for (int* v : ints) intsSaved.push_back(*v);
  for (double* v : reals) realsSaved.push_back(*v);
  int counter = 1;
  SAVE_START_V2D(counter);
  const Database2D db = db2d;
  const ModelArrays md = mdl;
  const Model2D m2 = m2d;
  const ElementArrays el = *elm;
  const rt::Array<double> last = lastIncrement2D();

  std::string msg;
  ASSERT_EQ(restore(&msg), 0) << msg;
  for (std::size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(*ints[i], intsSaved[i]) << "integer " << i;
  for (std::size_t i = 0; i < std::size(reals); ++i)
    EXPECT_EQ(std::memcmp(reals[i], &realsSaved[i], sizeof(double)), 0) << "real " << i;
  EXPECT_EQ(ctl->ILASTI, 4);
  EXPECT_EQ(ctl->ISTAG1, 1);
  EXPECT_EQ(ctl->INCR1, 2);  // the increment after the save
#define SAME(got, saved) expectSameBits(got, saved, #got)
  SAME(db2d.BAS1_V2D, db.BAS1_V2D);
  SAME(db2d.BAS2_V2D, db.BAS2_V2D);
  SAME(db2d.VBAS4, db.VBAS4);
  SAME(db2d.VBAS5, db.VBAS5);
  SAME(db2d.VBAS6, db.VBAS6);
  SAME(db2d.IIFLAG, db.IIFLAG);
  SAME(elm->ESTIF, el.ESTIF);
  SAME(elm->EMASA, el.EMASA);
  SAME(elm->EDAMP, el.EDAMP);
  SAME(lastIncrement2D(), last);
  SAME(m2d.FIBUCK, m2.FIBUCK);
  SAME(mdl.STIFFG, md.STIFFG);
  SAME(mdl.IPERM, md.IPERM);
  SAME(mdl.NOUTP, md.NOUTP);
  SAME(mdl.NPM, md.NPM);
  SAME(mdl.ACL, md.ACL);
  SAME(mdl.TC, md.TC);
  SAME(mdl.FLEC, md.FLEC);
  SAME(mdl.FACTD, md.FACTD);
  SAME(mdl.FACTDM, md.FACTDM);
  SAME(mdl.FACTDT, md.FACTDT);
  SAME(mdl.NOINT, md.NOINT);
  SAME(mdl.NOFIX, md.NOFIX);
  SAME(mdl.NOFIXM, md.NOFIXM);
  SAME(mdl.NOFIXT, md.NOFIXT);
  SAME(mdl.FIXEM, md.FIXEM);
  SAME(mdl.FIXEMM, md.FIXEMM);
  SAME(mdl.FIXEMT, md.FIXEMT);
  SAME(mdl.IFFIX, md.IFFIX);
  SAME(mdl.IFFIXM, md.IFFIXM);
  SAME(mdl.IFFIXT, md.IFFIXT);
  SAME(mdl.IFLIB, md.IFLIB);
  SAME(mdl.ACTIV, md.ACTIV);
  SAME(mdl.LPNTN, md.LPNTN);
  SAME(mdl.LPNINV, md.LPNINV);
  SAME(mdl.TREACM, md.TREACM);
  SAME(mdl.TREACT, md.TREACT);
  SAME(mdl.TDISP, md.TDISP);
  SAME(mdl.TDISPM, md.TDISPM);
  SAME(mdl.TDISPT, md.TDISPT);
#undef SAME
}

TEST_F(Restart2D, FileThatCannotBeReadWholeEndsTheRun) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    const char* expect;
  };
  const std::vector<Case> cases = {
      {"missing", [] { std::filesystem::remove("fort.7"); }, "RESTART FILE NOT FOUND"},
      {"empty", [] { testsupport::writeFile("fort.7", ""); }, "RESTART FILE ENDS BEFORE ITS LAST RECORD"},
      {"cut short",
       [] {
         const std::string bytes = readFile("fort.7");
         testsupport::writeFile("fort.7", bytes.substr(0, bytes.size() / 2));
       },
       "RESTART FILE ENDS BEFORE ITS LAST RECORD"},
      // The GiD result file is cut back to the length the file gives: one
      // out of range is a damaged file, not a length to cut to.
      {"GiD length out of range",
       [] {
         std::string bytes = readFile("fort.7");
         std::uint32_t first = 0;
         std::memcpy(&first, bytes.data(), sizeof first);
         const double bad = -5.0;  // the last item of the first record
         std::memcpy(&bytes[4 + first - sizeof bad], &bad, sizeof bad);
         testsupport::writeFile("fort.7", bytes);
       },
       "RESTART FILE IS DAMAGED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::resetChannels();
    resetPlaneState();
    firstIncrementSaved();
    rt::resetChannels();
    c.spoil();
    std::string msg;
    EXPECT_NE(restore(&msg), 0);
    EXPECT_NE(msg.find(c.expect), std::string::npos) << msg;
  }
}

}  // namespace
}  // namespace zelk::test2d

#include "plane2d/ver2d.h"

namespace zelk::test2d {
namespace {

// A run resumed inside a case whose next increment lies beyond NINCM stops:
// the card of that increment would otherwise be read as the next case's loads.
TEST_F(Restart2D, IncrementBeyondTheLimitStopsTheDriver) {
  firstIncrementSaved();
  rt::resetChannels();
  resetPlaneState();
  begin(data, {6, 2, 2, 2, 1}, "MEC2D", "START2");
  RunRecords R;
  for (auto [slot, v] :
       std::initializer_list<std::pair<int, int>>{{1, 1}, {3, 1}, {4, 1}, {7, 2}, {8, 8}, {14, 5}})
    R.RUNCON(slot) = v;
  R.HEAD[1] = rt::fpad("MEC2D", 64);
  R.HEAD[2] = rt::fpad("START2", 64);
  for (auto [slot, v] : std::initializer_list<std::pair<int, int>>{
           {6, 6}, {7, 2}, {8, 2}, {9, 2}, {10, 1}, {12, 2}, {13, 1}, {15, 1}, {25, 8}, {26, 1}})
    R.CTRL(slot) = v;
  R.FILES[21] = rt::fpad("model.mec.sal", 64);
  std::string msg;
  EXPECT_NE(runEnds([&] { VER2D(R); }, &msg), 0);
  EXPECT_NE(msg.find("Numero de incrementos supera"), std::string::npos) << msg;
}

}  // namespace
}  // namespace zelk::test2d
