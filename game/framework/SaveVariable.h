#pragma once
// One registered value of the save store. The alternatives follow SaveVariableType's numbering, so
// a value's index is its type.
#include <cstdint>
#include <string>
#include <variant>

#include "game/framework/SaveVariableType.h"

namespace tallowen {

using SaveValue = std::variant<int32_t, std::string, float>;

struct SaveVariable {
    SaveValue value;
    SaveVariableType type;
};

inline SaveVariableType TypeOf(const SaveValue& v) {
    return static_cast<SaveVariableType>(v.index());
}

}  // namespace tallowen
