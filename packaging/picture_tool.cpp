// Turns a picture source (a 16-entry palette and rows of hex digits, one a pixel,
// top row first) into what the build needs of it:
//
//   picture_tool record IN OUT NAME   C++ source of a LogoBitmap named NAME
//   picture_tool xpm IN OUT NAME      an XPM image for the desktop
//   picture_tool ico IN OUT           a Windows icon, 256 colours (32 x 32 sources)
//   picture_tool png IN OUT SIZE      a SIZE x SIZE PNG image for the desktop's icon theme
//                                     (square sources)
//
// Lines starting with '#' are comments. The source reads:
//   palette
//   R G B          (16 lines, 0..255 each)
//   picture W H
//   H rows of W hex digits
#include <algorithm>
#include <cstdint>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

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

// The picture scaled to size x size: each pixel of the result is the mean of the
// source pixels it covers, weighted by how much of each it covers. Counted in units
// of 1/size of a source pixel, source pixel x spans [x * size, (x + 1) * size) and
// result pixel X spans [X * width, (X + 1) * width).
std::vector<unsigned char> ScaledRgb(const Picture& p, int size) {
    const auto overlap = [size](int source, int result, int sourceCount) {
        const long lo = std::max(long{source} * size, long{result} * sourceCount);
        const long hi = std::min(long{source + 1} * size, long{result + 1} * sourceCount);
        return std::max(0L, hi - lo);
    };
    std::vector<unsigned char> rgb;
    for (int Y = 0; Y < size; ++Y)
        for (int X = 0; X < size; ++X) {
            long sum[3] = {}, total = 0;
            for (int y = Y * p.height / size; y < p.height && y * size < (Y + 1) * p.height; ++y)
                for (int x = X * p.width / size; x < p.width && x * size < (X + 1) * p.width; ++x) {
                    const long weight = overlap(x, X, p.width) * overlap(y, Y, p.height);
                    for (int c = 0; c < 3; ++c) sum[c] += weight * p.palette[p.At(x, y)][c];
                    total += weight;
                }
            for (long s : sum) rgb.push_back(static_cast<unsigned char>((s + total / 2) / total));
        }
    return rgb;
}

void PutBig32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift & 0xFF);
}

// A PNG chunk: length, type, data and the CRC of type and data.
void PutChunk(std::ostream& out, const char* type, const std::string& data) {
    std::string chunk;
    PutBig32(chunk, static_cast<std::uint32_t>(data.size()));
    chunk += std::string(type, 4) + data;
    const auto* typed = reinterpret_cast<const Bytef*>(chunk.data() + 4);
    PutBig32(chunk, static_cast<std::uint32_t>(crc32(0, typed, static_cast<uInt>(chunk.size() - 4))));
    out << chunk;
}

// An 8-bit RGB image without transparency, as the Windows icon is; each row starts
// with filter type 0 (none).
void WritePng(const Picture& p, const char* path, int size) {
    if (p.width != p.height) Fail("an icon source must be square");
    if (size < 1 || size > 1024) Fail("the PNG size must be 1 to 1024");
    const std::vector<unsigned char> rgb = ScaledRgb(p, size);
    std::string rows;
    for (int y = 0; y < size; ++y) {
        rows += '\0';
        rows.append(reinterpret_cast<const char*>(rgb.data()) + y * size * 3, size * 3);
    }
    std::string packed(compressBound(static_cast<uLong>(rows.size())), '\0');
    uLongf packedSize = static_cast<uLongf>(packed.size());
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        Fail("cannot compress the image");
    packed.resize(packedSize);
    std::string header;
    PutBig32(header, static_cast<std::uint32_t>(size));
    PutBig32(header, static_cast<std::uint32_t>(size));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
    std::ofstream out = Create(path);
    out << "\x89PNG\r\n\x1a\n";
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", "");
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
    } else if (mode == "png" && argc == 5) {
        WritePng(Read(argv[2]), argv[3], std::atoi(argv[4]));
    } else {
        std::cerr << "usage: picture_tool record|xpm IN OUT NAME\n"
                     "       picture_tool ico IN OUT\n"
                     "       picture_tool png IN OUT SIZE\n";
        return 2;
    }
    return 0;
}
