// The model arrays shared by the 2D, 3D and beam programs, allocated with
// each program's own shapes through module MEMORY. One instance: `mdl`.
#pragma once

#include <string>
#include <vector>

#include "runtime/array.h"

namespace zelk {

// Work arrays of the element in hand: each thread of a parallel element loop
// has its own copy (`elm` points at it).
// Rows of an element's VARELEM column: the integers of its element card.
enum VarElemRow : int { VE_COMPOSITE = 1, VE_RELEASE, VE_NTYPE, VE_NFASE, VE_NNODE, VE_NGAUS, VE_NINTE };

struct ElementArrays {
  rt::Array<double> SHAPEN;                        // NNODM
  rt::Array<double> DERIV;                         // 3 x NNODM, local derivatives
  rt::Array<double> CARTD;                         // 3 x NNODM, Cartesian derivatives
  rt::Array<double> ELCOD;                         // 3 x NNODM, nodal coordinates
  rt::Array<int> LNODS;                            // NNODM, node numbers in local order
  rt::Array<double> POSGP, WEIGP;                  // one-dimensional rule of the current element
  rt::Array<double> EAEULER;                       // 3: Euler angles of the current element
  rt::Array<double> ESTIF, EMASA, EDAMP;           // MEVAB x MEVAB
  rt::Array<double> TLOAD, TLOADM;                 // MEVAB
  rt::Array<double> ELOAD;                         // MEVAB x 2 (3 columns kept for the coupled problem)
  rt::Array<double> ELOADM, RLOAD, RLOADM, EDISP;  // MEVAB x 3
  rt::Array<double> ANGUI;                         // NNODM
  void reset() { *this = ElementArrays{}; }
};

inline ElementArrays mainElementArrays;
inline thread_local ElementArrays* elm = &mainElementArrays;

struct ModelArrays {
  rt::Array<double> COORD;  // 3D: 3 x (NPOIN + 1)

  // --- 3D elements: element table and work arrays of the current element ---
  rt::Array<int> VARELEM;  // 7 x NELEM, rows VarElemRow
  rt::Array<int> ACTIV;    // per element group: 1 active in the current stage
  rt::Array<int> IFLIB;    // per equation: 1 = left out by elements with the release flag

  // --- 3D materials: one row per simple material (1..NMATS) ---
  std::vector<std::string> MATNAME;                                  // 30 characters each, index 0 unused
  rt::Array<int> NCRIT, NCRIP, NFLUG, NHARD, NMATX;                  // with NTINT and PROPS below
  rt::Array<double> XTEMPE, YDATAE, XTEMPV, YDATAV, XTEMPS, YDATAS;  // 20 x NMATS
  rt::Array<double> XEPS, YSIG;  // NMATS x points, widened by the curve reader
  rt::Array<double> ELDAM;       // per element, only with the element file

  // --- materials and composites, read by the shared helpers ---
  rt::Array<double> PROPS;       // NMATS x 100
  rt::Array<int> NTINT;          // NMATS: model code of each simple material
  rt::Array<int> NUCOM;          // NMATC: components of each composite
  rt::Array<int> NULAY;          // NMATC: layers of each composite
  rt::Array<int> NUCOMF;         // NMATC x MLAYR: components of each layer (may be unallocated)
  rt::Array<double> PVLAY;       // NMATC x MLAYR: volume fraction of each layer
  rt::Array<int> LCPRO;          // NMATC x MLAYR x (NMATS + 2): material of each component
  rt::Array<double> PARTV;       // NMATC x MLAYR x NMATS: volume fraction of each component
  rt::Array<std::string> TYLAY;  // NMATC x MLAYR: layer kind "P", "SP" or "NT" (64 characters)

  // --- 3D model input: tables, element work arrays, DOF vectors, curves ---
  rt::Array<double> FRACLONG;    // NELEM: characteristic length
  rt::Array<int> ELECOM;         // NMATC x NELEM: elements of each composite, in reading order
  rt::Array<int> ELECOMT;        // NMATC: element count of each composite
  rt::Array<int> LPNTN, LPNINV;  // NPOIN: internal number of an input node, and the inverse
  rt::Array<double> MAEULER;     // 3 x NMATS
  rt::Array<int> FLAGANI;        // 2 x NMATS
  rt::Array<int> FER;            // NMATC: records per Gauss point
  rt::Array<double> DENSV;       // NMATC
  rt::Array<int> LOCMA;          // NMATC x MLAYR x (NMATS + 2): component record number
  rt::Array<double> LAEULER;     // NMATC x MLAYR x 3
  rt::Array<int> SPDFLAG;        // NMATC x MLAYR x MSTRE
  rt::Array<double> NTDATA;      // 3 x MLAYR x NMATC
  rt::Array<int> NOUTP;          // 4: output codes of the increment card
  rt::Array<int> IFFIX, IFFIXT;  // NEQNS x 2
  rt::Array<double> FIXEM, FIXED, FIXWO, ASDIS;           // NEQNS
  rt::Array<int> IPERM, FIXEMT;                           // NEQNS
  rt::Array<double> TDISPT, DDISP, TDISP, TDISPM, DISPM;  // NEQNS x 3
  rt::Array<double> STIFFG;                               // NEQNS x MBANDA
  rt::Array<double> ELOADG;                               // NEQNS
  rt::Array<int> NOFIX;                                   // NFIXN: restrained nodes, working copy
  rt::Array<std::string> CURVA;                           // (NCURV + 1) x 3, 64 characters
  rt::Array<int> KDATS;                                   // NCURV x 12
  rt::Array<int> DATAMICRO;                               // NCURV x 8

  // --- 3D load-stage input: stage boundary conditions ---
  rt::Array<int> NOFIXM;             // NFIXN: restrained input nodes, in input order
  rt::Array<int> NOFIXT;             // prescribed-temperature input nodes
  rt::Array<double> NOINT;           // NNOINT: free-code input nodes (as reals)
  rt::Array<int> IFFIXM;             // NEQNS x 2: restraint flags, previous-stage copy
  rt::Array<double> FIXEMM;          // NEQNS: prescribed values of the stage
  rt::Array<double> TREACM, TREACT;  // NFIXN x MDOFN: accumulated reactions (row = place in NOFIXM)
  rt::Array<int> ICONVE;             // NCONVE x 5: element and nodes of each convection face
  rt::Array<double> RLOAD3;          // MEVAB x NELEM: each element's load applied once (first increment)
  // --- 3D load-stage input: dynamic tables (5000 rows) and cyclic programme ---
  rt::Array<double> TC, FAU;                // accelerogram times, resampling work
  rt::Array<double> ACC, ACL;               // 5000 x 2: accelerogram and its copy for the inertial loads
  rt::Array<double> FLEC;                   // 5000 x 3: mechanical factor, thermal factor, output flag
  rt::Array<double> FACTD, FACTDM, FACTDT;  // per-step factor increments
  rt::Array<double> ICMAX, ICMIN, LPERIOD, RCARGA;  // per cyclic segment
  rt::Array<int> NC;                                // cycles of each segment
  rt::Array<double> NORMA_FAT;                      // fatigue norm per increment
  rt::Array<double> NPM;                            // 500 x 2: arc-length point pairs
  // --- mixed element (type 8) pressure arrays ---
  rt::Array<double> PV, KPP, FP, PVSUAV;  // NELEM
  rt::Array<double> KUP;                  // NNODM*MDOFN x NELEM
  rt::Array<double> PVNOD;                // NEQNS/3 x 3

  void reset() {
    *this = ModelArrays{};
    elm->reset();
  }
};

inline ModelArrays mdl;

}  // namespace zelk
