// The file that a link or a source names, found as a browser finds it: the value
// read as the browser reads an attribute (references decoded, blanks at both ends
// dropped), up to its first "#" or "?", decoded from the page's encoding, its %XX
// escapes decoded (UTF-8, as URLs carry them), and looked up under the name the
// file system gives that text. When no file has that name, the bytes of that text in
// UTF-8 are tried where names are not UTF-8 (a Shift-JIS locale: a web server there
// serves the file whose name holds the bytes of the browser's UTF-8 path), then the
// value's own bytes, for sites whose files were named in their pages' encoding. Either name
// is looked up as it stands (FindNamedFile): never as a pattern, its letters compared
// as the system compares them when it opens the file.
//
// FindLinkFile is the one answer to "which file does this link name": for a page's
// rel="next", the links offered, the next page of the batch and the next page's
// images, and its path is the file that is then opened.
#pragma once

#include <string>

#include "encoding.h"

// The link's file as the page writes it: trimmed, references to characters below
// 0x80 decoded, up to its first "#" or "?"; a reference to a character from 0x80
// on stays as written, "#" and all. Its folder is the one the block's sources get.
// Reads pairs by the page's lead bytes. out has room for the link's bytes and a NUL.
void LinkFile(char* out, const char* link, const LeadBytes& lead);

// The name under which the file system holds the file that the link names, as a
// browser asks for it (see above). False when the link's text does not decode in the
// page's encoding, its escapes give no UTF-8, the name has no place in the system's
// names, or it is empty.
bool BrowserFileName(std::string* out, const char* link, const PageEncoding& encoding);

// Looks up the file that the link names next to dir: under its browser's name
// first, then under the link's own bytes. True when a file (no folder) is there:
// *path holds dir and the name that found it (the path to open), *storedName the
// file's name as the file system stores it. False, both empty, when none is.
bool FindLinkFile(std::string* path, std::string* storedName, const char* dir, const char* link,
                  const PageEncoding& encoding);

// True when the value, read with these lead bytes, begins with a URL scheme ("https:",
// "mailto:", "data:" ...).
bool HasUrlScheme(const char* value, const LeadBytes& lead);

// Where a page's links lead from: the folder that a relative link is read against
// (the page's, or the one its <base href> names), and the site root that a
// root-relative link ("/x.html") is read against, when the run knows one.
struct LinkBase {
    std::string dir;       // with its separator at the end, or empty for the current folder
    std::string root;      // likewise; none known: empty, and unknown true
    bool rootKnown = false;
    bool offSite = false;  // the base names another site: no link names a file here
};

// The base of a page in pageDir whose <base href> is baseHref (null: none), in a run
// whose site root is root (null: none known).
LinkBase BaseOfPage(const char* pageDir, const char* baseHref, const char* root, const PageEncoding& encoding);

// The file that a page's link names as a web server and a browser find it.
struct LinkTarget {
    std::string path;        // the file to open
    std::string storedName;  // its name as the file system stores it
    std::string linkDir;     // the link's folder as the page writes it (its images' sources go there)
};

// The link read as a browser reads it (tabs and line breaks dropped, "\" read as
// "/"), up to its first "#" or "?", found as a web server finds it: a file, or for a
// folder (".", "..", "dir/", "dir") its index.html, else its index.htm; a folder
// without one is no page. A link with a URL scheme, one of a fragment or a query
// alone, and a root-relative one where no site root is known name nothing. The page
// the link stands in may be the file found: whether it is its own is the caller's.
bool FindLinkTarget(LinkTarget* out, const LinkBase& base, const char* link, const PageEncoding& encoding);
