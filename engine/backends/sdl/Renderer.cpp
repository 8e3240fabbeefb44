#include "engine/backends/sdl/Renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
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
    SDL_Texture* page = nullptr;  // nullptr: nothing to draw (a glyph SDL_ttf could not make)
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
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

}  // namespace

struct Renderer::Impl {
    SDL_Renderer* r;
    RenderStats stats;
    int height = 0;

    std::map<std::tuple<int, int, char32_t>, Glyph> glyphs;  // (style, pixels, character)
    std::map<std::pair<int, int>, std::vector<GlyphPage>> pages;
    std::unordered_map<const Texture2D*, UploadedTexture> textures;

    // The batch being gathered: consecutive draws with one texture go to SDL in one call.
    SDL_Texture* batchTexture = nullptr;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    Triangles tris;

    explicit Impl(SDL_Renderer* target) : r(target) {}
    ~Impl() {
        for (auto& [key, list] : pages)
            for (auto& p : list) SDL_DestroyTexture(p.texture);
        for (auto& [key, t] : textures) SDL_DestroyTexture(t.texture);
    }

    void UpdateHeight() {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(r, &w, &h) == 0) height = h;
    }
    SDL_FPoint Flip(Vector3 world) const { return {world.x, static_cast<float>(height) - world.y}; }

    void Flush() {
        if (!indices.empty()) {
            SDL_RenderGeometry(r, batchTexture, vertices.data(), static_cast<int>(vertices.size()),
                               indices.data(), static_cast<int>(indices.size()));
            stats.trianglesDrawn += indices.size() / 3;
        }
        vertices.clear();
        indices.clear();
    }
    void Use(SDL_Texture* t) {
        if (t != batchTexture) {
            Flush();
            batchTexture = t;
            if (t) {
                // Copies tint through the texture; triangles carry their colour in the vertices.
                SDL_SetTextureColorMod(t, 255, 255, 255);
                SDL_SetTextureAlphaMod(t, 255);
            }
        }
    }

    SDL_Texture* Upload(const TexturePtr& tex) {
        if (!tex || tex->width() <= 0 || tex->height() <= 0) return nullptr;
        UploadedTexture& u = textures[tex.get()];
        // SDL's software triangles sample a two-texel-wide texture wrongly (all from its first texel),
        // so very small pictures go up as a whole-number enlargement, which samples the same.
        int small = std::min(tex->width(), tex->height());
        int k = small < 4 ? (4 + small - 1) / small : 1;
        if (u.source.lock() != tex || u.width != tex->width() || u.height != tex->height()) {
            SDL_DestroyTexture(u.texture);  // a new picture at a recycled address, or resized
            u = {};
            u.texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                          tex->width() * k, tex->height() * k);
            if (!u.texture) return nullptr;
            ++stats.texturesCreated;
            SDL_SetTextureBlendMode(u.texture, SDL_BLENDMODE_BLEND);
            u.source = tex;
            u.width = tex->width();
            u.height = tex->height();
        }
        if (u.version != tex->version()) {
            if (k == 1) {
                SDL_UpdateTexture(u.texture, nullptr, tex->pixels().data(), tex->width() * 4);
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
                SDL_UpdateTexture(u.texture, nullptr, big.data(), w * 4);
            }
            if (u.version != 0) ++stats.textureUploads;
            u.version = tex->version();
        }
        return u.texture;
    }

    void ForgetDeadTextures() {
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.source.expired()) {
                SDL_DestroyTexture(it->second.texture);
                it = textures.erase(it);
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
        TTF_Font* font = FontFor(style, px);
        if (!font) return g;
        SDL_Surface* s =
            TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(c), SDL_Color{255, 255, 255, 255});
        if (!s) return g;
        ++stats.glyphsRasterised;
        SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                                ? s
                                : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        if (argb) {
            GlyphPage* page = Place(style, px, argb->w, argb->h);
            if (page) {
                SDL_Rect dst{page->x, page->y, argb->w, argb->h};
                SDL_UpdateTexture(page->texture, &dst, argb->pixels, argb->pitch);
                float n = static_cast<float>(page->size);
                g = {page->texture, static_cast<float>(dst.x) / n, static_cast<float>(dst.y) / n,
                     static_cast<float>(dst.x + dst.w) / n, static_cast<float>(dst.y + dst.h) / n};
                page->x += argb->w + 1;
                page->shelf = std::max(page->shelf, argb->h);
            }
            if (argb != s) SDL_FreeSurface(argb);
        }
        SDL_FreeSurface(s);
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
        p.texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, size, size);
        if (!p.texture) return nullptr;
        ++stats.texturesCreated;
        std::vector<uint8_t> clear(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
        SDL_UpdateTexture(p.texture, nullptr, clear.data(), size * 4);
        SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeLinear);
        list.push_back(p);
        return &list.back();
    }

    static float PageSize(SDL_Texture* page) {
        int w = 0;
        SDL_QueryTexture(page, nullptr, nullptr, &w, nullptr);
        return static_cast<float>(w);
    }

    void Emit(const Matrix4x4& m, SDL_Color color, SDL_Texture* texture) {
        Use(texture);
        int base = static_cast<int>(vertices.size());
        for (const MeshVertex& v : tris) {
            SDL_Vertex sv;
            sv.position = Flip(m.MultiplyPoint({v.position.x, v.position.y, 0}));
            sv.color = color;
            sv.tex_coord = {v.uv.x, v.uv.y};
            vertices.push_back(sv);
        }
        for (size_t i = 0; i < tris.size(); ++i) indices.push_back(base + static_cast<int>(i));
    }

    static bool Upright(const Matrix4x4& m) {
        return m.at(0, 1) == 0 && m.at(1, 0) == 0 && m.at(0, 0) > 0 && m.at(1, 1) > 0;
    }

    // A rectangle that stays a screen-aligned rectangle is a fill or a copy: SDL's software renderer
    // does those many times faster than triangles, and GPU renderers batch them just the same.
    bool DrawUpright(const Matrix4x4& m, SDL_Color color, SDL_Texture* texture) {
        // Scaled copies of pictures are slower than triangles in software: only plain fills go here.
        if (texture || tris.size() != 6 || !Upright(m)) return false;
        Vector2 lo = tris[0].position, hi = lo, uvLo = tris[0].uv, uvHi = uvLo;
        for (const MeshVertex& v : tris) {
            lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y)};
            hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y)};
            uvLo = {std::min(uvLo.x, v.uv.x), std::min(uvLo.y, v.uv.y)};
            uvHi = {std::max(uvHi.x, v.uv.x), std::max(uvHi.y, v.uv.y)};
        }
        for (const MeshVertex& v : tris)
            if ((v.position.x != lo.x && v.position.x != hi.x) ||
                (v.position.y != lo.y && v.position.y != hi.y))
                return false;
        SDL_FPoint a = Flip(m.MultiplyPoint({lo.x, hi.y, 0})), b = Flip(m.MultiplyPoint({hi.x, lo.y, 0}));
        SDL_FRect dst{a.x, a.y, b.x - a.x, b.y - a.y};
        Flush();
        batchTexture = nullptr;
        if (!texture) {
            // Opaque fills skip blending, which is most of a software fill's cost.
            SDL_SetRenderDrawColor(r, color.r, color.g, color.b, color.a);
            if (color.a == 255) SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
            SDL_RenderFillRectF(r, &dst);
            if (color.a == 255) SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        } else {
            int tw = 0, th = 0;
            SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
            SDL_Rect src{static_cast<int>(std::lround(uvLo.x * static_cast<float>(tw))),
                         static_cast<int>(std::lround(uvLo.y * static_cast<float>(th))), 0, 0};
            src.w = std::max(1, static_cast<int>(std::lround(uvHi.x * static_cast<float>(tw))) - src.x);
            src.h = std::max(1, static_cast<int>(std::lround(uvHi.y * static_cast<float>(th))) - src.y);
            SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
            SDL_SetTextureAlphaMod(texture, color.a);
            SDL_RenderCopyF(r, texture, &src, &dst);
        }
        stats.trianglesDrawn += 2;
        return true;
    }

    void DrawImage(const Image& img, float alpha) {
        DrawGraphic(img, alpha, img.texture, [&](Rect rect, float pixelsPerUnit) {
            BuildShape(img.shape, rect, img.cornerRadius, img.ringThickness, pixelsPerUnit, tris);
            if (img.type == Image::Type::Filled)
                ClipToFill(img.fillMethod, img.fillOrigin, img.fillAmount, img.fillClockwise, rect, tris);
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

    void DrawText(Text& label, float alpha, float canvasScale) {
        if (!label.gameObject()->rectTransform() || label.text.empty()) return;
        const std::vector<CharQuad>& quads = label.quadsEdited() ? label.editableQuads() : label.quads();
        if (quads.empty()) return;
        // Glyphs are made at the size the canvas shows them, not at the size an animation scales them
        // to, so a popup growing in makes no new glyphs on every frame.
        int px = ClampFontPixels(label.fontSize * canvasScale);
        Matrix4x4 m = label.transform()->localToWorldMatrix();
        bool upright = Upright(m);
        for (const CharQuad& q : quads) {
            if (!q.visible) continue;
            const Glyph& g = GlyphFor(label.fontStyle, px, q.character);
            if (!g.page) continue;
            if (upright && q.corners[0].x == q.corners[1].x && q.corners[2].x == q.corners[3].x &&
                q.corners[0].y == q.corners[3].y && q.corners[1].y == q.corners[2].y &&
                q.colors[0] == q.colors[1] && q.colors[0] == q.colors[2] && q.colors[0] == q.colors[3]) {
                // An unmoved, single-coloured glyph: one copy from its page.
                Flush();
                batchTexture = nullptr;
                SDL_Color c = ToSdl(q.colors[0], alpha);
                SDL_FPoint a = Flip(m.MultiplyPoint(q.corners[1])), b = Flip(m.MultiplyPoint(q.corners[3]));
                float n = PageSize(g.page);
                SDL_Rect src{static_cast<int>(std::lround(g.u0 * n)), static_cast<int>(std::lround(g.v0 * n)),
                             static_cast<int>(std::lround((g.u1 - g.u0) * n)),
                             static_cast<int>(std::lround((g.v1 - g.v0) * n))};
                SDL_FRect dst{a.x, a.y, b.x - a.x, b.y - a.y};
                SDL_SetTextureColorMod(g.page, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(g.page, c.a);
                SDL_RenderCopyF(r, g.page, &src, &dst);
                stats.trianglesDrawn += 2;
                continue;
            }
            Use(g.page);
            int base = static_cast<int>(vertices.size());
            const SDL_FPoint uv[4] = {{g.u0, g.v1}, {g.u0, g.v0}, {g.u1, g.v0}, {g.u1, g.v1}};
            for (int k = 0; k < 4; ++k) {
                SDL_Vertex v;
                v.position = Flip(m.MultiplyPoint(q.corners[k]));
                v.color = ToSdl(q.colors[k], alpha);
                v.tex_coord = uv[k];
                vertices.push_back(v);
            }
            indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }

    void DrawLine(const LineRenderer& line, float alpha) {
        if (line.positions.size() < 2) return;
        SDL_Color color = ToSdl(line.color, alpha);
        if (color.a == 0) return;
        Matrix4x4 m = line.transform()->localToWorldMatrix();
        float half = line.width * PixelsPerUnit(m) / 2;
        if (!(half > 0)) return;
        Use(nullptr);
        for (size_t i = 0; i + 1 < line.positions.size(); ++i) {
            SDL_FPoint a = Flip(m.MultiplyPoint(line.positions[i])),
                       b = Flip(m.MultiplyPoint(line.positions[i + 1]));
            float dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
            if (len <= 0) continue;
            float nx = -dy / len * half, ny = dx / len * half;
            int base = static_cast<int>(vertices.size());
            for (SDL_FPoint p : {SDL_FPoint{a.x + nx, a.y + ny}, SDL_FPoint{b.x + nx, b.y + ny},
                                 SDL_FPoint{b.x - nx, b.y - ny}, SDL_FPoint{a.x - nx, a.y - ny}})
                vertices.push_back({p, color, {0, 0}});
            indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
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
        UpdateHeight();
        stats.trianglesDrawn = 0;
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        auto bg = background.ToBytes();
        SDL_SetRenderDrawColor(r, bg[0], bg[1], bg[2], 255);
        SDL_RenderClear(r);

        // Nested canvases are drawn inside their parent's tree, in its order.
        std::vector<Canvas*> roots;
        for (Canvas* c : Canvas::all())
            if (c->isActiveAndEnabled() && !UnderAnotherCanvas(c->gameObject())) roots.push_back(c);
        std::stable_sort(roots.begin(), roots.end(),
                         [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
        batchTexture = nullptr;
        for (Canvas* c : roots) {
            float scale = c->transform()->lossyScale().x;
            DrawTree(c->gameObject(), AncestorAlpha(c->gameObject()), scale > 0 ? scale : 1);
        }
        Flush();
        if (++stats.frames % 120 == 0) ForgetDeadTextures();
    }
};

Renderer::Renderer(SDL_Renderer* target) : impl_(std::make_unique<Impl>(target)) {
    impl_->UpdateHeight();
}
Renderer::~Renderer() = default;

void Renderer::DrawFrame(Color background) {
    impl_->Draw(background);
}
const RenderStats& Renderer::stats() const {
    return impl_->stats;
}

int Renderer::targetHeight() const {
    impl_->UpdateHeight();
    return impl_->height;
}

Vector2 Renderer::ToTarget(Vector3 world) const {
    impl_->UpdateHeight();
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
