/*
 * Turns a shape into a plain list of triangles and cuts such a list down to the part a fill amount
 * shows. BuildShape appends corners whose texture coordinates follow from their place in the
 * rectangle; ClipToFill then replaces the list with what is left after cutting along straight
 * lines. Cutting interpolates position and texture coordinates together, so a partly filled image
 * is cropped rather than squeezed. Both steps work with y pointing up and need the same rectangle
 * for the fill to line up with the shape.
 */
#include "engine/backends/sdl/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::sdl {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Texture v runs against y: the rectangle's top edge gets 0, its bottom edge 1. A side of zero
// length gives 0 instead of a division by zero.
MeshVertex At(Rect rect, Vector2 p) {
    float u = rect.width != 0 ? (p.x - rect.x) / rect.width : 0;
    float v = rect.height != 0 ? 1 - (p.y - rect.y) / rect.height : 0;
    return {p, {u, v}};
}

// The modulo joins the last point to the first, so the ring need not repeat its start. The centre
// must see the whole outline, as it does in a convex one, or triangles would overlap.
void Fan(Rect rect, Vector2 centre, const std::vector<Vector2>& ring, Triangles& out) {
    MeshVertex c = At(rect, centre);
    for (size_t i = 0; i < ring.size(); ++i) {
        out.push_back(c);
        out.push_back(At(rect, ring[i]));
        out.push_back(At(rect, ring[(i + 1) % ring.size()]));
    }
}

std::vector<Vector2> Ellipse(Vector2 centre, float rx, float ry, int segments) {
    std::vector<Vector2> pts;
    pts.reserve(static_cast<size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        pts.push_back({centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)});
    }
    return pts;
}

// Half-plane n.p + d >= 0; Sutherland-Hodgman on one convex polygon.
struct Plane {
    Vector2 n;
    float d;
    float Eval(Vector2 p) const { return n.x * p.x + n.y * p.y + d; }
};

// Walks the edges, keeping corners on the plane's inner side and adding a point where an edge
// crosses. A corner exactly on the line counts as inside.
std::vector<MeshVertex> ClipPolygon(const std::vector<MeshVertex>& poly, Plane plane) {
    std::vector<MeshVertex> out;
    if (poly.empty()) return out;
    for (size_t i = 0; i < poly.size(); ++i) {
        const MeshVertex& a = poly[i];
        const MeshVertex& b = poly[(i + 1) % poly.size()];
        float da = plane.Eval(a.position), db = plane.Eval(b.position);
        if (da >= 0) out.push_back(a);
        if ((da >= 0) != (db >= 0)) {
            // The signs differ here, so the divisor cannot be zero. With da 3 and db -1, t is
            // 0.75: the crossing lies three quarters of the way from a to b.
            float t = da / (da - db);
            out.push_back({Vector2::Lerp(a.position, b.position, t), Vector2::Lerp(a.uv, b.uv, t)});
        }
    }
    return out;
}

void ClipAll(Triangles& tris, const std::vector<Plane>& planes, Triangles& out) {
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        std::vector<MeshVertex> poly{tris[i], tris[i + 1], tris[i + 2]};
        for (const Plane& p : planes) poly = ClipPolygon(poly, p);
        // A cut triangle stays convex but may gain corners, so it is fanned again from its first
        // one: four corners give two triangles, none give nothing.
        for (size_t k = 1; k + 1 < poly.size(); ++k) {
            out.push_back(poly[0]);
            out.push_back(poly[k]);
            out.push_back(poly[k + 1]);
        }
    }
}

}  // namespace

int ArcSegments(float radiusPixels, float sweepDegrees) {
    // Keep the chord's distance from the true arc under a quarter of a pixel.
    float r = std::max(radiusPixels, 1.0f);
    // A chord spanning this angle strays r * (1 - cos(step / 2)) from the arc, which is set to
    // 0.25 here. A radius of 50 gives about 0.2 radians, hence 32 segments for a full turn and 8
    // for a quarter.
    float step = 2 * std::acos(std::max(0.0f, 1 - 0.25f / r));
    // For a huge radius the cosine rounds to 1 and the step to 0, which must not be divided by.
    int full = step > 0 ? static_cast<int>(std::ceil(2 * kPi / step)) : 128;
    full = std::clamp(full, 12, 160);
    return std::max(2, static_cast<int>(std::ceil(static_cast<float>(full) * sweepDegrees / 360.0f)));
}

void BuildShape(ImageShape shape, Rect rect, float cornerRadius, float ringThickness, float pixelsPerUnit,
                Triangles& out) {
    if (rect.width <= 0 || rect.height <= 0) return;
    Vector2 c = rect.center();
    float rx = rect.width / 2, ry = rect.height / 2;
    switch (shape) {
        case ImageShape::Rectangle: {
            MeshVertex bl = At(rect, rect.min()), tl = At(rect, {rect.x, rect.y + rect.height}),
                       tr = At(rect, rect.max()), br = At(rect, {rect.x + rect.width, rect.y});
            out.insert(out.end(), {bl, tl, tr, bl, tr, br});
            return;
        }
        case ImageShape::Circle: {
            int n = ArcSegments(std::max(rx, ry) * pixelsPerUnit, 360);
            Fan(rect, c, Ellipse(c, rx, ry, n), out);
            return;
        }
        case ImageShape::Ring: {
            // Beyond the smaller half side the inner outline would turn inside out. In a 100 by 60
            // rectangle a thickness of 40 becomes 30.
            float t = std::clamp(ringThickness, 0.0f, std::min(rx, ry));
            int n = ArcSegments(std::max(rx, ry) * pixelsPerUnit, 360);
            auto outer = Ellipse(c, rx, ry, n);
            // The same segment count puts both outlines' points at the same angles, so equal
            // indices pair up into quads.
            auto inner = Ellipse(c, rx - t, ry - t, n);
            for (int i = 0; i < n; ++i) {
                size_t a = static_cast<size_t>(i), b = static_cast<size_t>((i + 1) % n);
                MeshVertex o0 = At(rect, outer[a]), o1 = At(rect, outer[b]), i0 = At(rect, inner[a]),
                           i1 = At(rect, inner[b]);
                out.insert(out.end(), {o0, o1, i1, o0, i1, i0});
            }
            return;
        }
        case ImageShape::RoundedRectangle: {
            float r = std::clamp(cornerRadius, 0.0f, std::min(rx, ry));
            if (r <= 0) return BuildShape(ImageShape::Rectangle, rect, 0, 0, pixelsPerUnit, out);
            int n = ArcSegments(r * pixelsPerUnit, 90);
            // Corner centres counter-clockwise from the bottom-right, each sweeping its quarter.
            Vector2 centres[4] = {{rect.x + rect.width - r, rect.y + r},
                                  {rect.x + rect.width - r, rect.y + rect.height - r},
                                  {rect.x + r, rect.y + rect.height - r},
                                  {rect.x + r, rect.y + r}};
            float start[4] = {-kPi / 2, 0, kPi / 2, kPi};
            std::vector<Vector2> outline;
            for (int k = 0; k < 4; ++k)
                for (int i = 0; i <= n; ++i) {
                    // Both ends of each quarter are included, so the straight sides arise from
                    // joining one corner's last point to the next one's first.
                    float a = start[k] + (kPi / 2) * static_cast<float>(i) / static_cast<float>(n);
                    outline.push_back({centres[k].x + r * std::cos(a), centres[k].y + r * std::sin(a)});
                }
            Fan(rect, c, outline, out);
            return;
        }
    }
}

void ClipToFill(Image::FillMethod method, int origin, float amount, bool clockwise, Rect rect,
                Triangles& tris) {
    if (!(amount < 1)) return;  // full (NaN counts as full rather than vanishing)
    if (amount <= 0) {
        tris.clear();
        return;
    }
    Triangles out;
    switch (method) {
        case Image::FillMethod::Horizontal: {
            // Origin 1 keeps the right-hand part, other values the left. At amount 0.25, a 200
            // wide rectangle starting at 0 keeps x from 150 up, or x up to 50.
            float edge = origin == 1 ? rect.x + rect.width * (1 - amount) : rect.x + rect.width * amount;
            ClipAll(tris, {origin == 1 ? Plane{{1, 0}, -edge} : Plane{{-1, 0}, edge}}, out);
            break;
        }
        case Image::FillMethod::Vertical: {
            float edge = origin == 1 ? rect.y + rect.height * (1 - amount) : rect.y + rect.height * amount;
            ClipAll(tris, {origin == 1 ? Plane{{0, 1}, -edge} : Plane{{0, -1}, edge}}, out);
            break;
        }
        case Image::FillMethod::Radial360: {
            // Angles are measured in the rectangle's own proportions, so a wide bar fills the same
            // share at the same amount as a square one. Origin 0 is the top, then clockwise.
            Vector2 c = rect.center();
            float w = std::max(rect.width, 1e-6f), h = std::max(rect.height, 1e-6f);
            // The double modulo also brings negative origins into 0 to 3: -1 becomes 3, the left
            // side.
            float startAngle = kPi / 2 - static_cast<float>(((origin % 4) + 4) % 4) * (kPi / 2);
            float sweep = 2 * kPi * amount;
            // The wedge from angle a0 counter-clockwise to a1, in pieces of at most a quarter turn so each
            // piece is the meet of two half-planes.
            float a0 = clockwise ? startAngle - sweep : startAngle;
            // Two half-planes cannot bound a wedge wider than half a turn. Amount 0.6 sweeps 216
            // degrees, cut into three pieces of 72.
            int pieces = static_cast<int>(std::ceil(sweep / (kPi / 2)));
            for (int k = 0; k < pieces; ++k) {
                float from = a0 + sweep * static_cast<float>(k) / static_cast<float>(pieces);
                float to = a0 + sweep * static_cast<float>(k + 1) / static_cast<float>(pieces);
                // Directions in rectangle space; normals point into the wedge.
                Vector2 d0{std::cos(from) * w, std::sin(from) * h}, d1{std::cos(to) * w, std::sin(to) * h};
                Plane p0{{-d0.y, d0.x}, 0}, p1{{d1.y, -d1.x}, 0};
                // Choosing d this way makes both lines pass through the centre.
                p0.d = -(p0.n.x * c.x + p0.n.y * c.y);
                p1.d = -(p1.n.x * c.x + p1.n.y * c.y);
                // Each piece is cut from the untouched input, so tris may be replaced only after
                // the loop.
                Triangles copy = tris;
                ClipAll(copy, {p0, p1}, out);
            }
            break;
        }
    }
    tris = std::move(out);
}

}  // namespace engine::sdl
