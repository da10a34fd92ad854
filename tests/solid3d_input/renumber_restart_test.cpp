// Node renumbering narrows the band, also of quadratic meshes with many
// neighbours per node; the restart file brings back the saved state bit for
// bit and refuses files that are missing, short or of another model.
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixture3d.h"
#include "solid3d/driver/renumber3d.h"
#include "solid3d/driver/restart3d.h"

namespace zelk::test3d {
namespace {

using Renumber3D = Model3D;

class Restart3D : public Model3D {
 protected:
  // A later run of hexa2 that appends to the listing of the run before,
  // reads the model again and restores.
  void restoreInALaterRun() {
    rt::closeAll();
    const std::string listingBefore = readFile("listing.sal");
    resetAll();
    begin(dataText("hexa2.dts"), {12, 2}, "DOD3A", "START2");
    rt::close(2);
    std::ofstream("listing.sal", std::ios::binary | std::ios::trunc) << listingBefore;
    rt::open(2, "listing.sal", {rt::Status::Unknown, rt::Form::Formatted, rt::Position::Append});
    ASSERT_EQ(read(), 0) << listing();
    try {
      SAVE_START_V3D(0);
    } catch (const rt::RunStop& e) {
      FAIL() << e.message << listing();
    }
  }
};

const char* kMaterialAndCurves =
    "STEEL\n1\n0 0 0 1 1 1\n200000.0 0.3 0.0 0.0 0.0 0.0 250.0\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0\n"
    "0 0 0\n0 0 0 0\n0 0 0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0\n"
    "0.3 200000.0 0.3 0.3 200000.0 0.3 0.3 200000.0 0 0\n0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0\n"
    "0 0 0 0\n0 0\n0 0 0 0\n0\n0\n0\nEND_MATERIALS\nCURV,    0\n";

// A bar of n 8-node hexahedra along x whose four nodes per section are
// numbered far apart: section s, corner c gets number c*(n+1) + s + 1.
// With `scatter`, the numbers are further spread by a step of 17 modulo the
// node count and shifted by 5, so that no end of the bar holds node 1 or the
// last node.
std::string badBar(int n, bool scatter = false) {
  std::string t;
  const int np = 4 * (n + 1);
  auto node = [&](int s, int c) {
    return scatter ? (17 * (c * (n + 1) + s) + 5) % np + 1 : c * (n + 1) + s + 1;
  };
  for (int e = 0; e < n; ++e) {
    t += std::to_string(e + 1) + " 1 0 1.0 6 1 8 2 1";
    for (int c : {0, 1, 2, 3}) t += " " + std::to_string(node(e, c));
    for (int c : {0, 1, 2, 3}) t += " " + std::to_string(node(e + 1, c));
    t += " 0 0 0\n";
  }
  t += "1 1\nP 1.0 0.0 0.0 0.0\n1 1 1.0\n";
  const double yz[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int s = 0; s <= n; ++s)
    for (int c = 0; c < 4; ++c)
      t += std::to_string(node(s, c)) + " " + std::to_string(s) + " " + std::to_string(yz[c][0]) + " " +
           std::to_string(yz[c][1]) + "\n";
  return t + kMaterialAndCurves;
}

// m x m x m 20-node hexahedra on the lattice of a quadratic mesh (corner
// and mid-side points; face and body centres are not nodes).
std::string hex20Block(int m, int& npoin, int& nelem) {
  const int q = 2 * m + 1;
  std::vector<int> id(q * q * q, 0);
  int count = 0;
  std::string coords;
  for (int k = 0; k < q; ++k)
    for (int j = 0; j < q; ++j)
      for (int i = 0; i < q; ++i) {
        if ((i % 2) + (j % 2) + (k % 2) >= 2) continue;
        id[(k * q + j) * q + i] = ++count;
        coords += std::to_string(count) + " " + std::to_string(i) + " " + std::to_string(j) + " " +
                  std::to_string(k) + "\n";
      }
  std::string t;
  int e = 0;
  for (int ek = 0; ek < m; ++ek)
    for (int ej = 0; ej < m; ++ej)
      for (int ei = 0; ei < m; ++ei) {
        t += std::to_string(++e) + " 1 0 1.0 6 1 20 2 1";
        for (int k = 0; k < 3; ++k)
          for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
              const int v = id[((2 * ek + k) * q + 2 * ej + j) * q + 2 * ei + i];
              if (v) t += " " + std::to_string(v);
            }
        t += " 0 0 0\n";
      }
  npoin = count;
  nelem = e;
  return t + "1 1\nP 1.0 0.0 0.0 0.0\n1 1 1.0\n" + coords + kMaterialAndCurves;
}

// LPNTN (input to internal) and LPNINV (internal to input) are inverse
// permutations, checked both ways.
void expectPermutation() {
  for (int i = 1; i <= ctl->NPOIN; ++i) {
    ASSERT_EQ(mdl.LPNINV(mdl.LPNTN(i)), i);
    ASSERT_EQ(mdl.LPNTN(mdl.LPNINV(i)), i);
  }
}

TEST_F(Renumber3D, BadlyNumberedBarGetsANarrowBand) {
  const int n = 12;
  begin(badBar(n), {4 * (n + 1), n});
  ASSERT_EQ(read(), 0) << listing();
  const int before = nodalBand3D();
  EXPECT_EQ(before, 3 * (n + 1) + 1);
  RENUMN_V3D();
  expectPermutation();
  const int after = nodalBand3D();
  // Breadth-first numbering of a bar of 4-node sections: neighbours of a
  // node span at most the next section and a half, band 7 or less.
  EXPECT_LE(after, 7);
  // The node database follows the internal numbering: 3 DOFs each.
  for (int k = 1; k <= ctl->NPOIN; ++k) {
    BASE6O_V3D(k);
    ASSERT_EQ(ctl->LASTEQ, 3 * k);
  }
  // The element database still holds input numbers.
  BASE5O_V3D(1);
  EXPECT_EQ(mdl.LPNINV(elm->LNODS(1)), 1);
}

// The same bar numbered at random: the search neither starts nor ends at
// the node of its own number, so a map built the wrong way round shows.
TEST_F(Renumber3D, ScatteredNumberingMapsBothWays) {
  const int n = 12;
  begin(badBar(n, true), {4 * (n + 1), n});
  ASSERT_EQ(read(), 0) << listing();
  RENUMN_V3D();
  expectPermutation();
  EXPECT_NE(mdl.LPNINV(ctl->NPOIN), ctl->NPOIN);
  EXPECT_NE(mdl.LPNINV(1), 1);
  EXPECT_LE(nodalBand3D(), 7);
  // Element 1's first node is input node 6 (section 0, corner 0).
  BASE5O_V3D(1);
  EXPECT_EQ(mdl.LPNINV(elm->LNODS(1)), 6);
}

TEST_F(Renumber3D, AlreadyOptimalNumberingIsKept) {
  // One element: every node neighbours every other, no start does better.
  begin(dataText("tet10.dts"), {10, 1});
  ASSERT_EQ(read(), 0) << listing();
  RENUMN_V3D();
  for (int i = 1; i <= ctl->NPOIN; ++i) ASSERT_EQ(mdl.LPNTN(i), i);
}

TEST_F(Renumber3D, QuadraticHexahedraWithEightyNeighboursAreRenumbered) {
  int npoin = 0, nelem = 0;
  const std::string text = hex20Block(2, npoin, nelem);
  begin(text, {npoin, nelem});
  ASSERT_EQ(read(), 0) << listing();
  const int before = nodalBand3D();
  try {
    RENUMN_V3D();
  } catch (const rt::RunStop& e) {
    FAIL() << "renumbering stopped: " << e.message;
  }
  expectPermutation();
  EXPECT_LE(nodalBand3D(), before);
}

// ---- restart ----

template <class T>
bool sameBits(const rt::Array<T>& a, const rt::Array<T>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

void pattern(rt::Array<double>& a, double seed) {
  double v = seed;
  for (double& x : a) {
    x = v;
    v = v * 1.0000001 + 0.1;
  }
}

void setStageState() {
  ctl->IINCS = 1;
  ctl->NINCST = 5;
  ctl->ISTAGE = 2;
  ctl->IPASS = 3;
  ctl->NFIXN = 2;
  ctl->FACTA = 0.375;
  ctl->FACTM = 0.25;
  ctl->TREAL = 1.0 / 3.0;
  out3d.DISGLOB = 2.5e-7;
  mdl.NOFIX.allocate(2);
  mdl.NOFIXM.allocate(2);
  mdl.NOFIXM(1) = 4;
  mdl.NOFIXM(2) = 9;
  mdl.IFFIXM.allocate(ctl->NEQNS, 2);
  mdl.FIXEMM.allocate(ctl->NEQNS);
  mdl.TREACM.allocate(2, 3);
  mdl.TREACT.allocate(2, 3);
  pattern(mdl.TREACM, -1.5);
  pattern(mdl.FIXEMM, 0.01);
  mdl.STIFFG.allocate(ctl->NEQNS, 17);
  pattern(mdl.STIFFG, 3.0);
  pattern(db3d.BAS1_V3D, 1.0 / 7.0);
  pattern(db3d.BAS2_V3D, 2.0 / 7.0);
  pattern(db3d.BAS4_V3D, 3.0 / 7.0);
  pattern(mdl.TDISP, 1e-3);
  pattern(mdl.TDISPM, 2e-3);
  for (int q = 1; q <= ctl->NEQNS; ++q) mdl.IPERM(q) = ctl->NEQNS + 1 - q;
  // A step table of which the first rows are in use, one of them with a
  // zero inside, and the state the iteration carries across increments.
  mdl.FLEC.allocate(5000, 3);
  mdl.FLEC.fill(0.0);
  for (int i = 1; i <= 4; ++i)
    for (int c = 1; c <= 3; ++c) mdl.FLEC(i, c) = i == 2 ? 0.0 : 0.5 * i + c;
  mdl.FLEC(7, 1) = -1.25;
  db3d.FORCEMAX = 1234.5;
  db3d.ARCLASTINC = 1;
  db3d.ARCLAST.assign(static_cast<std::size_t>(ctl->NEQNS), 0.0);
  for (std::size_t i = 0; i < db3d.ARCLAST.size(); ++i)
    db3d.ARCLAST[i] = 1e-4 * static_cast<double>(i) - 3e-3;
}

// The byte position of a result channel as the save keeps it, and the
// channel put back there: what follows overwrites what was written after
// the save; a channel this run never opened stands at 0; a position past
// the end of a file cut since goes to its end (2).
TEST(Restart3DPositions, ChannelPutBackWhereTheSaveFoundIt) {
  testsupport::ScratchDir dir{"zelk-lastline"};
  rt::open(41, "curve.txt", {rt::Status::Replace});
  rt::writeRecord(41, "first");
  int pos = -1;
  LASTLINE_V3D(1, 0, 41, pos);
  EXPECT_EQ(pos, 6);
  rt::writeRecord(41, "after the save");
  rt::flush(41);  // on disk, as a run that resumes finds it
  int res = -1;
  LASTLINE_V3D(0, pos, 41, res);
  EXPECT_EQ(res, 0);
  rt::writeRecord(41, "resumed");
  rt::endfile(41);
  rt::close(41);
  EXPECT_EQ(testsupport::readFile("curve.txt"), "first\nresumed\n");
  LASTLINE_V3D(1, 0, 42, res);
  EXPECT_EQ(res, 0);
  rt::open(41, "curve.txt", {rt::Status::Old});
  LASTLINE_V3D(0, 1000, 41, res);
  EXPECT_EQ(res, 2);
  rt::close(41);
}

TEST_F(Restart3D, SaveThenRestoreBringsBackTheStateBitForBit) {
  begin(dataText("hexa2.dts"), {12, 2});
  ASSERT_EQ(read(), 0) << listing();
  ZERO_V3D();
  RENUMN_V3D();
  setStageState();
  // Tangents stored by the last residual for the first and the last point.
  const long lastTangent = static_cast<long>(db3d.TANCOMP.size());
  for (long e : {1L, lastTangent}) {
    db3d.TANCOMP(e).REDATA.allocate(ctl->MSTRE * ctl->MSTRE);
    pattern(db3d.TANCOMP(e).REDATA, 5.0 + e);
  }
  rt::writeRecord(2, "LINE WRITTEN BEFORE THE SAVE");
  SAVE_START_V3D(1);
  rt::writeRecord(2, "LINE WRITTEN AFTER THE SAVE");

  const Database3D savedDb = db3d;
  const ModelArrays savedMdl = mdl;
  const ControlVars savedCtl = *ctl;
  const double savedDis = out3d.DISGLOB;
  // A later run appends to the same listing, reads the model again and restores.
  ASSERT_NO_FATAL_FAILURE(restoreInALaterRun());

  EXPECT_TRUE(sameBits(db3d.BAS1_V3D, savedDb.BAS1_V3D));
  EXPECT_TRUE(sameBits(db3d.BAS2_V3D, savedDb.BAS2_V3D));
  EXPECT_TRUE(sameBits(db3d.BAS4_V3D, savedDb.BAS4_V3D));
  // The save follows an accepted increment, whose iteration copies are the
  // accepted records: the first stiffness after the restart reads them.
  EXPECT_TRUE(sameBits(db3d.AUXBAS1_V3D, savedDb.BAS1_V3D));
  EXPECT_TRUE(sameBits(db3d.AUXBAS2_V3D, savedDb.BAS2_V3D));
  for (long e = 1; e <= lastTangent; ++e) {
    const bool stored = e == 1 || e == lastTangent;
    ASSERT_EQ(db3d.TANCOMP(e).REDATA.allocated(), stored) << "point " << e;
    if (stored) {
      EXPECT_EQ(db3d.TANCOMP(e).REDATA.size(), 36u);
      EXPECT_TRUE(sameBits(db3d.TANCOMP(e).REDATA, savedDb.TANCOMP(e).REDATA)) << "point " << e;
    }
  }
  EXPECT_TRUE(sameBits(db3d.VBAS5, savedDb.VBAS5));
  EXPECT_TRUE(sameBits(db3d.VBAS6, savedDb.VBAS6));
  EXPECT_TRUE(sameBits(mdl.STIFFG, savedMdl.STIFFG));
  EXPECT_TRUE(sameBits(mdl.TDISP, savedMdl.TDISP));
  EXPECT_TRUE(sameBits(mdl.TDISPM, savedMdl.TDISPM));
  EXPECT_TRUE(sameBits(mdl.TREACM, savedMdl.TREACM));
  EXPECT_TRUE(sameBits(mdl.FIXEMM, savedMdl.FIXEMM));
  EXPECT_TRUE(sameBits(mdl.IPERM, savedMdl.IPERM));
  EXPECT_TRUE(sameBits(mdl.NOFIXM, savedMdl.NOFIXM));
  EXPECT_TRUE(sameBits(mdl.LPNTN, savedMdl.LPNTN));
  EXPECT_TRUE(sameBits(mdl.LPNINV, savedMdl.LPNINV));
  EXPECT_TRUE(sameBits(mdl.IFFIX, savedMdl.IFFIX));
  ASSERT_TRUE(mdl.FLEC.allocated());
  EXPECT_EQ(mdl.FLEC.extent(1), 5000);
  EXPECT_TRUE(sameBits(mdl.FLEC, savedMdl.FLEC));
  EXPECT_EQ(db3d.FORCEMAX, savedDb.FORCEMAX);
  EXPECT_EQ(db3d.ARCLASTINC, savedDb.ARCLASTINC);
  EXPECT_EQ(db3d.ARCLAST, savedDb.ARCLAST);
  EXPECT_EQ(ctl->FACTA, savedCtl.FACTA);
  EXPECT_EQ(ctl->FACTM, savedCtl.FACTM);
  EXPECT_EQ(ctl->TREAL, savedCtl.TREAL);
  EXPECT_EQ(out3d.DISGLOB, savedDis);
  EXPECT_EQ(ctl->MBANDA, 17);
  // Increment 1 of 5 of stage 2 saved: go on with increment 2 of stage 2.
  EXPECT_EQ(ctl->IINCS, 2);
  EXPECT_EQ(ctl->INCR1, 2);
  EXPECT_EQ(ctl->ISTAG1, 2);
  EXPECT_EQ(ctl->ILASTI, 5);
  EXPECT_EQ(ctl->IPASS, 3);

  // The listing is cut back to the save, then marked.
  const std::string out = listing();
  EXPECT_NE(out.find("LINE WRITTEN BEFORE THE SAVE"), std::string::npos);
  EXPECT_EQ(out.find("LINE WRITTEN AFTER THE SAVE"), std::string::npos);
  EXPECT_NE(out.find(std::string(80, '=') + "\n####---> RESTART   Nro.:    4\n"), std::string::npos) << out;
}

// A save begun before the increment's results and ended after them writes
// the file a save after the results writes, byte for byte: the state taken
// at the begin, the output files' lengths at the end, so that a restore
// keeps the results written beside the save.
TEST_F(Restart3D, SaveBesideTheResultsWritesWhatASaveAfterThemWrites) {
  begin(dataText("hexa2.dts"), {12, 2});
  ASSERT_EQ(read(), 0) << listing();
  ZERO_V3D();
  RENUMN_V3D();
  setStageState();
  restart::Save save = beginSave3D();
  rt::writeRecord(2, "RESULTS WRITTEN BESIDE THE SAVE");
  save.end();
  const std::string beside = readFile("fort.7");
  SAVE_START_V3D(1);
  ASSERT_TRUE(readFile("fort.7") == beside);
  rt::writeRecord(2, "LINE WRITTEN AFTER THE SAVE");
  ASSERT_NO_FATAL_FAILURE(restoreInALaterRun());
  const std::string out = listing();
  EXPECT_NE(out.find("RESULTS WRITTEN BESIDE THE SAVE"), std::string::npos);
  EXPECT_EQ(out.find("LINE WRITTEN AFTER THE SAVE"), std::string::npos);
}

TEST_F(Restart3D, FinishedStageResumesWithTheNextStage) {
  begin(dataText("hexa2.dts"), {12, 2});
  ASSERT_EQ(read(), 0);
  ZERO_V3D();
  setStageState();
  ctl->IINCS = 5;
  SAVE_START_V3D(1);
  rt::closeAll();
  resetAll();
  begin(dataText("hexa2.dts"), {12, 2}, "DOD3A", "START2");
  ASSERT_EQ(read(), 0);
  SAVE_START_V3D(0);
  EXPECT_EQ(ctl->ISTAG1, 3);
  EXPECT_EQ(ctl->IINCS, 1);
}

// A save that the file may not grow past `limit` bytes for: the run's
// message.
std::string saveUnderLimit(std::uintmax_t limit) {
  rlimit old{};
  if (::getrlimit(RLIMIT_FSIZE, &old) != 0) return "no limit";
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  const rlimit cut{static_cast<rlim_t>(limit), old.rlim_max};
  std::string message = "no stop";
  if (::setrlimit(RLIMIT_FSIZE, &cut) == 0) {
    try {
      SAVE_START_V3D(1);
    } catch (const rt::RunStop& e) {
      message = e.message;
    }
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  return message;
}

TEST_F(Restart3D, MissingShortOrForeignFilesEndTheRun) {
  struct Case {
    const char* what;
    int cut;  // bytes kept of the saved file; -1 no file; -2 a file of another model
    const char* text;
  };
  const std::vector<Case> cases = {
      {"missing", -1, "RESTART FILE NOT FOUND"},
      {"empty", 0, "RESTART FILE ENDS BEFORE ITS LAST RECORD"},
      {"cut in a record", 900, "RESTART FILE ENDS BEFORE ITS LAST RECORD"},
      {"other model", -2, "RESTART FILE IS FROM ANOTHER MODEL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.cut != -1) {
      begin(dataText(c.cut == -2 ? "tet10.dts" : "hexa2.dts"), c.cut == -2 ? Sizes{10, 1} : Sizes{12, 2});
      ASSERT_EQ(read(), 0);
      ZERO_V3D();
      SAVE_START_V3D(1);
      rt::closeAll();
      if (c.cut >= 0) std::filesystem::resize_file("fort.7", static_cast<std::uintmax_t>(c.cut));
    }
    resetAll();
    begin(dataText("hexa2.dts"), {12, 2}, "DOD3A", "START2");
    ASSERT_EQ(read(), 0);
    int status = 0;
    try {
      SAVE_START_V3D(0);
    } catch (const rt::RunStop& e) {
      status = e.status;
    }
    EXPECT_NE(status, 0);
    EXPECT_NE(listing().find(c.text), std::string::npos) << listing();
    resetAll();
    std::filesystem::remove("fort.7");
  }
}

// A save stopped by `stopIt` while the results are written: the run's
// message.
std::string stopBesideTheResults(void (*stopIt)()) {
  std::string message = "no stop";
  try {
    restart::Save save = beginSave3D();
    rt::writeRecord(2, "RESULTS WRITTEN BESIDE THE SAVE");
    stopIt();
    save.end();
  } catch (const rt::RunStop& e) {
    message = e.message;
  } catch (const std::runtime_error& e) {
    message = e.what();
  }
  return message;
}

// A save cut short, by its own write failing (the file may not grow past
// half its length) or by the run stopped or thrown out of between its begin
// and its end (the results failing, a run end raised while they are
// written), fails as it did and leaves the save before byte for byte, with
// nothing beside it: a restore brings back the earlier state.
TEST_F(Restart3D, SaveCutShortLeavesTheSaveBefore) {
  struct Case {
    const char* what;
    std::string (*cut)();  // the message the run ends with
    const char* says;
  };
  const std::vector<Case> cases = {
      {"failed write", [] { return saveUnderLimit(std::filesystem::file_size("fort.7") / 2); },
       "zelk: error on file fort.7: write failed: File too large"},
      {"results fail",
       [] { return stopBesideTheResults([] { rt::ioError(2, "write failed: No space left on device"); }); },
       "zelk: error on file listing.sal: write failed: No space left on device"},
      {"run end", [] { return stopBesideTheResults([] { rt::stop(0); }); }, ""},
      {"exception", [] { return stopBesideTheResults([] { throw std::runtime_error("thrown"); }); },
       "thrown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    begin(dataText("hexa2.dts"), {12, 2});
    ASSERT_EQ(read(), 0);
    ZERO_V3D();
    setStageState();
    SAVE_START_V3D(1);
    const std::string before = readFile("fort.7");
    const Database3D saved = db3d;
    pattern(db3d.BAS1_V3D, 0.125);
    EXPECT_EQ(c.cut(), c.says);
    rt::closeAll();
    EXPECT_TRUE(readFile("fort.7") == before);
    for (const auto& e : std::filesystem::directory_iterator("."))
      EXPECT_EQ(e.path().filename().string().rfind("fort.7.", 0), std::string::npos) << e.path();
    ASSERT_NO_FATAL_FAILURE(restoreInALaterRun());
    EXPECT_TRUE(sameBits(db3d.BAS1_V3D, saved.BAS1_V3D));
    resetAll();
    std::filesystem::remove("fort.7");
  }
}

}  // namespace
}  // namespace zelk::test3d
