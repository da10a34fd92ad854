// Run ends shared by every program.
#pragma once

#include <string>
#include <string_view>

namespace zelk {

// Exit status of a run that ends by reporting an error.
constexpr int kRunEndStatus = 1;

// Error block in the listing, computing-time summary, close all, stop
// (non-zero exit status). Used by the 3D program and every shared routine.
[[noreturn]] void RUNEND_V3D(double V1, double V2, std::string_view TEXTO);
// The run end of every program that stops on an error: TEXTO and the two
// values in the listing's error block, the summary, `why` on standard error
// (the listing keeps its block as it stands, the console line says what is
// wrong), close all, stop.
[[noreturn]] void endRunWithErrorBlock(double V1, double V2, std::string_view TEXTO, std::string_view why);
// The standard-error line of a fault an input check found: the routine, the
// diagnosis, and what it means with the numbers involved (`detail`; when
// empty, the two values of the listing's error block).
std::string inputFaultLine(std::string_view stopText, std::string_view diagText, double V1, double V2,
                           std::string_view detail = {});
// Where the record last read from `unit` stands ("file plate.dts, line
// 75"), for the message of a value refused once its record is read.
std::string recordPlace(int unit);
// Says on standard error, when the count is read, that a stage or load
// case of more increments than the header's limit NINCM will stop the run
// at increment NINCM + 1 (the increments before it are computed, and a 3D
// or plane run cut there can be resumed from its restart file with a
// larger NINCM). `where` names the record.
void noteIncrementLimit(std::string_view where, int count, int limit);
// The standard-error line of a history curve that asks for the reaction
// of a node that no restraint holds.
std::string unheldReaction(int curve, int node);
// Keeps the text read as the material block's closing line (END_MATERIALS)
// and its line, for the message of a curve block that is not found.
void noteMaterialsEnd(std::string_view text);
// The standard-error line when no "CURV," record follows the material
// block: the closing line that was not END_MATERIALS, or what is missing.
std::string curveBlockNotFound();
// The header check's run end: error block, closes channels 1, 2, 8 and 16,
// stops without a summary.
// `status` 4 for a run that could not get its memory.
[[noreturn]] void RUNEND(std::string_view CPARA, double V1, double V2, int status = kRunEndStatus);
// The error block of a run that stops on an error without one (a data
// file that does not read, a model the readers refuse): `message`, the
// console line, closes the listing (channel 2) when it is open. Set as the
// runtime's error-end hook at start-up.
void closeListingOnError(const std::string& message);
// " --> " and `why` in the listing, when it is open and `why` is not empty:
// a run end whose two numbers alone do not say where the fault is.
void writeReasonLine(std::string_view why);
// Says that a routine wrote its own error block: the hook adds none.
void noteErrorBlock();
// The error block of both run ends, written to the listing.
void writeErrorBlock(double V1, double V2, std::string_view text);
// Computing-time summary and end line in the listing, and the summary on
// channel 31 when the run's checks stop it (fort.31 marks such a run: a
// completed cyclic programme, which ends as a normal run, writes none).
void SUMMAR(bool stopped = true);

}  // namespace zelk
