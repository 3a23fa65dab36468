// Turns a picture source (a 16-entry palette and rows of hex digits, one a pixel,
// top row first) into what the build needs of it:
//
//   picture_tool record IN OUT NAME   C++ source of a LogoBitmap named NAME
//   picture_tool xpm IN OUT NAME      an XPM image for the desktop
//   picture_tool ico IN OUT           a Windows icon, 256 colours (32 x 32 sources)
//
// Lines starting with '#' are comments. The source reads:
//   palette
//   R G B          (16 lines, 0..255 each)
//   picture W H
//   H rows of W hex digits
#include <cstdint>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    int palette[16][3] = {};
    std::vector<std::string> rows;  // top row first, one hex digit a pixel

    int At(int x, int y) const {
        const char c = rows[y][x];
        return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    }
};

[[noreturn]] void Fail(const std::string& why) {
    std::cerr << "picture_tool: " << why << "\n";
    std::exit(1);
}

bool NextLine(std::istream& in, std::string* line) {
    while (std::getline(in, *line))
        if (!line->empty() && (*line)[0] != '#') return true;
    return false;
}

bool IsHexRow(const std::string& row, int width) {
    if (static_cast<int>(row.size()) != width) return false;
    for (char c : row)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

Picture Read(const char* path) {
    std::ifstream in(path);
    if (!in) Fail(std::string("cannot read ") + path);
    Picture p;
    std::string line;
    if (!NextLine(in, &line) || line != "palette") Fail("a palette must come first");
    for (auto& entry : p.palette) {
        if (!NextLine(in, &line)) Fail("the palette needs 16 entries");
        std::istringstream rgb(line);
        if (!(rgb >> entry[0] >> entry[1] >> entry[2])) Fail("bad palette entry: " + line);
        for (int v : entry)
            if (v < 0 || v > 255) Fail("palette value out of range: " + line);
    }
    if (!NextLine(in, &line)) Fail("no picture");
    std::istringstream size(line);
    std::string word;
    if (!(size >> word >> p.width >> p.height) || word != "picture" || p.width <= 0 ||
        p.height <= 0)
        Fail("expected 'picture WIDTH HEIGHT': " + line);
    for (int y = 0; y < p.height; ++y) {
        if (!NextLine(in, &line) || !IsHexRow(line, p.width))
            Fail("row " + std::to_string(y) + " must hold " + std::to_string(p.width) +
                 " hex digits");
        p.rows.push_back(line);
    }
    if (NextLine(in, &line)) Fail("more rows than the picture's height");
    return p;
}

std::ofstream Create(const char* path) {
    std::ofstream out(path, std::ios::binary);
    if (!out) Fail(std::string("cannot write ") + path);
    return out;
}

// Rows bottom first, two pixels a byte with the left one in the upper four bits.
void WriteRecord(const Picture& p, const char* path, const std::string& name) {
    std::ofstream out = Create(path);
    out << "// Made by picture_tool from the tool's picture source; edit that instead.\n"
        << "#include \"logo.h\"\n\nnamespace {\n\nconst unsigned char kPixels[] = {\n";
    for (int y = p.height - 1; y >= 0; --y) {
        out << "   ";
        for (int x = 0; x < p.width; x += 2) {
            const int right = x + 1 < p.width ? p.At(x + 1, y) : 0;
            char byte[8];
            std::snprintf(byte, sizeof byte, " 0x%02X,", p.At(x, y) << 4 | right);
            out << byte;
        }
        out << "\n";
    }
    out << "};\n\n}  // namespace\n\nextern const LogoBitmap " << name << ";\n"
        << "const LogoBitmap " << name << " = {\n    " << p.width << ", " << p.height
        << ", 16,\n    {";
    for (const auto& e : p.palette) out << "{" << e[0] << ", " << e[1] << ", " << e[2] << "}, ";
    out << "},\n    kPixels,\n};\n";
}

void WriteXpm(const Picture& p, const char* path, const std::string& name) {
    std::ofstream out = Create(path);
    out << "/* XPM */\nstatic const char* " << name << "[] = {\n\"" << p.width << " "
        << p.height << " 16 1\",\n";
    for (int i = 0; i < 16; ++i) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "\"%X c #%02X%02X%02X\",\n", i, p.palette[i][0],
                      p.palette[i][1], p.palette[i][2]);
        out << entry;
    }
    for (int y = 0; y < p.height; ++y) {
        std::string row = p.rows[y];
        for (char& c : row) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        out << "\"" << row << (y + 1 < p.height ? "\",\n" : "\"\n");
    }
    out << "};\n";
}

void Put16(std::ostream& out, unsigned v) {
    out.put(static_cast<char>(v & 0xFF)).put(static_cast<char>(v >> 8 & 0xFF));
}
void Put32(std::ostream& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// One 8-bit image: the icon directory, a bitmap header, 256 palette entries (the
// picture's 16, then black), the pixels bottom row first, and an empty mask.
void WriteIco(const Picture& p, const char* path) {
    if (p.width != 32 || p.height != 32) Fail("an icon source must be 32 x 32");
    const std::uint32_t maskRow = 4;  // 32 bits, already a multiple of four bytes
    const std::uint32_t size = 40 + 256 * 4 + 32 * 32 + 32 * maskRow;
    std::ofstream out = Create(path);
    Put16(out, 0), Put16(out, 1), Put16(out, 1);          // reserved, type icon, one image
    out.put(32).put(32).put(0).put(0);                     // size, 256 colours, reserved
    Put16(out, 1), Put16(out, 8), Put32(out, size), Put32(out, 6 + 16);
    Put32(out, 40), Put32(out, 32), Put32(out, 64);        // height counts image and mask
    Put16(out, 1), Put16(out, 8), Put32(out, 0), Put32(out, 32 * 32 + 32 * maskRow);
    Put32(out, 0), Put32(out, 0), Put32(out, 256), Put32(out, 0);
    for (int i = 0; i < 256; ++i) {
        const int* e = i < 16 ? p.palette[i] : nullptr;
        out.put(static_cast<char>(e ? e[2] : 0)).put(static_cast<char>(e ? e[1] : 0));
        out.put(static_cast<char>(e ? e[0] : 0)).put(0);
    }
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; ++x) out.put(static_cast<char>(p.At(x, y)));
    for (std::uint32_t i = 0; i < 32 * maskRow; ++i) out.put(0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "record" && argc == 5) {
        WriteRecord(Read(argv[2]), argv[3], argv[4]);
    } else if (mode == "xpm" && argc == 5) {
        WriteXpm(Read(argv[2]), argv[3], argv[4]);
    } else if (mode == "ico" && argc == 4) {
        WriteIco(Read(argv[2]), argv[3]);
    } else {
        std::cerr << "usage: picture_tool record|xpm IN OUT NAME\n"
                     "       picture_tool ico IN OUT\n";
        return 2;
    }
    return 0;
}
