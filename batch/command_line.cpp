#include "command_line.h"

#include <algorithm>
#include <cstring>

#include "ascii.h"
#include "syscalls.h"
#include "win32.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// The run's option of that name; false when the tools know none of it.
bool TakeOption(const std::string& arg, RunOptions* options) {
    if (arg == "-n" || arg == "--dry-run") {
        options->dryRun = true;
        return true;
    }
    return false;
}

bool IsSeparator(char c) { return std::strchr(kNativeSeparators, c) != nullptr || c == '/'; }

// .html and .htm, as written on Linux (as a shell's *.html lists them), in any case on
// Windows (as Explorer and a web server there take them).
bool IsPageName(const std::string& name) {
    for (const char* extension : {".html", ".htm"}) {
        const std::size_t size = std::strlen(extension);
        if (name.size() <= size) continue;
        const std::string end = name.substr(name.size() - size);
#ifdef _WIN32
        if (std::equal(end.begin(), end.end(), extension,
                       [](char a, char b) { return AsciiLower(a) == b; }))
            return true;
#else
        if (end == extension) return true;
#endif
    }
    return false;
}

// The length of the run of digits at s[i].
std::size_t DigitRun(const std::string& s, std::size_t i) {
    std::size_t end = i;
    while (end < s.size() && IsDigit(s[end])) ++end;
    return end - i;
}

// Compares the numbers of two runs of digits: <0, 0 or >0.
int CompareNumbers(const std::string& a, std::size_t i, std::size_t n, const std::string& b, std::size_t j,
                   std::size_t m) {
    while (n > 1 && a[i] == '0') ++i, --n;
    while (m > 1 && b[j] == '0') ++j, --m;
    if (n != m) return n < m ? -1 : 1;
    return a.compare(i, n, b, j, m);
}

// The names of a folder's pages and of the subfolders to follow, each in natural order.
struct FolderEntries {
    std::vector<std::string> pages;
    std::vector<std::string> folders;
};

FolderEntries ListFolder(const std::string& folder) {
    FolderEntries entries;
    FoundFile found;
    const HANDLE search = Sys().find((folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        const std::string name = found.name;
        const bool isFolder = (found.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool isLink = (found.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (isFolder && !isLink && name[0] != '.')
            entries.folders.push_back(name);
        else if (!isFolder && IsPageName(name))
            entries.pages.push_back(name);
    } while (Sys().findNext(search, &found));
    Sys().findClose(search);
    std::sort(entries.pages.begin(), entries.pages.end(), NaturalLess);
    std::sort(entries.folders.begin(), entries.folders.end(), NaturalLess);
    return entries;
}

// folder ends with a separator.
void AddFolderPages(const std::string& folder, const std::string& root, std::vector<GivenPage>* pages) {
    const FolderEntries entries = ListFolder(folder);
    for (const std::string& name : entries.pages) pages->push_back({folder + name, root});
    for (const std::string& name : entries.folders)
        AddFolderPages(folder + name + kNativeSeparators[0], root, pages);
}

}  // namespace

CommandLine ReadCommandLine(const ArgList& args) {
    CommandLine line;
    bool options = true;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && IsOption(arg)) {
            if (!TakeOption(arg, &line.options) && line.unknownOption.empty()) line.unknownOption = arg;
        } else {
            line.operands.push_back(arg);
        }
    }
    return line;
}

bool IsFolder(const std::string& path) {
    if (path.empty()) return false;
    const DWORD attributes = Sys().attributes(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return true;
    // A link named on the command line is followed: its "." is the folder it names.
    const DWORD through = Sys().attributes((path + kNativeSeparators[0] + ".").c_str());
    return through != INVALID_FILE_ATTRIBUTES && (through & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<GivenPage> PagesOf(const std::vector<std::string>& operands) {
    std::vector<GivenPage> pages;
    for (const std::string& operand : operands) {
        if (!IsFolder(operand)) {
            pages.push_back({operand, ""});
            continue;
        }
        const std::string folder = IsSeparator(operand.back()) ? operand : operand + kNativeSeparators[0];
        const std::size_t before = pages.size();
        AddFolderPages(folder, folder, &pages);
        if (pages.size() == before) pages.push_back({operand, folder, true});
    }
    return pages;
}

bool NaturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const std::size_t n = DigitRun(a, i), m = DigitRun(b, j);
        if (n > 0 && m > 0) {
            if (const int order = CompareNumbers(a, i, n, b, j, m); order != 0) return order < 0;
            i += n, j += m;
            continue;
        }
        const char x = AsciiLower(a[i]), y = AsciiLower(b[j]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        ++i, ++j;
    }
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    return a < b;  // names alike but for case or zeros: still one order
}
