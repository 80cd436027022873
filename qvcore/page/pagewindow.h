#pragma once

// The page window: the pane in which the current page of the song is shown
// and edited. It paints the page (surround, margins, paper, the display
// objects, the tool overlays, the play tracker and the insertion marker),
// owns the zoom factor and the mapping from page units to device pixels, and
// hands the mouse and the editing keys to the current tool.
//
// Page units are 1/50 mm; the page it maps is 10500 by 14850 units (A4). The
// zoom factor is device pixels per page unit.
//
// The work window makes it, hands it the context, the notifier and the
// position record (SetContext), registers it with the context and asks the
// window factory for its native window; from then on the peer owns it.
//
// The run gate: while a song run is in flight on another thread (the
// automatic layout), the page window neither paints nor draws at once, so it
// never reads a half-changed song; when the run ends it repaints. Everything
// else runs on the user-interface thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "common/geom.h"
#include "qvcleancore/fonts/font_description.h"
#include "qvcleancore/graphics/world_mapping.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/window/ipagesurface.h"
#include "qvcleancore/window/ipagewindow.h"
#include "qvcleancore/window/iwindow.h"
#include "qvcore/layout/scorepos.h"
#include "qvcore/tools/imusictool.h"

namespace qv {

class IDisplayable;
class IEditControl;
class INotifier;
class IPersistable;
class IQVCoreContext;
class ISong;
class IScroller;
class Stave;
class Track;
struct PositionState;

namespace graphics {
class IRenderer;
enum class OutputDeviceType : std::int32_t;
}  // namespace graphics

// The zoom a page window starts at, from the text the settings remember
// ("PageWidth", "FullPage" or a zoom factor): a factor is taken only when it
// shows the page between the smallest and largest zoom the display settings
// allow, in percent of its real size on a 96 dpi screen; anything else
// starts at page width.
struct StartZoom {
  enum class Kind { PageWidth, FullPage, Factor };
  Kind kind = Kind::PageWidth;
  double factor = 0.0;
  friend bool operator==(const StartZoom&, const StartZoom&) = default;
};
StartZoom ParseStartZoom(const std::string& text, int minimumPercent, int maximumPercent);
// The settings key that remembers the page window's last zoom.
inline constexpr const char* kPageZoomKey = "Display.PageZoom";

// The text box font: face, bold, italic, and size, line height and ascent in
// page units. An all-zero font is "not valid".
struct EditFontInfo {
  std::string face;
  bool bold = false;
  bool italic = false;
  int size = 0;
  int lineHeight = 0;
  int ascent = 0;

  friend bool operator==(const EditFontInfo&, const EditFontInfo&) = default;
};

// Where the in-place text box goes for a marker point; not visible when the
// client area is empty or the marker lies outside it.
struct EditRect {
  geom::Rect<int> rect;
  bool visible = false;
};

// What the run gate does, from the value of QV_NO_RUN_GATE (null: unset):
// on unless the value is set, not empty and does not start with '0'. The
// text is the line the page window logs once.
struct RunGateSetting {
  bool gateOn = true;
  std::string logLine;
};
RunGateSetting ReadRunGateSetting(const char* environmentValue);

// The text box rectangle for a marker point (page units) at a zoom, paper
// origin and scroll position, in a client rectangle (device pixels), with
// the text box font and the alignment (0 left, 1 centred, 2 right).
EditRect ComputeEditRect(const geom::Point<int>& markerPoint, double zoom, const geom::Point<int>& paperOrigin,
                         const geom::Point<int>& scroll, const geom::Rect<int>& client, const EditFontInfo& font,
                         int alignment);

// The text without its last UTF-8 character (empty stays empty).
std::string RemoveLastUtf8Character(const std::string& text);

class PageWindow final : public IWindow, public IPageWindow, public IPageSurface {
 public:
  static constexpr int kPageWidth = 10500;
  static constexpr int kPageHeight = 14850;
  static constexpr int kEditControlId = 4009;
  static constexpr int kEditWidth = 180;
  // Posted to itself, from any thread, when a song run ends: repaint.
  static constexpr unsigned kRunEndedMessage = 1095;

  PageWindow();
  ~PageWindow() override;
  PageWindow(const PageWindow&) = delete;
  PageWindow& operator=(const PageWindow&) = delete;

  // Before the native window is made; none is owned.
  void SetContext(IQVCoreContext* context, INotifier* notifier, PositionState* positionState);
  // How the process's GUI resource counts are logged with a scope and a step
  // label (the platform's); without one they are not logged.
  using GuiResourceLogger = std::function<void(std::string_view scope, std::string_view step)>;
  void SetGuiResourceLogger(GuiResourceLogger logger) { m_logGuiResources = std::move(logger); }

  // IWindow
  WindowParams GetWindowParams() const override;
  void Setup() override;
  void OnSize(const Size& clientSize) override;
  bool OnUserMessage(unsigned message, std::uint64_t wParam, std::int64_t lParam) override;
  // Every command goes on to the frame window's registry.
  void OnCommand(int commandId) override;
  void OnEditChange(int controlId) override;
  void MouseDown(const Point& point, MouseModifier modifier) override;
  void MouseUp(const Point& point, MouseModifier modifier) override;
  void MouseMove(const Point& point, MouseModifier modifier) override;
  void MouseDoubleClick(const Point& point, MouseModifier modifier) override;
  void RightMouseDown(const Point& point, MouseModifier modifier) override;
  void RightMouseDoubleClick(const Point& point, MouseModifier modifier) override;
  void MouseWheel(const Point& point, MouseModifier modifier, int amount) override;
  void MouseHWheel(const Point& point, MouseModifier modifier, int amount) override;
  void MouseMagnify(const Point& point, MouseModifier modifier, double delta) override;
  void OnHScroll(ScrollCode code, unsigned thumbPosition) override;
  void OnVScroll(ScrollCode code, unsigned thumbPosition) override;
  void Paint(graphics::IRenderer& renderer, const Rect& updateRect) override;
  // The kept picture is the whole zoomed page (with the surround where the
  // window is larger), the marker, the play tracker and the tool's cursor
  // painted over it; none without a context or client area.
  std::optional<KeptPictureLayout> GetKeptPicture() override;
  bool PaintPicture(graphics::IRenderer& renderer, const Rect& area) override;
  void PaintOver(graphics::IRenderer& renderer, const Rect& updateRect) override;

  // IPageWindow. Both answer plainly (0 by 0, the point unchanged) while a
  // run is in flight.
  geom::Size<int> CalculateOffset(std::int32_t symbol) override;
  geom::Point<int> LogicalToDevice(const geom::Point<int>& pagePoint) override;
  std::vector<geom::Point<int>> LogicalToDeviceMany(const std::vector<geom::Point<int>>& pagePoints) override;

  // IPageSurface
  IWindowPeer* GetSurfacePeer() const override { return GetPeer(); }

  // --- Painting and mapping ---
  // Rebuilds the rulers and the display list of the current page for the
  // renderer's kind of device.
  void DoPage(graphics::IRenderer& renderer);
  // Gives the renderer the world mapping for its kind of device (printer,
  // metafile, screen); for the screen it also updates the scroll ranges. A
  // nested call for the screen returns at once.
  void SetWorld(graphics::IRenderer& renderer) override;
  // The screen mapping at the current zoom and scroll position.
  WorldMapping GetPageMapping() const;
  // The screen mapping at the current zoom with the view scrolled to scroll.
  WorldMapping GetPageMappingAt(const geom::Point<int>& scroll) const;
  // The window origin that centres a zoomed page smaller than the window.
  geom::Point<int> GetPaperOrigin(double zoom) const;
  // The metafile mapping (window extent only; the metafile works out the
  // rest).
  WorldMapping GetMetafileMapping() const;
  // Runs the function with an immediate renderer on the window after
  // SetWorld; nothing while a run is in flight or without a peer.
  void WithRenderer(const std::function<void(graphics::IRenderer&)>& draw);
  // The run gate: true while a run is in flight and the gate is on.
  static bool SongRunInFlight();
  // Raised and lowered around background runs, from any thread. Lowering it
  // repaints the page window.
  static void SetSongRunInFlight(bool inFlight);
  // Stores the bounds of the drawn selection; true when they changed.
  bool SetSelectionBounds(const geom::Rect<int>& bounds, bool valid) override;
  // Publishes the page, drum mode and the cursor's tick, stave name and
  // pitch as a cursor location.
  void PublishCursorLocation();
  // A text as the ruler and display-list builders measure it: the font's
  // height converted to page units, measured, one line gap added to the
  // width; 0 by 0 without a text measurer.
  geom::Size<int> MeasureTextWithFont(const FontDescription& font, const std::string& text) const;

  double GetZoomFactor() const { return m_zoomFactor; }
  bool IsFitFullPage() const { return m_fitFullPage; }
  bool IsFitPageWidth() const { return m_fitPageWidth; }
  const std::vector<ToolOverlayRect>& GetToolOverlays() const { return m_toolOverlays; }

  // --- Scrolling and zooming ---
  void ScrollBy(int dx, int dy);
  // Always true: the view moves a page; the frame's page commands turn the
  // page only on false.
  bool PageUp();
  bool PageDown();
  bool PageLeft();
  bool PageRight();
  // Store the vertical position only; the caller repaints.
  void ScrollHome();
  void ScrollToEnd();
  void UpdateScrollRanges();
  // The scroll position that puts the page point under the device point at
  // the zoom; never negative, never past the end.
  geom::Point<int> ComputeScrollForAnchor(const geom::Point<int>& pagePoint, double anchorX, double anchorY,
                                          double zoom) const;
  // Zooms keeping the page point under the device anchor in place.
  void ZoomAbout(const geom::Point<int>& deviceAnchor, double newZoom, const std::string& reason);
  // Zooms with the page point in the middle of the window.
  void ZoomToFactor(const geom::Point<int>& pageMidpoint, double newZoom, const std::string& reason);
  void ZoomByFactor(double factor);
  void ZoomIn(const geom::Point<int>& pagePoint);
  void ZoomOut();
  void ZoomByRect(const geom::Rect<int>& pageRect);
  void ZoomFullPage();
  void ZoomPageWidth();
  // The fit mode's zoom (whole page or page width) for the client size and
  // the scroll ranges for it, fitted again while the scroll bars that the
  // ranges show or hide change that size.
  void FitZoomToClient();
  // The page at the screen's real size (dots per inch / 1270).
  void ZoomActualSize();
  // Ignored inside SetWorld and without a peer.
  void ApplyZoom(double zoom);
  // The zoom the settings remember, or page width; the view at the top left.
  void ApplyStartZoom();
  // Writes the zoom in force (or its fit mode) for the next start; a zoom
  // chosen by the user ends the start zoom.
  void RememberZoom();
  void DebugScroller(graphics::IRenderer& renderer, IScroller* scroller, const std::string& label);

  // --- Keys, text box, invalidation ---
  void DropObject();
  void OnPreviousKey();
  void OnNextKey();
  void OnCtrlTabKey();
  void OnCtrlShiftTabKey();
  void EndToolEdit();
  void CancelToolEdit();
  bool IsEditOnPage() const;
  void BeginEditText();
  void ContinueEditText();
  void SetEditText(const std::string& text);
  void EndEditText();
  // False when there is no text box shown: the status line takes the key.
  bool OnBackspace();
  void InvalidateLogicalRect(const geom::Rect<int>& pageRect) override;
  void InvalidateRegion(geom::Point<int> offset, geom::Rect<int> pageRect);
  void InvalidateSelection(const IDisplayable& displayObject);
  void InvalidateSelectionBounds() override;
  void RefreshToolOverlay();
  EditFontInfo GetEditFont() const;
  void UpdateEditControl();
  // After the view moved under a pointer that did not: the system now under
  // the pointer becomes the ruler's, as a move of the pointer would make it;
  // with the pointer off the page or between systems, a ruler scrolled out
  // of view gives way to the first system in view.
  void FollowPointer();
  bool IsEditActive() const { return m_editActive; }
  bool IsEditShown() const { return m_editShown; }

  // --- Insertion marker ---
  void DrawMarker(graphics::IRenderer& renderer);
  void HideMarker();
  void InvalidateMarker(const geom::Point<int>& pagePoint);
  void SetMarkerPoint(const geom::Point<int>& pagePoint);
  void MoveMarkerTo(const geom::Point<int>& pagePoint);
  void MoveMarkerTo(graphics::OutputDeviceType device, const geom::Point<int>& pagePoint,
                    const std::shared_ptr<Stave>& stave);
  void SetMarkerPosBP(graphics::IRenderer& renderer, Tick tick, NotePitch pitch, const std::shared_ptr<Stave>& stave,
                      bool recalcXY);
  bool MoveMarkerByDivision(bool forward);
  bool MoveMarkerToNextNote(bool forward, const Track* track);
  bool MoveMarkerToScoreCoord(const ScorePos& pos);
  // Lays the page out at once when a change to the song awaits the next
  // paint's layout, so that what is placed on the page next (the cross)
  // lands where that paint will draw the staves.
  void LayOutPendingChange();
  void OnDownArrow();
  void OnUpArrow();

  // --- Play tracker ---
  void DrawPlayTracker(graphics::IRenderer& renderer);
  // Removes the tracker and forgets its rectangle, so the next show is
  // never skipped.
  void HidePlayTracker();
  // A rectangle in zoomed page coordinates.
  void InvalidateTracker(const geom::Rect<int>& zoomedRect);
  // Moves the tracker to the tick, turning the page and scrolling as needed.
  void SetPlayTrackerPosBP(graphics::IRenderer& renderer, Tick tick, bool recalcXY);
  // The same on the window's immediate renderer.
  void SetPlayTrackerPosBP(Tick tick, bool recalcXY);
  // Shows the tracker unless a scroll or paint is under way or the step on
  // the same line is too small to see.
  void ShowPlayTracker(const geom::Rect<int>& zoomedRect);

 private:
  // The client size; 0 by 0 without a peer.
  geom::Size<int> ClientSize() const;
  IScroller* Scroller() const;
  geom::Point<int> ScrollPosition() const;
  void RepaintAll();
  std::shared_ptr<IMusicTool> CurrentTool() const;
  // Converts a device point and calls the current tool through WithRenderer.
  void CallTool(const Point& devicePoint, MouseModifier modifier,
                bool (IMusicTool::*operation)(graphics::IRenderer&, const Point&, MouseModifier));
  void OnActionForSelection(int action, const IPersistable* object);
  // The pointer's snapped position at the device point becomes the cursor,
  // its system the current ruler; the status line and the ruler hear of a
  // change.
  void TrackPointerAt(graphics::IRenderer& renderer, const Point& point);
  // What the view's every move does: the text box and the ruler follow.
  void ViewMoved();
  void EnsureEditControl();
  // The common part of the text box requests: the box made and active, its
  // font taken, its text set by setText, its place updated. True when the
  // box is now shown.
  bool StartEditRequest(const std::function<void(IEditControl&)>& setText);
  bool PageRequest(bool horizontal, ScrollCode code);
  void FocusEditControl();
  void SetFrameAccelerators(int table);
  enum class VerticalDirection { None, Up, Down };
  enum class HorizontalDirection { None, Left, Right };
  // The page turn both marks use; true when the page changed.
  bool TurnPageForTick(graphics::OutputDeviceType device, Tick tick, bool updateAtOnce);
  // The bring-into-view loop; position computes the mark's rectangle in
  // zoomed page coordinates (a point for the marker: left = right, top =
  // bottom) and answers false to end the loop. Returns the last rectangle,
  // clamped into the scroll range.
  geom::Rect<int> BringIntoView(Tick tick, bool updateAtOnce, bool tracker,
                                const std::function<bool(geom::Rect<int>&)>& position);
  // The tick of the song's end-of-song mark; -1 when there is none.
  Tick EndOfSongTick() const;
  void SetDisplayListRelayout();
  double EffectiveZoom() const { return m_zoomFactor > 0.0 ? m_zoomFactor : 1.0; }
  void LogGuiResources(std::string_view scope, std::string_view step) const {
    if (m_logGuiResources) m_logGuiResources(scope, step);
  }
  // Paints the page as seen with the view scrolled to scroll, over the
  // update rectangle; the marks too when overMarks. False when the run gate
  // refused the paint.
  bool PaintPage(graphics::IRenderer& renderer, const Rect& updateRect, const geom::Point<int>& scroll,
                 bool overMarks);
  void PaintMarks(graphics::IRenderer& renderer);
  // The display list's side of painting.
  bool NeedsRelayout() const;
  void FlushDisplayList();
  void RebuildDisplayListFor(const std::shared_ptr<ISong>& song, graphics::OutputDeviceType device);
  void ShowDisplayObjects(graphics::IRenderer& renderer, const geom::Rect<int>& pageRegion);

  IQVCoreContext* m_context = nullptr;
  PositionState* m_positionState = nullptr;
  INotifier* m_notifier = nullptr;
  geom::Rect<int> m_selectionBounds;
  bool m_selectionBoundsValid = false;
  // The selection's area as last invalidated, until the next paint.
  struct SelectionBoundsView {
    geom::Rect<int> bounds;
    double zoom = 0.0;
    geom::Point<int> scroll;
    bool operator==(const SelectionBoundsView&) const = default;
  };
  std::optional<SelectionBoundsView> m_selectionBoundsInvalidated;
  std::vector<boost::signals2::connection> m_subscriptions;
  std::unique_ptr<IEditControl> m_editControl;
  bool m_editActive = false;
  bool m_editShown = false;
  bool m_settingText = false;
  geom::Rect<int> m_editRect;
  int m_editPixelHeight = 0;
  int m_editAlignment = 0;
  std::vector<ToolOverlayRect> m_toolOverlays;
  EditFontInfo m_editFont;
  bool m_hWheelPending = false;
  bool m_fitFullPage = false;
  bool m_fitPageWidth = false;
  double m_zoomFactor = 1.0;
  // From Setup to the first paint or zoom: each resize fits the start zoom
  // to the window's size as it is made and shown.
  bool m_startZoomPending = false;
  bool m_inSetWorld = false;
  // The paint under way: its renderer and where its view is scrolled to.
  struct Painting {
    graphics::IRenderer* renderer = nullptr;
    geom::Point<int> scroll;
  };
  std::optional<Painting> m_painting;
  // Counts the page's rebuilds: each one may change the whole picture.
  std::uint64_t m_pageBuilds = 0;
  GuiResourceLogger m_logGuiResources;
};

}  // namespace qv
