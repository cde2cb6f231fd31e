#include "support/FileSizeLimit.h"

#include <csignal>

namespace kelmo::testing {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    // Without this the kernel ends the process at the first refused write.
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_saved);
    rlimit limit = m_saved;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_saved);
}

} // namespace kelmo::testing
