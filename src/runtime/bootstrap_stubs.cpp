// Temporary: lets the skeleton link until the runtime layer lands.
#include "runtime/channels.h"
#include "runtime/fpenv.h"
namespace zelk::rt {
void closeAll() {}
void setFpEnvironment() {}
}  // namespace zelk::rt
