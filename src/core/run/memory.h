// Module MEMORY: every large array is obtained and returned here, with its
// name and its owner, and each operation appends a line to the memory log
// (channel 3).
//
// A refused allocation writes its error line to the log and then ends the
// run: a caller would otherwise go on with an array that is not there.
// Releasing an array that is not allocated writes its error line and the
// run goes on.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/array.h"
#include "runtime/parallel_guard.h"

namespace zelk {

struct MemoryState {
  std::int32_t calls = 0;  // accounting calls so far (the number on each line)
  std::int64_t total = 0;  // bytes held, as logged
  std::string unitLoc = std::string(6, ' ');
  std::string unitTot = std::string(6, ' ');
  void reset() { *this = MemoryState{}; }
};
inline MemoryState memst;

// Single-array record (TANCOMP, the micro Gauss points).
struct SingleArrayRecord {
  rt::Array<double> REDATA;
};
// Macro Gauss-point record of GAUSSMACRO.
struct GaussMacroRecord {
  rt::Array<SingleArrayRecord> GAUSSMICRO;
};

void AMEMRP1(rt::Array<double>& A, long N1, std::string_view name, std::string_view owner);
void AMEMRP2(rt::Array<double>& A, long N1, long N2, std::string_view name, std::string_view owner);
void AMEMRP3(rt::Array<double>& A, long N1, long N2, long N3, std::string_view name, std::string_view owner);
void AMEMRP4(rt::Array<double>& A, long N1, long N2, long N3, long N4, std::string_view name,
             std::string_view owner);
void DMEMRP1(rt::Array<double>& A, std::string_view name, std::string_view owner);
void DMEMRP2(rt::Array<double>& A, std::string_view name, std::string_view owner);
void DMEMRP3(rt::Array<double>& A, std::string_view name, std::string_view owner);
void DMEMRP4(rt::Array<double>& A, std::string_view name, std::string_view owner);
void AMEMIP1(rt::Array<int>& A, long N1, std::string_view name, std::string_view owner);
void AMEMIP2(rt::Array<int>& A, long N1, long N2, std::string_view name, std::string_view owner);
void AMEMIP3(rt::Array<int>& A, long N1, long N2, long N3, std::string_view name, std::string_view owner);
void AMEMIP4(rt::Array<int>& A, long N1, long N2, long N3, long N4, std::string_view name,
             std::string_view owner);
void DMEMIP1(rt::Array<int>& A, std::string_view name, std::string_view owner);
void DMEMIP2(rt::Array<int>& A, std::string_view name, std::string_view owner);
void DMEMIP3(rt::Array<int>& A, std::string_view name, std::string_view owner);
void DMEMIP4(rt::Array<int>& A, std::string_view name, std::string_view owner);
void AMEMR1P1(rt::Array<SingleArrayRecord>& A, long N, std::string_view name, std::string_view owner);
void DMEMR1P1(rt::Array<SingleArrayRecord>& A, std::string_view name, std::string_view owner);
void AMEMGAUSSDATAP1(rt::Array<GaussMacroRecord>& A, long N, std::string_view name, std::string_view owner);
void DMEMGAUSSDATAP1(rt::Array<GaussMacroRecord>& A, std::string_view name, std::string_view owner);
void MEMCTR(std::int64_t bytes, std::string_view name);
void MEMERR(int task, std::string_view name, std::string_view owner);

namespace memory_detail {
// False when `bytes` is more than the machine can still give (free memory
// and swap): the platform's lazy allocation would otherwise promise it and
// the process be killed when the array is filled.
bool machineCanGive(std::size_t bytes);
// Allocates with the given extents (negative taken as 0); false when the
// platform refuses or the size does not fit the address space or memory.
template <class T>
bool tryAllocate(rt::Array<T>& A, std::initializer_list<long> ext) {
  std::size_t total = 1;
  for (long n : ext) {
    std::size_t e = n > 0 ? static_cast<std::size_t>(n) : 0;
    if (e != 0 && total > (std::size_t(1) << 62) / sizeof(T) / e) return false;
    total *= e;
  }
  if (!machineCanGive(total * sizeof(T))) return false;
  try {
    switch (ext.size()) {
      case 1:
        A.allocate(ext.begin()[0]);
        break;
      case 2:
        A.allocate(ext.begin()[0], ext.begin()[1]);
        break;
      case 3:
        A.allocate(ext.begin()[0], ext.begin()[1], ext.begin()[2]);
        break;
      default:
        A.allocate(ext.begin()[0], ext.begin()[1], ext.begin()[2], ext.begin()[3]);
        break;
    }
  } catch (const std::bad_alloc&) {
    A.deallocate();
    return false;
  } catch (const std::length_error&) {
    A.deallocate();
    return false;
  }
  return true;
}
// Ends the run through the run end after a refused allocation (its log
// line is written), naming the array, its extents and its size.
[[noreturn]] void allocationRefused(std::string_view name, std::string_view owner,
                                    std::initializer_list<long> ext, std::size_t itemSize);
template <class T>
void allocateOrStop(rt::Array<T>& A, std::initializer_list<long> ext, std::string_view name,
                    std::string_view owner) {
  rt::refuseInParallelLoop();
  if (!tryAllocate(A, ext)) {
    MEMERR(0, name, owner);
    allocationRefused(name, owner, ext, sizeof(T));
  }
}
template <class T>
std::int64_t held(const rt::Array<T>& a) {
  return a.allocated() ? static_cast<std::int64_t>(a.size()) : 0;
}
template <class T>
std::int64_t held(const std::vector<T>& a) {
  return static_cast<std::int64_t>(a.size());
}
}  // namespace memory_detail

// Shell element records: every field zero (the record type's default), and
// BFACT 6 x 3 zeros in each record when IFLAG is 0 (small deformations).
template <class Rec>
void AMEMDATABASE5(rt::Array<Rec>& A, long N, int IFLAG, std::string_view name, std::string_view owner) {
  memory_detail::allocateOrStop(A, {N}, name, owner);
  if (IFLAG == 0)
    for (Rec& r : A) r.BFACT.allocate(6, 3);
  const std::int64_t n = N;
  MEMCTR(148 * n + (IFLAG == 0 ? 72 * n : 0), name);
}

// Laminate layer records of CDMANX, every field zero.
template <class Rec>
void AMEMAUXZ(rt::Array<Rec>& A, long N, std::string_view name, std::string_view owner) {
  memory_detail::allocateOrStop(A, {N}, name, owner);
  MEMCTR(100 * static_cast<std::int64_t>(N), name);
}

// Count-only entries: the structures are allocated elsewhere.
template <class Arr>
void CMEMMEMBBENDING(const Arr& A, long N, std::string_view name) {
  std::int64_t sum = 0;
  for (long i = 1; i <= N; ++i) sum += memory_detail::held(A(i).ELEMS);
  MEMCTR(32 * static_cast<std::int64_t>(N) + 4 * sum, name);
}
template <class Arr>
void CMEMBUNDARYCOND_INFO(const Arr& A, int MODE, std::string_view name) {
  const std::int64_t P = memory_detail::held(A);
  const std::int64_t D = P > 0 ? memory_detail::held(A(A.lbound(1)).J_RHS) : 0;
  std::int64_t lines = 0;
  for (const auto& r : A) lines += r.NLINES;
  MEMCTR(16 * P + 20 * P * D + 288 * lines + (MODE == 2 ? 8 * D : 0), name);
}
template <class Arr>
void CMEMLOADINGFASES(const Arr& A, std::string_view name) {
  std::int64_t sum = 0;
  for (const auto& r : A) sum += memory_detail::held(r.ELEMENTS);
  MEMCTR(8 * memory_detail::held(A) + 52 * sum, name);
}
template <class Arr>
void CMEMTCMAT(const Arr& A, std::string_view name) {
  std::int64_t sum = 0;
  for (const auto& r : A)
    sum += memory_detail::held(r.ID_CMAT) + memory_detail::held(r.EL_NLAY) + memory_detail::held(r.ID_ELEM);
  MEMCTR(8 * memory_detail::held(A) + 4 * sum, name);
}

}  // namespace zelk
