#pragma once
// A parameterless listener that knows what it calls, so that a listener can unsubscribe with a callback
// made afresh: two callbacks are equal when they run the same operation on the same object.
//
//   EventsManager::SubscribeEventListener(TriggerEventType::GOTO_MENU, EventCallback(this, &Game::ShowMenu));
//   EventsManager::UnsubscribeEventListener(TriggerEventType::GOTO_MENU, EventCallback(this,
//   &Game::ShowMenu));
//
// A lambda has no identity of its own, so it is given one: an owner and a key naming the operation.
// Copies share the target; an empty callback (default-made) is allowed and calls nothing.
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

namespace tallowen {

class EventCallback {
public:
    EventCallback() = default;
    EventCallback(std::nullptr_t) {}

    // A member operation of an object: equal to any callback of the same operation on the same object.
    template <class T>
    EventCallback(T* object, void (T::*operation)())
        : target_(object && operation ? std::make_shared<Member<T>>(object, operation) : nullptr) {}

    // A free function: equal to any callback of the same function.
    EventCallback(void (*function)()) : target_(function ? std::make_shared<Free>(function) : nullptr) {}

    // Any callable with an explicit identity: equal to any keyed callback of the same owner and key.
    EventCallback(const void* owner, std::string key, std::function<void()> body)
        : target_(body ? std::make_shared<Keyed>(owner, std::move(key), std::move(body)) : nullptr) {}

    explicit operator bool() const { return target_ != nullptr; }
    // Runs the operation; an empty callback does nothing. Whatever the operation throws passes through.
    void operator()() const {
        if (target_) target_->Invoke();
    }

    friend bool operator==(const EventCallback& a, const EventCallback& b) {
        if (!a.target_ || !b.target_) return !a.target_ && !b.target_;
        return a.target_ == b.target_ || a.target_->Equals(*b.target_);
    }

private:
    struct Target {
        virtual ~Target() = default;
        virtual void Invoke() const = 0;
        virtual bool Equals(const Target& other) const = 0;
    };

    template <class T>
    struct Member final : Target {
        Member(T* o, void (T::*m)()) : object(o), operation(m) {}
        void Invoke() const override { (object->*operation)(); }
        bool Equals(const Target& other) const override {
            auto* o = dynamic_cast<const Member*>(&other);
            return o && o->object == object && o->operation == operation;
        }
        T* object;
        void (T::*operation)();
    };

    struct Free final : Target {
        explicit Free(void (*f)()) : function(f) {}
        void Invoke() const override { function(); }
        bool Equals(const Target& other) const override {
            auto* o = dynamic_cast<const Free*>(&other);
            return o && o->function == function;
        }
        void (*function)();
    };

    struct Keyed final : Target {
        Keyed(const void* o, std::string k, std::function<void()> b)
            : owner(o), key(std::move(k)), body(std::move(b)) {}
        void Invoke() const override { body(); }
        bool Equals(const Target& other) const override {
            auto* o = dynamic_cast<const Keyed*>(&other);
            return o && o->owner == owner && o->key == key;
        }
        const void* owner;
        std::string key;
        std::function<void()> body;
    };

    std::shared_ptr<const Target> target_;
};

}  // namespace tallowen
