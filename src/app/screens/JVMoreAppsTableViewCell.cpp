/*
 * Builds one row of the recommended-applications table. The constructor makes the icon, two labels
 * and two buttons at fixed positions, then themes them through configView. prepareWithApp fills
 * the row for one application and shows one of the two buttons, depending on whether the
 * application's URL scheme can be opened. Button taps go to the weak delegate with the cell
 * itself, whose app() names the row's application.
 */
#include "app/screens/JVMoreAppsTableViewCell.h"

#include "pf/ui/Application.h"
#include "pf/ui/Screen.h"
#include "ui/RemoteImage.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"
#include "ui/UIImageCustomDir.h"

JVMoreAppsTableViewCell::JVMoreAppsTableViewCell() : pf::TableViewCell(Style::Default, kReuseIdentifier) {
    // The frame is fixed at 320 by kHeight (70) points, and every subview is placed in absolute
    // points inside it.
    setFrame(pf::Rect(0, 0, 320, kHeight));
    auto bg = pf::make<pf::ImageView>(bounds());
    bg->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    setBackgroundView(bg);
    // Both backgrounds are image views so that configView can give them themed images through its
    // casts.
    setSelectedBackgroundView(pf::make<pf::ImageView>(bounds()));
    iconImageView_ = pf::make<pf::ImageView>(pf::Rect(10, 8, 54, 54));
    iconImageView_->setCornerRadius(9);
    iconImageView_->setClipsToBounds(true);
    nameLabel_ = pf::make<pf::Label>(pf::Rect(74, 4, 164, 22));
    // A description may take two lines under the name.
    descriptionLabel_ = pf::make<pf::Label>(pf::Rect(74, 25, 164, 44));
    descriptionLabel_->setNumberOfLines(2);
    descriptionLabel_->setLineBreakMode(pf::LineBreakMode::WordWrap);
    // Both buttons share the same frame on the right; prepareWithApp hides one of them, so they do
    // not overlap once a row is filled.
    openButton_ = pf::make<pf::Button>(pf::Rect(244, 20, 66, 30));
    openButton_->setTitle("打开", pf::Control::StateNormal);
    downloadButton_ = pf::make<pf::Button>(pf::Rect(244, 20, 66, 30));
    downloadButton_->setTitle("下载", pf::Control::StateNormal);
    for (const auto& l : {nameLabel_, descriptionLabel_}) l->setBackgroundColor(pf::Color::clear());
    for (const auto& v :
         std::vector<pf::Ref<pf::View>>{iconImageView_, nameLabel_, descriptionLabel_, openButton_, downloadButton_})
        contentView()->addSubview(v);
    // The cell owns its buttons, so their actions never outlive it.
    openButton_->addTarget(pf::Action::withoutTarget([this] { openButtonPressed(); }), pf::Control::TouchUpInside);
    downloadButton_->addTarget(pf::Action::withoutTarget([this] { downloadButtonPressed(); }),
                               pf::Control::TouchUpInside);
    // configView reads the theme's images, colours and fonts; calling it again applies them again.
    configView();
}

void JVMoreAppsTableViewCell::configView() {
    auto& theme = ScreenServices::currentThemeManager();
    if (auto bg = pf::cast<pf::ImageView>(backgroundView())) bg->setImage(CustomDir::imageWithFileName("list_bg"));
    if (auto selected = pf::cast<pf::ImageView>(selectedBackgroundView()))
        selected->setImage(CustomDir::imageWithFileName("list_bg_active"));
    ColorIdentifier::customInitLabelWithColorId(*nameLabel_, "kMeSettingPushListTitleColor");
    nameLabel_->setFont(theme.getFontWithIdentifier("kMeSettingPushListTitleSize"));
    ColorIdentifier::customInitLabelWithColorId(*descriptionLabel_, "kMeSettingPushListTextColor");
    descriptionLabel_->setFont(theme.getFontWithIdentifier("kMeSettingPushListTextSize"));
    downloadButton_->setBackgroundImage(CustomDir::imageWithFileName("button_vice"), pf::Control::StateNormal);
    downloadButton_->setBackgroundImage(CustomDir::imageWithFileName("button_vice_highlighted"),
                                        pf::Control::StateHighlighted);
    openButton_->setBackgroundImage(CustomDir::imageWithFileName("button", pf::EdgeInsets{0, 5, 0, 2}),
                                    pf::Control::StateNormal);
    openButton_->setBackgroundImage(CustomDir::imageWithFileName("button_highlighted"), pf::Control::StateHighlighted);
    const pf::Color title = theme.getColorDicWithKey("PublicButtonTextColor");
    const pf::Font font = theme.getBoldFontWithIdentifier("kPublicButtonTextSize");
    // Both buttons get the same theme title colour and bold font.
    for (const auto& b : {openButton_, downloadButton_}) {
        b->setTitleColor(title, pf::Control::StateNormal);
        b->titleLabel()->setFont(font);
    }
}

void JVMoreAppsTableViewCell::prepareWithApp(const pf::Ref<RecommendApp>& app, bool) {
    app_ = app;
    // A null app only clears app_, so a later tap reports a cell with no application.
    if (!app) return;
    // The icon URL is picked for the screen's scale, and the bundled default icon is passed along
    // with it.
    RemoteImage::setImageWithURL(iconImageView_, app->iconURL(pf::Screen::main().scale()),
                                 CustomDir::imageWithFileName("moreapps_icon_default"));
    nameLabel_->setText(app->displayName());
    descriptionLabel_->setText(app->detail());
    auto scheme = app->schemeURL();
    // The app counts as installed only when it has a scheme URL the system can open. For example,
    // an app without a scheme shows the download button.
    const bool installed = scheme && pf::Application::sharedApplication().canOpenURL(*scheme);
    openButton_->setHidden(!installed);
    downloadButton_->setHidden(installed);
}

void JVMoreAppsTableViewCell::openButtonPressed() {
    // The delegate is held weakly, so a tap after it is gone does nothing.
    if (auto d = delegate_.lock()) d->openButtonPresesdAtCell(*this);
}

void JVMoreAppsTableViewCell::downloadButtonPressed() {
    if (auto d = delegate_.lock()) d->downloadButtonPresesdAtCell(*this);
}
