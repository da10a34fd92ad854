// The machine's own matrix-matrix speed: C = A B of n x n doubles through
// the BLAS the program links (OpenBLAS), on each thread count asked for.
// The yardstick the sparse factorisation is measured against, taken in the
// same minutes: on a shared virtual machine an absolute time means little.
//
//   bench_dgemm [n [threads ...]]      default: 8000 1 16
//   bench_dgemm read GiB [threads ...]  a plain read of GiB of floats instead
//
// Prints one line per thread count: n, threads, seconds of the best of two
// calls (the first also starts the thread pool), GFLOP/s (2 n^3 operations).
// The read (the floor of a solve, which streams a factor) is first touched
// on the threads that read it; the best of five reads, in GB/s.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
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

// The same part of v on each of `threads` threads.
template <class Job>
void onThreads(int threads, Job job) {
  std::vector<std::thread> team;
  for (int m = 1; m < threads; ++m) team.emplace_back(job, m);
  job(0);
  for (std::thread& t : team) t.join();
}

int readBench(int argc, char** argv) {
  const double gib = argc > 2 ? std::atof(argv[2]) : 1.0;
  std::vector<int> threads;
  for (int i = 3; i < argc; ++i) threads.push_back(std::atoi(argv[i]));
  if (threads.empty()) threads = {16};
  if (!(gib > 0.0 && gib <= 8.0)) {
    std::fprintf(stderr, "bench_dgemm read: GiB must be above 0 and at most 8\n");
    return 2;
  }
  const std::size_t count = static_cast<std::size_t>(gib * (1u << 30) / sizeof(float));
  std::unique_ptr<float[]> v(new float[count]);
  for (int t : threads) {
    if (t < 1 || t > 256) continue;
    auto part = [&](int m) { return count * static_cast<std::size_t>(m) / static_cast<std::size_t>(t); };
    onThreads(t, [&](int m) { std::fill(v.get() + part(m), v.get() + part(m + 1), 1.0f); });
    std::vector<float> sums(static_cast<std::size_t>(t));
    double best = 1e300;
    for (int rep = 0; rep < 5; ++rep) {
      const double t0 = now();
      onThreads(t, [&](int m) {
        const float* p = v.get() + part(m);
        const std::size_t len = part(m + 1) - part(m);
        float s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0, s7 = 0;
        std::size_t i = 0;
        for (; i + 8 <= len; i += 8) {
          s0 += p[i], s1 += p[i + 1], s2 += p[i + 2], s3 += p[i + 3];
          s4 += p[i + 4], s5 += p[i + 5], s6 += p[i + 6], s7 += p[i + 7];
        }
        sums[static_cast<std::size_t>(m)] = ((s0 + s1) + (s2 + s3)) + ((s4 + s5) + (s6 + s7));
      });
      best = std::min(best, now() - t0);
    }
    float total = 0;
    for (float x : sums) total += x;
    std::printf("read GiB %.2f threads %d seconds %.4f GB/s %.1f (sum %.3g)\n", gib, t, best,
                static_cast<double>(count) * sizeof(float) / best * 1e-9, static_cast<double>(total));
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "read") == 0) return readBench(argc, argv);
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
