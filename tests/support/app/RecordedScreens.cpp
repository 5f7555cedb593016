/*
 * Installs a screen factory on JVViewControllerSwitch for as long as the recorder lives, so each
 * screen the switch asks for becomes a RecordedScreen appended to screens_. opened() turns them
 * into summaries in the order they were made.
 */
#include "support/app/RecordedScreens.h"

#include "app/screens/JVViewControllerSwitch.h"

namespace pftest {

std::string RecordedScreen::summary() const {
    std::string out = className_;
    for (const auto& [key, value] : parameters_) {
        out += " " + key + "=";
        // Object values print as <object>, and every other value prints through its stringValue.
        out += value.isObject() ? std::string("<object>") : value.stringValue();
    }
    return out;
}

RecordedScreens::RecordedScreens() {
    JVViewControllerSwitch::setScreenFactory([this](const std::string& className, const pf::Dictionary& parameters) {
        auto screen = pf::make<RecordedScreen>(className, parameters);
        screens_.push_back(screen);
        return pf::Ref<pf::ViewController>(screen);
    });
}

RecordedScreens::~RecordedScreens() { JVViewControllerSwitch::setScreenFactory(nullptr); }

std::vector<std::string> RecordedScreens::opened() const {
    std::vector<std::string> out;
    for (const auto& s : screens_) out.push_back(s->summary());
    return out;
}

}  // namespace pftest
