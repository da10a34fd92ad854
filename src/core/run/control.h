// The control variables shared by every analysis program: one instance,
// `ctl`, filled by each driver from the run records and by the readers.
// Each subsystem adds its variables under its own heading; keep the names
// the data records give them.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace zelk {

// Entries of the record layouts NPOS5 (element), NPOS6 (node), NPOS1
// (database 1) and NPOS4 (database 4) by the block that follows each.
namespace pos5 {
enum Entry : int {
  VOLUME = 1,
  ATTRIBUTE2,
  NODES,
  TLOAD,
  ELOAD,
  RLOAD,
  EULER,
  THERMO_TLOAD = 10,
  THERMO_ELOAD,
  THERMO_RLOAD
};
}
namespace pos6 {
enum Entry : int { LASTEQ = 1, COUNT = 3 };
}
namespace pos1 {
enum Entry : int { STRAIN = 1, PLASTIC_STRAIN, EPS, VSTRAT = 6, STRFAS = 11, VSTRFAS };
}
namespace pos4 {
enum Entry : int { AEMX = 2, VDMANX = 4, VDMANXI = 7, VCVISC = 12, END = 13 };
}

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
  int INCR1 = 0;                             // first increment of the stage (RUNCON 1)
  int ISTRT2 = 0;                            // second start value (RUNCON 2), not read further
  int ISTAG1 = 0;                            // first stage (RUNCON 3)
  int IPASS = 0;                             // pass counter (RUNCON 4)
  int NOUT1 = 0, NOUT2 = 0;                  // counters of the output writers (RUNCON 5, 6)
  std::vector<std::string> resultDrafts;     // result files written beside the earlier run's (name + ".new")
  std::string materialsEnd;                  // the line read as the material block's end (END_MATERIALS)
  long materialsEndLine = 0;                 // its line number in the data file
  int LURES = 2;                             // channel of the results listing (RUNCON 7)
  int LUAUX = 8;                             // auxiliary output channel (RUNCON 8)
  int NBASE = 0;                             // base length up to the first "." (RUNCON 14)
  std::string PTYPE = std::string(64, ' ');  // problem type (HEAD 1)
  std::string RESTART = std::string(64, ' ');        // restart option (HEAD 2)
  std::string TITLE = std::string(64, ' ');          // title (HEAD 3)
  std::array<std::string, 22> FILES = blankFiles();  // FILES[1..21]
  std::string CPROB = std::string(64, ' ');          // data-file path; no routine fills it
  int IDINA = 0;                                     // 1 in a dynamic stage: channel 16 is connected
  int ISTAGE = 0;                                    // current stage (progress line)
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
  int IELEM = 0;  // element of the running loop
  int IRELE = 0;  // release flag of the current element (VARELEM slot 2)
  int KGPNT = 0;  // running Gauss-point counter of the element
  int MDOFN = 0, MSTRE = 0, NSTRE = 0, NSTR1 = 0, NDOFN = 0, NEVAB = 0;
  int NDOFNP = 0, LASTEQ = 0;  // current node: DOF count, last equation
  double DETF = 1.0;           // det F of the current Gauss point

  // --- 3D driver, databases and model input ---
  int NEQNS = 0;  // total degrees of freedom
  int MEVAB = 0, MBANDA = 0, NSYM = 0, MSTRE2 = 0;
  int LREC5 = 0, LREC6 = 0, LREC1 = 0, LREC2 = 0, LREC4 = 0, NREC = 0, MAXFER = 0;
  int LREC2W = 0, LREC2W2 = 0;  // lengths of local work vectors (element and constitutive code)
  // Block offsets of the 3D records: the block named by entry k starts at
  // position NPOSx[k] + 1 (names in pos5, pos6, pos1, pos4 below).
  std::array<int, 15> NPOS5{};    // NPOS5[1..14]: blocks of an element record
  std::array<int, 4> NPOS6{};     // NPOS6[1..3]: node record
  std::array<int, 14> NPOS1{};    // NPOS1[1..13]: database-1 record
  std::array<int, 14> NPOS4{};    // NPOS4[1..13]: database-4 record
  int IATT1 = 0, IATT2 = 0;       // reserved attributes of the current element record
  double VOLUM = 0.0;             // current element volume
  int NGAUP = 0;                  // points-per-direction count of the current element
  bool modelCheck2Done = false;   // CHECK2_V3D has checked the node lists in this run
  bool echoMaterialLines = true;  // off while a restart completes the elastic constants without an echo
  int NNODEC = 0;                 // node-count copy for the face readers
  int ISAME = 0;                  // 1: the last two element cards share a type
  int IMIXED = 0;                 // 1: a type-8 (mixed) element was read
  int ICOUPF = 1;                 // coupled-field code
  int IFRONT = 0;                 // frontal-solver start flag
  int NCURV = 0, NMICROC = 0;     // ordinary and micro history curves
  int ILAST = 0;                  // last stage (last-case record)
  int ILASTI = 0;                 // last increment of the current stage
  int NINCST = 0;                 // increment count of the stage (stage loads record)
  int NSTAGC = 0;                 // increments of the current stage done in this run
  int ICONV = 0;       // convergence code: 2 before the first iteration, 1 not converged, 0 converged
  int IREAS = 0;       // reassemble flag of the current iteration
  double FACTA = 0.0;  // accumulated load factor
  double FACTM = 0.0;  // saved load factor (stage copy)
  std::string ECHO_SW = "false";        // echo switch: "true " or "false"
  std::string POST_SW = "false";        // post-process text switch
  int IFRQ1 = 0, IFRQ3 = 0, IFRQ4 = 0;  // frequency record (integers)
  double FFRQ2 = 0.0;                   // frequency record (real)
  int NBANDR = 0, NBAND = 0;            // renumbered band width, half band width
  int IGIDMSH = 0, IGIDRES = 0;         // GiD mesh-file and result-file handles

  // --- linear equation solvers ---
  int NEQ = 0;     // number of equations (free DOFs) of the equation numbering
  int NBANDI = 0;  // half bandwidth the DOFs would have without node renumbering
  int GMPRT = 0;   // GMRES report switch (header)

  // --- fault reporting: 64-character texts handed to the run end ---
  std::string STOP_TEXT = std::string(64, ' ');
  std::string DIAG_TEXT = std::string(64, ' ');
  bool errorBlockWritten = false;  // the listing has its error block: no second one

  // --- 3D load-stage input: stage loads, dynamic data, increment card ---
  int ILCON = 0;                        // load-continuation switch of the stage
  int ITIMS = 0;                        // time-integration scheme (dynamic routines)
  int ITHPL = 0, ITHGN = 0, ITHFC = 0;  // thermal-load switches, read and not used
  double TEMPST = 0.0;                  // stage temperature (temperature-dependent properties)
  int IACCE = 0;                        // ground-acceleration switch of the dynamic stage
  double DTIME = 0.0;                   // time step (dynamic data record or increment card)
  int NTABL = 0, NSTEP = 0;             // load-history table length, step count
  int IMASS = 0;                        // mass-matrix switch
  double RAYLM = 0.0, RAYLK = 0.0;      // Rayleigh mass and stiffness coefficients
  double BETAN = 0.0, GAMMN = 0.0;      // Newmark beta, gamma
  int IPROG = 0;                        // programme-input switch: 1 segments read from ".din"
  double TABOUT = 0.0;                  // table-output switch (kept for the restart file)
  double CYCOFF = 0.0, DECTOL = 0.0;    // stage cycle offset, decomposition tolerance
  double CYCJMP = 0.0;                  // cycles counted by one jump-mode increment
  int NOUTIN = 0;                       // output interval (> 0: flags every n steps)
  int NREPT = 0;                        // repeat count of the increment card in force
  double DFACT = 0.0;                   // load-factor increment of the increment
  double TOLER = 0.0;                   // convergence tolerance
  int MITER = 0;                        // iteration limit
  int KRESL = 0;                        // stiffness-update option
  int IARCL = 0;                        // arc-length type (0 off)
  double ARCLN = 0.0;                   // arc length
  int NODAR = 0, IDFAR = 0;             // arc-length node (pair count for types 5, 6) and DOF
  int IPOSTF = 0;                       // post-process switch of the card (echoed only)
  int NPAIR = 0;                        // point pairs in NPM
  double TREAL = 0.0;                   // real time of the analysis
  double RMINR = 0.0;                   // smallest residual ratio of the increment
  int IMINR = 0;                        // its iteration
  int ISEGC = 0, NSEGM = 1, ISEGS = 0;  // cyclic programme: segment, segments, segment start
  double CYCLE = 0.0;                   // cycle count
  int IJUMP = 0, IAFTJ = 0;             // jump flag, after-jump flag
  int NFIXN = 0, NNOINT = 0;            // restrained and free-code nodes of the stage
  int NFIXT = 0, NCONVE = 0;            // prescribed-temperature nodes, convection/radiation faces
  // Free-code records of the block whose node cannot address the node
  // tables: reported with the restrained nodes out of range (error 23).
  int badFreeNodes = 0;
  std::string firstBadNode;  // the first node out of range, its record and line
  std::array<double, 2> cyclePeakAt{};  // history points of the segment's first two peaks

  // --- 3D equilibrium iteration: energy sums of one residual pass ---
  double DAMNUM = 0.0;  // damage-energy sum
  double DISINC = 0.0;  // step dissipation
  double DAMDEN = 0.0;  // reference-energy sum
  // --- 3D equilibrium iteration: Newmark factors and point counters ---
  double AZERO = 0.0;  // Newmark mass factor a0 = 1/(beta dt^2)
  double AONE = 0.0;   // Newmark damping factor a1 = gamma/(beta dt)
  double DTINV = 0.0;  // inverse time step of the first-order scheme
  int KGPNTC = 0;      // companion of the Gauss-point counter, cleared with it
  int KMASP = 0;       // points visited by the last mass integration
  // Largest norm of the elements' internal forces in the iterations of the
  // current increment: the scale at which round-off of the assembled forces
  // is judged.
  double internalScale = 0.0;

  void reset() { *this = ControlVars{}; }

 private:
  static std::array<std::string, 22> blankFiles() {
    std::array<std::string, 22> f;
    for (auto& x : f) x.assign(64, ' ');
    return f;
  }
};

// The main thread's control variables. The threads of the parallel element
// loops point `ctl` at copies of their own.
inline ControlVars mainControl;
inline thread_local ControlVars* ctl = &mainControl;

}  // namespace zelk
