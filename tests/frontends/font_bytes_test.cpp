// Fonts read a part at a time: stb_truetype finds in them what it finds in the whole file.
#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontends/render/font.h"
#include "frontends/render/font_bytes.h"

namespace tb {
namespace {

std::vector<std::uint32_t> codePoints(const std::string& utf8) {
    std::vector<std::uint32_t> out;
    render::decodeUtf8(utf8, out);
    return out;
}

// Per code point of each text, in the order the game meets them (each glyph made present
// just before it is used, as the atlas does): the glyph, its metrics, its box and bitmap at a
// bake size, and the kerning with the next one.
TEST(FontBytes, GlyphsReadAPartAtATimeAreTheWholeFilesGlyphs) {
    struct Case {
        const char* face;
        const char* texts;
    } cases[] = {
        // Plain letters and digits, kerned pairs (AV, To), and compound glyphs made of
        // others: accented letters, a ligature-like Œ, a ring above.
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         "Level 3 Moves: 12 AVATAR To Wa\xc3\xa9\xc3\xa8\xc3\x85\xc3\xb1\xc5\x92\xc5\xb8\xc3\xbc"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
         "IQ 120 Stars \xc3\x89t\xc3\xa9 \xc3\x85ngstr\xc3\xb6m"},
        // A collection (.ttc): its first face's tables lie past the collection's header.
        {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
         "\xe5\x85\xb3\xe5\x8d\xa1 \xe6\x98\x9f\xe6\x98\x9f Level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        std::ifstream in(c.face, std::ios::binary);
        if (!in) {
            ADD_FAILURE() << "missing font (scripts/setup.sh installs it)";
            continue;
        }
        const std::vector<unsigned char> whole{std::istreambuf_iterator<char>(in), {}};
        render::FontBytes part;
        ASSERT_TRUE(part.open(c.face));
        ASSERT_EQ(part.size(), whole.size());

        stbtt_fontinfo a{}, b{};
        const int offset = stbtt_GetFontOffsetForIndex(whole.data(), 0);
        ASSERT_EQ(stbtt_GetFontOffsetForIndex(part.data(), 0), offset);
        ASSERT_TRUE(stbtt_InitFont(&a, whole.data(), offset));
        ASSERT_TRUE(stbtt_InitFont(&b, part.data(), offset));
        int asc[2], desc[2], gap[2];
        stbtt_GetFontVMetrics(&a, &asc[0], &desc[0], &gap[0]);
        stbtt_GetFontVMetrics(&b, &asc[1], &desc[1], &gap[1]);
        EXPECT_EQ(asc[0], asc[1]);
        EXPECT_EQ(desc[0], desc[1]);
        EXPECT_EQ(gap[0], gap[1]);

        const std::vector<std::uint32_t> cps = codePoints(c.texts);
        for (std::size_t i = 0; i < cps.size(); ++i) {
            SCOPED_TRACE("U+" + std::to_string(cps[i]));
            const int ga = stbtt_FindGlyphIndex(&a, static_cast<int>(cps[i]));
            const int gb = stbtt_FindGlyphIndex(&b, static_cast<int>(cps[i]));
            ASSERT_EQ(ga, gb);
            EXPECT_NE(ga, 0) << "the face lacks it: not a case of this test";
            part.ensureGlyph(b, gb);
            int advance[2], lsb[2];
            stbtt_GetGlyphHMetrics(&a, ga, &advance[0], &lsb[0]);
            stbtt_GetGlyphHMetrics(&b, gb, &advance[1], &lsb[1]);
            EXPECT_EQ(advance[0], advance[1]);
            EXPECT_EQ(lsb[0], lsb[1]);
            if (i + 1 < cps.size()) {
                const int na = stbtt_FindGlyphIndex(&a, static_cast<int>(cps[i + 1]));
                part.ensureGlyph(b, na);
                EXPECT_EQ(stbtt_GetGlyphKernAdvance(&a, ga, na),
                          stbtt_GetGlyphKernAdvance(&b, gb, na));
            }
            const float scale = stbtt_ScaleForPixelHeight(&a, 40);
            int w[2], h[2], x[2], y[2];
            unsigned char* pa =
                stbtt_GetGlyphBitmap(&a, scale, scale, ga, &w[0], &h[0], &x[0], &y[0]);
            unsigned char* pb =
                stbtt_GetGlyphBitmap(&b, scale, scale, gb, &w[1], &h[1], &x[1], &y[1]);
            EXPECT_EQ(w[0], w[1]);
            EXPECT_EQ(h[0], h[1]);
            EXPECT_EQ(x[0], x[1]);
            EXPECT_EQ(y[0], y[1]);
            if (pa && pb && w[0] == w[1] && h[0] == h[1])
                EXPECT_EQ(std::vector<unsigned char>(pa, pa + w[0] * h[0]),
                          std::vector<unsigned char>(pb, pb + w[1] * h[1]))
                    << "the bitmaps differ";
            else
                EXPECT_EQ(pa == nullptr, pb == nullptr);
            stbtt_FreeBitmap(pa, nullptr);
            stbtt_FreeBitmap(pb, nullptr);
        }
    }
}

}  // namespace
}  // namespace tb
