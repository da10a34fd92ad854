// Local axes of beam elements: the triad of every axis point, with the local
// y axis horizontal (case 1) or, for vertical members, in the plane of the
// axis and global X (case 2).
#pragma once

#include <vector>

#include "beam/kinematics/rotation_algebra.h"

namespace zelk {

// c = a x b, component by component.
void LOCPCRU(double a1, double a2, double a3, double b1, double b2, double b3, double& c1, double& c2,
             double& c3);
// u = v / |v|.
void LOCNORM(const Vec3& v, Vec3& u);
// Triad L (columns x, y, z) of the axis tangent t, tilt beta, case 1 or 2.
// A degenerate axis ends the run with the element number ielem and the case.
void LOCAMVI(const Vec3& t, const Vec3& r, double beta, int icase, Mat3& L, int ielem);
// Orientation case of an element from its node coordinates xyz[a] (a = 0 ..
// nnode-1): 2 (vertical) when the plan distances between consecutive nodes
// all fall below 1e-7, else 1. Signed differences, so a member crossing the
// axis plane is not mistaken for a vertical one.
int orientationCase(const std::vector<Vec3>& xyz);
// Triads of every element and axis point into the three copies of LOCGLOB,
// echoed to the listing.
void LOCVERT(int ITASK);

}  // namespace zelk
