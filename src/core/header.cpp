/*
 * Reads the opening records of the data file, echoes them to the listing and hands the run's
 * counts and switches on in CTRL, HEAD and GMTOL. INPU1 consumes the records strictly in file
 * order: type, flags, restart, title, sizes and, for one solver, its parameters. The type fixes
 * the layout of the flags and sizes records, so it must be known before either is read. CHKCON
 * then tests the packed counts, taking them from the CTRL slots INPU1 filled.
 */
#include "core/header.h"

#include <climits>
#include <cmath>

#include "core/read_line.h"
#include "core/runend.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/listread.h"
#include "runtime/stop.h"
#include "runtime/text.h"

namespace zelk {

namespace {

constexpr int kData = 1;
constexpr int kListing = 2;

// Types of one kind share record layouts, not every rule: CHKCON compares type names itself, so a
// new name in kindOf may need an entry there too.
enum class Kind { Solid, Plane, Frame, Beam, Unknown };

// How the flags and size lines of a type are read.
Kind kindOf(std::string_view type) {
  for (const char* t : {"MEC2D", "ACOP2D", "SHELL"})
    if (rt::feq(type, t)) return Kind::Plane;
  for (const char* t : {"DOD3A", "VURI3Z"})
    if (rt::feq(type, t)) return Kind::Solid;
  if (rt::feq(type, "VIGAS2D")) return Kind::Frame;
  for (const char* t : {"RUVUV3O", "SUBPROG"})
    if (rt::feq(type, t)) return Kind::Beam;
  return Kind::Unknown;
}

// A number of a READ_LINE line cut toward zero, kept inside the integer range.
int truncated(double v) {
  const double t = std::trunc(v);
  // The limits are tested as doubles before the cast, because converting a double outside the int
  // range is undefined. 3.9 gives 3, -3.9 gives -3 and 1e12 gives INT_MAX.
  if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(t);
}

// The longer prefixes are tested before the bare "TITLE", which would otherwise match first and
// leave the colon in the text. "TITLE: BEAM" loses six characters and keeps the blank before BEAM.
// A line opening with "!" takes its title from CPROB1.
std::string title(const std::array<std::string, 5>& words, const std::string& CPROB1) {
  std::string joined;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) joined += ' ';
    // Each word loses its trailing padding before the join, so one blank separates neighbours; an
    // empty word still adds its blank.
    joined += rt::rtrim(words[i]);
  }
  std::string t;
  if (rt::startsWith(joined, "!"))
    t = std::string(rt::rtrim(CPROB1));
  else if (rt::startsWith(joined, "TITLE:"))
    t = joined.substr(6);
  else if (rt::startsWith(joined, "TITLE :"))
    t = joined.substr(7);
  else if (rt::startsWith(joined, "TITLE"))
    t = joined.substr(5);
  else
    t = joined;
  return rt::fpad(t, 64);
}

}  // namespace

void INPU1(std::array<std::string, 4>& HEAD, rt::Array<int>& CTRL, double& GMTOL, const std::string& CPROB1) {
  int IPATH = 0, LARGE = 0, ISIME = 0, KLAR1 = 0, KLAR2 = 0;
  int NPOIN = 0, NELEM = 0, NMATC = 0, NMATS = 0, NINCM = 0, IMICRO = 0, NSOLV = 0, IRENU = 0, IECHO = 0;
  int MLAYR = 0, ICOUP = 0, NFASE = 0, ICYCL = 0, IFREQ = 0, IELMF = 0;
  int NKRYLO = 0, NITER = 0, IGMRES4 = 0;
  double gmtol = 0.0;

  // Type line: columns 1 to 10.
  std::string line;
  if (!rt::readRecord(kData, line)) rt::ioError(kData, "the problem type (first line of the data file)");
  const std::string type = rt::fpad(rt::fpad(line, 10), 64);
  rt::write(kListing, "(/,/,5X,'PROBLEM TYPE TO SOLVE : ',A10,/,5X,21('-'),/)", {type.substr(0, 10)});

  const Kind kind = kindOf(type);
  if (kind == Kind::Frame || kind == Kind::Beam) {
    // The flags record of these kinds has only three values, so the rest are set here. The Frame
    // sizes record later overwrites ICOUP and MLAYR; for Beam they stay 1 and 0.
    KLAR1 = KLAR2 = ICOUP = 1;
    NFASE = ICYCL = IFREQ = IELMF = MLAYR = 0;
    rt::readList(kData, {IPATH, LARGE, ISIME});
  } else if (kind != Kind::Unknown) {
    rt::readList(kData, {IPATH, LARGE, KLAR1, KLAR2, ISIME});
  }
  // ISIME is read to keep the list's shape and then dropped, so CTRL(3) is 0 for every type.
  ISIME = 0;

  std::string restart(64, ' ');
  rt::readList(kData, {rt::Target(restart, 64)});

  int iend = 0, nnum = 0;
  std::array<std::string, 5> w;
  rt::Array<double> nums(100);
  READ_LINE(kData, iend, w[0], w[1], w[2], w[3], w[4], nnum, nums);
  const std::string ttl = title(w, CPROB1);
  rt::write(kListing, "(/,5X,'PROBLEM TITLE : ',A64,/,5X,13('-'),/)", {ttl});

  switch (kind) {
    case Kind::Plane:
      rt::readList(kData, {NPOIN, NELEM, NMATC, MLAYR, NMATS, NFASE, NINCM, IMICRO, NSOLV, IRENU, IECHO,
                           ICOUP, ICYCL, IFREQ, IELMF});
      break;
    case Kind::Solid: {
      READ_LINE(kData, iend, w[0], w[1], w[2], w[3], w[4], nnum, nums);
      int v[16] = {};
      // The values arrive as doubles in the same order as the Plane list. Both arrays are used
      // from index 1, hence 16 places for 15 values.
      for (int i = 1; i <= 15; ++i) v[i] = truncated(nums(i));
      NPOIN = v[1], NELEM = v[2], NMATC = v[3], MLAYR = v[4], NMATS = v[5], NFASE = v[6], NINCM = v[7];
      IMICRO = v[8], IECHO = v[11], ICOUP = v[12], ICYCL = v[13], IFREQ = v[14], IELMF = v[15];
      // Only the banded LU solver is chosen by number; every other choice is the sparse solver.
      if (v[9] == 2) {
        NSOLV = 2;
        IRENU = v[10];
      } else {
        // A Solid run therefore ends with solver 2 or 6: a 3 in the data becomes 6, and the GMRES
        // record below is not read for it.
        NSOLV = 6;
        IRENU = 0;
      }
      break;
    }
    case Kind::Frame:
      rt::readList(kData, {NPOIN, NELEM, NMATC, NMATS, NINCM, IMICRO, NSOLV, IRENU, IECHO, ICOUP, MLAYR});
      break;
    case Kind::Beam:
      rt::readList(kData, {NPOIN, NELEM, NMATC, NMATS, NINCM, IMICRO, NSOLV, IRENU, IECHO});
      break;
    case Kind::Unknown:
      // An unknown type gets this far because the restart and title records do not depend on the
      // kind; its flags and sizes cannot be read without a layout.
      rt::write(6, "(1X,A)", {"--> UNKNOWN PROBLEM TYPE..........S:INPU1.F"});
      rt::writeRecord(6, "");
      // The console line is the whole report.
      rt::stop(kRunEndStatus);
  }

  if (ICOUP == 2) rt::write(6, "(/,/,6X,17('-'),/,6X,'PROBLEMA ACOPLADO',/,6X,17('-'),/,/)");

  if (NSOLV == 3) {
    // This record is expected in the data only for solver 3. Reading it in another case would
    // consume the record that follows the header.
    rt::readList(kData, {NKRYLO, NITER, gmtol, IGMRES4});
    rt::write(kListing, "(/,/,6X,'GMRES SOLVER PARAMETERS',/,6X,23('-'),/)");
    rt::write(kListing, "(6X,'KRYLOVS SUBSPACE........................','.....:',6X,I5,'(NKRYLO)')",
              {NKRYLO});
    rt::write(kListing, "(6X,'MAXIMUM NUMBER OF ITERATIONS............','.....:',6X,I5,'(NITER)')", {NITER});
    rt::write(kListing, "(6X,'TOLERANCE...............................','.....:',6X,F10.5,'(GMTOL)')",
              {gmtol});
    for (int i = 0; i < 3; ++i) rt::writeRecord(kListing, "");
  }

  // The slot numbers are a contract with the readers of CTRL: CHKCON takes slots 6 to 10 and 26,
  // so moving a value means changing both sides.
  CTRL.allocate(29);
  CTRL(1) = IPATH;
  CTRL(2) = LARGE;
  CTRL(3) = ISIME;
  CTRL(4) = KLAR1;
  CTRL(5) = KLAR2;
  CTRL(6) = NPOIN;
  CTRL(7) = NELEM;
  CTRL(8) = NMATC;
  CTRL(9) = NMATS;
  CTRL(10) = NINCM;
  CTRL(11) = IMICRO;
  CTRL(12) = NSOLV;
  CTRL(13) = IRENU;
  CTRL(14) = IECHO;
  CTRL(15) = MLAYR;
  CTRL(16) = 0;
  CTRL(17) = 0;
  CTRL(18) = 3;
  CTRL(19) = ICOUP;
  CTRL(20) = NELEM;
  CTRL(21) = NKRYLO;
  CTRL(22) = NITER;
  CTRL(23) = 0;  // the real slot: GMTOL
  CTRL(24) = IGMRES4;
  CTRL(26) = NFASE;
  CTRL(27) = ICYCL;
  CTRL(28) = IFREQ;
  CTRL(29) = IELMF;
  // An integer slot would cut the tolerance's fraction, so it leaves by reference; it is 0.0
  // unless solver 3 was chosen.
  GMTOL = gmtol;
  HEAD[1] = type;
  HEAD[2] = restart;
  HEAD[3] = ttl;

  rt::write(kListing, "(/,/,5X,'GENERAL INFORMATION : ',/,5X,19('-'),/)");
  rt::write(kListing, "(1X,A)",
            {IPATH == 1 ? "     PATH INDEPENDENT SOLUTION" : "     PATH DEPENDENT SOLUTION"});
  rt::write(kListing, "(1X,A)", {LARGE == 0 ? "     INFINTESIMAL STRAIN" : "     FINITE STRAIN"});
  // Solvers other than 2 and 6 get no line here; the GMRES parameters were already listed when
  // they were read.
  if (NSOLV == 2)
    rt::write(kListing, "(1X,A)",
              {IRENU == 0 ? "     LU SOLVER - NO RENUMBER" : "     LU SOLVER - RENUMBER"});
  else if (NSOLV == 6)
    rt::write(kListing, "(1X,A)", {"     PARDISO SOLVER"});

  rt::writeRecord(kListing, "");
  rt::writeRecord(kListing, "");
  const std::pair<const char*, int> sizes[] = {
      {"NUMBER OF NODAL POINTS...................", NPOIN},
      {"NUMBER OF ELEMENTS.......................", NELEM},
      {"NUMBER OF COMPOSITES MATERIALS...........", NMATC},
      {"NUMBER OF MATERIALS......................", NMATS},
      {"NUMBER OF CONSTRUCTION STEPS.............", NFASE},
      {"NUMBER OF LOAD INCREMENTS................", NINCM},
  };
  // Paired with sizes by position, so a new count needs an entry in both tables and a larger loop
  // bound.
  const char* names[] = {"(NPOIN)", "(NELEM)", "(NMATC)", "(NMATS)", "(NFASE)", "(NINCM)"};
  for (int i = 0; i < 6; ++i)
    rt::write(kListing, "(6X,A41,'.....:',2X,I7,1X,A)", {sizes[i].first, sizes[i].second, names[i]});
  rt::writeRecord(kListing, "");
  rt::writeRecord(kListing, "");

  // The checks follow the echo, so the listing already shows the counts when one of them is
  // refused.
  CHKCON(HEAD, CTRL);
}

void CHKCON(const std::array<std::string, 4>& HEAD, const rt::Array<int>& CTRL) {
  const int NPOIN = CTRL(6), NELEM = CTRL(7), NMATC = CTRL(8), NMATS = CTRL(9), NINCM = CTRL(10);
  const int NFASE = CTRL(26);
  if (NPOIN <= 0) RUNEND("*** DIAGNOSTICO DE CHKCON, NUMERO DE PUNTOS MENOR O IGUAL 0", 0, 0);
  if (NINCM <= 0) RUNEND("*** DIAGNOSTICO DE CHKCON, NUMERO DE INCREMENTOS DE CARGA < 1", 0, 0);
  if (NELEM <= 0) RUNEND("*** DIAGNOSTICO DE CHKCON, MINIMO NUMERO DE ELEMENTOS SUPERADO", NELEM, 1);
  if (NMATC <= 0) RUNEND("*** DIAGNOSTICO DE CHKCON, MINIMO NUMERO DE MAT.COMP.NO SUPERADO", NMATC, 1);
  if (NMATS <= 0) RUNEND("*** DIAGNOSTICO DE CHKCON, MINIMO NUMERO DE MATERIALES < 1", NMATS, 1);
  // A composite count above the element count is refused too: 5 composites for 4 elements fails, 4
  // for 4 passes.
  if (NMATC <= 0 || NMATC > NELEM)
    RUNEND("*** DIAGNOSTICO DE CHKCON, NUMERO DE MAT. COMP.< 0 O > NELEM", 0, 0);
  const std::string_view type = HEAD[1];
  // SHELL is left out although it is read with the Plane layout. Frame and beam types must stay
  // out, since INPU1 gives them NFASE 0, which the test below would refuse. With 10 elements, a
  // staged type may have 1 to 10 steps.
  const bool staged =
      rt::feq(type, "MEC2D") || rt::feq(type, "DOD3A") || rt::feq(type, "ACOP2D") || rt::feq(type, "VURI3Z");
  if (staged && (NFASE <= 0 || NFASE > NELEM))
    RUNEND(
        rt::fpad("NUMBER OF CONSTRUCTION STEP < 1 *** DIAGNOSTICO DE CHKCON, NUMERO DE FASES < 0  O  > NELEM",
                 64),
        0, 0);
}

}  // namespace zelk
