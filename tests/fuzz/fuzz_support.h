// What the fuzz targets share: a quiet user interface, the page file that each input
// is written to, the code page chosen by the input, and property checks that stop
// the run with a message.
#pragma once

#include "codepage.h"
#include "rewrite.h"
#include "streams.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// The input's first byte chooses the code page: odd for 932 (Shift-JIS lead bytes),
// even for none. The bytes after it are returned.
std::string StartRun(const std::uint8_t* data, std::size_t size);

// The page with each control byte that no page needs (0x01 to 0x08, 0x0B, 0x0E to
// 0x19, 0x1B to 0x1F) standing for a fragment of the add tool's marks or of the
// comments, scripts, applets and onloads of authors that begin like them, so that the
// fuzzer puts such fragments together as it puts bytes together.
std::string WithFragments(const std::string& input);

// The page holds something the remove tool may take for the add tool's: our call
// (preloadnext, in any case) or an applet named with the marker word. A page
// without either holds none of our blocks.
bool MayHoldOurs(const std::string& page);
// The page may hold a block of ours: our function's definition or an applet named
// with the marker word. Without either, nothing of it is ours, our call included.
bool MayHoldOurBlock(const std::string& page);

// Path of a file in this process's scratch folder (on tmpfs where there is one);
// the folder is made once and removed at exit.
std::string ScratchPath(const char* name);
// Writes bytes to the scratch file `name` and returns its path.
std::string WriteScratch(const char* name, const std::string& bytes);
std::string ReadScratch(const std::string& path);
// The scratch folder, with its trailing "/".
std::string ScratchFolder();

// The streams and the temporary names of the process's runs.
RunStreams& Streams();
TempNames& AddNames();
TempNames& RemoveNames();

// The lead bytes with which a target's own model reads a page: the system's after
// StartRun, until the target sets its page's.
LeadBytes& ModelLeadBytes();
inline bool IsLeadByte(int c) { return ModelLeadBytes().Leads(c); }
// A byte after a lead byte ends its pair only when it can end one in the code page
// (0x80 and up, or the code page's letters and signs from 0x40 on); else it stands alone.
inline bool EndsPair(int c) { return ModelLeadBytes().EndsPair(c); }

// Ends the run (a crash to the fuzzer) when a property does not hold.
void Require(bool holds, const char* property);

// How many files the process has open (its entries in /proc/self/fd).
int OpenDescriptors();
// Made first in each input's run: when the run ends, as many files are open as when
// it began. A file left open by one input is carried into every later one, and a long
// run then runs out of them.
class SameOpenFiles {
public:
    SameOpenFiles() : before_(OpenDescriptors()) {}
    ~SameOpenFiles() { Require(OpenDescriptors() == before_, "every file opened for an input is closed again"); }
    SameOpenFiles(const SameOpenFiles&) = delete;
    SameOpenFiles& operator=(const SameOpenFiles&) = delete;

private:
    int before_;
};

std::string Lower(std::string s);
