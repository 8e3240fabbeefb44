#pragma once
// The house-ads SDK's screens, drawn over everything the game shows, each on its own canvas kept
// across scene loads:
//   "HouseAdsScreen"     the full-screen advert. An interstitial counts down its seconds, then shows
//                        its close control ("HouseAdsScreen/Close"). A rewarded video can be closed at
//                        any time, but grants its reward only once its countdown has run out.
//                        "HouseAdsScreen/Card/Action" is the advert's own button (a click).
//   "HouseAdsTestSuite"  what the SDK knows: key, consent, meta data, fill states; closed with
//                        "HouseAdsTestSuite/Close".
// Countdowns run on unscaled time, so a paused game (time scale 0) does not freeze an advert.
#include <string>

#include "engine/Component.h"
#include "platform/AdSupply.h"

namespace engine {
class Canvas;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace platform {

class HouseAdsScreen : public engine::Component {
public:
    static constexpr int kSortingOrder = 32000;

    // Builds the screen for one advert and returns it; the SDK calls this.
    static HouseAdsScreen* Open(AdKind kind, const AdCreative& creative);
    // The advert on screen, or nullptr.
    static HouseAdsScreen* current();
    // Removes every SDK screen without any notification (the SDK's reset).
    static void CloseAll();

    AdKind kind() const { return kind_; }
    double secondsLeft() const;
    bool closable() const;
    bool rewardEarned() const { return rewarded_; }
    // What the close control does: the advert ends and its screen goes.
    void Close();

    void Update() override;

private:
    void Refresh();
    AdKind kind_ = AdKind::Interstitial;
    double duration_ = 5, elapsed_ = 0;
    bool rewarded_ = false, closed_ = false;
    engine::Ref<engine::Text> countdown_, status_;
    engine::Ref<engine::Image> progress_;
    engine::Ref<engine::GameObject> close_;
    engine::Ref<engine::RectTransform> card_;
    engine::Ref<engine::Canvas> canvas_;
};

class HouseAdsTestSuite : public engine::Component {
public:
    static HouseAdsTestSuite* Open();
    static HouseAdsTestSuite* current();
    // The text the screen shows, as it stands now.
    static std::string Report();
    void Update() override;

private:
    engine::Ref<engine::Text> info_;
};

}  // namespace platform
