#pragma once

#include "data/dataset/Job.h"
#include "data/table/Error.h"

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
    // cancelled. Also before the slow steps after the rows.
    void check()
    {
        if (!job_)
            return;
        job_->addProgress(std::exchange(unreported_, 0));
        if (job_->isCancelled())
            throw Cancelled();
    }
    // Last, as the file begins to be put in place: a cancel is heard here for
    // the last time, and the job's last rows are told once it no longer is.
    void commit()
    {
        if (!job_)
            return;
        job_->beginCommit();
        check();
    }

private:
    static constexpr qint64 rowsPerCheck = 4096;

    JobState *job_;
    qint64 unreported_ = 0;
};

} // namespace wms
