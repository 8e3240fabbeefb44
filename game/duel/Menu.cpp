/*
 * Switches the menu panel between its two views by activating one item list and deactivating the
 * other, passing over entries left unset.
 */
#include "game/duel/Menu.h"

namespace tallowen {

namespace {
void SetAll(const std::vector<Ref<Transform>>& items, bool active) {
    for (auto& item : items)
        if (item) item->gameObject()->SetActive(active);
}
}  // namespace

void Menu::ShowFullMenuItems() {
    SetAll(fullMenuItems, true);
    SetAll(playItems, false);
}

void Menu::ShowPlayItems() {
    SetAll(fullMenuItems, false);
    SetAll(playItems, true);
}

}  // namespace tallowen
