// Iteration history of the iterating elasto-plastic laws (channel 15, the
// passes of the current material point, listed when a point fails) and the
// trace line of the elasto-plastic tangent (channel 401). Neither channel
// is opened by name: each goes to the default file of its number.
#include <cstdint>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "plane2d/laws/laws2d.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/records.h"

namespace zelk {

namespace {

constexpr int kLawHistory = 15;
constexpr int kTangentTrace = 401;

bool historyOn() { return mdl.NOUTP.allocated() && mdl.NOUTP(4) == 1; }

}  // namespace

void lawHistoryStart() {
  if (historyOn()) rt::rewind(kLawHistory);
}

void lawHistoryRecord(int pass, double tol, double excess, double F, double C) {
  if (!historyOn()) return;
  rt::RecordOut rec;
  rec.put(static_cast<std::int32_t>(pass)).put(tol).put(excess).put(F).put(C);
  rt::writeRecord(kLawHistory, rec);
}

void lawHistoryReplay(int attempts) {
  if (!historyOn()) return;
  rt::rewind(kLawHistory);
  for (int k = 1; k <= attempts; ++k) {
    rt::RecordIn rec;
    if (rt::readRecord(kLawHistory, rec) != rt::ReadStatus::Ok) continue;
    std::int32_t pass = 0;
    double v[4] = {};
    if (rec.get(pass) != rt::ReadStatus::Ok) continue;
    bool ok = true;
    for (double& x : v) ok = ok && rec.get(x) == rt::ReadStatus::Ok;
    if (!ok) continue;
    rt::write(ctl->LURES,
              "(' NKONT=',I3,' ',' COECO=',E14.6,' ',' F(S)-C(X)=',E14.6,' ',' F(S)=',E14.6,' ',' C(X)=',"
              "E14.6,' ')",
              {static_cast<int>(pass), v[0], v[1], v[2], v[3]});
  }
}

void tangentTrace2D(const double* AUXI) {
  if (law2d.KGASP != 1) return;
  rt::write(kTangentTrace, "(I2,2X,I2,2X,3(3X,E20.10))",
            {ctl->IINCS, ctl->IITER, m4(AUXI, 1, 1), m4(AUXI, 1, 2), m4(AUXI, 2, 2)});
}

}  // namespace zelk
