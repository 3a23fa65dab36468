// Makes chosen C library calls under the streams fail, for as long as it lives.
#pragma once

#include "streams.h"

class FailingStdio {
public:
    FailingStdio();
    ~FailingStdio();
    // The (n+1)th byte written from now on fails (once: a page being rewritten frees
    // its old bytes, so putting it back finds room again).
    void FailPutAfter(long n);
    // In the nth file opened from now on, the (n+1)th byte read fails, as a bad sector
    // would: the read shows the end of the file and the stream's error flag is set.
    void FailGetAfter(int nthOpen, long n);
    // The nth open from now on fails (1 = the next).
    void FailOpen(int nth);
    void FailSetvbuf();
    // Only the nth buffer set-up from now on fails (1 = the next).
    void FailSetvbufAt(int nth);
    void FailClose();
    // Closing the nth file opened for writing from now on reports a failure: its last
    // block did not reach the disk, as far as the caller can tell.
    void FailCloseOfWriteAt(int nth);
    void Clear();
};
