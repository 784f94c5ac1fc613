// KERNEL's controls for the start-up, USER and tests: the memory limit,
// fault injection and the profile writes a task still keeps. Programs never
// see these.
#pragma once

#include <cstdint>

namespace platform::kernel {

// The most bytes that the program's global and local blocks may hold at
// once; an allocation that would pass it fails. 0: no limit.
void SetMemoryLimit(uint64_t bytes);
uint64_t MemoryLimit();
// Bytes and blocks held now (global and local together).
uint64_t BytesInUse();
uint32_t BlocksInUse();

// Fault injection. FailAllocation(n): the n-th GlobalAlloc or LocalAlloc
// from now (1 = the next) fails; 0 clears. FailLock(n): likewise for the n-th
// GlobalLock or LocalLock. Allocations() counts every allocation asked for
// since the last Reset, failed ones included.
void FailAllocation(uint32_t n);
void FailLock(uint32_t n);
uint32_t Allocations();

// Frees every block and clears limits and faults.
void Reset();

// Lets out the profile writes that the task keeps (see profile.cpp): the
// file they were made to is replaced once with all of them. USER calls it
// whenever the message loop waits or yields, and the start-up when the task
// ends; it is cheap when nothing is kept. False, reported on the standard
// error, when the file could not be written.
bool FlushProfiles();

}  // namespace platform::kernel
