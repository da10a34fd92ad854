/*
 * Ends a run: writes the error block and the computing-time summary to the listing on channel 2,
 * closes the channels and stops with one line for the console. RUNEND takes the short way without
 * a summary, while endRunWithErrorBlock writes one first. Both go through writeErrorBlock, which
 * sets ctl->errorBlockWritten so that closeListingOnError does not add a second block. The
 * remaining functions build or store message texts for faults found while reading input.
 */
#include "core/run/runend.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/run/control.h"
#include "core/run/file_set.h"
#include "core/run/run_clock.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/parallel_guard.h"
#include "runtime/stop.h"
#include "runtime/text.h"

namespace zelk {

namespace {

// One line on standard error says why the run stopped and where to look.
std::string consoleMessage(std::string_view text) {
  // Both run ends call this before they close channel 2, so the listing's name is asked for while
  // the file is still open. An all-blank text adds nothing after the colon.
  std::string msg = "zelk: AN ERROR HAS BEEN DETECTED: ";
  const std::string_view t = rt::rtrim(text);
  std::size_t start = t.find_first_not_of(' ');
  msg += start == std::string_view::npos ? std::string() : std::string(t.substr(start));
  const std::string listing = rt::fileName(2);
  if (!listing.empty()) msg += " (see " + listing + ")";
  return msg;
}

void writeSummaryBlock(int unit, double total, double tMat, double tSol, double tIo, double other) {
  // A zero total gives 0 percent instead of a division by zero.
  auto pct = [](double v, double of) { return of > 0.0 ? 100.0 * v / of : 0.0; };
  struct Line {
    const char* label;
    double value;
    double of;  // what the percentage is taken of; < 0: no percentage
    bool inner;
  };
  const ControlVars& c = *ctl;
  const Line lines[] = {
      {"TOTAL CPU TIME             :", total, -1.0, false},
      {"COMPUTING MATRICES         :", tMat, total, false},
      {"INITIAL COMPUTATIONS       :", c.TINIC, tMat, true},
      {"STIFFNESS MATRIX           :", c.TSTIF, tMat, true},
      {"ASSEMBLY PROCESS           :", c.TASEM, tMat, true},
      {"SOLVING EQUATIONS          :", tSol, total, false},
      {"COMPUTING DECOMPOSITION    :", c.TDECO, tSol, true},
      {"SOLVING LOWER MATRIX       :", c.TLOWE, tSol, true},
      {"SOLVING UPPER MATRIX       :", c.TUPPE, tSol, true},
      {"UPDATING DISPLACEMENTS     :", c.TUPDA, total, false},
      {"EVALUATING RESIDUAL FORCES :", c.TRESI, total, false},
      {"CHECKING CONVERGENCE       :", c.TCONV, total, false},
      {"I/O   OPERATIONS           :", tIo, total, false},
      {"INPUT OPERATIONS           :", c.TINPU, tIo, true},
      {"OUTPUT TO EXTERNAL FILES   :", c.TOUTP, tIo, true},
      {"I/O RESTART FILE           :", c.TREST, tIo, true},
      {"RENUMBERING OPERATIONS     :", c.TRENU, total, false},
      {"OTHER OPERATIONS           :", other, total, false},
  };
  rt::write(unit, "(/,10X,'SUMMARY OF COMPUTING TIMES :',/,10X,26('='),/)");
  for (const Line& l : lines) {
    if (l.of < 0.0)
      rt::write(unit, "(15X,A,F10.2)", {l.label, l.value});
    else
      rt::write(unit, l.inner ? "(20X,A,F10.2,' (',F6.2,' % )')" : "(15X,A,F10.2,' (',F6.2,' % )')",
                {l.label, l.value, pct(l.value, l.of)});
  }
  rt::writeRecord(unit, "");
  rt::writeRecord(unit, "");
}

}  // namespace

void closeListingOnError(const std::string& message) {
  // Comes before the test below, so the drafts are dropped even when the block is already written
  // or the listing is closed.
  dropResultFileDrafts();
  if (ctl->errorBlockWritten || !rt::isOpen(2)) return;
  // Set before the writes, so a call that comes back here while they run returns at the test
  // above.
  ctl->errorBlockWritten = true;
  rt::write(2, "(/,/,5X,34('* '),/,/,25X,'AN ERROR HAS BEEN DETECTED :',/)");
  rt::write(2, "(' -->',1X,A)", {std::string(rt::rtrim(message))});
}

void writeReasonLine(std::string_view why) {
  rt::refuseInParallelLoop();
  if (why.empty() || !rt::isOpen(2)) return;
  rt::write(2, "(/,' -->',1X,A)", {std::string(why)});
}

void noteErrorBlock() {
  rt::refuseInParallelLoop();
  ctl->errorBlockWritten = true;
}

void writeErrorBlock(double V1, double V2, std::string_view text) {
  rt::refuseInParallelLoop();
  // Set without looking at its old value: a run end writes its block even if one was noted before.
  ctl->errorBlockWritten = true;
  rt::write(2, "(/,/,5X,34('* '),/,/,25X,'AN ERROR HAS BEEN DETECTED :',/)");
  rt::write(2, "(' -->',A70,/,10X,2(3X,E12.4))", {rt::fpad(text, 64), V1, V2});
}

void SUMMAR(bool stopped) {
  double T = 0.0;
  TIMUSE(T);
  // Replaces what CPUTIM has added up in TTOTAL with the wall-clock time since TSTART.
  ctl->TTOTAL = T - ctl->TSTART;
  const double total = ctl->TTOTAL;
  const double tMat = ctl->TINIC + ctl->TSTIF + ctl->TASEM;
  ctl->TSOLV = ctl->TDECO + ctl->TLOWE + ctl->TUPPE;
  const double tIo = ctl->TINPU + ctl->TOUTP + ctl->TREST;
  // What no timer claimed. With a total of 100, matrices 40, solution 30, residuals 10 and I/O 5,
  // the rest is 15; it is not clamped, so timers that overlap can make it negative.
  const double other = total - ctl->TSOLV - ctl->TRESI - ctl->TRENU - ctl->TUPDA - ctl->TCONV - tMat - tIo;

  rt::write(2, "(/,/,25X,30('='),/,33X,'STOP CARD FOUND',/,25X,30('='),/)");
  rt::writeRecord(2, "");
  writeSummaryBlock(2, total, tMat, ctl->TSOLV, tIo, other);
  if (stopped) writeSummaryBlock(31, total, tMat, ctl->TSOLV, tIo, other);
  rt::write(2, "(1X,A)", {"ZELK: * * * END OF ANALYSIS * * *"});
}

void RUNEND(std::string_view CPARA, double V1, double V2, int status) {
  rt::refuseInParallelLoop();
  writeErrorBlock(V1, V2, CPARA);
  // Must precede the loop below, which closes channel 2, the one whose name the message quotes.
  const std::string msg = consoleMessage(CPARA);
  for (int unit : {1, 2, 8, 16}) rt::close(unit);
  rt::stop(status, msg);
}

std::string inputFaultLine(std::string_view stopText, std::string_view diagText, double V1, double V2,
                           std::string_view detail) {
  auto value = [](double v) { return rt::gtext(v, 10); };
  const std::string_view stop = rt::rtrim(stopText), diag = rt::rtrim(diagText);
  // For an all-blank text find_first_not_of gives npos; the min turns it into the text's size, so
  // substr returns an empty string instead of throwing. For example, "DATA", "BAD NODE" and detail
  // "node 7" give "DATA: BAD NODE: node 7".
  std::string why(stop.substr(std::min(stop.find_first_not_of(' '), stop.size())));
  if (!diag.empty()) why += ": " + std::string(diag);
  if (!detail.empty()) return why + ": " + std::string(detail);
  return why + " (values " + value(V1) + " and " + value(V2) + ")";
}

std::string unheldReaction(int curve, int node) {
  return "history curve " + std::to_string(curve) + " asks for the reaction (TREAC) of node " +
         std::to_string(node) + ", which no restraint of the stage holds: a free node has no reaction";
}

std::string recordPlace(int unit) {
  std::string place = "file " + rt::fileName(unit);
  // A line number of 0 or less is left out, and the place is then the file name alone.
  if (const long line = rt::lineNumber(unit); line > 0) place += ", line " + std::to_string(line);
  return place;
}

void noteMaterialsEnd(std::string_view text) {
  const std::string_view t = rt::rtrim(text);
  ctl->materialsEnd = std::string(t.substr(std::min(t.find_first_not_of(' '), t.size())));
  // This is the current line of channel 1, so the call must come before another record is read
  // from it.
  ctl->materialsEndLine = rt::lineNumber(1);
}

std::string curveBlockNotFound() {
  const std::string at = " (line " + std::to_string(ctl->materialsEndLine) + ")";
  // Relies on noteMaterialsEnd having stored the text without leading blanks, since the comparison
  // starts at its first character. Any other text there means that the closing line itself was
  // missed, which is reported in place of the absent curve block.
  if (!rt::startsWith(ctl->materialsEnd, "END_MATERIALS"))
    return "the line read as the end of the material block" + at + " holds \"" + ctl->materialsEnd +
           "\" where END_MATERIALS was expected: the line END_MATERIALS after the last material card is "
           "missing, and the curve block's record \"CURV, n\" was read in its place";
  return "no record \"CURV, n\" (the curve block: \"CURV,\" and the number of curves in columns 6 to 10) "
         "follows END_MATERIALS" +
         at;
}

void noteIncrementLimit(std::string_view where, int count, int limit) {
  // A limit of 0 or less gives no warning. With count 250 and limit 200 the message names
  // increment 201, and this function returns normally: the stop comes later.
  if (count <= limit || limit <= 0) return;
  rt::errorLine(std::string(where) + " asks for " + std::to_string(count) +
                " increments, above the limit NINCM = " + std::to_string(limit) +
                " of the header: the run will stop before increment " + std::to_string(limit + 1) +
                " (raise NINCM to run them all)");
}

void RUNEND_V3D(double V1, double V2, std::string_view TEXTO) { endRunWithErrorBlock(V1, V2, TEXTO, TEXTO); }

// A run end met on a thread of an element loop gives the loop up before it
// touches the listing, the error-block flag or the format cache: the loop
// runs again on one thread and ends the run there.
void endRunWithErrorBlock(double V1, double V2, std::string_view TEXTO, std::string_view why) {
  rt::refuseInParallelLoop();
  writeErrorBlock(V1, V2, TEXTO);
  // Called with its default argument, so the summary goes to channel 31 as well as to the listing.
  SUMMAR();
  // Built before INICIAL(2), while channel 2 can still be asked for its file name.
  const std::string msg = consoleMessage(why);
  INICIAL(2);
  if (rt::feq(ctl->PTYPE, "RUVUV3O")) INICIAL(4);
  rt::stop(kRunEndStatus, msg);
}

}  // namespace zelk
