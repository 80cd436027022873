/*
 * Checks how theme files in TOML become themes. ParseTheme turns one text into a variant, or into
 * no value and a message that says what is wrong. LoadFolder does this for the .toml files
 * directly in a folder, gathers variants with the same name into one theme with light, dark and
 * any places, and adds an error for each file it leaves out. The parse tests work on texts in
 * memory, the folder tests on files written to a temporary folder.
 */
#include "qvcleancore/theme/theme_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace qv {
namespace {

std::optional<ThemeVariant> Parse(std::string_view text, std::string& error) {
  return ThemeLoader::ParseTheme(text, error);
}

TEST(ThemeParseTest, AFullFileGivesItsNameAppearanceCanvasAndRoles) {
  // The text left in here shows that a successful parse clears the message, so a caller can reuse
  // one string for several files.
  std::string error = "left over";
  const std::optional<ThemeVariant> variant = Parse(
      "[meta]\nname = \"Night Ink\"\nappearance = \"dark\"\ncanvas = \"themed\"\n"
      "[roles]\nsurface = \"#1e1e2e\"\ncanvas-ink = \"CDD6F480\"\n",
      error);
  ASSERT_TRUE(variant.has_value()) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(variant->name, "Night Ink");
  EXPECT_EQ(variant->appearance, ThemeAppearance::Dark);
  EXPECT_EQ(variant->canvas, ThemeCanvas::Themed);
  // A role the file does not mention stays empty instead of getting a default, so that the palette
  // beneath can show through. "CDD6F480" has no # and ends in its alpha, which gives 0x80CDD6F4.
  for (std::size_t i = 0; i < kThemeRoleCount; ++i) {
    const auto role = static_cast<ThemeRole>(i);
    if (role == ThemeRole::Surface) {
      EXPECT_EQ(variant->roles[i], Colour{0xFF1E1E2Eu});
    } else if (role == ThemeRole::CanvasInk) {
      EXPECT_EQ(variant->roles[i], Colour{0x80CDD6F4u});
    } else {
      EXPECT_EQ(variant->roles[i], std::nullopt) << ThemeRoleName(role);
    }
  }
}

TEST(ThemeParseTest, ANameAloneIsAThemeForAnyAppearanceThatChangesNothing) {
  struct Case {
    const char* text;
    std::optional<ThemeAppearance> appearance;
    std::optional<ThemeCanvas> canvas;
  };
  // Values of the wrong kind in [meta] are ignored; "any" is the same as no
  // appearance; [roles] and [meta] that are not tables are skipped.
  const Case cases[] = {
      {"[meta]\nname = \"Plain\"\n", std::nullopt, std::nullopt},
      {"[meta]\nname = \"Plain\"\ncanvas = 3\nappearance = true\n", std::nullopt, std::nullopt},
      {"[meta]\nname = \"Plain\"\nappearance = \"any\"\ncanvas = \"document\"\n", std::nullopt, ThemeCanvas::Document},
      {"roles = \"none\"\n[meta]\nname = \"Plain\"\nappearance = \"light\"\n", ThemeAppearance::Light, std::nullopt},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<ThemeVariant> variant = Parse(c.text, error);
    ASSERT_TRUE(variant.has_value()) << c.text << error;
    EXPECT_EQ(variant->name, "Plain");
    EXPECT_EQ(variant->appearance, c.appearance) << c.text;
    EXPECT_EQ(variant->canvas, c.canvas) << c.text;
    // The value-initialised array is one empty optional for each role, so this compares all of
    // them at once.
    EXPECT_EQ(variant->roles, (std::array<std::optional<Colour>, kThemeRoleCount>{})) << c.text;
  }
}

TEST(ThemeParseTest, TheFirstFailedCheckNamesTheProblem) {
  // Written out in full so that the message is compared with fixed text, not with the output of
  // the function that may have built it.
  const std::string roleList =
      "surface, surface-raised, surface-sunken, border, text, text-muted, accent, on-accent, selection, "
      "focus-ring, canvas-surround, canvas-paper, canvas-ink, warning, error";
  struct Case {
    std::string text;
    std::string error;
  };
  // Keys are checked before the name is required: "Name" is reported as an unknown key, not as a
  // missing name. A name that is empty or not a string counts as missing. In [roles] a value of
  // the wrong kind is an error, unlike canvas or appearance in [meta]: 0x1e1e2e without quotes is
  // a TOML integer and is refused.
  const Case cases[] = {
      {"title = \"Night\"\n[meta]\nname = \"Night\"\n",
       "theme: unknown section [title]; only [meta] and [roles] are read"},
      {"[meta]\nname = \"Night\"\n[colours]\n", "theme: unknown section [colours]; only [meta] and [roles] are read"},
      {"[meta]\nname = \"Night\"\nauthor = \"me\"\n",
       "theme: [meta] \"author\" is not a key; the keys are name, appearance and canvas"},
      {"[meta]\nName = \"Night\"\n", "theme: [meta] \"Name\" is not a key; the keys are name, appearance and canvas"},
      {"[meta]\nname = \"Night\"\ncanvas = \"dark\"\n", "theme: canvas \"dark\" is not \"themed\" or \"document\""},
      {"[meta]\nname = \"Night\"\nappearance = \"Dark\"\n",
       "theme: appearance \"Dark\" is not \"light\", \"dark\" or \"any\""},
      // canvas is read before appearance, and both before the name is
      // required.
      {"[meta]\nappearance = \"dim\"\ncanvas = \"paper\"\n",
       "theme: canvas \"paper\" is not \"themed\" or \"document\""},
      {"[meta]\nname = \"\"\n", "theme: [meta] name is required - a theme with no name cannot be chosen"},
      {"[meta]\nname = 5\n", "theme: [meta] name is required - a theme with no name cannot be chosen"},
      {"[roles]\nsurface = \"#000000\"\n", "theme: [meta] name is required - a theme with no name cannot be chosen"},
      {"", "theme: [meta] name is required - a theme with no name cannot be chosen"},
      {"[meta]\nname = \"Night\"\n[roles]\nSurface = \"#000000\"\n",
       "theme: \"Surface\" is not a role; the roles are " + roleList},
      {"[meta]\nname = \"Night\"\n[roles]\nsurface = 0x1e1e2e\n",
       "theme: roles.surface must be a quoted colour, like \"#1e1e2e\""},
      {"[meta]\nname = \"Night\"\n[roles]\ntext = \"#1e1e2\"\n",
       "theme: roles.text is \"#1e1e2\", which is not #rrggbb or #rrggbbaa"},
      {"[meta]\nname = \"Night\"\n[roles]\ntext = \"#1e1e2e8\"\n",
       "theme: roles.text is \"#1e1e2e8\", which is not #rrggbb or #rrggbbaa"},
      {"[meta]\nname = \"Night\"\n[roles]\nerror = \"#1e1e2g\"\n",
       "theme: roles.error is \"#1e1e2g\", which is not #rrggbb or #rrggbbaa"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(Parse(c.text, error), std::nullopt) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(ThemeParseTest, TextThatIsNotTomlIsRefusedWithTheParsersDescription) {
  // A byte-order mark, which the parser passes over, hides no table header
  // from the depth check; a letter beyond ASCII outside strings is refused.
  std::string deep = "\xEF\xBB\xBF[meta";
  for (int i = 0; i < 5000; ++i) {
    deep += ".a";
  }
  deep += "]\n";
  // In order: a header that is not closed, bytes that are not UTF-8, a key given twice, the deep
  // header, and a bare key with a letter beyond ASCII.
  for (const std::string& text : {std::string("[meta\nname = \"x\"\n"), std::string("[meta]\nname = \"\xFF\xFE\"\n"),
                                 std::string("[meta]\nname = \"a\"\nname = \"b\"\n"), deep,
                                 std::string("[meta]\n\xC3\xB6 = \"x\"\n")}) {
    std::string error;
    EXPECT_EQ(Parse(text, error), std::nullopt) << text;
    // rfind with position 0 tests only the start of the text. What follows is the parser's own
    // wording, so the test asks for some description but not for which one.
    EXPECT_EQ(error.rfind("theme: ", 0), 0u) << error;
    EXPECT_GT(error.size(), std::string("theme: ").size()) << error;
  }
}

// Gives each folder test its own temporary folder and an empty error list, since googletest builds
// a new fixture object for every test.
class ThemeLoadFolderTest : public test::TempFolderTest {
 protected:
  // An empty appearance leaves the key out, which is a different file from one that says "any",
  // though both mean the same. Surface is the one role written, and the tests read it back as
  // roles[0].
  static std::string ThemeText(const std::string& name, const std::string& appearance, const std::string& surface) {
    std::string text = "[meta]\nname = \"" + name + "\"\n";
    if (!appearance.empty()) {
      text += "appearance = \"" + appearance + "\"\n";
    }
    return text + "[roles]\nsurface = \"" + surface + "\"\n";
  }

  std::vector<std::string> m_errors;
};

// A theme folder is optional, so a path that does not exist is no error. A path to a file is
// treated the same way, even when that file holds a valid theme.
TEST_F(ThemeLoadFolderTest, AMissingFolderOrAFileGivesNoThemesAndNoErrors) {
  EXPECT_TRUE(ThemeLoader::LoadFolder(m_temp / "absent", m_errors).empty());
  const std::filesystem::path file = m_temp.WriteFile("single.toml", ThemeText("Solo", "", "#101010"));
  EXPECT_TRUE(ThemeLoader::LoadFolder(file, m_errors).empty());
  EXPECT_TRUE(m_errors.empty());
}

TEST_F(ThemeLoadFolderTest, FilesGatherIntoThemesByNameInTheOrderNamesAreFirstSeen) {
  // Zest comes from three files: light from a, dark from c, and any from d, which names no
  // appearance. Alpine lies between them, so the result shows that the order is that of first
  // sight and not of the alphabet.
  m_temp.WriteFile("a.toml", ThemeText("Zest", "light", "#0000a1"));
  m_temp.WriteFile("b.toml", ThemeText("Alpine", "", "#0000b1"));
  m_temp.WriteFile("c.toml", ThemeText("Zest", "dark", "#0000c1"));
  m_temp.WriteFile("d.toml", "[meta]\nname = \"Zest\"\n");
  // The bad canvas leaves this file out and adds one error, while the other files still load. No
  // theme called Broken appears.
  m_temp.WriteFile("e.toml", "[meta]\nname = \"Broken\"\ncanvas = \"glass\"\n");
  // Neither of these is a theme file, nor anything below the folder.
  m_temp.WriteFile("f.TOML", ThemeText("Upper", "", "#0000f1"));
  m_temp.WriteFile("g.toml.txt", ThemeText("Text", "", "#0000f2"));
  std::filesystem::create_directories(m_temp / "h.toml");
  m_temp.WriteFile("sub/i.toml", ThemeText("Nested", "", "#0000f3"));

  const std::vector<Theme> themes = ThemeLoader::LoadFolder(m_temp.Path(), m_errors);

  ASSERT_EQ(themes.size(), 2u);
  EXPECT_EQ(themes[0].name, "Zest");
  // The places are optional, so they are asserted before the lines below dereference them.
  ASSERT_TRUE(themes[0].light && themes[0].dark && themes[0].any);
  EXPECT_EQ(themes[0].light->roles[0], Colour{0xFF0000A1u});
  EXPECT_EQ(themes[0].dark->roles[0], Colour{0xFF0000C1u});
  EXPECT_EQ(themes[0].any->roles[0], std::nullopt);
  EXPECT_EQ(themes[1].name, "Alpine");
  EXPECT_FALSE(themes[1].light || themes[1].dark);
  ASSERT_TRUE(themes[1].any);
  EXPECT_EQ(themes[1].any->roles[0], Colour{0xFF0000B1u});
  // The message starts with the file name alone, without the folder. The skipped entries f to i
  // add nothing, so being passed over is not an error.
  EXPECT_EQ(m_errors, (std::vector<std::string>{"e.toml: theme: canvas \"glass\" is not \"themed\" or \"document\""}));
}

TEST_F(ThemeLoadFolderTest, ASecondFileForTheSameAppearanceIsIgnoredWithAnError) {
  // An entry from before the call must survive: LoadFolder appends to the list and does not clear
  // it.
  m_errors.push_back("earlier");
  // No appearance and "any" fill the same place, so two.toml collides with one.toml. The file read
  // first keeps it, which is why the colour ends in 01 below. The dark file has a place of its own
  // and joins the same theme.
  m_temp.WriteFile("one.toml", ThemeText("Same", "", "#000001"));
  m_temp.WriteFile("two.toml", ThemeText("Same", "any", "#000002"));
  m_temp.WriteFile("three.toml", ThemeText("Same", "dark", "#000003"));

  const std::vector<Theme> themes = ThemeLoader::LoadFolder(m_temp.Path(), m_errors);

  ASSERT_EQ(themes.size(), 1u);
  ASSERT_TRUE(themes[0].any && themes[0].dark);
  EXPECT_EQ(themes[0].any->roles[0], Colour{0xFF000001u});
  EXPECT_EQ(m_errors,
            (std::vector<std::string>{"earlier", "two.toml: \"Same\" already has a file for this appearance"}));
}

}  // namespace
}  // namespace qv
