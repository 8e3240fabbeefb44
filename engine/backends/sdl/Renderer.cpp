#include "engine/backends/sdl/Renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/backends/sdl/Fonts.h"
#include "engine/backends/sdl/Geometry.h"
#include "engine/backends/sdl/SdlLibrary.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/LineRenderer.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

namespace engine::sdl {

namespace {

SDL_Color ToSdl(Color c, float alpha) {
    c.a *= alpha;
    auto b = c.ToBytes();
    return {b[0], b[1], b[2], b[3]};
}

float PixelsPerUnit(const Matrix4x4& m) {
    float sx = std::hypot(m.at(0, 0), m.at(1, 0)), sy = std::hypot(m.at(0, 1), m.at(1, 1));
    return std::max(sx, sy);
}

int NextPowerOfTwo(int v) {
    int p = 1;
    while (p < v && p < (1 << 14)) p <<= 1;
    return p;
}

struct Glyph {
    SDL_Texture* page = nullptr;  // nullptr: nothing to draw (a glyph the font could not make)
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int width = 0, height = 0;   // the bitmap in pixels
    std::vector<uint8_t> alpha;  // its coverage, kept to compose whole labels into one picture
};

// Glyph bitmaps of one font size, packed on shelves into pages.
struct GlyphPage {
    SDL_Texture* texture = nullptr;
    int size = 0, x = 1, y = 1, shelf = 0;
};

struct UploadedTexture {
    std::weak_ptr<Texture2D> source;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    uint64_t version = 0;
};

// One drawing operation of a frame. A frame is recorded first and drawn after, so whatever lies under
// a full-screen fill can be skipped (under an opaque one) or drawn once and reused (under a
// translucent one, such as a popup's dim layer).
struct Command {
    enum class Kind : uint8_t { Fill, Copy, Geometry };
    Kind kind = Kind::Fill;
    SDL_Texture* texture = nullptr;
    SDL_Color color{};
    SDL_Rect src{};                                                        // Copy: the part of the texture
    SDL_FRect dst{};                                                       // Fill and Copy
    int firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;  // Geometry
};

// FNV-1a over whole words: cheap enough to run over a frame's commands every frame.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void Word(uint64_t v) { h = (h ^ v) * 1099511628211ull; }
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t v;
            std::memcpy(&v, b + i, 8);
            Word(v);
        }
        uint64_t rest = 0;
        std::memcpy(&rest, b + i, n - i);
        Word(rest ^ (static_cast<uint64_t>(n) << 56));
    }
    template <class T>
    void Of(const T& v) {
        Bytes(&v, sizeof v);
    }
};

// A shape at one pixel size in one colour, its coverage in alpha, made once. The colour is in the
// pixels, not a tint: SDL copies untinted pictures many times faster.
struct Mask {
    SDL_Texture* texture = nullptr;
    uint64_t lastFrame = 0;
};

// A whole label composed into one picture in its colour; redone when its text, size, style, colour or
// layout change.
struct LabelPicture {
    SDL_Texture* texture = nullptr;  // nullptr: nothing visible
    int width = 0, height = 0;
    float left = 0, top = 0;  // from the label's local origin, in target pixels
    uint64_t lastFrame = 0;
    bool drawable = false;
};

// Pictures of the dead are let go this often; shape and label pictures unused this long (half a
// minute at 60 frames a second, so a count-down or a splash seen every match keeps its own).
constexpr uint64_t kSweepEveryFrames = 120;
constexpr uint64_t kForgetAfterFrames = 1800;

// Coverage of pixel (x, y) by an ellipse of radii (a, b) centred at (cx, cy): from the distance to its
// edge, estimated by the implicit function over its gradient, so edges fade over about a pixel.
float EllipseCoverage(float x, float y, float cx, float cy, float a, float b) {
    if (a <= 0 || b <= 0) return 0;
    float qx = x - cx, qy = y - cy;
    float f = (qx * qx) / (a * a) + (qy * qy) / (b * b) - 1;
    float gx = 2 * qx / (a * a), gy = 2 * qy / (b * b);
    float g = std::sqrt(gx * gx + gy * gy);
    if (g <= 1e-6f) return 1;  // the centre
    return std::clamp(0.5f - f / g, 0.0f, 1.0f);
}

}  // namespace

struct Renderer::Impl {
    SDL_Renderer* r;
    RenderStats stats;
    int width = 0, height = 0;
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;  // what the target takes without converting

    std::map<std::tuple<int, int, char32_t>, Glyph> glyphs;  // (style, pixels, character)
    std::map<std::pair<int, int>, std::vector<GlyphPage>> pages;
    std::unordered_map<const Texture2D*, UploadedTexture> textures;
    std::map<std::tuple<int, int, int, int, uint32_t>, Mask> masks;   // (kind, w, h, ring in 1/4 px, RGBA)
    std::map<std::tuple<int, int, char32_t, uint32_t>, Mask> tinted;  // (style, pixels, character, RGBA)
    std::unordered_map<uint64_t, LabelPicture> labels;                // by what they show
    std::unordered_map<const Text*, uint64_t> lastLook;               // each label's look on the frame before
    // Every texture made here gets a number never used again, so a frame's fingerprint cannot
    // mistake a new texture at a recycled address for the old one.
    std::unordered_map<SDL_Texture*, uint64_t> serials;
    uint64_t nextSerial = 1;

    // The frame being recorded.
    std::vector<Command> commands;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    Triangles tris;
    std::vector<Canvas*> roots;
    std::vector<uint32_t> scratch;

    // What lay under the last translucent full-screen fill, drawn once and copied while unchanged.
    SDL_Texture* layer = nullptr;
    int layerWidth = 0, layerHeight = 0;

    std::vector<uint64_t> hashes, previousHashes;  // of each command up to the cover, this frame and last
    std::vector<uint64_t> layerHashes;             // of the commands the kept picture was drawn from
    std::vector<char> out, layerOut;               // commands left out of it, to draw over it
    std::vector<size_t> spread;                    // the same, in order
    std::vector<SDL_Vertex> darkened;
    uint32_t layerBackground = 0;
    bool layerValid = false;

    explicit Impl(SDL_Renderer* target) : r(target) {
        // The software renderer and the usual GPU ones take ARGB8888 as they store it; anything else
        // is converted once on upload, never while drawing.
        SDL_RendererInfo info;
        if (Sdl().GetRendererInfo(r, &info) == 0 && info.num_texture_formats > 0) {
            bool argb = false;
            for (Uint32 i = 0; i < info.num_texture_formats; ++i)
                argb = argb || info.texture_formats[i] == SDL_PIXELFORMAT_ARGB8888;
            Uint32 first = info.texture_formats[0];
            if (!argb && !SDL_ISPIXELFORMAT_FOURCC(first) && SDL_BITSPERPIXEL(first) == 32 &&
                SDL_ISPIXELFORMAT_ALPHA(first))
                format = first;
        }
    }
    ~Impl() {
        for (auto& [key, list] : pages)
            for (auto& p : list) Sdl().DestroyTexture(p.texture);
        for (auto& [key, t] : textures) Sdl().DestroyTexture(t.texture);
        for (auto& [key, m] : masks) Sdl().DestroyTexture(m.texture);
        for (auto& [key, l] : labels) Sdl().DestroyTexture(l.texture);
        for (auto& [key, g] : tinted) Sdl().DestroyTexture(g.texture);
        if (layer) Sdl().DestroyTexture(layer);
    }

    void UpdateSize() {
        int w = 0, h = 0;
        if (Sdl().GetRendererOutputSize(r, &w, &h) == 0) {
            width = w;
            height = h;
        }
    }
    SDL_FPoint Flip(Vector3 world) const { return {world.x, static_cast<float>(height) - world.y}; }

    SDL_Texture* MakeTexture(int access, int w, int h) {
        SDL_Texture* t = Sdl().CreateTexture(r, format, access, w, h);
        if (!t) return nullptr;
        ++stats.texturesCreated;
        serials[t] = nextSerial++;
        Sdl().SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return t;
    }
    void DestroyTexture(SDL_Texture* t) {
        if (!t) return;
        serials.erase(t);
        Sdl().DestroyTexture(t);
    }
    // Sends pixels laid out as `from` (four bytes each, rows packed) to a texture in our format.
    void Send(SDL_Texture* t, const SDL_Rect* area, const void* pixels, Uint32 from, int w, int h) {
        if (from == format) {
            Sdl().UpdateTexture(t, area, pixels, w * 4);
            return;
        }
        scratch.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        Sdl().ConvertPixels(w, h, from, pixels, w * 4, format, scratch.data(), w * 4);
        Sdl().UpdateTexture(t, area, scratch.data(), w * 4);
    }

    // Recording.
    void Fill(SDL_FRect dst, SDL_Color color) {
        Command c;
        c.kind = Command::Kind::Fill;
        c.color = color;
        c.dst = dst;
        commands.push_back(c);
    }
    void Copy(SDL_Texture* t, SDL_Rect src, SDL_FRect dst, SDL_Color color) {
        Command c;
        c.kind = Command::Kind::Copy;
        c.texture = t;
        c.color = color;
        c.src = src;
        c.dst = dst;
        commands.push_back(c);
    }
    // The geometry command that the next triangles join: consecutive ones with one texture are one.
    Command& Geometry(SDL_Texture* t) {
        if (commands.empty() || commands.back().kind != Command::Kind::Geometry ||
            commands.back().texture != t) {
            Command c;
            c.kind = Command::Kind::Geometry;
            c.texture = t;
            c.firstVertex = static_cast<int>(vertices.size());
            c.firstIndex = static_cast<int>(indices.size());
            commands.push_back(c);
        }
        return commands.back();
    }
    void CloseGeometry(Command& c) {
        c.vertexCount = static_cast<int>(vertices.size()) - c.firstVertex;
        c.indexCount = static_cast<int>(indices.size()) - c.firstIndex;
    }

    // Drawing what was recorded.
    // `keep` darkens what is drawn, as a black fill of alpha 1 - keep over it would.
    void Run(const Command& c, float keep = 1) {
        if (keep < 1 && c.kind != Command::Kind::Geometry) {
            Command dark = c;
            dark.color.r = static_cast<Uint8>(std::lround(c.color.r * keep));
            dark.color.g = static_cast<Uint8>(std::lround(c.color.g * keep));
            dark.color.b = static_cast<Uint8>(std::lround(c.color.b * keep));
            return Run(dark);
        }
        switch (c.kind) {
            case Command::Kind::Fill:
                // Opaque fills skip blending, which is most of a software fill's cost.
                Sdl().SetRenderDrawColor(r, c.color.r, c.color.g, c.color.b, c.color.a);
                Sdl().SetRenderDrawBlendMode(r, c.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                Sdl().RenderFillRectF(r, &c.dst);
                stats.trianglesDrawn += 2;
                break;
            case Command::Kind::Copy:
                Sdl().SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
                Sdl().SetTextureAlphaMod(c.texture, c.color.a);
                Sdl().RenderCopyF(r, c.texture, &c.src, &c.dst);
                stats.trianglesDrawn += 2;
                break;
            case Command::Kind::Geometry:
                if (c.indexCount == 0) break;
                if (c.texture) {
                    // Triangles carry their colour in the vertices.
                    Sdl().SetTextureColorMod(c.texture, 255, 255, 255);
                    Sdl().SetTextureAlphaMod(c.texture, 255);
                }
                if (keep < 1) {
                    darkened.assign(vertices.begin() + c.firstVertex,
                                    vertices.begin() + c.firstVertex + c.vertexCount);
                    for (SDL_Vertex& v : darkened) {
                        v.color.r = static_cast<Uint8>(std::lround(v.color.r * keep));
                        v.color.g = static_cast<Uint8>(std::lround(v.color.g * keep));
                        v.color.b = static_cast<Uint8>(std::lround(v.color.b * keep));
                    }
                    Sdl().RenderGeometry(r, c.texture, darkened.data(), c.vertexCount,
                                         indices.data() + c.firstIndex, c.indexCount);
                } else {
                    Sdl().RenderGeometry(r, c.texture, vertices.data() + c.firstVertex, c.vertexCount,
                                         indices.data() + c.firstIndex, c.indexCount);
                }
                stats.trianglesDrawn += static_cast<uint64_t>(c.indexCount) / 3;
                break;
        }
    }

    bool CoversTarget(const Command& c) const {
        // Within half a pixel: a canvas scaled to the window may miss an edge by a rounding error.
        return c.kind == Command::Kind::Fill && c.dst.x <= 0.5f && c.dst.y <= 0.5f &&
               c.dst.x + c.dst.w >= static_cast<float>(width) - 0.5f &&
               c.dst.y + c.dst.h >= static_cast<float>(height) - 0.5f;
    }

    // Draws commands [begin, end) over a clear in `background`, starting at the last opaque fill of
    // the whole target among them: nothing under it could show.
    void RunFrom(size_t begin, size_t end, SDL_Color background) {
        size_t start = begin;
        bool covered = false;
        for (size_t i = end; i > begin; --i)
            if (CoversTarget(commands[i - 1]) && commands[i - 1].color.a == 255) {
                start = i - 1;
                covered = true;
                break;
            }
        if (!covered) {
            Sdl().SetRenderDrawColor(r, background.r, background.g, background.b, 255);
            Sdl().RenderClear(r);
        }
        for (size_t i = start; i < end; ++i) Run(commands[i]);
    }

    uint64_t CommandHash(const Command& c) {
        Hasher h;
        h.Word(static_cast<uint64_t>(c.kind));
        if (c.texture) {
            auto it = serials.find(c.texture);
            h.Word(it != serials.end() ? it->second : reinterpret_cast<uintptr_t>(c.texture));
        }
        h.Of(c.color);
        if (c.kind == Command::Kind::Geometry) {
            h.Bytes(vertices.data() + c.firstVertex, static_cast<size_t>(c.vertexCount) * sizeof(SDL_Vertex));
            h.Bytes(indices.data() + c.firstIndex, static_cast<size_t>(c.indexCount) * sizeof(int));
        } else {
            h.Of(c.src);
            h.Of(c.dst);
        }
        return h.h;
    }

    static bool Overlap(const SDL_FRect& a, const SDL_FRect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    }

    // Draws the recorded frame. Under the last translucent fill of the whole target (the menu's veil,
    // the top popup's dim) the picture is the same from frame to frame while nothing there moves: it
    // is drawn once into a texture and copied from then on, so covered popups cost nothing. Fills and
    // copies under a black dim that change every frame (a wobbling title) are left out of that
    // picture and drawn over it, darkened as the dim would have darkened them: blending with black is
    // linear, so that gives the same pixels, as long as nothing kept in the picture lies over them.
    void Present(SDL_Color background) {
        size_t n = commands.size(), cover = n;
        for (size_t i = n; i > 0; --i)
            if (CoversTarget(commands[i - 1])) {
                cover = i - 1;
                break;
            }
        if (cover == n || commands[cover].color.a == 255) {
            RunFrom(0, n, background);
            previousHashes.clear();
            return;
        }
        const Command& dim = commands[cover];
        hashes.resize(cover + 1);
        for (size_t i = 0; i <= cover; ++i) hashes[i] = CommandHash(commands[i]);
        const bool sameList = previousHashes.size() == hashes.size();
        const bool black = dim.color.r == 0 && dim.color.g == 0 && dim.color.b == 0;
        const bool layerFits = layerValid && layerOut.size() == hashes.size() && layerWidth == width &&
                               layerHeight == height && layerBackground == Pack(background);
        // What stays out of the kept picture and is drawn over it: what changed since the last frame,
        // what the picture already leaves out, and whatever of those lies under something later.
        out.assign(cover + 1, 0);
        for (size_t i = 0; i < cover; ++i) {
            if (!sameList || previousHashes[i] != hashes[i]) out[i] = 1;
            if (layerFits && layerOut[i]) out[i] = 1;
        }
        size_t count = 0;
        spread.clear();
        for (size_t j = 0; j < cover; ++j) {
            const Command& c = commands[j];
            if (!out[j])
                for (size_t k : spread)
                    if (c.kind == Command::Kind::Geometry || Overlap(commands[k].dst, c.dst)) {
                        out[j] = 1;
                        break;
                    }
            if (out[j]) {
                spread.push_back(j);
                ++count;
            }
        }
        // Worth it while something stays: the dim and what lies under it are the costly part.
        const bool layerable = black && count < cover && sameList;
        bool copied = false;
        if (layerable && layerFits && out == layerOut) {
            bool same = true;
            for (size_t i = 0; same && i <= cover; ++i) same = out[i] || hashes[i] == layerHashes[i];
            if (same) copied = CopyLayer();
        }
        if (!copied && layerable && previousHashes[cover] == hashes[cover] && MakeLayer() &&
            Sdl().SetRenderTarget(r, layer) == 0) {
            Sdl().SetRenderDrawColor(r, background.r, background.g, background.b, 255);
            Sdl().RenderClear(r);
            for (size_t i = 0; i <= cover; ++i)
                if (!out[i]) Run(commands[i]);
            Sdl().SetRenderTarget(r, nullptr);
            layerHashes = hashes;
            layerOut = out;
            layerBackground = Pack(background);
            layerValid = true;
            copied = CopyLayer();
        }
        if (copied) {
            float keep = 1 - static_cast<float>(dim.color.a) / 255.0f;
            for (size_t i : spread) Run(commands[i], keep);
        } else {
            RunFrom(0, cover + 1, background);
        }
        previousHashes.swap(hashes);
        for (size_t i = cover + 1; i < n; ++i) Run(commands[i]);
    }

    bool MakeLayer() {
        if (layer && layerWidth == width && layerHeight == height) return true;
        DestroyTexture(layer);
        layerValid = false;
        layer = MakeTexture(SDL_TEXTUREACCESS_TARGET, width, height);
        if (!layer) return false;
        Sdl().SetTextureBlendMode(layer, SDL_BLENDMODE_NONE);
        layerWidth = width;
        layerHeight = height;
        return true;
    }
    bool CopyLayer() {
        Sdl().SetTextureColorMod(layer, 255, 255, 255);
        Sdl().SetTextureAlphaMod(layer, 255);
        return Sdl().RenderCopy(r, layer, nullptr, nullptr) == 0;
    }

    SDL_Texture* Upload(const TexturePtr& tex) {
        if (!tex || tex->width() <= 0 || tex->height() <= 0) return nullptr;
        UploadedTexture& u = textures[tex.get()];
        // SDL's software triangles sample a two-texel-wide texture wrongly (all from its first texel),
        // so very small pictures go up as a whole-number enlargement, which samples the same.
        int small = std::min(tex->width(), tex->height());
        int k = small < 4 ? (4 + small - 1) / small : 1;
        if (u.source.lock() != tex || u.width != tex->width() || u.height != tex->height()) {
            DestroyTexture(u.texture);  // a new picture at a recycled address, or resized
            u = {};
            u.texture = MakeTexture(SDL_TEXTUREACCESS_STATIC, tex->width() * k, tex->height() * k);
            if (!u.texture) return nullptr;
            u.source = tex;
            u.width = tex->width();
            u.height = tex->height();
        }
        if (u.version != tex->version()) {
            if (k == 1) {
                Send(u.texture, nullptr, tex->pixels().data(), SDL_PIXELFORMAT_RGBA32, tex->width(),
                     tex->height());
            } else {
                int w = tex->width() * k, h = tex->height() * k;
                std::vector<uint8_t> big(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
                const auto& src = tex->pixels();
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        std::memcpy(
                            &big[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) *
                                 4],
                            &src[(static_cast<size_t>(y / k) * static_cast<size_t>(tex->width()) +
                                  static_cast<size_t>(x / k)) *
                                 4],
                            4);
                Send(u.texture, nullptr, big.data(), SDL_PIXELFORMAT_RGBA32, w, h);
            }
            if (u.version != 0) ++stats.textureUploads;
            if (u.version != 0) serials[u.texture] = nextSerial++;  // new content under the same texture
            u.version = tex->version();
        }
        return u.texture;
    }

    void ForgetUnused() {
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.source.expired()) {
                DestroyTexture(it->second.texture);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
        uint64_t now = stats.frames;
        for (auto it = masks.begin(); it != masks.end();) {
            if (now - it->second.lastFrame > kForgetAfterFrames) {
                DestroyTexture(it->second.texture);
                it = masks.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = tinted.begin(); it != tinted.end();) {
            if (now - it->second.lastFrame > kForgetAfterFrames) {
                DestroyTexture(it->second.texture);
                it = tinted.erase(it);
            } else {
                ++it;
            }
        }
        // Lets go of labels that are gone, now and then (a label it forgets is drawn as a picture the
        // next time it is seen, as on its first frame).
        if (lastLook.size() > 4096) lastLook.clear();
        for (auto it = labels.begin(); it != labels.end();) {
            if (now - it->second.lastFrame > kForgetAfterFrames) {
                DestroyTexture(it->second.texture);
                it = labels.erase(it);
            } else {
                ++it;
            }
        }
    }

    const Glyph& GlyphFor(FontStyle style, int px, char32_t c) {
        auto key = std::make_tuple(static_cast<int>(style), px, c);
        auto it = glyphs.find(key);
        if (it != glyphs.end()) return it->second;
        Glyph& g = glyphs[key];
        Font* font = FontFor(style, px);
        if (!font) return g;
        GlyphBitmap bitmap;
        if (!font->Rasterise(c, bitmap)) return g;
        ++stats.glyphsRasterised;
        GlyphPage* page = Place(style, px, bitmap.width, bitmap.height);
        if (!page) return g;
        // White, with the coverage as alpha: tinted by the texture's colour when drawn.
        std::vector<uint32_t> rows(bitmap.coverage.size());
        for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint32_t{bitmap.coverage[i]} << 24 | 0xFFFFFFu;
        SDL_Rect dst{page->x, page->y, bitmap.width, bitmap.height};
        Send(page->texture, &dst, rows.data(), SDL_PIXELFORMAT_ARGB8888, bitmap.width, bitmap.height);
        float n = static_cast<float>(page->size);
        g.page = page->texture;
        g.u0 = static_cast<float>(dst.x) / n;
        g.v0 = static_cast<float>(dst.y) / n;
        g.u1 = static_cast<float>(dst.x + dst.w) / n;
        g.v1 = static_cast<float>(dst.y + dst.h) / n;
        g.width = bitmap.width;
        g.height = bitmap.height;
        g.alpha = std::move(bitmap.coverage);
        page->x += bitmap.width + 1;
        page->shelf = std::max(page->shelf, bitmap.height);
        return g;
    }

    // A page with room for a w x h bitmap at its cursor, made when none has room.
    GlyphPage* Place(FontStyle style, int px, int w, int h) {
        auto& list = pages[{static_cast<int>(style), px}];
        if (!list.empty()) {
            GlyphPage& p = list.back();
            if (p.x + w + 1 > p.size) {
                p.x = 1;
                p.y += p.shelf + 1;
                p.shelf = 0;
            }
            if (p.x + w + 1 <= p.size && p.y + h + 1 <= p.size) return &p;
        }
        int size = std::clamp(NextPowerOfTwo(px * 6), 256, 1024);
        size = std::max(size, NextPowerOfTwo(std::max(w, h) + 2));
        GlyphPage p;
        p.size = size;
        p.texture = MakeTexture(SDL_TEXTUREACCESS_STATIC, size, size);
        if (!p.texture) return nullptr;
        std::vector<uint32_t> clear(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
        Sdl().UpdateTexture(p.texture, nullptr, clear.data(), size * 4);
        Sdl().SetTextureScaleMode(p.texture, SDL_ScaleModeLinear);
        list.push_back(p);
        return &list.back();
    }

    static float PageSize(SDL_Texture* page) {
        int w = 0;
        Sdl().QueryTexture(page, nullptr, nullptr, &w, nullptr);
        return static_cast<float>(w);
    }

    void Emit(const Matrix4x4& m, SDL_Color color, SDL_Texture* texture) {
        Command& c = Geometry(texture);
        int base = static_cast<int>(vertices.size()) - c.firstVertex;
        for (const MeshVertex& v : tris) {
            SDL_Vertex sv;
            sv.position = Flip(m.MultiplyPoint({v.position.x, v.position.y, 0}));
            sv.color = color;
            sv.tex_coord = {v.uv.x, v.uv.y};
            vertices.push_back(sv);
        }
        for (size_t i = 0; i < tris.size(); ++i) indices.push_back(base + static_cast<int>(i));
        CloseGeometry(c);
    }

    static bool Upright(const Matrix4x4& m) {
        return m.at(0, 1) == 0 && m.at(1, 0) == 0 && m.at(0, 0) > 0 && m.at(1, 1) > 0;
    }

    // A rectangle that stays a screen-aligned rectangle is a fill: SDL's software renderer does those
    // many times faster than triangles, and GPU renderers batch them just the same.
    bool DrawUpright(const Matrix4x4& m, SDL_Color color, SDL_Texture* texture) {
        // Scaled copies of pictures are slower than triangles in software: only plain fills go here.
        if (texture || tris.size() != 6 || !Upright(m)) return false;
        Vector2 lo = tris[0].position, hi = lo;
        for (const MeshVertex& v : tris) {
            lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y)};
            hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y)};
        }
        for (const MeshVertex& v : tris)
            if ((v.position.x != lo.x && v.position.x != hi.x) ||
                (v.position.y != lo.y && v.position.y != hi.y))
                return false;
        SDL_FPoint a = Flip(m.MultiplyPoint({lo.x, hi.y, 0})), b = Flip(m.MultiplyPoint({hi.x, lo.y, 0}));
        Fill({a.x, a.y, b.x - a.x, b.y - a.y}, color);
        return true;
    }

    static uint32_t Pack(SDL_Color c) {
        return static_cast<uint32_t>(c.r) << 24 | static_cast<uint32_t>(c.g) << 16 |
               static_cast<uint32_t>(c.b) << 8 | c.a;
    }
    static uint32_t Argb(SDL_Color c, float cover) {
        auto a = static_cast<uint32_t>(std::lround(cover * static_cast<float>(c.a)));
        return a << 24 | static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
    }
    // What a copy of a picture with the colour in its pixels is tinted with: only a fade.
    static SDL_Color Fade(float alpha) {
        return {255, 255, 255, static_cast<Uint8>(std::lround(Clamp01(alpha) * 255))};
    }

    // A glyph's bitmap in one colour, for effects that move glyphs on every frame (a wobble).
    SDL_Texture* TintedGlyph(FontStyle style, int px, char32_t c, const Glyph& g, SDL_Color color) {
        auto key = std::make_tuple(static_cast<int>(style), px, c, Pack(color));
        auto it = tinted.find(key);
        if (it != tinted.end()) {
            it->second.lastFrame = stats.frames;
            return it->second.texture;
        }
        if (g.width <= 0 || g.height <= 0 || g.alpha.empty()) return nullptr;
        SDL_Texture* t = MakeTexture(SDL_TEXTUREACCESS_STATIC, g.width, g.height);
        if (!t) return nullptr;
        std::vector<uint32_t> px32(g.alpha.size());
        for (size_t i = 0; i < px32.size(); ++i)
            px32[i] = Argb(color, static_cast<float>(g.alpha[i]) / 255.0f);
        Send(t, nullptr, px32.data(), SDL_PIXELFORMAT_ARGB8888, g.width, g.height);
        tinted[key] = {t, stats.frames};
        return t;
    }

    // An ellipse filling w x h pixels, or a ring `ring` quarter-pixels thick, in `color`.
    SDL_Texture* MaskFor(int kind, int w, int h, int ring, SDL_Color color) {
        auto key = std::make_tuple(kind, w, h, ring, Pack(color));
        auto it = masks.find(key);
        if (it != masks.end()) {
            it->second.lastFrame = stats.frames;
            return it->second.texture;
        }
        SDL_Texture* t = MakeTexture(SDL_TEXTUREACCESS_STATIC, w, h);
        if (!t) return nullptr;
        std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
        float a = static_cast<float>(w) / 2, b = static_cast<float>(h) / 2,
              thick = static_cast<float>(ring) / 4;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
                float cover = EllipseCoverage(fx, fy, a, b, a, b);
                if (kind == 1 && a - thick > 0 && b - thick > 0)
                    cover = std::min(cover, 1 - EllipseCoverage(fx, fy, a, b, a - thick, b - thick));
                px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                    Argb(color, cover);
            }
        Send(t, nullptr, px.data(), SDL_PIXELFORMAT_ARGB8888, w, h);
        masks[key] = {t, stats.frames};
        return t;
    }

    // Round shapes on an upright graphic: plain fills where the shape is flat, and copies of a mask
    // drawn once per pixel size where it curves, so edges are smooth and cost little. False when the
    // shape has to go as triangles.
    bool DrawMaskedShape(const Image& img, Rect rect, const Matrix4x4& m, float alpha) {
        SDL_Color color = ToSdl(img.color, alpha), own = ToSdl(img.color, 1), fade = Fade(alpha);
        SDL_FPoint a = Flip(m.MultiplyPoint({rect.x, rect.y + rect.height, 0})),
                   b = Flip(m.MultiplyPoint({rect.x + rect.width, rect.y, 0}));
        int left = static_cast<int>(std::lround(a.x)), top = static_cast<int>(std::lround(a.y));
        int w = static_cast<int>(std::lround(b.x)) - left, h = static_cast<int>(std::lround(b.y)) - top;
        if (w <= 0 || h <= 0) return true;
        float scale = std::min(m.at(0, 0), m.at(1, 1));
        auto rectOf = [](int x, int y, int rw, int rh) {
            return SDL_FRect{static_cast<float>(x), static_cast<float>(y), static_cast<float>(rw),
                             static_cast<float>(rh)};
        };
        switch (img.shape) {
            case ImageShape::Rectangle:
                return false;
            case ImageShape::Circle:
            case ImageShape::Ring: {
                int ring = 0;
                if (img.shape == ImageShape::Ring) {
                    float t = std::clamp(img.ringThickness, 0.0f, std::min(rect.width, rect.height) / 2);
                    ring = static_cast<int>(std::lround(t * scale * 4));
                }
                SDL_Texture* mask = MaskFor(img.shape == ImageShape::Ring ? 1 : 0, w, h, ring, own);
                if (!mask) return false;
                Copy(mask, {0, 0, w, h}, rectOf(left, top, w, h), fade);
                return true;
            }
            case ImageShape::RoundedRectangle: {
                float radius = std::clamp(img.cornerRadius, 0.0f, std::min(rect.width, rect.height) / 2);
                int rad = std::min(static_cast<int>(std::lround(radius * scale)), std::min(w, h) / 2);
                if (rad <= 0) {
                    Fill(rectOf(left, top, w, h), color);
                    return true;
                }
                SDL_Texture* mask = MaskFor(0, 2 * rad, 2 * rad, 0, own);
                if (!mask) return false;
                // Pieces that never overlap, so a translucent colour blends once everywhere.
                int right = left + w - rad, bottom = top + h - rad;
                Copy(mask, {0, 0, rad, rad}, rectOf(left, top, rad, rad), fade);
                Copy(mask, {rad, 0, rad, rad}, rectOf(right, top, rad, rad), fade);
                Copy(mask, {0, rad, rad, rad}, rectOf(left, bottom, rad, rad), fade);
                Copy(mask, {rad, rad, rad, rad}, rectOf(right, bottom, rad, rad), fade);
                if (w > 2 * rad) {
                    Fill(rectOf(left + rad, top, w - 2 * rad, rad), color);
                    Fill(rectOf(left + rad, bottom, w - 2 * rad, rad), color);
                }
                if (h > 2 * rad) Fill(rectOf(left, top + rad, w, h - 2 * rad), color);
                return true;
            }
        }
        return false;
    }

    void DrawImage(const Image& img, float alpha) {
        auto* rt = img.gameObject()->rectTransform();
        if (!rt) return;
        SDL_Color color = ToSdl(img.color, alpha);
        if (color.a == 0) return;
        Matrix4x4 m = rt->localToWorldMatrix();
        Rect rect = rt->rect();
        bool whole = img.type != Image::Type::Filled || !(img.fillAmount < 1);
        if (!img.texture && whole && Upright(m) && DrawMaskedShape(img, rect, m, alpha)) return;
        DrawGraphic(img, alpha, img.texture, [&](Rect rc, float pixelsPerUnit) {
            BuildShape(img.shape, rc, img.cornerRadius, img.ringThickness, pixelsPerUnit, tris);
            if (img.type == Image::Type::Filled)
                ClipToFill(img.fillMethod, img.fillOrigin, img.fillAmount, img.fillClockwise, rc, tris);
        });
    }

    void DrawRawImage(const RawImage& img, float alpha) {
        DrawGraphic(img, alpha, img.texture,
                    [&](Rect rect, float) { BuildShape(ImageShape::Rectangle, rect, 0, 0, 1, tris); });
    }

    // Fills `tris` through `outline` (in the graphic's local rectangle) and draws them tinted.
    template <class Outline>
    void DrawGraphic(const Graphic& g, float alpha, const TexturePtr& picture, Outline&& outline) {
        auto* rt = g.gameObject()->rectTransform();
        if (!rt) return;
        SDL_Color color = ToSdl(g.color, alpha);
        if (color.a == 0) return;
        Matrix4x4 m = rt->localToWorldMatrix();
        tris.clear();
        outline(rt->rect(), PixelsPerUnit(m));
        if (tris.empty()) return;
        SDL_Texture* texture = Upload(picture);
        if (!DrawUpright(m, color, texture)) Emit(m, color, texture);
    }

    // A steady label as one picture: its glyphs composed once into a coverage mask, tinted on every
    // copy. False when the label is not steady enough for that (edited quads, several colours, a
    // scale that is not the size its glyphs were made at); it then goes glyph by glyph.
    bool DrawLabelPicture(const Text& label, const std::vector<CharQuad>& quads, const Matrix4x4& m, int px,
                          float alpha) {
        float sx = m.at(0, 0), sy = m.at(1, 1);
        if (std::fabs(label.fontSize * sx - static_cast<float>(px)) > 0.5f ||
            std::fabs(label.fontSize * sy - static_cast<float>(px)) > 0.5f)
            return false;
        Hasher h;
        h.Word(static_cast<uint64_t>(label.fontStyle));
        h.Word(static_cast<uint64_t>(px));
        h.Of(sx);
        h.Of(sy);
        for (const CharQuad& q : quads) {
            // One colour a glyph (a gradient across one needs the triangles).
            for (const Color& c : q.colors)
                if (!(c == q.colors[0])) return false;
            h.Word(Pack(ToSdl(q.colors[0], 1)));
            h.Word(static_cast<uint64_t>(q.character) << 1 | (q.visible ? 1 : 0));
            h.Of(q.corners[1].x);
            h.Of(q.corners[1].y);
            h.Of(q.corners[3].x);
            h.Of(q.corners[3].y);
        }
        // Pictures are shared by content, so labels that come back with a text they showed before
        // (the count-down's digits, match after match) find it still made.
        auto found = labels.find(h.h);
        if (found == labels.end()) {
            // A label that changes on every frame (a growing count-down digit) is not worth a picture
            // each time: once it has changed, it gets one when it looks the same two frames running.
            auto [seen, first] = lastLook.try_emplace(&label, h.h);
            if (!first && seen->second != h.h) {
                seen->second = h.h;
                return false;
            }
            LabelPicture made;
            made.drawable = ComposeLabel(label, quads, sx, sy, px, made);
            found = labels.emplace(h.h, made).first;
        }
        LabelPicture& pic = found->second;
        pic.lastFrame = stats.frames;
        if (!pic.drawable) return false;
        if (!pic.texture) return true;  // nothing visible in it
        SDL_FPoint origin = Flip(m.MultiplyPoint({0, 0, 0}));
        Copy(pic.texture, {0, 0, pic.width, pic.height},
             {std::round(origin.x + pic.left), std::round(origin.y + pic.top), static_cast<float>(pic.width),
              static_cast<float>(pic.height)},
             Fade(alpha));
        return true;
    }

    bool ComposeLabel(const Text& label, const std::vector<CharQuad>& quads, float sx, float sy, int px,
                      LabelPicture& pic) {
        struct Placed {
            const Glyph* glyph;
            float x, y;
            SDL_Color color;
        };
        std::vector<Placed> placed;
        float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
        for (const CharQuad& q : quads) {
            if (!q.visible) continue;
            const Glyph& g = GlyphFor(label.fontStyle, px, q.character);
            if (!g.page) continue;
            float x = q.corners[1].x * sx, y = -q.corners[1].y * sy;
            float w = (q.corners[3].x - q.corners[1].x) * sx, hh = (q.corners[1].y - q.corners[3].y) * sy;
            // The quad must show the bitmap at its own size, or the copy would have to scale it.
            if (std::fabs(w - static_cast<float>(g.width)) > 1.5f ||
                std::fabs(hh - static_cast<float>(g.height)) > 1.5f)
                return false;
            // Centred on its cell: the cell is the layout's, the bitmap the font's at this size.
            x += (w - static_cast<float>(g.width)) / 2;
            y += (hh - static_cast<float>(g.height)) / 2;
            placed.push_back({&g, x, y, ToSdl(q.colors[0], 1)});
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x + static_cast<float>(g.width));
            maxY = std::max(maxY, y + static_cast<float>(g.height));
        }
        if (placed.empty()) return true;  // nothing visible: width 0, no texture
        float left = std::floor(minX), top = std::floor(minY);
        int w = static_cast<int>(std::ceil(maxX - left)) + 1, h = static_cast<int>(std::ceil(maxY - top)) + 1;
        // Premultiplied, so glyphs of different colours (a rim under its letters) stack as they would
        // copied one by one; straight alpha again at the end, for SDL's blending.
        std::vector<std::array<float, 4>> rgba(static_cast<size_t>(w) * static_cast<size_t>(h), {0, 0, 0, 0});
        for (const Placed& p : placed) {
            const float cr = p.color.r / 255.0f, cg = p.color.g / 255.0f, cb = p.color.b / 255.0f,
                        ca = p.color.a / 255.0f;
            int ox = static_cast<int>(std::lround(p.x - left)), oy = static_cast<int>(std::lround(p.y - top));
            for (int y = 0; y < p.glyph->height; ++y) {
                int ty = oy + y;
                if (ty < 0 || ty >= h) continue;
                for (int x = 0; x < p.glyph->width; ++x) {
                    int tx = ox + x;
                    if (tx < 0 || tx >= w) continue;
                    float a = ca *
                              p.glyph->alpha[static_cast<size_t>(y) * static_cast<size_t>(p.glyph->width) +
                                             static_cast<size_t>(x)] /
                              255.0f;
                    if (a <= 0) continue;
                    auto& d =
                        rgba[static_cast<size_t>(ty) * static_cast<size_t>(w) + static_cast<size_t>(tx)];
                    d = {cr * a + d[0] * (1 - a), cg * a + d[1] * (1 - a), cb * a + d[2] * (1 - a),
                         a + d[3] * (1 - a)};
                }
            }
        }
        std::vector<uint32_t> pixels(rgba.size());
        for (size_t i = 0; i < rgba.size(); ++i) {
            const auto& d = rgba[i];
            if (d[3] <= 0) {
                pixels[i] = 0;
                continue;
            }
            auto byte = [](float v) {
                return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
            };
            pixels[i] =
                byte(d[3]) << 24 | byte(d[0] / d[3]) << 16 | byte(d[1] / d[3]) << 8 | byte(d[2] / d[3]);
        }
        SDL_Texture* t = MakeTexture(SDL_TEXTUREACCESS_STATIC, w, h);
        if (!t) return false;
        Send(t, nullptr, pixels.data(), SDL_PIXELFORMAT_ARGB8888, w, h);
        pic.texture = t;
        pic.width = w;
        pic.height = h;
        pic.left = left;
        pic.top = top;
        return true;
    }

    void DrawText(Text& label, float alpha, float canvasScale) {
        if (!label.gameObject()->rectTransform() || label.text.empty()) return;
        const std::vector<CharQuad>& quads = label.quadsEdited() ? label.editableQuads() : label.quads();
        if (quads.empty()) return;
        // Glyphs are made at the size the canvas shows them, not at the size an animation scales them
        // to, so a popup growing in makes no new glyphs on every frame.
        int px = ClampFontPixels(label.fontSize * canvasScale);
        Matrix4x4 m = label.transform()->localToWorldMatrix();
        bool upright = Upright(m);
        if (upright && DrawLabelPicture(label, quads, m, px, alpha)) return;
        float sx = m.at(0, 0), sy = m.at(1, 1);
        for (const CharQuad& q : quads) {
            if (!q.visible) continue;
            const Glyph& g = GlyphFor(label.fontStyle, px, q.character);
            if (!g.page) continue;
            if (upright && q.corners[0].x == q.corners[1].x && q.corners[2].x == q.corners[3].x &&
                q.corners[0].y == q.corners[3].y && q.corners[1].y == q.corners[2].y &&
                q.colors[0] == q.colors[1] && q.colors[0] == q.colors[2] && q.colors[0] == q.colors[3]) {
                // An upright, single-coloured glyph (moved, maybe, by an effect): at its own size, one
                // untinted copy of the glyph in its colour; scaled, a tinted copy from its page.
                SDL_FPoint a = Flip(m.MultiplyPoint(q.corners[1])), b = Flip(m.MultiplyPoint(q.corners[3]));
                float w = b.x - a.x, h = b.y - a.y;
                if (std::fabs(w - static_cast<float>(g.width)) <= 1.5f &&
                    std::fabs(h - static_cast<float>(g.height)) <= 1.5f && sx > 0 && sy > 0) {
                    if (SDL_Texture* t =
                            TintedGlyph(label.fontStyle, px, q.character, g, ToSdl(q.colors[0], 1))) {
                        float x = std::round(a.x + (w - static_cast<float>(g.width)) / 2);
                        float y = std::round(a.y + (h - static_cast<float>(g.height)) / 2);
                        Copy(t, {0, 0, g.width, g.height},
                             {x, y, static_cast<float>(g.width), static_cast<float>(g.height)}, Fade(alpha));
                        continue;
                    }
                }
                float n = PageSize(g.page);
                SDL_Rect src{static_cast<int>(std::lround(g.u0 * n)), static_cast<int>(std::lround(g.v0 * n)),
                             static_cast<int>(std::lround((g.u1 - g.u0) * n)),
                             static_cast<int>(std::lround((g.v1 - g.v0) * n))};
                Copy(g.page, src, {a.x, a.y, b.x - a.x, b.y - a.y}, ToSdl(q.colors[0], alpha));
                continue;
            }
            Command& c = Geometry(g.page);
            int base = static_cast<int>(vertices.size()) - c.firstVertex;
            const SDL_FPoint uv[4] = {{g.u0, g.v1}, {g.u0, g.v0}, {g.u1, g.v0}, {g.u1, g.v1}};
            for (int k = 0; k < 4; ++k) {
                SDL_Vertex v;
                v.position = Flip(m.MultiplyPoint(q.corners[k]));
                v.color = ToSdl(q.colors[k], alpha);
                v.tex_coord = uv[k];
                vertices.push_back(v);
            }
            indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            CloseGeometry(c);
        }
    }

    void DrawLine(const LineRenderer& line, float alpha) {
        if (line.positions.size() < 2) return;
        SDL_Color color = ToSdl(line.color, alpha);
        if (color.a == 0) return;
        Matrix4x4 m = line.transform()->localToWorldMatrix();
        float half = line.width * PixelsPerUnit(m) / 2;
        if (!(half > 0)) return;
        Command& c = Geometry(nullptr);
        for (size_t i = 0; i + 1 < line.positions.size(); ++i) {
            SDL_FPoint a = Flip(m.MultiplyPoint(line.positions[i])),
                       b = Flip(m.MultiplyPoint(line.positions[i + 1]));
            float dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
            if (len <= 0) continue;
            float nx = -dy / len * half, ny = dx / len * half;
            int base = static_cast<int>(vertices.size()) - c.firstVertex;
            for (SDL_FPoint p : {SDL_FPoint{a.x + nx, a.y + ny}, SDL_FPoint{b.x + nx, b.y + ny},
                                 SDL_FPoint{b.x - nx, b.y - ny}, SDL_FPoint{a.x - nx, a.y - ny}})
                vertices.push_back({p, color, {0, 0}});
            indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        CloseGeometry(c);
    }

    void DrawTree(GameObject* go, float alpha, float canvasScale) {
        if (!go->activeSelf()) return;
        for (auto& c : go->components())
            if (auto* group = dynamic_cast<CanvasGroup*>(c.get()); group && group->enabled())
                alpha *= Clamp01(group->alpha);
        if (alpha <= 0) return;  // a faded-out subtree draws nothing at all
        for (auto& c : go->components()) {
            Component* comp = c.get();
            if (!comp->enabled()) continue;
            if (auto* img = dynamic_cast<Image*>(comp))
                DrawImage(*img, alpha);
            else if (auto* raw = dynamic_cast<RawImage*>(comp))
                DrawRawImage(*raw, alpha);
            else if (auto* text = dynamic_cast<Text*>(comp))
                DrawText(*text, alpha, canvasScale);
            else if (auto* line = dynamic_cast<LineRenderer*>(comp))
                DrawLine(*line, alpha);
        }
        for (auto& child : go->children()) DrawTree(child.get(), alpha, canvasScale);
    }

    // Alpha of the canvas groups above a root canvas (a canvas may sit under a faded object).
    static float AncestorAlpha(const GameObject* go) {
        float a = 1;
        for (const GameObject* p = go->parent(); p; p = p->parent())
            for (auto& c : p->components())
                if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->enabled()) a *= Clamp01(g->alpha);
        return a;
    }

    static bool UnderAnotherCanvas(const GameObject* go) {
        for (const GameObject* p = go->parent(); p; p = p->parent())
            if (auto* c = p->GetComponent<Canvas>(); c && c->enabled()) return true;
        return false;
    }

    void Draw(Color background) {
        UpdateSize();
        stats.trianglesDrawn = 0;
        ++stats.frames;
        commands.clear();
        vertices.clear();
        indices.clear();
        auto bg = background.ToBytes();

        // Nested canvases are drawn inside their parent's tree, in its order.
        roots.clear();
        for (Canvas* c : Canvas::all())
            if (c->isActiveAndEnabled() && !UnderAnotherCanvas(c->gameObject())) roots.push_back(c);
        std::stable_sort(roots.begin(), roots.end(),
                         [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
        for (Canvas* c : roots) {
            float scale = c->transform()->lossyScale().x;
            DrawTree(c->gameObject(), AncestorAlpha(c->gameObject()), scale > 0 ? scale : 1);
        }
        Sdl().SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        Present({bg[0], bg[1], bg[2], 255});
        Sdl().SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        if (stats.frames % kSweepEveryFrames == 0) ForgetUnused();
    }
};

Renderer::Renderer(SDL_Renderer* target) : impl_(std::make_unique<Impl>(target)) {
    impl_->UpdateSize();
}
Renderer::~Renderer() = default;

void Renderer::DrawFrame(Color background) {
    impl_->Draw(background);
}
const RenderStats& Renderer::stats() const {
    return impl_->stats;
}

int Renderer::targetHeight() const {
    impl_->UpdateSize();
    return impl_->height;
}

Vector2 Renderer::ToTarget(Vector3 world) const {
    impl_->UpdateSize();
    SDL_FPoint p = impl_->Flip(world);
    return {p.x, p.y};
}

PixelRect Renderer::ScreenRect(const RectTransform& rt) const {
    Vector3 corners[4];
    rt.GetWorldCorners(corners);
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (auto& c : corners) {
        Vector2 p = ToTarget(c);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace engine::sdl
