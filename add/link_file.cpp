#include "link_file.h"

#include <cstring>
#include <string>
#include <vector>

#include "ascii.h"
#include "codepage.h"
#include "names.h"
#include "paths.h"
#include "url_text.h"

namespace {

// Appends the character as UTF-8.
void PutUtf8(std::string* out, long c) {
    if (c < 0x80) {
        *out += static_cast<char>(c);
    } else if (c < 0x800) {
        *out += static_cast<char>(0xC0 | (c >> 6));
        *out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out += static_cast<char>(0xE0 | (c >> 12));
        *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | (c >> 18));
        *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The character of the page at `at` (before end), and how many bytes it takes; 0 when
// no character of the page's encoding starts there.
int PageCharacter(const char* at, const char* end, const PageEncoding& encoding, const LeadBytes& lead, long* c) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(at);
    if (bytes[0] == '&') {
        const ValueChar reference = ValueReader(at, lead).Next();
        *c = reference.value;
        return reference.length;
    }
    if (bytes[0] < 0x80) {
        *c = bytes[0];
        return 1;
    }
    WCHAR units[2];
    int count = 0;
    const int length = DecodeCharacter(encoding, bytes, static_cast<int>(end - at), units, &count);
    if (length == 0) return 0;
    *c = units[0];
    if (count == 2) *c = 0x10000 + ((static_cast<long>(units[0]) - 0xD800) << 10) + (units[1] - 0xDC00);
    return length;
}

// Decodes the %XX escapes of the text in place.
void DecodeEscapes(std::string* text) {
    std::size_t kept = 0;
    const std::size_t n = text->size();
    std::string& t = *text;
    for (std::size_t i = 0; i < n; ++i) {
        const int high = i + 2 < n ? HexDigitValue(t[i + 1]) : -1;
        const int low = high >= 0 ? HexDigitValue(t[i + 2]) : -1;
        if (t[i] == '%' && low >= 0) {
            t[kept++] = static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            t[kept++] = t[i];
        }
    }
    t.resize(kept);
}

// The name that text of the tools' names (UTF-8) gives on this system; false when none.
bool NameOfUtf8(std::string* out, const std::string& utf8) {
    // A name in the system's encoding takes no more bytes than its UTF-8.
    std::string name(utf8.size() + 1, '\0');
    if (!NameFromUtf8(name.data(), static_cast<int>(name.size()), utf8.data(), static_cast<int>(utf8.size())))
        return false;
    name.resize(std::strlen(name.c_str()));
    *out = name;
    return true;
}

// The name that bytes of the ANSI code page give; false when none.
bool NameOfAnsi(std::string* out, const char* ansi) {
    // Each byte of the code page becomes at most three of UTF-8.
    std::string name(3 * std::strlen(ansi) + 1, '\0');
    if (!NameFromAnsi(name.data(), static_cast<int>(name.size()), ansi)) return false;
    name.resize(std::strlen(name.c_str()));
    *out = name;
    return true;
}

bool IsSlash(long c) { return c == '/' || c == '\\'; }

// The path a browser asks a web server for, as bytes: the link's text up to its first
// "#" or "?" in UTF-8, its %XX escapes decoded. False when the text does not decode in
// the page's encoding, whose lead bytes are `lead`.
bool BrowserPath(std::string* out, const char* link, const PageEncoding& encoding, const LeadBytes& lead) {
    out->clear();
    const ValueSpan span = TrimmedValue(link, lead);
    for (const char* at = span.begin; at < span.end;) {
        long c = 0;
        const int length = PageCharacter(at, span.end, encoding, lead, &c);
        if (length == 0) return false;
        if (c == '#' || c == '?') break;
        PutUtf8(out, c);
        at += length;
    }
    DecodeEscapes(out);
    return true;
}

bool BrowserFileNameIn(std::string* out, const char* link, const PageEncoding& encoding, const LeadBytes& lead) {
    std::string utf8;
    if (BrowserPath(&utf8, link, encoding, lead)) return NameOfUtf8(out, utf8);
    out->clear();
    return false;
}

}  // namespace

void LinkFile(char* out, const char* link, const LeadBytes& lead) {
    const ValueSpan span = TrimmedValue(link, lead);
    ValueReader reader(span.begin, lead);
    while (reader.Position() < span.end) {
        const char* at = reader.Position();
        const ValueChar c = reader.Next();
        if (c.value == '#' || c.value == '?') break;
        out = PutDecoded(out, at, c);
    }
    *out = 0;
}

bool BrowserFileName(std::string* out, const char* link, const PageEncoding& encoding) {
    return BrowserFileNameIn(out, link, encoding, LeadBytesOf(encoding));
}

bool FindLinkFile(std::string* path, std::string* storedName, const char* dir, const char* link,
                  const PageEncoding& encoding) {
    // The page's lead bytes, worked out once for the three names tried.
    const LeadBytes lead = LeadBytesOf(encoding);
    std::string name;
    const bool named = BrowserFileNameIn(&name, link, encoding, lead);
    if (named) {
        *path = std::string(dir) + name;
        if (FindNamedFile(storedName, path->c_str())) return true;
    }
    // Where names are not UTF-8 (a Shift-JIS locale), a web server on this machine
    // serves the file whose name holds the very bytes of the browser's UTF-8 path.
    std::string served;
    if (BrowserPath(&served, link, encoding, lead) && !served.empty() && served != name &&
        served.find('\0') == std::string::npos &&
        IsUtf8(reinterpret_cast<const unsigned char*>(served.data()), static_cast<int>(served.size()))) {
        *path = std::string(dir) + served;
        if (FindNamedFile(storedName, path->c_str())) return true;
    }
    // The link's bytes, as the system's A calls would read them, name the file.
    std::vector<char> asWritten(std::strlen(link) + 1);
    LinkFile(asWritten.data(), link, lead);
    std::string asWrittenName;
    if (asWritten[0] != 0 && NameOfAnsi(&asWrittenName, asWritten.data()) && !(named && name == asWrittenName)) {
        *path = std::string(dir) + asWrittenName;
        if (FindNamedFile(storedName, path->c_str())) return true;
    }
    path->clear();
    return false;
}

bool HasUrlScheme(const char* value, const LeadBytes& lead) {
    const ValueSpan span = TrimmedValue(value, lead);
    if (span.begin == span.end || IsSlash(ValueReader(span.begin, lead).Next().value)) return false;
    return IsAbsoluteUrl(span, lead);
}

namespace {

// The link as a browser reads it: tabs, line breaks dropped, "\\" read as "/" (a
// pair's second byte stays as it is).
std::string AsBrowserReads(const char* link, const LeadBytes& lead) {
    std::string out;
    PairToggle pairs(lead);
    for (const char* at = link; *at != 0; ++at) {
        const int c = static_cast<unsigned char>(*at);
        const bool second = pairs.IsSecond(c);
        if (!second && (c == '\t' || c == '\n' || c == '\r')) continue;
        out += !second && c == '\\' ? '/' : static_cast<char>(c);
    }
    return out;
}

// The file part of a link as written ("#" and "?" on cut off), read as a browser reads it.
std::string WrittenFile(const std::string& link, const LeadBytes& lead) {
    std::vector<char> file(link.size() + 1);
    LinkFile(file.data(), link.c_str(), lead);
    return file.data();
}

bool EndsInFolderName(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    return last.empty() || last == "." || last == "..";
}

// The file itself, else as a folder its index page. *asFolder tells which.
bool FindFileOrIndex(std::string* path, std::string* storedName, const std::string& dir, const std::string& name,
                     const PageEncoding& encoding, bool* asFolder) {
    *asFolder = false;
    if (!EndsInFolderName(name) && FindLinkFile(path, storedName, dir.c_str(), name.c_str(), encoding)) return true;
    const std::string folder = name.empty() || name.back() == '/' ? name : name + "/";
    for (const char* index : {"index.html", "index.htm"}) {
        if (FindLinkFile(path, storedName, dir.c_str(), (folder + index).c_str(), encoding)) {
            *asFolder = true;
            return true;
        }
    }
    return false;
}

}  // namespace

LinkBase BaseOfPage(const char* pageDir, const char* baseHref, const char* root, const PageEncoding& encoding) {
    LinkBase base{pageDir, root != nullptr ? root : "", root != nullptr, false};
    if (baseHref == nullptr) return base;
    const LeadBytes lead = LeadBytesOf(encoding);
    const std::string href = AsBrowserReads(baseHref, lead);
    if (HasUrlScheme(href.c_str(), lead) || href.starts_with("//")) {
        base.offSite = true;
        return base;
    }
    const std::string written = WrittenFile(href, lead);
    const std::string folder = EndsInFolderName(written) ? written : DirPrefix(written.c_str(), "/", lead);
    std::string name;
    if (!BrowserFileName(&name, (folder.empty() || folder.back() == '/' ? folder : folder + "/").c_str(), encoding))
        name.clear();
    if (written.starts_with("/")) {
        base.offSite = !base.rootKnown;
        base.dir = base.root + name.substr(1);
    } else {
        base.dir += name;
    }
    return base;
}

bool FindLinkTarget(LinkTarget* out, const LinkBase& base, const char* link, const PageEncoding& encoding) {
    *out = LinkTarget{};
    const LeadBytes lead = LeadBytesOf(encoding);
    const std::string read = AsBrowserReads(link, lead);
    if (base.offSite || HasUrlScheme(read.c_str(), lead)) return false;
    const std::string written = WrittenFile(read, lead);
    // Nothing before "#" or "?" (after blanks): the page itself.
    if (written.empty() || written.starts_with("//")) return false;
    const bool fromRoot = written.front() == '/';
    if (fromRoot && !base.rootKnown) return false;
    bool asFolder = false;
    if (!FindFileOrIndex(&out->path, &out->storedName, fromRoot ? base.root : base.dir,
                         fromRoot ? written.substr(1) : written, encoding, &asFolder))
        return false;
    out->linkDir = !asFolder                ? DirPrefix(written.c_str(), "/", lead)
                   : written.back() == '/' ? written
                                           : written + "/";
    return true;
}
