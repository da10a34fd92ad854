// Gauss points and weights of the 3D solids, chosen from the element's own
// entries of the element table.
#include <string>

#include "core/elements/work_columns.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "core/run/runend.h"
#include "runtime/text.h"
#include "solid3d/elements/kinematics.h"

namespace zelk {
namespace {

// Several constants are single-precision values widened to double.
constexpr double kTet1Weight = 0.1666666716337204;  // 1/6
// Three times this value plus kTet4B is 1 to single precision, so each of the four points has
// volume coordinates that add up to 1.
constexpr double kTet4A = 0.13819660246372223;      // 0.1381966
constexpr double kTet4B = 0.5854102373123169;       // 0.58541024
// Four of these add up to 1/6, the volume of the unit tetrahedron and the same total that
// kTet1Weight gives with one point.
constexpr double kTet4Weight = 0.0416666679084301;  // 1/24
constexpr double kG2 = 0.5773502691896258;          // 1/sqrt(3)
constexpr double kG3 = 0.7745966692414834;          // sqrt(0.6)
constexpr double kW3Edge = 0.5555555555555556;      // 5/9
constexpr double kW3Mid = 0.8888888888888888;       // 8/9

// The signs follow the corner order of the hexahedron's nodes, so Gauss point k lies in the same
// octant as node k. Reordering them would move each stored point value to another place.
constexpr double XSIGN[8] = {-1, 1, 1, -1, -1, 1, 1, -1};
constexpr double YSIGN[8] = {-1, -1, 1, 1, -1, -1, 1, 1};
constexpr double ZSIGN[8] = {-1, -1, -1, -1, 1, 1, 1, 1};

// The first twenty positions follow the node order of the 20-node hexahedron. Then come the centre
// of the lower face, the four side faces, the upper face and, last, the centre of the cube.
constexpr double XPOSIHEXA[27] = {-1, 1,  1, -1, -1, 1,  1, -1, 0, 1, 0,  -1, -1, 1,
                                  1,  -1, 0, 1,  0,  -1, 0, 0,  1, 0, -1, 0,  0};
constexpr double YPOSIHEXA[27] = {-1, -1, 1,  1, -1, -1, 1, 1,  -1, 0, 1, 0, -1, -1,
                                  1,  1,  -1, 0, 1,  0,  0, -1, 0,  1, 0, 0, 0};
constexpr double ZPOSIHEXA[27] = {-1, -1, -1, -1, 1, 1, 1,  1, -1, -1, -1, -1, 0, 0,
                                  0,  0,  1,  1,  1, 1, -1, 0, 0,  0,  0,  1,  0};

// Point 0 is nearest the node at the origin, since 1 - 3 * 0.1382 = 0.5854. Points 1 to 3 are
// nearest the nodes on the S, T and Z axes.
constexpr double XPOSITETRA[4] = {kTet4A, kTet4B, kTet4A, kTet4A};
constexpr double YPOSITETRA[4] = {kTet4A, kTet4A, kTet4B, kTet4A};
constexpr double ZPOSITETRA[4] = {kTet4A, kTet4A, kTet4A, kTet4B};

enum class Rule { None, Tet1, Tet4, Hex2, Hex3 };

// The bounds test comes before any read of the table. For example, 20 nodes with NGAUS 3 give
// Hex3, while 8 nodes with NGAUS 3 give None.
Rule ruleOf(int ielem) {
  if (!mdl.VARELEM.allocated() || ielem < 1 || ielem > mdl.VARELEM.extent(2)) return Rule::None;
  const int ntype = mdl.VARELEM(VE_NTYPE, ielem), nnode = mdl.VARELEM(VE_NNODE, ielem);
  const int ngaus = mdl.VARELEM(VE_NGAUS, ielem), ninte = mdl.VARELEM(VE_NINTE, ielem);
  if (ntype != 6 && ntype != 8) return Rule::None;
  Rule r = Rule::None;
  if (nnode == 4 || nnode == 10) {
    r = ngaus == 1 ? Rule::Tet1 : ngaus == 2 ? Rule::Tet4 : Rule::None;
  } else if (nnode == 8) {
    r = ngaus == 2 ? Rule::Hex2 : Rule::None;
  } else if (nnode == 20) {
    r = ngaus == 2 ? Rule::Hex2 : ngaus == 3 ? Rule::Hex3 : Rule::None;
  }
  return ninte == 1 ? r : Rule::None;
}

// None has zero points, so in POSIPI each IGAUS fails the range test and an unknown rule needs no
// test of its own.
int pointsOf(Rule r) {
  switch (r) {
    case Rule::Tet1:
      return 1;
    case Rule::Tet4:
      return 4;
    case Rule::Hex2:
      return 8;
    case Rule::Hex3:
      return 27;
    default:
      return 0;
  }
}

}  // namespace

void POSIPI(int IELEM, int IGAUS, double* POSGPT, double& WEIGT) {
  // Stored on every call, at every Gauss point of every pass: padded once,
  // copied into the text's own storage without a new allocation.
  static const std::string kUnknownRule = rt::fpad("  >Elemento no implementado aun", 64);
  ctl->STOP_TEXT = kUnknownRule;
  const Rule rule = ruleOf(IELEM);
  // A point the rule does not have is refused like an unknown rule.
  if (IGAUS < 1 || IGAUS > pointsOf(rule))
    RUNEND_V3D(static_cast<double>(IELEM), static_cast<double>(IGAUS), ctl->STOP_TEXT);
  // The range test above has already compared IGAUS with the same point count, so the returned
  // flag is not examined here.
  solidGaussPoint(rule == Rule::Tet1 || rule == Rule::Tet4, pointsOf(rule), IGAUS, POSGPT, WEIGT);
}

// On false, POSGPT and WEIGT are left as the caller passed them.
bool solidGaussPoint(bool tetra, int npoints, int IGAUS, double* POSGPT, double& WEIGT) {
  const int k = IGAUS - 1;
  if (k < 0 || k >= npoints) return false;
  // A count that belongs to the other shape becomes 0 and reaches the default branch, for example
  // a tetrahedron asked for 8 points.
  const int rule =
      tetra ? (npoints == 1 || npoints == 4 ? npoints : 0) : (npoints == 8 || npoints == 27 ? npoints : 0);
  switch (rule) {
    case 1:
      POSGPT[0] = POSGPT[1] = POSGPT[2] = 0.25;
      WEIGT = kTet1Weight;
      break;
    case 4:
      POSGPT[0] = XPOSITETRA[k];
      POSGPT[1] = YPOSITETRA[k];
      POSGPT[2] = ZPOSITETRA[k];
      WEIGT = kTet4Weight;
      break;
    case 8:
      POSGPT[0] = kG2 * XSIGN[k];
      POSGPT[1] = kG2 * YSIGN[k];
      POSGPT[2] = kG2 * ZSIGN[k];
      WEIGT = 1.0;
      break;
    case 27: {
      // A zero position marks the middle point of that direction, which has the larger weight. A
      // corner point gets (5/9)^3 = 0.1715 and the centre (8/9)^3 = 0.7023; the 27 weights add up
      // to 8, the volume of the cube.
      const double ws = XPOSIHEXA[k] == 0.0 ? kW3Mid : kW3Edge;
      const double wt = YPOSIHEXA[k] == 0.0 ? kW3Mid : kW3Edge;
      const double wz = ZPOSIHEXA[k] == 0.0 ? kW3Mid : kW3Edge;
      POSGPT[0] = kG3 * XPOSIHEXA[k];
      POSGPT[1] = kG3 * YPOSIHEXA[k];
      POSGPT[2] = kG3 * ZPOSIHEXA[k];
      WEIGT = (ws * wt) * wz;
      break;
    }
    default:
      return false;
  }
  return true;
}

}  // namespace zelk
