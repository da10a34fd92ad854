// Set-up of a shell run from the main program's records, and the order in
// which the shell part of the data file is allocated and read.
#include <climits>
#include <string>

#include "core/run/control.h"
#include "runtime/channels.h"
#include "runtime/listread.h"
#include "runtime/stop.h"
#include "runtime/text.h"
#include "shell/model/shell_allocate.h"
#include "shell/model/shell_input.h"
#include "shell/model/shell_module.h"

namespace zelk {

void DKTOPT_SETS_UP_INITIAL_DATA(const RunRecords& R) {
  copyRunRecords(R);
  ctl->IECHO = R.CTRL(ctrl::IECHO);
  ctl->GMPRT = R.CTRL(ctrl::IGMRES4);
  ctl->NNODM = R.CTRL(ctrl::NNODM);
  ctl->ICYCL = R.CTRL(ctrl::ICYCL);
  ctl->IFREQ = R.CTRL(ctrl::IFREQ);
  ctl->IELMF = R.CTRL(ctrl::IELMF);
  ctl->IINCS = 0;
  if (ctl->IECHO == 2) ctl->POST_SW = "true ";
  if (ctl->IECHO == 0 || ctl->IECHO == 1) ctl->POST_SW = "false";
}

namespace {

// The sizes every shell array is built from, bounded before anything is
// allocated: a nodal vector has 6 NPOIN entries in a 32-bit index.
void checkShellSizes() {
  auto bad = [](const std::string& what) { rt::ioError(1, "shell model sizes of the header: " + what); };
  if (ctl->NPOIN < 1 || ctl->NPOIN > (INT_MAX - 6) / 6)
    bad("node count " + std::to_string(ctl->NPOIN) + " outside 1.." + std::to_string((INT_MAX - 6) / 6));
  if (ctl->NELEM < 1 || ctl->NELEM > INT_MAX / 32)
    bad("element count " + std::to_string(ctl->NELEM) + " outside 1.." + std::to_string(INT_MAX / 32));
  if (ctl->NMATS < 1 || ctl->NMATS > INT_MAX / 177)
    bad("simple-material count " + std::to_string(ctl->NMATS) + " out of range");
  if (ctl->NMATC < 1 || ctl->NMATC > INT_MAX / 45)
    bad("composite count " + std::to_string(ctl->NMATC) + " out of range");
  if (ctl->MLAYR < 0 || static_cast<long long>(ctl->NMATC) * (ctl->MLAYR + 1) * ctl->NMATS > INT_MAX / 8)
    bad("layer limit " + std::to_string(ctl->MLAYR) + " out of range");
  if (ctl->NNODM != kShellNodes) bad("nodes per element " + std::to_string(ctl->NNODM) + " (3 expected)");
  if (ctl->LARGE != 0 && ctl->LARGE != 2)
    bad("kinematics flag " + std::to_string(ctl->LARGE) + " (0 or 2 expected)");
  if (ctl->NFASE > ctl->NELEM + 1)
    bad("construction-stage count " + std::to_string(ctl->NFASE) + " above NELEM");
}

}  // namespace

void DKTOPT_READ_AND_ALLOCATE_MAIN_DATA() {
  checkShellSizes();
  DKTOPTALLOCATEDB_4_5();
  DKTOPTALLOCATEPROCESSVARIABLES();
  DKTOPTREADDTSELEMENTSDATA();
  DKTOPTALLOCATEFASESDATA();
  DKTOPTALLOCATECOMPOSITEINFOTEM(1);
  DKTOPTREADDTSCOMPOSITEDATA();
  DKTOPTALLOCATECOMPOSITEINFOTEM(0);
  DKTOPTREADDTSNODESDATA();
  DKTOPTREADDTSMATERIALSDATA();
  DKTOPTALLOCATEDB_1_2();
  DKTOPTREADDTSGRAPHSTOPLOTDATA();
  DKTOPTEVALELEMENTBASE();
  DKTOPTEVALELEMENTAREA();
  DKTOPT_READDTSLOADINGANDBONDARY();
}

void DKTOPTREADDTSGRAPHSTOPLOTDATA() {
  // Six words that only have to be there: nothing reads them again, but a
  // block left out takes six lines of the phases, which a message shows.
  std::string word(80, ' ');
  long first = 0;
  shl.graphWords.clear();
  for (int k = 0; k < 6; ++k) {
    rt::readList(1, {rt::Target(word, 80)});
    if (k == 0) first = rt::lineNumber(1);
    shl.graphWords += std::string(k ? " " : "") + "\"" + std::string(rt::rtrim(word)) + "\"";
  }
  shl.graphWords =
      "lines " + std::to_string(first) + " to " + std::to_string(rt::lineNumber(1)) + ": " + shl.graphWords;
}

}  // namespace zelk
