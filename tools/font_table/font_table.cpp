// Turns the Shinonome 16-dot fonts into the glyph tables that the program
// compiles in, so that the built program needs no font file:
//
//   font_table KANJI.pcf.gz HALF_WIDTH.pcf.gz OUTPUT.cpp
//
// KANJI is a 16 x 16 font encoded as JIS X 0208 (shnmk16), HALF_WIDTH an
// 8 x 16 font encoded as JIS X 0201 (shnm8x16r). The fonts are PCF, as the
// Debian package installs them, gzipped or not.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kRows = 16;
constexpr int kJisRows = 94;

// PCF table types and format bits.
constexpr std::uint32_t kAccelerators = 1u << 1, kMetrics = 1u << 2, kBitmaps = 1u << 3, kEncodings = 1u << 5,
                        kBdfAccelerators = 1u << 8;
constexpr std::uint32_t kByteMsbFirst = 1u << 2, kBitMsbFirst = 1u << 3, kCompressedMetrics = 0x100;

std::vector<std::uint8_t> ReadGzip(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) throw std::runtime_error("cannot open " + path);
  std::vector<std::uint8_t> data;
  std::uint8_t buffer[65536];
  int n = 0;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) data.insert(data.end(), buffer, buffer + n);
  const bool failed = n < 0;
  gzclose(file);
  if (failed) throw std::runtime_error("cannot read " + path);
  return data;
}

// Reads the file's numbers in the byte order that each table declares, and
// refuses to read past the end.
struct Reader {
  const std::vector<std::uint8_t>& data;
  const std::string& path;

  std::uint32_t u32(std::size_t at, bool msbFirst) const {
    check(at, 4);
    const std::uint8_t* p = data.data() + at;
    return msbFirst ? std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3]
                    : std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
  }
  std::int32_t i32(std::size_t at, bool msbFirst) const { return static_cast<std::int32_t>(u32(at, msbFirst)); }
  std::uint16_t u16(std::size_t at, bool msbFirst) const {
    check(at, 2);
    const std::uint8_t* p = data.data() + at;
    return static_cast<std::uint16_t>(msbFirst ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
  }
  std::int16_t i16(std::size_t at, bool msbFirst) const { return static_cast<std::int16_t>(u16(at, msbFirst)); }
  std::uint8_t u8(std::size_t at) const {
    check(at, 1);
    return data[at];
  }
  void check(std::size_t at, std::size_t size) const {
    if (at > data.size() || data.size() - at < size) throw std::runtime_error(path + ": truncated PCF file");
  }
};

struct Metrics {
  int left = 0, right = 0, width = 0, ascent = 0, descent = 0;
};

// A bitmap font: its glyphs, and which glyph each two-byte encoding has.
struct Font {
  int ascent = 0;
  std::vector<Metrics> metrics;
  std::vector<std::vector<std::uint8_t>> bitmaps;  // rows of bytes, MSB leftmost
  std::vector<int> rowBytes;
  int firstByte1 = 0, lastByte1 = -1, firstByte2 = 0, lastByte2 = -1;
  std::vector<std::uint16_t> encoding;  // 0xFFFF: no glyph

  // The glyph for an encoding, or -1.
  int glyph(int code) const {
    const int b1 = code >> 8, b2 = code & 0xFF;
    if (b1 < firstByte1 || b1 > lastByte1 || b2 < firstByte2 || b2 > lastByte2) return -1;
    const std::uint16_t g =
        encoding[static_cast<std::size_t>((b1 - firstByte1) * (lastByte2 - firstByte2 + 1) + (b2 - firstByte2))];
    return g == 0xFFFF || g >= bitmaps.size() ? -1 : g;
  }

  // The glyph's pixel at (x, y) of its cell, the baseline at the font's
  // ascent from the top.
  bool pixel(int g, int x, int y) const {
    const Metrics& m = metrics[static_cast<std::size_t>(g)];
    const int gy = y - (ascent - m.ascent), gx = x - m.left;
    if (gy < 0 || gy >= m.ascent + m.descent || gx < 0 || gx >= m.right - m.left) return false;
    const std::vector<std::uint8_t>& bits = bitmaps[static_cast<std::size_t>(g)];
    const std::size_t at = static_cast<std::size_t>(gy * rowBytes[static_cast<std::size_t>(g)] + gx / 8);
    return at < bits.size() && (bits[at] >> (7 - gx % 8) & 1);
  }
};

std::uint8_t ReverseBits(std::uint8_t b) {
  b = static_cast<std::uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<std::uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<std::uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

Font ReadPcf(const std::string& path) {
  const std::vector<std::uint8_t> data = ReadGzip(path);
  const Reader r{data, path};
  if (r.u32(0, false) != 0x70636601u) throw std::runtime_error(path + ": not a PCF font");
  struct Table {
    std::uint32_t format = 0;
    std::size_t offset = 0;
    bool found = false;
  };
  Table accelerators, metrics, bitmaps, encodings;
  const std::uint32_t count = r.u32(4, false);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = 8 + 16 * std::size_t{i};
    const std::uint32_t type = r.u32(at, false);
    Table t{r.u32(at + 4, false), r.u32(at + 12, false), true};
    if (type == kMetrics) metrics = t;
    if (type == kBitmaps) bitmaps = t;
    if (type == kEncodings) encodings = t;
    if (type == kBdfAccelerators || (type == kAccelerators && !accelerators.found)) accelerators = t;
  }
  if (!accelerators.found || !metrics.found || !bitmaps.found || !encodings.found)
    throw std::runtime_error(path + ": a PCF table is missing");

  Font font;
  // Each table repeats its format in its first word, little-endian.
  auto msb = [&](const Table& t) { return (r.u32(t.offset, false) & kByteMsbFirst) != 0; };

  font.ascent = r.i32(accelerators.offset + 4 + 8, msb(accelerators));

  {
    const bool m = msb(metrics);
    std::size_t at = metrics.offset + 4;
    const bool compressed = (r.u32(metrics.offset, false) & kCompressedMetrics) != 0;
    const int n = compressed ? r.i16(at, m) : r.i32(at, m);
    at += compressed ? 2 : 4;
    for (int i = 0; i < n; ++i) {
      Metrics g;
      if (compressed) {
        g = {r.u8(at) - 0x80, r.u8(at + 1) - 0x80, r.u8(at + 2) - 0x80, r.u8(at + 3) - 0x80, r.u8(at + 4) - 0x80};
        at += 5;
      } else {
        g = {r.i16(at, m), r.i16(at + 2, m), r.i16(at + 4, m), r.i16(at + 6, m), r.i16(at + 8, m)};
        at += 12;
      }
      font.metrics.push_back(g);
    }
  }

  {
    const std::uint32_t format = r.u32(bitmaps.offset, false);
    const bool m = (format & kByteMsbFirst) != 0, msbBits = (format & kBitMsbFirst) != 0;
    const int pad = 1 << (format & 3), unit = 1 << (format >> 4 & 3);
    std::size_t at = bitmaps.offset + 4;
    const int n = r.i32(at, m);
    at += 4;
    if (n != static_cast<int>(font.metrics.size())) throw std::runtime_error(path + ": glyph counts disagree");
    const std::size_t offsets = at;
    const std::size_t base = offsets + 4 * static_cast<std::size_t>(n) + 16;
    for (int i = 0; i < n; ++i) {
      const Metrics& g = font.metrics[static_cast<std::size_t>(i)];
      const int bytes = ((g.right - g.left + 7) / 8 + pad - 1) / pad * pad;
      const int height = g.ascent + g.descent;
      if (bytes < 0 || height < 0) throw std::runtime_error(path + ": bad glyph metrics");
      const std::size_t start = base + r.u32(offsets + 4 * static_cast<std::size_t>(i), m);
      r.check(start, static_cast<std::size_t>(bytes * height));
      std::vector<std::uint8_t> bits(data.begin() + static_cast<std::ptrdiff_t>(start),
                                     data.begin() + static_cast<std::ptrdiff_t>(start) + bytes * height);
      // Bring the rows to bytes in reading order, the leftmost pixel in bit 7.
      const auto step = static_cast<std::size_t>(unit);
      if (msbBits != m && unit > 1)
        for (std::size_t k = 0; k + step <= bits.size(); k += step)
          for (std::size_t a = 0, b = step - 1; a < b; ++a, --b) std::swap(bits[k + a], bits[k + b]);
      if (!msbBits)
        for (std::uint8_t& b : bits) b = ReverseBits(b);
      font.bitmaps.push_back(std::move(bits));
      font.rowBytes.push_back(bytes);
    }
  }

  {
    const bool m = msb(encodings);
    const std::size_t at = encodings.offset + 4;
    font.firstByte2 = r.i16(at, m);
    font.lastByte2 = r.i16(at + 2, m);
    font.firstByte1 = r.i16(at + 4, m);
    font.lastByte1 = r.i16(at + 6, m);
    if (font.lastByte2 < font.firstByte2 || font.lastByte1 < font.firstByte1)
      throw std::runtime_error(path + ": empty encoding");
    const int n = (font.lastByte2 - font.firstByte2 + 1) * (font.lastByte1 - font.firstByte1 + 1);
    for (int i = 0; i < n; ++i) font.encoding.push_back(r.u16(at + 10 + 2 * static_cast<std::size_t>(i), m));
  }
  return font;
}

// One glyph as the program stores it: per 8-pixel column band, 16 rows.
using Glyph = std::vector<std::uint8_t>;

Glyph Cut(const Font& font, int g, int bands) {
  Glyph out(static_cast<std::size_t>(bands * kRows));
  for (int band = 0; band < bands; ++band)
    for (int y = 0; y < kRows; ++y) {
      std::uint8_t row = 0;
      for (int x = 0; x < 8; ++x)
        if (font.pixel(g, band * 8 + x, y)) row = static_cast<std::uint8_t>(row | 0x80 >> x);
      out[static_cast<std::size_t>(band * kRows + y)] = row;
    }
  return out;
}

// What a code without a glyph shows: a hollow box the height of a capital,
// one per half-width cell, so that it cannot be taken for a character.
Glyph ReplacementBox(int bands) {
  Glyph box(static_cast<std::size_t>(bands * kRows), 0);
  for (int band = 0; band < bands; ++band)
    for (int y = 1; y <= 14; ++y) box[static_cast<std::size_t>(band * kRows + y)] = y == 1 || y == 14 ? 0xFE : 0x82;
  return box;
}

void WriteGlyph(std::FILE* out, const Glyph& glyph, int bands) {
  std::fputs("  {", out);
  for (int band = 0; band < bands; ++band) {
    if (bands > 1) std::fputs(band ? ", {" : "{", out);
    for (int y = 0; y < kRows; ++y)
      std::fprintf(out, "%s0x%02x", y ? "," : "", glyph[static_cast<std::size_t>(band * kRows + y)]);
    if (bands > 1) std::fputs("}", out);
  }
  std::fputs("},\n", out);
}

// The character widths the text screen's cells need.
void CheckWidth(const Font& font, int g, int width, const std::string& path) {
  if (font.metrics[static_cast<std::size_t>(g)].width != width)
    throw std::runtime_error(path + ": a glyph is not " + std::to_string(width) + " pixels wide");
}

void Generate(const std::string& kanjiPath, const std::string& halfWidthPath, const std::string& outPath) {
  const Font kanji = ReadPcf(kanjiPath);
  const Font halfWidth = ReadPcf(halfWidthPath);

  std::vector<Glyph> single{ReplacementBox(1)};
  std::vector<int> singleIndex(256, 0);
  for (int code = 0; code < 256; ++code) {
    // JIS X 0201: the Roman set and the half-width katakana; the font's
    // other codes are no characters of the text screen.
    const bool character = (code >= 0x20 && code <= 0x7E) || (code >= 0xA1 && code <= 0xDF);
    const int g = character ? halfWidth.glyph(code) : -1;
    if (g < 0) continue;
    CheckWidth(halfWidth, g, 8, halfWidthPath);
    singleIndex[static_cast<std::size_t>(code)] = static_cast<int>(single.size());
    single.push_back(Cut(halfWidth, g, 1));
  }

  std::vector<Glyph> dual{ReplacementBox(2)};
  std::vector<int> dualIndex(kJisRows * kJisRows, 0);
  for (int row = 1; row <= kJisRows; ++row)
    for (int cell = 1; cell <= kJisRows; ++cell) {
      const int g = kanji.glyph((0x20 + row) << 8 | (0x20 + cell));
      if (g < 0) continue;
      CheckWidth(kanji, g, 16, kanjiPath);
      dualIndex[static_cast<std::size_t>((row - 1) * kJisRows + cell - 1)] = static_cast<int>(dual.size());
      dual.push_back(Cut(kanji, g, 2));
    }
  if (single.size() < 96 || dual.size() < 6000) throw std::runtime_error("the fonts lack the Japanese character sets");

  const std::string temporary = outPath + ".tmp";
  std::FILE* out = std::fopen(temporary.c_str(), "w");
  if (!out) throw std::runtime_error("cannot write " + temporary);
  std::fprintf(out,
               "// Made by tools/font_table from the Shinonome fonts (public domain); do not edit.\n"
               "#include \"screen/font_table.h\"\n\n"
               "const int kSingleByteGlyphCount = %zu;\nconst int kDoubleByteGlyphCount = %zu;\n\n",
               single.size(), dual.size());
  std::fputs("const std::uint8_t kSingleByteGlyphIndex[256] = {", out);
  for (std::size_t i = 0; i < singleIndex.size(); ++i)
    std::fprintf(out, "%s%d", i == 0 ? "\n  " : i % 32 ? "," : ",\n  ", singleIndex[i]);
  std::fputs("\n};\n\nconst std::uint8_t kSingleByteGlyphs[][kGlyphRows] = {\n", out);
  for (const Glyph& g : single) WriteGlyph(out, g, 1);
  std::fputs("};\n\nconst std::uint16_t kDoubleByteGlyphIndex[kJisRows * kJisCells] = {", out);
  for (std::size_t i = 0; i < dualIndex.size(); ++i)
    std::fprintf(out, "%s%d", i == 0 ? "\n  " : i % 24 ? "," : ",\n  ", dualIndex[i]);
  std::fputs("\n};\n\nconst std::uint8_t kDoubleByteGlyphs[][2][kGlyphRows] = {\n", out);
  for (const Glyph& g : dual) WriteGlyph(out, g, 2);
  std::fputs("};\n", out);
  const bool failed = std::ferror(out) != 0;
  if (std::fclose(out) != 0 || failed) throw std::runtime_error("cannot write " + temporary);
  if (std::rename(temporary.c_str(), outPath.c_str()) != 0) throw std::runtime_error("cannot write " + outPath);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: font_table KANJI.pcf.gz HALF_WIDTH.pcf.gz OUTPUT.cpp\n", stderr);
    return 2;
  }
  try {
    Generate(argv[1], argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "font_table: %s\n", e.what());
    return 1;
  }
  return 0;
}
