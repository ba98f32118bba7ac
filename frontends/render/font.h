// Text: TrueType faces baked on demand into R8 atlas pages, and line layout in canvas units.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frontends/render/gl.h"
#include "platform/ui.h"

namespace tb::render {

// One baked glyph: where it sits in its page and its box around the pen (bake pixels, y down).
struct Glyph {
    int page = -1;  // -1: nothing to draw (space, or too big for a page)
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// A glyph quad ready for the painter, in canvas units.
struct PlacedGlyph {
    Rect rect;
    float u0, v0, u1, v1;
    int page;
};

enum class FaceStyle { Regular = 0, Bold = 1 };

class FontAtlas {
  public:
    static constexpr int kPageSize = 512;

    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Reads a TrueType file for a style; false with a reason when it cannot be used.
    bool load(FaceStyle style, const std::string& path, std::string* error);
    bool hasAnyFace() const;

    // The size glyphs are baked at for text that lands at `pixelSize` on screen: the nearest
    // larger of a fixed ladder, so a few atlases serve every size and scaling only shrinks.
    static int bakeSizeFor(float pixelSize);

    // Lays out `text` inside `box` (canvas units): lines broken at '\n' and wrapped at spaces
    // to the box width, aligned horizontally, the block centred vertically. `pixelsPerUnit`
    // picks the bake size and snaps baselines to whole pixels.
    void layout(std::string_view text, float fontSize, bool bold, TextAlign align, Rect box,
                float pixelsPerUnit, std::vector<PlacedGlyph>& out);

    // What layout() would make of `text` in a box `maxWidth` wide (0: unbounded), without
    // drawing: the widest line, the block's height (ascent of the first line to descent of the
    // last), the lines and their spacing; canvas units. Needs no GL context.
    struct Extent {
        float width = 0, height = 0, lineHeight = 0;
        int lines = 0;
        // A wrap left one word alone on the last line of a paragraph.
        bool orphan = false;
    };
    Extent measure(std::string_view text, float fontSize, bool bold, float maxWidth);

    // Whether the text at that size fits a box: no line wider than it, its ink (every line but
    // the last at the face's spacing, the last one font size high) no higher, and no word left
    // alone on a wrapped last line that the design size does not leave alone.
    bool fits(std::string_view text, float fontSize, bool bold, float boxWidth, float boxHeight,
              bool orphanAllowed = false);
    // The player's larger text within the layout's room: the largest size up to `designSize`
    // times `scale` (at most kMaxTextScale) that fits the box, never below the design size.
    static constexpr float kMaxTextScale = 2.0f;
    float fittedFontSize(std::string_view text, float designSize, bool bold, Rect box, float scale);
    // The size as fittedFontSize picks it, and with `heavier` the bold face where the text at
    // that size fits its box in it (else the design's face).
    struct TextStyle {
        float size = 0;
        bool bold = false;
    };
    TextStyle fittedStyle(std::string_view text, float designSize, bool bold, Rect box, float scale,
                          bool heavier);

    // The GL texture of an atlas page (created with the first glyph on it).
    GLuint pageTexture(int page) const;
    // Page 0 holds a white block: flat fills use it so they batch with text.
    GLuint whiteTexture();
    void whiteUv(float& u, float& v) const;

    // Deletes the GL textures (the context is going away).
    void releaseGl();

  private:
    struct Face;
    struct Line {
        std::size_t begin, end;  // code points [begin, end) of the scratch text
        float width;
        bool afterWrap = false;  // the line before it was wrapped, not broken at '\n'
    };
    void breakLines(Face& f, std::string_view text, float fontSize, float maxWidth,
                    std::vector<Line>& lines);
    float advanceOf(std::size_t i, float fontSize) const;
    struct Page {
        GLuint texture = 0;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
    };
    Face* face(FaceStyle style);
    // The face that draws a code point: the style's own, else the system's fallback face for
    // scripts it lacks (loaded at the first such code point), else none.
    Face* faceFor(Face& primary, std::uint32_t codepoint);
    const Glyph& glyph(Face& f, int bakePx, std::uint32_t codepoint);
    bool reserve(int w, int h, int& page, int& x, int& y);
    void ensurePage0();

    std::unique_ptr<Face> faces_[2];
    std::unique_ptr<Face> fallback_;
    bool fallbackTried_ = false;
    std::vector<Page> pages_;
    std::vector<std::uint32_t> codepoints_;  // scratch for layout
    std::vector<Face*> faceOf_;              // scratch: the face of each code point
    std::vector<Line> lines_;                // scratch for layout
    std::vector<std::uint8_t> scratch_;      // one glyph bitmap
};

// UTF-8 to code points; malformed bytes become U+FFFD, so any string is safe to draw.
void decodeUtf8(std::string_view s, std::vector<std::uint32_t>& out);

}  // namespace tb::render
