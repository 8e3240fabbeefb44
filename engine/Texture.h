#pragma once
// A picture in memory: RGBA bytes, row 0 at the top. Renderers upload it once per version.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };

class Texture2D {
public:
    Texture2D(int width, int height);
    // Hints for a renderer that samples this picture scaled; a picture always keeps its pixels readable.
    FilterMode filterMode = FilterMode::Bilinear;
    bool mipChain = false;
    // A new size, every pixel clear: what a resize draws into.
    void Reinitialize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    std::string name;

    Color GetPixel(int x, int y) const;  // outside the picture: clear
    void SetPixel(int x, int y, Color c);
    void Fill(Color c);
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    std::vector<uint8_t>& mutablePixels() {
        ++version_;
        return pixels_;
    }
    // Bumped on every change so a renderer knows its uploaded copy is stale.
    uint64_t version() const { return version_; }

private:
    int width_, height_;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
};

using TexturePtr = std::shared_ptr<Texture2D>;

}  // namespace engine
