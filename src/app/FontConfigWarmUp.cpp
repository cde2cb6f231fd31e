/*
 * Runs FcInit on a worker thread from construction; wait() and the destructor both join it, and a
 * second wait() does nothing.
 */
#include "app/FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

namespace kelmo {

FontConfigWarmUp::FontConfigWarmUp() : m_worker([] { FcInit(); }) {}

FontConfigWarmUp::~FontConfigWarmUp() {
    wait();
}

void FontConfigWarmUp::wait() {
    if (m_worker.joinable())
        m_worker.join();
}

} // namespace kelmo
