#pragma once
// The drawable area's size in pixels, as the backend reports it.

namespace engine {

class Screen {
public:
    static int width();
    static int height();
    static void SetSize(int width, int height);  // backends only: the drawable size in pixels
};

}  // namespace engine
