#pragma once
// Base of data assets: engine objects that only carry data (records, catalogues, palettes), made in
// code or delivered by the asset loader, never placed in a scene. Held by shared pointer.
#include <cstdint>

#include "engine/Object.h"

namespace engine {

class DataAsset : public Object {
public:
    // Editor visibility flags of the object; kept and written with the data, not used by the engine.
    int32_t hideFlags = 0;
};

}  // namespace engine
