// What the command line asks of a run: its options, and the pages it names, a folder
// standing for the pages in it.
#pragma once

#include <string>
#include <vector>

#include "paths.h"

// The options of a run, as both tools take them.
struct RunOptions {
    bool dryRun = false;  // -n, --dry-run: say what the run would do, and change nothing
};

// The options, wherever they stand before "--", and the names of pages and folders.
// "-" alone is a name.
struct CommandLine {
    RunOptions options;
    std::vector<std::string> operands;
    std::string unknownOption;  // the first option the tools do not know, or empty
};

CommandLine ReadCommandLine(const ArgList& args);

// One page of the run: its path, and the folder given on the command line that it was
// found in, which is the site root of its root-relative links ("/x.html").
struct GivenPage {
    std::string path;
    std::string siteRoot;  // ends with a separator; empty for a page named itself
    bool folderWithoutPages = false;  // a folder given that holds no page: path names it
};

// The pages the operands stand for, in the order given: a page as it is named (a name
// that is no folder, whether there or not, is left to the driver to report); a folder
// as its pages (.html and .htm; any case on Windows), its own in natural name order
// first, then those of each subfolder the same way. Hidden folders (a leading ".")
// and symbolic links to folders are not followed. A folder without a page stands as
// itself in the list, for the driver to report.
std::vector<GivenPage> PagesOf(const std::vector<std::string>& operands);

// True when a is before b in the order a file manager lists names: letters in any
// case alike, a run of digits by its value ("p2" before "p10").
bool NaturalLess(const std::string& a, const std::string& b);

// True when path names a folder (a symbolic link to one given by name is followed).
bool IsFolder(const std::string& path);
