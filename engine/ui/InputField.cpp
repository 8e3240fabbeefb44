/*
 * Edits a UTF-8 string from key presses while the field holds the focus. The focus is a single
 * reference in the engine context, so focusing one field takes it from another. Typing and outside
 * calls both end in Set, which trims to the limit, updates the label and then notifies.
 */
#include "engine/ui/InputField.h"

#include "engine/EngineContext.h"
#include "engine/Input.h"

namespace engine {

namespace {
struct FocusState {
    Ref<InputField> focused;
};
Ref<InputField>& Focused() {
    return EngineContext::State<FocusState>().focused;
}

size_t CountChars(const std::string& s) {
    size_t n = 0;
    // Continuation bytes have the form 10xxxxxx and are skipped, so the two bytes C3 A9 count as
    // one character.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Keeps the first `limit` UTF-8 characters.
std::string Truncate(const std::string& s, int limit) {
    if (limit <= 0) return s;
    size_t n = 0;
    // Cuts where the first surplus character starts, never inside one: limit 2 on bytes 61 C3 A9
    // 62 stops at index 3 and keeps 61 C3 A9.
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n++ == static_cast<size_t>(limit))
            return s.substr(0, i);
    return s;
}
}  // namespace

void InputField::Set(std::string t, bool notify) {
    t = Truncate(t, characterLimit);
    // Compared after trimming, so overlong input that trims to the present text raises nothing.
    if (t == text_) return;
    text_ = std::move(t);
    Refresh();
    if (notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(std::string t) {
    Set(std::move(t), true);
}
void InputField::SetTextWithoutNotify(std::string t) {
    Set(std::move(t), false);
}

void InputField::Refresh() {
    if (textComponent) textComponent->text = text_;
}

bool InputField::isFocused() const {
    return Focused().get() == this;
}
InputField* InputField::focused() {
    return Focused().get();
}
void InputField::Focus() {
    if (IsInteractable()) Focused() = this;
}
void InputField::Unfocus() {
    if (isFocused()) Focused().reset();
}

bool InputField::HandleScriptClick() {
    if (!IsInteractable()) return false;
    Focus();
    return true;
}

void InputField::Update() {
    if (!isFocused()) return;
    if (!IsInteractable() || Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::Escape)) {
        Unfocus();
        return;
    }
    std::string next = text_;
    if (Input::GetKeyDown(Key::Backspace) && !next.empty()) {
        size_t i = next.size() - 1;
        while (i > 0 && (static_cast<unsigned char>(next[i]) & 0xC0) == 0x80) --i;
        next.erase(i);
    }
    if (Input::GetKeyDown(Key::Space)) next += ' ';
    // Letters are entered as capitals; the arithmetic needs Key::A to Key::Z to be consecutive, as
    // the digits below do.
    for (int k = static_cast<int>(Key::A); k <= static_cast<int>(Key::Z); ++k)
        if (Input::GetKeyDown(static_cast<Key>(k)))
            next += static_cast<char>('A' + (k - static_cast<int>(Key::A)));
    for (int k = static_cast<int>(Key::Num0); k <= static_cast<int>(Key::Num9); ++k)
        if (Input::GetKeyDown(static_cast<Key>(k)))
            next += static_cast<char>('0' + (k - static_cast<int>(Key::Num0)));
    // Over the limit, this frame's edits are dropped whole: with limit 3, "ABC" plus D stays
    // "ABC".
    if (characterLimit > 0 && CountChars(next) > static_cast<size_t>(characterLimit)) return;
    SetText(next);
}

}  // namespace engine
