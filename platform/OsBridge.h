#pragma once
// A small bridge to the phone operating system's classes, answering the classes, fields and methods
// the game uses: the player activity's "currentActivity" (its "getPackageName" and "startActivity"),
// "android.net.Uri.fromParts" and "android.content.Intent" (its "addCategory" and "setFlags").
// Anything else raises JavaException, as an unknown class or member does on the phone.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace platform {

class JavaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct JavaObjectData;
class AndroidJavaObject;
using JavaValue = std::variant<std::monostate, int64_t, std::string, std::shared_ptr<JavaObjectData>>;

class AndroidJavaObject {
public:
    AndroidJavaObject() = default;
    explicit AndroidJavaObject(std::shared_ptr<JavaObjectData> data) : data_(std::move(data)) {}
    // Creates an object of a class that has a constructor on the bridge.
    AndroidJavaObject(const std::string& className, std::vector<JavaValue> args);

    JavaValue Call(const std::string& method, std::vector<JavaValue> args = {});
    template <class T>
    T Call(const std::string& method, std::vector<JavaValue> args = {});
    const std::shared_ptr<JavaObjectData>& data() const { return data_; }
    std::string className() const;
    void Dispose() { data_.reset(); }

private:
    std::shared_ptr<JavaObjectData> data_;
};

class AndroidJavaClass {
public:
    explicit AndroidJavaClass(std::string className);
    JavaValue GetStatic(const std::string& field);
    template <class T>
    T GetStatic(const std::string& field);
    JavaValue CallStatic(const std::string& method, std::vector<JavaValue> args = {});
    template <class T>
    T CallStatic(const std::string& method, std::vector<JavaValue> args = {});
    void Dispose() {}

private:
    std::string name_;
};

namespace detail {
template <class T>
T As(JavaValue v, const std::string& what);
}

template <class T>
T AndroidJavaObject::Call(const std::string& method, std::vector<JavaValue> args) {
    return detail::As<T>(Call(method, std::move(args)), method);
}
template <class T>
T AndroidJavaClass::GetStatic(const std::string& field) {
    return detail::As<T>(GetStatic(field), field);
}
template <class T>
T AndroidJavaClass::CallStatic(const std::string& method, std::vector<JavaValue> args) {
    return detail::As<T>(CallStatic(method, std::move(args)), method);
}

class OsBridge {
public:
    static constexpr const char* PlayerClass = "com.unity3d.player.UnityPlayer";
    // Bridge objects alive now (each must be released when done).
    static int liveObjects();
    // Tests: whether the player class has a current activity.
    static void SetActivityPresent(bool present);
};

}  // namespace platform
