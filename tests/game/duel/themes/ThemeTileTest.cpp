// Theme tiles: what a tile shows after setup, and how clicks move the selection but never the check.
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "game/duel/themes/ThemeTile.h"

using namespace tallowen;
using engine::LogCapture;

namespace {

// Builds the tree of named objects that a tile looks up by path. ThemeTile is added last, when all
// its parts are in place.
ThemeTile* MakeTile(Transform* parent) {
    GameObject* root = GameObject::CreateUI("Tile", parent);
    // Walks a path from the given object and creates only the parts that are missing, so the two
    // Header/Panel paths for the players share one Header and one Panel. Returns the object at the
    // end of the path.
    auto add = [](Transform* under, const char* path) {
        Transform* t = under;
        std::string p(path);
        size_t start = 0;
        // For "Body/Ref" the first round finds the slash at 4, takes "Body" and sets start to 5.
        // The second finds no slash, takes the rest, "Ref", and leaves through the break.
        while (start <= p.size()) {
            size_t slash = p.find('/', start);
            std::string part =
                p.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            Transform* next = t->Find(part);
            t = next ? next : GameObject::CreateUI(part, t)->transform();
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return t->gameObject();
    };
    for (const char* p : {"Header/Panel/PlayerA", "Header/Panel/PlayerB", "Header/Panel/BGColor",
                          "Body/Ref/PlayerA/Body", "Body/Ref/PlayerB/Body"})
        add(root->transform(), p)->AddComponent<engine::Image>();
    // This object exists already as the parent of the two players, so the background image lands
    // on it and not on a second Ref.
    add(root->transform(), "Body/Ref")->AddComponent<engine::RawImage>();
    add(root->transform(), "Header/Title")->AddComponent<engine::Text>();
    // The check and the border are plain objects; only whether they are active counts.
    add(root->transform(), "Header/Check");
    add(root->transform(), "Header/Border");
    return root->AddComponent<ThemeTile>();
}

// The colours are the same for every call, so a fresh Theme(0, "") can supply the expected colours
// for any tile.
ThemeVariantObjectPtr Theme(int index, const char* name) {
    auto r = std::make_shared<ThemeVariantObject>();
    r->variantIndex = index;
    r->variantName = name;
    r->playerAColor = "0072b2";
    r->playerBColor = "e69f00";
    r->bgColor = "f2f2f2";
    return r;
}

// The path has to exist in the tile. activeSelf is the object's own switch, whatever its parents
// are set to.
bool Active(ThemeTile* t, const char* path) {
    return t->transform()->Find(path)->gameObject()->activeSelf();
}

TEST(ThemeTileTest, SetupPaintsNamesAndMarksTheTile) {
    GameObject* list = GameObject::CreateUI("List");
    ThemeTile* tile = MakeTile(list->transform());
    LogCapture log;
    tile->Setup(Theme(12, "Blue Orange"), true);
    EXPECT_TRUE(log.Has("ThemeTile: Blue Orange isApplied True"));
    EXPECT_EQ(tile->gameObject()->name(), "Blue Orange");
    // The title comes from the index, 12, and not from the name, which goes to the object instead.
    EXPECT_EQ(tile->transform()->Find("Header/Title")->gameObject()->GetComponent<engine::Text>()->text,
              "variant12");
    EXPECT_EQ(
        tile->transform()->Find("Body/Ref/PlayerA/Body")->gameObject()->GetComponent<engine::Image>()->color,
        Theme(0, "")->GetColor(ThemeColor::PlayerA));
    EXPECT_EQ(tile->transform()->Find("Body/Ref")->gameObject()->GetComponent<engine::RawImage>()->color,
              Theme(0, "")->GetColor(ThemeColor::Background));
    EXPECT_TRUE(Active(tile, "Header/Check"));
    EXPECT_TRUE(Active(tile, "Header/Border"));
    // A tile set up as applied starts out selected as well, so it shows both the check and the
    // border.
    EXPECT_TRUE(tile->IsSelected() && tile->IsApplied());
}

TEST(ThemeTileTest, ClicksMoveTheBorderKeepTheCheckAndRaiseEachTime) {
    GameObject* list = GameObject::CreateUI("List");
    // Both tiles sit under one list, since selecting one has to clear the border of the other.
    ThemeTile* applied = MakeTile(list->transform());
    ThemeTile* other = MakeTile(list->transform());
    applied->Setup(Theme(0, "Default"), true);
    other->Setup(Theme(1, "Neon"), false);
    std::vector<std::string> previews;
    // Both listeners write to the same list, so an event raised by the wrong tile would show up
    // there as "Default".
    for (ThemeTile* t : {applied, other})
        t->themeTileClickEvent.AddListener(
            [&](ThemeVariantObjectPtr theme, ThemeTile*) { previews.push_back(*theme->variantName); });
    // The selection moves to this tile, but the check stays on the applied one: a click is only a
    // preview.
    other->OnPointerClick();
    EXPECT_FALSE(Active(applied, "Header/Border"));
    EXPECT_TRUE(Active(applied, "Header/Check"));
    EXPECT_TRUE(Active(other, "Header/Border"));
    EXPECT_FALSE(Active(other, "Header/Check"));
    other->OnPointerClick();  // the selected tile again: a new preview, marks unchanged
    EXPECT_TRUE(other->IsSelected());
    EXPECT_FALSE(applied->IsSelected());
    EXPECT_EQ(previews, (std::vector<std::string>{"Neon", "Neon"}));
}

}  // namespace
