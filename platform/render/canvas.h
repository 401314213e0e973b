// The 2D layer the UI draws through: coloured or sprite quads (rotation, rounded corners, outlines,
// horizontal / vertical / radial fill, 9-slice) and text, recorded per frame and drawn by the
// renderer after the cameras.
//
// Coordinates are canvas units with the origin at the bottom-left and y up; the canvas covers the
// whole window (canvasSize = window pixels / canvas scale). Recording needs no GL context, so
// headless runs can record too (and tests can inspect what would be drawn).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/image.h"
#include "platform/render/sprites.h"
#include "platform/render/text.h"

namespace pf {

// Canvas scaling against a reference resolution: 0 = match width, 1 = match height, 0.5 = between
// (geometric mean), as UI layouts usually want.
struct CanvasScaler {
  Vec2 reference{1280, 720};
  float match = 0.5f;
  float scale(int pixelW, int pixelH) const;
  Vec2 canvasSize(int pixelW, int pixelH) const;  // canvas units spanning the window
};

// Sprites are built-in (the Sprite enum values) or added at run time.
using SpriteId = int;
constexpr SpriteId spriteId(Sprite s) { return static_cast<SpriteId>(s); }

// Two textures that hold every sprite and a cache of rasterised glyphs, so a whole UI draws with
// very few draw calls: a page of colour sprites and a page of glyphs, which need only their
// coverage (one byte a texel; the texture reads it as white with that alpha). The atlas keeps no
// picture of itself: what it draws goes to the textures as pieces (taken by the renderer before
// it draws) and is then forgotten.
class UiAtlas {
 public:
  static constexpr int kSize = 2048;  // width of the glyph page
  // The sprite page is held whole by the driver (with its two smaller levels, 4 bytes a texel), so
  // it is no larger than the sprites need: the built-in ones fill 672 rows of 1024 and end with a
  // lone sprite, beside which the rest of the last rows is for sprites added at run time (the
  // level map's 300 x 300 window fits, as would up to 880 x 300).
  static constexpr int kSpriteWidth = 1024;
  static constexpr int kSpriteHeight = 980;
  static constexpr int kGlyphHeight = 1600;  // the most the glyph page grows to
  // Pieces are whole blocks of this many texels a side, so the texture's two smaller mip levels
  // over a piece come from the piece's own texels.
  static constexpr int kBlock = 4;

  struct Region {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // texture coordinates, v0 at the top row
    int width = 0, height = 0;             // pixels
    int border = 0;                        // 9-slice border in pixels
  };
  struct Glyph {
    Region region;
    int xoff = 0, yoff = 0;  // from the pen position, pixels, y down (rasteriser convention)
    bool ok = false;         // false: empty glyph (space) or no room in the atlas
    int x = 0, y = 0;        // top-left texel in the atlas
  };
  // Texels for a page at (x, y), top-left origin; x, y and the size are whole blocks. Glyph
  // pieces are white, their coverage in alpha.
  struct Piece {
    bool glyphs = false;  // the glyph page, else the sprite page
    int x = 0, y = 0;
    Pixmap pixels;
  };

  // What of a 9-slice sprite's pieces draws the same without the texture: a software rasteriser
  // fills a flat or smoothly shaded colour at a fraction of the cost of sampling. A part qualifies
  // where its texels (and one more line on each side, which bilinear filtering reaches) change
  // along one axis only, and evenly: interpolating the colours of its corners then gives what the
  // texture would.
  struct Ramp {
    bool alongY = true;          // the axis the colour changes along
    float from = 0, to = 0;      // sprite texel coordinates (from its top-left) of a and b
    float a[4] = {}, b[4] = {};  // RGBA, 0..255
  };
  struct Slices {
    bool flatCentre = false;
    Ramp centre;
    // Edges 0 bottom, 1 top, 2 left, 3 right (as drawn, y up). Texel lines are counted from the
    // centre outwards.
    int flatLines[4] = {};  // lines next to the centre that need no texture
    Ramp edge[4];
    bool steady[4] = {};  // the rest of the edge is the same all along it
  };

  static UiAtlas& shared();

  int height() const { return height_; }  // the glyph page's rows: 576, or kGlyphHeight once grown
  // A built-in sprite's pixels are drawn on its first use (or in a frame's spare time).
  const Region& sprite(SpriteId id);
  // What of a sprite's 9-slice pieces needs no texture (drawn first if it is still waiting).
  const Slices& slices(SpriteId id);
  SpriteId addSprite(const std::string& name, const Pixmap& image, int border = 0);
  // A sprite whose pixels change now and then (a map of the level being played): the first call
  // adds it, later ones of the same size draw over it in its place.
  SpriteId setPicture(const std::string& name, const Pixmap& image);
  std::optional<SpriteId> findSprite(std::string_view name) const;
  size_t spriteCount() const { return sprites_.size(); }

  const Glyph& glyph(bool bold, uint32_t codepoint, int pixelSize);

  // Draws one built-in sprite not yet used; false when all are drawn.
  bool drawOnePending();

  // Call once per frame before recording: when the glyph cache is nearly full, doubles the atlas's
  // height (once) or drops the cache; from the second frame, draws one waiting built-in sprite.
  void beginFrame();

  // Pieces queue up only while a renderer takes them. startSending() queues all the atlas holds
  // (drawn sprites drawn again, cached glyphs rasterised again) for a new texture; so does the
  // atlas growing, as the texture is then made anew at the new height. stopSending() drops what
  // is waiting and queues nothing more (no renderer: a headless run).
  void startSending();
  void stopSending();
  bool sending() const { return sending_; }
  std::vector<Piece> takePieces();
  // Bumps when the glyph cache is dropped or the atlas grows (texture coordinates change).
  uint64_t generation() const { return generation_; }

 private:
  UiAtlas();
  bool allocate(int w, int h, int& x, int& y, bool glyphArea);
  SpriteId place(const std::string& name, int width, int height, int border);  // -1: no room
  void drawBuiltIn(SpriteId id);
  void analyseSlices(SpriteId id, const Pixmap& img);
  static bool rampOver(const Pixmap& img, int x0, int y0, int x1, int y1, Ramp& out);
  void sendSprite(SpriteId id, const Pixmap& img);
  void sendGlyph(const Glyph& g, const GlyphBitmap& bm);
  void sendAll(bool sprites);
  void resetGlyphs();
  void grow();

  int height_ = 0;
  std::vector<Region> sprites_;
  std::vector<std::pair<int, int>> spritePos_;  // top-left pixel of each sprite
  std::vector<bool> pending_;                   // built-in sprites not drawn yet
  int framesBegun_ = 0;
  std::vector<Slices> slices_;
  std::unordered_map<std::string, SpriteId> spriteNames_;
  std::unordered_map<SpriteId, Pixmap> added_;  // sprites added at run time, to send again
  std::unordered_map<uint64_t, Glyph> glyphs_;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;  // sprite shelves
  int gShelfX_ = 0, gShelfY_ = 0, gShelfH_ = 0;
  bool sending_ = false;
  std::vector<Piece> pieces_;
  uint64_t generation_ = 0;
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

struct Quad2D {
  Rect rect;  // canvas units, before rotation
  Color color = Color::white();
  SpriteId sprite = spriteId(Sprite::White);
  float rotation = 0;      // degrees, counter-clockwise, about the pivot
  Vec2 pivot{0.5f, 0.5f};  // fraction of the rect
  float cornerRadius = 0;  // rounded corners cut by the shader (canvas units)
  float outline = 0;       // > 0: draw only a border this wide (canvas units)
  bool sliced = false;     // stretch with the sprite's 9-slice border
  FillMethod fill = FillMethod::None;
  float fillAmount = 1;       // 0..1
  int fillOrigin = 0;         // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
                              // Radial: 0 bottom, 1 right, 2 top, 3 left
  bool fillClockwise = true;  // radial fill direction
  // The part of an unsliced sprite drawn, as fractions of it from its top-left corner.
  Vec2 uvMin{0, 0}, uvMax{1, 1};
};

// What the renderer's 2D pass consumes.
struct Vertex2D {
  float x, y;  // pixels, origin bottom-left
  float u, v;
  uint8_t r, g, b, a;
  float lx, ly;        // position within the quad's rect, 0..1 (unrotated)
  float halfW, halfH;  // rect half size in pixels
  float radius, outline;
  float fillMode, fillAmount, fillOrigin, fillClockwise;
};

class Canvas2D {
 public:
  // How a quad is filled, cheapest first. The software rasteriser pays mostly per pixel, and far
  // more for sampling a texture than for a flat colour, so each quad gets the least that draws it
  // exactly: a flat colour where every texel it covers is the same, the nearest texel where the
  // sprite lies one texel per pixel on the pixel grid (glyphs always do), bilinear filtering, the
  // mip levels only where a sprite is drawn at well under its size, and the shaped program only
  // for rounded corners, outlines and fills.
  enum class Fill : uint8_t { Flat, Nearest, Linear, Mipmapped, Shaped };

  struct Batch {
    uint32_t firstIndex = 0, indexCount = 0;
    Fill fill = Fill::Linear;
    bool glyphs = false;  // samples the glyph page, else the sprite page
    bool clipped = false;
    int clipX = 0, clipY = 0, clipW = 0, clipH = 0;  // pixels, origin bottom-left
  };

  // Starts a frame: canvas units span pixelW x pixelH.
  void begin(Vec2 canvasSize, int pixelW, int pixelH);
  void begin(const CanvasScaler& scaler, int pixelW, int pixelH) {
    begin(scaler.canvasSize(pixelW, pixelH), pixelW, pixelH);
  }

  void drawQuad(const Quad2D& q);
  void drawRect(Rect r, Color c) {
    Quad2D q;
    q.rect = r;
    q.color = c;
    drawQuad(q);
  }
  // Text laid out in box (see layoutText); returns the layout used.
  TextLayout drawText(std::string_view utf8, Rect box, const TextStyle& style);
  TextLayout drawText(std::u32string_view text, Rect box, const TextStyle& style);

  // Every quad through the texture with the mip filter, as the canvas drew before it picked the
  // cheapest fill: the reference the cheaper fills are held to (tests, look comparisons).
  void setReferenceFills(bool on) { referenceFills_ = on; }

  // Clip rectangles nest (each is intersected with the current one).
  void pushClip(Rect r);
  void popClip();

  Vec2 canvasSize() const { return canvasSize_; }
  float scale() const { return sy_; }
  int pixelWidth() const { return pixelW_; }
  int pixelHeight() const { return pixelH_; }
  const std::vector<Vertex2D>& vertices() const { return vertices_; }
  // Quads are grouped by fill into as few draws as keep every overlapping pair in the order it was
  // recorded (built on first use after recording).
  const std::vector<uint32_t>& indices() const {
    build();
    return indices_;
  }
  const std::vector<Batch>& batches() const {
    build();
    return batches_;
  }
  // An opaque plain quad (no clip, corners, outline, fill or rotation) spans the whole frame this
  // frame: nothing drawn under the canvas can be seen.
  bool coversFrame() const { return coversFrame_; }
  // A translucent plain quad over the whole frame drawn before anything else (a menu dimming the
  // scene behind it): it is not recorded, and the renderer mixes its colour into the scene as it
  // draws it instead, which spares a software rasteriser a blend over every pixel of the window.
  const std::optional<Color>& sceneTint() const { return sceneTint_; }
  size_t quadCount() const { return vertices_.size() / 4; }
  void clear();

 private:
  struct Corner {
    float x, y, u, v, lx, ly;
  };
  struct Clip {
    bool clipped = false;
    int x = 0, y = 0, w = 0, h = 0;  // pixels, origin bottom-left
  };
  struct Recorded {
    Fill fill;
    uint32_t clip;
    bool glyphs;
    float x0, y0, x1, y1;  // bounds in pixels
  };
  void emit(const Corner c[4], Color color, float halfW, float halfH, float radius, float outline,
            const Quad2D* fillSource, Fill fill);
  void emit(const Corner c[4], const Color colors[4], float halfW, float halfH, float radius,
            float outline, const Quad2D* fillSource, Fill fill);
  void setClip(const std::optional<Rect>& r);
  void build() const;

  Vec2 canvasSize_{1280, 720};
  int pixelW_ = 1280, pixelH_ = 720;
  float sx_ = 1, sy_ = 1;
  std::vector<Vertex2D> vertices_;
  std::vector<Recorded> recorded_;  // one per quad, in recording order
  std::vector<Clip> clips_;         // [0] = none
  uint32_t clip_ = 0;
  mutable std::vector<uint32_t> indices_;
  mutable std::vector<Batch> batches_;
  mutable bool built_ = true;
  std::vector<Rect> clipStack_;
  bool coversFrame_ = false;
  std::optional<Color> sceneTint_;
  bool referenceFills_ = false;
  bool glyphPage_ = false;  // recording text
};

}  // namespace pf
