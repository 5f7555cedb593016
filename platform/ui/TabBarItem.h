// What a screen shows as its tab in a tab bar: a title, an image (and one for the selected
// state), and a badge ("3", "new"; none when empty).
#pragma once

#include <functional>
#include <string>

#include "pf/graphics/Image.h"

namespace pf {

class TabBarItem : public Object {
public:
    TabBarItem() = default;
    TabBarItem(std::string title, Ref<const Image> image, int64_t tag = 0)
        : title_(std::move(title)), image_(std::move(image)), tag_(tag) {}

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) {
        title_ = title;
        changed();
    }
    const Ref<const Image>& image() const { return image_; }
    void setImage(Ref<const Image> image) {
        image_ = std::move(image);
        changed();
    }
    // The selected image; the normal one when unset.
    const Ref<const Image>& selectedImage() const { return selectedImage_ ? selectedImage_ : image_; }
    void setSelectedImage(Ref<const Image> image) {
        selectedImage_ = std::move(image);
        changed();
    }
    const std::string& badgeValue() const { return badge_; }
    void setBadgeValue(const std::string& badge) {
        badge_ = badge;
        changed();
    }
    int64_t tag() const { return tag_; }
    void setTag(int64_t tag) { tag_ = tag; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) {
        enabled_ = enabled;
        changed();
    }

    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

private:
    void changed() {
        if (changed_) changed_();
    }

    std::string title_;
    Ref<const Image> image_, selectedImage_;
    std::string badge_;
    std::function<void()> changed_;
    int64_t tag_ = 0;
    bool enabled_ = true;
};

}  // namespace pf
