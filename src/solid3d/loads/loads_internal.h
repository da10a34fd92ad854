// Steps of the stage reader shared between its files.
#pragma once

namespace zelk {

// The current dynamic stage's block of the dynamic data file (channel 16).
void readDynamicBlock();

}  // namespace zelk

namespace zelk {

// Every element's node list made positive again (the fixity and thermal readers).
void makeNodeListsPositive();
// Input node in range and mapped to an internal node in range.
bool validInputNode(int n);
// Pairs of entries naming the same internal node.
long countRepeatedPairs(const int* nodes, int n);
// A check's diagnostic line: two empty lines and the error with its value.
void writeCheckLine(const char* who, int err, long value);

}  // namespace zelk
