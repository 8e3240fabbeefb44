#pragma once
// Base of every engine object, and Ref<T>: a handle that reads as none once its object is gone.
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    // Destroys the object at the end of the current frame (a component, or a game object with all
    // its children). Destroying twice is harmless. With a delay, after that many seconds of game time.
    static void Destroy(Object* object, float delaySeconds = 0);
    bool destroyPending() const { return destroyPending_; }

    // Shared with every Ref to this object; expires when the object is deleted.
    std::weak_ptr<const int> lifeToken() const { return life_; }

protected:
    std::string name_;

private:
    friend class World;
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
    bool destroyPending_ = false;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) life_ = p->lifeToken();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    T* get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return get() == o.get();
    }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { *this = Ref(); }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<const int> life_;
};

}  // namespace engine
