/*
 * Keeps two process-wide maps under one mutex: block type to cell class name, and class name to
 * its height and cell functions. A block is resolved by type to a name, then by name to the stored
 * functions. A type that is listed but whose class has not registered gives height 0 and no cell.
 * The long cellWithBlock form then sets the last-row flag, lets the cell show play state and adds
 * the row background.
 */
#include "detail/blocks/JVInfoBlockCellFactory.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "model/InfoBlock.h"
#include "pf/ui/ImageView.h"
#include "timeline/TimelineTheme.h"

namespace {

// The two class operations stored per name. They are copied out of the map, so they run after the
// lock is released.
struct CellClass {
    JVInfoBlockCellFactory::HeightFunction height;
    JVInfoBlockCellFactory::CellFunction cell;
};

// Block type to cell class; the discussion block (10) and every unlisted type have none.
struct Registry {
    std::mutex lock;
    std::map<int32_t, std::string> classByType{
        {20, "JVTextInfoBlockCell"},    {21, "JVPictureInfoBlockCell"}, {22, "JVAudioInfoBlockCell"},
        {23, "JVRadioInfoBlockCell"},   {24, "JVVideoInfoBlockCell"},   {25, "JVLiveInfoBlockCell"},
        {26, "JVGalleryInfoBlockCell"}, {27, "JVSpecialInfoBlockCell"}, {28, "JVVoteInfoBlockCell"},
        {29, "JVPKInfoBlockCell"},      {41, "JVBetsInfoBlockCell"},    {100, "JVToolInfoBlockCell"},
        {101, "JVGameInfoBlockCell"},
    };
    std::map<std::string, CellClass> classes;
};

Registry& registry() {
    // A function-local static, so the maps exist before any module registers, whatever the order
    // of static initialisation.
    static Registry r;
    return r;
}

std::optional<CellClass> registeredClass(const std::string& name) {
    // An empty name, from an unknown type or a null block, returns without taking the lock.
    if (name.empty()) return std::nullopt;
    auto& r = registry();
    std::lock_guard lock(r.lock);
    auto it = r.classes.find(name);
    if (it == r.classes.end()) return std::nullopt;
    return it->second;
}

}  // namespace

void JVInfoBlockCellFactory::registerCellClass(const std::string& className, HeightFunction height, CellFunction cell,
                                               std::optional<int32_t> blockType) {
    auto& r = registry();
    std::lock_guard lock(r.lock);
    // Registering a name again replaces its functions. A given type overrides the built-in entry,
    // so the last registration for a type wins.
    r.classes[className] = CellClass{std::move(height), std::move(cell)};
    if (blockType) r.classByType[*blockType] = className;
}

bool JVInfoBlockCellFactory::isCellClassRegistered(const std::string& className) {
    return registeredClass(className).has_value();
}

std::string JVInfoBlockCellFactory::cellClassForBlockType(int32_t blockType) {
    auto& r = registry();
    std::lock_guard lock(r.lock);
    auto it = r.classByType.find(blockType);
    return it == r.classByType.end() ? std::string() : it->second;
}

std::string JVInfoBlockCellFactory::cellClassForBlock(const pf::Ref<InfoBlock>& block) {
    // A null block maps to the empty name, so its height is 0 and its cell is nullptr.
    return block ? cellClassForBlockType(block->blockType()) : std::string();
}

float JVInfoBlockCellFactory::cellHeightWithBlock(const pf::Ref<InfoBlock>& block) {
    auto cls = registeredClass(cellClassForBlock(block));
    return cls ? cls->height(block) : 0;
}

pf::Ref<JVInfoBlockCell> JVInfoBlockCellFactory::cellWithBlock(const pf::Ref<InfoBlock>& block, pf::TableView& table) {
    auto cls = registeredClass(cellClassForBlock(block));
    return cls ? cls->cell(block, table) : nullptr;
}

pf::Ref<JVInfoBlockCell> JVInfoBlockCellFactory::cellWithBlock(const pf::Ref<InfoBlock>& block, pf::TableView& table,
                                                               bool isLastRow, const std::string& infoId) {
    auto cell = cellWithBlock(block, table);
    if (!cell) return nullptr;
    cell->setIsLastCell(isLastRow);
    cell->showPlayStateForInfo(infoId);
    // The background is sized to the cell's current bounds. Its image view follows later height
    // changes through the flexible-height mask.
    cell->setBackgroundView(rowBackgroundView(cell->bounds(), isLastRow));
    return cell;
}

pf::Ref<const pf::Image> JVInfoBlockCellFactory::footerImage(const std::string& name) {
    // Left cap 0 and top cap 1: the row under the top line stretches.
    auto footer = TimelineTheme::image(name);
    if (!footer) return nullptr;
    const float h = footer->size().height;
    // A 20-point image gets insets {1, 0, 18, 0}; max keeps the third one at 0 or more for an
    // image under 2 points tall.
    return footer->resizable(pf::EdgeInsets{1, 0, std::max(0.f, h - 2), 0}, pf::Image::ResizingMode::Stretch);
}

pf::Ref<pf::View> JVInfoBlockCellFactory::rowBackgroundView(pf::Rect bounds, bool isLastRow) {
    auto view = pf::make<pf::View>(bounds);
    auto imageView = pf::make<pf::ImageView>(pf::Rect(0, 0, bounds.size.width, bounds.size.height));
    imageView->setImage(isLastRow ? footerImage("table_footer_light") : TimelineTheme::image("table_cell_bg"));
    imageView->setAutoresizingMask(pf::View::FlexibleHeight);
    view->addSubview(imageView);
    return view;
}
