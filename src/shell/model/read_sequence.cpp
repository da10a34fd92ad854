// Set-up of a shell run from the main program's records, and the order in
// which the shell part of the data file is allocated and read.
#include <climits>
#include <string>
#include <vector>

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

namespace {

// The words of a line: blanks, tabs and commas separate, a quoted text is
// one word.
std::vector<std::string> graphLineWords(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  const auto separator = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; };
  while (i < line.size()) {
    if (separator(line[i])) {
      ++i;
      continue;
    }
    std::size_t from = i;
    if (line[i] == '\'' || line[i] == '"') {
      const std::size_t close = line.find(line[i], i + 1);
      i = close == std::string::npos ? line.size() : close + 1;
      words.push_back(line.substr(from + 1, (close == std::string::npos ? line.size() : close) - from - 1));
      continue;
    }
    while (i < line.size() && !separator(line[i])) ++i;
    words.push_back(line.substr(from, i - from));
  }
  return words;
}

}  // namespace

void DKTOPTREADDTSGRAPHSTOPLOTDATA() {
  // Six words that only have to be there: nothing reads them again, but a
  // block left out takes six lines of the phases, which a message shows.
  // Each line holds one word: a line of several (a title, a load line) is
  // a phase read as the block, which was left out.
  std::string line;
  long first = 0;
  shl.graphWords.clear();
  for (int k = 0; k < 6; ++k) {
    std::vector<std::string> words;
    while (words.empty()) {
      if (!rt::readRecord(1, line))
        rt::ioError(1, "end of file where graph line " + std::to_string(k + 1) +
                           " of the six lines of the graphs-to-plot block after END_MATERIALS was expected");
      words = graphLineWords(line);
    }
    if (k == 0) first = rt::lineNumber(1);
    if (words.size() > 1)
      rt::ioError(
          1, "graph line " + std::to_string(k + 1) +
                 " of the graphs-to-plot block after END_MATERIALS holds " + std::to_string(words.size()) +
                 " words (\"" + std::string(rt::rtrim(line)) +
                 "\"): each of its six lines holds one word, and a line of several is a record of the "
                 "phases, read here when the block is left out");
    shl.graphWords += std::string(k ? " " : "") + "\"" + words[0] + "\"";
  }
  shl.graphWords =
      "lines " + std::to_string(first) + " to " + std::to_string(rt::lineNumber(1)) + ": " + shl.graphWords;
}

}  // namespace zelk
