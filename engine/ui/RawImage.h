#pragma once
// A texture stretched over its rectangle.
#include "engine/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

class RawImage : public Graphic {
public:
    TexturePtr texture;
};

}  // namespace engine
