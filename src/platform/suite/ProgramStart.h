#pragma once
// What every program of the module does first in main: the desktop,
// arapctl, the benchmarks and the test programs alike.

namespace arap {

// Keeps freed memory in the process instead of handing the top of the heap
// back to the system after every document: each document's rows and trees
// are freed and built again for the next one, and giving the pages back
// only to fault them in again costs more than the memory saves.
void startProgram();

}  // namespace arap
