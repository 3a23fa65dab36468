// The .exe files as Windows and Explorer see them: a version resource that names the
// program, an application manifest that runs it as the invoking user on Windows 7 to
// 11, and a file that stays one small, self-contained GUI program.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <windows.h>

#include "version.h"

namespace {

struct Program {
    const char* exe;
    const char* fileName;
    const char* describes;  // a word its file description holds
};
const Program kPrograms[] = {
    {TOVARINE_ADD_EXE, "addTovarineLite.exe", "puts"},
    {TOVARINE_REMOVE_EXE, "delTovarineLite.exe", "takes"},
};

// The version resource of a program, read as Explorer reads it.
class VersionInfo {
public:
    // A size of 0 and a failed read both end with data_ empty, which is what found() reports.
    // String() and Fixed() are for use after that check.
    explicit VersionInfo(const char* exe) {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(exe, &ignored);
        if (size == 0) return;
        data_.resize(size);
        if (!GetFileVersionInfoA(exe, 0, size, data_.data())) data_.clear();
    }
    bool found() const { return !data_.empty(); }

    // Looks only in the string table for language 0409 (US English) and code page 04b0 (1200,
    // Unicode). A value that is missing or empty comes back as "", so the comparison in the test
    // fails with a readable message.
    std::string String(const char* name) const {
        const std::string path = std::string("\\StringFileInfo\\040904b0\\") + name;
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(data_.data(), path.c_str(), &value, &length) || length == 0) return "";
        return static_cast<const char*>(value);
    }
    // The path "\\" asks for the root block, the fixed-size part. The result points into data_ and
    // lives no longer than this object.
    const VS_FIXEDFILEINFO* Fixed() const {
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(data_.data(), "\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
            return nullptr;
        return static_cast<const VS_FIXEDFILEINFO*>(value);
    }

private:
    std::vector<char> data_;
};

TEST(ProgramFile, VersionResourceNamesTheProgram) {
    for (const Program& p : kPrograms) {
        VersionInfo info(p.exe);
        ASSERT_TRUE(info.found()) << p.exe << " has no version resource";
        EXPECT_EQ(info.String("ProductName"), "Tovarine Lite") << p.exe;
        EXPECT_EQ(info.String("FileVersion"), TOVARINE_VERSION_TEXT) << p.exe;
        EXPECT_EQ(info.String("ProductVersion"), TOVARINE_VERSION_TEXT) << p.exe;
        EXPECT_EQ(info.String("OriginalFilename"), p.fileName) << p.exe;
        EXPECT_NE(info.String("FileDescription").find(p.describes), std::string::npos)
            << p.exe << ": " << info.String("FileDescription");
        const VS_FIXEDFILEINFO* fixed = info.Fixed();
        ASSERT_NE(fixed, nullptr) << p.exe;
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu) << p.exe;
        // The high word is the major number and the low word the minor, so 1.7 is 0x00010007. The
        // two lower parts, in dwFileVersionLS, are not checked.
        EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(7, 1)) << p.exe << ": not version 1.7";
        EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP)) << p.exe;
    }
}

// Resource type 24, identifier 1: the manifest Windows reads when it starts the program.
std::string Manifest(const char* exe) {
    HMODULE module = LoadLibraryExA(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) return "";
    std::string text;
    // The text is copied by its resource size, since it carries no promise of a closing zero, and
    // before FreeLibrary takes the mapping away.
    if (HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)))
        text.assign(static_cast<const char*>(LockResource(LoadResource(module, found))),
                    SizeofResource(module, found));
    FreeLibrary(module);
    return text;
}

TEST(ProgramFile, ManifestRunsAsInvokerOnWindows7To11) {
    // Matched as exact text, so the manifest must use double quotes and lower-case hex digits as
    // here.
    const char* const kWanted[] = {
        "level=\"asInvoker\"",
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // Windows 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // Windows 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
    };
    for (const Program& p : kPrograms) {
        const std::string manifest = Manifest(p.exe);
        ASSERT_FALSE(manifest.empty()) << p.exe << " has no manifest resource 1";
        // rfind from position 0 can match only at the very start, so a byte order mark or a blank
        // before the declaration fails.
        EXPECT_EQ(manifest.rfind("<?xml", 0), 0u) << p.exe;
        for (const char* wanted : kWanted)
            EXPECT_NE(manifest.find(wanted), std::string::npos) << p.exe << " lacks " << wanted;
    }
}

// The program file's bytes, with the PE headers and the imported DLLs read from them.
class ProgramImage {
public:
    // A file that cannot be opened leaves bytes_ empty, and Headers() then returns null.
    explicit ProgramImage(const char* exe) {
        std::ifstream in(exe, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::size_t size() const { return bytes_.size(); }
    const IMAGE_NT_HEADERS64* Headers() const {
        if (bytes_.size() < sizeof(IMAGE_DOS_HEADER)) return nullptr;
        const auto* dos = At<IMAGE_DOS_HEADER>(0);
        if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
        // e_lfanew in the DOS header holds the file offset of the PE headers; At() returns null if
        // they would run past the end of the file.
        const auto* nt = At<IMAGE_NT_HEADERS64>(dos->e_lfanew);
        return nt != nullptr && nt->Signature == IMAGE_NT_SIGNATURE ? nt : nullptr;
    }
    // Needs Headers() to be non-null, so the test asserts that first. Addresses in the import
    // table are relative to the loaded image, hence FileOffset() before each read.
    std::vector<std::string> ImportedDlls() const {
        std::vector<std::string> dlls;
        const IMAGE_DATA_DIRECTORY& dir =
            Headers()->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (DWORD rva = dir.VirtualAddress;; rva += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
            const auto* import = At<IMAGE_IMPORT_DESCRIPTOR>(FileOffset(rva));
            // The table has no count; a descriptor whose Name is 0 closes it. An address outside
            // the sections gives null and ends the walk too, so a program without imports yields
            // an empty list.
            if (import == nullptr || import->Name == 0) break;
            dlls.push_back(At<char>(FileOffset(import->Name)));
        }
        return dlls;
    }

private:
    template <typename T>
    const T* At(std::size_t offset) const {
        // Null unless a whole T fits. The offset bytes_.size(), which FileOffset() returns for a
        // miss, therefore gives null even for a single char.
        return offset + sizeof(T) <= bytes_.size() ? reinterpret_cast<const T*>(&bytes_[offset]) : nullptr;
    }
    // Turns an address in the loaded image into a place in the file through the section that
    // covers it. With a section at address 0x2000 stored at 0x600 in the file, 0x2010 becomes
    // 0x2010 - 0x2000 + 0x600 = 0x610.
    std::size_t FileOffset(DWORD rva) const {
        const IMAGE_NT_HEADERS64* nt = Headers();
        const auto* section = IMAGE_FIRST_SECTION(nt);
        for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section)
            if (rva >= section->VirtualAddress && rva < section->VirtualAddress + section->Misc.VirtualSize)
                return rva - section->VirtualAddress + section->PointerToRawData;
        return bytes_.size();
    }
    std::vector<char> bytes_;
};

bool IsSystemDll(const std::string& name) {
    // Compared without regard to case, as Windows treats DLL names. A DLL outside this list, such
    // as a compiler's runtime library, makes the test fail, so a new system import has to be added
    // here.
    for (const char* dll : {"KERNEL32.dll", "USER32.dll", "GDI32.dll", "msvcrt.dll"})
        if (_stricmp(name.c_str(), dll) == 0) return true;
    return false;
}

TEST(ProgramFile, SelfContainedGuiProgramUnderTwoMegabytes) {
    for (const Program& p : kPrograms) {
        ProgramImage image(p.exe);
        // The limit is 2 * 1048576 = 2097152 bytes. An unreadable file has size 0 and passes here,
        // but the header check below stops it.
        EXPECT_LT(image.size(), 2u << 20) << p.exe;
        const IMAGE_NT_HEADERS64* nt = image.Headers();
        ASSERT_NE(nt, nullptr) << p.exe << " is no PE file";
        EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI) << p.exe;
        for (const std::string& dll : image.ImportedDlls())
            EXPECT_TRUE(IsSystemDll(dll)) << p.exe << " needs " << dll;
    }
}

}  // namespace
