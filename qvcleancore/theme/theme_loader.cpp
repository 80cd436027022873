/*
 * Turns a folder of TOML files into themes. Each file is read, parsed and checked into one
 * variant, which then goes into the slot for its appearance in the theme of the same name. The
 * parsing step stops at its first problem and returns one text; the folder step collects such
 * texts, prefixed with the file, and goes on to the next file. No state is kept between calls.
 */
#include "qvcleancore/theme/theme_loader.h"

#include <toml++/toml.h>

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <utility>

#include "common/file_text.h"
#include "common/os.h"
#include "qvcleancore/settings/nesting_depth.h"

namespace qv {

namespace {

// Only adds the surrounding quotes; quotes inside the text are not escaped, as the result is for
// messages.
std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

// The key's text is a view, which cannot be joined to a string with "+", so the messages need this
// copy.
std::string KeyText(const toml::key& key) { return std::string(key.str()); }

// The first failed check of the document, or empty; fills variant on the
// way.
std::string CheckTheme(const toml::table& document, ThemeVariant& variant) {
  // The parser's tables iterate in key order, so with several unknown sections the one reported
  // first follows their names and not their place in the file.
  for (const auto& [key, value] : document) {
    if (key != "meta" && key != "roles") {
      return "theme: unknown section [" + KeyText(key) + "]; only [meta] and [roles] are read";
    }
  }

  if (const toml::table* meta = document["meta"].as_table()) {
    for (const auto& [key, value] : *meta) {
      if (key != "name" && key != "appearance" && key != "canvas") {
        return "theme: [meta] " + Quoted(key.str()) + " is not a key; the keys are name, appearance and canvas";
      }
    }
    // Only a real TOML string is taken, without conversion. A name given as a number therefore
    // counts as missing and ends in the error about the required name.
    if (const auto name = (*meta)["name"].value_exact<std::string>()) {
      variant.name = *name;
    }
    if (const auto canvas = (*meta)["canvas"].value_exact<std::string>()) {
      if (*canvas == "themed") {
        variant.canvas = ThemeCanvas::Themed;
      } else if (*canvas == "document") {
        variant.canvas = ThemeCanvas::Document;
      } else {
        return "theme: canvas " + Quoted(*canvas) + " is not " + Quoted("themed") + " or " + Quoted("document");
      }
    }
    if (const auto appearance = (*meta)["appearance"].value_exact<std::string>()) {
      if (*appearance == "dark") {
        variant.appearance = ThemeAppearance::Dark;
      } else if (*appearance == "light") {
        variant.appearance = ThemeAppearance::Light;
      } else if (*appearance != "any") {
        return "theme: appearance " + Quoted(*appearance) + " is not " + Quoted("light") + ", " + Quoted("dark") +
               " or " + Quoted("any");
      }
    }
  }

  // Checked outside the [meta] block so that a document without that table fails here too.
  if (variant.name.empty()) {
    return "theme: [meta] name is required - a theme with no name cannot be chosen";
  }

  if (const toml::table* roles = document["roles"].as_table()) {
    for (const auto& [key, value] : *roles) {
      const std::optional<ThemeRole> role = ThemeRoleFromName(key.str());
      if (!role) {
        return "theme: " + Quoted(key.str()) + " is not a role; the roles are " + ThemeRoleList();
      }
      const std::optional<std::string> text = value.value_exact<std::string>();
      if (!text) {
        return "theme: roles." + KeyText(key) + " must be a quoted colour, like " + Quoted("#1e1e2e");
      }
      const std::optional<Colour> colour = ParseThemeColour(*text);
      if (!colour) {
        return "theme: roles." + KeyText(key) + " is " + Quoted(*text) + ", which is not #rrggbb or #rrggbbaa";
      }
      // The role came from a name lookup, so its number lies within the array and needs no range
      // check.
      variant.roles[static_cast<std::size_t>(*role)] = *colour;
    }
  }
  return {};
}

// Returns a reference into the theme, so the caller can both test whether the slot is taken and
// fill it.
std::optional<ThemeVariant>& SlotFor(Theme& theme, const std::optional<ThemeAppearance>& appearance) {
  if (!appearance) {
    return theme.any;
  }
  return *appearance == ThemeAppearance::Dark ? theme.dark : theme.light;
}

// The ".toml" regular files directly in the folder, sorted by path.
std::vector<std::filesystem::path> ThemeFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  // Opening or advancing this iterator can throw; LoadFolder catches that and reports the folder
  // as one that cannot be listed.
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
    std::error_code error;
    if (!entry.is_regular_file(error) || error) {
      continue;
    }
    // The comparison is exact, so "a.TOML" is passed over, and so is a file named just ".toml",
    // which counts as having no extension.
    if (entry.path().extension() == ".toml") {
      files.push_back(entry.path());
    }
  }
  // Directory order is unspecified. Sorting fixes the order of the themes and which of two files
  // competing for a slot wins.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

std::optional<ThemeVariant> ThemeLoader::ParseTheme(std::string_view text, std::string& error) {
  error.clear();
  toml::table document;
  try {
    document = ParseTomlWithinDepth(text, "theme");
  } catch (const toml::parse_error& parseError) {
    error = "theme: " + std::string(parseError.description());
    return std::nullopt;
  } catch (const std::exception& otherError) {
    error = "theme: " + std::string(otherError.what());
    return std::nullopt;
  }
  ThemeVariant variant;
  error = CheckTheme(document, variant);
  if (!error.empty()) {
    // The variant may be partly filled at this point and is dropped with the failure.
    return std::nullopt;
  }
  return variant;
}

std::vector<Theme> ThemeLoader::LoadFolder(const std::filesystem::path& folder, std::vector<std::string>& errors) {
  std::vector<Theme> themes;
  std::error_code folderError;
  if (!std::filesystem::is_directory(folder, folderError) || folderError) {
    return themes;
  }
  std::vector<std::filesystem::path> files;
  try {
    files = ThemeFiles(folder);
  } catch (const std::exception& error) {
    errors.push_back(os::PathToNarrow(folder) + ": cannot be listed: " + error.what());
    return themes;
  }
  for (const std::filesystem::path& file : files) {
    // Binary mode hands the parser the bytes as stored, without newline translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      errors.push_back(os::PathToNarrow(file) + ": cannot be opened");
      continue;
    }
    // A file that opens but cannot be read is that file's error, never an
    // exception out of the loader nor a theme made of what was read.
    std::string text;
    try {
      text = ReadStreamToString(in);
    } catch (const std::exception& error) {
      errors.push_back(os::PathToNarrow(file) + ": cannot be read: " + error.what());
      continue;
    }
    const std::string fileName = os::PathToNarrow(file.filename());

    std::string parseError;
    std::optional<ThemeVariant> variant = ParseTheme(text, parseError);
    if (!variant) {
      errors.push_back(fileName + ": " + parseError);
      continue;
    }

    // A theme is added only once a file has parsed, so a bad file leaves no empty theme behind.
    auto theme = std::find_if(themes.begin(), themes.end(),
                              [&](const Theme& candidate) { return candidate.name == variant->name; });
    if (theme == themes.end()) {
      themes.push_back(Theme{variant->name, std::nullopt, std::nullopt, std::nullopt});
      // Adding an element can move the vector's storage, which would leave the old iterator
      // dangling, so it is taken again.
      theme = std::prev(themes.end());
    }
    std::optional<ThemeVariant>& slot = SlotFor(*theme, variant->appearance);
    // The earlier file in path order keeps the slot. With "a.toml" and "b.toml" both dark variants
    // of one name, the second is reported and dropped.
    if (slot) {
      errors.push_back(fileName + ": " + Quoted(theme->name) + " already has a file for this appearance");
      continue;
    }
    slot = std::move(variant);
  }
  return themes;
}

}  // namespace qv
