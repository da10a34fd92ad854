// Element card of the model reader and the DOF count of the nodes.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/run/control.h"
#include "core/run/free_read.h"
#include "core/run/model_arrays.h"
#include "solid3d/database/database3d.h"
#include "solid3d/driver/checks3d.h"
#include "solid3d/input/input3d.h"
#include "solid3d/input/model_reader_ext.h"

namespace zelk {

namespace {
const char* kStop = "  >>>> DETENIDO EN LA RUTINA INPUV3D";
}  // namespace

void readElementCard(int& n, int& mat, int& rel, double& fracl, int& ntype, int& nfase, int& nnode,
                     int& ngaus, int& ninte, int* nodes, double* ang) {
  FreeRead rd(1, "element card", ctl->IELEM);
  rd.need(n);
  if (n < 1 || n > ctl->NELEM)
    failInput3D(kStop, "*** TARJETA DE ELEMENTO: NUMERO DE ELEMENTO FUERA DE 1..NELEM", ctl->IELEM, n);
  rd.need(mat);
  rd.need(rel);
  rd.need(fracl);
  rd.need(ntype);
  rd.need(nfase);
  rd.need(nnode);
  rd.need(ngaus);
  rd.need(ninte);
  // The node table holds 20 entries and the element record the first card's count.
  const int limit = ctl->IELEM == 1 ? 20 : std::min(20, ctl->NNODM);
  if (nnode < 1 || nnode > limit) {
    // The element checks know most such cards (no nodes, more than 21) and
    // say so in their own words; the rest only the tables refuse.
    ctl->NTYPE = ntype;
    ctl->NNODE = nnode;
    ctl->NGAUS = ngaus;
    CHECK1_V3D();
    failInput3D(kStop, "*** DIAG. DE CHECK1, MAXIMO NUM. DE NODOS POR ELEMENTOS SUPERADO", n, nnode);
  }
  for (int i = 0; i < nnode; ++i) rd.need(nodes[i]);
  for (int k = 0; k < 3; ++k) rd.need(ang[k]);
  if (mat <= 0 || mat > ctl->NMATC)
    failInput3D("  >>>> DETENIDO EN LA RUTINA CHECK2", "*** NUMERO DE MATERIAL 0 O MAYOR A NMATC ", n, mat);
  if (nfase < 1 || nfase > ctl->NFASE)
    failInput3D(kStop, "*** TARJETA DE ELEMENTO: ETAPA (NFASE) FUERA DE 1..NFASE", n, nfase);
  for (int i = 0; i < nnode; ++i)
    if (std::abs(nodes[i]) > ctl->NPOIN)
      failInput3D(kStop, "*** TARJETA DE ELEMENTO: NUMERO DE NODO MAYOR QUE NPOIN", n, nodes[i]);
  // A node listed twice collapses the element; its Jacobian may still be
  // positive at the Gauss points, so the run would go on with a wrong element.
  for (int i = 1; i < nnode; ++i)
    for (int j = 0; j < i; ++j)
      if (nodes[i] != 0 && std::abs(nodes[i]) == std::abs(nodes[j]))
        failInput3D(kStop, "*** TARJETA DE ELEMENTO: NODO REPETIDO", n, nodes[i]);
}

void countNodeDofs() {
  db3d.nodeDofs.assign(static_cast<std::size_t>(ctl->NPOIN) + 1, 0);
  if (ctl->ISAME != 0) {
    BASE5O_V3D(1);
    std::fill(db3d.nodeDofs.begin(), db3d.nodeDofs.end(), ctl->NDOFN);
    return;
  }
  for (int ie = 1; ie <= ctl->NELEM; ++ie) {
    BASE5O_V3D(ie);
    for (int i = 1; i <= ctl->NNODE; ++i) {
      const int p = std::abs(elm->LNODS(i));
      if (p >= 1 && p <= ctl->NPOIN) db3d.nodeDofs[p] = std::max(db3d.nodeDofs[p], ctl->NDOFN);
    }
  }
}

int nodeDofCount(int ipoin) { return db3d.nodeDofs[static_cast<std::size_t>(ipoin)]; }

}  // namespace zelk
