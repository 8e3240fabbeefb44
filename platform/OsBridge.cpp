/*
 * Imitates a few Java classes in memory so that game code written against them can run. Each
 * object is a JavaObjectData with a class name and named fields, passed around in a JavaValue;
 * Call, GetStatic and CallStatic choose the behaviour by comparing class and member names and
 * throw JavaException for the rest. One path through it builds a Uri with fromParts, wraps it in
 * an Intent and hands that to the activity's startActivity, which opens AppSettingsScreen.
 */
#include "platform/OsBridge.h"

#include <atomic>
#include <map>

#include "engine/Application.h"
#include "platform/Permission.h"

namespace platform {

namespace {
std::atomic<int> g_live{0};
std::atomic<bool> g_activity{true};
}  // namespace

// The constructor and destructor keep g_live in step. Objects are shared by pointer and must not
// be copied, since a copy would skip the increment but still run the decrement.
struct JavaObjectData {
    std::string className;
    std::map<std::string, JavaValue> fields;
    explicit JavaObjectData(std::string c) : className(std::move(c)) { ++g_live; }
    ~JavaObjectData() { --g_live; }
};

namespace {
// Marked noreturn so that functions with a return value can end in this call. A kind of "Method"
// gives "java.lang.NoSuchMethodError: owner.name".
[[noreturn]] void NoSuch(const std::string& kind, const std::string& owner, const std::string& name) {
    throw JavaException("java.lang.NoSuch" + kind + "Error: " + owner + "." + name);
}
std::string Text(const std::vector<JavaValue>& args, size_t i, const std::string& method) {
    if (i < args.size())
        if (auto* s = std::get_if<std::string>(&args[i])) return *s;
    throw JavaException("java.lang.IllegalArgumentException: " + method + " argument " + std::to_string(i));
}
std::shared_ptr<JavaObjectData> Object(const std::vector<JavaValue>& args, size_t i,
                                       const std::string& method) {
    if (i < args.size())
        if (auto* o = std::get_if<std::shared_ptr<JavaObjectData>>(&args[i]); o && *o) return *o;
    throw JavaException("java.lang.NullPointerException: " + method + " argument " + std::to_string(i));
}
// An absent field and one that is not text both read as empty, so startActivity refuses an Intent
// without data instead of failing here.
std::string FieldText(const JavaObjectData& o, const std::string& name) {
    auto it = o.fields.find(name);
    if (it == o.fields.end()) return {};
    auto* s = std::get_if<std::string>(&it->second);
    return s ? *s : std::string();
}
}  // namespace

namespace detail {
// The header only declares As, so the typed Call, GetStatic and CallStatic work just for the types
// specialised here: text, 64-bit number and object.
template <>
std::string As<std::string>(JavaValue v, const std::string& what) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    throw JavaException("java.lang.ClassCastException: " + what + " is not a string");
}
template <>
int64_t As<int64_t>(JavaValue v, const std::string& what) {
    if (auto* i = std::get_if<int64_t>(&v)) return *i;
    throw JavaException("java.lang.ClassCastException: " + what + " is not a number");
}
template <>
AndroidJavaObject As<AndroidJavaObject>(JavaValue v, const std::string& what) {
    if (auto* o = std::get_if<std::shared_ptr<JavaObjectData>>(&v)) return AndroidJavaObject(*o);
    // A null value becomes an empty AndroidJavaObject, so a missing currentActivity raises nothing
    // until a method is called on it.
    if (std::holds_alternative<std::monostate>(v)) return AndroidJavaObject();
    throw JavaException("java.lang.ClassCastException: " + what + " is not an object");
}
}  // namespace detail

AndroidJavaObject::AndroidJavaObject(const std::string& className, std::vector<JavaValue> args) {
    if (className != "android.content.Intent") NoSuch("Method", className, "<init>");
    auto intent = std::make_shared<JavaObjectData>(className);
    intent->fields["action"] = Text(args, 0, "Intent");
    if (args.size() > 1) {
        auto uri = Object(args, 1, "Intent");
        intent->fields["data"] = FieldText(*uri, "text");
    }
    intent->fields["flags"] = int64_t{0};
    data_ = std::move(intent);
}

std::string AndroidJavaObject::className() const {
    return data_ ? data_->className : std::string();
}

JavaValue AndroidJavaObject::Call(const std::string& method, std::vector<JavaValue> args) {
    if (!data_) throw JavaException("java.lang.NullPointerException: " + method + " on null");
    JavaObjectData& self = *data_;
    if (self.className == "android.app.Activity") {
        if (method == "getPackageName") return engine::Application::identifier();
        if (method == "startActivity") {
            auto intent = Object(args, 0, method);
            std::string action = FieldText(*intent, "action");
            std::string data = FieldText(*intent, "data");
            const std::string prefix = "package:";
            // rfind with position 0 tests only the start of the text. "package:com.a" passes, and
            // dropping the 8 characters of the prefix opens the screen for "com.a".
            if (action != "android.settings.APPLICATION_DETAILS_SETTINGS" || data.rfind(prefix, 0) != 0)
                throw JavaException(
                    "android.content.ActivityNotFoundException: No Activity found to handle " + action);
            AppSettingsScreen::Open(data.substr(prefix.size()));
            return {};
        }
    } else if (self.className == "android.content.Intent") {
        if (method == "addCategory") {
            std::string cat = Text(args, 0, method);
            std::string all = FieldText(self, "categories");
            // Categories gather in one comma-separated field, "a" then "b" giving "a,b". Returning
            // data_ hands back the same object, so calls can be chained.
            self.fields["categories"] = all.empty() ? cat : all + "," + cat;
            return data_;
        }
        if (method == "setFlags") {
            if (args.empty() || !std::holds_alternative<int64_t>(args[0]))
                throw JavaException("java.lang.IllegalArgumentException: setFlags argument 0");
            self.fields["flags"] = args[0];
            return data_;
        }
    } else if (self.className == "android.net.Uri") {
        if (method == "toString") return FieldText(self, "text");
    }
    NoSuch("Method", self.className, method);
}

AndroidJavaClass::AndroidJavaClass(std::string className) : name_(std::move(className)) {
    if (name_ != OsBridge::PlayerClass && name_ != "android.net.Uri" && name_ != "android.content.Intent")
        throw JavaException("java.lang.ClassNotFoundException: " + name_);
}

JavaValue AndroidJavaClass::GetStatic(const std::string& field) {
    if (name_ == OsBridge::PlayerClass && field == "currentActivity") {
        if (!g_activity) return {};
        // Each call makes a new activity object, which counts in liveObjects until its last holder
        // lets go.
        return std::make_shared<JavaObjectData>("android.app.Activity");
    }
    NoSuch("Field", name_, field);
}

JavaValue AndroidJavaClass::CallStatic(const std::string& method, std::vector<JavaValue> args) {
    if (name_ == "android.net.Uri" && method == "fromParts") {
        std::string scheme = Text(args, 0, method);
        std::string ssp = Text(args, 1, method);
        std::string text = scheme + ":" + ssp;
        // The fragment is optional: "package", "com.a" and a null give "package:com.a", whereas
        // text in third place is added after a '#'.
        if (args.size() > 2)
            if (auto* f = std::get_if<std::string>(&args[2])) text += "#" + *f;
        auto uri = std::make_shared<JavaObjectData>("android.net.Uri");
        uri->fields["text"] = text;
        return uri;
    }
    NoSuch("Method", name_, method);
}

int OsBridge::liveObjects() {
    return g_live;
}
void OsBridge::SetActivityPresent(bool present) {
    g_activity = present;
}

}  // namespace platform
