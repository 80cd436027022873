/*
 * Tests the filter dialog and its two detail dialogs on fake peers, with a script in place of the
 * user. A test queues a script for a template id, then runs the dialog modally; the script clicks
 * controls and closes the dialog, and the result is 0 for OK and 1 for Cancel. Scripts for detail
 * dialogs must be queued before the filter dialog runs, because they open from inside its own
 * script. Edits are judged by the filter or filter map the dialog was given, and the look of the
 * controls by the run recorded in the fake dialogs.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcore/dlg/controlchangesdlg.h"
#include "qvcore/dlg/midieventdetailsdlg.h"
#include "qvcore/dlg/midifilterdlg.h"
#include "tests/qvcore/dlg/filter_dialog_templates.h"
#include "tests/support/fake_dialog.h"
#include "tests/support/fake_window.h"

namespace qv {
namespace {

using D = dlg::PasteSpecialDlg;
using M = dlg::MidiEventDetailsDlg;
using C = dlg::ControlChangesDlg;
using test::FakeDialogPeer;

// The radio buttons of the seven kinds have consecutive ids from kFirstKind. The kind number
// passed to the dialog is not the offset of its button: kind 7 checks the button at offset 0,
// while kinds 1 and 4 check those at offsets 1 and 4.
constexpr int kInput = D::kFirstKind;
constexpr int kOutput = D::kFirstKind + 1;
constexpr int kPasteSpecial = D::kFirstKind + 4;
constexpr int kPlay = D::kFirstKind + 5;

// Works on a copy of the flags, so the filter passed in stays as it was and the control changes
// are carried over. Changes apply in list order: if a flag is named twice, the last value holds.
Filter WithFlags(const Filter& filter, std::initializer_list<std::pair<std::size_t, bool>> changes) {
  Filter::Flags flags = filter.GetFlags();
  for (const auto& [flag, on] : changes) {
    flags.set(flag, on);
  }
  return Filter(flags, filter.GetControlChanges());
}

// Unlike WithFlags, this replaces instead of adding: the set starts empty, so a controller missing
// from the list ends up off, and an empty list turns them all off. The flags are kept.
Filter WithControlChanges(const Filter& filter, std::initializer_list<std::size_t> set) {
  Filter::ControlChanges changes;
  for (const std::size_t number : set) {
    changes.set(number);
  }
  return Filter(filter.GetFlags(), changes);
}

// Gives one name for each of the 128 MIDI controller numbers, so that the row in the list equals
// the number: row 64 reads "Controller 64".
std::vector<std::string> ControlNames() {
  std::vector<std::string> names;
  for (int i = 0; i < 128; ++i) {
    names.push_back("Controller " + std::to_string(i));
  }
  return names;
}

// Holds what the dialogs work on and swaps the process-wide string loader for the length of one
// test.
class FilterDialogTest : public ::testing::Test {
 protected:
  // The fake loader turns an id into a text that contains it, so a tool tip shows which string was
  // asked for: 25010 gives "text 25010". The loader it displaces is kept for the destructor.
  FilterDialogTest() : m_previousLoader(SetResourceStringLoader([](int id) { return "text " + std::to_string(id); })) {
    test::DefineFilterDialogTemplates(m_dialogs);
  }
  // Puts the earlier loader back; otherwise tests that run later in the same process would get the
  // fake texts.
  ~FilterDialogTest() override { SetResourceStringLoader(std::move(m_previousLoader)); }

  // Runs the filter dialog over m_filters; the script plays the user.
  int Run(int kind, const std::string& caption, test::FakeDialogs::Script user, IWindowFactory* factory = nullptr) {
    // The script has to be queued before RunModal, which does not return until the dialog has
    // closed.
    m_dialogs.Then(D::kTemplateId, std::move(user));
    // A null factory argument means m_factory here, so this helper cannot build a dialog without a
    // factory. The test for that case constructs its own.
    D dialog(ControlNames(), m_filters, factory != nullptr ? factory : &m_factory, nullptr, &m_resources, kind,
             caption);
    return dlg::RunModal(&m_factory, dialog, nullptr, D::kTemplateId);
  }

  ResourceStringLoader m_previousLoader;
  ResourceInterface m_resources;
  test::FakeWindowFactory m_factory;
  // Built on m_factory, so it must stay declared after it: members are initialised in the order of
  // declaration.
  test::FakeDialogs m_dialogs{m_factory};
  FilterMap m_filters = test::DefaultFilterMap();
};

// The kind buttons are usable only for kind 7. For kinds 1 and 4 the right button is checked but
// all seven are disabled, which ties the user to the kind the dialog was opened for.
TEST_F(FilterDialogTest, OpenedForOneKindItsButtonIsCheckedAndTheSevenAreGreyed) {
  struct Case {
    int kind;
    const char* caption;
    int checked;
    bool kindsEnabled;
  };
  const std::vector<Case> cases{{4, "Paste Special", kPasteSpecial, false},
                                {1, "Save As Special", kOutput, false},
                                {7, "Set Filters", kInput, true}};
  for (const Case& c : cases) {
    Run(c.kind, c.caption, [](FakeDialogPeer& peer) { peer.PressCancel(); });
    // The last entry is the run that has just ended, so its controls show their state at closing.
    // The script changes nothing before Cancel, so this is also the state at opening.
    const test::FakeDialogRun& run = m_dialogs.runs.back();
    EXPECT_EQ(run.title, c.caption);
    for (int id = kInput; id < kInput + 7; ++id) {
      EXPECT_EQ(run.controls.at(id).check, id == c.checked ? 1 : 0) << c.caption << " " << id;
      EXPECT_EQ(run.controls.at(id).enabled, c.kindsEnabled) << c.caption << " " << id;
    }
    const std::map<int, std::string> tips{{D::kUseCurrentTrack, "text 25010"},
                                          {D::kUseCurrentStave, "text 25011"},
                                          {D::kMidiEvents, "text 25012"},
                                          {D::kMidiEventsButton, "text 25013"},
                                          {D::kControlChangesButton, "text 25014"}};
    for (const auto& [id, tip] : tips) {
      EXPECT_EQ(run.controls.at(id).toolTip, tip) << id;
    }
  }
}

// Checks that switching kinds keeps edits in the dialog's working filters, and that OK then writes
// back all of them and not just the kind on show.
TEST_F(FilterDialogTest, EachKindShowsItsOwnFlagsAndOkStoresTheEditsOfEveryKindVisited) {
  // Flags outside the dialog's table (song texts, patch texts, markers)
  // must come through an edit unchanged.
  m_filters[FilterKind::FileIn] =
      WithFlags(Filter(), {{kFilterTempo, false}, {kFilterSongTexts, false}, {kFilterPatchTexts, false}});
  m_filters[FilterKind::Play] = WithFlags(Filter(), {{kFilterMarkers, false}});
  const FilterMap before = m_filters;
  // The three variables start with the opposite of the expected value, so a script that never ran
  // would fail the test.
  bool tempoShownOnInput = true;
  bool tempoShownOnPlay = false;
  bool lyricsShownAfterReturn = true;
  ASSERT_EQ(Run(7, "Set Filters",
                [&](FakeDialogPeer& peer) {
                  tempoShownOnInput = peer.IsChecked(D::kTempo);
                  peer.Click(D::kLyrics);  // Input: lyrics off
                  // Leaving Input must save the lyrics edit just made. The click on kInput further
                  // down reads it back from the working filter, since m_filters is not written
                  // until OK.
                  peer.Click(kPlay);
                  tempoShownOnPlay = peer.IsChecked(D::kTempo);
                  peer.Click(D::kKeySignatures);  // Play: key signatures off
                  peer.Click(kInput);
                  lyricsShownAfterReturn = peer.IsChecked(D::kLyrics);
                  peer.PressOk();
                }),
            0);
  EXPECT_FALSE(tempoShownOnInput);
  EXPECT_TRUE(tempoShownOnPlay);
  EXPECT_FALSE(lyricsShownAfterReturn);
  // The expected map starts from the snapshot and changes one flag in each of two kinds. The flags
  // cleared beforehand therefore have to survive, and the other kinds have to stay equal.
  FilterMap expected = before;
  expected[FilterKind::FileIn] = WithFlags(before.at(FilterKind::FileIn), {{kFilterLyrics, false}});
  expected[FilterKind::Play] = WithFlags(before.at(FilterKind::Play), {{kFilterKeySignatures, false}});
  EXPECT_EQ(m_filters, expected);
}

// OK in a detail dialog changes only the working filter of the filter dialog. Cancel there drops
// that too, along with edits made under two different kinds.
TEST_F(FilterDialogTest, CancelLeavesEveryFilterAsItWasAlsoAfterAcceptedDetailDialogs) {
  const FilterMap before = m_filters;
  m_dialogs.Then(M::kTemplateId, [](FakeDialogPeer& peer) {
    peer.Click(M::kPatch);
    peer.PressOk();
  });
  m_dialogs.Then(C::kTemplateId, [](FakeDialogPeer& peer) {
    peer.Click(C::kAllOff);
    peer.PressOk();
  });
  EXPECT_EQ(Run(7, "Set Filters",
                [](FakeDialogPeer& peer) {
                  peer.Click(D::kTempo);
                  peer.Click(D::kMidiEventsButton);
                  peer.Click(kPlay);
                  peer.Click(D::kControlChangesButton);
                  peer.Click(D::kOrnament);
                  peer.PressCancel();
                }),
            1);
  // The opening order starts with the filter dialog, but runs are recorded as dialogs close. The
  // first two runs are therefore the detail dialogs, both ended with OK, although the filter
  // dialog itself returned 1.
  EXPECT_EQ(m_dialogs.opened, (std::vector<int>{D::kTemplateId, M::kTemplateId, C::kTemplateId}));
  EXPECT_EQ(m_dialogs.runs[0].result, 0);
  EXPECT_EQ(m_dialogs.runs[1].result, 0);
  EXPECT_EQ(m_filters, before);
}

// Kind 1 edits the FileOut filter. Both detail dialogs must change that one and leave the other
// kinds at their defaults.
TEST_F(FilterDialogTest, DetailDialogsEditTheWorkingFilterOfTheKindShown) {
  m_dialogs.Then(M::kTemplateId, [](FakeDialogPeer& peer) {
    peer.Click(M::kPitchBend);
    peer.PressOk();
  });
  m_dialogs.Then(C::kTemplateId, [](FakeDialogPeer& peer) {
    // Clearing all rows first leaves just 7 and 64 selected, so exactly these two bits are
    // expected.
    peer.Click(C::kAllOff);
    peer.SelectRows(C::kList, {7, 64});
    peer.PressOk();
  });
  int boxAfterDetails = -1;
  ASSERT_EQ(Run(1, "Save As Special",
                [&](FakeDialogPeer& peer) {
                  peer.Click(D::kMidiEventsButton);
                  // Read while the filter dialog is still open: pitch bend is now off and the
                  // other four event flags are on, so the box must already have turned to 2,
                  // indeterminate.
                  boxAfterDetails = peer.GetCheckState(D::kMidiEvents);
                  peer.Click(D::kControlChangesButton);
                  peer.PressOk();
                }),
            0);
  EXPECT_EQ(boxAfterDetails, 2);
  FilterMap expected = test::DefaultFilterMap();
  // The box is indeterminate at OK, so flag 4 is stored clear.
  expected[FilterKind::FileOut] =
      WithControlChanges(WithFlags(Filter(), {{kFilterPitchBend, false}, {4, false}}), {7, 64});
  EXPECT_EQ(m_filters, expected);
}

TEST_F(FilterDialogTest, TheMidiEventsBoxFollowsTheFiveEventFlags) {
  // From differing flags: indeterminate; a click clears all five, the next
  // sets all five, and one more cannot leave them differing.
  m_filters[FilterKind::Merge] = WithFlags(Filter(), {{kFilterPatch, false}});
  // Records the box at opening and after each of three clicks. With patch off and the other four
  // flags on it opens at 2, then goes to 0, 1 and 1. A three-state box left to itself would go
  // from 1 to 2 on the third click, so the dialog has to set it back.
  std::vector<int> states;
  std::vector<bool> patchFlags;
  ASSERT_EQ(Run(2, "Merge",
                [&](FakeDialogPeer& peer) {
                  states.push_back(peer.GetCheckState(D::kMidiEvents));
                  for (int i = 0; i < 3; ++i) {
                    peer.Click(D::kMidiEvents);
                    states.push_back(peer.GetCheckState(D::kMidiEvents));
                  }
                  peer.PressOk();
                }),
            0);
  EXPECT_EQ(states, (std::vector<int>{2, 0, 1, 1}));
  const Filter& merge = m_filters.at(FilterKind::Merge);
  // The loop relies on the five event flags being numbered without a gap from kFilterNoteOnOff to
  // kFilterChannelPressure.
  for (std::size_t flag = kFilterNoteOnOff; flag <= kFilterChannelPressure; ++flag) {
    EXPECT_TRUE(merge.Has(flag)) << flag;
  }
  // Flag 4 stores the box itself: set when the box is checked at OK, clear when it is
  // indeterminate.
  EXPECT_TRUE(merge.Has(4));
}

// A stave choice is there if either stave flag is on, and a track choice if either track flag is
// on. Time signature, key signature and tempo need the stave choice alone, the controls in both
// need the two together, and the last group is usable in any case.
TEST_F(FilterDialogTest, TrackAndStaveChoicesDecideWhichControlsCanBeUsed) {
  const std::vector<int> staveOnly{D::kTimeSignatures, D::kKeySignatures, D::kTempo};
  const std::vector<int> both{D::kMidiEvents,   D::kTrackName,        D::kInstrumentName,
                              D::kExtendedFlag, D::kMidiEventsButton, D::kControlChangesButton};
  const std::vector<int> always{D::kLyrics, D::kSystemExclusive, D::kGuitarTab, D::kOrnament};
  struct Case {
    bool currentTrack, tracks, currentStave, staves;
    bool staveChoice, trackChoice;
  };
  const std::vector<Case> cases{
      {false, true, false, true, true, true},     {true, false, true, false, true, true},
      {false, false, false, true, true, false},   {false, true, false, false, false, true},
      {false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    // Starts from a default filter on each pass, so only these four flags vary. With only
    // kFilterStaves on, the stave controls are enabled and those that also need a track are not.
    m_filters[FilterKind::Paste] = WithFlags(Filter(), {{kFilterUseCurrentTrack, c.currentTrack},
                                                        {kFilterTracks, c.tracks},
                                                        {kFilterUseCurrentStave, c.currentStave},
                                                        {kFilterStaves, c.staves}});
    Run(3, "Paste", [](FakeDialogPeer& peer) { peer.PressCancel(); });
    const auto& controls = m_dialogs.runs.back().controls;
    // Names the failing case by its four flags in the order of the struct: only staves on reads
    // "0001".
    const std::string label = std::to_string(c.currentTrack) + std::to_string(c.tracks) +
                              std::to_string(c.currentStave) + std::to_string(c.staves);
    for (const int id : staveOnly) {
      EXPECT_EQ(controls.at(id).enabled, c.staveChoice) << label << " " << id;
    }
    for (const int id : both) {
      EXPECT_EQ(controls.at(id).enabled, c.staveChoice && c.trackChoice) << label << " " << id;
    }
    for (const int id : always) {
      EXPECT_TRUE(controls.at(id).enabled) << label << " " << id;
    }
  }
}

TEST_F(FilterDialogTest, ChoosingATrackOptionClearsItsPartnerAndEnablesTheTrackControls) {
  // With kFilterTracks cleared, neither track option is on, so the track name box must open
  // disabled.
  m_filters[FilterKind::Record] = WithFlags(Filter(), {{kFilterTracks, false}});
  bool enabledBefore = true;
  ASSERT_EQ(Run(6, "Record",
                [&](FakeDialogPeer& peer) {
                  enabledBefore = peer.Control(D::kTrackName).enabled;
                  // The click alone must enable the box, as nothing else happens before OK. The
                  // recorded run then shows it enabled at closing.
                  peer.Click(D::kUseCurrentTrack);
                  peer.PressOk();
                }),
            0);
  EXPECT_FALSE(enabledBefore);
  EXPECT_TRUE(m_dialogs.runs.back().controls.at(D::kTrackName).enabled);
  EXPECT_EQ(m_filters.at(FilterKind::Record),
            WithFlags(Filter(), {{kFilterUseCurrentTrack, true}, {kFilterTracks, false}}));
}

TEST_F(FilterDialogTest, WithoutAWindowFactoryTheDetailButtonsDoNothing) {
  const FilterMap before = m_filters;
  // Built directly because Run replaces a null factory with m_factory. The resources are null as
  // well, so the tool tips come out empty.
  D dialog(ControlNames(), m_filters, nullptr, nullptr, nullptr, 1, "Save As Special");
  m_dialogs.Then(D::kTemplateId, [](FakeDialogPeer& peer) {
    peer.Click(D::kMidiEventsButton);
    peer.Click(D::kControlChangesButton);
    peer.PressOk();
  });
  // RunModal still gets a factory, so the filter dialog opens; only the dialog's own factory,
  // needed to open the detail dialogs, is missing.
  EXPECT_EQ(dlg::RunModal(&m_factory, dialog, nullptr, D::kTemplateId), 0);
  EXPECT_EQ(m_dialogs.opened, (std::vector<int>{D::kTemplateId}));
  EXPECT_EQ(m_filters, before);
  EXPECT_EQ(m_dialogs.runs.back().controls.at(D::kUseCurrentTrack).toolTip, "");
  // And without a factory nothing is shown at all.
  EXPECT_EQ(dlg::RunModal(nullptr, dialog, nullptr, D::kTemplateId), 1);
}

// Adds nothing to the fixture. It gives the tests that run a detail dialog directly, without the
// filter dialog around it, a suite name of their own.
class FilterDetailDialogTest : public FilterDialogTest {};

// The detail dialog edits the filter it is given, writing to it on OK and leaving it alone on
// Cancel.
TEST_F(FilterDetailDialogTest, AfterTouchIsGreyedWithoutNotesButKeepsItsMark) {
  Filter filter = WithControlChanges(Filter(), {1, 2});
  const Filter before = filter;
  // Cancel comes first and must leave the filter untouched, so the OK pass starts from the same
  // state and both can be compared with before.
  for (const bool ok : {false, true}) {
    M dialog(filter, &m_resources);
    bool afterTouchEnabled = true;
    bool afterTouchChecked = false;
    m_dialogs.Then(M::kTemplateId, [&](FakeDialogPeer& peer) {
      // Turns notes off, which must disable the after-touch box at once without unchecking it. Its
      // flag therefore stays set in the filter stored on OK, and only the two clicked flags are
      // cleared.
      peer.Click(M::kNoteOnOff);
      afterTouchEnabled = peer.Control(M::kAfterTouch).enabled;
      afterTouchChecked = peer.IsChecked(M::kAfterTouch);
      peer.Click(M::kChannelPressure);
      ok ? peer.PressOk() : peer.PressCancel();
    });
    EXPECT_EQ(dlg::RunModal(&m_factory, dialog, nullptr, M::kTemplateId), ok ? 0 : 1);
    EXPECT_FALSE(afterTouchEnabled);
    EXPECT_TRUE(afterTouchChecked);
    EXPECT_EQ(m_dialogs.runs.back().controls.at(M::kAfterTouch).toolTip, "text 25015");
    EXPECT_EQ(filter, ok ? WithFlags(before, {{kFilterNoteOnOff, false}, {kFilterChannelPressure, false}}) : before)
        << ok;
  }
}

TEST_F(FilterDetailDialogTest, ControlChangeRowsFollowTheBitsAndRevertGoesBackToTheOpeningState) {
  // The bits include 0 and 127, the two ends of the list, so a row shifted by one would show up.
  const Filter opening = WithControlChanges(Filter(), {0, 10, 127});
  Filter filter = opening;
  struct Case {
    const char* name;
    std::function<void(FakeDialogPeer&)> user;
    Filter expected;
  };
  // The cases share one filter and must run in this order, because each opens on what the one
  // before stored. Revert thus starts from all 128 on and has to come back to 0, 10 and 127.
  const std::vector<Case> cases{
      {"all off", [](FakeDialogPeer& p) { p.Click(C::kAllOff); }, WithControlChanges(opening, {})},
      {"rows",
       [](FakeDialogPeer& p) {
         // The selection replaces the old one, so 0 and 10 go off. Row 200 is past the end of the
         // 128 rows and must be ignored.
         p.SelectRows(C::kList, {3, 127, 200});
       },
       WithControlChanges(opening, {3, 127})},
      {"all on", [](FakeDialogPeer& p) { p.Click(C::kAllOn); },
       Filter(opening.GetFlags(), Filter::ControlChanges().set())},
      // Back to the filter as the filter dialog found it, not as the last OK
      // of this dialog left it.
      {"revert", [](FakeDialogPeer& p) { p.Click(C::kRevert); }, opening},
  };
  for (const Case& c : cases) {
    C dialog(ControlNames(), filter, opening, &m_resources);
    ListItems shown;
    m_dialogs.Then(C::kTemplateId, [&](FakeDialogPeer& peer) {
      // Taken before the user's part of the script, so that it holds the list as it opened and not
      // as it was edited.
      shown = peer.GetListItems(C::kList);
      c.user(peer);
      peer.PressOk();
    });
    const Filter before = filter;
    ASSERT_EQ(dlg::RunModal(&m_factory, dialog, nullptr, C::kTemplateId), 0) << c.name;
    EXPECT_EQ(filter, c.expected) << c.name;
    // The list opened showing the filter as it was.
    std::vector<int> rows;
    // Collects the set bits in rising order, so that front() is the lowest selected row.
    for (std::size_t i = 0; i < 128; ++i) {
      if (before.GetControlChanges().test(i)) rows.push_back(static_cast<int>(i));
    }
    EXPECT_EQ(shown.selections, rows) << c.name;
    // The current row is the lowest selected one, or -1 if there is none. The second case opens on
    // the empty set left by "all off" and expects -1; the third opens on 3 and 127 and expects 3.
    EXPECT_EQ(shown.selected, rows.empty() ? -1 : rows.front()) << c.name;
    EXPECT_EQ(shown.items, ControlNames()) << c.name;
  }
  const auto& last = m_dialogs.runs.back().controls;
  EXPECT_EQ(last.at(C::kList).toolTip, "text 25016");
  EXPECT_EQ(last.at(C::kRevert).toolTip, "text 25017");
}

TEST_F(FilterDetailDialogTest, ControlChangesCancelAndAShortNameListLoseNothing) {
  const Filter opening = WithControlChanges(Filter(), {1, 100});
  Filter filter = opening;
  {
    // Only two names for 128 controllers: the list must still have all its rows, with the number
    // as text where a name is missing. If it stopped at two rows, OK would lose bit 100.
    C dialog({"Bank Select", "Modulation Wheel"}, filter, opening, nullptr);
    m_dialogs.Then(C::kTemplateId, [](FakeDialogPeer& peer) { peer.PressOk(); });
    ASSERT_EQ(dlg::RunModal(&m_factory, dialog, nullptr, C::kTemplateId), 0);
  }
  EXPECT_EQ(filter, opening);
  const ListItems& list = m_dialogs.runs.back().controls.at(C::kList).list;
  // Stops the test if the list is short, before rows 1 and 100 are read.
  ASSERT_EQ(list.items.size(), 128u);
  EXPECT_EQ(list.items[1], "Modulation Wheel");
  EXPECT_EQ(list.items[100], "100");
  {
    // The second dialog clears all rows and cancels, so bits 1 and 100 must still be set
    // afterwards.
    C dialog(ControlNames(), filter, opening, nullptr);
    m_dialogs.Then(C::kTemplateId, [](FakeDialogPeer& peer) {
      peer.Click(C::kAllOff);
      peer.PressCancel();
    });
    EXPECT_EQ(dlg::RunModal(&m_factory, dialog, nullptr, C::kTemplateId), 1);
  }
  EXPECT_EQ(filter, opening);
}

}  // namespace
}  // namespace qv
