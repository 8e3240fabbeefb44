#pragma once
// The ordered dictionary that analytics senders fill, and its one-line debug text. Entries keep the
// order in which they were added: that is the order the parameters reach the analytics SDK.
#include <any>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/Text.h"

namespace tallowen {

template <class K, class V>
class Dictionary {
public:
    using Entry = std::pair<K, V>;
    Dictionary() = default;
    Dictionary(std::initializer_list<Entry> entries) {
        for (auto& e : entries) Set(e.first, e.second);
    }

    // A new key goes last; an existing key keeps its place and takes the new value. Text literals
    // put into a dictionary of any-typed values are stored as std::string, the text type.
    template <class T>
    void Set(K key, T&& value) {
        V stored = Store(std::forward<T>(value));
        for (auto& e : entries_)
            if (e.first == key) {
                e.second = std::move(stored);
                return;
            }
        entries_.emplace_back(std::move(key), std::move(stored));
    }
    const V* TryGet(const K& key) const {
        for (auto& e : entries_)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    template <class T>
    static V Store(T&& value) {
        using D = std::decay_t<T>;
        if constexpr (!std::is_same_v<V, std::any> || std::is_same_v<D, std::nullptr_t> ||
                      std::is_same_v<D, std::string>) {
            return V(std::forward<T>(value));
        } else if constexpr (std::is_pointer_v<D> && std::is_convertible_v<D, const char*>) {
            const char* text = value;
            return text ? V(std::string(text)) : V();  // a null text is a null value
        } else if constexpr (std::is_convertible_v<T, std::string_view>) {
            return V(std::string(std::string_view(value)));
        } else {
            return V(std::forward<T>(value));
        }
    }
    std::vector<Entry> entries_;
};

// Analytics parameters as senders hand them over: text keys, values of any type. Only text, signed
// 64-bit integers, doubles and booleans reach the SDK (FirebaseManager::DictionaryToFirebaseParams).
using AnalyticsParameters = Dictionary<std::string, std::any>;

class DictionaryExtensionsClass {
public:
    DictionaryExtensionsClass() = delete;

    // "{k1=v1,k2=v2}" in enumeration order; "{}" when empty. A null key or value writes nothing.
    template <class K, class V>
    static std::string ToDebugString(const Dictionary<K, V>& dictionary) {
        std::string out = "{";
        bool first = true;
        for (auto& [k, v] : dictionary) {
            if (!first) out += ",";
            first = false;
            out += TextOfValue(k);
            out += "=";
            out += TextOfValue(v);
        }
        return out + "}";
    }

    // The ordinary text of one key or value.
    template <class T>
    static std::string TextOfValue(const T& v) {
        if constexpr (std::is_same_v<T, std::any>) {
            return TextOfAny(v);
        } else if constexpr (std::is_same_v<T, bool>) {
            return engine::TextOf(v);
        } else if constexpr (std::is_floating_point_v<T>) {
            return engine::TextOf(v);
        } else if constexpr (std::is_integral_v<T>) {
            return std::to_string(v);
        } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
            return v ? std::string(v) : std::string();
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            return std::string(std::string_view(v));
        } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
            return {};
        } else if constexpr (std::is_same_v<T, nlohmann::json> || std::is_same_v<T, nlohmann::ordered_json>) {
            return v.is_null() ? std::string() : v.dump();
        } else if constexpr (requires { ToDebugString(v); }) {
            return ToDebugString(v);
        } else {
            return typeid(T).name();
        }
    }

private:
    static std::string TextOfAny(const std::any& v) {
        if (!v.has_value()) return {};
        const std::type_info& t = v.type();
        if (t == typeid(std::string)) return std::any_cast<const std::string&>(v);
        if (t == typeid(const char*)) return TextOfValue(std::any_cast<const char*>(v));
        if (t == typeid(bool)) return TextOfValue(std::any_cast<bool>(v));
        if (t == typeid(int64_t)) return TextOfValue(std::any_cast<int64_t>(v));
        if (t == typeid(int32_t)) return TextOfValue(std::any_cast<int32_t>(v));
        if (t == typeid(uint64_t)) return TextOfValue(std::any_cast<uint64_t>(v));
        if (t == typeid(uint32_t)) return TextOfValue(std::any_cast<uint32_t>(v));
        if (t == typeid(double)) return TextOfValue(std::any_cast<double>(v));
        if (t == typeid(float)) return TextOfValue(std::any_cast<float>(v));
        if (t == typeid(std::nullptr_t)) return {};
        if (t == typeid(nlohmann::json)) return TextOfValue(std::any_cast<const nlohmann::json&>(v));
        if (t == typeid(nlohmann::ordered_json))
            return TextOfValue(std::any_cast<const nlohmann::ordered_json&>(v));
        if (t == typeid(AnalyticsParameters))
            return ToDebugString(std::any_cast<const AnalyticsParameters&>(v));
        return t.name();
    }
};

}  // namespace tallowen
