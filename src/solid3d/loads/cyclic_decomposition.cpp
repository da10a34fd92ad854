// Decomposition of a load-factor history into cyclic segments (reversal
// factor, cycles, extremes, period), one history point per call.
#include <cmath>
#include <string>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "solid3d/loads/loads.h"

namespace zelk {

// Tracks the current load segment from call to call and writes its figures out when it ends. NSEG,
// NPEAK and the two peak positions in ctl carry over between calls, so points must come in order
// of I. A ratio, minimum or period that departs from the stored one by more than TOL can end a
// segment and open the next.
void ensureSegments(int n);

namespace {

void writeSegment(int k) {
  const std::string e = "  ";
  // Accented letters are single Latin-1 bytes; a hex escape also takes in following hex digits, so
  // the next letter must not be one.
  rt::writeRecord(2, " TRAMO DE CARGA N\xDAM. = " + rt::fmtI(k, 9) + e);
  rt::writeRecord(2, " FACTOR DE REVERSI\xD3N = " + rt::fmtF(mdl.RCARGA(k), 10, 5) + e);
  rt::writeRecord(2, " NUMERO DE CICLOS    = " + rt::fmtI(mdl.NC(k), 9) + e);
  rt::writeRecord(2, " VALOR M\xC1XIMO        = " + rt::fmtF(mdl.ICMAX(k), 10, 5) + e);
  rt::writeRecord(2, " VALOR M\xCDNIMO        = " + rt::fmtF(mdl.ICMIN(k), 10, 5) + e);
  rt::writeRecord(2, " PERIODO             = " + rt::fmtF(mdl.LPERIOD(k), 10, 5) + e);
  rt::writeRecord(2, "");
}

void clearPeaks(int& npeak) {
  ctl->cyclePeakAt[0] = ctl->cyclePeakAt[1] = 0.0;
  npeak = 0;
}

}  // namespace

void LOADPRCSM(double CUR, double PREV, double VAL, int& NSEG, double LAST, int I, int& NPEAK, double TOL) {
  if (NSEG < 1) NSEG = 1;
  // Room for one segment beyond the current one, since the branches below write entry k + 1.
  ensureSegments(NSEG + 1);
  const int k = NSEG;
  if (I == 2) clearPeaks(NPEAK);
  const double v = (CUR >= 0.0 && PREV <= 0.0) ? VAL : 0.0;
  double p = 0.0;
  if (CUR <= 0.0 && PREV >= 0.0) {
    p = VAL;
    if ((ctl->cyclePeakAt[0] == 0.0 || ctl->cyclePeakAt[1] == 0.0) && mdl.NC(k) > 0 && NPEAK < 2) {
      ++NPEAK;
      ctl->cyclePeakAt[NPEAK - 1] = I - 1;
    }
  }
  const double tiny = 9.999999747378752e-5;
  if (std::fabs(v) >= tiny && std::fabs(p) >= tiny) {
    const double r = v / p;
    if (std::fabs(r - mdl.RCARGA(k)) >= TOL) {
      if (mdl.RCARGA(k) == 0.0)
        mdl.RCARGA(k) = r;
      else
        mdl.RCARGA(k + 1) = r;
      if (!(k == 1 && mdl.NC(1) < 2)) {
        writeSegment(k);
        long c = 1;
        // Points used by segments so far, from 1: 3 cycles of period 4 give c = 13, so I = 15
        // leaves a period of 2.
        for (int m = 1; m <= k; ++m) c = static_cast<long>(c + mdl.NC(m) * mdl.LPERIOD(m));
        NSEG = k + 1;
        clearPeaks(NPEAK);
        mdl.LPERIOD(k + 1) = static_cast<double>(I - c);
      }
    } else if (std::fabs(mdl.ICMIN(k) - v) > TOL) {
      writeSegment(k);
      NSEG = k + 1;
      mdl.RCARGA(k + 1) = mdl.RCARGA(k);
      clearPeaks(NPEAK);
    } else if (ctl->cyclePeakAt[0] > 0.0 && ctl->cyclePeakAt[1] > 0.0) {
      const double q = std::trunc(ctl->cyclePeakAt[1] - ctl->cyclePeakAt[0]);
      if (mdl.LPERIOD(k) == 0.0) {
        mdl.LPERIOD(k) = q;
      } else if (std::fabs(mdl.LPERIOD(k) - q) > TOL) {
        writeSegment(k);
        NSEG = k + 1;
        mdl.RCARGA(k + 1) = mdl.RCARGA(k);
      }
      clearPeaks(NPEAK);
    }
    // NSEG is read again because a branch above may have moved it past k.
    const int kc = NSEG;
    // Only a segment's first cycle sets its extremes.
    if (mdl.NC(kc) == 0) {
      mdl.ICMIN(kc) = v;
      mdl.ICMAX(kc) = p;
    }
    mdl.NC(kc) += 1;
  }
  if (LAST == 1.0) writeSegment(NSEG);
}

}  // namespace zelk
