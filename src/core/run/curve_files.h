// History-curve files of the 3D, plane and beam programs: written afresh by
// a fresh run, continued by a resumed one.
#pragma once

#include <string>
#include <vector>

namespace zelk {

struct CurveFileState {
  std::vector<char> started;  // by channel: this run has written to it or resumed it
  void reset() { *this = CurveFileState{}; }
};
inline CurveFileState curveFiles;

// Opens curve file `name` on `unit` to add to it. The run's first open of a
// channel starts the file anew, so that a second run in the same folder does
// not add its history after the first one's.
void openCurveFile(int unit, const std::string& name);
// The restart has cut the file on `unit` back to its save: the resumed run
// goes on from there.
void resumeCurveFile(int unit);
bool curveFileStarted(int unit);

}  // namespace zelk
