// Runs killed by a signal while they go, at whatever moment after a given
// restart save the signal lands, then resumed with "START2": each file the
// resume cuts back (listing, curve files, GiD result file) holds, up to the
// length the last save gives it, what the uninterrupted run wrote there,
// every increment up to the save included; and the resumed run ends with
// the uninterrupted run's listing, curves and GiD results.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/run_zelk.h"
#include "e2e_solid3d/column_model.h"
#include "e2e_solid3d/listing_compare.h"
#include "e2e_solid3d/results3d.h"

namespace zelk::e2e {
namespace {

constexpr int kIncrements = 1000;
constexpr int kKillAfter = 10;
// The heading of each increment in the listings of both programs.
constexpr const char* kIncrementLine = "NUMERO DE INCREMENTO";

// What the restart file's save says: the increment and stage it holds
// (the first and third values of record 2) and the lengths record 1 gives
// the listing, the curve files (1 to the count of its entries) and the GiD
// result file (-1: none).
struct Save {
  int increment = 0, stage = 0, listing = 0;
  std::vector<int> curves;
  double gid = -1.0;
};

std::int32_t int32At(const std::string& b, std::size_t at) {
  std::int32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// Record 1: five positions, the curve files' lengths, two counts, eight
// sizes of the model, the GiD file's mode and length (a double), the
// lengths of channels 24 and 34.
std::optional<Save> readSave(const std::filesystem::path& file) {
  if (!std::filesystem::exists(file)) return std::nullopt;
  const std::string b = ZelkRun::slurp(file);
  if (b.size() < 8) return std::nullopt;
  const std::size_t first = static_cast<std::size_t>(int32At(b, 0));
  const std::size_t second = first + 8;
  if (first < 16 + 4 * 16 || b.size() < second + 16) return std::nullopt;
  Save s;
  s.listing = int32At(b, 4 + 4);
  const std::size_t curves = (first - 16) / 4 - 16;
  for (std::size_t i = 0; i < curves; ++i) s.curves.push_back(int32At(b, 4 + 20 + 4 * i));
  std::memcpy(&s.gid, b.data() + 4 + first - 16, 8);
  s.increment = int32At(b, second + 4);
  s.stage = int32At(b, second + 12);
  return s;
}

// Starts the run and sends it `sig` as soon as its restart file holds the
// save of increment `at` or of a later one: the signal lands anywhere after
// that save, inside an increment, its output or a later save.
RunResult killAfterSave(const ZelkRun& run, const std::string& dts, int at, int sig) {
  const pid_t pid = run.start(dts);
  for (;;) {
    if (const auto s = readSave(run.path("fort.7")); s && s->increment >= at) {
      ::kill(pid, sig);
      return run.finish(pid);
    }
    int ws = 0;
    if (::waitpid(pid, &ws, WNOHANG) == pid) {
      ADD_FAILURE() << "the run ended before its save of increment " << at;
      return run.finish(pid, ws);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// The unit cube pulled by 2.5 on each top node in one stage of
// kIncrements increments of 0.001 (one card); a curve of the top corner's z
// displacement; GiD results as text or in the binary file.
std::string cube(const char* restart, bool textGid) {
  std::string d = cubeModel("Killed cube", 9999, 1000.0, 0.0);
  if (textGid) d.replace(d.find(" 0 2 0 0 1 0 0 0\n"), 17, " 0 2 0 2 1 0 0 0\n");
  d.replace(d.find("START1"), 6, restart);
  d.replace(d.find("CURV,    0\n"), 11, "CURV,    1\nTOP UZ\nX-IINCS\nY-DISPL\n7 3 1\n");
  const std::string n = std::to_string(kIncrements);
  d += "STAGE 1\n1 1\n0 " + n + " 1 0 0 0 0 0 0 0 0.0\n" + topLoads(2.5) + "END OF LOADS\n4 0\n";
  for (int k = 1; k <= 4; ++k) d += std::to_string(k) + " 111 0.0 0.0 0.0\n";
  d += "0\n0\n" + n + " 0.001 1.0 1e-10 10 0 1 0 0 2 0 0.0 0 0 0 1 0 0 0";
  for (int i = 0; i < 16; ++i) d += " 0";
  return d + "\n";
}
std::string cubeText(const char* restart) { return cube(restart, true); }
std::string cubeBinary(const char* restart) { return cube(restart, false); }

// A 2 x 1 strip of two plane-stress quadrilaterals, left edge held, the
// right edge pulled in x in one load case of kIncrements increments (one
// card); a curve of the right end's displacement against the first
// element's stress; GiD results after every increment.
std::string strip(const char* restart) {
  const std::string n = std::to_string(kIncrements);
  std::string d = std::string("MEC2D\n1 0 0 0 0\n") + restart + "\nSTRIP\n6 2 1 1 1 1 9999 0 2 1 0 1 0 0 0\n";
  d += "1 1 0 0.0 3 1 4 2 1  1 2 5 4\n2 1 0 0.0 3 1 4 2 1  2 3 6 5\n1 P 1\n1 1.0\n";
  d += "1 0.0 0.0\n2 1.0 0.0\n3 2.0 0.0\n4 0.0 1.0\n5 1.0 1.0\n6 2.0 1.0\n";
  d += "STEEL\n1\n2 2 0 1 1 1\n200000 0.3 1.0 7.8e-3 0. 0. 250 4.0 0 0 0 1 0 4 0 0 0 1 0 0 0 0 0 0 0 0 0 0 "
       "0\n";
  d += "100. 0.0 0 0 0 0\n0 0 0\n0.3 200000 0.3 0.3 200000 0.3 0.3 0 0 1 1 1 1 0 0\n";
  d += "0 0 0 0 0 0 0 0 0 0\n0\n0\n0\nEND_MATERIALS\n";
  d += "CURV,    1\nDISPLACEMENT\nX-DISPL\n3 1 1\nY-STRES\n1 1 1 0 0\n1\n";
  d += "PULL\n1 1\n1 " + n +
       " 1 0 0 0 1 0 0 0\n3\n50 0.0\n6\n50 0.0\nNO HEAT\n2 0\n1 11 0.0 0.0\n4 10 0.0 0.0\n0\n0\n";
  return d + n + " 0.001 0 1e-4 30 0 0 0 0 2 0 0.0 0 0 6  0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
}

int count(const std::string& text, const std::string& word) {
  int n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

struct Case {
  const char* name;
  std::string (*data)(const char* restart);
  bool binaryGid;
  int sig;
};

TEST(KilledRun, FilesHoldEverythingUpToTheLastSaveAndTheResumeEndsAsTheUninterruptedRun) {
  const Case cases[] = {
      {"3D, text GiD file, SIGKILL", cubeText, false, SIGKILL},
      {"3D, binary GiD file, SIGTERM", cubeBinary, true, SIGTERM},
      {"plane, SIGKILL", strip, false, SIGKILL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZelkRun whole;
    whole.write("c.dts", c.data("START1"));
    RunResult r = whole.run("c.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string listing = whole.read("c.mec.sal");
    ASSERT_EQ(count(listing, kIncrementLine), kIncrements);

    ZelkRun run;
    run.write("c.dts", c.data("START1"));
    r = killAfterSave(run, "c.dts", kKillAfter, c.sig);
    ASSERT_EQ(r.status, 128 + c.sig) << r.err;
    const std::optional<Save> save = readSave(run.path("fort.7"));
    ASSERT_TRUE(save);
    ASSERT_GE(save->increment, kKillAfter);
    ASSERT_LT(save->increment, kIncrements) << "killed after its last save";
    // A save begun when SIGTERM came is removed; SIGKILL may leave it.
    if (c.sig != SIGKILL) {
      for (const std::string& f : run.files()) EXPECT_NE(f.rfind("fort.7.new-", 0), 0u) << f;
    }

    // The listing up to the save: whole, every increment of it there.
    const std::string killed = run.read("c.mec.sal");
    ASSERT_GE(killed.size(), static_cast<std::size_t>(save->listing)) << "saved at " << save->increment;
    const std::string upToSave = killed.substr(0, static_cast<std::size_t>(save->listing));
    EXPECT_EQ(count(upToSave, kIncrementLine), save->increment);
    const auto a = comparable(upToSave), b = comparable(listing);
    ASSERT_LE(a.size(), b.size());
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin())) << firstDifference(a, b);
    // The curves and the GiD file: their bytes up to the save are the
    // uninterrupted run's.
    int curveFiles = 0;
    for (std::size_t i = 0; i < save->curves.size(); ++i) {
      if (save->curves[i] <= 0) continue;
      ++curveFiles;
      const std::string name = std::string("c.A") + static_cast<char>('A' + i);
      const std::string kept = run.read(name), full = whole.read(name);
      const std::size_t n = static_cast<std::size_t>(save->curves[i]);
      ASSERT_GE(kept.size(), n) << name;
      EXPECT_TRUE(kept.substr(0, n) == full.substr(0, n)) << name;
    }
    EXPECT_GE(curveFiles, 1);
    ASSERT_GT(save->gid, 0.0);
    const std::size_t gidLength = static_cast<std::size_t>(save->gid);
    const std::string gidKept = run.read("c.post.res");
    ASSERT_GE(gidKept.size(), gidLength);
    EXPECT_TRUE(gidKept.substr(0, gidLength) == whole.read("c.post.res").substr(0, gidLength));

    run.write("c.dts", c.data("START2"));
    r = run.run("c.dts");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string resumed = run.read("c.mec.sal");
    EXPECT_EQ(resumed.find("LISTING SHORTER"), std::string::npos);
    const auto ra = comparable(resumed), wa = comparable(listing);
    EXPECT_TRUE(ra == wa) << firstDifference(ra, wa);
    // The plane program's increment records and copy of the displacements
    // too: the resume had written them afresh from its first increment.
    for (const char* name : {"c.AA", "c.AB", "fort.24", "fort.34"})
      EXPECT_TRUE(run.exists(name) == whole.exists(name) &&
                  (!run.exists(name) || run.read(name) == whole.read(name)))
          << name;
    EXPECT_TRUE(gidResults(run, c.binaryGid) == gidResults(whole, c.binaryGid));
  }
}

// A restart file of the layout before the lengths of channels 24 and 34
// (record 1 without them, no check sums) is still read: the resume ends
// as the uninterrupted run, those two files started afresh as they were.
TEST(KilledRun, RestartFileWithoutTheLengthsOfChannels24And34IsRead) {
  ZelkRun whole;
  whole.write("c.dts", strip("START1"));
  ASSERT_EQ(whole.run("c.dts").status, 0);
  ZelkRun run;
  run.write("c.dts", strip("START1"));
  ASSERT_EQ(killAfterSave(run, "c.dts", kKillAfter, SIGKILL).status, 128 + SIGKILL);
  // The frames up to the check sums' record, record 1 cut by its last 8 bytes.
  const std::string b = run.read("fort.7");
  std::string old;
  for (std::size_t at = 0, k = 0; at + 4 <= b.size(); ++k) {
    const std::size_t n = static_cast<std::size_t>(int32At(b, at));
    ASSERT_LE(at + 8 + n, b.size());
    if (at + 8 + n == b.size()) break;  // the check sums
    std::string body = b.substr(at + 4, n);
    if (k == 0) body.resize(n - 8);
    const std::int32_t len = static_cast<std::int32_t>(body.size());
    const std::string frame(reinterpret_cast<const char*>(&len), 4);
    old += frame + body + frame;
    at += 8 + n;
  }
  run.write("fort.7", old);
  run.write("c.dts", strip("START2"));
  const RunResult r = run.run("c.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto ra = comparable(run.read("c.mec.sal")), wa = comparable(whole.read("c.mec.sal"));
  EXPECT_TRUE(ra == wa) << firstDifference(ra, wa);
  EXPECT_TRUE(run.read("c.post.res") == whole.read("c.post.res"));
}

// A file-size limit (ulimit -f) the GiD result file outgrows: the run
// stops with status 2 naming the file, its last save whole and no new
// save left beside it, and a resume without the limit ends as the run that
// never stopped. The system's signal for a file past the limit had killed
// the run, saying nothing and leaving the save it had begun.
TEST(KilledRun, FileSizeLimitStopsTheRunNamingTheFileAndItResumes) {
  ZelkRun whole;
  whole.write("c.dts", strip("START1"));
  ASSERT_EQ(whole.run("c.dts").status, 0);
  ZelkRun run;
  run.write("c.dts", strip("START1"));
  run.fileSize = 1 << 20;
  RunResult r = run.run("c.dts");
  ASSERT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("zelk: error on file c.post.res: write failed: File too large"), std::string::npos)
      << r.err;
  for (const std::string& f : run.files()) EXPECT_NE(f.rfind("fort.7.new-", 0), 0u) << f;
  run.fileSize = 0;
  run.write("c.dts", strip("START2"));
  r = run.run("c.dts");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto ra = comparable(run.read("c.mec.sal")), wa = comparable(whole.read("c.mec.sal"));
  EXPECT_TRUE(ra == wa) << firstDifference(ra, wa);
  for (const char* name : {"c.post.res", "c.AA", "c.AB", "fort.24", "fort.34"})
    EXPECT_TRUE(run.read(name) == whole.read(name)) << name;
}

}  // namespace
}  // namespace zelk::e2e
