#include <gtest/gtest.h>

#include <string>

#include "language.h"
#include "tally.h"
#include "test_system.h"
#include "win32.h"

namespace {

// The count line says the counts in the user's language; the Japanese in code page 932
// as every text of the tools is held. On Windows the language is the system's: its
// Japanese run (code page 932) checks the Japanese line, its English run the English.
TEST(CountLineTest, InTheUsersLanguage) {
    BatchCounts counts;
    for (int i = 0; i < 3; ++i) counts.Converted();
    counts.NotConverted(NotConverted::AlreadyDone);
    counts.NotConverted(NotConverted::NoNextPage, 2);
    BatchCounts none;
    struct Case {
        bool japanese;
        const BatchCounts& counts;
        const char* alreadyDone;
        std::string line;
    } cases[] = {
        {false, counts, "already set", "3 converted, 3 not converted (1 already set, 2 no next page)."},
        {false, none, "already set", "0 converted, 0 not converted."},
        // 変換 3 件、未変換 3 件 (設置済み 1、次ページなし 2)。
        {true, counts, "\220\335\222u\215\317\202\335",
         "\225\317\212\267 3 \214\217\201A\226\242\225\317\212\267 3 \214\217 (\220\335\222u\215\317\202\335 1\201A"
         "\216\237\203y\201[\203W\202\310\202\265 2)\201B"},
        // 変換 0 件、未変換 0 件。
        {true, none, "", "\225\317\212\267 0 \214\217\201A\226\242\225\317\212\267 0 \214\217\201B"},
    };
    int checked = 0;
    for (const Case& c : cases) {
        if (!UseJapanese(c.japanese)) continue;
        char line[256];
        c.counts.Line(line, sizeof line, c.alreadyDone);
        EXPECT_EQ(line, c.line) << c.japanese;
        ++checked;
    }
    EXPECT_GE(checked, 2);
#ifdef _WIN32
    EXPECT_EQ(Japanese(), GetACP() == 932);  // each run of the Windows tests is one system
#endif
    UseJapanese(false);
}

}  // namespace
