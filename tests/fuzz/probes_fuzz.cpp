// Both body-onload probes over one page: the remove tool's finds a body onload
// wherever the add tool's does, and answers 123 only after a marker comment.
#include "collect.h"
#include "fuzz_support.h"
#include "removal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string page = StartRun(data, size);
    const std::string path = WriteScratch("page.html", page);
    const int added = static_cast<int>(ProbeBodyOnload(path.c_str()));
    const int installed = static_cast<int>(ProbeInstalledPreload(path.c_str()));
    Require(added == 0 || added == 123, "the add tool's probe answers 0 or 123");
    Require(installed == 0 || installed == 1 || installed == 123,
            "the remove tool's probe answers 0, 1 or 123");
    // The remove tool's probe looks into raw text as well, for what older conversions put there.
    Require(added == 0 || installed != 0, "the remove tool's probe finds every body onload the add tool's finds");
    const std::string lower = Lower(page);
    if (added == 123)
        Require(lower.find("<body") != std::string::npos && lower.find("onload") != std::string::npos,
                "onload is found only in a page that holds a body tag and the word");
    if (installed == 123)
        Require(page.find("<!-- Tov") != std::string::npos, "123 only after a marker comment");
    return 0;
}
