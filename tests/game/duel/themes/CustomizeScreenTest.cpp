// The customisation screen's list, preview, apply and arrows over an asset system that answers at
// once. The connectivity wait and the advert gate are the scene scenario's; here no Game lives, so
// the gate lets the apply through at once.
#include <gtest/gtest.h>

#include "engine/Preferences.h"
#include "engine/ui/Image.h"
#include "engine/ui/kit/KitButton.h"
#include "game/StoreTestSupport.h"
#include "game/duel/themes/Customize.h"
#include "game/duel/themes/ThemeTile.h"
#include "game/framework/AddressablesManager.h"
#include "game/framework/EventsManager.h"
#include "game/framework/SaveHelper.h"

using namespace tallowen;
using engine::LogCapture;

namespace {

// Both catalogue entries carry this text, and SetUp removes whatever an earlier run left under
// that name in the data folder.
const std::string kHash(64, 'b');

// Only the index, the name and player A's colour differ between themes, so the preview test can
// tell a theme by the colour on the body.
ThemeVariantObjectPtr Theme(int index, const char* name, const char* a) {
    auto r = std::make_shared<ThemeVariantObject>();
    r->variantIndex = index;
    r->themeName = "T";
    r->variantName = name;
    r->playerAColor = a;
    r->playerBColor = "e69f00";
    r->bgColor = "f2f2f2";
    return r;
}

// Hands out handles that are complete before the caller sees them. Everything that hangs on a load
// therefore runs inside the call that started it, and the tests need no frames.
class InstantProvider : public platform::assets::AssetProvider {
public:
    platform::assets::HandlePtr LoadAsset(const std::string&, const std::string&) override {
        auto catalogue = std::make_shared<ThemesObject>();
        // One Color entry and one of another type, so a test can see that the screen loads only
        // the type that is selected.
        catalogue->themes = {{"theme1", VariantType::Color, kHash}, {"other", VariantType::Player_2D, kHash}};
        return Done({catalogue});
    }
    platform::assets::HandlePtr LoadAssets(const std::string&, const std::string&,
                                           std::function<void(platform::assets::AssetPtr)>) override {
        // Given in falling index order, so a list that comes out as One, Two was sorted by the
        // screen. The per-asset callback isn't called; the results travel in the handle alone.
        return Done({Theme(2, "Two", "111111"), Theme(1, "One", "222222")});
    }
    static platform::assets::HandlePtr Done(std::vector<platform::assets::AssetPtr> a) {
        auto h = std::make_shared<platform::assets::AsyncOperationHandle>();
        // Completed before anyone can attach to it, so the receiver has to cope with a handle that
        // is already done.
        h->Complete(std::move(a));
        return h;
    }
};

class CustomizeScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The preferences are a file that outlives the process, so a theme saved by an earlier run
        // would otherwise be taken as the applied one.
        test::RemovePreferencesFile();
        std::filesystem::remove(std::filesystem::path(Application::persistentDataPath()) / kHash);
        GameObject::Create("SaveManager")->AddComponent<SaveManager>();
        SaveHelper::Init("");
        // The provider is static. It is set before the AddressablesManager exists and before the
        // first load, and TearDown takes it out again.
        platform::assets::Addressables::SetProvider(std::make_shared<InstantProvider>());
        GameObject::Create("Loader")->AddComponent<AddressablesManager>();
        GameObject* screen = GameObject::CreateUI("Customize");
        customize = screen->AddComponent<Customize>();
        customize->assetReferenceThemesObject = std::make_unique<AssetReferenceThemesObject>("cat");
        customize->themeParent = GameObject::CreateUI("Tiles", screen->transform())->transform();
        // The tile has no child objects, so setting it up here also shows that a ThemeTile works
        // without its labels and images.
        customize->themeTileTemplate = Prefab("Tile", [](Transform* parent) {
            GameObject* tile = GameObject::CreateUI("Tile", parent);
            tile->AddComponent<ThemeTile>();
            return tile;
        });
        GameObject* apply = GameObject::CreateUI("Apply", screen->transform());
        customize->applyButton = apply->AddComponent<engine::KitButton>();
        GameObject* body = GameObject::CreateUI("Body", GameObject::CreateUI("Figure")->transform());
        bodyImage = body->AddComponent<engine::Image>();
        customize->playerABody = body->transform();
        // Makes the default theme the applied one, since the preferences are empty.
        // StartCustomization needs that to mark a tile as applied.
        customize->LoadCustomization();
        EventsManager::SubscribeEventListener(TriggerEventType::GOTO_MENU,
                                              EventCallback(this, "menu", [this] { ++menus; }));
    }
    void TearDown() override {
        platform::assets::Addressables::SetProvider(nullptr);
        test::RemovePreferencesFile();
    }
    // Destroying an object takes effect later, so tiles of a replaced list can still be children
    // of the parent. They are left out, and the rest keep their order on screen.
    std::vector<ThemeTile*> Tiles() {
        std::vector<ThemeTile*> out;
        for (int i = 0; i < customize->themeParent->childCount(); ++i)
            if (auto* t = customize->themeParent->GetChild(i)->gameObject()->GetComponent<ThemeTile>())
                if (!t->gameObject()->destroyPending()) out.push_back(t);
        return out;
    }
    Customize* customize = nullptr;
    engine::Image* bodyImage = nullptr;
    int menus = 0;
};

TEST_F(CustomizeScreenTest, ListsTheDefaultFirstThenTheColourLabelsByIndex) {
    LogCapture log;
    customize->StartCustomization();
    auto tiles = Tiles();
    // The default plus the two themes from the provider. The test stops here on another size,
    // because the lines below index up to 2.
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_EQ(*tiles[0]->theme->variantName, "Default");
    EXPECT_TRUE(tiles[0]->IsApplied());
    EXPECT_EQ(*tiles[1]->theme->variantName, "One");
    EXPECT_EQ(*tiles[2]->theme->variantName, "Two");
    EXPECT_EQ(log.CountContaining("Customize: Download theme "), 1);  // only the Color entry
    EXPECT_TRUE(log.Has("success loaded 2 items"));
}

TEST_F(CustomizeScreenTest, PreviewPaintsTheBoardAndApplySavesItAndGoesToTheMenu) {
    customize->StartCustomization();
    auto tiles = Tiles();
    tiles[0]->OnPointerClick();  // the applied theme: nothing to apply
    EXPECT_FALSE(customize->applyButton->gameObject()->activeSelf());
    tiles[1]->OnPointerClick();
    EXPECT_TRUE(customize->applyButton->gameObject()->activeSelf());
    // The click alone paints the body; nothing has been applied yet.
    EXPECT_EQ(bodyImage->color, tiles[1]->theme->GetColor(ThemeColor::PlayerA));
    customize->Apply();
    EXPECT_FALSE(customize->applyButton->gameObject()->activeSelf());
    EXPECT_EQ(menus, 1);
    auto saved =
        ThemeVariantObject::FromStoredJson(engine::Preferences::GetString(SaveHelper::KEY_PLAYER_THEME));
    // The reader gives null for an empty preference, so this stops the test before the pointer is
    // used if nothing was saved.
    ASSERT_TRUE(saved);
    // Compared as compact text, which holds the theme's own members but not the object's name or
    // hideFlags.
    EXPECT_EQ(saved->ToCompactJson(), tiles[1]->theme->ToCompactJson());
    // Loading again goes through the stored text, so this covers the whole way from Apply to the
    // next start.
    EXPECT_EQ(customize->LoadCustomization()->ToCompactJson(), tiles[1]->theme->ToCompactJson());
}

// The themes are listed but no tile is clicked, so there is no preview to undo and one Close
// raises exactly one menu event.
TEST_F(CustomizeScreenTest, CloseWithoutPreviewGoesStraightToTheMenu) {
    customize->StartCustomization();
    customize->Close();
    EXPECT_EQ(menus, 1);
    EXPECT_FALSE(customize->downloadThemesObject);
}

// The arrows step through the VariantType values, starting at Color, which is 1. Back from 1 is
// skipped and forward gives 2. Of the five further steps three reach 3, 4 and 5, and two are
// skipped at the end, which makes three skip lines in all.
TEST_F(CustomizeScreenTest, ArrowsClampAtBothEndsAndSkip) {
    customize->StartCustomization();
    LogCapture log;
    customize->DownloadPrevTheme();
    EXPECT_TRUE(log.Has("Customize: Skip this loading as its the same index"));
    customize->DownloadNextTheme();
    EXPECT_EQ(customize->selectedVariantType, VariantType::Player_2D);
    for (int i = 0; i < 5; ++i) customize->DownloadNextTheme();
    EXPECT_EQ(customize->selectedVariantType, VariantType::Environment_3D);
    EXPECT_EQ(log.Count("Customize: Skip this loading as its the same index"), 3);
}

}  // namespace
