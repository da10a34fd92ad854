// The law dispatcher of one component of a beam section point: trial
// stress, mapping into the component's space, the component record, the law
// of the material's model code, and the record of the current iteration.
#include <algorithm>
#include <string>

#include "beam/laws/laws_b3d.h"
#include "beam/model/tables_b3d.h"
#include "core/run/control.h"
#include "core/run/model_arrays.h"

namespace zelk {

namespace {
// Runs the material law of one component. MODULP_B3D forms the trial stress, maps stresses and
// strains into the component's space, reads the component record into lb3.VB2 and switches on the
// law code. The laws work in place on that buffer: history in the first words, tangent flag in
// word 8, tangent from word 12. The record is then saved as state 2, and the stress is returned
// still in the component's space, for RECOMP_B3D to map back. lb3.ICOMP, lb3.NUMAT and the strains
// must be set before the call.
constexpr int M = 6;
constexpr int kSlot = 12;  // first word of the tangent slot (0-based)

void base2(int IGAUS, int ICOMP, int ISTAT, int ITASK) {
  if (lb3.BASE2) lb3.BASE2(ctl->IELEM, IGAUS, lb3.IQUAD, ICOMP, ISTAT, ITASK);
}

}  // namespace

void MODULP_B3D(int IGAUS, double* STRSG, double* STRES, double* STRAP, const double* STRANT, double* DMATX,
                double DVOLU, double& SEQPR, double& EBAS2, double* STRAT, double* STRAN, const double* AEMX,
                const double* ASMT, const double* DMANX, const double* TRAN3, const double* ASMTI,
                const double* VSTRAN, const double* VSTRAT, const double* FDEF, const double* STRAPM,
                double& IFLAG, double& ETASP, double& EXISP) {
  const int ns = ctl->NSTRE, n1 = ctl->NSTR1, m = lb3.NUMAT;
  double SIGMA[M] = {}, PRESG[M] = {}, SGTOT[M] = {}, DEEPP[M] = {};
  double STRESAUXI[M] = {}, SIGMAAUXI[M] = {}, SGTOTAUXI[M] = {};
  // STRES arrives as stiffness times total strain. With stiffness 200, strain 0.003, plastic
  // strain 0.001 and stored stress 0.3 it goes from 0.6 to 0.4, then to an increment of 0.1, and
  // SIGMA is the full trial stress 0.4.
  for (int i = 0; i < ns; ++i)
    for (int j = 0; j < ns; ++j) STRES[i] += (-STRAP[j] - STRANT[j]) * DMANX[i + j * M];
  for (int i = 0; i < ns; ++i) {
    PRESG[i] = STRSG[i];
    STRES[i] -= PRESG[i];
    SIGMA[i] = PRESG[i] + STRES[i];
    SGTOT[i] = SIGMA[i];
  }
  PROVEC_B3D(ASMT, STRES, 1, n1);
  PROVEC_B3D(ASMT, SIGMA, 1, n1);
  PROVEC_B3D(ASMT, PRESG, 1, n1);
  PROVEC_B3D(ASMT, SGTOT, 1, n1);
  // Mapped only now, because the product with DMANX above needs STRAP in the section's axes.
  PROVEC_B3D(AEMX, STRAP, 1, n1);
  PROVEC_B3D(AEMX, STRAT, 1, n1);
  PROVEC_B3D(AEMX, STRAN, 1, n1);
  base2(IGAUS, lb3.ICOMP, 1, 2);
  double* VB2 = lb3.VB2.data();

  const int law = mdl.NTINT(m);
  if (mdl.NCRIP(m) == 6 && law == 14) {
    for (int i = 0; i < ns; ++i) {
      for (int j = 0; j < ns; ++j) SIGMA[i] += DMANX[i + j * M] * STRAPM[j];
      SGTOT[i] = SIGMA[i];
    }
    // Finds the smallest word 3 among the components. Words 30, 20 and 25 give a ratio of 0.667
    // for the first component.
    double x = 1.0E+20;
    for (int k = 1; k <= lb3.NCOMP; ++k) {
      base2(IGAUS, k, 1, 2);
      x = std::min(x, VB2[3]);
    }
    // The loop left the last component's record in VB2. Without this second read the law would run
    // on the wrong history.
    base2(IGAUS, lb3.ICOMP, 1, 2);
    VB2[10] = x / VB2[3];
  }
  // The slot starts with the elastic matrix, so a law that writes no tangent returns it unchanged.
  // It is packed by rows of ns words: for ns = 3, row 2, column 3 is word 17. This must follow the
  // reads above, which refill VB2.
  for (int i = 0; i < ns; ++i)
    for (int j = 0; j < ns; ++j) VB2[kSlot + i * ns + j] = DMATX[i + j * M];

  const bool aside = mdl.NCRIP(m) == 7;
  if (aside) {
    for (int i = 0; i < ns; ++i) {
      STRESAUXI[i] = STRES[i];
      SIGMAAUXI[i] = SIGMA[i];
      SGTOTAUXI[i] = SGTOT[i];
    }
    // Slots 0, 1 and 3 are the normal components. Under NCRIP 7 the law sees only the others, and
    // the trial values of these three are put back afterwards.
    for (int i : {0, 1, 3}) STRES[i] = SIGMA[i] = SGTOT[i] = 0.0;
  }

  double* EBASE = VB2;
  double& ind = VB2[8];
  double* slot = VB2 + kSlot;
  switch (law) {
    case 0:
      // Law 0 is elastic: the trial stress stands, and a flag of 1 marks an undamaged tangent.
      ind = 1.0;
      for (int i = 0; i < ns; ++i) SGTOT[i] = SIGMA[i];
      break;
    case 1:
      ECUAA_B3D(SIGMA, STRES, STRAT, STRAP, EBASE, ind, DMATX, SGTOT, DVOLU, slot, DEEPP, AEMX, ASMT, ASMTI,
                FDEF);
      break;
    case 4:
      DEGRAA_B3D(SIGMA, STRES, STRAP, EBASE, ind, DMATX, SGTOT, slot, STRAT, DVOLU, ASMTI, AEMX, FDEF);
      break;
    case 5:
      DEGRAB_B3D(SIGMA, STRAP, EBASE, ind, VB2[9], DMATX, SGTOT, slot, AEMX, ASMTI, STRAT, FDEF);
      break;
    case 12:
      // Laws 12 and 13 take no record argument; they reach the same lb3.VB2 themselves.
      ECUAG_B3D(SIGMA, STRES, STRAP, DMATX, SGTOT, DVOLU, DEEPP, AEMX, ASMT, ASMTI, STRAT, FDEF);
      break;
    case 13:
      ECUAH_B3D(SIGMA, STRAP, DMATX, SGTOT, DVOLU, DEEPP, AEMX, ASMT, ASMTI, STRAT, DMANX);
      break;
    case 6:
      VISCOE_B3D(PRESG, ind, DMATX, SGTOT, STRAT, STRAN);
      break;
    case 7:
      // Law 7 also uses the strain rates VSTRAN and VSTRAT, so any load case other than IDINA = 1
      // is stopped.
      if (ctl->IDINA != 1)
        stopB3D(" >>> ERROR !!- Este modelo no anda en prob.estaticos", 0.0, 0.0,
                "material " + std::to_string(m) +
                    " uses the visco-elastic law 7, which needs a dynamic load case");
      VISCOK_B3D(ind, DMATX, SGTOT, DVOLU, STRAT, VSTRAN, VSTRAT);
      break;
    case 8:
      ECUAD_B3D(SIGMA, STRAP, EBASE, ind, DMATX, SGTOT, DVOLU, slot, DEEPP, AEMX, ASMT, ASMTI, STRAT, FDEF);
      break;
    case 10:
      ECUAF_B3D(SIGMA, STRAP, EBASE, ind, DMATX, SGTOT, DVOLU, slot, DEEPP, AEMX, ASMT, ASMTI, STRAT, FDEF);
      break;
    case 11:
      VISDAM_B3D(SIGMA, STRES, PRESG, STRAP, EBASE, ind, DMATX, SGTOT, DVOLU, STRAT, STRAN, FDEF);
      break;
    case 14:
      ECUAI_B3D(SIGMA, STRES, STRAT, STRAP, EBASE, ind, DMATX, SGTOT, DVOLU, slot, DEEPP, AEMX, ASMT, ASMTI,
                FDEF);
      break;
    case 15:
      for (int i = 0; i < n1; ++i) DEEPP[i] = 0.0;
      stopB3D("  >>>>  >>>>  DETENIDO EN -ECUAJ- ", ctl->IELEM, ctl->KGPNT,
              "material " + std::to_string(m) + " uses component law 15, which ends the run");
    case 16:
      // Taken before the call, since EBASE is VB2 itself and the law may change the word. Codes 6
      // and 7 assign nothing here, so EBAS2 keeps the caller's value, 0 from DECOMP_B3D.
      EBAS2 = VB2[0];
      EQUA_DISIP_B3D(SIGMA, SGTOT, STRAP, EBASE, DVOLU);
      break;
    case 17:
      EBAS2 = VB2[0];
      EQUA_REINF_B3D(SIGMA, SGTOT, STRAP, EBASE, DVOLU);
      break;
    case 2:
      ECUAB_B3D(SIGMA, STRES, STRAT, STRAP, PRESG, EBASE, ind, DMATX, SGTOT, DVOLU, slot, SEQPR, DEEPP, AEMX,
                ASMT, ASMTI, FDEF);
      break;
    case 3:
      ECUAC_B3D(SIGMA, STRES, STRAP, PRESG, EBASE, ind, DMATX, SGTOT, DVOLU, slot, DEEPP, STRAT, STRAN, AEMX,
                ASMT, TRAN3, ASMTI, FDEF, ETASP, EXISP);
      break;
    case 9:
      ECUAE_B3D(SIGMA, STRAP, EBASE, ind, DMATX, SGTOT, DVOLU, slot, DEEPP, AEMX, ASMT, ASMTI, STRAT, FDEF);
      break;
    default:
      break;  // a code outside the table runs no law
  }
  // Codes 16, 17, 6 and 7 report word 1 as it stood before their law.
  if (law != 16 && law != 17 && law != 6 && law != 7) EBAS2 = VB2[0];

  if (aside)
    for (int i : {0, 1, 3}) {
      STRES[i] = STRESAUXI[i];
      SIGMA[i] = SIGMAAUXI[i];
      SGTOT[i] = SGTOTAUXI[i];
    }
  // Unpacks with the same row order and width ns as the packing above; the two loops must change
  // together.
  for (int i = 0; i < ns; ++i)
    for (int j = 0; j < ns; ++j) DMATX[i + j * M] = VB2[kSlot + i * ns + j];
  for (int i = 0; i < n1; ++i) STRSG[i] = SGTOT[i];
  // RECOMP_B3D reads this state 2 record back to add it to the composite's, so it must be saved
  // before returning.
  base2(IGAUS, lb3.ICOMP, 2, 1);
  // IFLAG is only ever raised here, so the caller must clear it before each call, as MODUCO_B3D
  // does.
  if (VB2[8] == 0.0) IFLAG = 1.0;
}

}  // namespace zelk
