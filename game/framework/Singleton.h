#pragma once
// A plain object of T made on first use and kept for the rest of the run: for helpers that are not
// scene components (those keep their own `instance`).
namespace tallowen {

template <class T>
class Singleton {
public:
    static T& Instance() {
        static T instance;  // made once, thread-safe, on the first call
        return instance;
    }
};

}  // namespace tallowen
