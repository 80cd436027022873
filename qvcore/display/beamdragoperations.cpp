#include "qvcore/display/beamdragoperations.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/log.h"
#include "common/saturate.h"
#include "common/text_forms.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/display/beamgeometry.h"
#include "qvcore/display/notegeometry.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/ruler.h"

namespace qv {
namespace beamdrag_detail {

// The setters clamp to 0..127; the sum is held at the int range first.
NotePitch MovedPitch(NotePitch pitch, std::int64_t delta) {
  return static_cast<NotePitch>(SaturateToInt(pitch + delta));
}

// The pitch shown where the note's head stands, on the scale of the
// stave's first clef, the scale GetPitchFromYPosOnStave reads y values on.
Expected<NotePitch> DisplayPitchOnStave(const Ruler& ruler, const std::shared_ptr<const Stave>& stave, Tick tick,
                                        NotePitch pitch) {
  const Expected<int> offset = ruler.GetYOffsetFromPitchOnStave(stave, pitch, tick);
  if (!offset) return Fail(offset.error());
  return ruler.GetPitchFromYPosOnStave(stave, ruler.GetTop() + *offset);
}

void LogBeamDragError(const Error& error) { QV_LOG_ERROR("{}", ErrorText(error)); }

// Each push moves an end one step within 0..127, so a note is done after
// at most that many pushes of both ends; the bound only guards the loop.
constexpr int kMostPushesPerNote = 2 * 128 + 2;

}  // namespace beamdrag_detail

using namespace beamdrag_detail;

void BeamDragOperations::CommitBeamDrag(IQVCoreContext& context, const std::shared_ptr<Beam>& beam,
                                        graphics::OutputDeviceType device, int steps, DisplayObjectType hitPart) {
  if (!beam || context.GetPlayerStatus() == PlayerStatus::Playing || beam->IsZeroLength()) return;
  const std::shared_ptr<ITieable> first = beam->GetFirstNote();
  int extension = context.GetDisplayIni().minBeamExtension;
  if (first && first->GetGraceType() == 1) extension /= 2;

  const std::int64_t delta = -std::int64_t{steps};
  if (hitPart != DisplayObjectType::BeamRight) beam->SetLeftPitch(MovedPitch(beam->GetLeftPitch(), delta));
  if (hitPart != DisplayObjectType::BeamLeft) beam->SetRightPitch(MovedPitch(beam->GetRightPitch(), delta));

  const Layout* layout = context.GetLayout();
  if (layout == nullptr || !first) return;
  std::vector<std::shared_ptr<ITieable>> notes;
  for (const std::weak_ptr<ITieable>& entry : beam->GetNotes()) {
    if (std::shared_ptr<ITieable> note = entry.lock()) notes.push_back(std::move(note));
  }
  // A beam in one system is measured in the ruler of its first note; a
  // beam drawn in pieces in each note's own system.
  const bool whole = IsSameRuler(context, first->GetTick(), notes.back()->GetTick());
  const std::shared_ptr<Ruler> firstRuler = layout->GetRulerHoldingTick(first->GetTick());
  if (whole && !firstRuler) return;

  const bool up = beam->GetOrientation() == Beam::kOrientationUp;
  const int away = up ? 1 : -1;
  for (const std::shared_ptr<ITieable>& note : notes) {
    const std::shared_ptr<Ruler> ruler = whole ? firstRuler : layout->GetRulerHoldingTick(note->GetTick());
    if (!ruler) continue;
    const std::shared_ptr<const Stave> stave = std::dynamic_pointer_cast<const Stave>(note->GetStave());
    for (int push = 0; push < kMostPushesPerNote; ++push) {
      const Expected<NotePitch> notePitch = DisplayPitchOnStave(*ruler, stave, note->GetTick(), note->GetPitch());
      if (!notePitch) {
        LogBeamDragError(notePitch.error());
        break;
      }
      const Expected<int> beamY = BeamGeometry::GetBeamYAtTick(context, *beam, device, note->GetTick());
      if (!beamY) {
        LogBeamDragError(beamY.error());
        break;
      }
      const Expected<NotePitch> beamPitch = ruler->GetPitchFromYPosOnStave(stave, *beamY);
      if (!beamPitch) {
        LogBeamDragError(beamPitch.error());
        break;
      }
      const int distance = up ? *beamPitch - *notePitch : *notePitch - *beamPitch;
      if (distance >= extension) break;
      bool moved = false;
      switch (BeamGeometry::GetBeamZoneAtTick(context, *beam, device, note->GetTick())) {
        case 0: moved = beam->SetLeftPitch(beam->GetLeftPitch() + away); break;
        case 2: moved = beam->SetRightPitch(beam->GetRightPitch() + away); break;
        default: {
          const bool left = beam->SetLeftPitch(beam->GetLeftPitch() + away);
          const bool right = beam->SetRightPitch(beam->GetRightPitch() + away);
          moved = left || right;
          break;
        }
      }
      if (!moved) break;
    }
  }
  beam->NotifyLinkedObjects();
  beam->NotifyChanged();
}

}  // namespace qv
