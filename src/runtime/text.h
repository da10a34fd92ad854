// Fixed-length text semantics of the data records and listings.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zelk::rt {

std::string fpad(std::string_view s, std::size_t n);  // assignment to a text of n: pad or cut
std::string_view rtrim(std::string_view s);           // without trailing blanks
std::string upper(std::string_view s);
bool feq(std::string_view a, std::string_view b);  // equal after padding the shorter with blanks
bool startsWith(std::string_view s, std::string_view prefix);
std::size_t findFirst(std::string_view s, char c);  // 1-based position, 0 when absent
std::size_t findLast(std::string_view s, char c);   // 1-based position, 0 when absent
double f32(double x);                               // rounded through single precision
std::string gtext(double v, int digits);            // a real for messages: "%.<digits>g"
// A number as the list-directed reader takes it: sign, digits, point, E or D exponent.
std::optional<double> parseNumber(std::string_view token);
std::string getenvFixed(const char* name, std::size_t len);  // unset = all blanks

}  // namespace zelk::rt
