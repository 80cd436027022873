/*
 * Supplies colour palettes: the built-in light and dark ones, colours parsed from text, and the
 * palette of a registered provider. Roles serve as array indexes throughout, so the table below
 * must keep the order of the role numbers.
 */
#include "qvcleancore/theme/palette.h"

#include <cstdint>
#include <utility>

#include "qvcleancore/values/conversions.h"

namespace qv {

namespace {

// Both appearances of one role, as 0xAARRGGBB values.
struct BuiltInColours {
  std::uint32_t light;
  std::uint32_t dark;
};

// In role order.
constexpr std::array<BuiltInColours, kThemeRoleCount> kBuiltIn{{
    {0xFFF0F0F0u, 0xFF202020u},  // surface
    {0xFFC8C8D2u, 0xFF2B2B2Bu},  // surface-raised
    {0xFFFFFFFFu, 0xFF1A1A1Au},  // surface-sunken
    {0xFFA0A0A0u, 0xFF3A3A3Au},  // border
    {0xFF000000u, 0xFFE8E8E8u},  // text
    {0xFF606060u, 0xFFA0A0A0u},  // text-muted
    {0xFF4D6082u, 0xFF4D6082u},  // accent
    {0xFFFFFFFFu, 0xFFFFFFFFu},  // on-accent
    {0xFF0078D4u, 0xFF3A5A9Au},  // selection
    {0xFF0078D4u, 0xFF7AA2F7u},  // focus-ring
    {0xFFD4D4D4u, 0xFF171717u},  // canvas-surround
    {0xFFFFFFFFu, 0xFF1E1E1Eu},  // canvas-paper
    {0xFF000000u, 0xFFE8E8E8u},  // canvas-ink
    {0xFFA06000u, 0xFFE0B050u},  // warning
    {0xFF9E3030u, 0xFFE06060u},  // error
}};

// Going through an unsigned type turns a negative role into a huge index, which the checked access
// in Get and Set rejects.
std::size_t RoleIndex(ThemeRole role) { return static_cast<std::size_t>(static_cast<std::uint32_t>(role)); }

}  // namespace

Colour ThemePalette::Get(ThemeRole role) const { return colours.at(RoleIndex(role)); }

void ThemePalette::Set(ThemeRole role, Colour colour) { colours.at(RoleIndex(role)) = colour; }

ThemePalette MakeBuiltInPalette(bool dark) {
  ThemePalette palette;
  palette.dark = dark;
  for (std::size_t i = 0; i < kThemeRoleCount; ++i) {
    palette.colours[i] = Colour{dark ? kBuiltIn[i].dark : kBuiltIn[i].light};
  }
  return palette;
}

std::optional<Colour> ParseThemeColour(std::string_view text) {
  if (!text.empty() && text.front() == '#') {
    text.remove_prefix(1);
  }
  // Only even lengths pass, so the loop below can read digits in pairs.
  if (text.size() != 6 && text.size() != 8) {
    return std::nullopt;
  }
  std::array<std::uint8_t, 4> bytes{0, 0, 0, 0xFF};  // red, green, blue, alpha
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigitValue(text[i]);
    const int low = HexDigitValue(text[i + 1]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    // "#1e1e2e" fills 30, 30 and 46 and leaves the preset alpha of 255; a fourth pair would
    // replace it.
    bytes[i / 2] = static_cast<std::uint8_t>(high * 16 + low);
  }
  // The text has alpha last but the constructor takes it first, hence the changed order.
  return Colour(bytes[3], bytes[0], bytes[1], bytes[2]);
}

void PaletteProviderRegistry::Register(PaletteProvider provider) {
  if (m_provider || !provider) {
    return;
  }
  m_provider = std::move(provider);
}

ThemePalette PaletteProviderRegistry::GetPalette() const {
  // The provider runs on each call and its answer is not kept, so a changed system setting shows
  // without a new registration.
  return m_provider ? m_provider() : MakeBuiltInPalette(false);
}

}  // namespace qv
