#pragma once
// Triangles for the shapes an Image can take, and the clipping that shows only its filled part.
// Everything here is in the image's own rectangle space (canvas units, y up); the renderer moves the
// result to the screen. No SDL here, so the maths is easy to check on its own.
#include <vector>

#include "engine/Math.h"
#include "engine/ui/Image.h"

namespace engine::sdl {

struct MeshVertex {
    Vector2 position;  // in the rectangle's space
    Vector2 uv;        // texture coordinates over the rectangle: (0, 0) top-left, (1, 1) bottom-right
};
// Three vertices a triangle.
using Triangles = std::vector<MeshVertex>;

// How many straight pieces make a smooth arc of this radius on screen (pixels).
int ArcSegments(float radiusPixels, float sweepDegrees);

// Appends the shape's triangles covering `rect`. `pixelsPerUnit` sizes the arcs so curves stay smooth
// at any window size.
void BuildShape(ImageShape shape, Rect rect, float cornerRadius, float ringThickness, float pixelsPerUnit,
                Triangles& out);

// Keeps only the part of `tris` that a Filled image shows for these settings. Amount 1 keeps all,
// amount 0 nothing.
void ClipToFill(Image::FillMethod method, int origin, float amount, bool clockwise, Rect rect,
                Triangles& tris);

}  // namespace engine::sdl
