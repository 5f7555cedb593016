/*
 * Builds the feature introduction screen. loadView lays out a hidden plain view and a scroll view,
 * both filling the area below the bars. viewDidLoad then fills the scroll view with the bundled
 * picture and a centred label showing the application's display name in book-title brackets. The
 * back button pops the screen.
 */
#include "app/screens/JVIntroViewController.h"

#include "pf/foundation/Bundle.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/graphics/Font.h"
#include "pf/graphics/Image.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "ui/UINavigationItemJV.h"

void JVIntroViewController::loadView() {
    // The height leaves out 64 points for the status and navigation bars. The width is fixed at
    // 320, and the scroll view follows the root through its autoresizing mask.
    auto root = pf::make<pf::View>(pf::Rect(0, 0, 320, pf::Screen::main().bounds().size.height - 64));
    mainWebview_ = pf::make<pf::View>(root->bounds());
    mainWebview_->setHidden(true);
    mainScrollVIew_ = pf::make<pf::ScrollView>(root->bounds());
    mainScrollVIew_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    root->addSubview(mainWebview_);
    root->addSubview(mainScrollVIew_);
    setView(root);
}

void JVIntroViewController::viewDidLoad() {
    ZVViewController::viewDidLoad();
    JV::setCustomTitle(*navigationItem(), "功能介绍");
    JV::setBackButtonWithTarget(*navigationItem(),
                                pf::Action(self<JVIntroViewController>(), &JVIntroViewController::pressBack));
    // The picture is drawn for double-resolution screens.
    if (auto path = pf::Bundle::main().pathForResource("feature_full", "jpg"))
        if (auto picture = pf::Image::fromArtworkFile(*path, 2)) {
            // The image view and the content size both take the picture's own size, so the whole
            // picture can be scrolled. Without the file or image, the scroll view holds only the
            // label.
            auto imageView = pf::make<pf::ImageView>(pf::Rect(0, 0, picture->size().width, picture->size().height));
            imageView->setImage(picture);
            mainScrollVIew_->addSubview(imageView);
            mainScrollVIew_->setContentSize(picture->size());
        }
    // The label is added after the image view, so it is drawn over the picture, 20 points from its
    // top.
    auto name = pf::make<pf::Label>(pf::Rect(0, 20, 320, 24));
    name->setBackgroundColor(pf::Color::clear());
    name->setFont(pf::Font::boldSystemFont(18));
    name->setTextAlignment(pf::TextAlignment::Center);
    name->setTextColor(pf::Color(225 / 255.f, 225 / 255.f, 225 / 255.f, 1));
    name->setText("《" + pf::Bundle::main().objectForInfoDictionaryKey("InAppName").stringValue() + "》");
    mainScrollVIew_->addSubview(name);
}

void JVIntroViewController::pressBack() {
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
