#pragma once
// The cheapest frame SDL's software renderer can show at a size: clear, four opaque rectangles,
// present, on a surface in the renderer's own pixel format. Benchmarks time it beside the game's
// frames, so their figures read as multiples of a floor that moves with the machine's load.
#include <memory>

namespace engine::sdl {

class BareFrame {
public:
    BareFrame(int width, int height);
    ~BareFrame();
    BareFrame(const BareFrame&) = delete;
    BareFrame& operator=(const BareFrame&) = delete;

    bool ok() const;
    void Draw();

    // The median time of one bare frame at this size, measured once per size in a process.
    static double Milliseconds(int width, int height);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::sdl
