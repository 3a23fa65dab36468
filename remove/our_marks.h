// What the remove tool takes for the add tool's own: the preload block after its
// marker comment, and our call in an onload value. Everything else is the author's.
#pragma once

#include <string>
#include <string_view>

#include "codepage.h"
#include "streams.h"

// After a comment's "<!--" and the first bytes of the marker comment (" To", with
// "v" peeked): true when the rest of the add tool's marker comment follows, then at
// most one line break, then a script element whose text holds our function, through
// that script's own end tag; the reader then stands just after the end tag. When
// false the reader stands anywhere after where it stood: the caller goes back.
bool TakeOurBlockRest(ByteReader& in, const LeadBytes& lead);

// What an onload value holds of ours.
struct OnloadCall {
    enum Kind {
        None,         // no call of ours, or ours with no statement of the author's
        Alone,        // exactly the value the add tool writes: preloadNext()
        AmongOthers,  // ours as one statement among the author's: `kept` holds theirs
    } kind = None;
    std::string kept;
};
// Finds our call among the statements of an onload value (the value's own bytes,
// without its quotes, read with the page's lead bytes).
OnloadCall FindOurCall(std::string_view value, const LeadBytes& lead);
