#pragma once

// Runs what work abandoned at shutdown left on the event loop (queued calls,
// deferred deletions, and the ones those cause in turn) for a bounded number
// of rounds. Work that ends a network exchange deletes its network manager
// that way, and a manager left alive keeps a thread of its own running into
// the process's exit, where it can crash.
void settleEventLoop(int rounds = 32);
