// The model arrays shared by the 2D, 3D and beam programs, allocated with
// each program's own shapes through module MEMORY. One instance: `mdl`.
#pragma once

#include <string>

#include <string>
#include <vector>

#include "runtime/array.h"

namespace zelk {

struct ModelArrays {
  rt::Array<double> COORD;  // 3D: 3 x (NPOIN + 1)

  // --- 3D elements: element table and work arrays of the current element ---
  rt::Array<int> VARELEM;    // 7 x NELEM: composite, release, NTYPE, NFASE, NNODE, NGAUS, NINTE
  rt::Array<int> ACTIV;      // per element group: 1 active in the current stage
  rt::Array<int> IFLIB;      // per equation: 1 = left out by elements with the release flag
  rt::Array<double> SHAPEN;  // NNODM
  rt::Array<double> DERIV;   // 3 x NNODM, local derivatives
  rt::Array<double> CARTD;   // 3 x NNODM, Cartesian derivatives
  rt::Array<double> ELCOD;   // 3 x NNODM, nodal coordinates
  rt::Array<int> LNODS;      // NNODM, node numbers in local order
  rt::Array<double> POSGP, WEIGP;  // one-dimensional rule of the current element

  // --- 3D materials: one row per simple material (1..NMATS) ---
  std::vector<std::string> MATNAME;  // 30 characters each, index 0 unused
  rt::Array<int> NCRIT, NCRIP, NTINT, NFLUG, NHARD, NMATX;
  rt::Array<double> PROPS;  // NMATS x 100
  rt::Array<double> XTEMPE, YDATAE, XTEMPV, YDATAV, XTEMPS, YDATAS;  // 20 x NMATS
  rt::Array<double> XEPS, YSIG;  // NMATS x points, widened by the curve reader
  rt::Array<double> ELDAM;       // per element, only with the element file

  // --- materials and composites, read by the shared helpers ---
  rt::Array<double> PROPS;        // NMATS x 100
  rt::Array<int> NTINT;           // NMATS: model code of each simple material
  rt::Array<int> NUCOM;           // NMATC: components of each composite
  rt::Array<int> NULAY;           // NMATC: layers of each composite
  rt::Array<int> NUCOMF;          // NMATC x MLAYR: components of each layer (may be unallocated)
  rt::Array<double> PVLAY;        // NMATC x MLAYR: volume fraction of each layer
  rt::Array<int> LCPRO;           // NMATC x MLAYR x (NMATS + 2): material of each component
  rt::Array<double> PARTV;        // NMATC x MLAYR x NMATS: volume fraction of each component
  rt::Array<std::string> TYLAY;   // NMATC x MLAYR: layer kind "P", "SP" or "NT" (64 characters)

  void reset() { *this = ModelArrays{}; }
};

inline ModelArrays mdl;

}  // namespace zelk
