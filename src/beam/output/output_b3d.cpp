// Results of the beam program: the listing blocks, the energy balance, the
// global damage lines and the GiD mesh and results written as text.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "beam/driver/driver_b3d.h"
#include "beam/driver/driver_state_b3d.h"
#include "beam/driver/point_table_b3d.h"
#include "beam/dynamics/dynamics_b3d.h"
#include "beam/kinematics/beam_element.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "core/analysis/balance_reference.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "runtime/stop.h"

namespace zelk {

namespace {

// Chooses in OUTPUT_B3D whether the headings and the integration point records are printed. The
// nodal rows are written for every type, so another NTYPE gives the same numbers without column
// titles.
bool beamType(int t) { return t == 1 || t == 2 || t == 30; }

// Equations of input node i: first and count.
void nodeEquations(int i, int& first, int& count) {
  // LPNTN turns the input node number into the number this call expects. The call has to come
  // before the two reads below, which take the node's own values from the shared control block.
  BASE6O_B3D(mdl.LPNTN(i));
  count = ctl->NDOFNP;
  // LASTEQ is the node's last equation, so the first lies count - 1 before it: with 6 equations
  // ending at 18 the node starts at 13.
  first = ctl->LASTEQ - count + 1;
}

// The column of TDISP selects the quantity: 1 holds displacements, 2 velocities, 3 accelerations.
// The format has room for six values after the label.
void nodeLine(int label, int first, int count, int column) {
  std::vector<rt::Item> items{label};
  for (int k = 0; k < count; ++k) items.emplace_back(mdl.TDISP(first + k, column));
  rt::write(2, "(I6,6E14.6)", items);
}

// The assembled element loads TLOAD and internal forces (ELOAD column 2).
void loadsAndForces(rt::Array<double>& loads, rt::Array<double>& forces) {
  // Both sums are built up element by element, so whatever the arrays held before must be cleared
  // first.
  loads.fill(0.0);
  forces.fill(0.0);
  // Storage runs column by column, so stepping over one column length lands on the first entry of
  // column 2. The pointer is taken once for the whole loop and relies on ELOAD staying where it
  // is.
  const double* eload2 = elm->ELOAD.data() + elm->ELOAD.extent(1);
  forEachBeamElement([&](const BeamElement& el) {
    addAtElementDofs(el, loads, elm->TLOAD.data());
    addAtElementDofs(el, forces, eload2);
  });
}

}  // namespace

void OUTPUT_B3D(int ITASK) {
  ControlVars& c = *ctl;
  // With DYN11 set, an increment whose third FLEC entry is zero prints nothing at all, curves
  // included. The allocation and range tests stand first because FLEC may be indexed only after
  // them; an increment outside the table is printed as usual.
  if (cb3->DYN11 != 0.0 && mdl.FLEC.allocated() && c.IINCS >= 1 && c.IINCS <= mdl.FLEC.extent(1) &&
      mdl.FLEC(c.IINCS, 3) == 0.0)
    return;
  int level = mdl.NOUTP(2);
  // NOUTP(1) governs when the first iteration ends with ICONV nonzero or no iteration has been
  // made; otherwise NOUTP(2) does. Levels add up: above 0 gives nodal values, 2 adds reactions, 3
  // adds stresses and strains.
  if ((c.IITER == 1 && c.ICONV != 0) || c.IITER < 1) level = mdl.NOUTP(1);
  rt::write(2, "(/,11X,'RESULTADOS EN LA SALIDA =',F10.5,/,11X,'=========================',/)", {c.FACTA});
  if (level > 0) {
    const bool bt = beamType(c.NTYPE);
    rt::write(2, "(10X,'DISPLACEMENTS',/,10X,13('-'),/)");
    if (bt)
      rt::write(
          2, "(/,4X,'NODO',4X,'X-DESP.',5X,'Y-DESP.',5X,'Z-DESP.',5X,'MX-GIR.',5X,'MY-GIR.',5X,'MZ-GIR.',/)");
    for (int i = 1; i <= c.NPOIN; ++i) {
      int first, count;
      nodeEquations(i, first, count);
      nodeLine(i, first, count, 1);
    }
    if (c.IDINA != 0) {
      rt::write(2, "(/,10X,'VELOCIDAD Y ACELERACION',/,10X,23('-'),/)");
      for (int col : {2, 3}) {
        if (bt)
          rt::write(2, col == 2 ? "(/,4X,'NODO',4X,'X-VELO',8X,'Y-VELO',8X,'Z-VELO',/)"
                                : "(/,4X,'NODO',4X,'X-ACEL',8X,'Y-ACEL',8X,'Z-ACEL',/)");
        for (int i = 1; i <= c.NPOIN; ++i) {
          int first, count;
          nodeEquations(i, first, count);
          std::vector<rt::Item> items{i};
          // The last three equations of the node, the rotations, are left out: a node with 6
          // equations prints 3 values, matching the three columns of the format.
          for (int k = 0; k < count - 3; ++k) items.emplace_back(mdl.TDISP(first + k, col));
          rt::write(2, "(I7,5X,3E14.6)", items);
        }
      }
    }
    if (level >= 2) {
      rt::write(2, "(/,30X,'REACTIONS',/,30X,9('-'),/)");
      if (bt)
        rt::write(
            2, "(/,6X,'NODO',5X,'X-REAC',5X,'Y-REAC',5X,'Z-REAC',5X,'MX-REAC',5X,'MY-REAC',5X,'MZ-REAC',/)");
      for (int k = 1; k <= c.NFIXN; ++k) {
        // NOFIX can carry a sign, and only its magnitude is the node number. The reactions
        // themselves are stored by position k in the list of fixed nodes, not by node number.
        const int in = std::abs(mdl.NOFIX(k));
        int first, count;
        nodeEquations(in, first, count);
        std::vector<rt::Item> items{in};
        for (int l = 1; l <= count && l <= c.MDOFN; ++l) items.emplace_back(mdl.TREACM(k, l));
        rt::write(2, "(I6,6E14.6)", items);
      }
    }
    if (level >= 3) {
      rt::write(2, "(/,20X,'CODE3 :')");
      // One printed group: its heading, its element line and the place in VB1 after which its
      // components start. A further group needs only another entry in the table below.
      struct Block {
        const char* title;
        const char* line;
        int offset;
      };
      const Block blocks[] = {
          {"(/,30X,'GENERALIZED "
           "STRESSES',/,30X,20('-'),/,4X,'G.P.',6X,'N',8X,'M-YY',8X,'M-ZZ',8X,'T',8X,'V-Y',8X,"
           "'V-Z',/)",
           "(/,5X,'------> ELEMENT NO. =',I5,/)", b3d::kSTRSG},
          {"(/,30X,'GENERALIZED "
           "STRAINS',/,30X,19('-'),/,4X,'G.P.',6X,'E-xx',8X,'G-yy',8X,'G-zz',8X,'T-xx',8X,"
           "'E-xy',8X,'E-xz',/)",
           "('0',5X,'------> ELEMENT NO. =',I5,/)", b3d::kSTRAT},
          {"(80('.'),/,'0',1X,'G.P.',6X,'XX-STRAIP',5X,'YY-STRAIP',5X,'XY-STRAIP',5X,'ZZ-STRAIP',6X,'MAX "
           "P.S.',6X,"
           "'MIN P.S.',3X,'ANGLE',8X,'DEFvolP.')",
           "(/,5X,'------> ELEMENT NO. =',I5)", b3d::kSTRAP},
      };
      for (const Block& b : blocks) {
        if (beamType(c.NTYPE)) rt::write(2, b.title);
        for (int ie = 1; ie <= c.NELEM; ++ie) {
          // Positions the shared arrays on element ie, which the read of MATNO below depends on.
          BASE5O_B3D(ie);
          rt::write(2, b.line, {ie});
          if (!beamType(c.NTYPE)) continue;
          // The component records of the element's composite (the beam
          // analysis leaves them as the initialisation made them).
          const int mat = wb3->MATNO(1);
          // Stays 0 unless component output is asked for and the material has an entry in NUCOM.
          // The loop below starts at k = 0, so one line per point is always written; with NUCOM 3
          // and NMATS 2 the cap gives ncomp = 2 and three lines.
          int ncomp = 0;
          if (mdl.NOUTP(3) != 0 && mat >= 1 && mdl.NUCOM.allocated() && mat <= mdl.NUCOM.extent(1))
            ncomp = std::min(mdl.NUCOM(mat), c.NMATS);
          for (int g = 1; g <= c.NGAUS; ++g)
            for (int k = 0; k <= ncomp; ++k) {
              // Must precede the reads of VB1, since it selects the record of this element, point
              // and component.
              BASE1_B3D(ie, g, k, ITASK, 2);
              std::vector<rt::Item> items{g, ncomp, k};
              for (int w = 1; w <= c.NSTR1; ++w) items.emplace_back(wb3->VB1(b.offset + w));
              rt::write(2, "(I5,1X,I2,1X,I2,2X,12E14.6)", items);
            }
        }
      }
    }
  }
  // Outside the level test, so curves are written even when the listing level is 0.
  if (c.NCURV > 0) {
    OUTCU_B3D();
    OUTCUPC_B3D();
  }
}

// Forms the powers of the current step from velocities and accelerations, then integrates the
// external and dissipated ones in time. EINT and EDIS accumulate over calls, so this should run
// once per step.
void MENERG_B3D() {
  ControlVars& c = *ctl;
  DriverB3D& E = db3;
  // The powers of the previous call are the left ends of the time integrals below and must be
  // saved before they are zeroed.
  const double pextOld = E.PEXT, pdisOld = E.PDIS;
  E.PDEF = E.PKIN = E.PEXT = E.PDIS = 0.0;
  // STFOR and TOFOR serve as work space here: their former contents are overwritten with loads and
  // internal forces.
  rt::Array<double>& S = mb3.STFOR;
  rt::Array<double>& T = mb3.TOFOR;
  loadsAndForces(S, T);

  for (int g = 1; g <= c.NEQNS; ++g) {
    E.PDEF += T(g) * mdl.TDISP(g, 2);
    E.PEXT += S(g) * mdl.TDISP(g, 2);
  }
  // Trapezoidal rule: with DTIME 0.1 and the external power going from 2 to 4, EINT grows by 0.05
  // * 6 = 0.3.
  E.EINT += 0.5 * c.DTIME * (E.PEXT + pextOld);
  if (c.IDINA == 1 && c.LARGE == 0) {
    for (int ie = 1; ie <= c.NELEM; ++ie) {
      // Mass and damping of the element formed afresh: its own tangent,
      // section viscosity and Rayleigh terms, the damping counted once.
      BeamElement el;
      fetchBeamElement(ie, el);
      BeamElemMat K, C, M;
      beamStaticTangent(el, K, &C);
      MASMATB3D(el, M);
      for (int j = 1; j <= el.nevab; ++j)
        for (int k = 1; k <= el.nevab; ++k) {
          const int gj = el.dof(j), gk = el.dof(k);
          // A dof number of zero or less has no equation, so it must not be used to index TDISP.
          if (gj <= 0 || gk <= 0) continue;
          const double damp = C(j, k) + c.RAYLM * M(j, k) + c.RAYLK * K(j, k);
          // Velocity times mass times acceleration, the rate of change of the kinetic energy; the
          // next line pairs velocity with velocity for the damping.
          E.PKIN += M(j, k) * mdl.TDISP(gk, 3) * mdl.TDISP(gj, 2);
          E.PDIS += damp * mdl.TDISP(gk, 2) * mdl.TDISP(gj, 2);
        }
    }
  }
  if (c.IDINA == 1 && c.LARGE == 1)
    forEachBeamElement([&](const BeamElement& el) { E.PKIN += kineticPowerL(el); });
  E.EDIS += 0.5 * c.DTIME * (E.PDIS + pdisOld);
  if (c.NTYPE < 40)
    rt::write(
        2,
        "(72('-'),/,' Pot. deformativa           :',2X,E14.6,/,' Pot. cinetica              :',2X,E14.6,/,"
        "' Pot. disipada              :',2X,E14.6,/,' Pot. (def.)+(cin.)+(disip.):',2X,E14.6,/,"
        "' Pot. introducida           :',2X,E14.6,/,' Energ. introducida         :',2X,E14.6,/,"
        "' Energ. disipada            :',2X,E14.6,/,72('-'))",
        {E.PDEF, E.PKIN, E.PDIS, E.PDEF + E.PKIN + E.PDIS, E.PEXT, E.EINT, E.EDIS});
}

void DAMAGE_B3D() {
  ControlVars& c = *ctl;
  // The arguments go in the opposite order to MENERG_B3D: here T receives the loads and S the
  // internal forces.
  rt::Array<double>& S = mb3.STFOR;
  rt::Array<double>& T = mb3.TOFOR;
  // Internal forces against the loads, as the convergence test pairs them.
  loadsAndForces(T, S);

  double a = 0.0, b = 0.0;
  for (int g = 1; g <= c.NEQNS; ++g) {
    a += S(g) * S(g);
    b += T(g) * T(g);
  }
  // In the static case the index is the share of the load norm not matched by internal forces:
  // norms 3 and 4 give 1 - 3/4 = 0.25. Zero loads give 0 instead of a division by zero. The
  // dynamic case compares the force norm with the carried reference instead.
  db3.DAMFOR = c.IDINA == 1 ? forceDamage(std::sqrt(a), mb3.carried, mb3.carriedResolution)
                            : (b > 0.0 ? 1.0 - std::sqrt(a) / std::sqrt(b) : 0.0);
  if (c.NTYPE < 40)
    rt::write(2,
              "('********  DANO GLOBAL -medida energetica--: ',E15.6,/,'********  DANO GLOBAL -medida en "
              "fuerza-- : ',"
              "E15.6)",
              {db3.DAMGLO, db3.DAMFOR});
}

}  // namespace zelk
