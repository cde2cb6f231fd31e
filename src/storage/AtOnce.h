#pragma once

#include <functional>

namespace kelmo {

// Runs work(0) to work(count - 1) at once: work(0) on the calling thread, each other one on a
// thread of its own, and returns when all have ended. Should a thread not be had, its work is
// done on the calling thread afterwards. `work` must not throw.
void runAtOnce(int count, const std::function<void(int)>& work);

// How many threads the machine runs at once (at least 1, at most 64).
int hardwareThreads();

} // namespace kelmo
