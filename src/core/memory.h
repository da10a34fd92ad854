// Module MEMORY: every large array is obtained and returned here, with its
// name and its owner, and each operation appends a line to the memory log.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/array.h"

namespace zelk {

void AMEMRP1(rt::Array<double>& A, long N1, std::string_view name, std::string_view owner);
void AMEMRP2(rt::Array<double>& A, long N1, long N2, std::string_view name, std::string_view owner);
void AMEMRP3(rt::Array<double>& A, long N1, long N2, long N3, std::string_view name, std::string_view owner);
void AMEMRP4(rt::Array<double>& A, long N1, long N2, long N3, long N4, std::string_view name,
             std::string_view owner);
// The returning forms take no extents; the digit alone tells the rank, so choose the one that
// matches the call that obtained the array.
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
// The byte count is 64 bits wide because a large array outgrows an int: 20000 x 20000 doubles take
// 3200000000 bytes, above the int limit of 2147483647.
void MEMCTR(std::int64_t bytes, std::string_view name);
void MEMERR(int task, std::string_view name, std::string_view owner);

}  // namespace zelk
