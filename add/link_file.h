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

// True when accepting the link can lead to a next page: it has no URL scheme, names
// more than a fragment or a query, and a file is there (looked up as above); *path
// then holds the file to open, as FindLinkFile gives it.
bool CanBeNextPage(std::string* path, const char* link, const char* dir, const PageEncoding& encoding);
