/*
 * Gives the object editors their common conversions, list choices, refusals and dialog call.
 * Refusal functions return an empty string for acceptance and otherwise the text for the user. The
 * PositionRefusal overloads build on each other: the first tests whether the text parses, the
 * second whether it stays within its bar, the third whether a relative move stays within the song.
 * TickOfPositionText parses without catching anything, so a text should pass a refusal test before
 * it gets there.
 */
#include "qvcore/editors/object_editor_support.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <sstream>

#include <fmt/format.h>

#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/object_timing.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/istave.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/song/itrack.h"
#include "qvcleancore/values/bar_beat_tick.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/page/pagewindow.h"

namespace qv::dlg {

namespace {
constexpr const char* kInvalidPositionText = "Invalid beat value";
}  // namespace

// Callers both multiply and divide by the factor, so a zero or non-finite one is replaced by 1.
double ActiveUnitFactor(const IQVCoreContext* context) {
  const double factor = context != nullptr ? context->GetActiveUnitsToQvUnits() : 1.0;
  return std::isfinite(factor) && factor != 0.0 ? factor : 1.0;
}

std::string UnitsText(double internal, const IQVCoreContext* context) {
  // Two decimals lose precision: 7 internal units at a factor of 3 show as "2.33", which would
  // read back as 6.99. InternalUnitsOf avoids this for untouched texts.
  return fmt::format("{:.{}f}", internal / ActiveUnitFactor(context), 2);
}

std::optional<double> InternalUnitsOf(const std::string& text, const std::string& shown, double exact,
                                      const IQVCoreContext* context) {
  // Text equal to the shown one returns the exact value without being parsed.
  if (text == shown) {
    return exact;
  }
  std::istringstream in(text);
  double value = 0.0;
  // Reads a leading number and ignores what follows it. A text without a leading number yields
  // nothing.
  if (!(in >> value) || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value * ActiveUnitFactor(context);
}

int TruncatedToInt(double value) {
  constexpr double kMost = 2147483647.0;
  // Clamped before the cast, as a double beyond the range of int cannot be converted. 3000000000
  // becomes 2147483647, and -2.9 becomes -2, since truncation goes towards zero.
  return static_cast<int>(std::trunc(std::clamp(value, -kMost, kMost)));
}

std::string PositionText(const IQVCoreContext* context, const ISong& song, Tick tick) {
  const DefaultMeter meter = DefaultMeterOf(context);
  return TickToBarPosition(song.GetGlobalsList(), tick, static_cast<int>(song.GetCrotchetDuration()), meter.numerator,
                           meter.denominator, 1)
      .ToString();
}

Tick TickOfPositionText(const IQVCoreContext* context, const ISong& song, const std::string& text, Tick from) {
  // Negative results are raised to 0 while still in 64 bits: moving back 500 from tick 200 gives
  // -300 and then 0. MoveLeavesSong is the way to notice such a move.
  return HoldToTick(std::max<std::int64_t>(PositionTick(song, context, from, BarBeatTick::Parse(text, 1)), 0));
}

std::string PositionRefusal(const std::string& text) {
  try {
    BarBeatTick::Parse(text, 1);
  } catch (const std::exception&) {
    return kInvalidPositionText;
  }
  return {};
}

std::string PositionRefusal(const IQVCoreContext* context, const ISong& song, const std::string& text) {
  if (std::string refusal = PositionRefusal(text); !refusal.empty()) {
    return refusal;
  }
  const BarBeatTick position = BarBeatTick::Parse(text, 1);
  // A text without a colon that ends in t or T is a plain tick count and names no bar to stay
  // within.
  const bool ticksOnly = text.find(':') == std::string::npos && !text.empty() &&
                         (text.back() == 't' || text.back() == 'T');
  // Relative moves and tick counts have no bar limit. The largest int is let through too, because
  // position.bar + 1 below would overflow.
  if (position.relative || ticksOnly || position.bar == std::numeric_limits<int>::max()) {
    return {};
  }
  const DefaultMeter meter = DefaultMeterOf(context);
  const Tick tick = TickOfPositionText(context, song, text, 0);
  const Tick nextBar = GetBarStartTick(song.GetGlobalsList(), position.bar + 1,
                                       static_cast<int>(song.GetCrotchetDuration()), meter.numerator,
                                       meter.denominator);
  // The tick must lie before the next bar's start. Beat 5 in a bar of four beats lands exactly on
  // that start and is refused.
  return tick < nextBar ? std::string() : std::string(kInvalidPositionText);
}

std::string PositionRefusal(const IQVCoreContext* context, const ISong& song, const std::string& text, Tick from) {
  if (std::string refusal = PositionRefusal(context, song, text); !refusal.empty()) {
    return refusal;
  }
  const BarBeatTick position = BarBeatTick::Parse(text, 1);
  // Only relative moves are held to the song's end; an absolute position beyond it passes here.
  return position.relative && MoveLeavesSong(context, song, position, from, song.GetEndTick())
             ? std::string(kInvalidPositionText)
             : std::string();
}

bool MoveLeavesSong(const IQVCoreContext* context, const ISong& song, const BarBeatTick& move, Tick from, Tick end) {
  // Uses the unclamped 64-bit tick, so a move to before 0 is still visible. Both 0 and the end
  // itself are allowed.
  const std::int64_t tick = PositionTick(song, context, from, move);
  return tick < 0 || tick > end;
}

std::string ObjectPositionRefusal(const IQVCoreContext* context, const IMusicObjectBase& object,
                                  const std::string& text) {
  const std::shared_ptr<ISong> song = object.GetSong().lock();
  // An untouched position needs only to parse. The bar and song limits apply to a text the user
  // changed, and need a song to measure against.
  if (song == nullptr || text == PositionText(context, *song, object.GetTick())) {
    return PositionRefusal(text);
  }
  return PositionRefusal(context, *song, text, object.GetTick());
}

ComboItems NamesChoice(std::vector<std::string> names, const std::string& name) {
  ComboItems choice;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The loop does not stop at a match, so with names A, B, A a search for A selects index 2.
    // Without a match the selection keeps its default.
    if (names[i] == name) {
      choice.selected = static_cast<int>(i);
    }
  }
  choice.items = std::move(names);
  return choice;
}

std::vector<std::string> TrackNames(const ISong& song) {
  std::vector<std::string> names;
  for (const auto& track : song.GetTracks()) {
    names.push_back(track->GetTrackName());
  }
  return names;
}

std::vector<std::string> StaveNames(const ISong& song) {
  std::vector<std::string> names;
  for (const auto& stave : song.GetStaves()) {
    names.push_back(stave->GetStaveName());
  }
  return names;
}

ComboItems TrackChoice(const ISong& song, const IMusicObjectBase& object) {
  const std::shared_ptr<ITrack> track = object.GetTrack();
  ComboItems choice = NamesChoice(TrackNames(song), track != nullptr ? track->GetTrackName() : std::string());
  if (track == nullptr) {
    // Without a track the search above ran for an empty name, which a track with no name would
    // match; this clears such a match. StaveChoice does the same.
    choice.selected = -1;
  }
  return choice;
}

ComboItems StaveChoice(const ISong& song, const IMusicObjectBase& object) {
  const std::shared_ptr<IStave> stave = object.GetStave();
  ComboItems choice = NamesChoice(StaveNames(song), stave != nullptr ? stave->GetStaveName() : std::string());
  if (stave == nullptr) {
    choice.selected = -1;
  }
  return choice;
}

std::string LockedTrackChoiceRefusal(const ISong& song, const std::string& trackName, const IMusicObjectBase& object) {
  const std::shared_ptr<ITrack> own = object.GetTrack();
  // The object's own track is accepted even when locked, because choosing it moves nothing.
  if (own != nullptr && own->GetTrackName() == trackName) {
    return {};
  }
  for (const auto& track : song.GetTracks()) {
    if (track->GetTrackName() == trackName && !track->IsEditable()) {
      return fmt::format("The track \"{}\" is locked: unlock it to move objects onto it.", trackName);
    }
  }
  return {};
}

void RefreshWholePage(IQVCoreContext* context) {
  if (context == nullptr) {
    return;
  }
  // The two steps are independent: a context with a display list but no window still gets its
  // relayout mark.
  if (DisplayList* list = context->GetDisplayList()) {
    list->SetRelayout(true);
  }
  if (PageWindow* page = context->GetPageWindow(); page != nullptr && page->GetPeer() != nullptr) {
    page->GetPeer()->Invalidate({});
  }
}

bool RunEditorDialog(IQVCoreContext* context, IWindowFactory* factory, IDialog& dialog, int templateId) {
  IWindow* owner = context != nullptr ? context->GetFrameWindow() : nullptr;
  return RunModal(factory, dialog, owner, templateId) == 0;
}

std::string EditorResourceText(int id, const char* fallback) {
  std::string text = ResourceInterface().GetString(id);
  // The fallback covers a resource lookup that yields no text, so the action still has a name.
  return text.empty() ? std::string(fallback) : text;
}

}  // namespace qv::dlg
