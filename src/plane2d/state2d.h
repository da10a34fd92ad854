// State of the plane-problem program beside the shared control variables
// (`ctl`) and model arrays (`mdl`): the 2D-only control variables (`c2d`),
// the 2D-only model arrays (`m2d`) and the in-memory databases (`db2d`).
//
// Shared names the plane program uses as they stand in `ctl` and `mdl`:
//   ctl: NPOIN NELEM NMATC NMATS NINCM NSOLV IRENU MLAYR ICOUP NNODM NFASE
//        MDOFN MSTRE NSTRE NSTR1 NDOFN NEVAB NTYPE NNODE NGAUS NINTE NGAUX NGAUY
//        IELEM ISAME NEQNS NEQ NBAND NBANDR MBANDA IINCS IITER RATIO REMAX
//        INCR1 (first increment of the case) ILASTI (last increment of the case)
//        ISTAG1 (first case to run) ISTAGE (current case) ILAST (last-case value)
//        IPASS (elastic set-up counter) NSTAGC (per-case increment counter)
//        NREPT (increment repeat counter) DFACT (load factor of the card)
//        FACTA (accumulated load factor) FACTM (its mechanical copy)
//        ICONV IREAS TOLER MITER KRESL IARCL ARCLN NODAR IDFAR IPOSTF NPAIR
//        TREAL RMINR IMINR NFIXN NNOINT NFIXT NCONVE IDINA DTIME IACCE NTABL
//        NSTEP IMASS RAYLM RAYLK BETAN GAMMN AZERO AONE DTINV DAMNUM DISINC
//        DAMDEN IFRONT (first-assembly flag) LURES LUAUX NCURV STOP_TEXT DIAG_TEXT
//   mdl: COORD((NPOIN+1) x 2) LPNTN LPNINV LNODS POSGP WEIGP ELCOD SHAPEN DERIV
//        CARTD ESTIF EMASA EDAMP EDISP TLOAD ELOAD RLOAD TLOADM ELOADM RLOADM
//        ANGUI NCRIT NCRIP NTINT NFLUG NHARD NMATX PROPS XEPS YSIG NUCOM NULAY
//        PVLAY LCPRO PARTV LOCMA DENSV ACTIV NOUTP IFFIX FIXEM IPERM FIXED FIXWO
//        ASDIS DDISP TDISP TDISPM DISPM NPM IFFIXT FIXEMT TDISPT
//        STIFFG ELOADG NOFIX NOFIXM NOFIXT NOINT IFFIXM FIXEMM IFLIB TREACM
//        TREACT FLEC FACTD FACTDM FACTDT TC FAU ACC ACL CURVA KDATS
//
// Component numbering: LOCMA(IC, L, k) is the component index, within
// composite IC, of the k-th component of layer L (k the position in LCPRO,
// not the material number), so that a layer may hold one material twice.
#pragma once

#include <array>
#include <string>

#include "runtime/array.h"

namespace zelk {

struct Control2D {
  // --- element database layout (OTABR01_V2D) ---
  int NEVAM = 0, KLNODS = 3, KMATNO = 0, KTLOADM = 0, KELOADM = 0, KRLOADM = 0;
  int KVAREL = 0, KFASEL = 0, KTLOADT = 0, KELOADT = 0, KRLOADT = 0;
  int MFRONT = 100;  // largest front width of the frontal solver
  int NCONEC = 50;   // neighbours per node of LCONE
  int LGSTIF = 10000;
  long LIWORK = 0;  // length of IWORK
  int NSYMP = 0, NFULP = 0;
  int LGMRES = 0;  // GMRES work length 2*NEQNS + 7
  // --- current element and node ---
  int NDFRON = 0, IFASEL = 0;
  double VOLEL = 0.0;
  int NDFNOD = 0, LEQNOD = 0;
  // --- Gauss-point and material-matrix databases (OTABR02_V2D) ---
  int MAXCOM = 0, NVB1 = 0, NVINT = 17, NVB2 = 0, NVB4 = 0, NROW12 = 0, NROW4 = 0;
  // Starts of the vectors of a database-1 record (value j at offset + j) and
  // entries of its scalars.
  int KSTRSG = 0, KSTRAT = 0, KSTRAP = 0, KVSTRAT = 0, KSTRSGT = 0, KSTRATT = 0;
  int KVSTRATT = 0, KSTRFAS = 0, KVSTRFAS = 0;
  int ISCAL1 = 0, ISCAL2 = 0, ISCALM = 0;  // 3m+1, 3m+2, first of the six mixing scalars
  // Offsets of the blocks of a database-4 record.
  int KVDMATX = 0, KAEMX = 0, KVDMANX = 0, KA33 = 0, KASMT = 0, KVDMANXI = 0;
  int KASMTI = 0, KAEMXI = 0, KVCVISC = 0, KVDMATT = 0, KVDMANT = 0;
  // --- input checks ---
  int MFRON = 0, NFRON = 0;
  // --- run control ---
  int IFIELD = 1;                                          // field selector (1 mechanical)
  int NELTOT = 0;                                          // CTRL word 20, handed back by BEGINS_V2D
  int NCTRL16 = 0, NCTRL17 = 0, NCTRL18 = 0, NGMRES4 = 0;  // kept, not used
  int NBASE13 = 0;                                         // RUNCON word 13
  int IMATL = 0;                                           // material last handled by the constitutive code
  // --- loads block header and dynamic record ---
  int IFIXSW = 0;                       // fixity switch (record 3, item 1)
  int NINCC = 0;                        // increment count of the case (record 3, item 2)
  int IPLOD = 0, IGRAV = 0, IEDGE = 0;  // point, gravity, edge-load flags
  int INERT = 0;                        // Newmark order flag (1 second-order Newmark)
  int ITPLO = 0, ITGEN = 0, ITEDG = 0;  // thermal flags
  // Dynamic record items 10 to 15 (items 1 to 9 are IACCE, DTIME, NTABL,
  // NSTEP, IMASS, RAYLM, RAYLK, BETAN, GAMMN in ctl); item 11 is the
  // selective-output switch, item 15 the output interval.
  int IDYN10 = 0, IDYN15 = 0;
  double DYN11 = 0.0, DYN12 = 0.0, DYN13 = 0.0, DYN14 = 0.0;
  double TOFFS = 0.0;  // sum of item 12 of the dynamic records read
  double RDYN0 = 0.0;  // a real of the restart record the program never sets
  int ITYPSW = 1;      // element-type switch of PROBLEM_V2D
  // --- commit and energies ---
  double DISIPT = 0.0;                // global dissipation
  double DAMAGI = 0.0;                // global damage index
  double POWINT = 0.0, POWDAM = 0.0;  // powers of the last energy balance
  double WORKIN = 0.0, ENEDAM = 0.0;  // their time integrals
  double ENEXT = 0.0;                 // fifth energy sum of the balance

  void reset() { *this = Control2D{}; }
};

inline Control2D c2d;

struct Model2D {
  rt::Array<int> MATNO;                      // 2
  rt::Array<double> VAREL;                   // 7
  rt::Array<double> TLOADT, ELOADT, RLOADT;  // NEVAM; NEVAM x 3; NEVAM x 3
  rt::Array<std::string> TYCOM;              // NMATC, 2 characters
  rt::Array<double> FIBUCK;                  // NMATC x MLAYR x 6
  rt::Array<double> ALTU, BVIGA;             // NMATC; NMATC x (MLAYR + 1)
  rt::Array<double> PRESC;                   // MDOFN
  rt::Array<double> NGLIBER;                 // NPOIN x 2
  rt::Array<double> NUMCO, LCONE;            // NPOIN; NPOIN x 50
  rt::Array<int> IWORK;                      // LIWORK
  rt::Array<double> IPRTYP;                  // NELEM
  rt::Array<double> STFOR, TOFOR;            // NEQNS
  rt::Array<double> INFOR;                   // NEQNS: the internal forces of a dynamic step
  rt::Array<double> GPCOD;                   // 2 x 36
  // Largest norm of loads and reactions of a converged iteration in the run.
  double largestLoad = 0.0;
  // What the internal forces of the last dynamic convergence test carried
  // on the free equations (loads less inertia and damping), and the
  // residual it allowed.
  double carried = 0.0, carriedResolution = 0.0;

  void reset() { *this = Model2D{}; }
};

inline Model2D m2d;

struct Database2D {
  rt::Array<double> VB5, VBAS5;  // LREC5; LREC5 x NELEM
  rt::Array<double> VB6, VBAS6;  // 2; 2 x NPOIN
  // POS_12(IELEM, IGAUS, JGAUS, 1, ICOMP + 1, ISTATE) kept as
  // (IELEM, IGAUS, JGAUS, (ICOMP + 1) + (MAXCOM + 1) * (ISTATE - 1)).
  rt::Array<int> POS_12;
  rt::Array<int> POS_4;                 // NMATC x (MAXCOM + 1)
  rt::Array<double> VB1_V2D, BAS1_V2D;  // NVB1; NROW12 x NVB1
  rt::Array<double> VB2_V2D, BAS2_V2D;  // NVB2; NROW12 x NVB2
  rt::Array<double> VB4, VBAS4;         // NVB4; NROW4 x NVB4
  rt::Array<int> IIFLAG;                // NVINT

  void reset() { *this = Database2D{}; }
};

inline Database2D db2d;

// Resets every body of 2D state (and the shared ones it builds on).
void resetPlaneState();

}  // namespace zelk
