// Glyph baking with stb_truetype into shared R8 pages, and the line layout of UI texts.
#include "frontends/render/font.h"

#include "frontends/render/font_bytes.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

namespace tb::render {

namespace {

// Bake sizes in pixels per em; steps of at most 1.25 keep the shrink factor above 0.8.
constexpr int kBakeLadder[] = {10, 12, 14, 16, 18, 20,  24,  28,  32,  36,  40,  48,
                               56, 64, 72, 80, 96, 112, 128, 144, 160, 192, 224, 256};
// Once this many pages exist and the last one has no room, reserve() fails. The glyph is then left
// undrawn, though layout() still moves the pen past it.
constexpr int kMaxPages = 64;  // 16 MiB of glyphs at most, a quarter MiB at a time
// Empty texels kept to the right of and below each glyph, so linear filtering at its edge does not
// pick up a neighbour.
constexpr int kPad = 1;
constexpr int kWhiteBlock = 4;  // a 4x4 white square at the top left of page 0
// Faces with the glyphs DejaVu lacks (Chinese first), the first one present is used.
constexpr const char* kFallbackFonts[] = {
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
};

}  // namespace

// One opened font with two caches. Metrics are in font units and hold for every size; glyphs
// depend on the bake size and point into the atlas pages, which is why releaseGl() clears them and
// keeps the metrics.
struct FontAtlas::Face {
    FontBytes data;
    // Keeps a pointer into the font's bytes, so both must live and die in the same Face.
    stbtt_fontinfo info{};
    float unitsToEm = 0;  // scale that maps one em to one pixel
    int ascent = 0, descent = 0, lineGap = 0;
    struct Metrics {
        int glyphIndex;
        int advance;
    };
    std::unordered_map<std::uint32_t, Metrics> metrics;
    std::unordered_map<std::uint64_t, Glyph> glyphs;  // (bake size << 32) | code point

    // Looks a code point up once and remembers the result, a missing one (index 0) included. The
    // returned reference survives later insertions, as unordered_map never moves its elements;
    // advanceOf() relies on that when it holds two at a time.
    const Metrics& metricsOf(std::uint32_t cp) {
        auto it = metrics.find(cp);
        if (it != metrics.end()) return it->second;
        Metrics m{stbtt_FindGlyphIndex(&info, static_cast<int>(cp)), 0};
        // Must come before stb_truetype reads this glyph. The box, bitmap and kerning calls
        // elsewhere first get their index from metricsOf(), so they depend on this step too.
        data.ensureGlyph(info, m.glyphIndex);
        int lsb = 0;
        stbtt_GetGlyphHMetrics(&info, m.glyphIndex, &m.advance, &lsb);
        return metrics.emplace(cp, m).first->second;
    }
};

FontAtlas::FontAtlas() = default;

// Defined here because Face is complete only in this file. No texture is deleted on destruction:
// call releaseGl() first, while the GL context is current.
FontAtlas::~FontAtlas() = default;

namespace {

// Returns a fully set up face or null, never a half-read one; the reason goes to `error` when the
// caller passes one. As a template it takes the atlas's nested Face type from its caller.
template <class FaceT>
std::unique_ptr<FaceT> readFace(const std::string& path, std::string* error) {
    auto f = std::make_unique<FaceT>();
    if (!f->data.open(path)) {
        if (error) *error = "cannot read font " + path;
        return nullptr;
    }
    // stb_truetype trusts its input; check the basics before handing it over. A collection
    // (.ttc) gives its first face.
    if (f->data.size() < 12 || stbtt_GetFontOffsetForIndex(f->data.data(), 0) < 0 ||
        !stbtt_InitFont(&f->info, f->data.data(), stbtt_GetFontOffsetForIndex(f->data.data(), 0))) {
        if (error) *error = "not a usable TrueType font: " + path;
        return nullptr;
    }
    // Asking for one pixel per em gives a factor that only needs multiplying by a size. With 2048
    // units per em it is 1/2048, so an advance of 1024 at size 20 comes to 10.
    f->unitsToEm = stbtt_ScaleForMappingEmToPixels(&f->info, 1.0f);
    stbtt_GetFontVMetrics(&f->info, &f->ascent, &f->descent, &f->lineGap);
    return f;
}

}  // namespace

// Replaces the style's face only once the new one has loaded; after a failure the earlier face
// stays in use.
bool FontAtlas::load(FaceStyle style, const std::string& path, std::string* error) {
    auto f = readFace<Face>(path, error);
    if (!f) return false;
    faces_[static_cast<int>(style)] = std::move(f);
    return true;
}

// Chooses the face for one code point, glyph index 0 meaning that a face lacks it. The fallback is
// opened at the first miss and tried only once, so a system without these fonts does not search
// the disk for each missing character.
FontAtlas::Face* FontAtlas::faceFor(Face& primary, std::uint32_t cp) {
    if (primary.metricsOf(cp).glyphIndex != 0) return &primary;
    if (!fallbackTried_) {
        fallbackTried_ = true;
        // The first font that loads is kept, even if it lacks this code point; the later paths are
        // then not consulted.
        for (const char* path : kFallbackFonts)
            if ((fallback_ = readFace<Face>(path, nullptr))) break;
    }
    if (fallback_ && fallback_->metricsOf(cp).glyphIndex != 0) return fallback_.get();
    return nullptr;  // no face has it: drawn as nothing rather than as a box
}

bool FontAtlas::hasAnyFace() const {
    return faces_[0] || faces_[1];
}

// A style that was not loaded borrows the other one's face, so bold text may come out regular.
// Null only when neither is loaded, which callers must check.
FontAtlas::Face* FontAtlas::face(FaceStyle style) {
    if (auto& f = faces_[static_cast<int>(style)]) return f.get();
    return faces_[0] ? faces_[0].get() : faces_[1].get();
}

// Picks the smallest ladder size not below the wanted one, so glyphs are shrunk rather than
// enlarged: 21 gives 24. Above 256 the largest is used and drawn enlarged.
int FontAtlas::bakeSizeFor(float pixelSize) {
    for (int s : kBakeLadder)
        if (static_cast<float>(s) >= pixelSize) return s;
    return kBakeLadder[std::size(kBakeLadder) - 1];
}

// Both whiteTexture() and reserve() call this first, so page 0 carries the white square whichever
// runs first. It needs a current GL context.
void FontAtlas::ensurePage0() {
    if (!pages_.empty()) return;
    Page p;
    glGenTextures(1, &p.texture);
    glBindTexture(GL_TEXTURE_2D, p.texture);
    std::vector<std::uint8_t> zero(static_cast<std::size_t>(kPageSize) * kPageSize, 0);
    for (int y = 0; y < kWhiteBlock; ++y)
        for (int x = 0; x < kWhiteBlock; ++x)
            zero[static_cast<std::size_t>(y) * kPageSize + x] = 255;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kPageSize, kPageSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 zero.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    p.shelfX = kWhiteBlock + kPad;
    pages_.push_back(p);
}

GLuint FontAtlas::whiteTexture() {
    ensurePage0();
    return pages_[0].texture;
}

// The centre of the white square, two texels in from each side. Linear filtering there blends only
// white texels, so the colour stays exactly full.
void FontAtlas::whiteUv(float& u, float& v) const {
    u = v = (kWhiteBlock * 0.5f) / kPageSize;
}

GLuint FontAtlas::pageTexture(int page) const {
    return page >= 0 && page < static_cast<int>(pages_.size()) ? pages_[page].texture : 0;
}

// Pages and cached glyphs must go together, since a glyph's page number and texture coordinates
// mean nothing without its page. Glyphs placed by earlier layout() calls are stale afterwards as
// well; the next glyph() or whiteTexture() call starts again at page 0.
void FontAtlas::releaseGl() {
    for (auto& p : pages_)
        if (p.texture) glDeleteTextures(1, &p.texture);
    pages_.clear();
    for (auto& f : faces_)
        if (f) f->glyphs.clear();
    if (fallback_) fallback_->glyphs.clear();
}

// Packs glyphs left to right on shelves, filling only the newest page; earlier pages are not
// revisited. On failure page, x and y are left untouched.
bool FontAtlas::reserve(int w, int h, int& page, int& x, int& y) {
    ensurePage0();
    // Without this check a glyph larger than a page would add page after page, fitting on none.
    if (w + kPad > kPageSize || h + kPad > kPageSize) return false;
    for (;;) {
        // Fetched anew on each round, because push_back below may move the pages in memory.
        Page& p = pages_.back();
        if (p.shelfX + w + kPad > kPageSize) {  // next shelf
            // The next shelf starts below the tallest glyph of this one: heights 12, 18 and 15
            // move it down by 18 + kPad.
            p.shelfY += p.shelfHeight + kPad;
            p.shelfX = 0;
            p.shelfHeight = 0;
        }
        if (p.shelfY + h + kPad <= kPageSize) {
            page = static_cast<int>(pages_.size()) - 1;
            x = p.shelfX;
            y = p.shelfY;
            p.shelfX += w + kPad;
            p.shelfHeight = std::max(p.shelfHeight, h);
            return true;
        }
        if (static_cast<int>(pages_.size()) >= kMaxPages) return false;
        Page n;
        glGenTextures(1, &n.texture);
        glBindTexture(GL_TEXTURE_2D, n.texture);
        // Uploaded as zeros because a texture created without data has undefined contents, which
        // would show in the padding.
        std::vector<std::uint8_t> zero(static_cast<std::size_t>(kPageSize) * kPageSize, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kPageSize, kPageSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                     zero.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        pages_.push_back(n);
    }
}

// Bakes a glyph at its first use for this size and returns the cached entry afterwards. Empty
// shapes such as the space, and glyphs that found no room, are cached too, so they are not tried
// again until releaseGl().
const Glyph& FontAtlas::glyph(Face& f, int bakePx, std::uint32_t cp) {
    std::uint64_t key = (static_cast<std::uint64_t>(bakePx) << 32) | cp;
    auto it = f.glyphs.find(key);
    if (it != f.glyphs.end()) return it->second;

    Glyph g;
    int gi = f.metricsOf(cp).glyphIndex;
    float scale = f.unitsToEm * static_cast<float>(bakePx);
    // The box is relative to the pen on the baseline with y pointing down, so y0 is usually
    // negative; layout() turns it over.
    stbtt_GetGlyphBitmapBox(&f.info, gi, scale, scale, &g.x0, &g.y0, &g.x1, &g.y1);
    int w = g.x1 - g.x0, h = g.y1 - g.y0;
    int page = -1, x = 0, y = 0;
    if (w > 0 && h > 0 && reserve(w, h, page, x, y)) {
        scratch_.assign(static_cast<std::size_t>(w) * h, 0);
        stbtt_MakeGlyphBitmap(&f.info, scratch_.data(), w, h, w, scale, scale, gi);
        glBindTexture(GL_TEXTURE_2D, pages_[page].texture);
        // Rows are packed at w bytes each. Under GL's default alignment of 4, a glyph 7 wide would
        // be read as rows of 8 and come out slanted.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RED, GL_UNSIGNED_BYTE, scratch_.data());
        g.page = page;
        g.u0 = static_cast<float>(x) / kPageSize;
        g.v0 = static_cast<float>(y) / kPageSize;
        g.u1 = static_cast<float>(x + w) / kPageSize;
        g.v1 = static_cast<float>(y + h) / kPageSize;
    }
    return f.glyphs.emplace(key, g).first->second;
}

// Malformed input never fails: each bad byte gives one U+FFFD and decoding resumes at the byte
// after it. E2 82 41 gives U+FFFD, U+FFFD, 'A', so a cut-off sequence does not swallow the
// character behind it.
void decodeUtf8(std::string_view s, std::vector<std::uint32_t>& out) {
    out.clear();
    std::size_t i = 0, n = s.size();
    while (i < n) {
        auto b = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = 0xFFFD;
        int len = 1;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
        } else {
            len = 0;  // a stray continuation byte or 0xF8..0xFF
        }
        if (len >= 2) {
            // A sequence running past the end is rejected here, before the loop could read beyond
            // the text.
            bool ok = i + len <= n;
            // Keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82
            // AC starts with 2, then becomes 0x82 and finally 0x20AC.
            std::uint32_t v = b & (0x7F >> len);
            for (int k = 1; ok && k < len; ++k) {
                auto c = static_cast<unsigned char>(s[i + k]);
                if ((c & 0xC0) != 0x80) ok = false;
                v = (v << 6) | (c & 0x3F);
            }
            // Overlong forms, surrogates and values past U+10FFFF are malformed too.
            static constexpr std::uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
            if (ok && v >= kMin[len] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                cp = v;
            } else {
                len = 1;
            }
        }
        out.push_back(cp);
        i += len > 0 ? static_cast<std::size_t>(len) : 1;
    }
}

// The text's code points with their faces, and its lines: broken at '\n' and wrapped at
// spaces to `maxWidth`; wrapping drops the space it breaks at. Layout and measurement share it,
// so what a test measures is what the renderer draws.
void FontAtlas::breakLines(Face& f, std::string_view text, float fontSize, float maxWidth,
                           std::vector<Line>& lines) {
    // The lines hold index ranges into codepoints_, not text. They, and the faces in faceOf_,
    // match only until the next breakLines() call, which measure() also makes.
    lines.clear();
    decodeUtf8(text, codepoints_);
    auto& cps = codepoints_;
    cps.erase(std::remove(cps.begin(), cps.end(), std::uint32_t('\r')), cps.end());
    for (auto& c : cps)
        if (c == '\t') c = ' ';
    // Empty text has no lines, while a lone '\n' gives two empty ones.
    if (cps.empty()) return;

    // Each code point's face: the text's own, or the fallback for what it lacks.
    auto& faces = faceOf_;
    faces.resize(cps.size());
    for (std::size_t i = 0; i < cps.size(); ++i) faces[i] = faceFor(f, cps[i]);
    const std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t begin = 0;
    bool afterWrap = false;
    for (;;) {
        float width = 0, widthAtSpace = 0;
        std::size_t j = begin, lastSpace = npos;
        bool wrapped = false;
        for (; j < cps.size() && cps[j] != '\n'; ++j) {
            if (cps[j] == ' ') lastSpace = j, widthAtSpace = width;
            float a = advanceOf(j, fontSize);
            // Only a visible character can trigger a wrap, and only after a space; a single word
            // wider than the box runs over. With advances of 10 and maxWidth 40, "ab cd" overflows
            // at 'd' and gives "ab", width 20, then "cd".
            if (cps[j] != ' ' && width + a > maxWidth && lastSpace != npos) {
                wrapped = true;
                break;
            }
            width += a;
        }
        if (wrapped) {
            lines.push_back({begin, lastSpace, widthAtSpace, afterWrap});
            begin = lastSpace + 1;
            afterWrap = true;
            continue;
        }
        // Trailing spaces do not count for alignment.
        std::size_t end = j;
        while (end > begin && cps[end - 1] == ' ') width -= advanceOf(--end, fontSize);
        lines.push_back({begin, end, std::max(width, 0.0f), afterWrap});
        // Checked after the push, so a text ending in '\n' still gets its last, empty line.
        if (j >= cps.size()) break;
        begin = j + 1;  // past the '\n'
        afterWrap = false;
    }
}

// The pen's advance after code point i of the scratch text, kerning with the next one.
float FontAtlas::advanceOf(std::size_t i, float fontSize) const {
    const auto& cps = codepoints_;
    Face* g = faceOf_[i];
    if (!g) return 0.0f;
    const auto& m = g->metricsOf(cps[i]);
    float a = static_cast<float>(m.advance);
    // Kerning needs both glyph indices from the same font, so none is applied across a change of
    // face or a line end.
    if (i + 1 < cps.size() && cps[i + 1] != '\n' && faceOf_[i + 1] == g) {
        const auto& n = g->metricsOf(cps[i + 1]);
        a += static_cast<float>(stbtt_GetGlyphKernAdvance(&g->info, m.glyphIndex, n.glyphIndex));
    }
    return a * g->unitsToEm * fontSize;
}

FontAtlas::Extent FontAtlas::measure(std::string_view text, float fontSize, bool bold,
                                     float maxWidth) {
    Extent e;
    Face* fp = face(bold ? FaceStyle::Bold : FaceStyle::Regular);
    // Written as a negated comparison so that a NaN size is turned away too.
    if (!fp || text.empty() || !(fontSize > 0.5f)) return e;
    Face& f = *fp;
    std::vector<Line> lines;
    breakLines(f, text, fontSize, maxWidth > 0 ? maxWidth : 1e30f, lines);
    const float unit = f.unitsToEm * fontSize;
    e.lines = static_cast<int>(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        e.width = std::max(e.width, l.width);
        const bool lastOfParagraph = i + 1 == lines.size() || !lines[i + 1].afterWrap;
        // An orphan is a wrapped paragraph whose last line is a single word: "one two" / "three"
        // counts, "one" / "two three" does not.
        if (l.afterWrap && lastOfParagraph &&
            std::find(codepoints_.begin() + static_cast<std::ptrdiff_t>(l.begin),
                      codepoints_.begin() + static_cast<std::ptrdiff_t>(l.end),
                      std::uint32_t(' ')) ==
                codepoints_.begin() + static_cast<std::ptrdiff_t>(l.end))
            e.orphan = true;
    }
    // The descent is negative in font units, so subtracting it adds the part below the baseline.
    e.lineHeight = static_cast<float>(f.ascent - f.descent + f.lineGap) * unit;
    e.height = e.lines > 0 ? e.lineHeight * static_cast<float>(e.lines) -
                                 static_cast<float>(f.lineGap) * unit
                           : 0.0f;
    return e;
}

bool FontAtlas::fits(std::string_view text, float fontSize, bool bold, float boxWidth,
                     float boxHeight, bool orphanAllowed) {
    constexpr float kSlack = 1.0f;  // rounding, in canvas units
    const Extent e = measure(text, fontSize, bold, boxWidth);
    // Height is judged without the last line's full spacing: three lines of height 24 at size 20
    // need 2 * 24 + 20 = 68.
    const float ink =
        e.lines > 0 ? e.lineHeight * static_cast<float>(e.lines - 1) + fontSize : 0.0f;
    return e.width <= boxWidth + kSlack && ink <= boxHeight + kSlack &&
           (orphanAllowed || !e.orphan);
}

// Enlarges a text as far as its box allows, never below the design size. With design size 20 and
// scale 1.5 it tries 30, 29.2, 28.4 and so on; a scale of 1 or less, or one that is not finite,
// changes nothing.
float FontAtlas::fittedFontSize(std::string_view text, float designSize, bool bold, Rect box,
                                float scale) {
    if (!std::isfinite(scale) || scale <= 1.0f || !(designSize > 0) || text.empty())
        return designSize;
    scale = std::min(scale, kMaxTextScale);
    // What the design already allows (a text drawn over its box's edge by design stays so).
    const bool orphanAtDesign = measure(text, designSize, bold, box.width).orphan;
    if (!fits(text, designSize, bold, box.width, box.height, orphanAtDesign)) return designSize;
    // Down from the asked size in steps of 4 % of the design size until it fits.
    for (float s = designSize * scale; s > designSize; s -= designSize * 0.04f)
        if (fits(text, s, bold, box.width, box.height, orphanAtDesign)) return s;
    return designSize;
}

FontAtlas::TextStyle FontAtlas::fittedStyle(std::string_view text, float designSize, bool bold,
                                            Rect box, float scale, bool heavier) {
    if (heavier && !bold && !text.empty() && designSize > 0) {
        const bool orphanAtDesign = measure(text, designSize, false, box.width).orphan;
        const float boldSize = fittedFontSize(text, designSize, true, box, scale);
        // Checked again because fittedFontSize() returns the design size even when bold does not
        // fit there. In that case the text keeps its regular weight.
        if (fits(text, boldSize, true, box.width, box.height, orphanAtDesign))
            return {boldSize, true};
    }
    return {fittedFontSize(text, designSize, bold, box, scale), bold};
}

// Appends to `out` without clearing it. Canvas y points up: box.y is the bottom edge and the lines
// go downwards from the top of a vertically centred block.
void FontAtlas::layout(std::string_view text, float fontSize, bool bold, TextAlign align, Rect box,
                       float pixelsPerUnit, std::vector<PlacedGlyph>& out) {
    Face* fp = face(bold ? FaceStyle::Bold : FaceStyle::Regular);
    if (!fp || text.empty() || !(fontSize > 0.5f) || !(pixelsPerUnit > 0)) return;
    Face& f = *fp;
    // Baking follows device pixels, not canvas units: size 16 at 1.5 pixels per unit bakes at 24,
    // and each baked pixel then covers 16/24 of a unit, one screen pixel.
    int bakePx = bakeSizeFor(fontSize * pixelsPerUnit);
    float unit = f.unitsToEm * fontSize;                        // canvas units per font unit
    float bakeToUnits = fontSize / static_cast<float>(bakePx);  // canvas units per bake pixel

    std::vector<Line>& lines = lines_;
    breakLines(f, text, fontSize, box.width > 0 ? box.width : 1e30f, lines);
    if (lines.empty()) return;
    const auto& cps = codepoints_;
    const auto& faces = faceOf_;
    auto advance = [&](std::size_t i) { return advanceOf(i, fontSize); };

    float ascent = static_cast<float>(f.ascent) * unit;
    float lineHeight = static_cast<float>(f.ascent - f.descent + f.lineGap) * unit;
    float blockHeight =
        lineHeight * static_cast<float>(lines.size()) - static_cast<float>(f.lineGap) * unit;
    float top = box.y + box.height * 0.5f + blockHeight * 0.5f;
    // Rounds to whole device pixels: at 2 pixels per unit, 10.3 becomes 10.5. Only the baseline
    // and the line's start are snapped; the pen then moves by unrounded advances, so the drawn
    // width agrees with the measured one.
    auto snap = [&](float v) { return std::round(v * pixelsPerUnit) / pixelsPerUnit; };

    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        float baseline = snap(top - ascent - lineHeight * static_cast<float>(li));
        float x = box.x;
        if (align == TextAlign::Center) x = box.x + (box.width - line.width) * 0.5f;
        if (align == TextAlign::Right) x = box.x + box.width - line.width;
        float pen = snap(x);
        for (std::size_t i = line.begin; i < line.end; ++i) {
            if (!faces[i]) continue;
            const Glyph& g = glyph(*faces[i], bakePx, cps[i]);
            if (g.page >= 0) {
                PlacedGlyph p;
                p.rect.x = pen + static_cast<float>(g.x0) * bakeToUnits;
                p.rect.width = static_cast<float>(g.x1 - g.x0) * bakeToUnits;
                // Turns the y-down bitmap box over: with y0 = -20 and y1 = 4 the rectangle begins
                // 4 baked pixels below the baseline and is 24 high. v0 therefore belongs to its
                // upper edge.
                p.rect.y = baseline - static_cast<float>(g.y1) * bakeToUnits;
                p.rect.height = static_cast<float>(g.y1 - g.y0) * bakeToUnits;
                p.u0 = g.u0, p.v0 = g.v0, p.u1 = g.u1, p.v1 = g.v1;
                p.page = g.page;
                out.push_back(p);
            }
            // Outside the page check, so spaces and glyphs without a bitmap still take their
            // width.
            pen += advance(i);
        }
    }
}

}  // namespace tb::render
