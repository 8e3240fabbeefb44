#pragma once
// The game's persistent values: named ints, floats and texts, each registered once with a default.
// Every value lives in the memory table and in the preferences under its own name; every change is
// written through at once and every read goes back to the preferences and writes the value back.
// Main thread only. One per run, reached through Instance() once it has woken.
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/GameCommon.h"
#include "game/framework/SaveVariable.h"
#include "game/framework/SaveVariableType.h"
#include "game/framework/SceneSingleton.h"

namespace tallowen {

// A value or delta of another type than the variable's: a caller error, raised before anything changes.
class SaveTypeException : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class SaveManager : public Component, public SceneSingleton<SaveManager> {
public:
    // Registering a name again changes nothing; otherwise a value stored by an earlier run wins over
    // the default, and memory and preference agree afterwards.
    void RegisterSaveVariable_Int(const std::string& name, int32_t defaultValue);
    void RegisterSaveVariable_Float(const std::string& name, float defaultValue);
    void RegisterSaveVariable_String(const std::string& name, const std::string& defaultValue);

    bool Contains(const std::string& variableName, bool throwError);

    // The value must be of the registered type (SaveTypeException otherwise).
    void SetValue(const std::string& name, const SaveValue& value);
    // Adds to an INT (32-bit wrap-around) or FLOAT variable, from the memory value.
    void IncrementValue(const std::string& name, const SaveValue& delta);

    // Unregistered names give the lowest int, the lowest finite float, or "-NA-". Reading a variable
    // with another type's getter is a SaveTypeException.
    int32_t GetValue_Int(const std::string& name);
    float GetValue_Float(const std::string& name);
    std::string GetValue_String(const std::string& name);

    // Forgets the variable (its preference stays stored) and flushes the preferences.
    bool UnregisterSaveVariable(const std::string& name);
    void PrintAll();

    // The registered variables in registration order.
    const std::vector<std::pair<std::string, SaveVariable>>& variables() const { return variables_; }

    void Awake() override;
    void OnDestroy() override;

private:
    bool _registerSaveVariable(const std::string& name, const SaveValue& defaultValue, SaveVariableType type);
    void _setValue(const std::string& name, const SaveValue& value);
    SaveVariable* Find(const std::string& name);
    template <class T>
    T Read(const std::string& name, SaveVariableType type, T fallback);

    std::vector<std::pair<std::string, SaveVariable>> variables_;
    std::unordered_map<std::string, size_t> index_;
};

}  // namespace tallowen
