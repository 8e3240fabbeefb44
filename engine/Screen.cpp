/*
 * Keeps the drawable size in state obtained from EngineContext: 540 by 960 until SetSize is
 * called, and never below 1 either way.
 */
#include "engine/Screen.h"

#include <algorithm>

#include "engine/EngineContext.h"

namespace engine {

namespace {
struct ScreenSize {
    int w = 540, h = 960;
};
ScreenSize& Sz() {
    return EngineContext::State<ScreenSize>();
}
}  // namespace

int Screen::width() {
    return Sz().w;
}
int Screen::height() {
    return Sz().h;
}
void Screen::SetSize(int w, int h) {
    Sz().w = std::max(1, w);
    Sz().h = std::max(1, h);
}

}  // namespace engine
