// The programs as Windows loads them: each carries icon resource 128, one 32 x 32
// image of 256 colours, purple for the add tool and red for the remove tool.
#include <gtest/gtest.h>

#include <windows.h>

namespace {

#pragma pack(push, 2)
// With packing of 2 this entry takes 14 bytes and starts at byte 6 of the group, as in the
// resource. Default alignment would move it to byte 8, and its fields would be read from the wrong
// places.
struct GroupIconEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
struct GroupIcon {
    WORD reserved, type, count;
    GroupIconEntry entry[1];
};
#pragma pack(pop)

// Types 14 and 3 are RT_GROUP_ICON and RT_ICON. The group is a directory that names its images by
// identifier, and an image is a resource of its own, so reaching it takes two lookups.
const LPCSTR kGroupIconType = MAKEINTRESOURCEA(14);
const LPCSTR kIconType = MAKEINTRESOURCEA(3);

// A program's file opened as data, and its icon group 128 with the image it names.
class ProgramIcon {
public:
    // Loading as a data file maps the resources without running the program. A failed step leaves
    // the later pointers null, so the tests check group() and image() before they read through
    // them.
    explicit ProgramIcon(const char* exe) : module_(LoadLibraryExA(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
        if (module_ == nullptr) return;
        group_ = static_cast<const GroupIcon*>(Find(MAKEINTRESOURCEA(128), kGroupIconType, nullptr));
        if (group_ != nullptr && group_->count >= 1)
            image_ = static_cast<const BITMAPINFOHEADER*>(
                Find(MAKEINTRESOURCEA(group_->entry[0].id), kIconType, &imageBytes_));
    }
    // group_ and image_ point into the mapped file, so they must not be used after this.
    ~ProgramIcon() {
        if (module_ != nullptr) FreeLibrary(module_);
    }
    const GroupIcon* group() const { return group_; }
    const BITMAPINFOHEADER* image() const { return image_; }
    DWORD imageBytes() const { return imageBytes_; }

    // Counts the image's pixels that are strong red, and those that are purple.
    void CountTones(int* red, int* purple) const {
        // Needs a non-null image. The palette follows the 40-byte header and takes 256 * 4 = 1024
        // bytes, so the pixels start at byte 1064.
        const RGBQUAD* palette = reinterpret_cast<const RGBQUAD*>(image_ + 1);
        const BYTE* pixels = reinterpret_cast<const BYTE*>(palette + 256);
        *red = *purple = 0;
        // One byte per pixel, and rows of 32 bytes need no padding to a multiple of 4, so 1024
        // bytes in a row are the colour rows and the mask is not reached.
        for (int i = 0; i < 32 * 32; ++i) {
            const RGBQUAD c = palette[pixels[i]];
            if (c.rgbRed > 200 && c.rgbGreen < 100 && c.rgbBlue < 100) ++*red;
            // Purple is judged against green: (128, 0, 128) passes here and is too dark for the
            // red test. The two tests can overlap, as with (210, 10, 90), which adds to both
            // counts.
            if (c.rgbBlue > c.rgbGreen + 40 && c.rgbRed > c.rgbGreen + 20) ++*purple;
        }
    }

private:
    // Null when the resource is absent, and then size is left as it was. The pointer needs no
    // freeing of its own.
    const void* Find(LPCSTR name, LPCSTR type, DWORD* size) {
        HRSRC found = FindResourceA(module_, name, type);
        if (found == nullptr) return nullptr;
        if (size != nullptr) *size = SizeofResource(module_, found);
        return LockResource(LoadResource(module_, found));
    }
    HMODULE module_;
    const GroupIcon* group_ = nullptr;
    const BITMAPINFOHEADER* image_ = nullptr;
    DWORD imageBytes_ = 0;
};

struct Program {
    const char* exe;
    bool red;  // else purple, without red
};
const Program kPrograms[] = {{TOVARINE_ADD_EXE, false}, {TOVARINE_REMOVE_EXE, true}};

TEST(IconResource, OneImage32x32With256Colours) {
    for (const Program& p : kPrograms) {
        ProgramIcon icon(p.exe);
        ASSERT_NE(icon.group(), nullptr) << p.exe << " has no icon group 128";
        ASSERT_EQ(icon.group()->count, 1) << p.exe;
        const GroupIconEntry& e = icon.group()->entry[0];
        EXPECT_EQ(e.width, 32) << p.exe;
        EXPECT_EQ(e.height, 32) << p.exe;
        EXPECT_EQ(e.colours, 0) << p.exe;  // 0 stands for 256
        EXPECT_EQ(e.bitCount, 8) << p.exe;
        ASSERT_NE(icon.image(), nullptr) << p.exe;
        EXPECT_EQ(icon.image()->biWidth, 32) << p.exe;
        EXPECT_EQ(icon.image()->biHeight, 64) << p.exe;  // colour rows, then mask rows
        EXPECT_EQ(icon.image()->biBitCount, 8) << p.exe;
        // TRUE asks for an icon rather than a cursor, and 0x00030000 is the format version the
        // call expects.
        HICON loaded = CreateIconFromResourceEx(
            reinterpret_cast<PBYTE>(const_cast<BITMAPINFOHEADER*>(icon.image())), icon.imageBytes(),
            TRUE, 0x00030000, 32, 32, 0);
        EXPECT_NE(loaded, nullptr) << p.exe << ": Windows makes no icon of it";
        if (loaded != nullptr) DestroyIcon(loaded);
    }
}

TEST(IconResource, PurpleForAddingRedForRemoving) {
    for (const Program& p : kPrograms) {
        ProgramIcon icon(p.exe);
        ASSERT_NE(icon.image(), nullptr) << p.exe;
        int red, purple;
        icon.CountTones(&red, &purple);
        // Binds both programs: the remove tool needs at least 101 red pixels, the add tool may
        // have at most 100.
        EXPECT_EQ(red > 100, p.red) << p.exe << ": " << red << " red pixels";
        if (!p.red) {
            EXPECT_GT(purple, 100) << p.exe;
        }
    }
}

}  // namespace
