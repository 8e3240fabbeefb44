/*
 * Both SetLaunchLink and Deliver pass a link through IsWellFormed before using it, and log a
 * refused one through Printable. The launch link sits in a function-local static, so Engine::Reset
 * leaves it alone, while the listeners live in the engine context and go with it.
 */
#include "engine/DeepLink.h"

#include <fmt/format.h>

#include <cctype>
#include <mutex>

#include "engine/Debug.h"
#include "engine/EngineContext.h"
#include "engine/MainThreadQueue.h"

namespace engine {

namespace {
std::string& Launch() {
    static std::string url;
    return url;
}

bool ValidUtf8NoControls(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) return false;
        int n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + static_cast<size_t>(n) > s.size()) return false;
        // The mask keeps the lead byte's payload bits: for E2 82 AC, n is 3, the mask 0x0F leaves
        // 2, and the loop builds 0x82, then 0x20AC.
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k) {
            auto cb = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cb >> 6) != 0x2) return false;
            cp = (cp << 6) | (cb & 0x3F);
        }
        // Refuses overlong forms (C0 AF would decode to 0x2F), surrogates, values past Unicode's
        // end, and the controls 0x80 to 0x9F, which the single-byte test above can't catch.
        if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF || (cp >= 0x80 && cp < 0xA0))
            return false;
        i += static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

bool DeepLink::IsWellFormed(std::string_view url) {
    std::string_view scheme = kScheme;
    // The length tests must come first: they keep the index of the colon in range.
    if (url.size() > kMaxLength || url.size() <= scheme.size() + 1 || url[scheme.size()] != ':') return false;
    // Only the link's letters are lowered, so kScheme itself must stay lower case.
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return ValidUtf8NoControls(url);
}

const std::string& DeepLink::absoluteURL() {
    return Launch();
}

bool DeepLink::SetLaunchLink(const std::string& url) {
    if (!IsWellFormed(url)) {
        Debug::LogWarning(fmt::format("DeepLink: ignored a malformed link \"{}\"", Printable(url)));
        Launch().clear();
        return false;
    }
    Launch() = url;
    return true;
}

namespace {
struct DeepLinkListeners {
    Listeners<const std::string&> activated;
};
}  // namespace

Listeners<const std::string&>& DeepLink::deepLinkActivated() {
    return EngineContext::State<DeepLinkListeners>().activated;
}

void DeepLink::Deliver(std::string url) {
    if (!IsWellFormed(url)) {
        Debug::LogWarning(fmt::format("DeepLink: ignored a malformed link \"{}\"", Printable(url)));
        return;
    }
    // The closure owns the string, and the listeners are looked up only when the queue runs it,
    // not on the delivering thread.
    MainThreadQueue::Post([url = std::move(url)] { deepLinkActivated().Invoke(url); });
}

std::string DeepLink::Printable(std::string_view url) {
    std::string out;
    for (size_t i = 0; i < url.size() && out.size() < 200; ++i) {
        auto c = static_cast<unsigned char>(url[i]);
        // Quotes and backslashes are escaped too, so the quoted log text stays unambiguous.
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\')
            out += fmt::format("\\x{:02x}", c);
        else
            out += static_cast<char>(c);
    }
    if (out.size() >= 200) out += "...";
    return out;
}

void DeepLink::Reset() {
    Launch().clear();
    deepLinkActivated().RemoveAllListeners();
}

}  // namespace engine
