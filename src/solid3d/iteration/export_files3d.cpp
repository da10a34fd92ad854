// Constitutive-matrix export files of the frequency option: "Co.txt" (the
// initial elastic matrix of every composite), "Strsg.txt" and "Csec.txt".
// Every file is appended to, run after run.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "core/run/control.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/records.h"
#include "runtime/text.h"
#include "solid3d/iteration/element_side.h"

namespace zelk {

namespace {

const rt::OpenSpec kAppendUnformatted{rt::Status::Unknown, rt::Form::Unformatted, rt::Position::Append};

}  // namespace

void EXCO(int IC, const double* V, double DENS) {
  const int n = ctl->MSTRE * ctl->MSTRE;
  rt::open(137, "Co.txt", kAppendUnformatted);
  // The text copy goes to the default file of channel 38, appended and
  // closed again, so that the channel is free for the history curves.
  rt::open(38, "fort.38", {rt::Status::Unknown, rt::Form::Formatted, rt::Position::Append});
  std::vector<rt::Item> items;
  items.reserve(n + 2);
  items.emplace_back(IC);
  for (int k = 0; k < n; ++k) items.emplace_back(V[k]);
  items.emplace_back(DENS);
  rt::write(38, "(I2,1X,36F15.3,1X,F8.3)", items);
  rt::close(38);
  rt::RecordOut rec;
  rec.put(static_cast<std::int32_t>(IC)).put(std::span<const double>(V, n)).put(DENS);
  rt::writeRecord(137, rec);
  rt::close(137);
}

void EXGRANDEF(int A1, int A2, int A3, int A4, const double* S) {
  rt::open(139, "Strsg.txt", kAppendUnformatted);
  rt::RecordOut rec;
  rec.put(static_cast<std::int32_t>(A1))
      .put(static_cast<std::int32_t>(100 * A2 + 10 * A3 + A4))
      .put(static_cast<std::int32_t>(ctl->ISTAGE))
      .put(static_cast<std::int32_t>(ctl->IINCS))
      .put(std::span<const double>(S, 6));
  rt::writeRecord(139, rec);
}

void EXCSEC(int A1, int A2, const double* C) {
  ElementWork3D& w = *elw3d;
  rt::open(136, "Csec.txt", kAppendUnformatted);
  if (w.csecFlag == 0) {
    bool found = false;
    if (rt::feq(ctl->RESTART.substr(0, 6), "START2")) {
      rt::rewind(136);
      rt::RecordIn in;
      while (rt::readRecord(136, in) == rt::ReadStatus::Ok) {
        std::int32_t k = 0, a = 0, b = 0, st = 0, inc = 0;
        in.get(k);
        in.get(a);
        in.get(b);
        in.get(st);
        in.get(inc);
        w.csecK = k;
        w.csecStage = st;
        w.csecIncr = inc;
        found = true;
      }
    }
    // A fresh run, or a restart whose file holds no record, starts afresh.
    if (!found) {
      w.csecK = 1;
      w.csecStage = ctl->ISTAGE;
      w.csecIncr = ctl->IINCS;
    }
    w.csecFlag = 2;
  }
  if (ctl->ISTAGE > w.csecStage || ctl->IINCS > w.csecIncr) {
    w.csecK += 1;
    w.csecStage = std::max(w.csecStage, ctl->ISTAGE);
    w.csecIncr = std::max(w.csecIncr, ctl->IINCS);
  }
  rt::RecordOut rec;
  rec.put(static_cast<std::int32_t>(w.csecK))
      .put(static_cast<std::int32_t>(A1))
      .put(static_cast<std::int32_t>(A2))
      .put(static_cast<std::int32_t>(ctl->ISTAGE))
      .put(static_cast<std::int32_t>(ctl->IINCS))
      .put(std::span<const double>(C, 36));
  rt::writeRecord(136, rec);
}

}  // namespace zelk
