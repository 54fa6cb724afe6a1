#pragma once
// Lock stubs and the internal consistency check of the library. A failed check is logged and
// reported to the caller; the library never ends the program.

namespace kestrel {

// Returns cond. When it is false, the failure is written to stderr once per call site text.
bool kestrelCheck(bool cond, const char* what);

// The library runs on one thread; its own lock points do nothing (the driver, Mepe and the status
// handler carry the real locks).
inline int kestrelLock() { return 0; }
inline int kestrelUnlock() { return 0; }

} // namespace kestrel
