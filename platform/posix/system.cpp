// Process, code page, language and time services.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <string>
#include <vector>

#include "language.h"
#include "posix.h"

namespace {

// Holds the process-wide command line, arguments, code page and language, and answers the
// Win32-style queries from them. PosixStart fills them from the locale and argv; the setters can
// replace them later. Arguments are kept either as a list with a joined line or, after
// SetCommandLine, as a line alone.
std::string g_commandLine;
std::vector<std::string> g_arguments;
std::vector<char*> g_argumentVector;  // into g_arguments, ended by a null; empty when none
int g_codePage = 0;
LANGID g_lang = 0x0409;

bool HoldsBlank(const char* s) { return std::strchr(s, ' ') != nullptr; }

bool IsShiftJisCodeset(const char* codeset) {
    for (const char* name : {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932", "WINDOWS-31J", "MS_KANJI"})
        if (strcasecmp(codeset, name) == 0) return true;
    return false;
}

// An empty variable counts as unset: LC_ALL="" with LANG=ja_JP.UTF-8 gives the latter. The result
// is never null, so strncmp can take it.
const char* FirstSet(const char* const* names) {
    for (; *names != nullptr; ++names) {
        const char* v = std::getenv(*names);
        if (v != nullptr && *v != 0) return v;
    }
    return "";
}

}  // namespace

std::string JoinCommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) line += ' ';
        const bool quote = argv[i][0] == 0 || HoldsBlank(argv[i]);
        if (quote) line += '"';
        line += argv[i];
        if (quote) line += '"';
    }
    return line;
}

void SetArguments(const std::vector<std::string>& args) {
    std::vector<char*> pointers;
    // Copied before the pointers are taken, as they point into these strings; g_argumentVector
    // must be rebuilt whenever g_arguments changes.
    g_arguments = args;
    for (std::string& a : g_arguments) pointers.push_back(a.data());
    g_commandLine = JoinCommandLine(static_cast<int>(pointers.size()), pointers.data());
    // The null goes in after the join, which reads through every pointer it is given.
    pointers.push_back(nullptr);
    g_argumentVector = pointers;
}

void SetCommandLine(const std::string& line) {
    g_commandLine = line;
    g_arguments.clear();
    g_argumentVector.clear();
}
void SetAnsiCodePage(int codePage) { g_codePage = codePage; }
int AnsiCodePage() { return g_codePage; }
void SetUserLangID(LANGID lang) { g_lang = lang; }

void PosixStart(int argc, char** argv) {
    // Must precede nl_langinfo, which otherwise reports the codeset of the startup "C" locale.
    std::setlocale(LC_CTYPE, "");
    SetAnsiCodePage(IsShiftJisCodeset(nl_langinfo(CODESET)) ? 932 : 0);
    static const char* const kLanguageVars[] = {"LC_ALL", "LC_MESSAGES", "LANG", nullptr};
    SetUserLangID(std::strncmp(FirstSet(kLanguageVars), "ja", 2) == 0 ? kLangJapanese : 0x0409);
    SetArguments(std::vector<std::string>(argv, argv + argc));
}

LPSTR GetCommandLineA() { return g_commandLine.data(); }

char** GetArgumentVector(int* count) {
    // count is left untouched here; otherwise it omits the closing null, so 4 entries give 3.
    if (g_argumentVector.empty()) return nullptr;
    *count = static_cast<int>(g_argumentVector.size()) - 1;
    return g_argumentVector.data();
}

HMODULE GetModuleHandleA(LPCSTR) {
    static char self;
    return reinterpret_cast<HMODULE>(&self);
}

// Outside Shift-JIS no byte is a lead byte, as in UTF-8, the encoding of today's locales.
UINT GetACP() { return g_codePage == 932 ? 932 : 65001; }

BOOL IsDBCSLeadByte(BYTE b) { return g_codePage == 932 && IsCp932LeadByte(b); }

LANGID GetUserDefaultLangID() { return g_lang; }
