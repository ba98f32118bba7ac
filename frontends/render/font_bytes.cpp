// Reading a font file a part at a time for stb_truetype (see font_bytes.h).
#include "frontends/render/font_bytes.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#if !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tb::render {

namespace {
// Serves a font file's bytes from one address range that is filled page by page, or from a plain
// buffer holding the whole file. Opening tries the paged way first and falls back to the full
// read. The paged way loads the table directory and the tables needed whole, and each glyph's
// metrics and outline follow on request. Every such load goes through one routine that marks pages
// as read, and numbers are decoded only after their bytes were asked for, since an unread page
// reads as zeros.
constexpr std::size_t kMaxFontBytes = 64 << 20;
}  // namespace

FontBytes::~FontBytes() {
#if !defined(__EMSCRIPTEN__)
    if (sparse_) munmap(sparse_, mappedSize_);
    if (fd_ >= 0) ::close(fd_);
#endif
}

// Opening at the end makes tellg give the size; an unopened, empty or over-limit file returns
// false. After this full read sparse_ stays null, which turns the later ensure calls into no-ops.
bool FontBytes::open(const std::string& path) {
    if (openSparse(path)) return true;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size <= 0 || size > static_cast<std::streamoff>(kMaxFontBytes)) return false;
    read_.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(read_.data()), size)) return false;
    size_ = read_.size();
    return true;
}

const unsigned char* FontBytes::data() const {
    return sparse_ ? static_cast<const unsigned char*>(sparse_) : read_.data();
}

bool FontBytes::openSparse(const std::string& path) {
#if defined(__EMSCRIPTEN__)
    (void)path;
    return false;
#else
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 12 ||
        static_cast<std::size_t>(st.st_size) > kMaxFontBytes) {
        ::close(fd);
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    // Rounded up to whole pages: a 10000-byte file gets 12288 bytes, three pages.
    const std::size_t mapped = (size + kPage - 1) / kPage * kPage;
    // Writable because ensure copies file bytes into it; pages not yet filled read as zeros.
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
        ::close(fd);
        return false;
    }
    // ensure works from these members, so they must be set before the first call below. The
    // descriptor stays open because glyph pages are read from it later.
    fd_ = fd;
    sparse_ = p;
    size_ = size;
    mappedSize_ = mapped;
    pages_.assign(mapped / kPage, false);
    // The table directory (of a collection's first face), then the tables stb_truetype walks
    // whole; hmtx, loca and glyf are read a glyph at a time.
    ensure(0, 16);
    // In a collection the first face's offset is at byte 12, hence the 16 bytes loaded above; a
    // plain font starts at 0.
    const std::size_t face = std::memcmp(data(), "ttcf", 4) == 0 ? be32(12) : 0;
    ensure(face, 12);
    const std::size_t tables = be16(face + 4);
    ensure(face + 12, 16 * tables);
    auto tagAt = [&](std::size_t i, const char* tag) {
        return std::memcmp(data() + face + 12 + 16 * i, tag, 4) == 0;
    };
    bool gpos = false;  // stb_truetype kerns from GPOS when there is one, else from kern
    // A pass of its own, so the choice about kern does not depend on the directory's order. The
    // bound keeps entry i, which ends at face + 28 + 16 * i, inside the file, as tagAt does not
    // check.
    for (std::size_t i = 0; i < tables && face + 28 + 16 * i <= size_; ++i)
        gpos = gpos || tagAt(i, "GPOS");
    for (std::size_t i = 0; i < tables && face + 28 + 16 * i <= size_; ++i) {
        const bool walked = tagAt(i, "cmap") || tagAt(i, "head") || tagAt(i, "hhea") ||
                            tagAt(i, "maxp") || tagAt(i, "CFF ") || tagAt(i, "GPOS") ||
                            (!gpos && tagAt(i, "kern"));
        const std::size_t entry = face + 12 + 16 * i;
        if (walked) ensure(be32(entry + 8), be32(entry + 12));
    }
    return true;
#endif
}

// Call before stb_truetype reads the glyph's metrics or outline.
void FontBytes::ensureGlyph(const stbtt_fontinfo& info, int glyph) {
    if (!sparse_ || glyph < 0 || glyph >= info.numGlyphs) return;
    if (info.hhea && info.hmtx) {
        const std::uint32_t longMetrics = be16(static_cast<std::size_t>(info.hhea) + 34);
        const std::size_t hmtx = static_cast<std::size_t>(info.hmtx);
        const std::size_t g = static_cast<std::size_t>(glyph);
        // Glyphs past the last full entry share its advance and keep only a 2-byte bearing. With 3
        // full entries, glyph 5 takes its advance from hmtx + 8 and its bearing from hmtx + 16.
        if (longMetrics > 0) ensure(hmtx + 4 * std::min<std::size_t>(g, longMetrics - 1), 4);
        if (g >= longMetrics) ensure(hmtx + 4 * longMetrics + 2 * (g - longMetrics), 2);
    }
    ensureOutline(info, glyph, 0);
}

void FontBytes::ensureOutline(const stbtt_fontinfo& info, int glyph, int depth) {
    // CFF outlines were read whole at open; a compound glyph nested deeper is a broken font.
    if (!info.glyf || !info.loca || glyph < 0 || glyph >= info.numGlyphs || depth > 8) return;
    const std::size_t loca = static_cast<std::size_t>(info.loca);
    const std::size_t glyf = static_cast<std::size_t>(info.glyf);
    const std::size_t g = static_cast<std::size_t>(glyph);
    std::size_t from = 0, to = 0;
    if (info.indexToLocFormat == 0) {
        // Both this glyph's entry and the next are needed, as the next one's offset marks the end.
        // The short format stores offsets halved.
        ensure(loca + g * 2, 4);
        from = glyf + be16(loca + g * 2) * std::size_t{2};
        to = glyf + be16(loca + g * 2 + 2) * std::size_t{2};
    } else {
        ensure(loca + g * 4, 8);
        from = glyf + be32(loca + g * 4);
        to = glyf + be32(loca + g * 4 + 4);
    }
    // Equal offsets mean a glyph without an outline, such as a space.
    if (to <= from || to > size_) return;
    ensure(from, to - from);
    if (to - from < 10 || (be16(from) & 0x8000) == 0) return;  // no parts: a simple glyph
    // A compound glyph: each part's flags and glyph, then its offset and transform.
    std::size_t at = from + 10;
    for (;;) {
        if (at + 4 > to) return;
        const std::uint32_t flags = be16(at);
        // The depth limit also ends a glyph that names itself as a part.
        ensureOutline(info, static_cast<int>(be16(at + 2)), depth + 1);
        at += 4 + ((flags & 0x1) ? 4 : 2);                                      // word offsets
        at += (flags & 0x8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;  // the scale
        if (!(flags & 0x20)) return;                                            // more parts
    }
}

void FontBytes::ensure(std::size_t offset, std::size_t length) {
#if defined(__EMSCRIPTEN__)
    (void)offset;
    (void)length;
#else
    if (!sparse_ || offset >= size_ || length == 0) return;
    // Clamping against what remains keeps a huge length from a damaged table from overflowing.
    // Offset 4000 with length 200 ends at 4200 and touches pages 0 and 1.
    const std::size_t end = offset + std::min(length, size_ - offset);
    for (std::size_t page = offset / kPage; page * kPage < end; ++page) {
        if (pages_[page]) continue;
        // Marked before reading, so a page whose read fails is not tried again.
        pages_[page] = true;
        const std::size_t at = page * kPage;
        const std::size_t want = std::min(kPage, size_ - at);
        auto* to = static_cast<unsigned char*>(sparse_) + at;
        std::size_t got = 0;
        // pread may deliver less than asked, so it repeats until the page is full, the file ends
        // or an error occurs.
        while (got < want) {
            const ssize_t n = pread(fd_, to + got, want - got, static_cast<off_t>(at + got));
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
    }
#endif
}

// Big-endian, as font files store numbers: bytes 1 and 2 give 258. Past the end it gives 0, and it
// loads nothing itself.
std::uint32_t FontBytes::be16(std::size_t at) const {
    if (at + 2 > size_) return 0;
    const unsigned char* p = data() + at;
    return static_cast<std::uint32_t>(p[0]) << 8 | p[1];
}

std::uint32_t FontBytes::be32(std::size_t at) const {
    if (at + 4 > size_) return 0;
    const unsigned char* p = data() + at;
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace tb::render
