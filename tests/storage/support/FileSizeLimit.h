#pragma once

#include <sys/resource.h>

namespace kelmo::testing {

// While it lives, no file of this process (any thread) grows beyond `bytes`: a write past it
// stops short, and with 0 every write to a regular file fails with "File too large", as a
// disk that takes nothing more refuses. Files already there stay as they are.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
};

} // namespace kelmo::testing
