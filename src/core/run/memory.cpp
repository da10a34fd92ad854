/*
 * Obtains and returns the arrays of the run and keeps a running byte total in memst, written line
 * by line to the log. An allocation first passes the size and machine checks, then is counted by
 * MEMCTR; a release counts the same bytes with a negative sign, so the total returns to where it
 * was. The arrays inside a record are freed before the array of records that holds them. Since
 * memst is plain shared state, the accounting must stay outside parallel loops.
 */
#include "core/run/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/run/runend.h"
#include "runtime/format.h"
#include "runtime/stop.h"
#include "runtime/text.h"

namespace zelk {

namespace {

constexpr int kLog = 3;

// Picks the largest unit that v reaches: 1536 gives divisor 1024 and is shown as 1.50 kbytes.
// Values below 1024, negative ones included, stay in bytes. The unit names are all six characters
// wide to keep the log columns aligned.
void chooseUnit(std::int64_t v, std::int64_t& divisor, std::string& unit) {
  if (v >= 1073741824) {
    divisor = 1073741824;
    unit = "Gbytes";
  } else if (v >= 1048576) {
    divisor = 1048576;
    unit = "Mbytes";
  } else if (v >= 1024) {
    divisor = 1024;
    unit = "kbytes";
  } else {
    divisor = 1;
    unit = " bytes";
  }
}

template <class T>
void allocate(rt::Array<T>& A, std::initializer_list<long> ext, std::string_view name,
              std::string_view owner) {
  rt::refuseInParallelLoop();
  // Returns only if the array exists, so the accounting below never counts a refused request.
  memory_detail::allocateOrStop(A, ext, name, owner);
  std::int64_t count = sizeof(T);
  // Negative extents count as 0, as they do in tryAllocate.
  for (long n : ext) count *= n > 0 ? n : 0;
  MEMCTR(count, name);
}

// The element size comes from the caller instead of sizeof(T) because record arrays are logged at
// 4 bytes a record; it must match what the allocation logged.
template <class T>
void release(rt::Array<T>& A, std::int64_t elementSize, std::string_view name, std::string_view owner) {
  rt::refuseInParallelLoop();
  if (!A.allocated()) {
    MEMERR(1, name, owner);
    return;
  }
  // The size has to be read before the array is deallocated.
  const std::int64_t count = -elementSize * static_cast<std::int64_t>(A.size());
  A.deallocate();
  MEMCTR(count, name);
}

}  // namespace

namespace memory_detail {

bool machineCanGive(std::size_t bytes) {
  // Small arrays are not worth a look at the system tables.
  if (bytes < (std::size_t(256) << 20)) return true;
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  // Without this system table there is nothing to compare with, and the allocation itself decides.
  if (!f) return true;
  std::size_t kb = 0, v = 0;
  char key[64];
  // Adds available memory and free swap, both in kB.
  while (std::fscanf(f, "%63s %zu kB", key, &v) == 2)
    if (std::strcmp(key, "MemAvailable:") == 0 || std::strcmp(key, "SwapFree:") == 0) kb += v;
  std::fclose(f);
  // A sum of 0 also covers the case where neither entry was found, and lets the request through.
  // Otherwise a request of 1 GB needs at least 1048576 kB.
  return kb == 0 || bytes / 1024 <= kb;
}

void allocationRefused(std::string_view name, std::string_view owner, std::initializer_list<long> ext,
                       std::size_t itemSize) {
  std::string dims;
  // Counted in floating point because the refused size may not fit an integer. For 100000 x 100000
  // doubles this gives 1e10 items and 8e10 bytes, reported as 74.5 GB.
  double items = 1.0;
  for (long n : ext) {
    dims += (dims.empty() ? "" : " x ") + std::to_string(n);
    items *= static_cast<double>(n > 0 ? n : 0);
  }
  const double bytes = items * static_cast<double>(itemSize);
  char size[32];
  std::snprintf(size, sizeof size, "%.3g", bytes / 1073741824.0);
  RUNEND(std::string(rt::rtrim(owner)) + ": MEMORY FOR " + std::string(rt::rtrim(name)) +
             " CANNOT BE ALLOCATED (" + dims + " items, " + size + " GB)",
         items, bytes, rt::kOutOfMemoryStatus);
}

}  // namespace memory_detail

// Takes a positive count for an allocation and a negative one for a release. The unit is chosen
// from the magnitude but the sign is kept, so releasing 2048 bytes is logged as -2.00 kbytes.
void MEMCTR(std::int64_t bytes, std::string_view name) {
  rt::refuseInParallelLoop();
  memst.total += bytes;
  memst.calls += 1;
  std::int64_t divTot = 1, divLoc = 1;
  chooseUnit(memst.total, divTot, memst.unitTot);
  chooseUnit(bytes < 0 ? -bytes : bytes, divLoc, memst.unitLoc);
  // The column heading goes out with the first counted operation, and again after memst is reset.
  if (memst.calls == 1) rt::write(kLog, "('$ Operation',20X,'Variable',10X,'Loc. memory',4X,'Tot. memory')");
  // The values pass through single precision, as the log always showed them.
  const float loc = static_cast<float>(bytes) / static_cast<float>(divLoc);
  const float tot = static_cast<float>(memst.total) / static_cast<float>(divTot);
  rt::write(kLog, "(1X,I10,2X,A26,7X,F7.2,1X,A6,2X,F7.2,1X,A6)",
            {memst.calls, rt::rtrim(name), loc, memst.unitLoc, tot, memst.unitTot});
}

// Task 0 reports a failed allocation, any other value a failed release. It only writes the line;
// ending the run is left to allocateOrStop.
void MEMERR(int task, std::string_view name, std::string_view owner) {
  std::string line = std::string(rt::rtrim(owner)) + ": MEMORY FOR " + std::string(rt::rtrim(name)) +
                     (task == 0 ? " CANNOT BE ALLOCATED" : " CANNOT BE DEALLOCATED");
  rt::write(kLog, "(A)", {line});
}

void AMEMRP1(rt::Array<double>& A, long N1, std::string_view name, std::string_view owner) {
  allocate(A, {N1}, name, owner);
}
void AMEMRP2(rt::Array<double>& A, long N1, long N2, std::string_view name, std::string_view owner) {
  allocate(A, {N1, N2}, name, owner);
}
void AMEMRP3(rt::Array<double>& A, long N1, long N2, long N3, std::string_view name, std::string_view owner) {
  allocate(A, {N1, N2, N3}, name, owner);
}
void AMEMRP4(rt::Array<double>& A, long N1, long N2, long N3, long N4, std::string_view name,
             std::string_view owner) {
  allocate(A, {N1, N2, N3, N4}, name, owner);
}
// The number of dimensions makes no difference to a release, which takes the count from the array
// itself.
void DMEMRP1(rt::Array<double>& A, std::string_view name, std::string_view owner) {
  release(A, 8, name, owner);
}
void DMEMRP2(rt::Array<double>& A, std::string_view name, std::string_view owner) {
  release(A, 8, name, owner);
}
void DMEMRP3(rt::Array<double>& A, std::string_view name, std::string_view owner) {
  release(A, 8, name, owner);
}
void DMEMRP4(rt::Array<double>& A, std::string_view name, std::string_view owner) {
  release(A, 8, name, owner);
}

// Integers count 4 bytes each: 10 x 20 items add 800 bytes, and their release subtracts 800.
void AMEMIP1(rt::Array<int>& A, long N1, std::string_view name, std::string_view owner) {
  allocate(A, {N1}, name, owner);
}
void AMEMIP2(rt::Array<int>& A, long N1, long N2, std::string_view name, std::string_view owner) {
  allocate(A, {N1, N2}, name, owner);
}
void AMEMIP3(rt::Array<int>& A, long N1, long N2, long N3, std::string_view name, std::string_view owner) {
  allocate(A, {N1, N2, N3}, name, owner);
}
void AMEMIP4(rt::Array<int>& A, long N1, long N2, long N3, long N4, std::string_view name,
             std::string_view owner) {
  allocate(A, {N1, N2, N3, N4}, name, owner);
}
void DMEMIP1(rt::Array<int>& A, std::string_view name, std::string_view owner) { release(A, 4, name, owner); }
void DMEMIP2(rt::Array<int>& A, std::string_view name, std::string_view owner) { release(A, 4, name, owner); }
void DMEMIP3(rt::Array<int>& A, std::string_view name, std::string_view owner) { release(A, 4, name, owner); }
void DMEMIP4(rt::Array<int>& A, std::string_view name, std::string_view owner) { release(A, 4, name, owner); }

// The record arrays log 4 bytes per record, whatever the record holds.
void AMEMR1P1(rt::Array<SingleArrayRecord>& A, long N, std::string_view name, std::string_view owner) {
  // Bypasses allocate, which would log sizeof of the record instead of the 4 bytes that the
  // release subtracts.
  memory_detail::allocateOrStop(A, {N}, name, owner);
  MEMCTR(4 * static_cast<std::int64_t>(N), name);
}

void DMEMR1P1(rt::Array<SingleArrayRecord>& A, std::string_view name, std::string_view owner) {
  // The inner arrays are freed here without a log entry; only the 4 bytes per record are taken off
  // the total.
  for (SingleArrayRecord& r : A)
    if (r.REDATA.allocated()) r.REDATA.deallocate();
  release(A, 4, name, owner);
}

void AMEMGAUSSDATAP1(rt::Array<GaussMacroRecord>& A, long N, std::string_view name, std::string_view owner) {
  memory_detail::allocateOrStop(A, {N}, name, owner);
  MEMCTR(4 * static_cast<std::int64_t>(N), name);
}

void DMEMGAUSSDATAP1(rt::Array<GaussMacroRecord>& A, std::string_view name, std::string_view owner) {
  for (GaussMacroRecord& r : A) {
    // Works from the inside out: the data of each micro record, then the micro array, then the
    // macro array.
    for (SingleArrayRecord& m : r.GAUSSMICRO)
      if (m.REDATA.allocated()) m.REDATA.deallocate();
    if (r.GAUSSMICRO.allocated()) r.GAUSSMICRO.deallocate();
  }
  release(A, 4, name, owner);
}

}  // namespace zelk
