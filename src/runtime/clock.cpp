/*
 * Reads two clocks: a steady one for measuring elapsed time, which changes to the system time do
 * not disturb, and the local time of day.
 */
#include "runtime/clock.h"

#include <chrono>
#include <ctime>

namespace zelk::rt {

double wallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void timeOfDay(int& hour, int& minute, int& second) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  hour = local.tm_hour;
  minute = local.tm_min;
  second = local.tm_sec;
}

}  // namespace zelk::rt
