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
// The beam section report of this run (channel 11) takes the place of the
// earlier one; called once the section file and the model are read.
void keepSectionReport();
// A run that stops before that removes its unfinished report.
void dropSectionReportDraft();
void CARTEL();
void PRESENT();

}  // namespace zelk
