// Files cannot grow beyond `bytes` while this lives (RLIMIT_FSIZE, SIGXFSZ
// ignored, so a write past it fails with EFBIG): a full disk partway through
// a write, as far as a writer can tell.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace testenv {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_;
    void (*oldHandler_)(int);
};

}  // namespace testenv
