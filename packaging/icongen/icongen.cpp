// icongen SOURCE.txt OUT.ico
//
// Reads a 32 x 32 picture written as text and writes it as a Windows icon file with
// one 256-colour image (8 bits a pixel). The source holds palette lines
// "<char> rrggbb" (or "<char> none" for a transparent pixel) and then 32 rows of 32
// pixel characters, top row first; lines starting with '#' and empty lines are
// skipped. Palette indices follow the order of the palette lines.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 32;
constexpr int kColours = 256;

struct Entry {
    char key;
    std::uint8_t r, g, b;
    bool transparent;
};

struct Picture {
    std::vector<Entry> palette;
    std::vector<std::string> rows;
};

std::optional<int> HexByte(const std::string& s, std::size_t at) {
    try {
        std::size_t used = 0;
        int v = std::stoi(s.substr(at, 2), &used, 16);
        return used == 2 ? std::optional<int>(v) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<Entry> ParsePaletteLine(const std::string& line) {
    if (line.size() < 3 || line[1] != ' ') return std::nullopt;
    const std::string value = line.substr(2);
    if (value == "none") return Entry{line[0], 0, 0, 0, true};
    if (value.size() != 6) return std::nullopt;
    auto r = HexByte(value, 0), g = HexByte(value, 2), b = HexByte(value, 4);
    if (!r || !g || !b) return std::nullopt;
    return Entry{line[0], std::uint8_t(*r), std::uint8_t(*g), std::uint8_t(*b), false};
}

std::optional<int> IndexOf(const Picture& pic, char key) {
    for (std::size_t i = 0; i < pic.palette.size(); ++i)
        if (pic.palette[i].key == key) return int(i);
    return std::nullopt;
}

bool Fail(const std::string& where, int line, const std::string& why) {
    std::fprintf(stderr, "%s:%d: %s\n", where.c_str(), line, why.c_str());
    return false;
}

// Reads one line into the picture: a palette line before the first row, a row after.
bool TakeLine(Picture& pic, const std::string& line, const std::string& where, int number) {
    if (pic.rows.empty() && line.size() != kSize) {
        auto entry = ParsePaletteLine(line);
        if (!entry) return Fail(where, number, "expected a palette line \"c rrggbb\" or \"c none\"");
        if (IndexOf(pic, entry->key)) return Fail(where, number, "pixel character defined twice");
        if (pic.palette.size() == kColours) return Fail(where, number, "more than 256 colours");
        pic.palette.push_back(*entry);
        return true;
    }
    if (line.size() != kSize) return Fail(where, number, "a row must be 32 characters");
    if (pic.rows.size() == kSize) return Fail(where, number, "more than 32 rows");
    for (char c : line)
        if (!IndexOf(pic, c)) return Fail(where, number, std::string("unknown pixel character ") + c);
    pic.rows.push_back(line);
    return true;
}

std::optional<Picture> ReadPicture(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        Fail(path, 0, "cannot open");
        return std::nullopt;
    }
    Picture pic;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (!TakeLine(pic, line, path, number)) return std::nullopt;
    }
    if (pic.rows.size() != kSize) {
        Fail(path, 0, "the picture needs 32 rows");
        return std::nullopt;
    }
    return pic;
}

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// BITMAPINFOHEADER of an icon image: the height counts the colour and the mask rows.
void PutImageHeader(std::vector<std::uint8_t>& out, std::uint32_t pixelBytes) {
    Put32(out, 40);
    Put32(out, kSize);
    Put32(out, 2 * kSize);
    Put16(out, 1);
    Put16(out, 8);
    Put32(out, 0);
    Put32(out, pixelBytes);
    for (int i = 0; i < 4; ++i) Put32(out, 0);  // resolution, colours used and important
}

// Blue, green, red and a zero byte for each of the 256 entries; unused ones are black.
void PutPalette(std::vector<std::uint8_t>& out, const Picture& pic) {
    for (int i = 0; i < kColours; ++i) {
        const bool used = i < int(pic.palette.size()) && !pic.palette[i].transparent;
        const Entry e = used ? pic.palette[i] : Entry{};
        out.insert(out.end(), {e.b, e.g, e.r, 0});
    }
}

// Rows bottom first. A transparent pixel is black in the colour rows and set in the mask.
void PutPixelsAndMask(std::vector<std::uint8_t>& out, const Picture& pic) {
    for (int y = kSize - 1; y >= 0; --y)
        for (char c : pic.rows[y]) out.push_back(std::uint8_t(*IndexOf(pic, c)));
    for (int y = kSize - 1; y >= 0; --y) {
        std::array<std::uint8_t, kSize / 8> mask{};
        for (int x = 0; x < kSize; ++x)
            if (pic.palette[*IndexOf(pic, pic.rows[y][x])].transparent) mask[x / 8] |= 0x80 >> (x % 8);
        out.insert(out.end(), mask.begin(), mask.end());
    }
}

std::vector<std::uint8_t> IconFile(const Picture& pic) {
    constexpr std::uint32_t kPixelBytes = kSize * kSize + kSize * kSize / 8;
    constexpr std::uint32_t kImageBytes = 40 + 4 * kColours + kPixelBytes;
    constexpr std::uint32_t kImageOffset = 6 + 16;
    std::vector<std::uint8_t> out;
    Put16(out, 0);  // ICONDIR: reserved, type 1 (icon), one image
    Put16(out, 1);
    Put16(out, 1);
    out.insert(out.end(), {kSize, kSize, 0, 0});  // 0 colours in the entry means 256
    Put16(out, 1);                                 // planes
    Put16(out, 8);                                 // bits a pixel
    Put32(out, kImageBytes);
    Put32(out, kImageOffset);
    PutImageHeader(out, kPixelBytes);
    PutPalette(out, pic);
    PutPixelsAndMask(out, pic);
    return out;
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    return out.good() || Fail(path, 0, "cannot write");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icongen SOURCE.txt OUT.ico\n");
        return 2;
    }
    auto pic = ReadPicture(argv[1]);
    return pic && WriteBytes(argv[2], IconFile(*pic)) ? 0 : 1;
}
