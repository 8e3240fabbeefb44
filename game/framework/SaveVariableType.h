#pragma once
#include <cstdint>

namespace tallowen {

// The type a save variable is registered with; it never changes afterwards.
enum class SaveVariableType : int32_t { INT = 0, STRING = 1, FLOAT = 2 };

// Where the save store keeps its values: always the key-value preferences.
enum class SaveType : int32_t { PREF = 0 };

}  // namespace tallowen
