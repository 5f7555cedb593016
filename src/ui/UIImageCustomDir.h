// Images by name through the current theme. Under the built-in theme a name goes to the
// application's named-image lookup (the resources, "@2x" preferred on double-resolution screens,
// "-568h" variants on tall screens, our SVG drawings when no PNG exists); under an installed theme
// it is read from the theme's folder, ".png" by default and the "@2x" file preferred.
//
//   auto bg = CustomDir::imageWithFileName("home_mainBg");
//   auto button = CustomDir::imageWithFileName("navigation_button", pf::EdgeInsets{0, 20, 0, 20});
//
// Any thread (the theme is read under its lock).
#pragma once

#include <optional>
#include <string>

#include "pf/graphics/Geometry.h"
#include "pf/graphics/Image.h"

namespace CustomDir {

// The image at a full path without extension: the "@2x" file first on a double-resolution
// screen, then the plain one; the file type (with its dot) defaults to ".png".
pf::Ref<pf::Image> imageWithCustomDir(const std::string& path, const std::optional<std::string>& fileType);
// That image drawn in nine stretched slices.
pf::Ref<pf::Image> imageWithCustomDir(const std::string& path, pf::EdgeInsets insets);
// folder/subPath/fileName (the named-image lookup without a folder); a missing image is logged.
pf::Ref<pf::Image> imageWithCustomDir(const std::string& folder, const std::string& subPath,
                                      const std::string& fileName);
// The themed image of the name, with or without extension; nothing for an empty name.
pf::Ref<pf::Image> imageWithFileName(const std::string& name);
// The same drawn in nine stretched slices (a trailing ".png" is cut first).
pf::Ref<pf::Image> imageWithFileName(const std::string& name, pf::EdgeInsets insets);
// The themed image in a folder of the theme.
pf::Ref<pf::Image> imageWithFileNameInFolder(const std::string& name, const std::string& folder);

// The application's named-image lookup: a name relative to the resources, ".png" optional,
// through the tall-screen rule on tall screens.
pf::Ref<pf::Image> imageNamed(const std::string& name);

}  // namespace CustomDir
