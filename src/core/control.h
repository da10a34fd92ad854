// The control variables shared by every analysis program: one instance,
// `ctl`, filled by each driver from the run records and by the readers.
// Each subsystem adds its variables under its own heading; keep the names
// the data records give them.
#pragma once

#include <array>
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

  // --- run services: copies of the run records, file set, progress ---
  int INCR1 = 0;   // first increment of the stage (RUNCON 1)
  int ISTRT2 = 0;  // second start value (RUNCON 2), not read further
  int ISTAG1 = 0;  // first stage (RUNCON 3)
  int IPASS = 0;   // pass counter (RUNCON 4)
  int NOUT1 = 0, NOUT2 = 0;  // counters of the output writers (RUNCON 5, 6)
  int LURES = 2;   // channel of the results listing (RUNCON 7)
  int LUAUX = 8;   // auxiliary output channel (RUNCON 8)
  int NBASE = 0;   // base length up to the first "." (RUNCON 14)
  std::string PTYPE = std::string(64, ' ');    // problem type (HEAD 1)
  std::string RESTART = std::string(64, ' ');  // restart option (HEAD 2)
  std::string TITLE = std::string(64, ' ');    // title (HEAD 3)
  std::array<std::string, 22> FILES = blankFiles();  // FILES[1..21]
  std::string CPROB = std::string(64, ' ');    // data-file path; no routine fills it
  int IDINA = 0;   // 1 in a dynamic stage: channel 16 is connected
  int ISTAGE = 0;  // current stage (progress line)
  int IINCS = 0, IITER = 0;
  double RATIO = 0.0, REMAX = 0.0;
  int IELEM_MICRO = 0, IGAUS_MICRO = 0, ITER_MICRO = 0;  // multiscale point in hand

  // --- clock and computing-time summary, seconds ---
  double TLAST = 0.0;   // last clock reading
  double TSTART = 0.0;  // start time (only the beam program sets it)
  double TTOTAL = 0.0;  // accumulated by CPUTIM, replaced by the elapsed time in SUMMAR
  double TSUM2 = 0.0;   // second sum of CPUTIM, read by nothing
  // Category times of the summary; TSOLV is the solving group, stored back by SUMMAR.
  double TINIC = 0.0, TSTIF = 0.0, TASEM = 0.0;  // computing matrices
  double TDECO = 0.0, TLOWE = 0.0, TUPPE = 0.0;  // solving equations
  double TUPDA = 0.0, TRESI = 0.0, TCONV = 0.0;  // displacements, residual, convergence
  double TINPU = 0.0, TOUTP = 0.0, TREST = 0.0;  // input, output files, restart file
  double TRENU = 0.0;                            // renumbering
  double TSOLV = 0.0;
  void zeroTimes() {
    TTOTAL = TINIC = TSTIF = TASEM = TDECO = TLOWE = TUPPE = 0.0;
    TUPDA = TRESI = TCONV = TINPU = TOUTP = TREST = TRENU = TSOLV = 0.0;
  }

  // --- current element and composite, read by the shared helpers ---
  int IMATC = 0;  // current composite
  int NCOMP = 0;  // component count of the current composite
  int IMAT = 0;   // current simple material
  int NTYPE = 0, NNODE = 0, NINTE = 0, NGAUS = 0;
  int NGAUY = 0;  // abscissa selector count of the current Gauss rule
  int NGAUX = 0;  // weight selector count

  // --- 3D current element, current node and point (element kinematics) ---
  int NTYPE = 0, NNODE = 0, NGAUS = 0, NINTE = 0;  // of the element unpacked last
  int IELEM = 0;                                   // element of the running loop
  int ICOMP = 0;                                   // composite number of the current element
  int IRELE = 0;                                   // release flag of the current element (VARELEM slot 2)
  int KGPNT = 0;                                   // running Gauss-point counter of the element
  int MDOFN = 0, MSTRE = 0, NSTRE = 0, NSTR1 = 0, NDOFN = 0, NEVAB = 0;
  int NDOFNP = 0, LASTEQ = 0;                      // current node: DOF count, last equation
  int IINCS = 0, IITER = 0;
  double DETF = 1.0;                               // det F of the current Gauss point

  // --- fault reporting: 64-character texts handed to the run end ---
  std::string STOP_TEXT = std::string(64, ' ');
  std::string DIAG_TEXT = std::string(64, ' ');

  void reset() { *this = ControlVars{}; }

 private:
  static std::array<std::string, 22> blankFiles() {
    std::array<std::string, 22> f;
    for (auto& x : f) x.assign(64, ' ');
    return f;
  }
};

inline ControlVars ctl;

}  // namespace zelk
