// The file set of a run: names formed from the data-file path, the fixed
// channels, the banners, and the file-set service called by task number.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "runtime/array.h"

namespace zelk {

// Longest base name: it and a 10-character extension fill a 64-character name.
constexpr int kMaxBase = 54;

// Position of the last "." of the path minus 1: the base name's length;
// -1 when the path holds no ".".
int baseLength(std::string_view path);

void INICIA(rt::Array<int>& RUNCON, std::array<std::string, 22>& FILES, const std::string& CPROB1);
// 1 reopen the base set, 2 close all, 3 open the beam section files,
// 4 close them, 5 open the dynamic data file.
void INICIAL(int ITASK);
void CARTEL();
void PRESENT();

}  // namespace zelk
