#pragma once

#include <csignal>
#ifndef _WIN32
#include <sys/resource.h>
#endif

// A disk that fills: the process may write files only up to a size, and a
// write beyond it fails (rather than killing the process) until the end of
// the scope. Windows has no such limit: there it limits nothing.
class FileSizeLimit {
public:
#ifdef _WIN32
    static constexpr bool available = false;
    explicit FileSizeLimit(long long) {}
#else
    static constexpr bool available = true;
    explicit FileSizeLimit(long long bytes) : oldHandler_(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit small = old_;
        small.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int);
#endif
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
};
