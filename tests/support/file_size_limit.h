// A limit on the size of files written, for as long as it lives: it stands in for a
// full disk (a write past it fails as on a full disk, EFBIG), and stops root too.
// SIGXFSZ is ignored meanwhile, so a write past it fails instead of ending the test.
#pragma once

#include <csignal>
#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        set_ = getrlimit(RLIMIT_FSIZE, &old_) == 0;
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        set_ = set_ && setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        if (set_) {
            setrlimit(RLIMIT_FSIZE, &old_);
        }
        std::signal(SIGXFSZ, handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Set() const { return set_; }

private:
    rlimit old_{};
    void (*handler_)(int) = nullptr;
    bool set_ = false;
};
