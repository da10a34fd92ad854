// The file set of a run: names formed from the data-file path, the fixed
// channels, the banners, and the file-set service called by task number.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "runtime/array.h"

namespace zelk {

// Position of the last "." of the file's own name (after the last "/")
// minus 1: the base name's length; -1 when the name holds no ".".
int baseLength(std::string_view path);
// Length of the path up to the first "." of the file's own name; the whole
// trimmed path when the name holds none.
int firstDotBase(std::string_view path);
// A file name as a text of at least 64 characters: padded, never cut.
std::string fileText(std::string_view name);

void INICIA(rt::Array<int>& RUNCON, std::array<std::string, 22>& FILES, const std::string& CPROB1);
// 1 reopen the base set, 2 close all, 3 open the beam section files,
// 4 close them, 5 open the dynamic data file.
void INICIAL(int ITASK);
// The name to write a result file under: a file of that name is the earlier
// run's until this run has results of its own, so the new one is written
// beside it ("<file>.new"). A new file, a link or a device is written
// under its own name.
std::string resultFileDraft(const std::string& file);
// This run has results of its own (its first converged increment, or its
// normal end): its result files take the place of the earlier ones.
void keepResultFiles();
// A run that stops before that removes what it had begun, leaving the
// earlier run's files as they were.
void dropResultFileDrafts();
void CARTEL();
void PRESENT();

}  // namespace zelk
