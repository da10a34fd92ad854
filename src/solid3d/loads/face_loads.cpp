// Face-pressure records of a stage: each pressure becomes the consistent
// nodal forces of the loaded face, added to the element's reference load;
// and the older records of a load vector per face node.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/run/control.h"
#include "core/run/free_read.h"
#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/stop.h"
#include "solid3d/database/database3d.h"
#include "solid3d/loads/loads.h"

namespace zelk {

namespace {

// The loaded element of record `rec`, bounded.
int loadedElement(const std::string& rec) {
  const int ie = FreeRead(1, "element" + rec).integer();
  if (ie < 1 || ie > ctl->NELEM)
    rt::ioError(1, "element " + std::to_string(ie) + " outside 1.." + std::to_string(ctl->NELEM) + rec);
  return ie;
}

// The loaded element and the corner nodes of its face (as many as a face
// of the element's own kind has, not the model's); returns their count.
int readFaceCorners(const std::string& rec, int& ie, int* nodeface) {
  ie = loadedElement(rec);
  const int nnode = mdl.VARELEM(VE_NNODE, ie);
  const int ncorner = (nnode == 4 || nnode == 10) ? 3 : 4;
  FreeRead r(1, "face nodes" + rec);
  for (int k = 0; k < ncorner; ++k) r.need(nodeface[k]);
  return ncorner;
}

// With element ie in hand: the face whose corners are the input nodes
// NODEFACE, its local positions in face order into FACE and their
// coordinates into XYZ(3, n); returns n. A face the element does not have
// ends the run naming the record.
int loadedFace(int ie, const int* nodeface, int ncorner, const std::string& rec, int* face, double* xyz) {
  int corner[4] = {0, 0, 0, 0};
  for (int k = 0; k < ncorner; ++k) {
    const int N = nodeface[k];
    if (N >= 1 && N <= ctl->NPOIN) {
      const int n = mdl.LPNTN(N);
      for (int j = 1; j <= ctl->NNODE; ++j)
        if (std::abs(elm->LNODS(j)) == n) {
          corner[k] = j;
          break;
        }
    }
  }
  const int nface = faceLocalNodes(ctl->NNODE, corner, ncorner, face);
  if (nface == 0) {
    std::string list;
    for (int k = 0; k < ncorner; ++k) list.append(1, ' ').append(std::to_string(nodeface[k]));
    rt::ioError(1, "element " + std::to_string(ie) + " has no face with the nodes" + list + rec);
  }
  for (int k = 0; k < nface; ++k) {
    const int input = mdl.LPNINV(std::abs(elm->LNODS(face[k])));
    for (int m = 0; m < 3; ++m) xyz[3 * k + m] = mdl.COORD(m + 1, input);
  }
  return nface;
}

void addToReferenceLoad(int nface, const int* face, const double* force) {
  for (int k = 0; k < nface; ++k)
    for (int m = 1; m <= 3; ++m) elm->RLOAD(3 * (face[k] - 1) + m, 1) += force[3 * k + m - 1];
}

}  // namespace

void FACELOADONELEMENTS_EP() {
  rt::writeList(0, {"  + Start - Reading Load Data On Element Face"});
  const int NFL = FreeRead(1, "face-load count" + stageText()).integer();
  rt::writeRecord(2, "     TOTAL ELEMENT LOADED =" + rt::fmtI(NFL, 5));
  rt::writeRecord(2, "     LIST OF ELEMENT LOADED AND ITS VAL.");
  for (int f = 1; f <= NFL; ++f) {
    const std::string rec = " of loaded face " + std::to_string(f) + stageText();
    int ie = 0, nodeface[4] = {0, 0, 0, 0};
    const int ncorner = readFaceCorners(rec, ie, nodeface);
    const double P = FreeRead(1, "pressure" + rec).real();

    BASE5O_V3D(ie);
    int face[8];
    double xyz[24], force[24] = {};
    const int nface = loadedFace(ie, nodeface, ncorner, rec, face, xyz);
    faceLoadConsistent(nface, xyz, P, force);
    addToReferenceLoad(nface, face, force);
    BASE5I_V3D(ie);
  }
  rt::writeRecord(0, "+  + Successfully Read Load Data On Element Face");
}

void OLDFACELOADING(int& ISWITCH) {
  const int NFL = FreeRead(1, "face-load count" + stageText()).integer();
  if (NFL < 0 || NFL > 6 * std::max(ctl->NELEM, 0))
    rt::ioError(1, "face-load count " + std::to_string(NFL) + " outside 0..6*NELEM" + stageText());
  rt::writeRecord(2, " NO. DE LADOS CARGAD =" + rt::fmtI(NFL, 5));
  rt::writeRecord(2, " LISTA DE LADOS CARGADOS Y CARGAS APLIC");
  for (int f = 1; f <= NFL; ++f) {
    const std::string rec = " of loaded face " + std::to_string(f) + stageText();
    int ie = 0, nodeface[4] = {0, 0, 0, 0};
    const int ncorner = readFaceCorners(rec, ie, nodeface);
    // A load vector per corner; the middle of a quadratic side takes the
    // mean of its corners'.
    double corners[12] = {};
    for (int k = 0; k < ncorner; ++k) {
      FreeRead r(1, "load of face node " + std::to_string(nodeface[k]) + rec);
      for (int m = 0; m < 3; ++m) r.need(corners[3 * k + m]);
    }
    std::string echo = rt::fmtI(ie, 8);
    for (int k = 0; k < ncorner; ++k) echo += rt::fmtI(nodeface[k], 8);
    rt::writeRecord(2, echo);
    for (int k = 0; k < ncorner; ++k) {
      std::string l = rt::fmtI(nodeface[k], 16);
      for (int m = 0; m < 3; ++m) l += rt::fmtE(corners[3 * k + m], 14, 5);
      rt::writeRecord(2, l);
    }

    BASE5O_V3D(ie);
    int face[8];
    double xyz[24], traction[24] = {}, force[24] = {};
    const int nface = loadedFace(ie, nodeface, ncorner, rec, face, xyz);
    const int step = nface / ncorner;
    for (int k = 0; k < ncorner; ++k)
      for (int m = 0; m < 3; ++m) {
        traction[3 * step * k + m] = corners[3 * k + m];
        if (step == 2)
          traction[3 * (2 * k + 1) + m] = 0.5 * (corners[3 * k + m] + corners[3 * ((k + 1) % ncorner) + m]);
      }
    faceTractionConsistent(nface, xyz, traction, force);
    addToReferenceLoad(nface, face, force);
    BASE5I_V3D(ie);
    ++ISWITCH;
  }
}

}  // namespace zelk
