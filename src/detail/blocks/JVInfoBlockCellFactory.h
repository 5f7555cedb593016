// Picks the cell class of an info block by its type, asks it for the row height and builds the
// cell with the background of an inner or of the last content row. Cell classes are registered
// here by class name (and, for a type the table does not list, by block type) from their module's
// registration function, so a subsystem that owns a block kind adds its cell without touching
// this table:
//
//   // in the betting module's registration
//   JVInfoBlockCellFactory::add<JVBetsInfoBlockCell>(41);
//
// where the class answers
//   static float heightWithBlock(const pf::Ref<InfoBlock>&);
//   static pf::Ref<JVBetsInfoBlockCell> cellWithBlock(const pf::Ref<InfoBlock>&, pf::TableView&);
// Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "detail/blocks/JVInfoBlockCell.h"
#include "pf/foundation/ClassRegistry.h"

class JVInfoBlockCellFactory {
public:
    using HeightFunction = std::function<float(const pf::Ref<InfoBlock>&)>;
    using CellFunction = std::function<pf::Ref<JVInfoBlockCell>(const pf::Ref<InfoBlock>&, pf::TableView&)>;

    // The class operations of a cell class under its name; a block type given here maps to the
    // class too (it replaces what the built-in table says for that type).
    static void registerCellClass(const std::string& className, HeightFunction height, CellFunction cell,
                                  std::optional<int32_t> blockType = std::nullopt);
    template <class Cell>
    static void registerCellClass(const std::string& className, std::optional<int32_t> blockType = std::nullopt) {
        registerCellClass(
            className, [](const pf::Ref<InfoBlock>& b) { return Cell::heightWithBlock(b); },
            [](const pf::Ref<InfoBlock>& b, pf::TableView& t) -> pf::Ref<JVInfoBlockCell> {
                return Cell::cellWithBlock(b, t);
            },
            blockType);
    }

    // Registers the cell class with pf::ClassRegistry under its name (parent JVInfoBlockCell) and
    // here, for the block type when one is given.
    template <class Cell>
    static void add(std::optional<int32_t> blockType = std::nullopt) {
        pf::ClassRegistry::add<Cell, JVInfoBlockCell>();
        registerCellClass<Cell>(pf::typeName<Cell>(), blockType);
    }
    static bool isCellClassRegistered(const std::string& className);

    // The class name for the block's type; "" for a type without a cell class.
    static std::string cellClassForBlock(const pf::Ref<InfoBlock>& block);
    static std::string cellClassForBlockType(int32_t blockType);
    // 0 when the type has no class or the class has not registered.
    static float cellHeightWithBlock(const pf::Ref<InfoBlock>& block);
    static pf::Ref<JVInfoBlockCell> cellWithBlock(const pf::Ref<InfoBlock>& block, pf::TableView& table);
    // The detail screen's form: the cell, its last-row flag, the audio cell's playing state and
    // the row background.
    static pf::Ref<JVInfoBlockCell> cellWithBlock(const pf::Ref<InfoBlock>& block, pf::TableView& table, bool isLastRow,
                                                  const std::string& infoId);
    // The background of a content row: the stretchable light footer under the last one, the
    // plain cell background under every other (the gallery row takes it too).
    static pf::Ref<pf::View> rowBackgroundView(pf::Rect bounds, bool isLastRow);
    // A row-bottom image ("table_footer_light", "table_footer_dark") whose middle stretches under
    // its one-point top line.
    static pf::Ref<const pf::Image> footerImage(const std::string& name);
};
