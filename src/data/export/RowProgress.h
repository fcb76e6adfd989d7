#pragma once

#include "data/Error.h"
#include "data/Job.h"

#include <utility>

namespace wms {

// An export's rows written, told to its job a block of rows at a time, and
// the job's cancel heard as often: once a row would cost more than the row.
class RowProgress {
public:
    explicit RowProgress(JobState *job) : job_(job) {}

    void rowWritten()
    {
        if (++unreported_ == rowsPerCheck)
            check();
    }
    // Tells the rows not yet told; throws Cancelled once the job is
    // cancelled. Also before the slow steps after the rows, and last before
    // the file is put in place.
    void check()
    {
        if (!job_)
            return;
        job_->addProgress(std::exchange(unreported_, 0));
        if (job_->isCancelled())
            throw Cancelled();
    }

private:
    static constexpr qint64 rowsPerCheck = 4096;

    JobState *job_;
    qint64 unreported_ = 0;
};

} // namespace wms
