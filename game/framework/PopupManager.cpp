/*
 * Opens copies of popup templates under the bound canvas and wires their controls to the caller's
 * callbacks. ResetCanvas has to find the canvas first; after that an opener calls OpenPopup, stops
 * if it gets null, and looks up the template's controls by child path. Listeners hold Refs and
 * copies of the callbacks, since they run long after the opener has returned. The manager
 * remembers two popups, the ads waiting one and the result one, because methods other than their
 * openers close them.
 */
#include "game/framework/PopupManager.h"

#include <string_view>

#include "engine/Localization.h"
#include "engine/ui/Button.h"
#include "engine/ui/Clipboard.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/kit/Popup.h"
#include "engine/ui/kit/Switch.h"
#include "game/framework/LanguageChoice.h"
#include "game/framework/SaveHelper.h"
#include "game/services/AdsManager.h"
#include "game/services/FirebaseManager.h"
#include "game/services/ShareScreenshot.h"

namespace tallowen {

namespace {
// A control of the popup at a child path; an error line names what the template lacks.
template <class T>
T* Control(GameObject* popup, std::string_view path, const char* kind) {
    Transform* t = popup->transform()->Find(path);
    T* c = t ? t->gameObject()->GetComponent<T>() : nullptr;
    // Null is a normal result that callers test, so a popup that lacks one control still opens and
    // its other controls work.
    if (!c)
        Debug::LogError(Format("PopupManager: the popup \"{0}\" has no {1} at \"{2}\"", popup->name(), kind,
                               std::string(path)));
    return c;
}

Button* ButtonAt(GameObject* popup, std::string_view path) {
    return Control<Button>(popup, path, "button");
}

void Call(const std::function<void()>& f) {
    // Calling an empty std::function throws, so a callback the caller left out is skipped here.
    if (f) f();
}
template <class A>
void Call(const std::function<void(A)>& f, A a) {
    if (f) f(a);
}

// The question popups answer 0 on "NoButton" and 1 on "YesButton", closing before they answer.
void WireNoYes(GameObject* popup, const std::function<void(int)>& result) {
    // The listeners copy this Ref and the callback: the parameters of this function are gone by
    // the time a button is clicked.
    Ref<GameObject> self(popup);
    for (auto [path, answer] : {std::pair{"NoButton", 0}, std::pair{"YesButton", 1}})
        if (auto* b = ButtonAt(popup, path))
            b->onClick.AddListener([self, result, answer = answer] {
                PopupManager::Close(self);
                Call(result, answer);
            });
}
}  // namespace

void PopupManager::Awake() {
    BecomeInstance();
}

void PopupManager::ResetCanvas() {
    GameObject* go = GameObject::Find("Canvas");
    Canvas* canvas = go ? go->GetComponent<Canvas>() : nullptr;
    // Stored even when null, so a failed search drops the earlier binding and OpenPopup then
    // refuses to open anything.
    m_canvas = canvas;
    if (!canvas)
        Debug::LogError("PopupManager: no active object named \"Canvas\" with a canvas; popups cannot open");
}

// Returns the opened popup, or null when the template, the canvas or the kit's Popup is missing.
// Template and canvas are checked before anything is made, so those failures leave no object
// behind.
GameObject* PopupManager::OpenPopup(PopupType type) {
    const PopupData* entry = nullptr;
    for (auto& d : popupList)
        if (d.type == type) {
            // The first entry of a type wins. A later duplicate is not tried, even when the first
            // has an empty template.
            entry = &d;
            break;
        }
    if (!entry || !entry->template_) {
        Debug::LogError(Format("PopupManager: no popup template of type {0}", static_cast<int>(type)));
        return nullptr;
    }
    Canvas* canvas = m_canvas.get();
    if (!canvas) {
        Debug::LogError(Format("PopupManager: no canvas bound for popup type {0}; call ResetCanvas first",
                               static_cast<int>(type)));
        return nullptr;
    }
    GameObject* popup = Instantiate(entry->template_, canvas->transform());
    if (!popup) return nullptr;
    // The builder places it last under the canvas, so it draws above everything opened before.
    popup->transform()->SetAsLastSibling();
    popup->SetActive(true);
    // At scale zero the popup takes no room on the screen when it becomes active. No code in this
    // class raises the scale again, so that is left to the kit popup and the template.
    popup->transform()->SetLocalScale({0, 0, 0});
    auto* kit = popup->GetComponent<Popup>();
    if (!kit) {
        Debug::LogError(Format("PopupManager: the template of popup type {0} has no Popup; not opened",
                               static_cast<int>(type)));
        // Close works through the kit's Popup, so a copy without one could not be closed by this
        // class; it is removed instead of being left under the canvas.
        Object::Destroy(popup);
        return nullptr;
    }
    kit->Open();
    return popup;
}

// Does nothing for an empty Ref or an object without a Popup, so callers need not check first. The
// object is not destroyed here; what follows is up to the kit's Close.
void PopupManager::Close(const Ref<GameObject>& popup) {
    if (!popup) return;
    if (auto* kit = popup->GetComponent<Popup>()) kit->Close();
}

void PopupManager::OpenPopup_Info() {
    // No button is wired for this popup, so closing it is left to the template.
    OpenPopup(PT_INFO);
}

void PopupManager::OpenPopup_HowToPlay() {
    GameObject* popup = OpenPopup(PT_HOWTOPLAY);
    if (!popup) return;
    Ref<GameObject> self(popup);
    if (auto* ok = ButtonAt(popup, "OkButton")) ok->onClick.AddListener([self] { Close(self); });
}

void PopupManager::OpenPopup_CustomizeCustomInfo() {
    GameObject* popup = OpenPopup(PT_CUSTOMIZATION_CUSTOM_COMING_SOON);
    if (!popup) return;
    Ref<GameObject> self(popup);
    if (auto* ok = ButtonAt(popup, "OkButton")) ok->onClick.AddListener([self] { Close(self); });
}

// Answers true for "Personalized" and false for "Random". Unlike the question popups it answers
// before it closes, so the popup is still open while the callback runs.
void PopupManager::OpenPopup_AdsConsent(std::function<void(bool)> random) {
    GameObject* popup = OpenPopup(PT_ADSCONSENT);
    if (!popup) return;
    Ref<GameObject> self(popup);
    if (auto* b = ButtonAt(popup, "Personalized"))
        b->onClick.AddListener([self, random] {
            Call(random, true);
            Close(self);
        });
    if (auto* b = ButtonAt(popup, "Random"))
        b->onClick.AddListener([self, random] {
            Call(random, false);
            Close(self);
        });
}

void PopupManager::OpenPopup_AdsWaiting() {
    // An earlier waiting popup that is still open stays open: only the newest is remembered.
    if (GameObject* popup = OpenPopup(PT_ADSWAITING)) adsWaitingPopup = popup;
}

void PopupManager::ClosePopup_AdsWaiting() {
    // With no waiting popup remembered this does nothing, so the call needs no matching open.
    Close(adsWaitingPopup);
    adsWaitingPopup.reset();
}

void PopupManager::OpenPopup_Result(Color playColor, bool botGame, Action retryAction, Action menuAction) {
    GameObject* popup = OpenPopup(PT_RESULT);
    if (!popup) return;
    // Remembered so that the difficulty popup's Play button can close the result as well.
    resultPopup = popup;
    Ref<PopupManager> service(this);
    if (auto* icon = Control<Image>(popup, "PlayerIcon", "image")) icon->color = playColor;
    // Both buttons close the remembered result popup, which is a later one if another has opened since.
    if (auto* b = ButtonAt(popup, "Retry"))
        b->onClick.AddListener([service, botGame, retryAction] {
            Call(retryAction);
            // After a bot game the result stays open on Retry, and Play in the difficulty popup
            // can close it later through the same field. In other games Retry closes it here, once
            // the action has run.
            if (!botGame && service) Close(service->resultPopup);
        });
    if (auto* b = ButtonAt(popup, "Menu"))
        b->onClick.AddListener([service, menuAction] {
            Call(menuAction);
            if (service) Close(service->resultPopup);
        });
}

// Handles the switches one after another, showing the stored state before adding the listener, and
// then fills the language list. Music, sound and targeted ads report to the caller's callbacks;
// notifications and language are dealt with inside the listeners made here.
void PopupManager::OpenPopup_Settings(std::function<void(bool)> toggleMusic,
                                      std::function<void(bool)> toggleSound,
                                      std::function<void(bool)> toggleNotifications,
                                      std::function<void(bool)> toggleTargetedAds) {
    (void)toggleNotifications;  // accepted and never called: the popup handles that switch itself
    GameObject* popup = OpenPopup(PT_SETTINGS);
    if (!popup) return;
    // Each switch gets one listener on its button; it runs after the switch has flipped itself.
    auto wire = [popup](const char* path, std::function<void(bool)> action) -> Switch* {
        // Switch and button must sit on the same object, as both are looked up at one path. If
        // either is missing, no listener is added.
        auto* sw = Control<Switch>(popup, path, "switch");
        auto* button = Control<Button>(popup, path, "button");
        if (sw && button) {
            Ref<Switch> s(sw);
            button->onClick.AddListener([s, action] {
                if (s) Call(action, s->isOn);
            });
        }
        return sw;
    };
    // Each switch first shows what is stored (set from code: no listener runs), then gets its listener.
    // With no save store bound there is nothing stored, and the template's positions stay. The
    // notifications switch only flips here: it asks for no permission.
    auto show = [popup](const char* path, bool on) {
        // Looks the switch up without an error line, because a later Control call on the same path
        // reports a missing one.
        Transform* t = popup->transform()->Find(path);
        if (auto* sw = t ? t->gameObject()->GetComponent<Switch>() : nullptr) sw->SetToggle(on);
    };
    // Tested before the reads below, which need a bound store.
    bool stored = SaveHelper::_manager != nullptr;
    if (stored) show("Content/ToggleMusic", SaveHelper::GetInt(SaveHelper::KEY_MUSIC_ON) == 1);
    wire("Content/ToggleMusic", toggleMusic);
    if (stored) show("Content/ToggleSound", SaveHelper::GetInt(SaveHelper::KEY_SOUND_ON) == 1);
    wire("Content/ToggleSound", toggleSound);
    // The don't-ask mark outweighs the stored choice: with both values at 1 the switch shows off,
    // and with the mark at 0 and the choice at 1 it shows on.
    if (stored)
        show("Content/ToggleNotifications", SaveHelper::GetInt(SaveHelper::KEY_NOTIFICATIONS_DONTASK) != 1 &&
                                                SaveHelper::GetInt(SaveHelper::KEY_NOTIFICATIONS_ON) == 1);
    // Handled here, not by the caller: turning it on asks for the permission (one answer handler
    // for every click of this popup, made on the first), turning it off stores 0 and then stops
    // push messaging.
    auto* notifications = Control<Switch>(popup, "Content/ToggleNotifications", "switch");
    auto* notificationsButton = Control<Button>(popup, "Content/ToggleNotifications", "button");
    if (notifications && notificationsButton) {
        // Shared state of the click listener, which owns it through a shared pointer. It lets the
        // answer handler be made once and reused by later clicks.
        struct Closure {
            Ref<Switch> toggle;
            std::function<void(int)> answer;
        };
        auto closure = std::make_shared<Closure>();
        closure->toggle = notifications;
        notificationsButton->onClick.AddListener([closure] {
            if (!closure->toggle) return;
            FirebaseManager* firebase = FirebaseManager::Instance();
            if (closure->toggle->isOn) {
                if (!closure->answer) {
                    // The handler is stored inside the closure, so a strong pointer here would
                    // make the closure own itself and never be freed.
                    std::weak_ptr<Closure> weak = closure;
                    closure->answer = [weak](int a) {
                        auto c = weak.lock();
                        // 1 turns notifications on, and 0 puts the switch back to off. If the
                        // closure is gone when the answer comes, only that switch reset is
                        // skipped.
                        if (a == 1) {
                            if (FirebaseManager* f = FirebaseManager::Instance()) f->EnableNotifications();
                        } else if (a == 0 && c && c->toggle) {
                            c->toggle->SetToggle(false);
                        }
                        // The answer is stored as it came. Any value other than 1 shows the switch
                        // as off when the popup is next opened.
                        if (SaveHelper::_manager) SaveHelper::Set(SaveHelper::KEY_NOTIFICATIONS_ON, a);
                    };
                }
                if (firebase) firebase->AskNotificationPermission("settings", closure->answer);
            } else {
                if (SaveHelper::_manager) SaveHelper::Set(SaveHelper::KEY_NOTIFICATIONS_ON, 0);
                if (firebase) firebase->DisableNotification();
            }
        });
    }
    if (stored) {
        // This state comes from the ads manager's consent, not from a saved key, and shows off
        // when there is no ads manager.
        AdsManager* ads = AdsManager::Instance();
        show("Content/ToggleTargetedAds", ads && ads->IsPrivacyConsentGiven());
    }
    wire("Content/ToggleTargetedAds", toggleTargetedAds);

    if (auto* dropdown = Control<Dropdown>(popup, "Content/DropdownLocalization", "dropdown")) {
        Ref<Dropdown> d(dropdown);
        dropdown->onValueChanged.AddListener([d](int) {
            // The listener is attached before the options are rebuilt, so the index is checked
            // against the list as it stands at the time of the call.
            if (!d || d->value() < 0 || d->value() >= static_cast<int>(d->options.size())) return;
            std::string language = d->options[static_cast<size_t>(d->value())].text;
            LanguageChoice::Choose(language);
            Debug::Log(Format("Localization is set to {0}", language));
        });
        dropdown->ClearOptions();
        std::vector<std::string> languages = Localization::GetAllLanguages();
        dropdown->AddOptions(languages);
        std::string current = Localization::currentLanguage();
        // Shows the current language without running the listener, which would store it as if the
        // player had picked it. A current language that is not in the list leaves the dropdown as
        // it was.
        for (size_t i = 0; i < languages.size(); ++i)
            if (languages[i] == current) dropdown->SetValueWithoutNotify(static_cast<int>(i));
    }
}

// The slider reports levels through difficultyAction as it moves, and Play runs playAction. The
// level is not passed to playAction, so the caller has to keep the last one reported.
void PopupManager::OpenPopup_Difficulty(int currentDifficulty, std::function<void(int)> difficultyAction,
                                        Action playAction) {
    GameObject* popup = OpenPopup(PT_DIFFICULTY);
    if (!popup) return;
    Ref<GameObject> self(popup);
    Ref<PopupManager> service(this);
    Ref<Text> label(Control<Text>(popup, "Text", "label"));
    if (auto* slider = Control<Slider>(popup, "Slider", "slider")) {
        slider->onValueChanged.AddListener([label, difficultyAction](float v) {
            // A slider value of 1.9 gives level 1 and the Normal label. A level outside 0 to 2
            // leaves the label unchanged but is still reported.
            int level = static_cast<int>(v);  // drops the fraction
            const char* key = level == 2   ? "Difficulty.Hard"
                              : level == 1 ? "Difficulty.Normal"
                              : level == 0 ? "Difficulty.Easy"
                                           : nullptr;
            if (key && label) {
                // A label that follows the language keeps following it with its new key.
                if (auto* loc = label->GetComponent<LocalizedText>())
                    loc->SetKey(key);
                else
                    label->text = Localization::Get(key);
            }
            Call(difficultyAction, level);
        });
        // After the listener: a value that differs from the template's runs it once.
        slider->SetValue(static_cast<float>(currentDifficulty));
    }
    if (auto* play = ButtonAt(popup, "Play"))
        play->onClick.AddListener([service, self, playAction] {
            // Closes a result popup that a bot game's Retry left open; with none remembered, Close
            // returns at once.
            if (service) Close(service->resultPopup);
            Call(playAction);
            Close(self);
        });
}

void PopupManager::OpenPopup_QuitConfirm(Action yesAction) {
    GameObject* popup = OpenPopup(PT_QUIT);
    if (!popup) return;
    Ref<GameObject> self(popup);
    // No only closes the popup; the caller is not told.
    if (auto* b = ButtonAt(popup, "NoButton")) b->onClick.AddListener([self] { Close(self); });
    if (auto* b = ButtonAt(popup, "YesButton"))
        b->onClick.AddListener([self, yesAction] {
            // Closes first, so the popup is already on its way out when the action runs.
            Close(self);
            Call(yesAction);
        });
}

void PopupManager::OpenPopup_NotificationPopup(std::function<void(int)> result) {
    GameObject* popup = OpenPopup(PT_NOTIFICATIONINFO);
    if (!popup) return;
    // The callback gets 0 for no and 1 for yes, the same values the settings popup's answer
    // handler tests for.
    WireNoYes(popup, result);
}

void PopupManager::OpenPopup_Welcome() {
    GameObject* popup = OpenPopup(PT_WELCOME);
    if (!popup) return;
    Ref<GameObject> self(popup);
    if (auto* ok = ButtonAt(popup, "OkButton")) ok->onClick.AddListener([self] { Close(self); });
}

void PopupManager::OpenPopup_CustomizationPending(std::function<void(int)> result, bool enableAd) {
    GameObject* popup = OpenPopup(PT_CUSTOMIZATION_PENDING);
    if (!popup) return;
    // The icon sits inside the yes button and tells the player whether an ad is involved. Its
    // absence is logged, and the buttons are wired all the same.
    if (Transform* adIcon = popup->transform()->Find("YesButton/AdIcon"))
        adIcon->gameObject()->SetActive(enableAd);
    else
        Debug::LogError("PopupManager: the popup \"" + popup->name() +
                        "\" has no object at \"YesButton/AdIcon\"");
    WireNoYes(popup, result);
}

void PopupManager::OpenPopup_OnlineByCode(std::string code, Action start) {
    GameObject* popup = OpenPopup(PT_ONLINEBYCODE);
    if (!popup) return;
    Ref<GameObject> self(popup);
    auto* send = ButtonAt(popup, "SendCode");
    auto* paste = ButtonAt(popup, "PasteCode");
    auto* startButton = ButtonAt(popup, "StartGame");
    Ref<InputField> field(Control<InputField>(popup, "CodeInput", "input field"));
    if (field) field->SetText(code);
    // The share component is expected on the send button's own object. Without it the button still
    // copies the text to the clipboard.
    Ref<ShareScreenshot> share(send ? send->GetComponent<ShareScreenshot>() : nullptr);
    if (send && !share)
        Debug::LogError("PopupManager: the popup \"" + popup->name() +
                        "\" has no ShareScreenshot on \"SendCode\"");
    if (send)
        send->onClick.AddListener([field, share, code] {
            // The clipboard gets what the field shows now; the share carries the code it opened with.
            if (field) Clipboard::SetText(field->text());
            if (share) share->StartCoroutine(share->TakeScreenshotAndShareText(code));
        });
    if (paste)
        paste->onClick.AddListener([field] {
            // Replaces the whole field text, so a later click on the send button copies the pasted
            // text.
            if (field) field->SetText(Clipboard::GetText());
        });
    if (startButton)
        startButton->onClick.AddListener([self, start] {
            Close(self);
            Call(start);
        });
}

}  // namespace tallowen
