// A font file's bytes for stb_truetype, read a part at a time: only what the game's texts use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct stbtt_fontinfo;

namespace tb::render {

// On desktop an anonymous mapping the size of the file that holds only what has been read
// into it: the tables stb_truetype walks (the table directory, cmap, head, hhea, maxp, the
// kerning, CFF outlines) at open, then each glyph's metrics and outline when it is first used
// (ensureGlyph). The rest of the mapping is never touched and takes no memory, where a mapping
// of the file itself brings in the 64 KiB around every page read. Read whole on the web.
class FontBytes {
  public:
    FontBytes() = default;
    ~FontBytes();
    FontBytes(const FontBytes&) = delete;
    FontBytes& operator=(const FontBytes&) = delete;

    bool open(const std::string& path);
    const unsigned char* data() const;
    std::size_t size() const { return size_; }

    // Makes the bytes stb_truetype reads for one glyph present: its advance and side bearing,
    // its place in the glyph table and its outline, with the glyphs a compound one is made of.
    void ensureGlyph(const stbtt_fontinfo& info, int glyph);

  private:
    bool openSparse(const std::string& path);
    void ensureOutline(const stbtt_fontinfo& info, int glyph, int depth);
    // Reads the pages holding [offset, offset + length) that are not read yet; what cannot be
    // read stays zero, which stb_truetype takes for an empty table or glyph.
    void ensure(std::size_t offset, std::size_t length);
    std::uint32_t be16(std::size_t at) const;
    std::uint32_t be32(std::size_t at) const;

    static constexpr std::size_t kPage = 4096;
    // The sparse mapping and the file it is read from (the web reads fonts whole instead).
    void* sparse_ = nullptr;
    [[maybe_unused]] std::size_t mappedSize_ = 0;
    [[maybe_unused]] int fd_ = -1;
    std::vector<bool> pages_;  // of the sparse mapping: read
    std::size_t size_ = 0;
    std::vector<unsigned char> read_;  // the whole file, where there is no sparse mapping
};

}  // namespace tb::render
