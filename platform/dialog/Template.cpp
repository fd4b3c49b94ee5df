/*
 * Keeps two process-wide registries in function-local statics: a list of dialog template pointers,
 * searched from the newest entry back, and a map from icon number to a pair of XPM line arrays for
 * 32 and 16 pixels. Only pointers are stored, so the registered data must stay alive as long as it
 * can be looked up.
 */
#include "platform/dialog/Template.h"

#include <map>
#include <utility>
#include <vector>

namespace platform {

namespace {

std::vector<const DialogTemplate*>& templates() {
    static std::vector<const DialogTemplate*> registered;
    return registered;
}

std::map<int, std::pair<const char* const*, const char* const*>>& icons() {
    static std::map<int, std::pair<const char* const*, const char* const*>> registered;
    return registered;
}

}  // namespace

void RegisterDialogTemplate(const DialogTemplate* tpl) {
    if (tpl != nullptr)
        templates().push_back(tpl);
}

const DialogTemplate* FindDialogTemplate(int id) {
    const auto& all = templates();
    // The most recently registered template wins.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if ((*it)->id == id)
            return *it;
    }
    return nullptr;
}

void RegisterIcon(int id, const char* const* xpm32, const char* const* xpm16) {
    // Registering an icon number again replaces both of its images.
    icons()[id] = {xpm32, xpm16};
}

const char* const* FindIconXpm(int id, int size) {
    const auto it = icons().find(id);
    if (it == icons().end())
        return nullptr;
    if (size == 32)
        return it->second.first;
    if (size == 16)
        return it->second.second;
    // Any size other than 32 or 16 finds no image.
    return nullptr;
}

}  // namespace platform
