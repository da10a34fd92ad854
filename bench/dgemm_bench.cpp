// The machine's own matrix-matrix speed: C = A B of n x n doubles through
// the BLAS the program links (OpenBLAS), on each thread count asked for.
// The yardstick the sparse factorisation is measured against, taken in the
// same minutes: on a shared virtual machine an absolute time means little.
//
//   bench_dgemm [n [threads ...]]      default: 8000 1 16
//
// Prints one line per thread count: n, threads, seconds of the best of two
// calls (the first also starts the thread pool), GFLOP/s (2 n^3 operations).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" {
void dgemm_(const char* ta, const char* tb, const int* m, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* b, const int* ldb, const double* beta, double* c,
            const int* ldc);
void openblas_set_num_threads(int);
}

namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 8000;
  std::vector<int> threads;
  for (int i = 2; i < argc; ++i) threads.push_back(std::atoi(argv[i]));
  if (threads.empty()) threads = {1, 16};
  if (n <= 0 || n > 40000) {
    std::fprintf(stderr, "bench_dgemm: n must be 1 to 40000\n");
    return 2;
  }
  const std::size_t size = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  std::vector<double> a(size), b(size), c(size, 0.0);
  for (std::size_t k = 0; k < size; ++k) {
    a[k] = 1.0 + static_cast<double>(k % 97) * 1e-3;
    b[k] = 1.0 - static_cast<double>(k % 89) * 1e-3;
  }
  const double one = 1.0, zero = 0.0;
  for (int t : threads) {
    openblas_set_num_threads(t);
    double best = 1e300;
    for (int rep = 0; rep < 2; ++rep) {
      const double t0 = now();
      dgemm_("N", "N", &n, &n, &n, &one, a.data(), &n, b.data(), &n, &zero, c.data(), &n);
      best = std::min(best, now() - t0);
    }
    const double flops = 2.0 * n * static_cast<double>(n) * n;
    std::printf("dgemm n %d threads %d seconds %.3f GFLOP/s %.1f\n", n, t, best, flops / best * 1e-9);
    std::fflush(stdout);
  }
  return 0;
}
