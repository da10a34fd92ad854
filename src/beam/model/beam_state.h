// State of the beam program beside the shared control variables (`ctl`) and
// model arrays (`mdl`): the beam-only control variables (`cb3`), the
// beam-only model arrays and section tables (`mb3`), the beam tables BASE4
// to BASE6 (`tb3`) and the work records of the element in hand (`wb3`).
// `cb3` and `wb3` are reached through per-thread pointers, as `ctl` is: the
// threads of an element loop point at copies of their own.
//
// Shared names the beam program uses as they stand in `ctl` and `mdl`:
//   ctl: IPATH LARGE ISIME KLAR1 KLAR2 NPOIN NELEM NMATC NMATS NINCM IMICRO
//        NSOLV (solver code) IRENU MLAYR ICOUP NKRYLO NITER GMTOL NNODM
//        MDOFN MSTRE NEQNS LURES LUAUX (second output channel) INCR1 (first
//        increment of the load case) ILASTI (last increment of the load case)
//        ISTAG1 (first load case to run) IPASS NOUT1 NOUT2 NBASE PTYPE
//        RESTART TITLE FILES NTYPE NNODE NGAUS NINTE NSTRE NDOFN NSTR1 NEVAB
//        NGAUP (points-per-direction value) IELEM KGPNT (integration-point
//        counter) ISAME (uniform-type switch) NDOFNP (node DOF count) LASTEQ
//        (cumulative DOF count) IFRONT (frontal first-pass flag) ICOUPF (field
//        index) IINCS IITER IDINA ISTAGE (current load case) NREPT (repeat
//        counter) KRESL MITER (iteration limit) IARCL ARCLN NODAR IDFAR NPAIR
//        IPOSTF (post-process switch) IMATC (current composite) DFACT (card's
//        load factor) FACTA (accumulated load factor) FACTM (its saved copy)
//        DTIME TREAL TOLER RMINR IMINR TSUM2 NFIXN (restrained-node count)
//        NNOINT (release records) NFIXT ITIMS IACCE NTABL NSTEP IMASS RAYLM
//        RAYLK BETAN GAMMN NOUTIN NCURV IRELE STOP_TEXT DIAG_TEXT
//   mdl: COORD ((NPOIN + 1) x 3) LPNTN LPNINV NCRIT NCRIP NTINT NFLUG NHARD
//        NMATX PROPS XEPS YSIG NUCOM LCPRO (NMATC x 10 x NMATS) DENSV (NSECC)
//        NOUTP IFFIX FIXEM IPERM FIXED FIXWO IFFIXT FIXEMT TDISPT STIFFG ASDIS
//        DDISP TDISP TDISPM DISPM ELOADG (10 x NEQNS) NPM NOFIX NOFIXM NOFIXT
//        NOINT IFFIXM FIXEMM IFLIB TREACM TREACT ICONVE FLEC FACTD FACTDM
//        FACTDT TC FAU (resampling column) ACC ACL CURVA KDATS
//   elm: LNODS POSGP WEIGP ELCOD SHAPEN DERIV CARTD ESTIF EMASA EDAMP TLOAD
//        ELOAD RLOAD TLOADM ELOADM RLOADM EDISP ANGUI
#pragma once

#include <string>

#include "runtime/array.h"

namespace zelk {

// Limits the beam program fixes.
namespace b3d {
constexpr int kTableRows = 5000;      // rows of the load and time tables
constexpr int kPairRows = 500;        // arc-length point pairs
constexpr int kConnections = 50;      // nodes connected to one node
constexpr int kMaxNodes = 6;          // nodes of an element
constexpr int kMaxGauss = 2;          // axis points an element may ask for
constexpr int kCompositeLayers = 10;  // second extent of LCPRO
constexpr int kProps = 100;           // property slots of a material
constexpr int kEcholines = 1000;      // data lines copied after an error
constexpr int kCurveSearch = 101;     // records searched for "CURV,"
}  // namespace b3d

struct ControlB3D {
  // --- run set-up (BEGINS_B3D) ---
  int NELTOT = 0;   // CTRL word 20, handed back
  int NCTRL18 = 0;  // CTRL word 18 copy
  int NGMRES4 = 0;  // fourth GMRES value
  int NBASE13 = 0;  // RUNCON word 13
  int NRUN2 = 0;    // RUNCON word 2 copy
  // --- current element (TYPE_B3D, NODEG1_B3D) ---
  int NGAUA = 0;       // axis point count
  int NGAUI = 0;       // inner point count
  int NNODB = 0;       // boundary node count
  int NCHFR = 0;       // front change of the element in hand (element scalar 1)
  double EMEAS = 0.0;  // element measure (element scalar 2)
  int ISPARE = 0;      // spare element word
  // --- table layout (OTABR_B3D) ---
  int NEVAM = 0;   // NNODM * MDOFN
  int LPACK = 0;   // packed length of a section matrix, MSTRE (MSTRE + 1) / 2
  int LIWORK = 0;  // renumbering work length
  int LREC4 = 0;   // section-matrix record length
  // word before each block of a table-4 record
  int KVDMATX = 0, KVDMATB = 0, KAEMX = 0, KAEMB = 0, KVDMANX = 0, KVDMANB = 0, KROT = 0;
  int KASMT = 0, KVDMANXI = 0, KVDMANBI = 0, KASMTI = 0, KAEMXI = 0, KAEMBI = 0, KVCVISC = 0;
  int LREC5 = 0;  // element record length
  // --- sections ---
  int NSECC = 0, MAXC = 0, MAXV = 0, IPOSEC = 0;
  int NHEAD4 = 0;                             // fourth integer of the section header
  std::string SECTIT = std::string(50, ' ');  // section title (columns 31 to 80)
  int LSECC = 0, JTRAP = 0;                   // current section and patch
  int NCOMC = 0, JCOMP = 0, MCOMP = 0;        // components of IMATC, current component
  double YOUNG = 0.0, GMODXY = 0.0, GMODXZ = 0.0;
  // --- loads block ---
  int IFIXSW = 0;                       // fixity (load-continuation) switch
  int NINCC = 0;                        // number of increments of the load case
  int IPLOD = 0, IGRAV = 0, IFACE = 0;  // point, gravity, face-load flags
  int IDYN10 = 0;                       // dynamic record item 10
  double DYN11 = 0.0;                   // output filter switch
  double DYN12 = 0.0, DYN13 = 0.0, DYN14 = 0.0;
  double TOFFS = 0.0;  // accumulated time shift
  int NINCR = 0;       // increments of the run so far, over its load cases (the GiD step of a static one)
  std::string ACTIT = std::string(80, ' ');  // accelerogram title
  // --- fixity block ---
  int NCONV = 0;  // convection/radiation restrictions of the load case
  int NFIXA = 0;  // length NOFIXM and NOFIXT were made with
  void reset() { *this = ControlB3D{}; }
};

inline ControlB3D mainControlB3D;
inline thread_local ControlB3D* cb3 = &mainControlB3D;

struct ModelB3D {
  // --- model arrays the beam analysis does not read ---
  rt::Array<std::string> TYCOM;  // NMATC, 2 characters
  rt::Array<double> ALTU;        // NMATC
  rt::Array<int> IWORK;          // LIWORK
  rt::Array<long> NUMCO;         // NPOIN
  rt::Array<long> LCONE;         // NPOIN x 50
  // --- solution arrays (ALOKA2_B3D) besides the shared ones ---
  rt::Array<double> STFOR, TOFOR;  // NEQNS
  rt::Array<double> INFOR;         // NEQNS: the internal forces of a dynamic step
  // Largest norm of loads and reactions of a converged iteration in the run.
  double largestLoad = 0.0;
  // What the internal forces of the last dynamic convergence test carried
  // (loads less inertia and damping), and the residual it allowed.
  double carried = 0.0, carriedResolution = 0.0;
  // --- load-case data ---
  rt::Array<double> PRESC;  // MDOFN
  rt::Array<int> LIBEL;     // NELEM: 1 for an element with a member-end release
  // --- section tables ---
  rt::Array<int> NTRAP, NVERT;       // NSECC
  rt::Array<double> CDVER;           // NSECC x MAXV x 2
  rt::Array<int> LVERT;              // NSECC x MAXC x 4
  rt::Array<int> NTPMAT;             // NSECC x MAXC
  rt::Array<double> AREA, YCG, ZCG;  // NSECC x MAXC
  rt::Array<double> CGY, CGZ;        // NSECC
  rt::Array<double> SJOUW, BASEQ;    // NSECC x MAXC x 2
  rt::Array<double> GAMAY, GAMAZ;    // NSECC
  rt::Array<double> MDENSY;          // NSECC x MSTRE x MSTRE
  // --- local axes and large-rotation state (module COMPB3D) ---
  rt::Array<double> LOCGLOB;  // NELEM x 3 x 3 x 9: (element, point, i, j + 3 (copy - 1))
  rt::Array<double> CURVAT;   // NELEM x 3 x 3 x 3
  rt::Array<double> CSELE;    // NELEM x 3 x 3
  rt::Array<double> LOCUR;    // NPOIN x 3 x 3 x 2
  rt::Array<double> DINLAR;   // NELEM x 3 x 12 x 2
  rt::Array<double> GIRO;     // NELEM x 3 x 3 x 2
  // Global component i of local axis j in copy k at axis point g of element e.
  double& locglob(int e, int g, int i, int j, int k) { return LOCGLOB(e, g, i, j + 3 * (k - 1)); }
  void reset() { *this = ModelB3D{}; }
};

inline ModelB3D mb3;

// The beam tables. BASE5 and BASE6 hold one column per element and node;
// BASE4 one record per section, patch and component.
struct TablesB3D {
  rt::Array<double> BASE4;  // NSECC x (0..MAXC) x (0..NMATS) x LREC4
  rt::Array<double> BASE5;  // LREC5 x NELEM
  rt::Array<double> BASE6;  // 2 x NPOIN
  void reset() { *this = TablesB3D{}; }
};

inline TablesB3D tb3;

// The element in hand and the records the table routines move to and from
// the tables (BASE1 to BASE6).
struct WorkB3D {
  rt::Array<int> MATNO;     // 3: section, release switch, third entry
  rt::Array<double> VAREL;  // 5: FRACL NTYPE NNODE NGAUS NINTE
  rt::Array<double> GPCOD;  // 3 x 36: point coordinates (JACOB1D_B3D)
  rt::Array<double> TRANF;  // 3: unit tangent (JACOB1D_B3D)
  rt::Array<double> VB1;    // 53: axis-point record
  rt::Array<double> VB2;    // 48: material record of a section point
  rt::Array<double> VB3;    // 36: tensor record of a section point
  rt::Array<double> VB4, VB5, VB6;
  void reset() { *this = WorkB3D{}; }
};

inline WorkB3D mainWorkB3D;
inline thread_local WorkB3D* wb3 = &mainWorkB3D;

// Resets every body of beam state and the shared ones it builds on.
void resetBeamState();

}  // namespace zelk
