/*
 * Checks how the objects of one song are merged into another, as a paste does, along with a silent
 * bulk removal and a refresh signal. The fixture holds two separate song environments: tests fill
 * the source, merge it into the target, and check that the objects moved over with new ticks, ids,
 * staves and tracks. From then on they must publish and record through the target. Merging joins
 * the operation that is current in the target, so tests that undo a paste open one first.
 */
#include "qvcleancore/song/song_merge.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/objects/text.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/support/fake_context.h"
#include "tests/support/fake_text_measurer.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

using test::DumpSong;
using test::TestScoreObject;

// The objects of the four lists and the texts, by identity, in list order.
std::vector<const IPersistable*> ObjectsOf(const ISong& song) {
  // These pointers serve comparison only and keep nothing alive. Comparing identity shows that a
  // redo brings back the very same objects, where equal content could also come from copies.
  std::vector<const IPersistable*> objects;
  for (const ObjectList* list :
       {&song.GetNoteList(), &song.GetExtrasList(), &song.GetGlobalsList(), &song.GetKeySigList()}) {
    for (const auto& [key, object] : *list) {
      objects.push_back(object.get());
    }
  }
  for (const auto& text : song.GetTextList()) {
    objects.push_back(text.get());
  }
  return objects;
}

// Each environment has its own song, notifier and undo manager, so a merged object that still used
// the source's would be noticed.
class SongMergeTest : public ::testing::Test {
 protected:
  SongMergeTest() : m_source(std::make_unique<test::TestSongEnvironment>()) {
    // The context is wired to the target, although texts built for the source use it as well.
    m_context.textMeasurer = &m_measurer;
    m_context.song = m_target.song;
    m_context.notifier = &m_target.notifier;
    m_context.undoManager = &m_target.undoManager;
  }

  // A score object of the source song, filed in its list.
  std::shared_ptr<TestScoreObject> AddToSource(Tick tick, ObjectType type, ListType list,
                                               const std::shared_ptr<ITrack>& track = nullptr,
                                               const std::shared_ptr<IStave>& stave = nullptr, NotePitch pitch = 0) {
    auto object = m_source->MakeObject({tick, pitch, type, list, track, stave});
    m_source->song->AddToList(object, 0);
    return object;
  }
  std::shared_ptr<TestScoreObject> AddToTarget(Tick tick, ObjectType type, ListType list,
                                               const std::shared_ptr<ITrack>& track = nullptr,
                                               const std::shared_ptr<IStave>& stave = nullptr, NotePitch pitch = 0) {
    auto object = m_target.MakeObject({tick, pitch, type, list, track, stave});
    m_target.song->AddToList(object, 0);
    return object;
  }
  std::shared_ptr<Text> AddSourceText(int onPages, const std::shared_ptr<ITrack>& track = nullptr) {
    // The text starts out bound to the source's song, notifier and undo manager, which a merge has
    // to exchange for the target's.
    auto text = std::make_shared<Text>(&m_context, m_source->song, &m_source->notifier, &m_source->undoManager, track,
                                       geom::Point<int>{100, 200}, onPages, "Title", SharedFont(FontDescription{}),
                                       TextAlignment::Left);
    m_source->song->AddToList(text);
    return text;
  }
  // No operation is opened here. A test that wants to undo the merge by itself must call
  // StartNewOperation on the target first, or the changes join whatever operation is current.
  std::shared_ptr<ISong> Merge(Tick at, int page = 1) {
    return MergeObjects(m_target.song, m_source->song.get(), at, page, &m_target.notifier, &m_target.undoManager);
  }
  // Counting, rather than just looking for a match, lets a test catch an object that is announced
  // twice.
  std::size_t CountActions(const test::RecordingSubscriber& recorder, ActionType type, const IPersistable* object) {
    std::size_t count = 0;
    for (const auto& action : recorder.Actions()) {
      count += action.type == type && action.object == object ? 1 : 0;
    }
    return count;
  }

  test::TestSongEnvironment m_target;
  // Held by pointer so that a test can destroy the whole source while the merged objects live on
  // in the target.
  std::unique_ptr<test::TestSongEnvironment> m_source;
  test::FakeTextMeasurer m_measurer;
  test::FakeContext m_context;
};

TEST_F(SongMergeTest, PastingMovesTheLowestTickToThePasteTickAndGivesNewIds) {
  // The lowest tick, 960, goes to 3840, so the shift is 2880 for all objects with a tick: 1440
  // becomes 4320 and 1920 becomes 4800.
  const auto first = AddToSource(960, ObjectType::Note, ListType::NoteList);
  const auto second = AddToSource(1440, ObjectType::Note, ListType::NoteList, nullptr, nullptr, 2);
  // A tick of -1 means the object has no place in time, so it neither sets the lowest tick nor
  // moves. Were it counted, the shift would be 3841 and the first note would land on 4801.
  const auto connector = AddToSource(-1, ObjectType::Slur, ListType::ExtrasList);
  const auto tempo = AddToSource(1920, ObjectType::Tempo, ListType::GlobalsList);
  const auto oldFirstId = first->GetId();

  EXPECT_EQ(Merge(3840), m_target.song);

  EXPECT_EQ(first->GetTick(), 3840);
  EXPECT_EQ(second->GetTick(), 4320);
  EXPECT_EQ(connector->GetTick(), -1);
  EXPECT_EQ(tempo->GetTick(), 4800);
  EXPECT_NE(first->GetId(), oldFirstId);
  // New ids run on without gaps in list order: notes, then extras, then globals.
  EXPECT_EQ(second->GetId(), first->GetId() + 1);
  EXPECT_EQ(connector->GetId(), first->GetId() + 2);
  EXPECT_EQ(tempo->GetId(), first->GetId() + 3);
  for (const auto& object : {first, second, connector, tempo}) {
    EXPECT_EQ(object->GetSong().lock(), m_target.song);
    EXPECT_TRUE(m_target.song->IsInList(object));
  }
  // Filed under the keys of their new ticks.
  EXPECT_EQ(m_target.song->GetNoteList().begin()->first, first->hashValue());
  EXPECT_EQ(m_target.song->GetGlobalsList().begin()->first, tempo->hashValue());
}

TEST_F(SongMergeTest, MergedObjectsFollowAfterTargetObjectsOfTheSameKey) {
  // The source notes move from 0 to 960 and then agree with this one in tick, pitch and type, so
  // their order rests on insertion alone. Target objects stay in front and the merged ones keep
  // their source order.
  const auto present = AddToTarget(960, ObjectType::Note, ListType::NoteList);
  const auto incoming = AddToSource(0, ObjectType::Note, ListType::NoteList);
  const auto incomingToo = AddToSource(0, ObjectType::Note, ListType::NoteList);
  Merge(960);
  std::vector<std::shared_ptr<IPersistable>> order;
  for (const auto& [key, object] : m_target.song->GetNoteList()) {
    order.push_back(object);
  }
  EXPECT_EQ(order, (std::vector<std::shared_ptr<IPersistable>>{present, incoming, incomingToo}));
}

TEST_F(SongMergeTest, StavesAndTracksAreFoundByNameIgnoringCaseElseTheFirstOnes) {
  // "Bass" and "Piano" are added first and so become the fallback for names the target lacks.
  // "FLUTE" and "VIOLIN" come second, so a match by name cannot be mistaken for the fallback.
  const auto bass = m_target.AddStave("Bass");
  const auto flute = m_target.AddStave("FLUTE");
  const auto piano = m_target.AddTrack("Piano");
  const auto violin = m_target.AddTrack("VIOLIN");
  const auto sourceFlute = m_source->AddStave("Flute");
  const auto sourceOboe = m_source->AddStave("Oboe");
  const auto sourceViolin = m_source->AddTrack("Violin");
  const auto sourceCello = m_source->AddTrack("Cello");

  const auto named = AddToSource(0, ObjectType::Note, ListType::NoteList, sourceViolin, sourceFlute);
  const auto unnamed = AddToSource(0, ObjectType::Note, ListType::NoteList, sourceCello, sourceOboe, 1);
  const auto beam = AddToSource(0, ObjectType::Beam, ListType::ExtrasList, sourceViolin, sourceFlute);
  const auto global = AddToSource(0, ObjectType::Pad, ListType::GlobalsList, sourceViolin, sourceFlute);
  const auto keySig = AddToSource(0, ObjectType::KeySig, ListType::KeySigList, sourceCello, sourceOboe);
  // A text carries a track but no stave, so only its track is looked up in the target.
  const auto text = AddSourceText(0, sourceViolin);
  Merge(0);

  EXPECT_EQ(named->GetStave(), flute);
  EXPECT_EQ(named->GetTrack(), violin);
  EXPECT_EQ(unnamed->GetStave(), bass);
  EXPECT_EQ(unnamed->GetTrack(), piano);
  EXPECT_EQ(beam->GetStave(), flute);
  EXPECT_EQ(beam->GetTrack(), violin);
  EXPECT_EQ(text->GetTrack(), violin);
  EXPECT_EQ(text->GetStave(), nullptr);
  // Globals and key signatures change stave but keep their track.
  EXPECT_EQ(global->GetStave(), flute);
  // The target does have a matching "VIOLIN", so the track is kept on purpose and not because the
  // lookup failed.
  EXPECT_EQ(global->GetTrack(), sourceViolin);
  EXPECT_EQ(keySig->GetStave(), bass);
  EXPECT_EQ(keySig->GetTrack(), sourceCello);
}

TEST_F(SongMergeTest, ATargetWithoutStavesOrTracksLeavesTheReferencesEmpty) {
  // The names exist in the source only. With nothing to match and no first entry to fall back on,
  // the references must become null instead of still pointing into the source song.
  const auto note =
      AddToSource(0, ObjectType::Note, ListType::NoteList, m_source->AddTrack("Piano"), m_source->AddStave("Upper"));
  Merge(0);
  EXPECT_EQ(note->GetStave(), nullptr);
  EXPECT_EQ(note->GetTrack(), nullptr);
}

TEST_F(SongMergeTest, AMergedGlobalReplacesTheFirstTargetObjectOfItsTypeAtItsTickWithTheSameStave) {
  const auto upper = m_target.AddStave("Upper");
  // This object and the next both match the incoming one in type, tick and absent stave, yet only
  // the first is replaced. The three after them differ in exactly one of these points each and
  // must stay.
  const auto replaced = AddToTarget(1920, ObjectType::TimeSig, ListType::GlobalsList);
  const auto secondMatch = AddToTarget(1920, ObjectType::TimeSig, ListType::GlobalsList);
  const auto otherType = AddToTarget(1920, ObjectType::Tempo, ListType::GlobalsList);
  const auto otherStave = AddToTarget(1920, ObjectType::TimeSig, ListType::GlobalsList, nullptr, upper);
  const auto otherTick = AddToTarget(960, ObjectType::TimeSig, ListType::GlobalsList);
  // The match is made at the tick after the move: the source tick 0 becomes 1920.
  const auto incoming = AddToSource(0, ObjectType::TimeSig, ListType::GlobalsList);
  test::RecordingSubscriber recorder(m_target.notifier);

  Merge(1920);

  const ObjectList& globals = m_target.song->GetGlobalsList();
  // Five globals were there, one left and one came in.
  EXPECT_EQ(globals.size(), 5u);
  EXPECT_FALSE(m_target.song->IsInList(replaced));
  for (const auto& kept : {secondMatch, otherType, otherStave, otherTick, incoming}) {
    EXPECT_TRUE(m_target.song->IsInList(kept));
  }
  // The page loses the replaced object and shows the new one.
  EXPECT_EQ(CountActions(recorder, ActionType::Remove, replaced.get()), 1u);
  EXPECT_EQ(CountActions(recorder, ActionType::Add, incoming.get()), 1u);
}

TEST_F(SongMergeTest, AMergedKeySignatureOnAStaveReplacesNothingInAnotherSong) {
  const auto upper = m_target.AddStave("Upper");
  const auto present = AddToTarget(0, ObjectType::KeySig, ListType::KeySigList, nullptr, upper);
  // Both signatures share type, tick and stave name, but the staves are two different objects in
  // two songs, so both signatures stay. Signatures without a stave at the same tick do replace
  // each other, as the undo test further down shows.
  AddToSource(0, ObjectType::KeySig, ListType::KeySigList, nullptr, m_source->AddStave("Upper"));
  Merge(0);
  EXPECT_TRUE(m_target.song->IsInList(present));
  EXPECT_EQ(m_target.song->GetKeySigList().size(), 2u);
}

TEST_F(SongMergeTest, APageBoundTextIsBoundToThePasteTargetPageAndOthersKeepTheirPages) {
  const auto piano = m_target.AddTrack("Piano");
  // Only a positive page number ties a text to one page and is exchanged for the page given to the
  // merge. The values 0 and -1 stand for groups of pages and pass through unchanged.
  const auto onPageTwo = AddSourceText(2);
  const auto everyPage = AddSourceText(0);
  const auto oddPages = AddSourceText(-1);
  const auto oldId = onPageTwo->GetId();
  test::RecordingSubscriber recorder(m_target.notifier);

  Merge(960, 3);

  EXPECT_EQ(onPageTwo->GetOnPages(), 3);
  EXPECT_EQ(everyPage->GetOnPages(), 0);
  EXPECT_EQ(oddPages->GetOnPages(), -1);
  EXPECT_NE(onPageTwo->GetId(), oldId);
  // Texts arrive in the order in which the source listed them.
  EXPECT_EQ(m_target.song->GetTextList(), (ISong::TextList{onPageTwo, everyPage, oddPages}));
  for (const auto& text : {onPageTwo, everyPage, oddPages}) {
    // Texts have no tick, so pasting at 960 must leave the -1 alone.
    EXPECT_EQ(text->GetTick(), -1);
    EXPECT_EQ(text->GetSong().lock(), m_target.song);
    EXPECT_EQ(CountActions(recorder, ActionType::Add, text.get()), 1u);
  }
}

TEST_F(SongMergeTest, APasteIsOneUndoStepThatRestoresTheSongExactly) {
  const auto upper = m_target.AddStave("Upper");
  const auto piano = m_target.AddTrack("Piano");
  AddToTarget(0, ObjectType::Note, ListType::NoteList, piano, upper);
  AddToTarget(1920, ObjectType::Note, ListType::NoteList, piano, upper, 3);
  // The lowest source tick, 480, goes to 1920, a shift of 1440. The incoming time and key
  // signatures therefore land exactly on these two and push them out.
  const auto replacedTimeSig = AddToTarget(1920, ObjectType::TimeSig, ListType::GlobalsList);
  const auto replacedKeySig = AddToTarget(1920, ObjectType::KeySig, ListType::KeySigList);
  // The names differ from the target's in case only, so the merged objects end up on the target's
  // stave and track.
  const auto sourceUpper = m_source->AddStave("upper");
  const auto sourcePiano = m_source->AddTrack("PIANO");
  AddToSource(480, ObjectType::Note, ListType::NoteList, sourcePiano, sourceUpper, 1);
  AddToSource(960, ObjectType::Note, ListType::NoteList, sourcePiano, sourceUpper, 2);
  AddToSource(-1, ObjectType::Slur, ListType::ExtrasList, sourcePiano, sourceUpper);
  AddToSource(480, ObjectType::TimeSig, ListType::GlobalsList);
  AddToSource(480, ObjectType::KeySig, ListType::KeySigList);
  const auto pageBound = AddSourceText(1, sourcePiano);
  AddSourceText(0);

  // An earlier operation gives the undo something to return to: if the paste took more than one
  // step, a single undo would not bring "Edit" back to the top.
  m_target.song->StartNewOperation("Edit", 1);
  const auto before = DumpSong(*m_target.song);
  m_target.song->StartNewOperation("Paste", 1);
  Merge(1920, 2);
  // Taken right after the merge, to be compared with the lists after undo and redo.
  const auto merged = ObjectsOf(*m_target.song);
  // Guards the premise: if the merge had changed nothing, the comparison after the undo would
  // prove nothing.
  ASSERT_NE(DumpSong(*m_target.song), before);
  EXPECT_EQ(m_target.undoManager.GetUndo()->UndoName(), "Paste");
  EXPECT_FALSE(m_target.song->IsInList(replacedTimeSig));
  EXPECT_FALSE(m_target.song->IsInList(replacedKeySig));

  // Created after the merge, so the counts below cover the undo alone.
  test::RecordingSubscriber recorder(m_target.notifier);
  m_target.song->Undo();
  EXPECT_EQ(DumpSong(*m_target.song), before);
  EXPECT_EQ(m_target.undoManager.GetUndo()->UndoName(), "Edit");
  // Nothing of the paste stays on the page: every merged object is taken
  // off, and the replaced ones come back.
  std::size_t removed = 0;
  for (const auto& action : recorder.Actions()) {
    removed += action.type == ActionType::Remove ? 1 : 0;
  }
  // Seven objects were merged: two notes, a slur, a time signature, a key signature and two texts.
  EXPECT_EQ(removed, 7u);
  EXPECT_EQ(CountActions(recorder, ActionType::Add, replacedTimeSig.get()), 1u);
  EXPECT_EQ(CountActions(recorder, ActionType::Add, replacedKeySig.get()), 1u);

  m_target.song->Redo();
  EXPECT_EQ(ObjectsOf(*m_target.song), merged);
  // The redo must bring back the page binding made by the merge as well, not just the membership
  // in the list.
  EXPECT_EQ(pageBound->GetOnPages(), 2);
}

TEST_F(SongMergeTest, AnObjectCopiedInTheSourcesOperationOfTheSameNumberIsStillRecorded) {
  const auto upper = m_target.AddStave("Upper");
  const auto piano = m_target.AddTrack("Piano");
  const auto sourceUpper = m_source->AddStave("Upper");
  const auto sourcePiano = m_source->AddTrack("Piano");
  const auto copied = AddToSource(480, ObjectType::Note, ListType::NoteList, sourcePiano, sourceUpper, 1);
  // Bring both songs' operation numbers level, with the source object's
  // last copy taken in the source's operation of that number.
  while (m_source->undoManager.GetOperationNumber() < m_target.undoManager.GetOperationNumber() + 1) {
    m_source->song->StartNewOperation("Source", 1);
  }
  // The target stops one short of the source, because opening the paste raises its number by one.
  // With the source at 3 and the target at 0, this loop takes the target to 2 and the paste makes
  // it 3.
  while (m_target.undoManager.GetOperationNumber() + 1 < m_source->undoManager.GetOperationNumber()) {
    m_target.song->StartNewOperation("Target", 1);
  }
  // This change makes the object take its copy in the source's current operation. If that
  // operation number came along into the target, the paste of the same number would look as if the
  // object had been copied already, and its arrival would go unrecorded.
  copied->SetValue(5);
  const auto before = DumpSong(*m_target.song);
  m_target.song->StartNewOperation("Paste", 1);
  // Without equal numbers the test would pass without reaching the case it is meant for.
  ASSERT_EQ(m_target.undoManager.GetOperationNumber(), m_source->undoManager.GetOperationNumber());
  Merge(0);
  ASSERT_NE(DumpSong(*m_target.song), before);
  m_target.song->Undo();
  EXPECT_EQ(DumpSong(*m_target.song), before) << "the merged object leaves with the paste";
  (void)upper;
  (void)piano;
}

TEST_F(SongMergeTest, MergedObjectsPublishAndRecordThroughTheTargetAfterTheSourceIsGone) {
  const auto object = AddToSource(0, ObjectType::Note, ListType::NoteList);
  Merge(0);
  // Any pointer the merged object kept to the source's notifier or undo manager would now dangle,
  // so the change below must go entirely through the target.
  m_source.reset();
  test::RecordingSubscriber recorder(m_target.notifier);
  m_target.song->StartNewOperation("Edit", 1);
  // Read after the operation is opened, so the one extra record expected below comes from SetValue
  // alone.
  const auto records = m_target.undoManager.GetUndo()->GetUndoCount();
  object->SetValue(5);
  EXPECT_EQ(m_target.undoManager.GetUndo()->GetUndoCount(), records + 1);
  EXPECT_EQ(CountActions(recorder, ActionType::Change, object.get()), 1u);
  m_target.song->Undo();
  EXPECT_EQ(object->GetValue(), 0);
}

TEST_F(SongMergeTest, AMissingOrSelfSourceAndAMissingTargetChangeNothing) {
  AddToTarget(0, ObjectType::Note, ListType::NoteList);
  const auto before = DumpSong(*m_target.song);
  // A null source is no error: the target comes back as it was.
  EXPECT_EQ(MergeObjects(m_target.song, nullptr, 0, 1, &m_target.notifier, &m_target.undoManager), m_target.song);
  // The capture starts after the call with the null source, so the message found belongs to the
  // merge of the song into itself.
  test::LogCapture log;
  EXPECT_EQ(MergeObjects(m_target.song, m_target.song.get(), 960, 1, &m_target.notifier, &m_target.undoManager),
            m_target.song);
  EXPECT_TRUE(log.Contains(spdlog::level::err, "a song cannot be merged into itself"));
  EXPECT_EQ(DumpSong(*m_target.song), before);

  const auto object = AddToSource(0, ObjectType::Note, ListType::NoteList);
  const auto id = object->GetId();
  // With no target the result is null, and the source object must keep both its id and its song,
  // so the refusal has to come before anything is rebound.
  EXPECT_EQ(MergeObjects(nullptr, m_source->song.get(), 0, 1, &m_target.notifier, &m_target.undoManager), nullptr);
  EXPECT_EQ(object->GetId(), id);
  EXPECT_EQ(object->GetSong().lock(), m_source->song);
}

TEST_F(SongMergeTest, RemovingObjectsTakesOutWhatThePredicateAcceptsSilently) {
  const auto piano = m_target.AddTrack("Piano");
  const auto organ = m_target.AddTrack("Organ");
  const auto keep1 = AddToTarget(0, ObjectType::Note, ListType::NoteList, organ);
  const auto drop1 = AddToTarget(0, ObjectType::Note, ListType::NoteList, piano);
  const auto keep2 = AddToTarget(480, ObjectType::Note, ListType::NoteList, organ);
  const auto drop2 = AddToTarget(-1, ObjectType::Slur, ListType::ExtrasList, piano);
  const auto keep3 = AddToTarget(0, ObjectType::KeySig, ListType::KeySigList);
  const auto keep4 = AddToTarget(0, ObjectType::Tempo, ListType::GlobalsList);
  // Its key no longer matches its tick: it still goes.
  const auto stale = AddToTarget(960, ObjectType::Note, ListType::NoteList, piano);
  // The tick changes while the list entry stays filed under the key for 960. A lookup by the
  // object's present key would miss it, so the removal has to walk the entries.
  stale->SetTickValue(2000);
  auto dropText =
      std::make_shared<Text>(&m_context, m_target.song, &m_target.notifier, &m_target.undoManager, piano,
                             geom::Point<int>{0, 0}, 0, "Piano", SharedFont(FontDescription{}), TextAlignment::Left);
  m_target.song->AddToList(dropText);
  auto keepText =
      std::make_shared<Text>(&m_context, m_target.song, &m_target.notifier, &m_target.undoManager, organ,
                             geom::Point<int>{0, 0}, 0, "Organ", SharedFont(FontDescription{}), TextAlignment::Left);
  m_target.song->AddToList(keepText);
  // The undo count and the ids are noted so that the checks below can show the removal leaves no
  // trace in either.
  const auto undoRecords = m_target.undoManager.GetUndo()->GetUndoCount();
  const auto ids = std::vector<std::uint64_t>{keep1->GetId(), keep2->GetId()};
  test::RecordingSubscriber recorder(m_target.notifier);

  int calls = 0;
  RemoveObjectsIf(m_target.song, [&](const std::shared_ptr<MusicObjectBase>& object) {
    ++calls;
    return object->GetTrack() == piano;
  });

  // The predicate is asked once per object: four notes, the slur, the key signature, the tempo and
  // two texts.
  EXPECT_EQ(calls, 9);
  const auto listed = [](const ObjectList& list) {
    std::vector<std::shared_ptr<IPersistable>> objects;
    for (const auto& [key, object] : list) {
      objects.push_back(object);
    }
    return objects;
  };
  using Objects = std::vector<std::shared_ptr<IPersistable>>;
  EXPECT_EQ(listed(m_target.song->GetNoteList()), (Objects{keep1, keep2}));
  EXPECT_TRUE(m_target.song->GetExtrasList().empty());
  EXPECT_EQ(listed(m_target.song->GetKeySigList()), (Objects{keep3}));
  EXPECT_EQ(listed(m_target.song->GetGlobalsList()), (Objects{keep4}));
  EXPECT_EQ(m_target.song->GetTextList(), (ISong::TextList{keepText}));
  // Neither subscribers nor the undo manager hear of the removal, so it cannot be undone and a
  // caller must see to any refresh itself.
  EXPECT_TRUE(recorder.Actions().empty());
  EXPECT_EQ(m_target.undoManager.GetUndo()->GetUndoCount(), undoRecords);
  EXPECT_EQ((std::vector<std::uint64_t>{keep1->GetId(), keep2->GetId()}), ids);

  // A predicate that accepts nothing must leave the lists and their order alone.
  RemoveObjectsIf(m_target.song, [](const std::shared_ptr<MusicObjectBase>&) { return false; });
  EXPECT_EQ(listed(m_target.song->GetNoteList()), (Objects{keep1, keep2}));
  int walked = 0;
  const auto everything = [&walked](const std::shared_ptr<MusicObjectBase>&) {
    ++walked;
    return true;
  };
  // The predicate accepts everything, so the notes survive only because their list is not walked.
  // The slur has already gone, which leaves the key signature, the tempo and the text: three
  // calls.
  RemoveObjectsIf(m_target.song, everything, NoteListWalk::Skip);
  EXPECT_EQ(walked, 3) << "the key signature, the time signature and the text, not the notes";
  EXPECT_EQ(listed(m_target.song->GetNoteList()), (Objects{keep1, keep2}));
  EXPECT_TRUE(m_target.song->GetKeySigList().empty());
  EXPECT_TRUE(m_target.song->GetGlobalsList().empty());
  EXPECT_TRUE(m_target.song->GetTextList().empty());
  // A null song is tolerated; getting past this call is the whole check.
  RemoveObjectsIf(nullptr, [](const std::shared_ptr<MusicObjectBase>&) { return true; });
}

TEST_F(SongMergeTest, RefreshingPublishesTheTrackAndThenTheStaveSignalOnlyWithASong) {
  test::RecordingSubscriber recorder(m_target.notifier);
  recorder.WatchSignal(SignalType::TracksChanged);
  recorder.WatchSignal(SignalType::StavesChanged);
  // Both arguments are needed: with either the song or the notifier missing, no signal goes out.
  RefreshNotifier(nullptr, &m_target.notifier);
  RefreshNotifier(m_target.song.get(), nullptr);
  EXPECT_TRUE(recorder.Signals().empty());
  RefreshNotifier(m_target.song.get(), &m_target.notifier);
  // Comparing whole vectors fixes the order too, tracks before staves, and rules out repeated
  // signals.
  EXPECT_EQ(recorder.Signals(), (std::vector<SignalType>{SignalType::TracksChanged, SignalType::StavesChanged}));
}

TEST_F(SongMergeTest, AMergeOntoASongWhoseTracksAreAllLockedMergesNothing) {
  const auto target = m_target.AddTrack("Piano");
  // The name would match, but this is the target's only track and it is locked, so there is
  // nowhere for the note to go.
  target->SetEditable(false);
  const auto source = m_source->AddTrack("Piano");
  AddToSource(0, ObjectType::Note, ListType::NoteList, source);
  // The null result tells a caller that nothing was pasted, whereas a merge that goes through
  // returns the target song.
  EXPECT_EQ(Merge(0), nullptr) << "nothing may report success";
  EXPECT_TRUE(m_target.song->GetNoteList().empty());
}

}  // namespace
}  // namespace qv
