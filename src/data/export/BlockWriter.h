#pragma once

#include "data/dataset/WholeFile.h"

#include <string>

namespace wms {

// Output in large blocks through a file that appears only when whole.
class BlockWriter {
public:
    explicit BlockWriter(const QString &path) : file_(path) { buffer_.reserve(blockSize + 4096); }
    std::string &buffer() { return buffer_; }
    void maybeFlush()
    {
        if (buffer_.size() >= blockSize)
            flush();
    }
    void commit()
    {
        flush();
        file_.commit();
    }

private:
    static constexpr size_t blockSize = 1 << 20;
    void flush()
    {
        file_.write(buffer_.data(), qint64(buffer_.size()));
        buffer_.clear();
    }

    WholeFile file_;
    std::string buffer_;
};

} // namespace wms
