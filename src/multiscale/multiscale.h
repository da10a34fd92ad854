// Multiscale homogenisation as the 3D model reader calls it.
#pragma once

namespace zelk {

// Reads the micro-cell model from "micro_01.dts" (channel 80).
void READMICRO();

}  // namespace zelk
