/*
 * Holds the state that lasts for the whole fuzzing process and sets it up for each input. StartRun
 * comes first: it installs the silent interface, picks the code page and restarts the temporary
 * names, then hands back the rest of the input as page bytes. The targets write those bytes to a
 * scratch folder that is made on first use, and Require aborts the process when a property is
 * broken.
 */
#include "fuzz_support.h"

#include <dirent.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "collect.h"
#include "console.h"
#include "insert.h"
#include "next_page.h"
#include "posix.h"
#include "removal.h"
#include "codepage.h"
#include "streams.h"

namespace {

// Nothing is shown and nothing is waited for; every box takes its second answer.
class QuietUi final : public UiBackend {
public:
    bool CreateMainWindow(HWND, const char*, DWORD, int, int) override { return true; }
    // Remembers the window because TextOut gets only the device context, which is null here.
    // TextOut finds the console through it.
    HDC BeginPaint(HWND hwnd) override {
        painted_ = hwnd;
        return nullptr;
    }
    void TextOut(HDC, int, int, const char* text, int count) override {
        // Painting reads whole rows of the ring of the window's console and nothing beside it.
        const LogConsole* console = ConsoleOf(painted_);
        Require(console != nullptr, "only a window with a console paints text");
        const char* ring = &console->ring[0][0];
        Require(text >= ring && text + count <= ring + sizeof console->ring, "painting reads only the ring");
    }
    void SetPixel(HDC, int, int, COLORREF) override {}
    // The low four bits of the type hold the button set, so icon and default-button flags do not
    // affect the choice.
    int MessageBox(HWND, const char*, const char*, UINT type) override {
        return (type & 0x0F) == MB_YESNO ? IDNO : IDCANCEL;
    }
    void Sleep(DWORD) override {}

private:
    HWND painted_ = nullptr;
};

std::string MakeScratchFolder() {
    struct stat st;
    std::string base = stat("/dev/shm", &st) == 0 && access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/tovarine-fuzz-XXXXXX";
    // mkdtemp replaces the six X's inside the string itself, so the pattern holds the real folder
    // name afterwards.
    Require(mkdtemp(pattern.data()) != nullptr, "the scratch folder can be made");
    return pattern + "/";
}

// Kept in plain storage: the exit handler that removes the folder outlives strings.
char folder[64];

void RemoveFolder() { std::filesystem::remove_all(folder); }

// An empty first character means that the folder is not made yet, so the exit handler is
// registered once. The longest name, under /dev/shm, is 30 characters and fits the buffer with its
// NUL.
const char* Folder() {
    if (folder[0] == 0) {
        std::snprintf(folder, sizeof folder, "%s", MakeScratchFolder().c_str());
        std::atexit(RemoveFolder);
    }
    return folder;
}

void InstallQuietUi() {
    static QuietUi ui;
    static bool installed = false;
    if (!installed) SetUiBackend(&ui);
    installed = true;
}

}  // namespace

// The code page is set before the system's lead bytes are copied into the model, so the two agree.
// A first byte of 0x03 is odd and selects 932. Empty input gets code page 0 and an empty page, and
// the size check keeps size - 1 from wrapping.
std::string StartRun(const std::uint8_t* data, std::size_t size) {
    InstallQuietUi();
    SetAnsiCodePage(size > 0 && (data[0] & 1) != 0 ? 932 : 0);
    ModelLeadBytes() = SystemLeadBytes();
    // Each input starts a run of its own.
    AddNames().Serial() = 0;
    // The names live as long as the process, so without the restart an input's temporary names
    // would depend on the inputs before it.
    RemoveNames().Serial() = 0;
    return size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
}

RunStreams& Streams() {
    static RunStreams streams;
    return streams;
}
TempNames& AddNames() {
    static TempNames names("addtov%d.tmp");
    return names;
}
TempNames& RemoveNames() {
    static TempNames names("deltov%d.tmp");
    return names;
}
LeadBytes& ModelLeadBytes() {
    static LeadBytes lead;
    return lead;
}

std::string ScratchFolder() { return Folder(); }
std::string ScratchPath(const char* name) { return std::string(Folder()) + name; }

std::string WriteScratch(const char* name, const std::string& bytes) {
    const std::string path = ScratchPath(name);
    // The stream is a temporary that closes at the end of this statement, so the bytes are flushed
    // and the descriptor is released before the path is returned.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

std::string ReadScratch(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// abort skips the exit handlers, so the scratch folder remains after a failed property.
void Require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property does not hold: %s\n", property);
    std::abort();
}

// The count includes the descriptor that opendir itself holds. Both counts that SameOpenFiles
// compares include it, so it cancels out.
int OpenDescriptors() {
    DIR* fds = opendir("/proc/self/fd");
    Require(fds != nullptr, "/proc/self/fd can be read");
    int count = 0;
    while (const dirent* entry = readdir(fds)) count += entry->d_name[0] != '.';
    closedir(fds);
    return count;
}

// Changes only ASCII capitals, whatever the locale, and keeps the length. It works byte by byte,
// so a double-byte character's second byte in that range changes as well.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return s;
}

// The two tables are paired by index: 0x03 is third in kStandIns and becomes the third fragment,
// and 0x0B, the ninth, becomes the closing script tag. Other bytes, such as NUL, TAB, CR, LF and
// those from 0x80 up, are copied as they are.
std::string WithFragments(const std::string& input) {
    static const char* const kFragments[] = {
        "<!-- Tovarine insert -->", "<!-- Tov", "<!-- Tovarine", "<!--Tovarine",
        "<!-- Tovah: hide from old browsers\n", "<!-- Tovarine Lite: next page below -->",
        "<script language=\"Javascript\">", "<script>", "</script>", "pt>", "function preloadNext()  {",
        "// -->", "-->", "\r\n", "<applet code=\"Tov", "<applet code=\"Tovarine", "</applet>",
        "<body onload=\"init()\">", "<body onLoad=\"preloadNext()\">", " onload=", "preloadNext()",
        "; startShow()", "<xmp>", "</xmp>", "<textarea>", "<noframes>",
    };
    static const unsigned char kStandIns[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x0B,
                                              0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16,
                                              0x17, 0x18, 0x19, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};
    // Keeps the index found in one table valid in the other when either is edited.
    static_assert(std::size(kFragments) == std::size(kStandIns));
    std::string page;
    for (const char c : input) {
        const unsigned char* standIn = std::find(std::begin(kStandIns), std::end(kStandIns), c);
        if (standIn == std::end(kStandIns))
            page += c;
        else
            page += kFragments[standIn - kStandIns];
    }
    return page;
}

// The function's definition must match in exact case, while the applet tag is searched for in the
// lowered copy and so matches in any case.
bool MayHoldOurBlock(const std::string& page) {
    const std::string lower = Lower(page);
    return page.find("function preloadNext(") != std::string::npos ||
           lower.find("<applet code=\"tovarine") != std::string::npos ||
           lower.find("<applet code='tovarine") != std::string::npos;
}

// Wider than MayHoldOurBlock: a bare call in an onload is enough here. Whatever satisfies that
// test satisfies this one too, because the lowered definition contains the name searched for.
bool MayHoldOurs(const std::string& page) {
    const std::string lower = Lower(page);
    return lower.find("preloadnext") != std::string::npos || lower.find("<applet code=\"tovarine") != std::string::npos ||
           lower.find("<applet code='tovarine") != std::string::npos;
}
