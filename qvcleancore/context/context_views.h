#pragma once

// Four views of the one application context beside the main interface: the
// display colours and head width, the editing modes (snap, divisions,
// triplets), the song's file and title texts, and the editor's state
// (selection records, current symbol and guitar tab). Each derives virtually
// from IQVContext, so the context holds one IQVContext part that all of them
// share; IQVCoreContext joins the four.
//
// The setters that other subsystems watch store the value, write its
// settings key (where it has one) and then publish a property, and do all
// three only when the value changes: a subscriber that reads the context
// back sees the new value.

#include <cstdint>
#include <filesystem>
#include <string>

#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/dialogdata/add_stave_args.h"
#include "qvcleancore/dialogdata/edit_selected_args.h"
#include "qvcleancore/dialogdata/select_args.h"

namespace qv {

class GuitarTabDefinition;
class Layout;
class SymbolDefinition;

// Snapping of positions to the ruler's divisions.
enum class Snap : std::int32_t { Off = 0, On = 1 };

// A Windows colour reference: red in the low byte, then green, then blue;
// the top byte is 0. The context's display colours are of this kind, not
// Colour (0xAARRGGBB).
using ColourRef = std::uint32_t;

class IDisplayContext : public virtual IQVContext {
 public:
  // The width of a note head in page units.
  virtual int GetHeadWidth() const = 0;
  virtual void SetHeadWidth(int width) = 0;
  // The context's one layout (the rulers of the page laid out); null only
  // in a test context that was given none.
  virtual Layout* GetLayout() const = 0;
  virtual ColourRef GetMarginColour() const = 0;
  virtual ColourRef GetPageColour() const = 0;
  virtual ColourRef GetHandleColour() const = 0;
  virtual ColourRef GetHighlightColour() const = 0;
  virtual ColourRef GetRulerDivisionColour() const = 0;
  virtual ColourRef GetRulerTripletColour() const = 0;
  virtual ColourRef GetRulerBarColour() const = 0;
  virtual ColourRef GetRulerMarkerColour() const = 0;
};

class ISettingsContext : public virtual IQVContext {
 public:
  // Writes Modes.Snap and publishes "Context.Snap" ("true" for On).
  virtual void SetSnap(Snap snap) = 0;
  // Writes Preferences.DivisionsMatchNote; publishes "Context.DivisionsMatchNote".
  virtual void SetDivisionsMatchNote(bool value) = 0;
  // Publish "Context.AdjustNoteLengths", "Context.PlayNoteWhenDragging" and
  // "Context.UseTriplets"; no settings key.
  virtual void SetAdjustNoteLengths(bool value) = 0;
  virtual void SetPlayNoteWhenDragging(bool value) = 0;
  virtual void SetUseTriplets(bool value) = 0;
  // Writes Preferences.DivisionFactor and publishes "Context.DivisionFactor"
  // with six decimals, when the new value compares less or greater than the
  // held one (a NaN on either side changes nothing).
  virtual void SetDivisionFactor(double factor) = 0;
  // Store only.
  virtual void SetBulkMoving(bool value) = 0;
  virtual void SetDisableWarning(bool value) = 0;
  virtual void SetAbortPrint(bool value) = 0;
  virtual void SetRedrawing(bool value) = 0;
  virtual Snap GetSnap() const = 0;
};

class ISongMetadataContext : public virtual IQVContext {
 public:
  // An empty path means the song has no file yet.
  virtual void SetSongFileName(const std::filesystem::path& path) = 0;
  // The file name of the song's file with its extension, no folder.
  virtual std::filesystem::path GetSongFilePath() const = 0;
  // The application title, " - ", then the song's file shortened to at most
  // 25 characters.
  virtual std::string GetTitleBarText() const = 0;
  // Keeps the name followed by " - " and the build's label.
  virtual void SetApplicationTitle(const std::string& name) = 0;
  virtual std::string GetApplicationTitle() const = 0;
};

class IEditorStateContext : public virtual IQVContext {
 public:
  // Returns the previous mode.
  virtual EditMode SetEditMode(EditMode mode) = 0;
  // Set to 0 before playing and recording; step recording passes it on.
  virtual int GetEditorValue() const = 0;
  virtual void SetEditorValue(int value) = 0;
  virtual dlg::SelectArgs GetSelectArgs() const = 0;
  virtual void SetSelectArgs(const dlg::SelectArgs& args) = 0;
  virtual const dlg::EditSelectedArgs& GetEditSelectedArgs() const = 0;
  virtual void SetEditSelectedArgs(const dlg::EditSelectedArgs& args) = 0;
  // The definitions chosen for new guitar tabs and symbols; not owned (they
  // belong to the context's lists), null for none.
  virtual const GuitarTabDefinition* GetCurrentGuitarTab() const = 0;
  virtual void SetCurrentGuitarTab(const GuitarTabDefinition* tab) = 0;
  virtual const SymbolDefinition* GetCurrentSymbol() const = 0;
  virtual void SetCurrentSymbol(const SymbolDefinition* symbol) = 0;
  virtual void SetAddStaveArgs(const data::AddStaveArgs& args) = 0;
};

}  // namespace qv
