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
    // The nth open from now on fails (1 = the next).
    void FailOpen(int nth);
    void FailSetvbuf();
    void FailClose();
    void Clear();
};
