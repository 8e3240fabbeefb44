/*
 * Converts PNG bytes to RGBA textures and back through libpng's simplified API. Both directions
 * work in memory, and a failure comes back as a null texture or an empty vector, with the reason
 * in `error` when the caller passed one.
 */
#include "engine/ImageCodec.h"

#include <png.h>

#include <cstring>

namespace engine {

TexturePtr ImageCodec::DecodePng(const std::vector<uint8_t>& bytes, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        if (error) *error = bytes.empty() ? "no data" : image.message;
        png_image_free(&image);
        return nullptr;
    }
    // Only the header has been read here, so the size is checked before pixels are allocated: 8192
    // x 8192 at 4 bytes each is already 256 MiB.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        if (error) *error = "picture size out of range";
        png_image_free(&image);
        return nullptr;
    }
    // Greyscale, palette and RGB files are converted to this layout too, matching the texture's
    // four bytes per pixel.
    image.format = PNG_FORMAT_RGBA;
    auto texture = std::make_shared<Texture2D>(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, texture->mutablePixels().data(), 0, nullptr)) {
        if (error) *error = image.message;
        png_image_free(&image);
        return nullptr;
    }
    return texture;
}

std::vector<uint8_t> ImageCodec::EncodePng(const Texture2D& texture, bool withAlpha, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(texture.width());
    image.height = static_cast<png_uint_32>(texture.height());
    image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // Lives outside the branch because `pixels` may point into it until the last write call.
    std::vector<uint8_t> source;
    const void* pixels = texture.pixels().data();
    if (!withAlpha) {
        source.reserve(texture.pixels().size() / 4 * 3);
        const auto& p = texture.pixels();
        for (size_t i = 0; i < p.size(); i += 4) source.insert(source.end(), {p[i], p[i + 1], p[i + 2]});
        pixels = source.data();
    }
    png_alloc_size_t size = 0;
    // Encodes once without an output buffer, just to learn the length to allocate.
    if (!png_image_write_get_memory_size(image, size, 0, pixels, 0, nullptr)) {
        if (error) *error = image.message;
        return {};
    }
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, nullptr)) {
        if (error) *error = image.message;
        return {};
    }
    out.resize(size);
    return out;
}

}  // namespace engine
