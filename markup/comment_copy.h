// A rewrite's copy of a comment it leaves as it is, for a consumer whose writer copies
// from the reader's block (BlockCopy).
#pragma once

#include "streams.h"
#include "tokenizer.h"

// Copies the comment whole from the reader's block, its "<!--" and opening as one
// run with what follows, and takes it. A comment whose opening the block no longer
// holds, or that the page's end cut short, is left to the tokenizer.
inline void CopyComment(CommentToken& comment, ByteWriter& out) {
    const CommentOpening& opening = comment.Opening();
    const int taken = 4 + opening.taken;  // "<!--" and the opening's bytes
    ByteReader& in = comment.In();
    if (in.HeldBehind() < taken) return;
    out.PutFromReader(in.Ahead() - taken, taken);
    int opened = opening.taken;  // the opening's bytes come first, put already
    TakeCommentRest(in, opening, [&](const unsigned char* bytes, int n) {
        if (opened > 0)
            --opened;
        else
            out.PutFromReader(bytes, n);
    });
    comment.Took();
}
