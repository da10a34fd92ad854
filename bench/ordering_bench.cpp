// The node ordering of a mesh: METIS's nested dissection of the whole node
// graph in one call (through CHOLMOD, with its postorder) against the
// dissection whose parts are ordered in helper processes, on the same
// graph: time, and the factor's entries and flops for three DOFs a node.
// It also checks that the dissection is the same without helpers.
//
//   bench_ordering [mesh ...]     mesh: hex8:N (N^3 cube), hex20:NXxNYxNZ,
//                                 tet10:N (N^3 cells of six tetrahedra)
//   default: hex8:30 hex8:40 hex20:24x24x12 tet10:20
#include <suitesparse/cholmod.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "solvers/cholesky/cholmod_pattern.h"
#include "solvers/cholesky/node_dissection.h"
#include "solvers/cholesky/node_ordering.h"
#include "solvers/cholesky/ordering_helpers.h"
#include "support/element_meshes.h"

using namespace zelk;
using namespace zelk::testsupport;
using Long = SuiteSparse_long;

namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Entries and flops of the factor in equations, each node three DOFs.
void factorSize(const solv::NodeGraph& g, const std::vector<Long>& perm, double& lnz, double& flops) {
  const std::size_t n = perm.size();
  std::vector<Long> p(g.p), i(g.i), order(perm), parent(n), post(n), count(n), first(n), level(n);
  cholmod_sparse A = solv::patternView(p, i, -1);
  cholmod_common c;
  cholmod_l_start(&c);
  cholmod_l_analyze_ordering(&A, CHOLMOD_GIVEN, order.data(), nullptr, 0, parent.data(), post.data(),
                             count.data(), first.data(), level.data(), &c);
  cholmod_l_finish(&c);
  lnz = flops = 0.0;
  for (std::size_t j = 0; j < n; ++j)
    for (int d = 0; d < 3; ++d) {
      const double cc = 3.0 * static_cast<double>(count[j]) - d;
      lnz += cc;
      flops += cc * cc;
    }
}

std::vector<Long> wholeMetis(const solv::NodeGraph& g) {
  std::vector<Long> p(g.p), i(g.i), perm(static_cast<std::size_t>(g.size()));
  cholmod_sparse A = solv::patternView(p, i, -1);
  cholmod_common c;
  cholmod_l_start(&c);
  cholmod_l_metis(&A, nullptr, 0, 1, perm.data(), &c);
  cholmod_l_finish(&c);
  return perm;
}

void run(const Mesh& m) {
  const solv::NodeGraph g = solv::elementNodeGraph(m.npoin, m.start, m.nodes);
  double t = now();
  const std::vector<Long> one = wholeMetis(g);
  const double tOne = now() - t;
  const solv::HelperLaunch launch = solv::HelperLaunch::fromSettings(solv::partsAtOnce(g.size()));
  t = now();
  std::vector<Long> split;
  {
    solv::HelperPool helpers(launch, launch.count);
    split = solv::dissectNodes(g, helpers);
  }
  const double tSplit = now() - t;
  const solv::DissectionStats stats = solv::lastDissectionStats();
  t = now();
  std::vector<Long> here;
  {
    solv::HelperPool none(launch, 0);
    here = solv::dissectNodes(g, none);
  }
  const double tHere = now() - t;
  double lnz1, fl1, lnz2, fl2;
  factorSize(g, one, lnz1, fl1);
  factorSize(g, split, lnz2, fl2);
  std::printf(
      "%-18s %7ld nodes | one call %6.3f s  L %.4e  %.4e flops | split %6.3f s (alone %6.3f s, %s)  L %.4e "
      "(%+.2f %%)  %.4e flops (%+.2f %%) | %d tasks, %d helpers, %d by helpers\n",
      m.name.c_str(), static_cast<long>(g.size()), tOne, lnz1, fl1, tSplit, tHere,
      split == here ? "same" : "DIFFERENT", lnz2, 100.0 * (lnz2 / lnz1 - 1.0), fl2, 100.0 * (fl2 / fl1 - 1.0),
      stats.tasks, stats.helpers, stats.byHelpers);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], solv::kOrderingHelperFlag) == 0)
    return solv::orderingHelperMain(argc, argv);
  std::vector<std::string> meshes(argv + 1, argv + argc);
  if (meshes.empty()) meshes = {"hex8:30", "hex8:40", "hex20:24x24x12", "tet10:20"};
  for (const std::string& s : meshes) {
    const std::size_t colon = s.find(':');
    const std::string kind = s.substr(0, colon), size = colon == std::string::npos ? "" : s.substr(colon + 1);
    if (kind == "hex8") {
      run(hex8(std::atoi(size.c_str())));
    } else if (kind == "tet10") {
      run(tet10(std::atoi(size.c_str())));
    } else if (kind == "hex20") {
      int nx = 0, ny = 0, nz = 0;
      if (std::sscanf(size.c_str(), "%dx%dx%d", &nx, &ny, &nz) != 3) return 2;
      run(hex20(nx, ny, nz));
    } else {
      std::fprintf(stderr, "unknown mesh %s\n", s.c_str());
      return 2;
    }
  }
  return 0;
}
