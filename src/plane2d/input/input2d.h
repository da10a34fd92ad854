// Model input of the plane program: the model reader and its blocks, the
// model arrays and the per-DOF, load and step tables, the element types
// with their Gauss rules and the node DOF counts.
#pragma once

namespace zelk {

// The whole model block from channel 1 (elements, composites, coordinates,
// materials, curves), with its echo unless the run is a restart.
void INPUV2D();
// Model arrays, zeroed.
void ALOKA_V2D();
// ITASK 1: per-DOF tables; 2: STIFFG and ELOADG of the load case.
void ALOKA2_V2D(int ITASK);
// Load and time tables of 5000 rows and IPRTYP.
void ALLOCAUNO_V2D();

// Counts of the current element type, Gauss rule of NPG points.
void TYPEV2D();
void INTEV2D(int NPG);
// DOF count of internal node IPOIN into c2d.NDFNOD.
void NGLIB1_V2D(int IPOIN);

// Blocks of the model reader.
void compositeBlock2D();
void materialBlock2D();
void MATECHO_V2D(int m);  // echo of material card m
void INPCU_V2D();

// True when the restart option starts with "START2".
bool restart2D();

}  // namespace zelk
