/*
 * Draws a share sheet over the game and carries out what the player picks on it. The setters
 * gather a Content, Share hands copies of it and the callback to Open, and Open builds a canvas
 * with a Sheet component whose buttons save to a folder, copy the text or start a mail. Each
 * button ends in Sheet::Finish, which removes the sheet and reports the result at most once.
 * TextBlock feeds the preview and all three targets, so they agree on the wording.
 */
#include "platform/NativeShare.h"

#include <fmt/format.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Clipboard.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "platform/UiBuild.h"
#include "platform/cloud/HttpWorker.h"

extern char** environ;

namespace platform {

namespace fs = std::filesystem;
using cloud::PercentEncode;
using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector2;

namespace {

constexpr int kSortingOrder = 31000;  // over the game and its popups, under an advert
constexpr Color kDim{0, 0, 0, 0.55f};
constexpr Color kPanel{0.99f, 0.99f, 0.98f, 1};
constexpr Color kInk{0.12f, 0.13f, 0.18f, 1};
constexpr Color kMuted{0.4f, 0.42f, 0.5f, 1};
constexpr Color kTarget{0.9f, 0.92f, 0.96f, 1};

// The program is looked up first because posix_spawnp may report success and only then let the
// child fail with status 127 when nothing can be run. The empty check must come before argv[0] is
// read.
bool DefaultLaunch(const std::vector<std::string>& argv) {
    if (argv.empty() || !NativeShare::ProgramExists(argv[0])) return false;
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // The pointers borrow from argv, which outlives the call, and the list must end with a null
    // pointer.
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0].c_str(), nullptr, nullptr, args.data(), environ) != 0) return false;
    // xdg-email hands over to the mail client and ends; reap it so it leaves no zombie behind.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return true;
}

// Local time to the second plus three digits of milliseconds, so that two saves within one second
// normally get different folders; 7 ms gives a name ending in "-007".
std::string Stamp() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return fmt::format("{}-{:03}", buf, ms);
}

// Only the last part of a file's name is kept: a shared file can never write outside the folder.
std::string SafeName(const std::string& path) {
    std::string name = fs::path(path).filename().string();
    // The cast matters where char is signed: the bytes of a UTF-8 name above 0x7F would otherwise
    // be negative, count as below 0x20 and turn into '_'.
    for (char& c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
    // A path ending in a slash has no last part and comes out as "file", while "/tmp/a.png" gives
    // "a.png".
    return name.empty() || name == "." || name == ".." ? "file" : name;
}

std::string TextBlock(const NativeShare::Content& c) {
    std::string out = c.text;
    if (!c.url.empty()) {
        if (!out.empty()) out += ' ';
        out += c.url;
    }
    return out;
}

// Saves the content into <data folder>/shared/<time>/ and returns that folder.
std::string SaveToFolder(const NativeShare::Content& c) {
    // The filesystem calls here take no error_code, so a missing source file or a full disk
    // throws; the SaveToFolder button catches it and reports NotShared. Files copied before the
    // failure stay in the folder.
    fs::path dir = fs::path(engine::Application::dataFolder()) / "shared" / Stamp();
    fs::create_directories(dir);
    for (const auto& f : c.files) fs::copy_file(f, dir / SafeName(f), fs::copy_options::overwrite_existing);
    std::ofstream out(dir / "shared.txt");
    if (!c.subject.empty()) out << c.subject << "\n\n";
    out << TextBlock(c) << "\n";
    if (!out) throw std::runtime_error("cannot write " + (dir / "shared.txt").string());
    return dir.string();
}

class Sheet : public engine::Component {
public:
    NativeShare::Content content;
    NativeShare::Callback callback;
    bool done = false;

    // Setting done first makes a second click, or a callback that leads back here, do nothing. The
    // callback is copied to a local before Destroy, because the member belongs to the component
    // that is being taken away.
    void Finish(NativeShare::ShareResult result, const std::string& target) {
        if (done) return;
        done = true;
        auto cb = callback;
        Destroy(gameObject());
        if (cb) cb(result, target);
    }
    // A sheet taken away with the whole world (the run ending) reports nothing: whoever asked may be
    // gone already.
    void OnDestroy() override { done = true; }
};

// The sheet's shapes take clicks, so nothing under the sheet sees them.
engine::Image* Fill(GameObject* go, Color c, engine::ImageShape shape = engine::ImageShape::Rectangle,
                    float r = 0) {
    return ui::Fill(go, c, shape, r, true);
}
using ui::Label;

// y is the button's offset within the panel. With a height of 130, steps of 150 leave gaps of 20
// between the targets; Cancel at -320 sits 40 below Mail.
engine::Button* Target(Transform* panel, const char* name, const std::string& caption, float y) {
    GameObject* go = GameObject::CreateUI(name, panel);
    go->rectTransform()->anchoredPosition = {0, y};
    go->rectTransform()->sizeDelta = {860, 130};
    Fill(go, kTarget, engine::ImageShape::RoundedRectangle, 30);
    auto* b = go->AddComponent<engine::Button>();
    Label(go->transform(), "Text", caption, {0, 0}, {820, 130}, 46, kInk, engine::FontStyle::Bold);
    return b;
}

void Open(NativeShare::Content content, NativeShare::Callback callback) {
    GameObject* root = GameObject::CreateUI("ShareSheet");
    engine::DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortingOrder = kSortingOrder;
    canvas->scaleMode = engine::Canvas::ScaleMode::Expand;
    auto* sheet = root->AddComponent<Sheet>();
    sheet->content = content;
    sheet->callback = std::move(callback);
    // The handlers capture this reference instead of the raw pointer and test it before use, so a
    // click that arrives after the sheet is gone does nothing.
    engine::Ref<Sheet> self(sheet);

    GameObject* dim = GameObject::CreateUI("Dim", root->transform());
    dim->rectTransform()->Stretch();
    Fill(dim, kDim);
    dim->AddComponent<engine::Button>()->onClick.AddListener([self] {
        if (self) self->Finish(NativeShare::ShareResult::NotShared, "");
    });

    // A sheet rising from the bottom edge, as phones show it.
    GameObject* panel = GameObject::CreateUI("Panel", root->transform());
    auto* rt = panel->rectTransform();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0};
    rt->anchoredPosition = {0, -40};
    rt->sizeDelta = {1000, 1010};
    Fill(panel, kPanel, engine::ImageShape::RoundedRectangle, 48);
    Transform* p = panel->transform();
    Label(p, "Title", "Share", {0, 430}, {860, 80}, 58, kInk, engine::FontStyle::Bold);
    // With subject "Score", text "Hi" and two files this reads "Score: Hi  (+2 files)"; a single
    // file is called a picture whatever its type.
    std::string preview =
        content.subject.empty() ? TextBlock(content) : content.subject + ": " + TextBlock(content);
    if (!content.files.empty())
        preview += content.files.size() == 1 ? std::string("  (+1 picture)")
                                             : fmt::format("  (+{} files)", content.files.size());
    Label(p, "Preview", preview, {0, 300}, {860, 140}, 34, kMuted)->wrap = true;

    Target(p, "SaveToFolder", "Save to folder", 150)->onClick.AddListener([self] {
        if (!self) return;
        try {
            std::string where = SaveToFolder(self->content);
            engine::Debug::Log(fmt::format("ShareSheet: saved to {}", where));
            self->Finish(NativeShare::ShareResult::Shared, "Folder");
        } catch (const std::exception& e) {
            engine::Debug::LogError(fmt::format("ShareSheet: cannot save: {}", e.what()));
            self->Finish(NativeShare::ShareResult::NotShared, "Folder");
        }
    });
    Target(p, "CopyText", "Copy text", 0)->onClick.AddListener([self] {
        if (!self) return;
        engine::Clipboard::SetText(TextBlock(self->content));
        self->Finish(NativeShare::ShareResult::Shared, "Clipboard");
    });
    Target(p, "Mail", "Mail", -150)->onClick.AddListener([self] {
        if (!self) return;
        const auto& c = self->content;
        // Shared here means that a mail program was started, not that a mail was sent. The mailto:
        // fallback is limited to content without files because such an address has no standard way
        // to carry attachments; with files and no xdg-email the result is NotShared.
        bool started = NativeShare::launcher()(NativeShare::MailArguments(c));
        if (!started && c.files.empty()) {
            // No xdg-email: a mailto: address still reaches the desktop's mail client.
            engine::Application::OpenURL(NativeShare::MailtoAddress(c));
            started = true;
        }
        if (!started) engine::Debug::LogError("ShareSheet: no mail client to attach files with (xdg-email)");
        self->Finish(started ? NativeShare::ShareResult::Shared : NativeShare::ShareResult::NotShared,
                     "Mail");
    });
    Target(p, "Cancel", "Cancel", -320)->onClick.AddListener([self] {
        if (self) self->Finish(NativeShare::ShareResult::NotShared, "");
    });
    // Without an event system the buttons would get no clicks. One is added only if none is found,
    // and it sits on the sheet's root, so it goes away with the sheet.
    if (!engine::EventSystem::current() && !GameObject::Find("EventSystem"))
        root->AddComponent<engine::EventSystem>();
}

}  // namespace

const char* NativeShare::Name(ShareResult r) {
    switch (r) {
        case ShareResult::Shared:
            return "Shared";
        case ShareResult::NotShared:
            return "NotShared";
        default:
            return "Unknown";
    }
}

// The MIME type is accepted but not kept; no target uses it.
NativeShare& NativeShare::AddFile(std::string path, std::string /*mime*/) {
    content_.files.push_back(std::move(path));
    return *this;
}
NativeShare& NativeShare::SetSubject(std::string subject) {
    content_.subject = std::move(subject);
    return *this;
}
NativeShare& NativeShare::SetText(std::string text) {
    content_.text = std::move(text);
    return *this;
}
NativeShare& NativeShare::SetUrl(std::string url) {
    content_.url = std::move(url);
    return *this;
}
NativeShare& NativeShare::AddEmailRecipient(std::string address) {
    content_.emailRecipients.push_back(std::move(address));
    return *this;
}
NativeShare& NativeShare::SetCallback(Callback callback) {
    callback_ = std::move(callback);
    return *this;
}

// The content and callback are copied, so this object may be changed, reused or destroyed while
// the chooser is still open.
void NativeShare::Share() {
    Open(content_, callback_);
}

// Returns a reference to one static function object, so assigning to it changes what later clicks
// on Mail call in every sheet.
NativeShare::Launcher& NativeShare::launcher() {
    static Launcher l = DefaultLaunch;
    return l;
}

bool NativeShare::ProgramExists(const std::string& name) {
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string all = path;
    // For "/usr/bin:/bin" the ends are 8 and 13, and start then becomes 14, past the size of 13,
    // which ends the loop. Empty entries are skipped rather than taken as the current folder.
    for (size_t start = 0; start <= all.size();) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::string dir = all.substr(start, end - start);
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Each value is its own list element, so spaces and quotes need no escaping. An empty part is left
// out together with its option.
std::vector<std::string> NativeShare::MailArguments(const Content& c) {
    std::vector<std::string> argv = {"xdg-email", "--utf8"};
    if (!c.subject.empty()) argv.insert(argv.end(), {"--subject", c.subject});
    std::string body = TextBlock(c);
    if (!body.empty()) argv.insert(argv.end(), {"--body", body});
    for (const auto& f : c.files) argv.insert(argv.end(), {"--attach", f});
    // Recipients come last; one that starts with '-' would read as an option, so it is left out.
    for (const auto& r : c.emailRecipients)
        if (!r.empty() && r[0] != '-') argv.push_back(r);
    return argv;
}

std::string NativeShare::MailtoAddress(const Content& c) {
    std::string to;
    for (const auto& r : c.emailRecipients) {
        if (!to.empty()) to += ',';
        to += PercentEncode(r);
    }
    std::string out = "mailto:" + to;
    // The first field present takes '?' and the next '&': subject and body give
    // "?subject=...&body=...", a body alone "?body=...". Each part is encoded so that an '&'
    // inside a text does not start a new field.
    char sep = '?';
    if (!c.subject.empty()) {
        out += sep + std::string("subject=") + PercentEncode(c.subject);
        sep = '&';
    }
    std::string body = TextBlock(c);
    if (!body.empty()) out += sep + std::string("body=") + PercentEncode(body);
    return out;
}

}  // namespace platform
