#include "core/main_program.h"
namespace zelk {
void MAIN__() {}
}  // namespace zelk
