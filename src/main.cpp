#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "drivers/main_program.h"
#include "runtime/channels.h"
#include "runtime/records.h"
#include "runtime/stop.h"
#include "solvers/cholesky/factor_threads.h"
#include "solvers/cholesky/ordering_helpers.h"

namespace {

// A failure that escaped every routine still leaves the files whole and
// says what happened.
int internalFailure(const std::string& what) {
  try {
    zelk::rt::closeAll();
  } catch (...) {
  }
  zelk::rt::errorLine(what);
  return 4;
}

}  // namespace

int main(int argc, char** argv) {
  zelk::solv::releaseBlasPool();
  // A helper of a run's node ordering: nothing of a run is set up.
  if (argc > 1 && std::strcmp(argv[1], zelk::solv::kOrderingHelperFlag) == 0)
    return zelk::solv::orderingHelperMain(argc, argv);
  zelk::solv::orderOnOneThread();  // before any thread reads the environment
  zelk::rt::removeUnfinishedFileOnSignals();
  try {
    zelk::MAIN__();
    zelk::rt::closeAll();
    // A run whose files did not reach the disk did not succeed.
    if (const std::string why = zelk::rt::writeFailure(); !why.empty()) {
      zelk::rt::errorLine("error on " + why);
      return 2;
    }
    return 0;
  } catch (const zelk::rt::RunStop& s) {
    return s.status;
  } catch (const std::bad_alloc&) {
    return internalFailure("out of memory");
  } catch (const std::exception& e) {
    return internalFailure(std::string("internal error: ") + e.what());
  }
}
