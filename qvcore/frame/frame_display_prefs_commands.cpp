// The Settings menu's Display Preferences command: fills the dialog's record
// from the display settings, the song's numbering and the music font, runs
// it and, on OK only, stores the clamped values, writes the "Display." keys
// and lays the pages out again so the running program shows them at once.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "qvcleancore/context/display_ini.h"
#include "qvcleancore/context/display_setting_ranges.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/song_properties.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/displayprefsdlg.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/frame/qvframewindow.h"
#include "qvcore/layout/pagedetails.h"

namespace qv {

namespace frame_display_prefs {

// Carries the display preferences from three sources into one dialog record and back: the
// context's DisplayIni, the song's properties and the music font name. Two tables of member
// pointers drive the filling, the clamping and the writing of the plain numbers and switches,
// while MIDI events, fonts and numbering are converted by hand. After OK the display settings are
// stored in the context and then the configuration. The bar and verse numbering belongs to the
// song instead and goes through ChangeDocument as an undo step. The font comes next, and the page
// reset and refresh are last so that they see all the new values.
constexpr const char* kDefaultMusicFont = "Quillotone Symbols";
constexpr const char* kBravuraFont = "Bravura";
constexpr int kEveryNthBarMode = 3;
constexpr int kCustomBarNumberMode = 4;
constexpr int kDefaultBarInterval = 2;
constexpr int kMaxBarInterval = 999;
// One integer holds three states: -1 shows no MIDI events, 0 to 127 shows that single event and
// 128 shows them all.
constexpr int kNoMidiEvents = -1;
constexpr int kLastMidiEvent = 127;
constexpr int kAllMidiEvents = 128;
constexpr int kSingleMidiEventMode = 1;
constexpr const char* kBarNumberingUndoName = "Bar Numbering";

// One number of the dialog: its field in both records. Its key and range are
// those the settings are read with (kDisplaySettingRanges).
struct DisplayNumber {
  // The member pointer also finds the key and the range through DisplaySettingRangeOf, so a
  // setting listed here needs an entry there.
  int DisplayIni::*setting;
  int dlg::DisplayPreferencesArgs::*field;
};

// A row added here is filled, clamped and saved without further code.
constexpr DisplayNumber kDisplayNumbers[] = {
    {&DisplayIni::barLineThickness, &dlg::DisplayPreferencesArgs::barLineThickness},
    {&DisplayIni::staveLineThickness, &dlg::DisplayPreferencesArgs::staveLineThickness},
    {&DisplayIni::ledgerLineThickness, &dlg::DisplayPreferencesArgs::ledgerLineThickness},
    {&DisplayIni::stemLineThickness, &dlg::DisplayPreferencesArgs::stemLineThickness},
    {&DisplayIni::spaceAfterBarLine, &dlg::DisplayPreferencesArgs::spaceAfterBarLine},
    {&DisplayIni::spaceBeforeBarLine, &dlg::DisplayPreferencesArgs::spaceBeforeBarLine},
    {&DisplayIni::defaultBeamExtension, &dlg::DisplayPreferencesArgs::defaultBeamExtension},
    {&DisplayIni::minBeamExtension, &dlg::DisplayPreferencesArgs::minBeamExtension},
    {&DisplayIni::maxBeamExtension, &dlg::DisplayPreferencesArgs::maxBeamExtension},
    {&DisplayIni::curveAccuracy, &dlg::DisplayPreferencesArgs::curveAccuracy},
    {&DisplayIni::minimumRegionSpan, &dlg::DisplayPreferencesArgs::minimumRegionSpan},
};

// The switches kept as 0 or 1.
struct DisplaySwitch {
  // The settings side is an int and the dialog side a bool, so the two are converted and not
  // copied directly.
  int DisplayIni::*setting;
  bool dlg::DisplayPreferencesArgs::*field;
};

constexpr DisplaySwitch kDisplaySwitches[] = {
    {&DisplayIni::layoutMarks, &dlg::DisplayPreferencesArgs::layoutMarks},
    {&DisplayIni::useSquareTriplets, &dlg::DisplayPreferencesArgs::useSquareTriplets},
    {&DisplayIni::cancelKeySignatures, &dlg::DisplayPreferencesArgs::cancelKeySignatures},
};

// Fills the record the dialog starts from. Without song properties the numbering fields keep the
// record's own defaults, apart from the interval, which is set to 2.
dlg::DisplayPreferencesArgs DisplayPrefsArgsOf(const DisplayIni& ini, const SongProperties* properties,
                                               const std::string& musicFont) {
  dlg::DisplayPreferencesArgs args;
  for (const DisplayNumber& number : kDisplayNumbers) {
    args.*number.field = ini.*number.setting;
  }
  for (const DisplaySwitch& each : kDisplaySwitches) {
    args.*each.field = ini.*each.setting != 0;
  }
  args.useOldFonts = ini.useOldFonts;
  args.showTabBodies = ini.showTabBodies;
  // Splits the one stored integer into a switch, a mode and a number: 60 gives on, mode 1, number
  // 60; 128 gives on, mode 0, number 0; -1 gives off. DisplayIniOf joins them again.
  args.midiEvents = ini.midiEvents != kNoMidiEvents;
  const bool single = ini.midiEvents >= 0 && ini.midiEvents <= kLastMidiEvent;
  args.midiEventMode = single ? kSingleMidiEventMode : 0;
  args.midiEventNumber = single ? ini.midiEvents : 0;
  args.musicFonts.items = {kDefaultMusicFont, kBravuraFont};
  args.musicFonts.selected = musicFont == kBravuraFont ? 1 : 0;
  args.barNumberInterval = kDefaultBarInterval;
  if (properties != nullptr) {
    args.startBarNumber = static_cast<int>(properties->startBarNumber);
    args.numberFromBar = static_cast<int>(properties->numberFromBar);
    args.barNumberMode = properties->barNumberType;
    args.verseNumberMode = properties->verseNumberType;
    // The song's interval is shown only when every n-th bar is numbered; in other modes the field
    // offers the default of 2.
    if (properties->barNumberType == kEveryNthBarMode) {
      args.barNumberInterval = static_cast<int>(properties->barNumberInterval);
    }
    args.barNumberText = properties->customBarNumbers;
  }
  return args;
}

// The settings the confirmed record gives, each number held to its range.
DisplayIni DisplayIniOf(DisplayIni ini, const dlg::DisplayPreferencesArgs& args) {
  for (const DisplayNumber& number : kDisplayNumbers) {
    const DisplaySettingRange& range = DisplaySettingRangeOf(number.setting);
    ini.*number.setting = std::clamp(args.*number.field, range.lowest, range.highest);
  }
  for (const DisplaySwitch& each : kDisplaySwitches) {
    ini.*each.setting = args.*each.field ? 1 : 0;
  }
  ini.useOldFonts = args.useOldFonts;
  ini.showTabBodies = args.showTabBodies;
  // The switch outranks the mode: with it off, the number and the mode are ignored. A single
  // number is held to the MIDI range, so 200 becomes 127.
  if (!args.midiEvents) {
    ini.midiEvents = kNoMidiEvents;
  } else if (args.midiEventMode == kSingleMidiEventMode) {
    ini.midiEvents = std::clamp(args.midiEventNumber, 0, kLastMidiEvent);
  } else {
    ini.midiEvents = kAllMidiEvents;
  }
  return ini;
}

// Expects settings that are already clamped, as DisplayIniOf returns them, and writes them as they
// are. The keys come from the range table where there is an entry, so reading and writing share
// one spelling.
void WriteDisplaySettings(IConfig& config, const DisplayIni& ini) {
  for (const DisplayNumber& number : kDisplayNumbers) {
    config.SetInt(DisplaySettingRangeOf(number.setting).key, ini.*number.setting);
  }
  config.SetInt(DisplaySettingRangeOf(&DisplayIni::midiEvents).key, ini.midiEvents);
  for (const DisplaySwitch& each : kDisplaySwitches) {
    config.SetInt(DisplaySettingRangeOf(each.setting).key, ini.*each.setting);
  }
  config.SetBool("Display.UseOldFonts", ini.useOldFonts);
  config.SetTriState("Display.ShowTabBodies", ini.showTabBodies);
}

// Works on the copy of the properties that CMDisplayPreferences makes, not on the song, so that
// the result can be compared before anything changes. Negative start numbers become 0 before the
// unsigned cast.
void StoreBarNumbering(SongProperties& properties, const dlg::DisplayPreferencesArgs& args) {
  properties.startBarNumber = static_cast<std::uint32_t>(std::max(0, args.startBarNumber));
  properties.numberFromBar = static_cast<std::uint32_t>(std::max(0, args.numberFromBar));
  // A negative mode means no choice was made, and the song keeps its numbering type; the verse
  // mode below follows the same rule.
  if (args.barNumberMode >= 0) {
    properties.barNumberType = args.barNumberMode;
  }
  if (args.verseNumberMode >= 0) {
    properties.verseNumberType = args.verseNumberMode;
  }
  // The interval is shown (and so kept) only for every n-th bar, like the
  // custom text only for the custom numbering.
  if (args.barNumberMode == kEveryNthBarMode) {
    // Held to 2 to 999: an interval of 1 becomes 2 and 5000 becomes 999.
    properties.barNumberInterval =
        static_cast<std::uint32_t>(std::clamp(args.barNumberInterval, kDefaultBarInterval, kMaxBarInterval));
  }
  if (args.barNumberMode == kCustomBarNumberMode) {
    properties.customBarNumbers = args.barNumberText;
  }
}

// The fields of the dialog's numbering part, leaving the song's other
// properties as they are.
void CopyNumbering(const SongProperties& from, SongProperties& to) {
  // Has to cover each field StoreBarNumbering can change. One missing here would count as a
  // difference and create an undo step, yet never reach the song.
  to.startBarNumber = from.startBarNumber;
  to.numberFromBar = from.numberFromBar;
  to.barNumberType = from.barNumberType;
  to.barNumberInterval = from.barNumberInterval;
  to.customBarNumbers = from.customBarNumbers;
  to.verseNumberType = from.verseNumberType;
}

}  // namespace frame_display_prefs

void QVFrameWindow::RegisterDisplayPrefsCommands() {
  m_registry.Register(cmd::kDisplayPreferences, [this] { CMDisplayPreferences(); });
}

// Works without an open song too; the numbering part is then skipped, and the display settings and
// font are still applied.
void QVFrameWindow::CMDisplayPreferences() {
  using namespace frame_display_prefs;
  const std::shared_ptr<ISong> song = m_context->GetSong();
  SongProperties* properties = song != nullptr ? song->GetSongProperties() : nullptr;
  dlg::DisplayPreferencesArgs args =
      DisplayPrefsArgsOf(m_context->GetDisplayIni(), properties, m_context->GetControlFlags().musicFontName);
  dlg::DisplayPreferencesDlg dialog(&args, *m_context);
  if (dlg::RunModal(m_factory, dialog, this, dlg::DisplayPreferencesDlg::kTemplateId) != 0) {
    return;
  }
  // Starts from the context's settings again and lays the confirmed values over them. The same
  // clamped result goes to the context and to the configuration, so the running program and the
  // next start agree.
  const DisplayIni ini = DisplayIniOf(m_context->GetDisplayIni(), args);
  m_context->SetDisplayIni(ini);
  if (const std::shared_ptr<IConfig> config = m_context->GetConfig()) {
    WriteDisplaySettings(*config, ini);
  }
  if (properties != nullptr) {
    // The numbering is the song's, saved with it: a change is an undo step.
    const SongProperties before = *properties;
    SongProperties after = before;
    StoreBarNumbering(after, args);
    // Without a difference there is no undo step, so changing only a line thickness does not mark
    // the numbering as edited.
    if (after != before) {
      IQVCoreContext* context = m_context;
      const std::weak_ptr<ISong> edited = song;
      // Runs for both doing and undoing, possibly long after this command has returned. It
      // therefore captures the context and a weak song pointer, looks the properties up afresh and
      // does nothing if the song is gone.
      const auto put = [context, edited](const SongProperties& numbering) {
        const std::shared_ptr<ISong> current = edited.lock();
        SongProperties* held = current != nullptr ? current->GetSongProperties() : nullptr;
        if (held == nullptr) {
          return;
        }
        CopyNumbering(numbering, *held);
        // The command's own page reset below does not run again on a later undo or redo, so the
        // layout is reset here as well.
        if (PageDetails* pages = context->GetPageDetails()) {
          pages->ResetPagesAfter(0);
        }
      };
      ChangeDocument(kBarNumberingUndoName, [put, after] { put(after); }, [put, before] { put(before); });
    }
  }
  const std::string font = dlg::SelectedItemText(args.musicFonts);
  // The font is set only when an item is selected and its name differs from the one in use.
  if (!font.empty() && font != m_context->GetControlFlags().musicFontName) {
    m_context->SetMusicFontName(font);
  }
  // Bar spaces, numbering and the music font move notes into other systems
  // and pages: every page is laid out again.
  if (PageDetails* pages = m_context->GetPageDetails()) {
    pages->ResetPagesAfter(0);
  }
  Refresh();
}

}  // namespace qv
