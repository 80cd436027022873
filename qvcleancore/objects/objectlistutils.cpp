/*
 * Builds a new stave with its opening clef and key signature, and finds the highest page chosen by
 * the texts of a list. The two helpers share no state.
 */
#include "qvcleancore/objects/objectlistutils.h"

#include <optional>

#include "qvcleancore/objects/text.h"
#include "qvcleancore/song/stave.h"

namespace qv {

NewStaveObjects ObjectCreator::CreateStave(ClefType clef, int spaceAbove, int spaceBelow, const std::string& name,
                                           bool joinToLast, bool braceToLast, int braceType, int staveNumber,
                                           bool isVisible, bool isPrintable, bool clefHidden, bool linesHidden) const {
  NewStaveObjects objects;
  // The stave is made first because the clef and the key signature are constructed with it.
  objects.stave = std::make_shared<Stave>(context, song, notifier, undoManager, static_cast<int>(clef), spaceAbove,
                                          spaceBelow, name, joinToLast, braceToLast, braceType, staveNumber, isVisible,
                                          isPrintable, clefHidden, linesHidden);
  objects.clef = std::make_shared<Clef>(context, song, notifier, undoManager, objects.stave, 0, clef, 100);
  objects.keySig = std::make_shared<KeySig>(context, song, notifier, undoManager, objects.stave, 0,
                                            KeySigDetails(KeySigType::CMajor, KeySigMode::Major), 0);
  return objects;
}

int TextUtils::GetMaxOnPages(const std::vector<std::shared_ptr<IPersistable>>& texts) {
  // Empty until the first text is met, so that negative selections compare correctly without an
  // invented starting value.
  std::optional<std::int32_t> largest;
  for (const std::shared_ptr<IPersistable>& element : texts) {
    // The list is the song's text list; anything else in it is skipped
    // rather than read as a text.
    const auto* text = dynamic_cast<const Text*>(element.get());
    // Casting an empty element gives null, so it is skipped as well.
    if (text != nullptr && (!largest || text->GetOnPages() > *largest)) {
      largest = text->GetOnPages();
    }
  }
  // Selections of 0, 3 and 2 give 3; -1 and 0 give 0.
  return largest && *largest >= 1 ? *largest : 0;
}

}  // namespace qv
