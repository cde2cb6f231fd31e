/*
 * Spreads numbered pieces of work over threads: work(0) on the caller, the rest on jthreads joined
 * when the block ends, and pieces whose thread could not start run afterwards.
 */
#include "storage/AtOnce.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace kelmo {

int hardwareThreads() {
    // hardware_concurrency() gives 0 when unknown; the clamp turns that into 1.
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 64u));
}

void runAtOnce(int count, const std::function<void(int)>& work) {
    std::vector<int> withoutThread;
    {
        std::vector<std::jthread> threads;
        threads.reserve(size_t(std::max(count - 1, 0)));
        for (int k = 1; k < count; ++k) {
            try {
                threads.emplace_back(work, k);
            } catch (const std::system_error&) {
                withoutThread.push_back(k);
            }
        }
        if (count > 0)
            work(0);
    }
    for (const int k : withoutThread)
        work(k);
}

} // namespace kelmo
