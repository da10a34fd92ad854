#pragma once

namespace zelk {

// The main program: numeric environment, file set, header, dispatch, close.
void MAIN__();

}  // namespace zelk
