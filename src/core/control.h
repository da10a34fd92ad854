// The control variables shared by every analysis program: one instance,
// `ctl`, filled by each driver from the run records and by the readers.
// Each subsystem adds its variables under its own heading; keep the names
// the data records give them.
#pragma once

#include <string>

namespace zelk {

struct ControlVars {
  // --- header (copied by each driver from CTRL) ---
  int IPATH = 0, LARGE = 0, ISIME = 0, KLAR1 = 0, KLAR2 = 0;
  int NPOIN = 0, NELEM = 0, NMATC = 0, NMATS = 0, NINCM = 0, IMICRO = 0;
  int NSOLV = 0;  // solver code, CTRL slot 12
  int IRENU = 0, IECHO = 0, MLAYR = 0, ICOUP = 0;
  int NKRYLO = 0, NITER = 0;
  double GMTOL = 0.0;
  int NNODM = 0, NFASE = 0, ICYCL = 0, IFREQ = 0, IELMF = 0;

  // --- fault reporting: 64-character texts handed to the run end ---
  std::string STOP_TEXT = std::string(64, ' ');
  std::string DIAG_TEXT = std::string(64, ' ');

  void reset() { *this = ControlVars{}; }
};

inline ControlVars ctl;

}  // namespace zelk
