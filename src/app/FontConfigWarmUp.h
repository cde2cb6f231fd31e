#pragma once

#include <thread>

namespace kelmo {

// Loading the system's font configuration (every file under /etc/fonts and the font caches) is
// the largest single cost before the first text can be measured, and it needs nothing from the
// toolkit. It runs on a worker thread while the single-instance check and the application
// object are set up; wait() is called before the first use of fonts, so that the toolkit finds
// the configuration loaded instead of loading a second copy alongside.
class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

    void wait();

private:
    std::thread m_worker;
};

} // namespace kelmo
