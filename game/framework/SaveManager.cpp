/*
 * Keeps a table of typed variables in step with the preferences. Registration adds the default to
 * the table, then loads the stored value over it; loading, setting, incrementing and reading all
 * finish in _setValue, which checks the type, updates memory, writes the preference and logs.
 * variables_ holds the entries in registration order while index_ maps each name to its position
 * there, so the two must change together.
 */
#include "game/framework/SaveManager.h"

#include <limits>

#include "engine/Preferences.h"

namespace tallowen {

namespace {

const char* TypeName(SaveVariableType t) {
    switch (t) {
        case SaveVariableType::INT:
            return "INT";
        case SaveVariableType::STRING:
            return "STRING";
        case SaveVariableType::FLOAT:
            return "FLOAT";
    }
    return "?";
}

// The value as the log shows it; a very long text is cut, with its length shown.
std::string TextOfValue(const SaveValue& v) {
    switch (TypeOf(v)) {
        case SaveVariableType::INT:
            return std::to_string(std::get<int32_t>(v));
        case SaveVariableType::FLOAT:
            return TextOf(std::get<float>(v));
        case SaveVariableType::STRING:
            return Debug::Shorten(std::get<std::string>(v));
    }
    return {};
}

// Throws before the caller has changed anything. Once it passes, the std::get calls for the
// registered type cannot fail.
void RequireType(const std::string& name, SaveVariableType registered, SaveVariableType given) {
    if (registered != given)
        throw SaveTypeException(Format("SaveManager: variable {0} is registered as {1}, not {2}", name,
                                       TypeName(registered), TypeName(given)));
}

}  // namespace

// SaveHelper::Init picks the store up through Instance(), so this has to run before it.
void SaveManager::Awake() {
    BecomeInstance();
}

void SaveManager::OnDestroy() {
    LeaveInstance();
}

// The pointer leads into variables_, so registering or unregistering a variable can invalidate it;
// use it at once and don't keep it.
SaveVariable* SaveManager::Find(const std::string& name) {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &variables_[it->second].second;
}

// Despite its name, throwError only decides whether a missing name is logged; nothing is thrown.
// Registration passes false because a missing name is the normal case there.
bool SaveManager::Contains(const std::string& variableName, bool throwError) {
    if (Find(variableName)) return true;
    if (throwError)
        Debug::LogError(
            Format("SaveManager: ContainsVariable - ( name {0} ), does not exists", variableName));
    return false;
}

bool SaveManager::_registerSaveVariable(const std::string& name, const SaveValue& defaultValue,
                                        SaveVariableType type) {
    if (Contains(name, false)) return false;
    // The size is taken before the append, so it is the position the new entry is about to get.
    index_.emplace(name, variables_.size());
    variables_.emplace_back(name, SaveVariable{defaultValue, type});
    return true;
}

void SaveManager::RegisterSaveVariable_Int(const std::string& name, int32_t defaultValue) {
    if (!_registerSaveVariable(name, defaultValue, SaveVariableType::INT)) return;
    // The default doubles as the fallback: when nothing is stored yet it comes back from the
    // preferences and is written there, so the preference exists from the first registration on.
    _setValue(name, static_cast<int32_t>(Preferences::GetInt(name, defaultValue)));
}

void SaveManager::RegisterSaveVariable_Float(const std::string& name, float defaultValue) {
    if (!_registerSaveVariable(name, defaultValue, SaveVariableType::FLOAT)) return;
    _setValue(name, Preferences::GetFloat(name, defaultValue));
}

void SaveManager::RegisterSaveVariable_String(const std::string& name, const std::string& defaultValue) {
    if (!_registerSaveVariable(name, defaultValue, SaveVariableType::STRING)) return;
    _setValue(name, Preferences::GetString(name, defaultValue));
}

// An unknown name is ignored without a log line; the public callers have already checked it with
// Contains.
void SaveManager::_setValue(const std::string& name, const SaveValue& value) {
    SaveVariable* v = Find(name);
    if (!v) return;
    // Checked here as well, so no path can leave memory and preference holding different types.
    RequireType(name, v->type, TypeOf(value));
    v->value = value;
    switch (v->type) {
        case SaveVariableType::INT:
            Preferences::SetInt(name, std::get<int32_t>(value));
            break;
        case SaveVariableType::FLOAT:
            Preferences::SetFloat(name, std::get<float>(value));
            break;
        case SaveVariableType::STRING:
            Preferences::SetString(name, std::get<std::string>(value));
            break;
    }
    Debug::Log(Format("SaveManager: _setValue - ( name {0}, value {1} )", name, TextOfValue(value)));
}

void SaveManager::SetValue(const std::string& name, const SaveValue& value) {
    if (!Contains(name, true)) return;
    _setValue(name, value);
}

void SaveManager::IncrementValue(const std::string& name, const SaveValue& delta) {
    if (!Contains(name, true)) return;
    SaveVariable* v = Find(name);
    switch (v->type) {
        case SaveVariableType::INT: {
            RequireType(name, v->type, TypeOf(delta));
            // Unsigned arithmetic wraps by definition; the cast back is modular since C++20.
            auto sum = static_cast<uint32_t>(std::get<int32_t>(v->value)) +
                       static_cast<uint32_t>(std::get<int32_t>(delta));
            // For example, 2147483647 plus 1 becomes -2147483648 rather than undefined signed
            // overflow.
            _setValue(name, static_cast<int32_t>(sum));
            return;
        }
        case SaveVariableType::FLOAT:
            RequireType(name, v->type, TypeOf(delta));
            _setValue(name, std::get<float>(v->value) + std::get<float>(delta));
            return;
        case SaveVariableType::STRING:
            // A text is refused before the delta's type is looked at, so this case logs and
            // returns instead of throwing, and the value stays as it was.
            Debug::LogError(
                Format("SaveManager: IncrementValue - ( name {0} ), does not support this type", name));
            return;
    }
}

template <class T>
T SaveManager::Read(const std::string& name, SaveVariableType type, T fallback) {
    if (!Contains(name, true)) return fallback;
    RequireType(name, Find(name)->type, type);
    T value;
    // The choice is made at compile time because each branch compiles only for its own T: a string
    // result could not be assigned to an int32_t.
    if constexpr (std::is_same_v<T, int32_t>) {
        value = Preferences::GetInt(name, fallback);
    } else if constexpr (std::is_same_v<T, float>) {
        value = Preferences::GetFloat(name, fallback);
    } else {
        value = Preferences::GetString(name, fallback);
    }
    // The write-back makes memory follow the preference, so a later IncrementValue, which adds to
    // the memory value, starts from what was just read. It also means that each successful read
    // writes a log line.
    _setValue(name, value);
    return value;
}

int32_t SaveManager::GetValue_Int(const std::string& name) {
    return Read<int32_t>(name, SaveVariableType::INT, std::numeric_limits<int32_t>::lowest());
}

float SaveManager::GetValue_Float(const std::string& name) {
    // lowest() and not min(), which for a float is the smallest positive normal value.
    return Read<float>(name, SaveVariableType::FLOAT, std::numeric_limits<float>::lowest());
}

std::string SaveManager::GetValue_String(const std::string& name) {
    return Read<std::string>(name, SaveVariableType::STRING, "-NA-");
}

bool SaveManager::UnregisterSaveVariable(const std::string& name) {
    if (!Contains(name, true)) return false;
    size_t at = index_[name];
    variables_.erase(variables_.begin() + static_cast<std::ptrdiff_t>(at));
    index_.erase(name);
    // Entries behind the erased one have moved down a place, so their positions must follow. With
    // A, B and C at 0, 1 and 2, removing B leaves A at 0 and takes C from 2 to 1.
    for (auto& [key, i] : index_)
        if (i > at) --i;
    // The preference itself is not deleted, so registering the name again brings back the stored
    // value, not the default.
    Preferences::Save();
    Debug::Log(Format("SaveManager: UnRegister SaveVariable - ( name {0} )", name));
    return true;
}

// Shows the memory values without rereading the preferences, and gathers them into one text so
// that they form a single log entry.
void SaveManager::PrintAll() {
    const std::string dashes(31, '-');
    std::string text = "SaveManager: Printing all the values\n" + dashes;
    for (const auto& [name, v] : variables_) text += "\nKey " + name + " Value " + TextOfValue(v.value);
    text += "\n" + dashes;
    Debug::Log(text);
}

}  // namespace tallowen
