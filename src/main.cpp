#include "core/main_program.h"
#include "runtime/channels.h"
#include "runtime/stop.h"

int main() {
  try {
    zelk::MAIN__();
    zelk::rt::closeAll();
    return 0;
  } catch (const zelk::rt::RunStop& s) {
    return s.status;
  }
}
