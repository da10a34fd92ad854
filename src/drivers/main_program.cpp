#include "drivers/main_program.h"

#include <cstdlib>
#include <cstring>

#include "beam/beam3d.h"
#include "core/run/control.h"
#include "core/run/file_set.h"
#include "core/run/header.h"
#include "core/run/run_records.h"
#include "core/run/runend.h"
#include "plane2d/ver2d.h"
#include "post/gid_writer.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/fpenv.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "shell/dktoptmainfile.h"
#include "solid3d/driver/ver3d.h"
#include "solvers/cholesky/node_ordering.h"

namespace zelk {

namespace {

// The run records live for the whole process.
RunRecords R;

// Every file of the run is named after the data-file path up to the last
// "." of its name: without one no file can be formed, and the run stops
// before any is created.
void checkPath(const std::string& CPROB1) {
  const std::string_view path = rt::rtrim(CPROB1);
  if (path.empty())
    rt::stop(kRunEndStatus, "zelk: FOR005 is not set: set it to the data file, for example FOR005=plate.dts");
  const int n = baseLength(CPROB1);
  if (n < 0)
    rt::stop(kRunEndStatus,
             "zelk: FOR005=" + std::string(path) + " has no \".\": the data file must be named <base>.dts");
  // The data file is read, never made: a missing one is reported as such
  // and no file of the set is created.
  const std::string data = std::string(path.substr(0, static_cast<std::size_t>(n))) + ".dts";
  if (!rt::exists(data))
    rt::stop(kRunEndStatus, "zelk: the data file " + data + " does not exist (FOR005=" + std::string(path) +
                                ": the data file read is the name up to its last \".\" and \".dts\")");
}

// The analysis program of each problem type, in the order the types are
// tried, with the node count it is handed (DOD3A keeps the header's 0).
struct Driver {
  const char* type;
  int nnodm;
  void (*run)(RunRecords&);
};
const Driver kDrivers[] = {
    {"VIGAS2D", 3, VER2D}, {"RUVUV3O", 3, BEAM3D}, {"SUBPROG", 6, BEAM3D}, {"SHELL", 3, DKTOPTMAINFILE},
    {"MEC2D", 8, VER2D},   {"DOD3A", -1, VER3D},   {"ACOP2D", 8, VER2D},   {"VURI3Z", 20, VER3D},
};

}  // namespace

// Any path a user can type: padded to 60 characters, never cut.
void FILEDEF(std::string& CPROB) {
  const char* v = std::getenv("FOR005");
  CPROB = v && std::strlen(v) >= 60 ? std::string(v) : rt::getenvFixed("FOR005", 60);
}

void MAIN__() {
  rt::setFpEnvironment();
  // A value too wide for its field is written in exponent form there, not
  // as asterisks: the listing shows every value it echoes or computes.
  rt::setExponentWhereTooWide(true);
  R.reset();
  solv::dropNodeOrdering();  // of a model run before in this process

  std::string cprob;
  FILEDEF(cprob);
  R.CPROB1 = fileText(cprob);
  checkPath(R.CPROB1);

  for (long i = 1; i <= 14; ++i) R.RUNCON(i) = 0;
  INICIA(R.RUNCON, R.FILES, R.CPROB1);

  R.RUNCON(runcon::IPASS) += 1;
  if (R.RUNCON(runcon::IPASS) == 1) INPU1(R.HEAD, R.CTRL, R.GMTOL, R.CPROB1);
  // Past the header every error end, a record that does not read included,
  // closes the listing with the error block.
  rt::setErrorEndHook(closeListingOnError);

  const int n = baseLength(R.CPROB1);
  const std::string base = R.CPROB1.substr(0, static_cast<std::size_t>(n));
  if (rt::startsWith(R.HEAD[head::RESTART], "START1")) {
    if (R.CTRL(ctrl::IFREQ) == 1) {
      rt::open(161, "frecuencias.dts", {rt::Status::Unknown, rt::Form::Formatted, rt::Position::Append});
      rt::write(161, "(1X,A)", {base + "."});
    }
    if (R.CTRL(ctrl::IELMF) == 1) rt::open(13, base + ".elm");
  }

  const std::string& type = R.HEAD[head::PTYPE];
  for (const Driver& d : kDrivers)
    if (rt::feq(type, d.type)) {
      if (d.nnodm >= 0) R.CTRL(ctrl::NNODM) = d.nnodm;
      d.run(R);
      break;
    }

  // The shell program closes its own files.
  if (!rt::feq(type, "SHELL")) INICIAL(2);
  // A post-process file that did not reach the disk fails the run.
  if (const std::string why = gid::writeFailure(); !why.empty()) rt::stop(2, "zelk: error on " + why);
  keepResultFiles();  // a run that ended before any increment converged
}

}  // namespace zelk
