#pragma once
// Replicated variables. A NetworkList holds fixed-size records side by side; only the host writes
// it (or anyone while no networked game runs), and every write reaches every peer as one list frame,
// raising OnListChanged there as it did on the host. A joining peer gets the whole list once.
//
// The element type T is a plain value with `void NetworkSerialize(BufferSerializer&)`, which writes
// or reads its wire form field by field. A reading serialise that meets what it cannot hold fails the
// reader (Reader::Fail); the list then refuses the whole frame and keeps what it had.
#include <functional>
#include <string>
#include <vector>

#include "platform/net/Wire.h"

namespace platform::net {

class NetworkBehaviour;

class BufferSerializer {
public:
    explicit BufferSerializer(Writer& w) : writer_(&w) {}
    explicit BufferSerializer(Reader& r) : reader_(&r) {}
    bool IsReader() const { return reader_ != nullptr; }
    bool IsWriter() const { return writer_ != nullptr; }
    Writer& writer() { return *writer_; }
    Reader& reader() { return *reader_; }

private:
    Writer* writer_ = nullptr;
    Reader* reader_ = nullptr;
};

class NetworkVariableBase {
public:
    virtual ~NetworkVariableBase() = default;
    const std::string& name() const { return name_; }

    // The layer's side: the state for a joining peer, and frames from the host.
    virtual uint32_t WireCount() const = 0;
    virtual void WriteAll(Writer& w) const = 0;
    virtual bool ApplyFull(uint32_t count, std::span<const uint8_t> elements, std::string& why) = 0;
    virtual bool ApplyAdd(std::span<const uint8_t> element, std::string& why) = 0;
    virtual bool ApplySet(uint32_t index, std::span<const uint8_t> element, std::string& why) = 0;

protected:
    friend class NetworkBehaviour;
    // False (with a log line) when this peer may not write; true when the write may go ahead.
    bool MayWrite() const;
    // Sends a list frame whose header BeginList wrote, when this peer hosts a running game.
    void Broadcast(int frameType, uint32_t indexOrCount, const std::function<void(Writer&)>& elements);

    NetworkBehaviour* owner_ = nullptr;
    uint8_t index_ = 0;
    std::string name_;
};

template <class T>
class NetworkList : public NetworkVariableBase {
public:
    enum class EventType { Add, Value, Full };
    struct ChangeEvent {
        EventType type;
        int index;  // Add, Value: the position; Full: -1
        T value;    // Add, Value: the new element
    };

    explicit NetworkList(size_t capacity = 16) : capacity_(capacity) {}

    std::function<void(const ChangeEvent&)> OnListChanged;

    int Count() const { return static_cast<int>(items_.size()); }
    size_t Capacity() const { return capacity_; }
    T operator[](int index) const { return items_.at(static_cast<size_t>(index)); }
    const std::vector<T>& Items() const { return items_; }

    // Appends; false when this peer may not write or the list is full.
    bool Add(const T& value) {
        if (!MayWrite()) return false;
        if (items_.size() >= capacity_) return false;
        items_.push_back(value);
        Broadcast(5, 0, [&](Writer& w) { Write(w, value); });
        Raise({EventType::Add, Count() - 1, value});
        return true;
    }
    // Replaces the element at index; false when this peer may not write or there is none there.
    bool Set(int index, const T& value) {
        if (!MayWrite()) return false;
        if (index < 0 || index >= Count()) return false;
        items_[static_cast<size_t>(index)] = value;
        Broadcast(6, static_cast<uint32_t>(index), [&](Writer& w) { Write(w, value); });
        Raise({EventType::Value, index, value});
        return true;
    }

    // Empties this peer's copy only, without telling anyone: for a peer that left the game.
    void Clear() {
        items_.clear();
        Raise({EventType::Full, -1, T{}});
    }

    uint32_t WireCount() const override { return static_cast<uint32_t>(items_.size()); }
    void WriteAll(Writer& w) const override {
        for (const T& v : items_) Write(w, v);
    }
    bool ApplyFull(uint32_t count, std::span<const uint8_t> elements, std::string& why) override {
        if (count > capacity_) return Refuse(why, "count past the list's capacity");
        Reader r(elements);
        std::vector<T> next(count);
        for (T& v : next) {
            BufferSerializer s(r);
            v.NetworkSerialize(s);
        }
        if (!r.End()) return Refuse(why, r.error());
        items_ = std::move(next);
        Raise({EventType::Full, -1, T{}});
        return true;
    }
    bool ApplyAdd(std::span<const uint8_t> element, std::string& why) override {
        if (items_.size() >= capacity_) return Refuse(why, "list is full");
        T v;
        if (!ReadOne(element, v, why)) return false;
        items_.push_back(v);
        Raise({EventType::Add, Count() - 1, v});
        return true;
    }
    bool ApplySet(uint32_t index, std::span<const uint8_t> element, std::string& why) override {
        if (index >= items_.size()) return Refuse(why, "position past the list's end");
        T v;
        if (!ReadOne(element, v, why)) return false;
        items_[index] = v;
        Raise({EventType::Value, static_cast<int>(index), v});
        return true;
    }

private:
    static void Write(Writer& w, const T& v) {
        T copy = v;
        BufferSerializer s(w);
        copy.NetworkSerialize(s);
    }
    static bool ReadOne(std::span<const uint8_t> bytes, T& v, std::string& why) {
        Reader r(bytes);
        BufferSerializer s(r);
        v.NetworkSerialize(s);
        if (!r.End()) return Refuse(why, r.error());
        return true;
    }
    static bool Refuse(std::string& why, const char* what) {
        why = what;
        return false;
    }
    void Raise(const ChangeEvent& e) {
        if (OnListChanged) OnListChanged(e);
    }
    size_t capacity_;
    std::vector<T> items_;
};

}  // namespace platform::net
