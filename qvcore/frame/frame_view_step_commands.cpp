// The tool bar's steps of the ruler divisions and of the space between notes,
// and hiding or showing the selected objects.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/window/icommand_enabler.h"
#include "qvcore/dlg/layoutdlg.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/frame/qvframewindow.h"
#include "qvcore/layout/pagedetails.h"

namespace qv {

namespace frame_objects {
std::string LockedTrackMessage(const ITrack& track);
}  // namespace frame_objects

namespace frame_view_steps {

constexpr int kWidthStep = 10;
constexpr const char* kHideUndoName = "Hide Selected";
constexpr const char* kShowUndoName = "Show Selected";

// The next division factor offered beyond the current one in that direction;
// none at the end of the range. A factor between two offered ones steps to
// the nearer offered one in that direction.
std::optional<double> NextDivisionFactor(double current, bool larger) {
  std::optional<double> next;
  for (const double factor : dlg::kDivisionFactors) {
    if (larger && factor > current && !next) {
      next = factor;
    }
    if (!larger && factor < current) {
      next = factor;
    }
  }
  return next;
}

// The width factor one step on, held to the offered range; none when it
// stands at the limit already.
std::optional<int> NextWidthFactor(int current, bool wider) {
  const int next =
      wider ? std::min(current + kWidthStep, dlg::kWidestWidth) : std::max(current - kWidthStep, dlg::kNarrowestWidth);
  if (wider ? next <= current : next >= current) {
    return std::nullopt;
  }
  return next;
}

}  // namespace frame_view_steps

void QVFrameWindow::RegisterViewStepCommands() {
  using namespace frame_view_steps;
  const auto divisionStep = [this](bool larger) {
    return [this, larger] {
      if (const std::optional<double> next = NextDivisionFactor(m_context->GetDivisionFactor(), larger)) {
        // The ruler and the marker's steps follow the published factor.
        m_context->SetDivisionFactor(*next);
      }
    };
  };
  const auto canStepDivision = [this](bool larger) {
    return [this, larger](ICommandEnabler& item) {
      item.Enable(NextDivisionFactor(m_context->GetDivisionFactor(), larger).has_value());
    };
  };
  const auto widthStep = [this](bool wider) {
    return [this, wider] {
      const std::optional<int> next = NextWidthFactor(m_context->GetWidthFactor(), wider);
      if (!next) {
        return;
      }
      m_context->SetWidthFactor(*next);
      // Other spacing breaks the music into other systems and pages.
      if (PageDetails* pages = m_context->GetPageDetails()) {
        pages->ResetPagesAfter(0);
      }
      Refresh();
    };
  };
  const auto canStepWidth = [this](bool wider) {
    return [this, wider](ICommandEnabler& item) {
      item.Enable(NextWidthFactor(m_context->GetWidthFactor(), wider).has_value());
    };
  };
  const auto hasSelection = [this](ICommandEnabler& item) {
    const std::shared_ptr<ISong> song = m_context->GetSong();
    const ISelectList* selection = song != nullptr ? song->GetSelectList() : nullptr;
    item.Enable(selection != nullptr && !selection->empty());
  };
  m_registry.Register(cmd::kLargerRulerDivisions, divisionStep(true), canStepDivision(true));
  m_registry.Register(cmd::kSmallerRulerDivisions, divisionStep(false), canStepDivision(false));
  m_registry.Register(cmd::kLessSpaceBetweenNotes, widthStep(false), canStepWidth(false));
  m_registry.Register(cmd::kMoreSpaceBetweenNotes, widthStep(true), canStepWidth(true));
  m_registry.Register(
      cmd::kHideSelected, [this] { SetSelectionHidden(true); }, hasSelection);
  m_registry.Register(
      cmd::kShowSelected, [this] { SetSelectionHidden(false); }, hasSelection);
}

void QVFrameWindow::SetSelectionHidden(bool hidden) {
  using namespace frame_view_steps;
  const std::shared_ptr<ISong> song = m_context->GetSong();
  if (song == nullptr || !IsPlayerStopped()) {
    return;
  }
  const ISelectList* selection = song->GetSelectList();
  if (selection == nullptr || selection->empty()) {
    return;
  }
  std::vector<MusicObjectBase*> changing;
  std::shared_ptr<ITrack> locked;
  for (const ISelectList::Entry& entry : selection->GetObjects()) {
    const auto* music = dynamic_cast<const MusicObjectBase*>(entry.get());
    if (music == nullptr) {
      continue;
    }
    // Hiding skips the object's own lock check: a locked track is left
    // alone here.
    if (std::shared_ptr<ITrack> track = music->GetTrack(); track != nullptr && !track->IsEditable()) {
      locked = track;
      continue;
    }
    if (music->IsHidden() != hidden) {
      changing.push_back(const_cast<MusicObjectBase*>(music));
    }
  }
  if (changing.empty()) {
    if (locked != nullptr) {
      Ask(frame_objects::LockedTrackMessage(*locked), message_box::kButtonsOk, message_box::kIconWarning);
    }
    return;
  }
  song->StartNewOperation(hidden ? kHideUndoName : kShowUndoName, 1);
  for (MusicObjectBase* music : changing) {
    music->SetHidden(hidden);
  }
  SetRelayout();
  RepaintPage();
}

}  // namespace qv
