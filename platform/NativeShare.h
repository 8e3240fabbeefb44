#pragma once
// The phone's share sheet, as a desktop stand-in: a chooser drawn over the game ("ShareSheet", on its
// own canvas above everything) whose targets really do something:
//   "ShareSheet/Panel/SaveToFolder"  copies the files and writes the texts into the data folder's
//                                    "shared" folder, where the player can find them;
//   "ShareSheet/Panel/CopyText"      puts the text and the address on the system clipboard;
//   "ShareSheet/Panel/Mail"          opens the desktop's mail client (xdg-email when installed, else a
//                                    mailto: address) with the subject, body, recipients and files;
//   "ShareSheet/Panel/Cancel", or a tap outside the panel, dismisses it.
// The result comes back once, on the main thread: Shared with the target's name, or NotShared.
// Programs are started with an argument list, never through a shell; tests replace the launcher.
#include <functional>
#include <string>
#include <vector>

namespace platform {

class NativeShare {
public:
    enum class ShareResult { Unknown, Shared, NotShared };
    static const char* Name(ShareResult r);
    // The result and the target's name (empty when the sheet cannot tell).
    using Callback = std::function<void(ShareResult result, const std::string& shareTarget)>;

    NativeShare& AddFile(std::string path, std::string mime = {});
    NativeShare& SetSubject(std::string subject);
    NativeShare& SetText(std::string text);
    NativeShare& SetUrl(std::string url);
    NativeShare& AddEmailRecipient(std::string address);
    NativeShare& SetCallback(Callback callback);
    // Opens the chooser with what was set. Each call opens its own chooser.
    void Share();

    struct Content {
        std::vector<std::string> files;
        std::string subject, text, url;
        std::vector<std::string> emailRecipients;
    };
    const Content& content() const { return content_; }

    // Starts a program with these arguments; true when it started. The default runs it detached when
    // it is on the PATH.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
    static Launcher& launcher();
    static bool ProgramExists(const std::string& name);

    // The mail a Mail target sends for this content, as xdg-email arguments and as a mailto: address.
    static std::vector<std::string> MailArguments(const Content& c);
    static std::string MailtoAddress(const Content& c);

private:
    Content content_;
    Callback callback_;
};

}  // namespace platform
