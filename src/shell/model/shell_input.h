// Set-up and reading of the shell part of the data file (channel 1), with
// its echo to the listing (channel 2). The driver calls the first two; the
// others are the blocks they read, in the order of the data file.
#pragma once

#include "core/run/run_records.h"

namespace zelk {

// Copies the main program's run records into the control variables.
void DKTOPT_SETS_UP_INITIAL_DATA(const RunRecords& R);
// Allocates the shell data and reads the whole model, the graphs block and
// every load phase; closes channels 1 and 2.
void DKTOPT_READ_AND_ALLOCATE_MAIN_DATA();

void DKTOPTREADDTSELEMENTSDATA();
void DKTOPTREADDTSNODESDATA();
void DKTOPTALLOCATECOMPOSITEINFOTEM(int MODE);
void DKTOPTREADDTSCOMPOSITEDATA();
void DKTOPTALLOCATECOMPOSITEINFO();
void DKTOPTALLOCATECOMPOSITEINFO_SORTOUT();
void DKTOPTREADDTSMATERIALSDATA();
void DKTOPTWRITEMATERIALSDATAUNIT2(int IMAT);
void DKTOPTREADDTSGRAPHSTOPLOTDATA();
void DKTOPTSETSDB_2_INITIALDATA();
void DKTOPTEVALELEMENTBASE();
void DKTOPTEVALELEMENTAREA();
void DKTOPT_READDTSLOADINGANDBONDARY();
void DKTOPTREADDTSLOADINGDATA();
void DKTOPTREADDTSLOADINGDATAPUNCTUAL();
void DKTOPTREADDTSLOADINGDATAGRAVITY();
void DKTOPTREADDTSLOADINGDATAEDGE();
void DKTOPTREADDTSLOADINGDATAFACE();
void DKTOPTEVALELEMENTAREAPROYECTED(int IELEM, double& AX, double& AY, double& AZ);
void DKTOPTREADDTSBOUNDAYCONDDATA();
void DKTOPTREADDTSLOADINGINCREMENTDATA();

}  // namespace zelk
