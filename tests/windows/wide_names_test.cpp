// The add tool's batch in its real window, under Wine in code page 1252, on pages whose
// names that code page cannot hold: "写真.html" and "写真/写真.html", given on the command
// line (the wide one) and made here in the working folder. Both pages must be converted,
// and the log must show their names as well as the code page can: "??".
#include <cstdio>
#include <filesystem>
#include <string>
#include <windows.h>

#include "console.h"
#include "driver.h"
#include "files.h"

extern const ToolProfile kAddTool;

namespace {

const std::string kPhoto = "\xE5\x86\x99\xE7\x9C\x9F";  // 写真 in UTF-8, as the tools hold it
const std::string kPage = "<html><body>\r\n<a href=\"next.html\">next</a>\r\n</body></html>\r\n";

int Fail(const std::string& what) {
    std::printf("FAIL: %s\n", what.c_str());
    return 1;
}

// How many rows of the log begin with `start` and hold `holding`.
int RowsWith(const LogConsole& console, const std::string& start, const std::string& holding) {
    int n = 0;
    for (int i = 0; i < kRingRows; ++i) {
        const std::string row(console.ring[i], kRowBytes);
        n += row.rfind(start, 0) == 0 && row.find(holding) != std::string::npos;
    }
    return n;
}

}  // namespace

int main() {
    if (GetACP() != 1252) return Fail("needs code page 1252, not " + std::to_string(GetACP()));
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(u8"写真"), ec);
    MakeDirectory(kPhoto);
    for (const std::string& page : {kPhoto + ".html", kPhoto + "/" + kPhoto + ".html"})
        WriteFile(page, kPage);
    WriteFile("next.html", "<img src=\"a.gif\">");
    WriteFile(kPhoto + "/next.html", "<img src=\"b.gif\">");

    LogConsole console;
    RunBatch(kAddTool, console, GetModuleHandleA(nullptr), nullptr, SW_SHOWNORMAL);

    for (const std::string& page : {kPhoto + ".html", kPhoto + "/" + kPhoto + ".html"}) {
        if (ReadFile(page).find("<!-- Tovarine insert -->") == std::string::npos)
            return Fail("a page was not converted");
    }
    if (RowsWith(console, "  [1/2] ??.html -> next.html", ": OK.") != 1 ||
        RowsWith(console, "  [2/2] ??.html -> next.html", ": OK.") != 1)
        return Fail("the log shows no \"  [n/2] ??.html -> next.html ... : OK.\" for both pages");
    if (RowsWith(console, "?" "?/ : ", "") != 1) return Fail("the log shows no folder \"?" "?/\"");
    std::printf("both pages converted, their names shown as ??\n");
    return 0;
}
