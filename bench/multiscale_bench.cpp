// Multiscale material: time of one macro iteration of one 8-point
// hexahedron whose points are periodic micro cells of n x n x n hexahedra
// (a two-phase laminate with one damaging phase), and the number of sparse
// analyses the micro solves needed.
//
//   bench_multiscale [n ...]      default 2 4 8 12
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "constitutive/interface/constmod.h"
#include "constitutive/laws/laws.h"
#include "solid3d_multiscale/micro_cell.h"
#include "solvers/family/solver_state.h"
#include "support/scratch_dir.h"

using namespace zelk;

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {2, 4, 8, 12};
  std::printf("%4s %8s %8s %10s %12s %12s %10s %8s\n", "n", "nodes", "eqs", "nnz", "first iter s",
              "next iter s", "analyses", "solves");
  for (int n : sizes) {
    testsupport::ScratchDir dir("zelk-bench-micro");
    mstest::Cell c;
    c.nx = c.ny = c.nz = n;
    c.material = [n](int, int, int k) { return k < n / 2 ? 1 : 2; };
    mstest::setUpProgram({mstest::Material{1000.0, 0.2}, mstest::Material{3000.0, 0.2, 4, 2.0, 0.01}});
    testsupport::writeFile("micro_01.dts", c.file());
    READMICRO();
    const long before = slv.analysisCount;
    double times[2] = {0, 0};
    for (int iter = 0; iter < 2; ++iter) {
      const auto t0 = std::chrono::steady_clock::now();
      for (int g = 1; g <= 8; ++g) {
        cmod->IELEM = 1;
        cmod->IGAUS = g;
        double strain[6] = {1e-3 * (1 + 0.1 * g), -2e-4, 3e-4, 5e-4, 0, 1e-4}, stress[6], flag = 1.0;
        int six = 6;
        double cell[3];
        MICROA(stress, strain, flag, six, cell);
      }
      times[iter] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    std::printf("\n%4d %8d %8d %10d %12.4f %12.4f %10ld %8d\n", n, hom.NPOINM1, hom.NEQM1, hom.NNZ_PARD_MICRO,
                times[0], times[1], slv.analysisCount - before, hom.SOLVES);
    std::fflush(stdout);
  }
  return 0;
}
