/*
 * Opens the game's popups through PopupManager on a headless canvas, clicks their buttons by path
 * and checks what the caller hears, when the popup closes and which popup is affected. The fixture
 * binds the service to a fresh canvas, and Top finds the popup just opened. Opening and closing
 * take time on the runner's clock, so tests wait before clicking and again before expecting a
 * popup to be gone. Language and saved preferences are shared by the whole process and are put
 * back after each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Canvas.h"
#include "engine/Localization.h"
#include "engine/Preferences.h"
#include "engine/backends/headless/HeadlessRunner.h"
#include "engine/ui/Button.h"
#include "engine/ui/Clipboard.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/kit/Popup.h"
#include "game/framework/LanguageChoice.h"
#include "game/framework/PopupManager.h"
#include "game/scenes/PopupTemplates.h"

using namespace tallowen;

namespace {
// Common ground for the popup tests: one canvas, one popup service and helpers to find, click and
// inspect a popup.
struct Popups : ::testing::Test {
    HeadlessRunner run;
    GameObject* canvas = nullptr;
    PopupManager* service = nullptr;

    void SetUp() override {
        Localization::SetCurrentLanguage("en");
        canvas = GameObject::CreateUI("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* host = GameObject::Create("Popups");
        AddPopupService(host);
        service = PopupManager::Instance();
        ASSERT_NE(service, nullptr);
        // Binds the service to the active object named "Canvas", so the canvas has to exist before
        // this call. Popups opened afterwards become its children.
        service->ResetCanvas();
        run.Frame();
    }
    // The settings test stores a language choice and switches the current one. Either would change
    // the label texts that later tests compare.
    void TearDown() override {
        Localization::SetCurrentLanguage("en");
        engine::Preferences::DeleteKey(LanguageChoice::kKey);
    }

    // The newest popup under the canvas.
    GameObject* Top() const {
        // New children are added at the end, so the search runs backwards. Children without a
        // Popup component, such as an open dropdown list, are passed over.
        for (auto it = canvas->children().rbegin(); it != canvas->children().rend(); ++it)
            if ((*it)->GetComponent<Popup>()) return it->get();
        return nullptr;
    }
    // A destroyed popup arrives as null and counts as not closing. Tests that expect it to be gone
    // must check the reference itself.
    static bool Closing(GameObject* p) { return p && p->GetComponent<Popup>()->isClosing(); }
    // The runner clicks by path, so popups with the same name under one canvas share an address.
    // Close the older one first when it matters which is hit.
    bool ClickIn(GameObject* popup, const std::string& child) {
        return run.Click(popup->path() + "/" + child);
    }
};

// One row: open a popup, click one of its buttons, and what the caller should hear.
struct Row {
    const char* name;
    // closing is a function and not a value, because the popup does not exist until open has
    // returned and its state is wanted at the moment of the callback.
    std::function<void(PopupManager*, std::vector<std::string>&, std::function<bool()> closing)> open;
    const char* button;
    std::vector<std::string> heard;  // each entry notes whether the popup was already closing
    bool closesAfter;
};
}  // namespace

TEST_F(Popups, EachOpenerCallsBackAndClosesInItsOrder) {
    using Log = std::vector<std::string>;
    // Records the answer together with the popup's state at that instant, which shows whether the
    // opener calls back before or after it starts to close.
    auto note = [](Log& log, const std::function<bool()>& closing, const std::string& what) {
        log.push_back(what + (closing() ? " (closing)" : " (open)"));
    };
    std::vector<Row> rows = {
        {"consent yes",
         [&](PopupManager* s, Log& l, auto c) {
             // The probe is a parameter of the opener and is gone by the time the button is
             // clicked, so it is copied. The log belongs to the loop below and outlives the click,
             // so a reference is enough.
             s->OpenPopup_AdsConsent([&, c](bool r) { note(l, c, "random " + TextOf(r)); });
         },
         "Personalized",
         {"random True (open)"},
         true},
        {"consent no",
         [&](PopupManager* s, Log& l, auto c) {
             s->OpenPopup_AdsConsent([&, c](bool r) { note(l, c, "random " + TextOf(r)); });
         },
         "Random",
         {"random False (open)"},
         true},
        {"quit no",
         [&](PopupManager* s, Log& l, auto c) { s->OpenPopup_QuitConfirm([&, c] { note(l, c, "yes"); }); },
         "NoButton",
         {},
         true},
        {"quit yes",
         [&](PopupManager* s, Log& l, auto c) { s->OpenPopup_QuitConfirm([&, c] { note(l, c, "yes"); }); },
         "YesButton",
         {"yes (closing)"},
         true},
        {"notification no",
         [&](PopupManager* s, Log& l, auto c) {
             s->OpenPopup_NotificationPopup([&, c](int a) { note(l, c, std::to_string(a)); });
         },
         "NoButton",
         {"0 (closing)"},
         true},
        {"notification yes",
         [&](PopupManager* s, Log& l, auto c) {
             s->OpenPopup_NotificationPopup([&, c](int a) { note(l, c, std::to_string(a)); });
         },
         "YesButton",
         {"1 (closing)"},
         true},
        {"pending no",
         [&](PopupManager* s, Log& l, auto c) {
             // The flag only decides whether the ad icon shows. The answers remain 0 for no and 1
             // for yes.
             s->OpenPopup_CustomizationPending([&, c](int a) { note(l, c, std::to_string(a)); }, false);
         },
         "NoButton",
         {"0 (closing)"},
         true},
        {"pending yes",
         [&](PopupManager* s, Log& l, auto c) {
             s->OpenPopup_CustomizationPending([&, c](int a) { note(l, c, std::to_string(a)); }, true);
         },
         "YesButton",
         {"1 (closing)"},
         true},
        {"welcome", [](PopupManager* s, Log&, auto) { s->OpenPopup_Welcome(); }, "OkButton", {}, true},
        {"how to play", [](PopupManager* s, Log&, auto) { s->OpenPopup_HowToPlay(); }, "OkButton", {}, true},
        {"custom coming soon",
         [](PopupManager* s, Log&, auto) { s->OpenPopup_CustomizeCustomInfo(); },
         "OkButton",
         {},
         true},
        {"info closes itself",
         [](PopupManager* s, Log&, auto) { s->OpenPopup_Info(); },
         "OkButton",
         {},
         true},
        {"online start",
         [&](PopupManager* s, Log& l, auto c) {
             s->OpenPopup_OnlineByCode("AB12", [&, c] { note(l, c, "start"); });
         },
         "StartGame",
         {"start (closing)"},
         true},
        {"result menu",
         [&](PopupManager* s, Log& l, auto c) {
             s->OpenPopup_Result(
                 Color::White(), true, [&, c] { note(l, c, "retry"); }, [&, c] { note(l, c, "menu"); });
         },
         "Menu",
         {"menu (open)"},
         true},
        {"result retry, two players",
         [&](PopupManager* s, Log& l, auto c) {
             s->OpenPopup_Result(
                 Color::White(), false, [&, c] { note(l, c, "retry"); }, [&, c] { note(l, c, "menu"); });
         },
         "Retry",
         {"retry (open)"},
         true},
        {"result retry, bot match",
         [&](PopupManager* s, Log& l, auto c) {
             // The second argument marks a bot match. Retry then leaves the result popup open,
             // unlike the two-player row above, where the same button closes it.
             s->OpenPopup_Result(
                 Color::White(), true, [&, c] { note(l, c, "retry"); }, [&, c] { note(l, c, "menu"); });
         },
         "Retry",
         {"retry (open)"},
         false},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        Log heard;
        Ref<GameObject> popup;
        // The probe refers to the popup variable, which is still empty here and is filled on the
        // next line, before any click can call back.
        row.open(service, heard, [&] { return Closing(popup.get()); });
        popup = Top();
        ASSERT_TRUE(popup);
        // A popup starts at scale zero, so its buttons need time to grow before a click can land.
        run.Wait(0.3);
        ASSERT_TRUE(ClickIn(popup.get(), row.button));
        EXPECT_EQ(heard, row.heard);
        EXPECT_EQ(Closing(popup.get()), row.closesAfter);
        // Every caller gets one answer per popup: a second click on a closing popup does nothing.
        if (row.closesAfter) {
            EXPECT_FALSE(ClickIn(popup.get(), row.button));
        }
        EXPECT_EQ(heard.size(), row.heard.size());
        // A row that leaves its popup open has it closed by hand, so the next row starts with an
        // empty canvas. The wait covers the closing time.
        if (popup && !Closing(popup.get())) popup->GetComponent<Popup>()->Close();
        run.Wait(0.5);
        EXPECT_FALSE(popup);
    }
}

TEST_F(Popups, EveryTemplateCarriesWhatItsOpenerNeeds) {
    // Capturing starts before the first opener, so a missing child or text reported during opening
    // is seen as well as one reported in the frames that follow.
    LogCapture log;
    service->OpenPopup_Info();
    service->OpenPopup_HowToPlay();
    service->OpenPopup_CustomizeCustomInfo();
    service->OpenPopup_AdsConsent([](bool) {});
    service->OpenPopup_AdsWaiting();
    // Empty callbacks are accepted at opening, here and in the calls below.
    service->OpenPopup_Result(Color::White(), true, {}, {});
    service->OpenPopup_Settings({}, {}, {}, {});
    service->OpenPopup_Difficulty(1, {}, {});
    service->OpenPopup_QuitConfirm({});
    service->OpenPopup_NotificationPopup({});
    service->OpenPopup_Welcome();
    service->OpenPopup_CustomizationPending({}, false);
    service->OpenPopup_OnlineByCode("X", {});
    run.Wait(0.5);
    for (auto& e : log.Entries()) EXPECT_NE(e.level, LogLevel::Error) << e.text;
    for (auto& e : log.Entries()) EXPECT_NE(e.level, LogLevel::Warning) << e.text;  // no missing texts
    int popups = 0;
    for (auto& c : canvas->children()) popups += c->GetComponent<Popup>() ? 1 : 0;
    // Thirteen openers are called above and none closes another's popup, so all thirteen are still
    // on the canvas. A new opener added to the list raises this number.
    EXPECT_EQ(popups, 13);
}

TEST_F(Popups, ResultButtonsCloseTheRememberedResultPopup) {
    int menus = 0;
    service->OpenPopup_Result(Color(1, 0, 0, 1), false, {}, [&] { ++menus; });
    Ref<GameObject> first(Top());
    service->OpenPopup_Result(Color(0, 0, 1, 1), false, {}, [&] { ++menus; });
    Ref<GameObject> second(Top());
    // The service remembers one result popup, the latest. Opening a second overwrites the
    // reference and leaves the first on screen.
    EXPECT_EQ(service->resultPopup.get(), second.get());
    // The winner's colour was applied to the first popup's own icon, so opening a blue one does
    // not repaint it.
    EXPECT_EQ(first->transform()->Find("PlayerIcon")->gameObject()->GetComponent<Image>()->color,
              Color(1, 0, 0, 1));
    run.Wait(0.3);
    ASSERT_TRUE(ClickIn(first.get(), "Menu"));  // closes the newer one, which is the remembered one
    EXPECT_EQ(menus, 1);
    EXPECT_FALSE(Closing(first.get()));
    EXPECT_TRUE(Closing(second.get()));
    run.Wait(0.5);
    EXPECT_FALSE(second);
    EXPECT_FALSE(service->resultPopup);         // reads as none once destroyed
    ASSERT_TRUE(ClickIn(first.get(), "Menu"));  // nothing left to close
    EXPECT_EQ(menus, 2);
    EXPECT_FALSE(Closing(first.get()));
}

TEST_F(Popups, ASecondWaitingPopupReplacesTheFirstWithoutClosingIt) {
    service->OpenPopup_AdsWaiting();
    Ref<GameObject> first(Top());
    // The service keeps a single reference to the waiting popup. After this call nothing in the
    // service points to the first one, so ClosePopup_AdsWaiting cannot reach it.
    service->OpenPopup_AdsWaiting();
    Ref<GameObject> second(Top());
    service->ClosePopup_AdsWaiting();
    EXPECT_TRUE(Closing(second.get()));
    EXPECT_FALSE(Closing(first.get()));
    // The reference is cleared at once, while the popup itself is still closing. That makes an
    // immediate second call harmless.
    EXPECT_FALSE(service->adsWaitingPopup);
    service->ClosePopup_AdsWaiting();  // nothing open: nothing happens
    run.Wait(1);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
}

TEST_F(Popups, TheFirstTemplateOfATypeIsUsed) {
    std::vector<std::string> built;
    auto templ = [&](const char* name) {
        // The builder runs at every opening and notes its name, so built shows which template was
        // used and how often. The name is copied because the builder outlives this call.
        return Prefab(name, [&built, name](Transform* parent) {
            built.push_back(name);
            GameObject* go = GameObject::CreateUI(name, parent);
            go->AddComponent<Popup>();
            return go;
        });
    };
    // PT_INFO is listed twice. The search stops at the first match, so InfoB is never built, and a
    // second opening builds InfoA anew instead of reusing the open one.
    service->popupList = {{PT_QUIT, templ("Quit")}, {PT_INFO, templ("InfoA")}, {PT_INFO, templ("InfoB")}};
    GameObject* p = service->OpenPopup(PT_INFO);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name(), "InfoA");
    EXPECT_EQ(p->transform()->localScale(), Vector3(0, 0, 0));
    EXPECT_EQ(p->transform()->parent(), canvas->transform());
    service->OpenPopup(PT_INFO);
    EXPECT_EQ(built, (std::vector<std::string>{"InfoA", "InfoA"}));

    LogCapture log;
    // A type missing from the list gives null and a log line with the type's number, so callers
    // have to be ready for null.
    EXPECT_EQ(service->OpenPopup(PT_WELCOME), nullptr);
    EXPECT_TRUE(log.Has("PopupManager: no popup template of type 8"));
}

TEST_F(Popups, DifficultySliderRunsTheListenerOnlyWhenTheValueChanges) {
    std::vector<int> levels;
    // The slider already stands at 1, so setting 1 is no change and the listener stays silent. The
    // label still has to be filled in.
    service->OpenPopup_Difficulty(1, [&](int l) { levels.push_back(l); }, {});  // the template's value
    GameObject* same = Top();
    EXPECT_TRUE(levels.empty());
    EXPECT_EQ(same->transform()->Find("Text")->gameObject()->GetComponent<Text>()->text, "Normal");
    same->GetComponent<Popup>()->Close();
    run.Wait(0.5);  // gone, so the script paths below name the second one

    // Moving from the template's 1 to 0 is a change, so the listener hears 0 during opening,
    // before any click.
    service->OpenPopup_Difficulty(0, [&](int l) { levels.push_back(l); }, {});
    GameObject* easy = Top();
    EXPECT_EQ(levels, (std::vector<int>{0}));
    Text* label = easy->transform()->Find("Text")->gameObject()->GetComponent<Text>();
    EXPECT_EQ(label->text, "Easy");
    run.Wait(0.3);
    ASSERT_TRUE(ClickIn(easy, "Slider/Handle Slide Area/Handle"));  // one notch up
    EXPECT_EQ(levels, (std::vector<int>{0, 1}));
    EXPECT_EQ(label->text, "Normal");
    // The label follows a language switch with its new key.
    Localization::SetLanguageEverywhere("fr");
    EXPECT_EQ(label->text, "Normal");
    // The French word for the middle level is the same as the English one, so the check above
    // cannot tell the two apart. One notch further up the texts differ, which shows that French is
    // in use.
    ClickIn(easy, "Slider/Handle Slide Area/Handle");
    EXPECT_EQ(label->text, "Difficile");
    // No click follows this switch: the label has to translate itself again from the key of the
    // current level.
    Localization::SetLanguageEverywhere("de");
    EXPECT_EQ(label->text, "Schwer");
}

TEST_F(Popups, DifficultyPlayClosesTheResultPopupFirstThenPlaysThenClosesItself) {
    std::vector<std::string> log;
    service->OpenPopup_Result(
        Color::White(), true,
        [&] {
            // Retry opens the difficulty popup from inside the result popup's own callback, so
            // both are on the canvas at once.
            service->OpenPopup_Difficulty(1, {}, [&] {
                // Reads the result popup's state from inside the play callback. "closing" proves
                // that the difficulty popup closed it before calling back.
                log.push_back(std::string("play, result ") +
                              (Closing(service->resultPopup.get()) ? "closing" : "open"));
            });
        },
        {});
    Ref<GameObject> result(Top());
    run.Wait(0.3);
    ASSERT_TRUE(ClickIn(result.get(), "Retry"));
    Ref<GameObject> difficulty(Top());
    ASSERT_NE(difficulty.get(), result.get());
    EXPECT_FALSE(Closing(result.get()));  // a bot match's retry leaves the result popup open
    run.Wait(0.3);
    ASSERT_TRUE(ClickIn(difficulty.get(), "Play"));
    EXPECT_EQ(log, (std::vector<std::string>{"play, result closing"}));
    EXPECT_TRUE(Closing(difficulty.get()));
    run.Wait(0.5);
    EXPECT_FALSE(result);
    EXPECT_FALSE(difficulty);

    // From the menu, with no result popup left: Play closes only itself.
    int plays = 0;
    // The remembered result popup was destroyed above and reads as none, so Play has nothing else
    // to close and still calls back once.
    service->OpenPopup_Difficulty(1, {}, [&] { ++plays; });
    run.Wait(0.3);
    ASSERT_TRUE(ClickIn(Top(), "Play"));
    EXPECT_EQ(plays, 1);
}

TEST_F(Popups, PendingThemeShowsTheAdIconOnlyWhenAsked) {
    service->OpenPopup_CustomizationPending({}, false);
    // The icon is present in both cases and only its active flag differs. Top is asked again after
    // each opening, because the earlier popup is still there.
    EXPECT_FALSE(Top()->transform()->Find("YesButton/AdIcon")->gameObject()->activeSelf());
    service->OpenPopup_CustomizationPending({}, true);
    EXPECT_TRUE(Top()->transform()->Find("YesButton/AdIcon")->gameObject()->activeSelf());
}

TEST_F(Popups, OnlineCodeCopiesTheEditedTextAndPastes) {
    int starts = 0;
    service->OpenPopup_OnlineByCode("AB12", [&] { ++starts; });
    GameObject* p = Top();
    auto* field = p->transform()->Find("CodeInput")->gameObject()->GetComponent<InputField>();
    EXPECT_EQ(field->text(), "AB12");
    run.Wait(0.3);
    // Changing the field after opening separates the two possible sources: the copy must take the
    // current text, not the code passed to the opener.
    field->SetText("ZZ99");
    LogCapture log;
    ASSERT_TRUE(ClickIn(p, "SendCode"));
    EXPECT_EQ(Clipboard::GetText(), "ZZ99");
    run.Frame();  // the share reads the drawn frame; with no renderer here it ends with its error line
    EXPECT_TRUE(log.Contains("ShareScreenshot: cannot read the screen"));
    // Overwrites the ZZ99 copied above, so the pasted text can only come from this line.
    Clipboard::SetText("CODE7");
    ASSERT_TRUE(ClickIn(p, "PasteCode"));
    EXPECT_EQ(field->text(), "CODE7");
    // Copying, sharing and pasting do not count as starting the game; that callback belongs to the
    // StartGame button.
    EXPECT_EQ(starts, 0);
}

TEST_F(Popups, SettingsLanguageDropdownSwitchesEveryLabel) {
    std::vector<bool> music;
    service->OpenPopup_Settings([&](bool on) { music.push_back(on); }, {}, {}, {});
    GameObject* p = Top();
    auto* dropdown =
        p->transform()->Find("Content/DropdownLocalization")->gameObject()->GetComponent<Dropdown>();
    EXPECT_EQ(dropdown->options.size(), Localization::GetAllLanguages().size());
    // English is the first entry of the language list, so the dropdown opens at 0, matching the
    // language set in SetUp.
    EXPECT_EQ(dropdown->value(), 0);
    run.Wait(0.3);
    ASSERT_TRUE(ClickIn(p, "Content/ToggleMusic"));
    EXPECT_EQ(music, (std::vector<bool>{false}));  // the listener reads the flipped state

    LogCapture log;
    ASSERT_TRUE(ClickIn(p, "Content/DropdownLocalization"));
    // The open list hangs directly under the canvas, not inside the popup, so it needs a full
    // path. Item 1 is the second language, French.
    ASSERT_TRUE(run.Click("Canvas/Dropdown List/Item 1"));
    EXPECT_TRUE(log.Has("Localization is set to Français"));
    EXPECT_EQ(Localization::currentLanguageCode(), "fr");
    EXPECT_EQ(engine::Preferences::GetString(LanguageChoice::kKey), "fr") << "kept for the next run";
    // The popup stays open during the switch, so its title has to change in place.
    EXPECT_EQ(p->transform()->Find("Title")->gameObject()->GetComponent<Text>()->text, "Réglages");
}

TEST_F(Popups, ResetCanvasFollowsTheScene) {
    GameObject* host = GameObject::Create("Service");
    // The service must outlive the scene loads below, and the fixture's own host is an ordinary
    // object that goes with its scene.
    DontDestroyOnLoad(host);
    AddPopupService(host);
    PopupManager* s = PopupManager::Instance();
    for (const char* scene : {"SceneA", "SceneB"})
        SceneManager::RegisterScene(scene, [scene] {
            GameObject* c = GameObject::CreateUI("Canvas");
            c->AddComponent<Canvas>();
            // Both canvases are called "Canvas". A child named after the scene tells them apart
            // when the popup's parent is checked.
            GameObject::CreateUI(scene, c->transform());
        });
    for (const char* scene : {"SceneA", "SceneB"}) {
        SCOPED_TRACE(scene);
        SceneManager::LoadScene(scene);
        // The previous canvas went away with its scene, so the service has to be bound again after
        // each load and before the next popup is opened.
        s->ResetCanvas();
        s->OpenPopup_Welcome();
        GameObject* popup = GameObject::Find("WelcomePopup");
        ASSERT_NE(popup, nullptr);
        EXPECT_NE(popup->parent()->transform()->Find(scene), nullptr);
    }
    SceneManager::RegisterScene("NoCanvas", [] { GameObject::Create("Nothing"); });
    SceneManager::LoadScene("NoCanvas");
    LogCapture log;
    // Without a canvas both steps report the problem and carry on: binding logs one line, and so
    // does opening.
    s->ResetCanvas();
    s->OpenPopup_Welcome();
    EXPECT_EQ(log.CountContaining("PopupManager: no active object named \"Canvas\""), 1);
    EXPECT_EQ(log.CountContaining("PopupManager: no canvas bound for popup type 8"), 1);
}

TEST_F(Popups, ATapReachesTheTopPopupAndNotTheOneBelow) {
    int quits = 0;
    service->OpenPopup_QuitConfirm([&] { ++quits; });
    GameObject* below = Top();
    service->OpenPopup_Welcome();
    GameObject* above = Top();
    // Both popups must have grown to full size, or the corner positions read below would belong to
    // a smaller button.
    run.Wait(0.5);
    // Both popups put a button on the same spot? Aim at the welcome OK button's centre.
    Vector3 c[4];
    above->transform()->Find("OkButton")->gameObject()->rectTransform()->GetWorldCorners(c);
    // Corners 0 and 2 are diagonal opposites, so their average is the centre of the button. The
    // tap goes to a screen position, not a path, so stacking order decides who receives it.
    run.Tap({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
    EXPECT_TRUE(Closing(above));
    EXPECT_FALSE(Closing(below));
    // With the welcome popup closing, taps reach the quit popup.
    below->transform()->Find("YesButton")->gameObject()->rectTransform()->GetWorldCorners(c);
    run.Tap({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
    EXPECT_EQ(quits, 1);
    // A tap on the dimmed area around the popups hits no widget.
    EXPECT_FALSE(EventSystem::PressAt({5, 5}));
}
