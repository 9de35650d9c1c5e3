#pragma once

// Memory that threads have freed stays with the allocator: each thread that allocates
// gets an arena of its own, and an arena keeps what its thread freed for that thread's
// next allocations, also after the thread has ended. Where a run of worker threads is
// over, this gives the free pages of every arena back to the system, so that a build's
// later steps do not stand on the high-water marks of the earlier steps' workers.

namespace leaf {

void ReleaseFreedMemory();

}  // namespace leaf
