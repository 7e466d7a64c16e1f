// Counting of heap allocations for the tests that prove a hot path makes
// none. The test programs that link allocation_counter.cpp route every form
// of operator new and delete through it.
#pragma once

namespace x12::testing {

void ResetAllocationCount();
void StartCountingAllocations();  // counts on every thread until stopped
void StopCountingAllocations();
long AllocationsCounted();

}  // namespace x12::testing
