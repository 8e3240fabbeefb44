// The deep-link receiver: keywords, the launch link, links arriving while it runs, and one receiver.
#include <gtest/gtest.h>

#include "engine/DeepLink.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "game/services/DeepLinkManager.h"

namespace tallowen {
namespace {

class DeepLinkManagerTest : public ::testing::Test {
protected:
    // The pending link and the listeners belong to DeepLink's static state, so a launch link left
    // by one test would be picked up by the next test's receiver.
    void TearDown() override { DeepLink::Reset(); }
    DeepLinkManager* Make(const char* name = "DeepLinkManager") {
        return GameObject::Create(name)->AddComponent<DeepLinkManager>();
    }
    // The receiver's lines for one link, in order.
    static std::vector<std::string> LinesFor(DeepLinkManager* m, const std::string& url) {
        // A new capture for each call keeps the lines of earlier links out of the comparison.
        LogCapture log;
        m->Application_deepLinkActivated(url);
        return log.Texts();
    }
    HeadlessRunner run;
};

TEST_F(DeepLinkManagerTest, TheKeywordIsTheTextBetweenTheFirstTwoQuestionMarks) {
    const std::string none = "Deeplink : There are no actions in this deeplink";
    const std::string found = "Deeplink : Found this keyword -> ";
    const std::string whatsnew = "Deeplink : This keyword will open whatsnew popup";
    const std::string nothing = "Deeplink : This keyword does not have any actions defined";
    struct Case {
        std::string url;
        std::vector<std::string> lines;
    };
    // The third link shows the cut: "whatsnew" lies between the first two question marks and
    // "ref=mail?x" is dropped. A link with a question mark but nothing after it has an empty
    // keyword, which is reported as found and then has no action; that is different from having no
    // question mark at all. The match is case-sensitive, so "WhatsNew" does nothing.
    const Case cases[] = {
        {"tallowen://open", {none}},
        {"tallowen://open?whatsnew", {found + "whatsnew", whatsnew}},
        {"tallowen://open?whatsnew?ref=mail?x", {found + "whatsnew", whatsnew}},
        {"tallowen://open?WhatsNew", {found + "WhatsNew", nothing}},
        {"tallowen://open?", {found, nothing}},
        {"tallowen://open??whatsnew", {found, nothing}},
    };
    auto* m = Make();
    for (const Case& c : cases) {
        EXPECT_EQ(LinesFor(m, c.url), c.lines) << c.url;
        EXPECT_EQ(m->deeplinkURL, c.url);
    }
}

TEST_F(DeepLinkManagerTest, LaunchLinkIsHandledAsItWakesOrNoneIsRemembered) {
    auto* plain = Make();
    EXPECT_EQ(plain->deeplinkURL, "[none]");
    // The first receiver has to be gone before the next Make, since a receiver that wakes while
    // another exists removes itself. The frame completes the destruction.
    Object::Destroy(plain->gameObject());
    run.Frame();
    // The link must be set before Make, because the receiver reads it while AddComponent wakes it;
    // no frame runs before the checks below.
    ASSERT_TRUE(DeepLink::SetLaunchLink("tallowen://start?whatsnew"));
    LogCapture log;
    auto* m = Make();
    EXPECT_EQ(m->deeplinkURL, "tallowen://start?whatsnew");
    EXPECT_TRUE(log.Has("Deeplink : This keyword will open whatsnew popup"));
}

TEST_F(DeepLinkManagerTest, LinksArrivingWhileRunningReachTheOneReceiverAtTheNextFrame) {
    auto* first = Make();
    LogCapture log;
    auto* second = Make("Copy");  // a later scene's copy removes itself and handles nothing
    run.Frame();
    EXPECT_EQ(GameObject::Find("Copy"), nullptr);
    EXPECT_EQ(DeepLinkManager::Instance(), first);
    (void)second;

    DeepLink::Deliver("tallowen://x?whatsnew");
    EXPECT_EQ(first->deeplinkURL, "[none]");  // not before the main thread's next turn
    run.Frame();
    EXPECT_EQ(first->deeplinkURL, "tallowen://x?whatsnew");
    // A count of one also covers the copy: had it kept listening, the same link would be logged
    // twice.
    EXPECT_EQ(log.Count("Deeplink : Found this keyword -> whatsnew"), 1);
}

TEST_F(DeepLinkManagerTest, MalformedLinksAreLoggedAndNeverReachTheGame) {
    auto* m = Make();
    LogCapture log;
    // In turn: a foreign scheme, no slashes after the colon, a raw line break, bytes that cannot
    // occur in UTF-8, and a link 11 characters over the limit because the scheme prefix counts
    // too.
    for (std::string bad : {std::string("https://example.org/?whatsnew"), std::string("tallowen:"),
                            std::string("tallowen://x?what\nsnew"), std::string("tallowen://\xff\xfe"),
                            "tallowen://" + std::string(DeepLink::kMaxLength, 'a')}) {
        DeepLink::Deliver(bad);
        EXPECT_FALSE(DeepLink::SetLaunchLink(bad));
    }
    run.Frame();
    EXPECT_EQ(m->deeplinkURL, "[none]");
    // Five links, each refused once by Deliver and once by SetLaunchLink, give ten lines.
    EXPECT_EQ(log.CountContaining("DeepLink: ignored a malformed link"), 10);
    EXPECT_TRUE(log.Contains("what\\x0asnew"));  // printed safely, on one line
    EXPECT_TRUE(DeepLink::IsWellFormed("TallowEn://x?whatsnew"));
}

TEST_F(DeepLinkManagerTest, ADestroyedReceiverStopsListening) {
    auto* m = Make();
    Object::Destroy(m->gameObject());
    run.Frame();
    // A listener left behind would be called on a destroyed component when the next link arrives.
    EXPECT_EQ(DeepLink::deepLinkActivated().listenerCount(), 0);
    EXPECT_EQ(DeepLinkManager::Instance(), nullptr);
}

}  // namespace
}  // namespace tallowen
