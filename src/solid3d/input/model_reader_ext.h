// Steps of the 3D model reader shared between its files.
#pragma once

namespace zelk {

// One element card (a free-format record over as many lines as it needs),
// with its head checked before the node list is taken: element number, node
// count and material number must fit the model tables.
void readElementCard(int& n, int& mat, int& rel, double& fracl, int& ntype, int& nfase, int& nnode,
                     int& ngaus, int& ninte, int* nodes, double* ang);
// DOF count of every node in one pass over the elements (the count that
// NGLIB1_V3D gives node by node); read back with nodeDofCount.
void countNodeDofs();
int nodeDofCount(int ipoin);

}  // namespace zelk
