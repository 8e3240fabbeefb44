#pragma once
// A loaded scene as the game sees it: its name and the handle its root objects carry.
#include <string>

namespace engine {

struct Scene {
    std::string name;
    int handle = 0;
    bool IsValid() const { return handle != 0; }
};

}  // namespace engine
