// Handing memory the process has freed back to the system. The C library keeps freed blocks
// of its heap for later use; after a start-up that parsed and converted megabytes of stored
// data, those pages would otherwise stay resident for the whole run.
#pragma once

// Returns the free pages the allocator holds to the system (a no-op where the C library keeps
// no such pages or offers no way to return them).
void ReturnFreedMemory();
