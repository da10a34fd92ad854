/*
 * Forms a run's file names from its data-file path, opens and closes its fixed channels and prints
 * the banners. INICIA works on the arrays passed to it, INICIAL on the shared ctl, where a task
 * number picks what to open or close. When they open the base set, both form the names first and
 * open the listing before PRESENT writes to it. A result that would overwrite an earlier regular
 * file goes to a draft listed in ctl->resultDrafts, until keepResultFiles renames it into place or
 * dropResultFileDrafts deletes it.
 */
#include "core/run/file_set.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/run/control.h"
#include "core/run/run_clock.h"
#include "core/run/run_records.h"
#include "post/gid_writer.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/stop.h"
#include "runtime/text.h"

namespace zelk {

namespace {

// The order matters: entry k - 1 is the ending of FILES slot k, so ".mec.sal" belongs to slot 2.
constexpr std::array<std::string_view, 12> kExtensions = {".dts",     ".mec.sal",  ".mem",      ".mec.pos",
                                                          ".din",     ".arc",      ".sec",      ".mec.log",
                                                          ".mec.sec", ".post.msh", ".post.res", ".elm"};

// The name in large letters, seven rows, centred in the frame by the callers.
constexpr std::array<std::string_view, 7> kDrawing = {
    "ZZZZZZZ  EEEEEEE  L        K     K",  //
    "     Z   E        L        K   K  ",  //
    "    Z    E        L        K  K   ",  //
    "   Z     EEEEE    L        KKK    ",  //
    "  Z      E        L        K  K   ",  //
    " Z       E        L        K   K  ",  //
    "ZZZZZZZ  EEEEEEE  LLLLLLL  K     K",
};
constexpr std::string_view kVersion = "VERSION 1.0";
constexpr std::string_view kDate = "DECEMBER 2026";

// A text centred between "!" frames, `width` characters in all.
std::string framed(std::string_view text, std::size_t width) {
  const std::size_t inner = width - 2;
  // An odd blank goes to the right: "VERSION 1.0" has 11 characters, so in a width of 56 it gets
  // (54 - 11) / 2 = 21 blanks before it and 22 after.
  const std::size_t left = (inner - std::min(inner, text.size())) / 2;
  std::string line(width, ' ');
  line.front() = '!';
  line.back() = '!';
  // Text longer than the inner width is cut, so it cannot overwrite the closing "!".
  line.replace(1 + left, std::min(inner, text.size()), text.substr(0, inner));
  return line;
}

// Fills slots 1 to 12 and leaves the others as they were. "run/beam.dts" has the base "run/beam",
// so slot 2 becomes "run/beam.mec.sal", padded with blanks; callers trim a name before opening it.
void formNames(std::array<std::string, 22>& files, std::string_view path, bool withLastExtension) {
  const int n = std::max(0, baseLength(path));
  const std::string base(path.substr(0, static_cast<std::size_t>(n)));
  for (std::size_t k = 1; k <= 12; ++k) {
    // Without the last extension, slot 12 holds the bare base name. INICIAL asks for this form,
    // INICIA for the full one.
    const std::string_view ext = (k == 12 && !withLastExtension) ? "" : kExtensions[k - 1];
    files[k] = fileText(base + rt::fpad(ext, 10));
  }
}

bool isBeamType() { return rt::feq(ctl->PTYPE, "RUVUV3O") || rt::feq(ctl->PTYPE, "SUBPROG"); }

// A file the run reads: a missing one is said so, and none is created.
void openToRead(int unit, const std::string& name, const char* what) {
  // A channel that is already open stays as it is, with its reading position, so a repeated task
  // does not start the file again.
  if (rt::isOpen(unit)) return;
  if (!rt::exists(name)) rt::fileError(name, std::string(what) + " does not exist");
  rt::open(unit, name, {rt::Status::Old});
}

}  // namespace

namespace {
std::size_t nameStart(std::string_view path) {
  // Dots are searched for only from here on, so that one in a folder name does not count.
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}
}  // namespace

int baseLength(std::string_view path) {
  path = rt::rtrim(path);
  const std::size_t dot = path.rfind('.');
  // In "out.v1/run" the last dot is at 3, before the name starts at 7, so the result is -1.
  // "out.v1/run.a.dts" gives 12.
  if (dot == std::string_view::npos || dot < nameStart(path)) return -1;
  return static_cast<int>(dot);
}

int firstDotBase(std::string_view path) {
  path = rt::rtrim(path);
  // For "out.v1/run.a.dts" this finds the dot at 10, where baseLength gives 12.
  const std::size_t dot = path.find('.', nameStart(path));
  return static_cast<int>(dot == std::string_view::npos ? path.size() : dot);
}

std::string fileText(std::string_view name) {
  return name.size() >= 64 ? std::string(name) : rt::fpad(name, 64);
}

void CARTEL() {
  const std::string rule(56, '-');
  // The literal lines below are already 56 characters wide, frames included; a changed text must
  // keep that width to stay in line with the framed ones.
  const std::string blank = framed("", 56);
  std::vector<std::string> lines;
  lines.push_back(rule);
  for (std::string_view row : kDrawing) lines.push_back(framed(row, 56));
  lines.push_back(blank);
  lines.push_back(rule);
  for (std::string_view t : {
           "!                                                      !",
           "!             NONLINEAR ANALYSIS PROGRAM               !",
           "!                                                      !",
           "!             FOR SOLIDS AND STRUCTURES                !",
           "!                                                      !",
       })
    lines.emplace_back(t);
  lines.push_back(framed(kVersion, 56));
  lines.push_back(framed(kDate, 56));
  for (std::string_view t : {
           "!                                                      !",
           "!                                                      !",
           "!   CAPABILITIES:                                      !",
           "!                                                      !",
           "! - STATIC AND DYNAMIC LOADING                         !",
           "! - MATERIAL AND GEOMETRICAL NOLINEARITIES             !",
           "!   - SIMPLE AND COMPOSITE MATERIALS                   !",
           "! - THERMO MECHANICAL COUPLED PROBLEMS                 !",
           "!   - SIMPLE AND COMPOSITE MATERIALS                   !",
       })
    lines.emplace_back(t);
  lines.push_back(rule);
  for (std::string_view t : {
           "!                                                      !",
           "!         PLEASE WAIT WHILE THE PROGRAM WORKS          !",
           "!                                                      !",
       })
    lines.emplace_back(t);
  lines.push_back(rule + " ");
  for (int i = 0; i < 10; ++i) rt::writeRecord(0, "");
  for (const std::string& l : lines) rt::write(0, "(13X,A)", {l});
  rt::writeRecord(0, "");
  rt::writeRecord(0, "");
}

void PRESENT() {
  // The same channel number that INICIA and INICIAL give to LURES, so the listing must be open
  // before this is called.
  constexpr int L = 2;
  const std::string rule(54, '-');
  std::vector<std::string> lines;
  lines.push_back(rule);
  for (std::string_view row : kDrawing) lines.push_back(framed(row, 54));
  lines.push_back(rule);
  for (std::string_view t : {
           "!                                                    ! ",
           "!Programa de ELEMENTOS FINITOS para resolver:        ! ",
           "!    * Problemas con no linealidad geometrica y      ! ",
           "!      constitutiva.                                 ! ",
           "!    * Problemas de fractura y localizacion de       ! ",
           "!      deformaciones inelasticas.                    ! ",
           "!    * Problemas de materiales compuestos mediante   ! ",
           "!      la teoria de mezclas.                         ! ",
           "!    * Problemas de anisotropia general mediante la  ! ",
           "!      teoria se mapeo de espacios.                  ! ",
           "!    * Resuelve problemas de: Tension plana.         ! ",
           "!                             Deformacion plana.     ! ",
           "!                             Axil Simetria.         ! ",
           "!                             Barras de Timoshenko,  ! ",
           "!                             Barras articuladas.    ! ",
           "!    * Utiliza Elementos   :  Planos  3,4,6,8 y 9 N, ! ",
           "!                             de Timosh. 2 y 3 N,    ! ",
           "!                             articul.   2 y 3 N.    ! ",
       })
    lines.emplace_back(t);
  lines.push_back(std::string(53, '-') + " ");
  rt::writeRecord(L, "");
  rt::writeRecord(L, "");
  for (const std::string& l : lines) rt::write(L, "(13X,A)", {l});
  rt::writeRecord(L, "");
  rt::writeRecord(L, "");
}

void INICIA(rt::Array<int>& RUNCON, std::array<std::string, 22>& FILES, const std::string& CPROB1) {
  // RUNCON is not sized here: the caller must pass it already allocated for the slots set below.
  RUNCON(runcon::INCR1) = 1;
  RUNCON(runcon::ISTRT2) = 1;
  RUNCON(runcon::ISTAG1) = 1;
  // IPASS starts at 0 here, while INICIAL sets it to 1.
  RUNCON(runcon::IPASS) = 0;
  RUNCON(runcon::NOUT1) = 0;
  RUNCON(runcon::NOUT2) = 0;
  RUNCON(runcon::LURES) = 2;
  RUNCON(runcon::LUAUX) = 8;

  CARTEL();

  // The data file is always base + ".dts", whatever extension the path has.
  formNames(FILES, CPROB1, true);
  // Has to follow formNames, which fills the listing slot copied here.
  FILES[files::CURVE_BASE] = FILES[files::LISTING];
  // Curve files are named after the listing up to the first "." of its own
  // name: a "." in a folder name is not a base.
  RUNCON(runcon::NBASE13) = RUNCON(runcon::NBASE) = firstDotBase(FILES[files::CURVE_BASE]);

  rt::open(1, std::string(rt::rtrim(FILES[files::DTS])));
  // Opened to append, so an existing listing keeps its text and this run's output follows it.
  rt::open(RUNCON(runcon::LURES), std::string(rt::rtrim(FILES[files::LISTING])),
           {rt::Status::Unknown, rt::Form::Formatted, rt::Position::Append});
  rt::open(3, std::string(rt::rtrim(FILES[files::MEMORY_LOG])),
           {rt::Status::Unknown, rt::Form::Formatted, rt::Position::Append});

  PRESENT();
  MAKINA("Write_time__CMD");
}

void INICIAL(int ITASK) {
  // These settings are put back on each call, whatever the task, so even a call that only closes
  // files resets them.
  ctl->INCR1 = ctl->ISTRT2 = ctl->ISTAG1 = ctl->IPASS = 1;
  ctl->NOUT1 = ctl->NOUT2 = 0;
  ctl->LURES = 2;
  ctl->LUAUX = 8;
  const rt::OpenSpec append{rt::Status::Unknown, rt::Form::Formatted, rt::Position::Append};
  switch (ITASK) {
    case 1:
      CARTEL();
      // Renews slots 1 to 12 from CPROB, so names changed since an earlier call are lost.
      formNames(ctl->FILES, ctl->CPROB, false);
      rt::open(1, std::string(rt::rtrim(ctl->FILES[files::DTS])));
      rt::open(ctl->LURES, std::string(rt::rtrim(ctl->FILES[files::LISTING])), append);
      PRESENT();
      MAKINA("Write_time_file");
      MAKINA("Write_time__CMD");
      break;
    case 2:
      rt::close(1);
      rt::close(2);
      rt::close(3);
      // The GiD files of the 3D, shell and micro-cell writers are held by
      // handles; closing writes their trailers.
      if (gid::initialized()) gid::closeAll();
      // Channels 16 and 13 are closed only under the flags that mark them as in use.
      if (ctl->IDINA == 1) rt::close(16);
      if (ctl->IELMF == 1) rt::close(13);
      break;
    case 3:
      // For other problem types, tasks 3 and 4 open and close nothing.
      if (isBeamType()) {
        openToRead(10, std::string(rt::rtrim(ctl->FILES[files::SEC])), "the section file");
        // Replace empties the file it opens. Going through the draft name keeps an earlier run's
        // section results whole until keepResultFiles is called.
        rt::open(11, resultFileDraft(std::string(rt::rtrim(ctl->FILES[files::MEC_SEC]))),
                 {rt::Status::Replace});
      }
      break;
    case 4:
      if (isBeamType()) {
        rt::close(10);
        rt::close(11);
        // Task 2 closes channel 16 under the same flag, so the dynamic data file is released by
        // whichever of the two tasks comes first.
        if (ctl->IDINA == 1) rt::close(16);
      }
      break;
    case 5:
      openToRead(16, std::string(rt::rtrim(ctl->FILES[files::DIN])), "the dynamic data file");
      break;
    default:
      break;
  }
}

std::string resultFileDraft(const std::string& file) {
  // Only a file there is to keep is written beside; a link or a device is
  // written through, as the user set it up.
  struct stat st {};
  // lstat does not follow a link, so a link to a regular file is still seen as a link and keeps
  // its own name. A file that does not exist fails the call and also keeps its name.
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return file;
  std::string draft = file + ".new";
  std::vector<std::string>& drafts = ctl->resultDrafts;
  // A file asked for twice is listed once; a second entry would make keepResultFiles rename a
  // draft that has already moved, and stop with an error.
  if (std::find(drafts.begin(), drafts.end(), draft) == drafts.end()) drafts.push_back(draft);
  return draft;
}

void keepResultFiles() {
  // Open files are renamed as they stand: what is still to come goes on
  // into the file under its own name.
  const std::vector<std::string> drafts = std::move(ctl->resultDrafts);
  // The list is emptied before the first rename, so a later call finds nothing to do until new
  // drafts are registered, and dropResultFileDrafts cannot delete what is handled here.
  ctl->resultDrafts.clear();
  for (const std::string& draft : drafts) {
    // Takes off the four characters of ".new" that resultFileDraft added; the two must change
    // together.
    const std::string file = draft.substr(0, draft.size() - 4);
    // On POSIX systems rename replaces an existing target in one step, so the earlier results stay
    // in place if it fails.
    if (std::rename(draft.c_str(), file.c_str()) != 0)
      rt::fileError(file, std::string("cannot replace it with this run's results: ") + std::strerror(errno));
  }
}

void dropResultFileDrafts() {
  const std::vector<std::string> drafts = std::move(ctl->resultDrafts);
  ctl->resultDrafts.clear();
  // The result is ignored on purpose: a draft that was registered but never created leaves nothing
  // to remove.
  for (const std::string& draft : drafts) std::remove(draft.c_str());
}

}  // namespace zelk
