/*
 * Gives layout tests a small song they can shape by hand and a context that already points at
 * everything the layout code reads. The constructor does the wiring; a test then adds staves and
 * signs, which go straight into the song, and builds rulers with chosen marks and ticks. Rulers
 * are only returned, so a test passes them to the layout itself before asking it for display
 * objects.
 */
#pragma once

// A song with a context wired to a layout, a page size (A4, 25 mm margins)
// and a page table, and builders of the objects that shape a ruler: clefs,
// key and time signatures, pads, custom spaces and end-of-song marks.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/customspace.h"
#include "qvcleancore/objects/endofsong.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/pad.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/layout/pagesize.h"
#include "qvcore/layout/ruler.h"
#include "tests/support/fake_context.h"
#include "tests/support/test_score_object.h"

namespace qv::test {

class LayoutFixture : public ::testing::Test {
 protected:
  static constexpr int kCrotchet = 960;
  // Vertical positions follow from this: a stave with 4 gaps above, 4 below and 4 between its
  // outer lines takes 1200 units, so a second stave starts 1200 below the first.
  static constexpr int kGap = 100;
  static constexpr int kHeadWidth = 130;

  LayoutFixture() {
    context.song = env.song;
    context.notifier = &env.notifier;
    context.undoManager = &env.undoManager;
    context.crotchetDuration = kCrotchet;
    context.ticksPerDivision = kCrotchet;
    context.lineGap = kGap;
    context.headWidth = kHeadWidth;
    context.widthFactor = 100;
    context.snap = Snap::On;
    pageSize.SetSize(kA4PageSize);
    pageSize.SetMargins({kDefaultPageMargin, kDefaultPageMargin, kDefaultPageMargin, kDefaultPageMargin});
    context.pageSize = &pageSize;
    context.layout = &layout;
    // Built here rather than in a member initialiser, so that the song, page size and layout are
    // already in the context when the page table receives it.
    pageDetails = std::make_unique<PageDetails>(&context, &env.notifier);
    context.pageDetails = pageDetails.get();
  }

  // A stave (4 line gaps above and below) with a treble clef at tick 0.
  std::shared_ptr<Stave> AddStave(const std::string& name, int spaceAbove = 4, int spaceBelow = 4) {
    std::shared_ptr<Stave> stave = env.AddStave(name);
    stave->SetSpaceAbove(spaceAbove);
    stave->SetSpaceBelow(spaceBelow);
    // Without a clef in force, computing a system's staves logs an error and yields no objects for
    // that system.
    AddClef(stave, 0, ClefType::Treble);
    return stave;
  }
  std::shared_ptr<Clef> AddClef(const std::shared_ptr<Stave>& stave, Tick tick, ClefType type) {
    auto clef = std::make_shared<Clef>(&context, env.song, &env.notifier, &env.undoManager, stave, tick, type, 100);
    env.song->AddToList(clef);
    return clef;
  }
  std::shared_ptr<KeySig> AddKeySig(const std::shared_ptr<Stave>& stave, Tick tick, KeySigType type) {
    auto key = std::make_shared<KeySig>(&context, env.song, &env.notifier, &env.undoManager, stave, tick,
                                        KeySigDetails(type, KeySigMode{}), 0);
    env.song->AddToList(key);
    return key;
  }
  std::shared_ptr<TimeSig> AddTimeSig(Tick tick, int numerator, int denominator) {
    auto timeSig = std::make_shared<TimeSig>(&context, env.song, &env.notifier, &env.undoManager, tick, numerator,
                                             denominator, false);
    env.song->AddToList(timeSig);
    return timeSig;
  }
  std::shared_ptr<Pad> AddPad(Tick tick, int padSpace) {
    auto pad = std::make_shared<Pad>(&context, env.song, &env.notifier, &env.undoManager, tick, padSpace);
    env.song->AddToList(pad);
    return pad;
  }
  std::shared_ptr<EndOfSong> AddEnd(Tick tick, bool treatAsEnd, bool treatAsPart = false, bool justify = false) {
    auto end = std::make_shared<EndOfSong>(&context, env.song, &env.notifier, &env.undoManager, tick);
    // The flags are set before the song receives the mark, so it never lists a half-configured
    // one.
    end->SetTreatAsEnd(treatAsEnd);
    end->SetTreatAsPart(treatAsPart);
    end->SetJustify(justify);
    env.song->AddToList(end);
    return end;
  }

  // A stave of no song: nothing but the caller holds it.
  std::shared_ptr<Stave> MakeStave(const std::string& name, int number) {
    // With a null context and an empty song pointer, this stave sees none of the measurements
    // wired up above; it suits tests that only need a stave to refer to.
    return std::make_shared<Stave>(nullptr, std::shared_ptr<ISong>(), &env.notifier, &env.undoManager, 0, 4, 4, name,
                                   false, false, 1, number, true, true, false, false);
  }

  // A ruler over the staves with the marks given, its ticks set.
  std::shared_ptr<Ruler> MakeRuler(int top, int bottom, const std::shared_ptr<Stave>& first,
                                   const std::shared_ptr<Stave>& last, std::initializer_list<RuleMark> marks,
                                   Tick start, Tick end) {
    auto ruler = std::make_shared<Ruler>(&context, &env.notifier, top, bottom, first, last);
    for (const RuleMark& mark : marks) {
      ruler->AddRuleMark(mark);
    }
    // The ticks are taken as given, not derived from the marks. A ruler whose end tick has no mark
    // offers no x for the end of the stave lines, so those are left out and an error is logged for
    // each stave.
    ruler->SetStartTick(start);
    ruler->SetEndTick(end);
    return ruler;
  }

  // Declaration order matters from here on: the layout's initialiser takes the addresses of the
  // context and the notifier, so both must come first. Destruction runs in reverse, so the page
  // table and layout go while the context they were given still exists.
  TestSongEnvironment env;
  FakeContext context;
  PageSize pageSize;
  Layout layout{&context, &env.notifier};
  std::unique_ptr<PageDetails> pageDetails;
};

}  // namespace qv::test
