// The single fatal exit of the constitutive library.
#include <string>

#include "constitutive/elastic/tensor_utils.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/stop.h"
#include "runtime/text.h"

namespace zelk {

namespace {
constexpr int LUERR = 201;
}

// Writes the framed report to "ErrMsg.dat", replacing what the file held.
void writeErrMsg(std::string_view CPARA, double VALUE1, double VALUE2) {
  std::string stars = std::string(5, ' ');
  for (int i = 0; i < 34; ++i) stars += "* ";
  rt::open(LUERR, "ErrMsg.dat", {rt::Status::Replace, rt::Form::Formatted, rt::Position::AsIs});
  rt::writeRecord(LUERR, "");
  rt::writeRecord(LUERR, "");
  rt::writeRecord(LUERR, stars);
  rt::writeRecord(LUERR, "");
  rt::writeRecord(LUERR, std::string(25, ' ') + "AN ERROR HAS BEEN DETECTED :");
  rt::writeRecord(LUERR, "");
  rt::writeRecord(LUERR, "");
  rt::writeRecord(LUERR, "");
  rt::writeRecord(LUERR, stars);
  rt::writeRecord(LUERR, " -->" + std::string(6, ' ') + rt::fpad(CPARA, 64));
  rt::writeRecord(
      LUERR, std::string(13, ' ') + rt::fmtE(VALUE1, 12, 4) + std::string(3, ' ') + rt::fmtE(VALUE2, 12, 4));
  rt::close(LUERR);
}

// The report is the diagnostic; the run still ends with a failure status
// (a failure is never reported as a normal end) and one console line, so that
// a user who reads only the console learns why the run stopped.
void ENDSERROR(std::string_view CPARA, double VALUE1, double VALUE2, std::string_view why) {
  writeErrMsg(CPARA, VALUE1, VALUE2);
  const std::string text = rt::fpad(CPARA, 64);
  rt::stop(1, "zelk: error in the constitutive library: " + std::string(rt::rtrim(text)) + " " +
                  rt::fmtE(VALUE1, 12, 4) + rt::fmtE(VALUE2, 12, 4) +
                  (why.empty() ? "" : ": " + std::string(why)) + " (see ErrMsg.dat)");
}

std::string plasticReturnFailure(int element, int point) {
  return "the plastic return of element " + std::to_string(element) + ", integration point " +
         std::to_string(point) +
         " found no stress on the yield surface: the load is likely above the structure's limit load (a "
         "collapse), or the increment too large for the return (give smaller increments, or arc length to "
         "pass a limit point), or the material softens faster than its elastic stiffness";
}

}  // namespace zelk
