// The results listing of a 3D increment: load factor, displacements,
// velocities and accelerations, reactions, and per Gauss point the stress,
// total-strain and plastic-strain vectors with their principal values.
#include <algorithm>
#include <string>

#include "core/run/control.h"
#include "core/run/model_arrays.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "solid3d/database/database3d.h"
#include "solid3d/output/output3d.h"

namespace zelk {

namespace {

// Writes one increment's results as text records to the channel ctl->LURES. Unless the increment
// is skipped at the start, OUTPUT_V3D picks a print level and stops early by it: the load factor
// comes at any level, nodal tables from 1, reactions from 2 and the Gauss-point blocks of
// elementBlock from 3. Values are read from shared state, so the BASE calls that select a node,
// element or point must come before the reads that depend on them.
std::string E14(double v) { return rt::fmtE(v, 14, 6); }

bool solid(int ntype) { return ntype == 6 || ntype == 8; }

enum class Block { Stress, Strain, Plastic };

void elementBlock(Block b, int ITASK) {
  const int lu = ctl->LURES;
  const bool layers = mdl.NOUTP(3) == 1;
  if (solid(ctl->NTYPE)) {
    if (b == Block::Stress) {
      rt::writeRecord(lu,
                      " G.P.     XX-STRESS     YY-STRESS     XY-STRESS     ZZ-STRESS     XZ-STRESS"
                      "     YZ-STRESS       P.S. 1        P.S. 2        P.S. 3        E.P.S.");
    } else {
      rt::writeRecord(lu, std::string(80, '.'));
      rt::writeRecord(lu, b == Block::Strain
                              ? "0 G.P.         XX-STRAIN     YY-STRAIN     XY-STRAIN     ZZ-STRAIN"
                                "     XZ-STRAIN     YZ-STRAIN       P.S. 1        P.S. 2        P.S. 3"
                                "        DEFvol."
                              : "0 G.P.      XX-STRAIP     YY-STRAIP     XY-STRAIP     ZZ-STRAIP"
                                "     XZ-STRAIP     YZ-STRAIP       P.S. 1        P.S. 2        P.S. 3"
                                "        DEFvolP.");
    }
  }
  // PRINSI_V3D also writes D[3], so D needs four entries although three are printed.
  double v[6], D[4];
  std::string row;
  for (int e = 1; e <= ctl->NELEM; ++e) {
    // CAUCHY_V3D and ALMANS_V3D take the node list of the current element from elm, so e is
    // selected before its points are visited.
    BASE5O_V3D(e);
    const int c = mdl.VARELEM(VE_COMPOSITE, e);
    const int nl = layers ? mdl.NULAY(c) : 1;
    rt::writeRecord(
        lu, (b == Block::Stress ? "---> ELEMENT NO. =" : "0     ------> ELEMENT NO. =") + rt::fmtI(e, 5));
    const int ng = gaussPointCount(ctl->NNODE, ctl->NGAUS);
    const int nstr = std::min(ctl->NSTR1, 6);
    for (int g = 1; g <= ng; ++g) {
      for (int l = 1; l <= nl; ++l) {
        // Layer 1 has one extra row, listed first with ilayc 0 as in an unlayered listing. With
        // NUCOMF 2 and 3 in two layers, a point gets 3 + 3 = 6 rows.
        const int rows = !layers ? 1 : (l == 1 ? mdl.NUCOMF(c, 1) + 1 : mdl.NUCOMF(c, l));
        for (int r = 1; r <= rows; ++r) {
          int ilayc = 0;
          if (layers) ilayc = l == 1 ? (r == 1 ? 0 : mdl.LOCMA(c, 1, r - 1)) : mdl.LOCMA(c, l, r);
          BASE1_V3D(e, g, ilayc, ITASK, 2);
          // Offsets count from zero and VB1_V3D from one: an offset of 6 puts the components at 7
          // to 12.
          const int off = b == Block::Stress   ? 0
                          : b == Block::Strain ? ctl->NPOS1[pos1::STRAIN]
                                               : ctl->NPOS1[pos1::PLASTIC_STRAIN];
          // Components beyond nstr are zeroed because the conversions and PRINSI_V3D work on the
          // full vector.
          for (int i = 0; i < 6; ++i) v[i] = i < nstr ? vb3d->VB1_V3D(off + 1 + i) : 0.0;
          double last = 0.0;
          const bool convert = ctl->LARGE != 0 && ctl->KLAR2 == 2 && ctl->NTYPE < 11;
          if (b == Block::Stress) {
            if (convert) CAUCHY_V3D(v, e, g, 1);
            last = vb3d->VB1_V3D(ctl->NPOS1[pos1::EPS] + 1);
          } else {
            // Volume change: the normal strains (xx, yy, zz) alone, before conversion.
            for (int i : {0, 1, 3})
              if (i < nstr) last += v[i];
            // Converts in place, so the components and principal values printed are Almansi's,
            // while the last column still belongs to the stored strain. Plastic strains are
            // printed as stored.
            if (b == Block::Strain && convert) ALMANS_V3D(v, e, g);
          }
          if (b == Block::Stress) {
            PRINSI_V3D(v, D);
          } else {
            // Principal strains of the tensor: half the engineering shears.
            double t[6];
            // A lone engineering shear of 0.002 enters as 0.001 and gives principal strains of
            // +0.001 and -0.001. The halves go to t so that the row still prints v with
            // engineering shears.
            for (int i = 0; i < 6; ++i) t[i] = (i == 2 || i == 4 || i == 5) ? 0.5 * v[i] : v[i];
            PRINSI_V3D(t, D);
          }
          if (!solid(ctl->NTYPE)) continue;
          row = rt::fmtI(g, 2) + " " + rt::fmtI(0, 2) + " " + rt::fmtI(ilayc, 2);
          for (int i = 0; i < nstr; ++i) row += E14(v[i]);
          for (int i = 0; i < 3; ++i) row += E14(D[i]);
          row += E14(last);
          rt::writeRecord(lu, row);
        }
      }
    }
  }
}

}  // namespace

void OUTPUT_V3D(int ITASK) {
  // The range tests on IINCS stand before the FLEC read, which short-circuit evaluation then
  // protects from an index outside the table.
  if (ctl->ICYCL == 1 && out3d.ITABSW == 0 && mdl.FLEC.allocated() && ctl->IINCS >= 1 &&
      ctl->IINCS <= mdl.FLEC.extent(1) && mdl.FLEC(ctl->IINCS, 3) == 0.0)
    return;
  // NOUTP(1) holds for a first iteration with ICONV nonzero; later iterations, or a first one with
  // ICONV 0, use NOUTP(2).
  int level = mdl.NOUTP(1);
  if (ctl->IITER > 1 || (ctl->IITER == 1 && ctl->ICONV == 0)) level = mdl.NOUTP(2);

  const int lu = ctl->LURES;
  rt::writeRecord(lu,
                  std::string(10, ' ') + "FACTOR DE CARGA TOTAL ACUMULADO =" + rt::fmtF(ctl->FACTA, 10, 5));
  rt::writeRecord(lu, std::string(80, '_'));
  rt::writeRecord(lu, std::string(80, '\xAC'));
  rt::writeRecord(lu, "");
  rt::writeRecord(lu, "");
  if (level <= 0) return;

  const bool solidType = solid(ctl->NTYPE);
  if (ctl->NTYPE <= 6 || ctl->NTYPE == 8) rt::writeRecord(lu, "  DISPLACEMENTS");
  if (solidType) rt::writeRecord(lu, "    NODO      X-DESP.       Y-DESP.       Z-DESP.");
  std::string row;
  for (int i = 1; i <= ctl->NPOIN; ++i) {
    BASE6O_V3D(mdl.LPNTN(i));
    // LASTEQ is the node's last equation: with LASTEQ 12 and NDOFNP 3 its values are at 10, 11 and
    // 12.
    const int first = ctl->LASTEQ - ctl->NDOFNP + 1;
    row = rt::fmtI(i, 8);
    for (int k = 0; k < ctl->NDOFNP && k < 3; ++k) row += E14(mdl.TDISP(first + k, 1));
    rt::writeRecord(lu, row);
  }

  if (ctl->IDINA != 0) {
    rt::writeRecord(lu, "  VELOCIDAD Y ACELERACION");
    if (solidType)
      rt::writeRecord(lu,
                      "    NODO     X-VELO        Y-VELO        Z-VELO        X-ACEL        Y-ACEL"
                      "        Z-ACEL");
    for (int i = 1; i <= ctl->NPOIN; ++i) {
      BASE6O_V3D(mdl.LPNTN(i));
      const int first = ctl->LASTEQ - ctl->NDOFNP + 1;
      const int n = std::min(ctl->NDOFNP, 3);
      row = rt::fmtI(i, 8) + "     ";
      // Column 2 of TDISP holds velocities and column 3 accelerations; the outer loop over columns
      // keeps each group together, as the heading has them.
      for (int col = 2; col <= 3; ++col)
        for (int k = 0; k < n; ++k) row += E14(mdl.TDISP(first + k, col));
      rt::writeRecord(lu, row);
    }
  }
  if (level < 2) return;

  rt::writeRecord(lu, "  REACTIONS");
  if (solidType) rt::writeRecord(lu, "    NODO     X-REAC.       Y-REAC.       Z-REAC.");
  if (ctl->NTYPE <= 11) {
    // TREACM is indexed by the position k in the list of fixed nodes, not by node number.
    for (int k = 1; k <= ctl->NFIXN; ++k) {
      const int node = mdl.NOFIX(k);
      BASE6O_V3D(mdl.LPNTN(node));
      row = rt::fmtI(node, 8);
      for (int j = 1; j <= ctl->NDOFNP && j <= 3; ++j) row += E14(mdl.TREACM(k, j));
      rt::writeRecord(lu, row);
    }
  }
  if (level < 3) return;

  elementBlock(Block::Stress, ITASK);
  elementBlock(Block::Strain, ITASK);
  elementBlock(Block::Plastic, ITASK);
}

}  // namespace zelk
