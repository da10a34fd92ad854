#!/bin/sh
# The single-precision factorisation of the cube (as the plastic cube's after
# its first) beside SGEMM on the same threads, one BLAS thread in each, in
# the same minute; per second of wall clock and per processor-second.
#   sh bench/factor_single.sh [build]        about half a minute, under 1 GiB
# OpenBLAS without a pool of its own: its idle threads would spin in the
# processor time, and every call here runs on one BLAS thread anyway.
build=${1:-build}
export OPENBLAS_NUM_THREADS=1
"$build/bench/bench_factor_solve" single 20 5 1 4 16 || exit 1
"$build/bench/bench_factor_solve" single 30 3 1 16
