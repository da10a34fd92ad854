/*
 * Fills the control block from the run's records and derives what the element routines need: DOF
 * and stress counts by type, integration points along the axis, DOFs of a node and packed
 * symmetric matrices. The routines share their state through ctl, cb3 and elm, so order counts.
 * BEGINS_B3D sets MSTRE, the matrix size COMPON_B3D works with; TYPE_B3D and INTE_B3D read NTYPE,
 * NNODE, NGAUS and NINTE, which must already be those of the element in hand.
 */
#include "beam/input/input_b3d.h"
#include "beam/model/beam_state.h"
#include "beam/model/tables_b3d.h"
#include "core/run/control.h"
#include "core/run/file_set.h"
#include "core/run/model_arrays.h"
#include "core/run/run_records.h"
#include "runtime/text.h"

namespace zelk {

void BEGINS_B3D(const RunRecords& R, int& NELTOT) {
  ControlVars& c = *ctl;
  c.INCR1 = R.RUNCON(runcon::INCR1);
  cb3->NRUN2 = R.RUNCON(runcon::ISTRT2);
  c.ISTAG1 = R.RUNCON(runcon::ISTAG1);
  c.IPASS = R.RUNCON(runcon::IPASS);
  c.NOUT1 = R.RUNCON(runcon::NOUT1);
  c.NOUT2 = R.RUNCON(runcon::NOUT2);
  c.LURES = R.RUNCON(runcon::LURES);
  c.LUAUX = R.RUNCON(runcon::LUAUX);
  cb3->NBASE13 = R.RUNCON(runcon::NBASE13);
  c.NBASE = R.RUNCON(runcon::NBASE);
  c.PTYPE = rt::fpad(R.HEAD[head::PTYPE], 64);
  c.RESTART = rt::fpad(R.HEAD[head::RESTART], 64);
  c.TITLE = rt::fpad(R.HEAD[head::TITLE], 64);
  const rt::Array<int>& K = R.CTRL;
  c.IPATH = K(1);
  c.LARGE = K(2);
  c.ISIME = K(3);
  c.KLAR1 = K(4);
  c.KLAR2 = K(5);
  c.NPOIN = K(6);
  c.NELEM = K(7);
  c.NMATC = K(8);
  c.NMATS = K(9);
  c.NINCM = K(10);
  c.IMICRO = K(11);
  c.NSOLV = K(12);
  c.IRENU = K(13);
  c.MLAYR = K(15);
  cb3->MAXC = K(16);
  cb3->MAXV = K(17);
  cb3->NCTRL18 = K(18);
  c.ICOUP = K(19);
  NELTOT = K(20);
  c.NKRYLO = K(21);
  c.NITER = K(22);
  c.GMTOL = R.GMTOL;
  cb3->NGMRES4 = K(24);
  c.GMPRT = K(24);
  c.NNODM = K(25);
  for (int i = 1; i <= 21; ++i) c.FILES[i] = fileText(R.FILES[i]);
  c.MDOFN = 6;
  c.MSTRE = 6;
  c.IFRONT = 1;
  c.ICOUPF = 1;
  c.ISAME = 0;
  c.ICOUP = 1;
  c.TTOTAL = 0.0;
  c.TSUM2 = 0.0;
}

void TYPE_B3D() {
  ControlVars& c = *ctl;
  switch (c.NTYPE) {
    case 1:
    case 2:
    case 10:
    case 30:
      c.NSTRE = c.NDOFN = c.NSTR1 = 6;
      cb3->NGAUA = c.NGAUS;
      cb3->NGAUI = 1;
      c.NGAUP = 1;
      break;
    case 50:
      c.NSTRE = 1;
      c.NDOFN = 3;
      c.NSTR1 = 1;
      cb3->NGAUA = cb3->NGAUI = c.NGAUP = 1;
      break;
    default:
      break;
  }
  // Two nodes of 6 DOFs give 12 element DOFs. A type not listed above leaves NDOFN as it was.
  c.NEVAB = c.NDOFN * c.NNODE;
}

// Rule 1 is Gauss-Legendre; rules 2 and 3 place points at the ends, with Simpson weights for
// three. The weights of a rule add up to 2, the length of -1..1. Any other rule or point count
// leaves POSGP and WEIGP unchanged.
void INTE_B3D(int npoint) {
  ElementArrays& e = *elm;
  auto put = [&](std::initializer_list<double> x, std::initializer_list<double> w) {
    int i = 1;
    for (double v : x) e.POSGP(i++) = v;
    i = 1;
    for (double v : w) e.WEIGP(i++) = v;
  };
  const int rule = ctl->NINTE;
  if (rule == 1) {
    if (npoint == 1) put({0.0}, {2.0});
    if (npoint == 2) put({-0.5773502691896258, 0.5773502691896258}, {1.0, 1.0});
    if (npoint == 3)
      put({-0.7745966692414834, 0.0, 0.7745966692414834},
          {0.5555555555555556, 0.8888888888888888, 0.5555555555555556});
  } else if (rule == 2 || rule == 3) {
    if (npoint == 1) put({0.0}, {2.0});
    if (npoint == 2) put({-1.0, 1.0}, {1.0, 1.0});
    if (npoint == 3) put({-1.0, 0.0, 1.0}, {1.0 / 3.0, 4.0 / 3.0, 1.0 / 3.0});
  }
}

void NGLIB1_B3D(int IPOIN) {
  ControlVars& c = *ctl;
  if (c.ISAME != 0) {
    BASE5O_B3D(1);
    c.NDOFNP = c.NDOFN;
    return;
  }
  int count = 0;
  for (c.IELEM = 1; c.IELEM <= c.NELEM; ++c.IELEM) {
    BASE5O_B3D(c.IELEM);
    for (int n = 1; n <= c.NNODE; ++n) {
      const int l = elm->LNODS(n);
      // Node numbers may carry a minus sign, so the match is on the absolute value; the largest
      // NDOFN among the elements at the node wins, and 0 means no element holds it.
      if ((l < 0 ? -l : l) == IPOIN && c.NDOFN > count) count = c.NDOFN;
    }
  }
  c.NDOFNP = count;
}

// Packs the upper triangle row by row: with MSTRE 6, VECT holds 21 values, (1,1) at 0 and (2,2) at
// 6. ITASK 1 unpacks into both triangles; otherwise only the upper one is read.
void COMPON_B3D(double* VECT, rt::Array<double>& DMAT, int ITASK) {
  const int m = ctl->MSTRE;
  int k = 0;
  for (int i = 1; i <= m; ++i)
    for (int j = i; j <= m; ++j) {
      if (ITASK == 1)
        DMAT(i, j) = DMAT(j, i) = VECT[k];
      else
        VECT[k] = DMAT(i, j);
      ++k;
    }
}

void COMPON_B3D(rt::Array<double>& VECT, rt::Array<double>& DMAT, int ITASK) {
  COMPON_B3D(VECT.data(), DMAT, ITASK);
}

}  // namespace zelk
