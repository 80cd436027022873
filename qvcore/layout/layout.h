#pragma once

// The layout: the rulers of the page laid out (one per system, in start-tick
// order) and a current ruler, through which the editor turns a tick, a stave
// and a pitch into a page point and back, and snaps a page point to the
// score. The context owns one; it is used on the user-interface thread only.
//
// Vertical model, with gap the context's line gap and rulerTop the top of
// the ruler a stave is shown in: the stave's band starts at rulerTop +
// screenOffset and is (spaceAbove + 4 + spaceBelow) gaps high; its middle
// line (midY) lies (spaceAbove + 2) gaps below the band's start. Places on a
// stave count half gaps, higher values higher up: a display pitch counts from
// the middle line (35), a note pitch from middle C (35) with the clef's
// middle-C offset, a default-clef pitch as a note pitch under the default
// clef.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/error.h"
#include "common/geom.h"
#include "qvcore/display/displayable.h"
#include "qvcleancore/context/context_views.h"
#include "qvcleancore/graphics/output_device_type.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcore/layout/ruler.h"
#include "qvcore/layout/scorepos.h"

namespace qv {

class Clef;
class INotifier;
class IQVCoreContext;
class ISong;
class IStave;
class KeySig;
class RulerLookups;
class Stave;

// The size in page units that a stave title takes on the page.
using TitleMeasurer = std::function<geom::Size<int>(const std::string& title)>;

struct StavePitch {
  std::weak_ptr<Stave> stave;
  int pitch = 0;
};

class Layout {
 public:
  // The context makes the display objects of the staves, so it is not
  // const; everything else only reads it.
  Layout(IQVCoreContext* context, INotifier* notifier);
  ~Layout();
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;

  // Inserts behind every ruler with a start tick not greater than its own and
  // makes it current.
  void AddRuler(const std::shared_ptr<Ruler>& ruler);
  // No current ruler (published when there was one), no rulers.
  void ClearRulers();
  // Publishes "Current.Ruler" when the ruler differs from the current one.
  void SetCurrentRuler(const std::shared_ptr<Ruler>& ruler);
  // Moves the current ruler to the one holding the tick, when the tick lies
  // outside the current ruler and a ruler holds it.
  void SetCurrentRulerForTick(Tick tick);
  std::shared_ptr<Ruler> GetCurrentRuler() const { return m_currentRuler; }
  // The rulers and the current ruler, kept aside while pages that are not
  // shown are laid out only to learn their ticks, and put back after (the
  // current ruler published again when it differs).
  struct RulerState {
    std::vector<std::shared_ptr<Ruler>> rulers;
    int count = 0;
    std::shared_ptr<Ruler> current;
  };
  RulerState GetRulerState() const { return {m_rulers, m_rulerCount, m_currentRuler}; }
  void RestoreRulerState(RulerState state);
  bool HasRulers() const { return m_rulerCount != 0; }
  const std::vector<std::shared_ptr<Ruler>>& GetRulers() const { return m_rulers; }
  // -1 when the layout has no rulers (or no current ruler).
  int GetCurrentRulerTop() const;
  Tick GetCurrentRulerStartTick() const;
  Tick GetCurrentRulerEndTick() const;
  // The first ruler with start <= tick < end; the last ruler for its own end
  // tick; else empty.
  std::shared_ptr<Ruler> GetRulerOfTick(Tick tick) const;
  // The ruler with start <= tick < end, else empty: where a note, its beam
  // and its ties stand. A note at the tick the last ruler ends at begins
  // the next page; drawn in that ruler, it would stand past its closing bar
  // line.
  std::shared_ptr<Ruler> GetRulerHoldingTick(Tick tick) const;
  int GetRulerTopOfTick(Tick tick) const;
  std::shared_ptr<Ruler> GetRulerAtY(int y) const;
  Tick GetTickOfX(const std::shared_ptr<Ruler>& ruler, int x, Snap snap) const;

  // The x of the tick in the current ruler when it holds the tick, else in
  // the ruler of the tick; "expected ruler, but got nullptr" when none.
  Expected<int> GetXOfTick(Tick tick, RuleMarkType type, Snap snap) const;
  // The page point of a pitch at a tick on a stave: a note pitch with the
  // clef at the tick when useClefAtTick, else a default-clef pitch; pitch -1
  // gives the middle line. Errors name the operation ("cannot get ruler in
  // CalcPosition").
  Expected<geom::Point<int>> CalcPosition(graphics::OutputDeviceType device, Tick tick, NotePitch pitch,
                                          const std::shared_ptr<const Stave>& stave, RuleMarkType markType,
                                          bool useClefAtTick) const;
  // Snaps a page point to the score: the stave under it, the x of the
  // nearest mark of the snap types (or clamped into the ruler), the tick
  // there and the display pitch nearest the y. Without rulers or a stave:
  // an invalid position and the point unchanged.
  std::pair<ScorePos, geom::Point<int>> GetAdjustedPosition(graphics::OutputDeviceType device, int gap, Snap snap,
                                                           const std::vector<RuleMarkType>& snapTypes,
                                                           const std::shared_ptr<Stave>& hint,
                                                           geom::Point<int> point) const;
  int GetYFromPitch(const StavePitch& stavePitch, int clef, Tick tick) const;
  int GetYFromDefaultClefPitch(const StavePitch& stavePitch) const;
  int GetYFromDisplayPitch(const std::shared_ptr<Ruler>& ruler, const StavePitch& stavePitch) const;
  StavePitch GetPitchAtY(const std::shared_ptr<Stave>& hint, int clef, int y, Tick tick) const;
  StavePitch GetDefaultClefPitchAtY(const std::shared_ptr<Stave>& hint, int y) const;
  StavePitch GetDisplayPitchAtY(graphics::OutputDeviceType device, const std::shared_ptr<Stave>& hint, int y) const;

  std::pair<std::shared_ptr<Stave>, std::shared_ptr<Ruler>> GetStaveAndRulerAtY(graphics::OutputDeviceType device,
                                                                                const std::shared_ptr<Stave>& hint,
                                                                                int y) const;
  std::shared_ptr<Stave> GetStaveAtY(const std::shared_ptr<Stave>& hint, int y) const;
  std::shared_ptr<Stave> GetNearestStave(int y) const;
  // The nearest later (earlier) stave of the song that lies in the current
  // ruler's stave range and is shown on the device. A gone end stave of the
  // current ruler counts as number 0 in both directions.
  std::shared_ptr<Stave> GetNextStaveInRuler(graphics::OutputDeviceType device,
                                             const std::shared_ptr<const Stave>& stave) const;
  std::shared_ptr<Stave> GetPreviousStaveInRuler(graphics::OutputDeviceType device,
                                                 const std::shared_ptr<const Stave>& stave) const;
  bool HasPreviousStaveInRuler(graphics::OutputDeviceType device, const std::shared_ptr<const Stave>& stave) const {
    return GetPreviousStaveInRuler(device, stave) != nullptr;
  }
  // The distance between the stave's top line and the previous stave's; 0
  // without a previous stave.
  int GetGapToPreviousStave(graphics::OutputDeviceType device, const std::shared_ptr<const Stave>& stave) const;

  // The display objects that belong to the staves of every ruler, in ruler
  // order (ComputeStavesInRuler), each ruler's followed by those of the
  // clefs and key signatures that lie in it. The measurer must be set.
  std::vector<DisplayablePtr> ComputeStaves(graphics::OutputDeviceType device, const TitleMeasurer& measureTitle);
  // For each stave of the ruler shown on the device: its brace, lines,
  // carried clef and key signature, title, then each bar line followed by
  // its bar number. Sets the screen offset of every stave laid out. Empty
  // when a stave has no clef at the ruler's start (the error is logged).
  std::vector<DisplayablePtr> ComputeStavesInRuler(graphics::OutputDeviceType device,
                                                   const std::shared_ptr<Ruler>& ruler, bool isFirstRuler,
                                                   const TitleMeasurer& measureTitle);

  // The song's lookups for the device and its one shown stave (null for
  // several), collected again only when the song changed since the kept
  // ones were (RulerLookups::Serves). Holders keep them alive; they answer
  // for the song as it was when they were handed out.
  std::shared_ptr<const RulerLookups> GetLookups(const ISong& song, graphics::OutputDeviceType device,
                                                 const IStave* onlyStave);
  // Lookups for the answers that depend on neither device nor stave: the
  // kept ones whatever they were collected for, or new ones for the screen.
  std::shared_ptr<const RulerLookups> GetSongLookups(const ISong& song);

 private:
  int LineGap() const;
  std::pair<int, int> CurrentStaveRange() const;
  int MidY(int rulerTop, const Stave& stave) const;
  // The pitch at y on the stave GetStaveAtY finds, with its middle-C offset.
  StavePitch PitchAtY(const std::shared_ptr<Stave>& hint, int y,
                      const std::function<int(const Stave&)>& clefOffsetOf) const;

  IQVCoreContext* m_context;
  INotifier* m_notifier;
  std::vector<std::shared_ptr<Ruler>> m_rulers;
  int m_rulerCount = 0;
  std::shared_ptr<Ruler> m_currentRuler;
  std::shared_ptr<const RulerLookups> m_lookups;
};

// The clef and key signature in force on a stave, and the bar of a tick, as
// bl::KeySigUtils::ClefForTick, KeySigForTick and GetBarAtTick answer: through
// the layout's lookups (the context's, for the bar), or by walking the
// song's lists when there is no layout.
Expected<std::shared_ptr<Clef>> ClefInForce(Layout* layout, const ISong& song, Tick tick, const Stave& stave);
std::shared_ptr<KeySig> KeySigInForce(Layout* layout, const ISong& song, Tick tick, const Stave& stave);
int BarOfTick(const IQVCoreContext* context, const ISong& song, Tick tick);

}  // namespace qv
