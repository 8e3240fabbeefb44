#pragma once
// PNG in and out of our textures. Decoding is for bytes from outside (downloads, files): anything that
// is not a readable PNG, or is larger than the limit, gives nullptr and a reason, never a crash.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Texture.h"

namespace engine {

class ImageCodec {
public:
    static constexpr int kMaxSide = 8192;
    static TexturePtr DecodePng(const std::vector<uint8_t>& bytes, std::string* error = nullptr);
    // RGB without alpha when `withAlpha` is false (what a screenshot holds); empty with a reason on failure.
    static std::vector<uint8_t> EncodePng(const Texture2D& texture, bool withAlpha,
                                          std::string* error = nullptr);
};

}  // namespace engine
