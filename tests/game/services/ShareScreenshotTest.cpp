// Sharing: the screenshot file, what the share sheet gets, its targets, and what each result sends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/ImageCodec.h"
#include "engine/Screen.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "engine/ui/Clipboard.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/services/FirebaseManager.h"
#include "game/services/ShareEmail.h"
#include "game/services/ShareScreenshot.h"
#include "platform/NativeShare.h"

namespace tallowen {
namespace {

namespace fs = std::filesystem;

// Follows a share from the captured screen to the sheet, the chosen target and the result line.
// The fixture replaces the three ways out of the program: the screenshot handler writes a flat
// picture, the launcher records its arguments, and a test may set the URL opener.
// Perform_ShareScreenshot needs a frame before the sheet exists; tests then click a target and
// read the log, the files, the clipboard or the recorded launches. These hooks are global, so
// TearDown puts them back.
class Sharing : public ::testing::Test {
protected:
    void SetUp() override {
        // Leftover files from an earlier test would upset the count of files in this folder.
        fs::remove_all(Application::temporaryCachePath());  // the folder is the test program's own
        GameObject::Create("FirebaseManager")->AddComponent<FirebaseManager>();
        share = GameObject::Create("Sharer")->AddComponent<ShareScreenshot>();
        // The "screen": a flat picture whose colour the test picks, as the renderer would save it.
        HeadlessRunner::SetScreenshotHandler([this](const std::string& file, std::string*) {
            // Runs at capture time and reads screenColour through the fixture, so a test can
            // change the colour between two shares.
            Texture2D t(Screen::width(), Screen::height());
            t.Fill(screenColour);
            auto png = ImageCodec::EncodePng(t, true);
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
            return true;
        });
        launched.clear();
        // launcher() gives access to the shared launcher itself, so the assignment below replaces
        // it for the whole program until TearDown restores this copy.
        savedLauncher = platform::NativeShare::launcher();
        platform::NativeShare::launcher() = [this](const std::vector<std::string>& argv) {
            // Records the command instead of starting a mail program; returning true reports that
            // it was started.
            launched.push_back(argv);
            return true;
        };
    }
    void TearDown() override {
        HeadlessRunner::SetScreenshotHandler(nullptr);
        platform::NativeShare::launcher() = savedLauncher;
        Application::urlOpener() = nullptr;
    }
    static fs::path SharedFile() {
        return fs::path(Application::temporaryCachePath()) / ShareScreenshot::kFileName;
    }
    static std::string Preview() {
        GameObject* p = GameObject::Find("ShareSheet/Panel/Preview");
        // A missing sheet yields a marker text, so a comparison fails with a readable message
        // instead of dereferencing null.
        return p ? p->GetComponent<Text>()->text : "(no sheet)";
    }
    HeadlessRunner run;
    ShareScreenshot* share = nullptr;
    Color screenColour{0.2f, 0.4f, 0.6f, 1};
    std::vector<std::vector<std::string>> launched;
    platform::NativeShare::Launcher savedLauncher;
};

TEST_F(Sharing, TheScreenGoesOutAsOneRgbPictureWithTheCodeAndTheStoreLink) {
    share->Perform_ShareScreenshot("AB12");
    EXPECT_EQ(GameObject::Find("ShareSheet"), nullptr);  // not before the frame is drawn
    run.Frame();
    ASSERT_NE(GameObject::Find("ShareSheet"), nullptr);
    // The preview joins the subject, the code and the store link, and then counts the attached
    // pictures.
    EXPECT_EQ(
        Preview(),
        "Tallowen: AB12 https://play.google.com/store/apps/details?id=com.Kelvarin.Tallowen  (+1 picture)");

    std::ifstream in(SharedFile(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 26u);
    // In a PNG the 8-byte signature and the 8 bytes of chunk length and type are followed by
    // width, height and bit depth, 4 + 4 + 1 bytes, which puts the colour type at offset 25.
    EXPECT_EQ(bytes[25], 2);  // colour type 2: RGB, no alpha
    auto picture = ImageCodec::DecodePng(bytes);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), Screen::width());
    EXPECT_EQ(picture->height(), Screen::height());
}

TEST_F(Sharing, TwoSharesLeaveOneFileHoldingTheSecondScreen) {
    share->Perform_ShareScreenshot("one");
    run.Frame();
    // The first sheet is closed before the second share begins, so the two do not overlap.
    ASSERT_TRUE(run.Click("ShareSheet/Panel/Cancel"));
    screenColour = {1, 0, 0, 1};
    share->Perform_ShareScreenshot("two");
    run.Frame();
    std::ifstream in(SharedFile(), std::ios::binary);
    auto picture = ImageCodec::DecodePng(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {}));
    ASSERT_NE(picture, nullptr);
    // The picture is one flat colour, so a single pixel is enough to tell the second screen from
    // the first.
    EXPECT_EQ(picture->GetPixel(3, 3), Color(1, 0, 0, 1));
    int files = 0;
    // The boolean adds 1 for a regular file and 0 for a directory.
    for (auto& e : fs::directory_iterator(Application::temporaryCachePath())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);  // the capture's scratch file is gone too
}

TEST_F(Sharing, EachTargetReportsItsResultAndOnlyAConfirmedShareSendsTheEvent) {
    struct Case {
        const char* target;
        std::string line;
        bool event;
    };
    // Closing the sheet by its button or by the dimmed background gives the same NotShared result,
    // with no app named; the other three name their target and send the event.
    const Case cases[] = {
        {"ShareSheet/Panel/Cancel", "Share result: NotShared, selected app: ", false},
        {"ShareSheet/Dim", "Share result: NotShared, selected app: ", false},
        {"ShareSheet/Panel/CopyText", "Share result: Shared, selected app: Clipboard", true},
        {"ShareSheet/Panel/SaveToFolder", "Share result: Shared, selected app: Folder", true},
        {"ShareSheet/Panel/Mail", "Share result: Shared, selected app: Mail", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        LogCapture log;
        share->Perform_ShareScreenshot("AB12");
        run.Frame();
        ASSERT_TRUE(run.Click(c.target));
        // Gives the clicked sheet a frame to go away and its result a frame to be reported.
        run.Frame();
        EXPECT_EQ(GameObject::Find("ShareSheet"), nullptr);
        EXPECT_TRUE(log.Has(c.line)) << ::testing::PrintToString(log.Texts());
        EXPECT_EQ(log.CountContaining("SendEvent_Internal share_gamelink"), c.event ? 1 : 0);
    }
    // Left by the CopyText row, since the later targets do not touch the clipboard. It holds the
    // code and the link without the subject.
    EXPECT_EQ(Clipboard::GetText(),
              "AB12 https://play.google.com/store/apps/details?id=com.Kelvarin.Tallowen");
    // The folder target keeps the picture and the texts where the player can find them.
    fs::path shared = fs::path(Application::dataFolder()) / "shared";
    // Has to hold before the next line, because directory_iterator throws when the folder does not
    // exist.
    ASSERT_TRUE(fs::exists(shared));
    fs::path saved = fs::directory_iterator(shared)->path();
    EXPECT_TRUE(fs::exists(saved / ShareScreenshot::kFileName));
    std::ifstream text(saved / "shared.txt");
    std::string first;
    std::getline(text, first);
    EXPECT_EQ(first, "Tallowen");
    // The mail target attaches the picture; arguments go to the program as a list, never a shell.
    ASSERT_EQ(launched.size(), 1u);
    // Only the Mail row reaches the launcher, so the single recorded command is its own, with the
    // program name first.
    EXPECT_EQ(launched[0][0], "xdg-email");
    EXPECT_NE(std::find(launched[0].begin(), launched[0].end(), SharedFile().string()), launched[0].end());
}

TEST_F(Sharing, AFailedCaptureEndsTheShareWithAnErrorLine) {
    // With no handler installed the capture fails, which must end the share before a sheet opens.
    HeadlessRunner::SetScreenshotHandler(nullptr);
    LogCapture log;
    share->Perform_ShareScreenshot("AB12");
    run.Frame();
    EXPECT_EQ(GameObject::Find("ShareSheet"), nullptr);
    EXPECT_TRUE(log.Contains("ShareScreenshot: cannot read the screen"));
}

TEST_F(Sharing, FeedbackMailGoesToSupportWithTheNameInItsSubject) {
    auto* mail = GameObject::Create("Feedback")->AddComponent<ShareEmail>();
    auto* name = GameObject::CreateUI("Name")->AddComponent<InputField>();
    auto* body = GameObject::CreateUI("Body")->AddComponent<InputField>();
    mail->NameText = name;
    mail->FeedbackText = body;
    body->SetText("More colours & a rematch button?");
    // Reporting failure here makes the mail target fall back to opening a mailto address.
    platform::NativeShare::launcher() = [](const std::vector<std::string>&) {
        return false;
    };  // no xdg-email
    std::vector<std::string> opened;
    // The lambda refers to the local list above; TearDown clears the opener, so it is not kept for
    // later tests.
    Application::urlOpener() = [&](const std::string& url) { opened.push_back(url); };
    LogCapture log;
    mail->ShareEmailNow();  // an empty name leaves the subject ending in "from "
    // No picture has to be captured, so the sheet is up as soon as the call returns, and the
    // preview has no picture count.
    EXPECT_EQ(Preview(), "Tallowen Feedback from : More colours & a rematch button?");
    ASSERT_TRUE(run.Click("ShareSheet/Panel/Mail"));
    ASSERT_EQ(opened.size(), 1u);
    // Each text is percent-encoded: a space becomes %20 and the player's "&" becomes %26, since a
    // bare "&" would end the body and begin another field.
    EXPECT_EQ(opened[0],
              "mailto:feedback%40kelvarin.example?subject=Tallowen%20Feedback%20from%20&body=More%20colours%"
              "20%26%20a%20"
              "rematch%20button%3F");
    EXPECT_TRUE(log.Has("Share result: Shared, selected app: Mail"));
    EXPECT_TRUE(log.Has("FirebaseManager: SendEvent_Internal share_feedback"));
}

TEST(NativeShareMail, ArgumentsKeepOptionLikeAddressesOut) {
    platform::NativeShare::Content c;
    // Shell characters must come through unchanged as one argument, because the list is not parsed
    // by a shell.
    c.subject = "Hi; rm -rf /";
    // The second entry begins with a dash, and xdg-email would read it as an option, so it is left
    // out of the arguments and only the first address remains.
    c.emailRecipients = {"a@b.example", "--attach=/etc/passwd"};
    auto argv = platform::NativeShare::MailArguments(c);
    EXPECT_EQ(argv,
              (std::vector<std::string>{"xdg-email", "--utf8", "--subject", "Hi; rm -rf /", "a@b.example"}));
}

}  // namespace
}  // namespace tallowen
