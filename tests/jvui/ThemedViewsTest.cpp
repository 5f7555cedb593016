// Images by name through the theme, labels and buttons coloured by theme keys, and the
// navigation bar chrome made from them.
#include <gtest/gtest.h>

#include "ScreenDoubles.h"
#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "ZVKits/ZVViewController/ZVViewController.h"
#include "pf/foundation/FileManager.h"
#include "pf/graphics/TextLayout.h"
#include "pf/ui/Screen.h"
#include "support/base/TempDir.h"
#include "support/ui/UiDriver.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"
#include "ui/UIImageCustomDir.h"
#include "ui/UINavigationItemJV.h"
#include "ui/ZVBarButtonItem.h"
#include "ui/ZVNavigationBarDecorator.h"

namespace {

// Makes an installed theme of a folder current for one test, and the built-in theme afterwards.
struct InstalledTheme {
    // The temporary folder is the theme's file path, so every file written through this helper is
    // what the theme manager finds under the installed theme.
    pftest::TempDir dir{"theme"};
    InstalledTheme() {
        // The record carries only an id and a folder. Handing it to modifyThemeSettingFile is what
        // makes the theme current, so it must happen before any lookup in the test.
        auto record = pf::make<Theme>();
        record->setThemeId("t1");
        record->setFilePath(dir.path());
        ScreenServices::currentThemeManager().modifyThemeSettingFile(record);
    }
    // Only the built-in id is set here, with no folder. Tests constructed later can then count on
    // the built-in theme being current.
    ~InstalledTheme() {
        auto black = pf::make<Theme>();
        black->setThemeId(ThemeManager::kBuiltInThemeId);
        ScreenServices::currentThemeManager().modifyThemeSettingFile(black);
    }
    void writeText(const std::string& name, const std::string& text) {
        pf::FileManager::writeFile(pf::joinPath(dir.path(), name), pf::Data::fromString(text));
    }
    // A file whose pixel width tells it from the others.
    void write(const std::string& name, int pixels) {
        // The picture is square, with `pixels` on each side and filled with one colour, so its
        // pixel width alone tells which file was loaded.
        auto image = pf::Image::filled({float(pixels), float(pixels)}, 1, 10, 20, 30);
        // The encoding follows the file name: a ".jpg" name is saved as JPEG at quality 0.9, and
        // every other name, including "d.gif.png", is saved as PNG.
        auto bytes = name.ends_with(".jpg") ? image->jpegData(0.9f) : image->pngData();
        pf::FileManager::writeFile(pf::joinPath(dir.path(), name), *bytes);
    }
};

// Sets the main screen's scale for as long as it lives. The destructor always puts back 2, not
// whatever scale was there before.
struct ScreenScale {
    explicit ScreenScale(float s) { pf::Screen::main().setScale(s); }
    ~ScreenScale() { pf::Screen::main().setScale(2); }
};

// A null image counts as 0, so a refused or missing lookup fits the same integer column of the
// case tables as a found picture.
int pixelWidth(const pf::Ref<pf::Image>& image) { return image ? image->pixelWidth() : 0; }

}  // namespace

TEST(ThemedImages, InstalledThemePrefersDoubleResolutionFiles) {
    InstalledTheme theme;
    theme.write("a@2x.png", 4);
    theme.write("a.png", 3);
    theme.write("b.png", 5);
    theme.write("c@2x.jpg", 6);
    theme.write("c.jpg", 7);
    theme.write("d.gif@2x.png", 8);
    theme.write("d.gif.png", 9);
    const struct {
        const char* name;
        float scale;
        int pixels;
    } cases[] = {
        {"a", 2, 4},     {"a.png", 2, 4}, {"a", 1, 3},     {"b", 2, 5},       {"c.jpg", 2, 6},
        {"c.jpg", 1, 7}, {"d.gif", 2, 8}, {"d.gif", 1, 9}, {"missing", 2, 0}, {"", 2, 0},
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so each case sets its own scale and the scale returns to 2
        // when the iteration ends.
        ScreenScale scale(c.scale);
        EXPECT_EQ(pixelWidth(CustomDir::imageWithFileName(c.name)), c.pixels) << c.name << " at scale " << c.scale;
    }
    ScreenScale two(2);
    // The @2x file is 4 pixels wide and is read as a scale-2 image, so its size in points is 4 / 2
    // = 2.
    EXPECT_FLOAT_EQ(CustomDir::imageWithFileName("a")->size().width, 2) << "a \"@2x\" file is a scale-2 image";
    EXPECT_FALSE(CustomDir::imageWithFileName("../a")) << "names stay inside the theme";
    // Asking with edge insets (here 1 on the left and 1 on the right) is expected to return a
    // resizable image rather than a plain one.
    auto stretchy = CustomDir::imageWithFileName("a.png", pf::EdgeInsets{0, 1, 0, 1});
    ASSERT_TRUE(stretchy);
    EXPECT_TRUE(stretchy->isResizable());
}

// A theme package's image may be a drawing: it renders, unless it uses a filter or declares
// more pixels than any picture may have.
TEST(ThemedImages, APackagesDrawingsRenderWithinTheirLimits) {
    ScreenScale two(2);
    InstalledTheme theme;
    // The shared start of each drawing's svg tag. Each case closes the tag with its own
    // attributes.
    const std::string open = "<svg xmlns='http://www.w3.org/2000/svg' ";
    const struct {
        const char* name;
        std::string svg;
        int pixels;  // 0: refused
    } cases[] = {
        {"drawn", open + "width='10' height='10'><rect width='10' height='10' fill='red'/></svg>", 20},
        {"blurred",
         open + "width='10' height='10'><filter id='b'><feGaussianBlur stdDeviation='300'/></filter>"
                "<rect width='10' height='10' filter='url(#b)'/></svg>",
         0},
        {"huge", open + "width='8192' height='8192'/>", 0},
    };
    for (const auto& c : cases) {
        // SVG text is saved under an "@2x.png" name, so the lookup has to go by the file's content
        // rather than its extension. "drawn" is 10 wide at scale 2, which gives 20 pixels.
        theme.writeText(std::string(c.name) + "@2x.png", c.svg);
        // The theme manager and CustomDir are both checked with the same name, so the two lookups
        // must agree on both rendering and refusal.
        EXPECT_EQ(pixelWidth(ScreenServices::currentThemeManager().themedImageNamed(c.name)), c.pixels) << c.name;
        EXPECT_EQ(pixelWidth(CustomDir::imageWithFileName(c.name)), c.pixels) << c.name;
    }
}

TEST(ThemedImages, AnInstalledThemesPictureStandsInForTheBuiltInOneWhileItIsCurrent) {
    auto& manager = ScreenServices::currentThemeManager();
    auto builtIn = manager.themedImageNamed("blueArrow");
    ASSERT_TRUE(builtIn);
    // The equality compares references, so the lookups with and without ".png" must return the
    // very same cached object.
    EXPECT_EQ(manager.themedImageNamed("blueArrow.png"), builtIn) << "decoded once";
    {
        // The installed theme is current only inside this block. Its destructor restores the
        // built-in theme before the check on 125.
        InstalledTheme theme;
        theme.write("blueArrow@2x.png", 7);
        EXPECT_EQ(pixelWidth(manager.themedImageNamed("blueArrow")), 7);
        // Two lookups giving the same reference show that pictures taken from the resources are
        // cached even while another theme is current.
        EXPECT_EQ(manager.themedImageNamed("msg_smile"), manager.themedImageNamed("msg_smile"))
            << "what the theme lacks comes from the resources";
        EXPECT_TRUE(manager.themedImageNamed("msg_smile"));
    }
    // Once the built-in theme is back, the object cached before the block is expected again, not
    // the theme's 7-pixel file and not a new decode.
    EXPECT_EQ(manager.themedImageNamed("blueArrow"), builtIn);
}

TEST(ThemedImages, BuiltInThemeUsesTheNamedLookup) {
    // A precondition that depends on every earlier InstalledTheme having restored the built-in
    // theme in its destructor.
    ASSERT_EQ(ScreenServices::currentThemeManager().theme(), ThemeManager::kBuiltInThemeId);
    EXPECT_TRUE(CustomDir::imageWithFileName("navigation_button"));
    EXPECT_TRUE(CustomDir::imageWithFileName("navigation_button.png"));
    EXPECT_TRUE(CustomDir::imageWithFileNameInFolder("sepiaNoise", "ImageResource/common"));
    EXPECT_FALSE(CustomDir::imageWithFileName(""));
    EXPECT_FALSE(CustomDir::imageWithFileName("no_such_picture"));
    // A path that climbs out of the resources must not resolve, just like the empty name and the
    // unknown name before it.
    EXPECT_FALSE(CustomDir::imageWithFileName("../../etc/passwd"));
}

TEST(ThemedText, ShadowStrings) {
    // Each case pairs a shadow string with the expected parse. The single number is the vertical
    // offset, so "(1,…)" gives {0, 1}. Surrounding spaces are trimmed. An empty string yields a
    // zero offset and a clear colour, not nullopt. A missing alpha, or four bare fields, yields
    // nullopt.
    const struct {
        const char* text;
        std::optional<ThemedShadow> shadow;
    } cases[] = {
        {"(1,#000000,0.15)", ThemedShadow{{0, 1}, pf::Color(0, 0, 0, 0.15f)}},
        {"  (-1, #FFFFFF, 0.5)  ", ThemedShadow{{0, -1}, pf::Color(1, 1, 1, 0.5f)}},
        {"", ThemedShadow{{0, 0}, pf::Color::clear()}},
        {"(1,#000000)", std::nullopt},
        {"1,#000000,0.5,2", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ThemedText::parseShadowString(c.text), c.shadow) << c.text;
}

TEST(ThemedText, LabelsAndButtonsTakeColourAndShadow) {
    auto& theme = ScreenServices::currentThemeManager();
    auto label = pf::make<pf::Label>(pf::Rect());
    // The offset is preset to {0, 3} so the next checks prove the colour key overwrites it.
    label->setShadowOffset({0, 3});
    ColorIdentifier::customInitLabelWithColorId(*label, "kPublicNavbarTitleColor");  // names "NavTitleShadow"
    EXPECT_EQ(label->textColor(), theme.getColorDicWithKey("kPublicNavbarTitleColor"));
    EXPECT_EQ(label->shadowOffset(), (pf::Size{0, 1}));
    EXPECT_EQ(label->shadowColor(), pf::Color(0, 0, 0, 0.15f));
    // A key that names no shadow resets the offset and colour; it does not keep the values left
    // from the previous key.
    ColorIdentifier::customInitLabelWithColorId(*label, "SortTextColor");  // no shadow named
    EXPECT_EQ(label->shadowOffset(), (pf::Size{0, 0}));
    EXPECT_EQ(label->shadowColor(), pf::Color::clear());
    // An unknown colour key falls back to white text rather than leaving the previous colour.
    ColorIdentifier::customInitLabelWithColorId(*label, "kNoSuchColourKey");
    EXPECT_EQ(label->textColor(), pf::Color::white());

    auto button = pf::make<pf::Button>(pf::Rect());
    // Black is set on the normal state first, so the check on 170 proves that a call for the
    // highlighted state leaves other states alone.
    button->setTitleColor(pf::Color::black(), pf::Control::StateNormal);
    TitleLabelInit::customInitTitleLabelWithColorId(*button, "kPublicLinkColor", pf::Control::StateHighlighted);
    EXPECT_EQ(button->titleColorForState(pf::Control::StateHighlighted), theme.getColorDicWithKey("kPublicLinkColor"));
    EXPECT_EQ(button->titleColorForState(pf::Control::StateNormal), pf::Color::black()) << "only the given state";
    // With no state given, the call colours the normal state.
    TitleLabelInit::customInitTitleLabelWithColorId(*button, "SortTextColor");
    EXPECT_EQ(button->titleColorForState(pf::Control::StateNormal), theme.getColorDicWithKey("SortTextColor"));
}

TEST(NavigationChrome, ButtonWidthFollowsTheLongerOfImageAndTitle) {
    auto image = CustomDir::imageWithFileName("navigation_button");
    ASSERT_TRUE(image);
    pf::Font font = pf::Font::boldSystemFont(
        ScreenServices::currentThemeManager().fontsizeWithIdentifier("kPublicNavbarButtonSize"));
    // The expected width is whichever is larger, the image width or the title's single-line width
    // plus 24. A one-character title fits inside the image, the long title sets its own width, and
    // no title keeps the image width.
    const struct {
        std::optional<std::string> title;
        float width;
    } cases[] = {
        {std::string("好"), image->size().width},
        {std::string("保存并发布到广场"), pf::TextLayout::singleLineWidth("保存并发布到广场", font) + 24},
        {std::nullopt, image->size().width},
    };
    for (const auto& c : cases) {
        auto item = ZVBarButtonItem::barButtonItemWithTitle(c.title, image, image, {});
        auto button = std::dynamic_pointer_cast<pf::Button>(item->customView());
        ASSERT_TRUE(button);
        EXPECT_FLOAT_EQ(button->frame().size.width, c.width) << c.title.value_or("(none)");
        EXPECT_FLOAT_EQ(button->frame().size.height, image->size().height);
        // Whatever the title, the width is never below 24.
        EXPECT_GE(button->frame().size.width, 24);
    }
    auto icon = ZVBarButtonItem::barButtonItemWithImage(image, image, {});
    // An image-only item gets a button 1.2 times the image's width.
    EXPECT_FLOAT_EQ(icon->customView()->frame().size.width, image->size().width * 1.2f);
}

TEST(NavigationChrome, StandardButtonsAndTitleOnADecoratedBar) {
    jvuitest::Doubles doubles;
    pftest::UiDriver ui;
    auto below = pf::make<ZVViewController>();
    auto top = pf::make<ZVViewController>();
    auto nav = ZVPortraitNavigationController::withRootViewController(below);
    // Decoration must give the bar a background image for the default metrics, which the check
    // right after confirms.
    ZVNavigationBarDecorator::decorateNavigationController(nav);
    EXPECT_TRUE(nav->navigationBar()->backgroundImageForBarMetrics(pf::NavigationBar::BarMetrics::Default));
    ui.window().setRootViewController(nav);
    // A second screen is pushed so the top item has a screen to go back to, which the back button
    // needs.
    nav->pushViewController(top, false);
    top->view()->setBackgroundColor(pf::Color::white());

    auto& item = *top->navigationItem();
    int backs = 0, saves = 0;
    JV::setCustomTitle(item, "编辑资料");
    // A right button alone keeps hidesBackButton false. The custom back button on 217 is what
    // turns it on.
    JV::setRightButtonWithTitle(item, "保存", pf::Action::withoutTarget([&saves] { ++saves; }));
    EXPECT_FALSE(item.hidesBackButton()) << "a right button keeps the system back button";
    JV::setBackButtonWithTarget(item, pf::Action::withoutTarget([&backs] { ++backs; }));
    EXPECT_TRUE(item.hidesBackButton());
    // After the custom back button is added, the left items are a fixed spacer of kEdgeSpacer
    // width followed by the button.
    ASSERT_EQ(item.leftBarButtonItems().size(), 2u);
    EXPECT_TRUE(item.leftBarButtonItems()[0]->isFixedSpace());
    EXPECT_EQ(item.leftBarButtonItems()[0]->width(), JV::kEdgeSpacer);
    // JV::rightButton returns the button that comes after the spacer, as its title check shows.
    auto right = JV::rightButton(item);
    ASSERT_TRUE(right) << "the button after the spacer";
    EXPECT_EQ(right->currentTitle(), "保存");

    auto title = std::dynamic_pointer_cast<pf::Label>(item.titleView());
    ASSERT_TRUE(title);
    // The custom title is a label in the 21-point system font, 40 high, coloured by the navbar
    // title key.
    EXPECT_EQ(title->font(), pf::Font::systemFont(21));
    EXPECT_EQ(title->frame().size.height, 40);
    EXPECT_EQ(title->textColor(), ScreenServices::currentThemeManager().getColorDicWithKey("kPublicNavbarTitleColor"));

    // Layout must run before viewForItem, which looks up views the bar has placed.
    ui.layout();
    auto back = nav->navigationBar()->viewForItem(item.leftBarButtonItems()[1].get());
    ASSERT_TRUE(back);
    // After conversion to window coordinates, the back button's left edge sits exactly
    // kButtonEdgeInset in.
    EXPECT_FLOAT_EQ(back->convertRect(back->bounds(), nullptr).origin.x, JV::kButtonEdgeInset);
    // Each tap finds its button by title text and fires its action once, so each counter ends at
    // 1.
    ASSERT_TRUE(ui.tapText("返回"));
    ASSERT_TRUE(ui.tapText("保存"));
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(saves, 1);
    ui.writePNG(jvuitest::screenPNG("ZVNavigationBarDecorator", "decorated"));

    // The close button replaces the back button: after layout its title is found and the back
    // title is gone.
    JV::setCloseButtonWithTarget(item, {});
    ui.layout();
    EXPECT_TRUE(ui.findByText("关闭"));
    EXPECT_FALSE(ui.findByText("返回"));
}
