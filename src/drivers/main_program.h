#pragma once

#include <string>

namespace zelk {

// The main program: numeric environment, file set, header, dispatch, close.
void MAIN__();
// CPROB = the value of FOR005, padded to 60 characters; all blanks
// when the variable is not set.
void FILEDEF(std::string& CPROB);

}  // namespace zelk
