// The listing of a plane or beam material card: captioned property lines
// under the names of the model codes. Each program names the codes from its
// own tables (the beam pads them to the table width, the plane shows
// "UNDEFINED" for a code without a name) and the beam lists a few rows of
// its three-dimensional anisotropy that the plane has not.
#pragma once

#include <string>

namespace zelk {

struct MaterialListingStyle {
  std::string (*yield)(int);        // NCRIT and NCRIP
  std::string (*integration)(int);  // NTINT as stored (from 0)
  std::string (*flow)(int);         // NFLUG, and slots 21-22 plus one
  std::string (*hardening)(int);    // NHARD
  std::string (*matrix)(int);       // NMATX
  std::string (*curve)(int);        // curve type of a hardening; 4 is the straight line
  bool volumeFraction;              // slot 35 after the damage model
  bool threeAxes;                   // angles of slots 44, 72 and 73 with their axes, else slot 44 alone
  bool sixDirections;               // compression relations of slots 70-71 after 45-48
};

void listMaterialCard(int m, const MaterialListingStyle& style);

}  // namespace zelk
