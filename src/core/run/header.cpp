#include "core/run/header.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "core/run/read_line.h"
#include "core/run/run_records.h"
#include "core/run/runend.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/listread.h"
#include "runtime/stop.h"
#include "runtime/text.h"

namespace zelk {

namespace {

constexpr int kData = 1;
constexpr int kListing = 2;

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

// The numbers of the 3D size line, each cut toward zero. The line is taken
// from the reader's buffer whole, so that a word, a long number or a value
// outside the integer range ends the run naming the line and the token
// instead of shifting, cutting or clamping what follows.
void sizeLine(const rt::Array<double>& nums, int v[16]) {
  const std::string& buf = readLineState.buffer;
  const bool comment = buf[0] == '!' || rt::rtrim(buf).empty();
  std::vector<std::string> tokens;
  if (comment) {
    // A blank or "!" line keeps the numbers the reader still holds.
    for (int i = 1; i <= 15; ++i) v[i] = static_cast<int>(std::trunc(nums(i)));
    return;
  }
  std::string token;
  bool open = false;
  auto end = [&]() {
    if (open) tokens.push_back(token);
    token.clear();
    open = false;
  };
  for (char c : rt::rtrim(buf)) {
    if (c == '!') break;
    if (c == ' ' || c == '\t') {
      end();
    } else if (c == ',') {
      if (!open) token = "0", open = true;
      end();
    } else {
      token += c;
      open = true;
    }
  }
  end();
  for (int i = 1; i <= 15; ++i) v[i] = 0;
  for (std::size_t k = 0; k < tokens.size() && k < 15; ++k) {
    const std::optional<double> x = rt::parseNumber(tokens[k]);
    if (!x) rt::ioError(kData, "the problem sizes are numbers: \"" + tokens[k] + "\" is not");
    const double t = std::trunc(*x);
    if (!(t <= static_cast<double>(INT_MAX) && t >= static_cast<double>(INT_MIN)))
      rt::ioError(kData, "the problem size \"" + tokens[k] + "\" is outside the integer range");
    v[k + 1] = static_cast<int>(t);
  }
}

std::string title(const std::array<std::string, 5>& words, const std::string& CPROB1) {
  std::string joined;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) joined += ' ';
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

// Why a type line names no program, in words a user can act on: the bytes
// that are not plain text (a byte-order mark, a tab, binary) are shown.
std::string unknownType(const std::string& line) {
  std::string shown;
  for (unsigned char c : line.substr(0, 10)) {
    if (c >= 32 && c < 127) {
      shown += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    }
  }
  std::string why = "zelk: unknown problem type \"" + std::string(rt::rtrim(shown)) + "\" on line 1 of " +
                    rt::fileName(kData) +
                    ": columns 1 to 10 must hold DOD3A, VURI3Z, MEC2D, ACOP2D, VIGAS2D, "
                    "RUVUV3O, SUBPROG or SHELL";
  if (line.rfind("\xEF\xBB\xBF", 0) == 0) why += " (the file starts with a UTF-8 byte-order mark)";
  return why;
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
    KLAR1 = KLAR2 = ICOUP = 1;
    NFASE = ICYCL = IFREQ = IELMF = MLAYR = 0;
    rt::readList(kData, {IPATH, LARGE, ISIME});
  } else if (kind != Kind::Unknown) {
    rt::readList(kData, {IPATH, LARGE, KLAR1, KLAR2, ISIME});
  }
  ISIME = 0;

  std::string restart(64, ' ');
  rt::readList(kData, {rt::Target(restart, 64)});
  // Any other word would start afresh and overwrite the restart file of the
  // run the user meant to go on with.
  if (kind != Kind::Unknown && !rt::startsWith(restart, "START1") && !rt::startsWith(restart, "START2"))
    rt::stop(
        2, "zelk: error on file " + rt::fileName(kData) + ", line " + std::to_string(rt::lineNumber(kData)) +
               ": the restart line holds \"" + std::string(rt::rtrim(restart)) +
               "\", where START1 (a fresh start) or START2 (go on from fort.7) is expected, in upper case");

  int iend = 0, nnum = 0;
  std::array<std::string, 5> w;
  rt::Array<double> nums(100);
  READ_LINE(kData, iend, w[0], w[1], w[2], w[3], w[4], nnum, nums, true);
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
      sizeLine(nums, v);
      NPOIN = v[1], NELEM = v[2], NMATC = v[3], MLAYR = v[4], NMATS = v[5], NFASE = v[6], NINCM = v[7];
      IMICRO = v[8], IECHO = v[11], ICOUP = v[12], ICYCL = v[13], IFREQ = v[14], IELMF = v[15];
      // Only the banded LU solver is chosen by number; every other choice is the sparse solver.
      if (v[9] == 2) {
        NSOLV = 2;
        IRENU = v[10];
      } else {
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
      rt::write(6, "(1X,A)", {"--> UNKNOWN PROBLEM TYPE..........S:INPU1.F"});
      rt::writeRecord(6, "");
      rt::stop(kRunEndStatus, unknownType(line));
  }

  if (ICOUP == 2) rt::write(6, "(/,/,6X,17('-'),/,6X,'PROBLEMA ACOPLADO',/,6X,17('-'),/,/)");

  if (NSOLV == 3) {
    rt::readList(kData, {NKRYLO, NITER, gmtol, IGMRES4});
    rt::write(kListing, "(/,/,6X,'GMRES SOLVER PARAMETERS',/,6X,23('-'),/)");
    rt::write(kListing, "(6X,'KRYLOVS SUBSPACE........................','.....:',6X,I5,'(NKRYLO)')",
              {NKRYLO});
    rt::write(kListing, "(6X,'MAXIMUM NUMBER OF ITERATIONS............','.....:',6X,I5,'(NITER)')", {NITER});
    // In exponent form: the tolerances in use are far below what five fixed
    // decimals show.
    rt::write(kListing, "(6X,'TOLERANCE...............................','.....:',6X,ES11.5,'(GMTOL)')",
              {gmtol});
    for (int i = 0; i < 3; ++i) rt::writeRecord(kListing, "");
  }

  CTRL.allocate(29);
  CTRL(ctrl::IPATH) = IPATH;
  CTRL(ctrl::LARGE) = LARGE;
  CTRL(ctrl::ISIME) = ISIME;
  CTRL(ctrl::KLAR1) = KLAR1;
  CTRL(ctrl::KLAR2) = KLAR2;
  CTRL(ctrl::NPOIN) = NPOIN;
  CTRL(ctrl::NELEM) = NELEM;
  CTRL(ctrl::NMATC) = NMATC;
  CTRL(ctrl::NMATS) = NMATS;
  CTRL(ctrl::NINCM) = NINCM;
  CTRL(ctrl::IMICRO) = IMICRO;
  CTRL(ctrl::NSOLV) = NSOLV;
  CTRL(ctrl::IRENU) = IRENU;
  CTRL(ctrl::IECHO) = IECHO;
  CTRL(ctrl::MLAYR) = MLAYR;
  CTRL(ctrl::NCTRL16) = 0;
  CTRL(ctrl::NCTRL17) = 0;
  CTRL(ctrl::NCTRL18) = 3;
  CTRL(ctrl::ICOUP) = ICOUP;
  CTRL(ctrl::ELEMS) = NELEM;
  CTRL(ctrl::NKRYLO) = NKRYLO;
  CTRL(ctrl::NITER) = NITER;
  CTRL(ctrl::GMTOL) = 0;  // the real slot: GMTOL
  CTRL(ctrl::IGMRES4) = IGMRES4;
  CTRL(ctrl::NFASE) = NFASE;
  CTRL(ctrl::ICYCL) = ICYCL;
  CTRL(ctrl::IFREQ) = IFREQ;
  CTRL(ctrl::IELMF) = IELMF;
  GMTOL = gmtol;
  HEAD[head::PTYPE] = type;
  HEAD[head::RESTART] = restart;
  HEAD[head::TITLE] = ttl;

  rt::write(kListing, "(/,/,5X,'GENERAL INFORMATION : ',/,5X,19('-'),/)");
  rt::write(kListing, "(1X,A)",
            {IPATH == 1 ? "     PATH INDEPENDENT SOLUTION" : "     PATH DEPENDENT SOLUTION"});
  rt::write(kListing, "(1X,A)", {LARGE == 0 ? "     INFINTESIMAL STRAIN" : "     FINITE STRAIN"});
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
  const char* names[] = {"(NPOIN)", "(NELEM)", "(NMATC)", "(NMATS)", "(NFASE)", "(NINCM)"};
  for (int i = 0; i < 6; ++i)
    rt::write(kListing, "(6X,A41,'.....:',2X,I7,1X,A)", {sizes[i].first, sizes[i].second, names[i]});
  rt::writeRecord(kListing, "");
  rt::writeRecord(kListing, "");

  CHKCON(HEAD, CTRL);
}

void CHKCON(const std::array<std::string, 4>& HEAD, const rt::Array<int>& CTRL) {
  const int NPOIN = CTRL(ctrl::NPOIN), NELEM = CTRL(ctrl::NELEM), NMATC = CTRL(ctrl::NMATC),
            NMATS = CTRL(ctrl::NMATS), NINCM = CTRL(ctrl::NINCM);
  const int NFASE = CTRL(ctrl::NFASE);
  if (NPOIN <= 0) RUNEND("*** DIAGNOSTICO DE CHKCON, NUMERO DE PUNTOS MENOR O IGUAL 0", 0, 0);
  if (NINCM <= 0) RUNEND("*** DIAGNOSTICO DE CHKCON, NUMERO DE INCREMENTOS DE CARGA < 1", 0, 0);
  if (NELEM <= 0) RUNEND("*** DIAGNOSTICO DE CHKCON, MINIMO NUMERO DE ELEMENTOS SUPERADO", NELEM, 1);
  if (NMATC <= 0) RUNEND("*** DIAGNOSTICO DE CHKCON, MINIMO NUMERO DE MAT.COMP.NO SUPERADO", NMATC, 1);
  if (NMATS <= 0) RUNEND("*** DIAGNOSTICO DE CHKCON, MINIMO NUMERO DE MATERIALES < 1", NMATS, 1);
  const std::string_view type = HEAD[head::PTYPE];
  // Nothing in the 3D program is sized or indexed by the element count
  // through these two counts: a library of composites, or one element
  // run in stages, is a model of its own.
  const bool solid = rt::feq(type, "DOD3A") || rt::feq(type, "VURI3Z");
  if (NMATC <= 0 || (!solid && NMATC > NELEM))
    RUNEND("*** DIAGNOSTICO DE CHKCON, NUMERO DE MAT. COMP.< 0 O > NELEM", 0, 0);
  const bool staged = solid || rt::feq(type, "MEC2D") || rt::feq(type, "ACOP2D");
  // The listing keeps the first 64 characters; the console line is whole.
  if (solid && NFASE <= 0)
    RUNEND("NUMBER OF CONSTRUCTION STEP < 1 *** DIAGNOSTICO DE CHKCON, NUMERO DE FASES (NFASE) = " +
               std::to_string(NFASE) + " ON THE SIZE RECORD, AT LEAST 1 EXPECTED",
           NFASE, 1);
  if (staged && !solid && (NFASE <= 0 || NFASE > NELEM))
    RUNEND("NUMBER OF CONSTRUCTION STEP < 1 *** DIAGNOSTICO DE CHKCON, NUMERO DE FASES < 0  O  > NELEM", 0,
           0);
  // Upper bounds, before anything is sized from a count: equation numbers
  // (up to four per node), element and Gauss-point indices and the
  // per-material tables (100 properties, two spare slots) stay inside the
  // 32-bit integers they are counted in.
  const struct {
    const char* name;
    int value, limit;
  } bounds[] = {
      {"NPOIN", NPOIN, (INT_MAX - 1) / 4},
      {"NELEM", NELEM, INT_MAX / 27},
      {"NMATC", NMATC, INT_MAX / 100},
      {"NMATS", NMATS, INT_MAX / 100},
      {"NFASE", NFASE, INT_MAX / 100},  // the stage table and lists
      {"MLAYR", CTRL(ctrl::MLAYR), INT_MAX / 100},
      {"NINCM", NINCM, INT_MAX - 1},
  };
  for (const auto& b : bounds)
    if (b.value > b.limit)
      RUNEND("*** DIAGNOSTICO DE CHKCON, " + std::string(b.name) + " = " + std::to_string(b.value) +
                 " ABOVE ITS LIMIT " + std::to_string(b.limit),
             b.value, b.limit);
}

}  // namespace zelk
