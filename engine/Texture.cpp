/*
 * Owns a picture's pixels as one flat buffer, four bytes a pixel, row after row. Each call that
 * changes them also raises version_, which is how a renderer learns to upload again.
 */
#include "engine/Texture.h"

#include <algorithm>

namespace engine {

// Negative sizes become 0 and give an empty buffer. The buffer's size is computed from width_ and
// height_, so they must stay declared before pixels_.
Texture2D::Texture2D(int width, int height)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {}

void Texture2D::Reinitialize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
    ++version_;
}

Color Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    return {pixels_[i] / 255.0f, pixels_[i + 1] / 255.0f, pixels_[i + 2] / 255.0f, pixels_[i + 3] / 255.0f};
}

void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // At width 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    auto b = c.ToBytes();
    std::copy(b.begin(), b.end(), pixels_.begin() + static_cast<std::ptrdiff_t>(i));
    ++version_;
}

void Texture2D::Fill(Color c) {
    auto b = c.ToBytes();
    for (size_t i = 0; i < pixels_.size(); i += 4)
        std::copy(b.begin(), b.end(), pixels_.begin() + static_cast<std::ptrdiff_t>(i));
    ++version_;
}

}  // namespace engine
