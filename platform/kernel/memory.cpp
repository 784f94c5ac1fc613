// Global and local memory blocks.
//
// Every block is fixed and zero-initialised, whatever the flags ask: the
// programs lock a block once and keep the pointer, so a block never moves.
// Handles are 16-bit table slots; a freed slot is reused only after every
// other free slot, so a stale handle rarely names a new block at once.
// One table serves both heaps, each entry knowing which heap it came from,
// so a local handle given to GlobalLock is refused like any other bad one.
#include <windows.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

#include "kernel/kernel_controls.h"

namespace {

enum class Heap { none, global, local };

struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};

struct Block {
    Heap heap = Heap::none;
    std::unique_ptr<uint8_t, FreeDeleter> data;
    uint64_t size = 0;
    uint32_t locks = 0;
};

// As many handles as the original's descriptor table had selectors.
constexpr size_t kMaxBlocks = 8192;

struct MemoryState {
    std::vector<Block> table = std::vector<Block>(kMaxBlocks + 1);  // slot 0 is never used
    std::deque<uint16_t> freeSlots;
    uint16_t nextUnused = 1;
    uint64_t limit = 0;
    uint64_t bytesInUse = 0;
    uint32_t blocksInUse = 0;
    uint32_t allocations = 0;
    uint32_t failAllocationIn = 0;  // 0: no fault armed
    uint32_t failLockIn = 0;
};

MemoryState& State() {
    static MemoryState state;
    return state;
}

// True when an armed fault counter reaches this call.
bool FaultDue(uint32_t& counter) {
    if (counter == 0) return false;
    return --counter == 0;
}

HANDLE Allocate(Heap heap, uint64_t bytes) {
    MemoryState& s = State();
    ++s.allocations;
    if (FaultDue(s.failAllocationIn)) return 0;
    if (s.limit != 0 && (bytes > s.limit || s.bytesInUse > s.limit - bytes)) return 0;

    uint16_t slot;
    if (s.nextUnused <= kMaxBlocks) {
        slot = s.nextUnused;
    } else if (!s.freeSlots.empty()) {
        slot = s.freeSlots.front();
    } else {
        return 0;  // out of handles
    }
    // calloc hands back pages the host zeroes lazily, so a block of tens of
    // megabytes costs nothing until it is touched. A zero-byte block still
    // gets a real address, so that locking it succeeds.
    auto* data = static_cast<uint8_t*>(std::calloc(bytes == 0 ? 1 : bytes, 1));
    if (data == nullptr) return 0;

    if (slot == s.nextUnused) {
        ++s.nextUnused;
    } else {
        s.freeSlots.pop_front();
    }
    Block& b = s.table[slot];
    b.heap = heap;
    b.data.reset(data);
    b.size = bytes;
    b.locks = 0;
    s.bytesInUse += bytes;
    ++s.blocksInUse;
    return slot;
}

Block* Find(Heap heap, HANDLE h) {
    MemoryState& s = State();
    if (h == 0 || h > kMaxBlocks) return nullptr;
    Block& b = s.table[h];
    return b.heap == heap ? &b : nullptr;
}

void* Lock(Heap heap, HANDLE h) {
    Block* b = Find(heap, h);
    if (b == nullptr) return nullptr;
    if (FaultDue(State().failLockIn)) return nullptr;
    ++b->locks;
    return b->data.get();
}

BOOL Unlock(Heap heap, HANDLE h) {
    Block* b = Find(heap, h);
    if (b == nullptr || b->locks == 0) return FALSE;
    --b->locks;
    return b->locks != 0 ? TRUE : FALSE;
}

HANDLE Free(Heap heap, HANDLE h) {
    Block* b = Find(heap, h);
    if (b == nullptr) return h;
    MemoryState& s = State();
    s.bytesInUse -= b->size;
    --s.blocksInUse;
    *b = Block();
    s.freeSlots.push_back(h);
    return 0;
}

uint64_t Size(Heap heap, HANDLE h) {
    Block* b = Find(heap, h);
    return b == nullptr ? 0 : b->size;
}

}  // namespace

extern "C" {

HGLOBAL WINAPI GlobalAlloc(UINT, DWORD dwBytes) { return Allocate(Heap::global, dwBytes); }
void FAR* WINAPI GlobalLock(HGLOBAL hMem) { return Lock(Heap::global, hMem); }
BOOL WINAPI GlobalUnlock(HGLOBAL hMem) { return Unlock(Heap::global, hMem); }
HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) { return Free(Heap::global, hMem); }
DWORD WINAPI GlobalSize(HGLOBAL hMem) { return static_cast<DWORD>(Size(Heap::global, hMem)); }

HLOCAL WINAPI LocalAlloc(UINT, UINT uBytes) { return Allocate(Heap::local, uBytes); }
void NEAR* WINAPI LocalLock(HLOCAL hMem) { return Lock(Heap::local, hMem); }
BOOL WINAPI LocalUnlock(HLOCAL hMem) { return Unlock(Heap::local, hMem); }
HLOCAL WINAPI LocalFree(HLOCAL hMem) { return Free(Heap::local, hMem); }
UINT WINAPI LocalSize(HLOCAL hMem) { return static_cast<UINT>(Size(Heap::local, hMem)); }

}  // extern "C"

namespace platform::kernel {

void SetMemoryLimit(uint64_t bytes) { State().limit = bytes; }
uint64_t MemoryLimit() { return State().limit; }
uint64_t BytesInUse() { return State().bytesInUse; }
uint32_t BlocksInUse() { return State().blocksInUse; }

void FailAllocation(uint32_t n) { State().failAllocationIn = n; }
void FailLock(uint32_t n) { State().failLockIn = n; }
uint32_t Allocations() { return State().allocations; }

void Reset() { State() = MemoryState(); }

}  // namespace platform::kernel
