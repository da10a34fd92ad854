#pragma once

#include <string>

namespace zelk {

// The main program: numeric environment, file set, header, dispatch, close.
void MAIN__();
// CPROB (60 characters) = the value of FOR005, padded or cut; all blanks
// when the variable is not set.
void FILEDEF(std::string& CPROB);

}  // namespace zelk
