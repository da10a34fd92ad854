// Whether a listing line holds a field of asterisks: a value too wide for
// its field, as the Fortran run-time writes it.
#pragma once

#include <cctype>
#include <string>

namespace zelk::e2e {

// The listing draws rules and banners with asterisks too: a line of them, a
// run before or after a line's text ("********  DANO GLOBAL ... ********"),
// a run before a word ("*** DIAGNOSTICO").
inline bool overflowedField(std::string line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  if (line.find_first_not_of("* ") == std::string::npos) return false;
  for (std::size_t p = line.find('*'); p != std::string::npos; p = line.find('*', p)) {
    const std::size_t end = line.find_first_not_of('*', p);
    const std::size_t next = line.find_first_not_of(' ', end == std::string::npos ? line.size() : end);
    const bool beforeText = next != std::string::npos && std::isalpha(static_cast<unsigned char>(line[next]));
    const bool afterText = end == std::string::npos && line.rfind("********  ", 0) == 0;
    if (!beforeText && !afterText) return true;
    p = end == std::string::npos ? line.size() : end;
  }
  return false;
}

}  // namespace zelk::e2e
