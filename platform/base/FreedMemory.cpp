/*
 * Hands the free pages of every allocator arena back to the system through malloc_trim.
 */
#include "platform/base/FreedMemory.h"

#include <malloc.h>

namespace leaf {

void ReleaseFreedMemory() { malloc_trim(0); }

}  // namespace leaf
